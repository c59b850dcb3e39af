// The business tables of every year database: created in a new one,
// brought up to the current layout in an older one at each sign-in.
// Statements run one by one on the database handed over; a refused one is
// shown and the next runs.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"

class CDlParams;

// The statements that create every business table and index of a new year
// database, in order; UserInfo with as many tariff-share triples as shares.
std::vector<std::string> BusinessTableStatements(int shares);
// The indexes of a business table whose only column is one of columns, as
// a new year file has them: dropped for a rewrite of every row of the
// table, each is then built again in one sort instead of being kept up row
// by row. Both in the caller's transaction, so another workstation sees
// the table with its indexes before and after, never without.
struct ColumnIndex {
  std::string drop, create;
};
std::vector<ColumnIndex> ColumnIndexes(const std::string& table, const std::vector<std::string>& columns);

// The pre-summed statistics tables Dlrpt0 to Dlrpt3 and Dlco.
std::vector<std::string> SummaryTableStatements();
void CreateSummaryTables(vy::sql::Connection* db);

// A charge record's parts brought to the current layout; false stops the
// upgrade. The charge record's own step (UpgradeDlDfParts) unless another
// is set; setting none restores it.
using VyUpgradeParts = std::function<bool(vy::sql::Connection* db, const std::string& month, const std::string& ho)>;
void SetUpgradeParts(VyUpgradeParts upgrade);
const VyUpgradeParts& GetUpgradeParts();

// The charge tables' new columns and every record's parts, in one
// transaction (or the caller's): a failure leaves the old layout, so the
// next sign-in tries again.
bool UpgradeChargeTables(vy::sql::Connection* db);

// A new year database (no UserClass) gets every table; an older one is
// loaded into params (defaults first) and upgraded. busy wraps the long
// charge-table step (the window side shows its busy window).
void CreateBusinessTables(vy::sql::Connection* db, CDlParams& params,
                          const std::function<bool(const std::function<bool()>&)>& busy = nullptr);
