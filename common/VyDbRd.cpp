/*
 * Fills typed value arrays from the current row of a query, for SQL Server by column position and
 * for the local settings file by column name. The field counts fix the sizes of the arrays and
 * must be set before opening; DoFieldExchange then writes each row into them, replacing the
 * previous one. CVyDbRd catches failures in OpenSql and MoveNext and leaves cleared values, while
 * VY_Dbset lets exceptions through.
 */
#include "common/VyDbRd.h"

#include <exception>

#include "common/VyDatabase.h"
#include "platform/sqlserver/Engine.h"
#include "platform/text/Gbk.h"

namespace {
// A text as the 255-byte text binding leaves it: cut on a character
// boundary, trailing blanks removed.
std::string BoundText(const std::string& s, int width) {
  // Cut first, trimmed second, so blanks that become the end of the text through the cut are
  // removed too.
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

// Negative counts become 0, since a negative size passed to assign would turn into a huge one.
// Counts and arrays change together because DoFieldExchange indexes the arrays by the counts.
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
  // Kept for MoveNext, which shows this text when a later row fails.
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
  // An empty result is cleared as well; otherwise a reused object would still show the last row of
  // its previous query.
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
  // The row taken whole: a cell the engine holds as it is bound (a number,
  // a text) is set straight; anything else (a text to convert, a number out
  // of range) goes through the record set's conversions, which also throw
  // as they should.
  const int n = m_nIntCount + m_nDoubleCount + m_nStrCount;
  // Grows but never shrinks, so it is reused from row to row and may be longer than n.
  if (m_left.size() < static_cast<size_t>(n)) m_left.resize(static_cast<size_t>(n));
  vy::sql::RowTarget t;
  t.nInt = m_nIntCount, t.nDouble = m_nDoubleCount, t.nStr = m_nStrCount;
  // The engine writes straight into the arrays, so they must still have the sizes given by the
  // counts; code outside must not resize them.
  t.ints = m_nValues.data(), t.doubles = m_dValues.data(), t.texts = m_sValues.data();
  t.nullInt = kVyNullInt, t.nullDouble = kVyNullDouble;
  t.width = static_cast<size_t>(m_nStrWidth);
  t.left = m_left.data();
  const int met = ReadRow(t);
  // The sign is tested first because a negative result carries no flags, yet its bits would match
  // them: -1 has every bit set. A negative result sends every cell through the conversions below.
  m_bNull = met > 0 && (met & vy::sql::kRowHadNull);
  if (met >= 0 && !(met & vy::sql::kRowLeftCells)) return;
  std::string scratch;
  // Columns run integers, doubles, texts. With counts 2, 1, 1, columns 0 and 1 go to m_nValues[0]
  // and [1], column 2 to m_dValues[0] and column 3 to m_sValues[0].
  for (int col = 0; col < n; ++col) {
    if (met >= 0 && !m_left[static_cast<size_t>(col)]) continue;
    if (col < m_nIntCount) {
      long v;
      const bool read = ReadLong(col, &v);
      // v is set only when the read succeeds, so it must not be used for a NULL.
      m_nValues[col] = read ? static_cast<int32_t>(v) : kVyNullInt;
      m_bNull = m_bNull || !read;
    } else if (col < m_nIntCount + m_nDoubleCount) {
      double v;
      const bool read = ReadDouble(col, &v);
      m_dValues[col - m_nIntCount] = read ? v : kVyNullDouble;
      m_bNull = m_bNull || !read;
    } else {
      std::string& s = m_sValues[col - m_nIntCount - m_nDoubleCount];
      std::string_view v;
      if (!ReadText(col, &v, &scratch)) {
        // A NULL text reads the same as an empty one; only HasNull tells them apart.
        s.clear();
        m_bNull = true;
        continue;
      }
      // The view may point into scratch, which the next text column reuses, so it is copied into
      // the array within this pass.
      v = vy::TrimRightView(v.substr(0, vy::GbkSafeCut(v, static_cast<size_t>(m_nStrWidth))));
      s.assign(v.data(), v.size());
    }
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
  // resize keeps names already set, unlike the values, which are cleared; added slots start empty
  // and need a name before Open.
  m_nNames.resize(m_nIntCount);
  m_dNames.resize(m_nDoubleCount);
  m_sNames.resize(m_nStrCount);
  SetDatabase(db);
}

// NULL is tested before each read so that the marker value, or an empty text, takes its place.
// Texts are always limited to 255 bytes here.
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
  // Set before Open, because the first row is looked up by this name. The local rs closes itself
  // on return and also when Open throws.
  rs.m_sNames[0] = "Expr1000";
  rs.Open(sql);
  return rs.IsEOF() ? std::string() : rs.m_sValues[0];
}
