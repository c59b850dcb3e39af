// Record sets whose columns are declared at run time: so many integer, so
// many floating-point and so many text columns, integers first. CVyDbRd
// reads a year database and binds by position; VY_Dbset reads the local
// settings file and binds by column name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/localdb/LocalDb.h"
#include "platform/sqlserver/Connection.h"

// What a NULL column reads as (the backup file carries these values as
// they are).
inline constexpr int32_t kVyNullInt = 1246576928;
inline constexpr double kVyNullDouble = -9.123e19;

class CVyDbRd : public vy::sql::RecordSet {
 public:
  CVyDbRd(int nInt, int nDouble, int nStr, vy::sql::Connection* db);
  ~CVyDbRd() override;

  // Resizes and clears the value arrays; only while the record set is closed.
  void SetFieldCounts(int nInt, int nDouble, int nStr, vy::sql::Connection* db);
  // Opens on the statement. A refused statement is shown with its text and
  // gives false; on failure or with no row every value reads 0 or empty.
  // True also when the result has no row: test IsEOF().
  bool OpenSql(const std::string& sql);
  // Moves to the next row. A row that cannot be read is shown with the
  // statement and ends the rows, so a reading loop never sees an exception.
  void MoveNext();

  int m_nIntCount = 0;
  int m_nDoubleCount = 0;
  int m_nStrCount = 0;
  int m_nStrWidth = 255;  // longest text read, in bytes
  // The current row; always exactly as many values as the counts say.
  std::vector<int32_t> m_nValues;
  std::vector<double> m_dValues;
  std::vector<std::string> m_sValues;
  // Whether one of the bound columns of the current row is NULL.
  bool HasNull() const { return m_bNull; }

 protected:
  void DoFieldExchange() override;

 private:
  void ClearValues();
  std::string m_sql;
  bool m_bNull = false;
  std::vector<unsigned char> m_left;  // the cells of the row the engine left to convert
};

class VY_Dbset : public vy::localdb::Recordset {
 public:
  VY_Dbset(int nInt, int nDouble, int nStr, vy::localdb::Database* db);
  ~VY_Dbset() override;

  // Resizes the value and name arrays and clears the values.
  void SetFieldCounts(int nInt, int nDouble, int nStr, vy::localdb::Database* db);

  int m_nIntCount = 0;
  int m_nDoubleCount = 0;
  int m_nStrCount = 0;
  std::vector<int32_t> m_nValues;
  std::vector<double> m_dValues;
  std::vector<std::string> m_sValues;
  // Names of the result columns bound to the values, set by the caller
  // (a computed column without alias is "Expr" + 1000 + its position).
  std::vector<std::string> m_nNames;
  std::vector<std::string> m_dNames;
  std::vector<std::string> m_sNames;

 protected:
  // Throws vy::localdb::DaoError as the platform does.
  void DoFieldExchange() override;
};

// The text of the first row's first column ("Expr1000": a computed column
// without alias, such as "SELECT Rtrim(CsVal) FROM SysCsTab Where ...");
// empty when there is no row or no database. DAO failures reach the caller.
std::string GetDaoString(vy::localdb::Database* db, const std::string& sql);
