// The year-end carry-forward of the business data (group 1, "用户信息").
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace vy::sql {
class Connection;
}

void DlGetTableGroups(std::vector<int>& ids, std::vector<std::string>& names, std::vector<std::string>& tables);
// Runs for group 1 only (kind 0, item "1"). Refusals are shown; false then,
// with nothing written.
bool DlCarryForward(int kind, const std::string& item, vy::sql::Connection* source, vy::sql::Connection* target,
                    const std::function<void(const std::string&)>& status);
