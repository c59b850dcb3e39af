// The connection to a year database (or master, or any other database of the
// server) and the helpers that read one value, a guarded aggregate or the
// server's catalogue, and copy table rows between databases of one server.
// None of them throws: a refused statement is shown to the operator with its
// text and the caller gets false, 0 or an empty text.
#pragma once
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"

class CVyDatabase : public vy::sql::Connection {
 public:
  CVyDatabase() = default;
  ~CVyDatabase() override = default;

  // False (and nothing shown) when the connection could not be opened; the
  // caller reports it.
  bool OpenEx(const std::string& connect, unsigned options = 0) override;
  // Runs one statement; false after showing it when the server refused it.
  bool ExecSQL(const std::string& sql);
  // As ExecSQL; count then holds the rows the statement affected (0 on
  // failure).
  bool ExecSQLCount(const std::string& sql, int& count);
};

// Shows "执行下列SQL语句时出错！\n" + the statement (OK button, no icon).
void ShowSqlError(const std::string& sql);
// CVyDatabase::ExecSQL on any connection of the platform.
bool ExecSqlOn(vy::sql::Connection* db, const std::string& sql);

// First column of the first row; 0 / empty when the statement fails or
// returns no row.
int GetSqlInt(vy::sql::Connection* db, const std::string& sql);
double GetSqlDouble(vy::sql::Connection* db, const std::string& sql);
std::string GetSqlString(vy::sql::Connection* db, const std::string& sql);

// tail: one aggregate and its FROM clause ("max(nx) From bbInfo6 Where
// nNo=3"). The helper prefixes "Select Count(*)," and answers 0 / empty when
// no row is covered, so a NULL aggregate of an empty set is never read.
int GetCountedInt(vy::sql::Connection* db, const std::string& tail);
double GetCountedDouble(vy::sql::Connection* db, const std::string& tail);
std::string GetCountedString(vy::sql::Connection* db, const std::string& tail);

// Catalogue: counts of user tables, of columns of a user table and of
// databases of that name (nonzero when present).
int TableExists(vy::sql::Connection* db, const std::string& table);
int ColumnExists(vy::sql::Connection* db, const std::string& table, const std::string& column);
int DatabaseExists(vy::sql::Connection* db, const std::string& database);
// Appends the column names of a user table; returns the array's size, 0
// when the catalogue query failed.
int GetColumnNames(vy::sql::Connection* db, const std::string& table, std::vector<std::string>& names);

// Inserts every row of source.owner.table into target.owner.table, with the
// columns the table has in db's current database.
bool CopyTableRows(vy::sql::Connection* db, const std::string& source, const std::string& target,
                   const std::string& table, const std::string& owner);
// Inserts the rows of the table in source's database that pass the
// condition (a whole clause beginning with "Where", or empty) and have no
// row in target's database equal on every key column.
bool CopyMissingRows(vy::sql::Connection* source, vy::sql::Connection* target, const std::string& table,
                     const std::string& condition, const std::vector<std::string>& keys);
