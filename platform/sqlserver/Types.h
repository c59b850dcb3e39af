// Declared column types as the layer stores them (CHAR(n) COLLATE SSCI,
// REAL_NUMERIC(p,s), INT ...) and read back for coercion and the catalogue.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vy::sql {

struct ColumnType {
  enum Kind { Char, VarChar, Int, Numeric, Float, Text, Blob, Other } kind = Other;
  int n = 0;  // CHAR/VARCHAR width in bytes
  int p = 0, s = 0;
  // SQL Server's usertype number (syscolumns): char 1, varchar 2, int 7,
  // float 8, numeric 10, text 19, image 20.
  int UserType() const;
  int Length() const;  // syscolumns.length
};

// Parses a declared type as stored ("CHAR(8)", "REAL_NUMERIC(14,2)", "INT").
ColumnType ParseDeclType(std::string_view decl);

struct ColumnInfo {
  std::string name;
  ColumnType type;
};

struct TableInfo {
  std::string name;
  std::vector<ColumnInfo> cols;
  const ColumnInfo* Find(std::string_view name) const;
};

}  // namespace vy::sql
