// What the customer operations share: the connection they run on, one
// statement with its row count, months as six-digit texts and the reasons
// of a refused state.
#pragma once
#include <string>
#include <vector>

#include "business/model/UserInfoRec.h"
#include "common/SqlQuote.h"
#include "platform/sqlserver/Connection.h"

namespace vy::cu {

inline std::string Q(const std::string& s) { return SqlQuote(s); }
// db, or the session's year database.
vy::sql::Connection* Db(vy::sql::Connection* db);
// Runs one statement; a refusal is shown with its text. count (when given)
// receives the rows it changed, 0 on failure.
bool Exec(vy::sql::Connection* db, const std::string& sql, int* count = nullptr);
// Today as YYYYMMDD from the local clock.
std::string Today();
// Six-digit months; an empty or malformed month gives the empty text.
std::string NextMonth(const std::string& month);
std::string PrevMonth(const std::string& month);
std::string MonthOf(int year, int month);
// The versions of a customer in BCl order.
int LoadVersions(vy::sql::Connection* db, const std::string& ho, std::vector<CUserInfoRec>& list);
// "被变更的信息表尚未审核，" and the others, for the state of a newest version.
std::string StateReason(int state);
// The message of a customer: Format(fmt, ho).
std::string ForCustomer(const char* fmt, const std::string& ho);
void ShowRefusal(const std::string& text);
// The split's copy of a version as the next version in use from the month,
// made by the server from the stored row, so that every column (an empty
// one too) is copied as it stands; the caller appends the Where clause.
std::string SplitCopySql(const std::string& month);

}  // namespace vy::cu
