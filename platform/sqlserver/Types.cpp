/*
 * Reads a column's declared type text into a kind with length, precision and scale, from which the
 * type number and length are then derived. Declarations are matched leniently by their first word,
 * ignoring ASCII case, and unknown ones keep the default kind, for which both numbers are 0.
 */
#include "platform/sqlserver/Types.h"

#include <cstdlib>

#include "platform/sqlserver/Tokenizer.h"

namespace vy::sql {

int ColumnType::UserType() const {
  switch (kind) {
    case Char: return 1;
    case VarChar: return 2;
    case Int: return 7;
    case Float: return 8;
    case Numeric: return 10;
    case Text: return 19;
    case Blob: return 20;
    default: return 0;
  }
}

// Character types give their declared length, the others a storage size. NUMERIC grows in steps
// with its precision: p = 9 gives 5, p = 18 gives 9.
int ColumnType::Length() const {
  switch (kind) {
    case Char:
    case VarChar: return n;
    case Int: return 4;
    case Float: return 8;
    case Numeric: return p <= 9 ? 5 : p <= 19 ? 9 : p <= 28 ? 13 : 17;
    case Text:
    case Blob: return 16;
    default: return 0;
  }
}

ColumnType ParseDeclType(std::string_view d) {
  ColumnType t;
  std::string u = LowerAscii(d);
  size_t par = u.find('(');
  std::string base = u.substr(0, par);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  // Words after the first are cut off, so "TEXT COLLATE SSCI" is read as text and "double
  // precision" as double.
  size_t sp = base.find(' ');
  if (sp != std::string::npos) base.resize(sp);
  int a = 0, b = 0;
  if (par != std::string::npos) {
    a = std::atoi(u.c_str() + par + 1);
    size_t comma = u.find(',', par);
    if (comma != std::string::npos) b = std::atoi(u.c_str() + comma + 1);
  }
  if (base == "char" || base == "nchar" || base == "character") {
    t.kind = ColumnType::Char;
    t.n = par == std::string::npos ? 1 : a;
  } else if (base == "varchar" || base == "nvarchar") {
    t.kind = ColumnType::VarChar;
    t.n = par == std::string::npos ? 1 : a;
  } else if (base == "int" || base == "integer" || base == "long" || base == "smallint" || base == "tinyint" ||
             base == "bit" || base == "bigint") {
    t.kind = ColumnType::Int;
  } else if (base == "real_numeric" || base == "numeric" || base == "decimal") {
    t.kind = ColumnType::Numeric;
    // NUMERIC without parentheses means (18,0); NUMERIC(10) has scale 0.
    t.p = par == std::string::npos ? 18 : a;
    t.s = b;
  } else if (base == "float" || base == "real" || base == "double") {
    t.kind = ColumnType::Float;
  } else if (base == "text") {
    t.kind = ColumnType::Text;
  } else if (base == "blob" || base == "image") {
    t.kind = ColumnType::Blob;
  }
  return t;
}

// Returns a pointer into cols, which lasts as long as that vector is unchanged, or null when no
// column matches.
const ColumnInfo* TableInfo::Find(std::string_view n) const {
  for (auto& c : cols)
    if (EqualsNoCase(c.name, n)) return &c;
  return nullptr;
}

}  // namespace vy::sql
