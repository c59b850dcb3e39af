#include "common/VyDbRd.h"

#include <exception>

#include "common/VyDatabase.h"
#include "platform/sqlserver/Engine.h"
#include "platform/text/Gbk.h"

namespace {
// A text as the 255-byte text binding leaves it: cut on a character
// boundary, trailing blanks removed.
std::string BoundText(const std::string& s, int width) {
  return vy::TrimRight(vy::GbkLeft(s, static_cast<size_t>(width)));
}
}  // namespace

CVyDbRd::CVyDbRd(int nInt, int nDouble, int nStr, vy::sql::Connection* db) : vy::sql::RecordSet(db) {
  m_nStrWidth = 255;
  SetFieldCounts(nInt, nDouble, nStr, db);
}

CVyDbRd::~CVyDbRd() {
  if (IsOpen()) Close();
}

void CVyDbRd::SetFieldCounts(int nInt, int nDouble, int nStr, vy::sql::Connection* db) {
  m_nIntCount = nInt < 0 ? 0 : nInt;
  m_nDoubleCount = nDouble < 0 ? 0 : nDouble;
  m_nStrCount = nStr < 0 ? 0 : nStr;
  m_nValues.assign(m_nIntCount, 0);
  m_dValues.assign(m_nDoubleCount, 0.0);
  m_sValues.assign(m_nStrCount, std::string());
  SetConnection(db);
}

void CVyDbRd::ClearValues() {
  m_bNull = false;
  m_nValues.assign(m_nIntCount, 0);
  m_dValues.assign(m_nDoubleCount, 0.0);
  m_sValues.assign(m_nStrCount, std::string());
}

bool CVyDbRd::OpenSql(const std::string& sql) {
  m_sql = sql;
  bool opened = false;
  try {
    if (IsOpen()) Close();
    if (!connection()) throw vy::sql::SqlError("no connection");
    Open(sql);
    opened = true;
  } catch (const std::exception& e) {
    // A lost connection was reported as such; the statement is not at fault.
    if (!vy::sql::IsConnectionLost(e)) ShowSqlError(sql);
    if (IsOpen()) Close();
  }
  if (!opened || IsEOF()) ClearValues();
  return opened;
}

void CVyDbRd::MoveNext() {
  try {
    vy::sql::RecordSet::MoveNext();
  } catch (const std::exception& e) {
    if (!vy::sql::IsConnectionLost(e)) ShowSqlError(m_sql);
    Close();
    ClearValues();
  }
}

void CVyDbRd::DoFieldExchange() {
  // The row taken whole; a number as the engine holds it is set straight,
  // anything else (a text to convert, a number out of range) goes through
  // the record set's conversions, which also throw as they should.
  const vy::sql::CursorCell* cells = RowCells(m_nIntCount + m_nDoubleCount + m_nStrCount);
  m_bNull = false;
  int col = 0;
  for (int i = 0; i < m_nIntCount; ++i, ++col) {
    if (cells) {
      const vy::sql::CursorCell& c = cells[col];
      if (c.kind == vy::sql::Value::Null) {
        m_nValues[i] = kVyNullInt;
        m_bNull = true;
        continue;
      }
      if (c.kind == vy::sql::Value::Int && c.i >= -2147483648LL && c.i <= 2147483647LL) {
        m_nValues[i] = static_cast<int32_t>(c.i);
        continue;
      }
    }
    long v;
    const bool read = ReadLong(col, &v);
    m_nValues[i] = read ? static_cast<int32_t>(v) : kVyNullInt;
    m_bNull = m_bNull || !read;
  }
  for (int i = 0; i < m_nDoubleCount; ++i, ++col) {
    if (cells) {
      const vy::sql::CursorCell& c = cells[col];
      if (c.kind == vy::sql::Value::Null) {
        m_dValues[i] = kVyNullDouble;
        m_bNull = true;
        continue;
      }
      if (c.kind == vy::sql::Value::Int || c.kind == vy::sql::Value::Real) {
        m_dValues[i] = c.kind == vy::sql::Value::Int ? static_cast<double>(c.i) : c.d;
        continue;
      }
    }
    double v;
    const bool read = ReadDouble(col, &v);
    m_dValues[i] = read ? v : kVyNullDouble;
    m_bNull = m_bNull || !read;
  }
  std::string scratch;
  std::string_view t;
  for (int i = 0; i < m_nStrCount; ++i, ++col) {
    // Cut and trimmed in place: the bound strings keep their storage.
    if (cells && cells[col].kind == vy::sql::Value::Text) {
      t = cells[col].s;
    } else if (!ReadText(col, &t, &scratch)) {
      m_sValues[i].clear();
      m_bNull = true;
      continue;
    }
    t = vy::TrimRightView(t.substr(0, vy::GbkSafeCut(t, static_cast<size_t>(m_nStrWidth))));
    m_sValues[i].assign(t.data(), t.size());
  }
}

VY_Dbset::VY_Dbset(int nInt, int nDouble, int nStr, vy::localdb::Database* db) : vy::localdb::Recordset(db) {
  SetFieldCounts(nInt, nDouble, nStr, db);
}

VY_Dbset::~VY_Dbset() {
  if (IsOpen()) Close();
}

void VY_Dbset::SetFieldCounts(int nInt, int nDouble, int nStr, vy::localdb::Database* db) {
  m_nIntCount = nInt < 0 ? 0 : nInt;
  m_nDoubleCount = nDouble < 0 ? 0 : nDouble;
  m_nStrCount = nStr < 0 ? 0 : nStr;
  m_nValues.assign(m_nIntCount, 0);
  m_dValues.assign(m_nDoubleCount, 0.0);
  m_sValues.assign(m_nStrCount, std::string());
  m_nNames.resize(m_nIntCount);
  m_dNames.resize(m_nDoubleCount);
  m_sNames.resize(m_nStrCount);
  SetDatabase(db);
}

void VY_Dbset::DoFieldExchange() {
  for (int i = 0; i < m_nIntCount; ++i)
    m_nValues[i] = IsNull(m_nNames[i]) ? kVyNullInt : static_cast<int32_t>(GetLong(m_nNames[i]));
  for (int i = 0; i < m_nDoubleCount; ++i)
    m_dValues[i] = IsNull(m_dNames[i]) ? kVyNullDouble : GetDouble(m_dNames[i]);
  for (int i = 0; i < m_nStrCount; ++i)
    m_sValues[i] = IsNull(m_sNames[i]) ? std::string() : BoundText(GetText(m_sNames[i]), 255);
}

std::string GetDaoString(vy::localdb::Database* db, const std::string& sql) {
  if (!db) return std::string();
  VY_Dbset rs(0, 0, 1, db);
  rs.m_sNames[0] = "Expr1000";
  rs.Open(sql);
  return rs.IsEOF() ? std::string() : rs.m_sValues[0];
}
