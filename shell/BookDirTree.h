// The account-set tree of the sign-in dialog without its window: the
// server's year databases as account sets (named after the unit of their
// newest year that has one) and years, the path of a selected item, which
// item a refill selects again, and which commands apply.
#pragma once
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"

inline constexpr const char* kBookTreeRoot = "我的账套";

// Account sets in ascending order with their unit names, and the year keys
// (account-set number + year, eight characters) in ascending order. An
// account set none of whose years has a unit name is left out.
void ListAccountSets(vy::sql::Connection* db, const std::string& prefix, std::vector<std::string>& numbers,
                     std::vector<std::string>& names, std::vector<std::string>& keys);
// Item texts: "(%s)%s" and "%s 年".
std::string AccountSetItemText(const std::string& number, const std::string& name);
std::string YearItemText(const std::string& year);

// texts: the selected item's text and its parents', root first (empty: no
// selection). -1 nothing usable, 0 the root, 1 an account set (parts: its
// number), 2 a year (parts: number, year).
int ParseSelectedPath(const std::vector<std::string>& texts, std::vector<std::string>& parts);

// What a refill selects: the account set (index into setTexts) and year
// (index into its years, -1 for the account set itself); set -1 when there
// is no account set.
struct VyTreeChoice {
  int set = -1;
  int year = -1;
};
VyTreeChoice ChooseReselection(const std::vector<std::string>& setTexts,
                               const std::vector<std::vector<std::string>>& yearTexts,
                               const std::vector<std::string>& remembered);

// The tree's own condition for a command: open and delete need a year,
// renumbering needs that no year file is signed in; nothing applies
// outside a dialog.
bool BookTreeAllows(int command, int selectedPathKind, bool sessionOpen, bool parentIsDialog);
