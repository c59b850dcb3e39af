/*
 * Runs statements and small queries on a SQL Server connection and turns the platform's exceptions
 * into plain return values. Commands go through ExecSqlOn; single values and catalogue answers go
 * through a short-lived CVyDbRd declared with just the columns its query selects. The two copy
 * functions join both paths: they read a table's column names from the catalogue, then send one
 * Insert ... Select, so the rows stay on the server. Nothing is kept between calls except what the
 * connection itself holds.
 */
#include "common/VyDatabase.h"

#include <exception>

#include "common/SqlQuote.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"

bool CVyDatabase::OpenEx(const std::string& connect, unsigned options) {
  try {
    return vy::sql::Connection::OpenEx(connect, options);
  } catch (const std::exception&) {
    return false;
  }
}

void ShowSqlError(const std::string& sql) {
  vy::ui::MessageBox("执行下列SQL语句时出错！\n" + sql, vy::ui::Buttons::Ok, vy::ui::Icon::None);
}

bool ExecSqlOn(vy::sql::Connection* db, const std::string& sql) {
  try {
    // Thrown inside the try so that a null connection ends in the same catch as a refused
    // statement and gives false instead of being dereferenced.
    if (!db) throw vy::sql::SqlError("no connection");
    db->ExecuteSQL(sql);
    return true;
  } catch (const std::exception& e) {
    // A lost connection was reported as such; the statement is not at fault.
    if (!vy::sql::IsConnectionLost(e)) ShowSqlError(sql);
    return false;
  }
}

bool CVyDatabase::ExecSQL(const std::string& sql) { return ExecSqlOn(this, sql); }

// @@ROWCOUNT describes only the latest statement of the session, so a query slipped in between the
// two calls would replace the count.
bool CVyDatabase::ExecSQLCount(const std::string& sql, int& count) {
  count = 0;
  if (!ExecSQL(sql)) return false;
  // Read on the same connection, right after the statement.
  count = GetSqlInt(this, "Select @@ROWCOUNT AS Expr1");
  return true;
}

// A NULL in the first column comes back as kVyNullInt, not 0: an aggregate such as max over no
// rows still returns one row, holding NULL. GetCountedInt is meant for that case.
int GetSqlInt(vy::sql::Connection* db, const std::string& sql) {
  CVyDbRd rd(1, 0, 0, db);
  if (!rd.OpenSql(sql) || rd.IsEOF()) return 0;
  return rd.m_nValues[0];
}

double GetSqlDouble(vy::sql::Connection* db, const std::string& sql) {
  CVyDbRd rd(0, 1, 0, db);
  if (!rd.OpenSql(sql) || rd.IsEOF()) return 0;
  return rd.m_dValues[0];
}

std::string GetSqlString(vy::sql::Connection* db, const std::string& sql) {
  CVyDbRd rd(0, 0, 1, db);
  if (!rd.OpenSql(sql) || rd.IsEOF()) return std::string();
  return rd.m_sValues[0];
}

// With the tail "max(nx) From bbInfo6 Where nNo=3" the statement is "Select Count(*),max(nx) From
// bbInfo6 Where nNo=3". Both columns are integers, so the count lands in m_nValues[0] and the
// aggregate in m_nValues[1]; a count of 0 returns before the NULL beside it is used.
int GetCountedInt(vy::sql::Connection* db, const std::string& tail) {
  CVyDbRd rd(2, 0, 0, db);
  if (!rd.OpenSql("Select Count(*)," + tail) || rd.IsEOF() || rd.m_nValues[0] < 1) return 0;
  return rd.m_nValues[1];
}

// The count is the only integer and the aggregate the only double, so each is element 0 of its own
// array. Integers are bound first, which is why Count(*) has to lead the select list.
double GetCountedDouble(vy::sql::Connection* db, const std::string& tail) {
  CVyDbRd rd(1, 1, 0, db);
  if (!rd.OpenSql("Select Count(*)," + tail) || rd.IsEOF() || rd.m_nValues[0] < 1) return 0;
  return rd.m_dValues[0];
}

std::string GetCountedString(vy::sql::Connection* db, const std::string& tail) {
  CVyDbRd rd(1, 0, 1, db);
  if (!rd.OpenSql("Select Count(*)," + tail) || rd.IsEOF() || rd.m_nValues[0] < 1) return std::string();
  return rd.m_sValues[0];
}

// sysobjects is unqualified, so the answer concerns the database that db is currently using.
int TableExists(vy::sql::Connection* db, const std::string& table) {
  return GetSqlInt(db, vy::Format("Select Count(*) From sysobjects Where name='%s' And xtype='U'",
                                  SqlQuote(table).c_str()));
}

int ColumnExists(vy::sql::Connection* db, const std::string& table, const std::string& column) {
  return GetSqlInt(db, vy::Format("Select Count(*) From syscolumns Where name='%s' And id in \t\t"
                                  "(Select ID From sysobjects Where name='%s' And xtype='U')",
                                  SqlQuote(column).c_str(), SqlQuote(table).c_str()));
}

// Qualified with master.dbo, so it works whichever database the connection is using.
int DatabaseExists(vy::sql::Connection* db, const std::string& database) {
  return GetSqlInt(db, vy::Format("Select Count(*) From master.dbo.sysdatabases Where name='%s'",
                                  SqlQuote(database).c_str()));
}

// Names already in the vector count towards the result: with 2 entries on entry and a table of 3
// columns it returns 5. Callers that take a result below 1 as "no such table" must pass an empty
// vector.
int GetColumnNames(vy::sql::Connection* db, const std::string& table, std::vector<std::string>& names) {
  CVyDbRd rd(0, 0, 1, db);
  if (!rd.OpenSql(vy::Format("Select name From syscolumns Where id in \t\t"
                             "(Select ID From sysobjects Where name='%s' And xtype='U')",
                             SqlQuote(table).c_str())))
    return 0;
  while (!rd.IsEOF()) {
    names.push_back(rd.m_sValues[0]);
    rd.MoveNext();
  }
  return static_cast<int>(names.size());
}

namespace {
std::string Join(const std::vector<std::string>& names, const char* sep) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += sep;
    out += names[i];
  }
  return out;
}
}  // namespace

// One column list serves both sides of the Insert, so values are matched by name even if the two
// tables order their columns differently. A listed column that either table lacks makes the server
// refuse the whole statement.
bool CopyTableRows(vy::sql::Connection* db, const std::string& source, const std::string& target,
                   const std::string& table, const std::string& owner) {
  std::vector<std::string> names;
  if (GetColumnNames(db, table, names) < 1) return false;
  const std::string cols = Join(names, ",");
  return ExecSqlOn(db, vy::Format("Insert Into %s.%s.%s(%s) Select %s From %s.%s.%s", target.c_str(),
                                  owner.c_str(), table.c_str(), cols.c_str(), cols.c_str(), source.c_str(),
                                  owner.c_str(), table.c_str()));
}

// The statement runs on the source connection and reaches the other database by its three-part
// name, so both must be on one server. The target connection only serves to check the table and to
// supply its database name.
bool CopyMissingRows(vy::sql::Connection* source, vy::sql::Connection* target, const std::string& table,
                     const std::string& condition, const std::vector<std::string>& keys) {
  if (!source || !target) return false;
  if (!TableExists(source, table) || !TableExists(target, table)) return false;
  std::vector<std::string> names;
  if (GetColumnNames(source, table, names) < 1) return false;
  const std::string cols = Join(names, ",");
  const std::string sourceDb = source->GetDatabaseName();
  const std::string targetDb = target->GetDatabaseName();
  std::string sql = vy::Format("Insert Into %s.dbo.%s(%s) Select %s From %s.dbo.%s T1", targetDb.c_str(),
                               table.c_str(), cols.c_str(), cols.c_str(), sourceDb.c_str(), table.c_str());
  if (!condition.empty()) sql += " " + condition;
  // For keys nNo and nx and no condition this adds " Where 0=(Select Count(*) From
  // target.dbo.table T2 Where T1.nNo=T2.nNo And T1.nx=T2.nx)". After a condition it continues with
  // And, which binds tighter than Or, so a condition containing Or needs its own parentheses.
  // Without keys, every row that passes the condition is inserted.
  if (!keys.empty()) {
    sql += condition.empty() ? " Where " : " And ";
    sql += vy::Format("0=(Select Count(*) From %s.dbo.%s T2 Where ", targetDb.c_str(), table.c_str());
    for (size_t i = 0; i < keys.size(); ++i) {
      if (i) sql += " And ";
      sql += vy::Format("T1.%s=T2.%s", keys[i].c_str(), keys[i].c_str());
    }
    sql += ")";
  }
  return ExecSqlOn(source, sql);
}
