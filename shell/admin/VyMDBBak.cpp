#include "shell/admin/VyMDBBak.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <future>
#include <memory>

#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "controls/VyEndRequest.h"
#include "platform/paths/Paths.h"
#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"
#include "shell/admin/BakArchive.h"
#include "shell/admin/YearDatabase.h"

namespace {

constexpr int kIntType = 7;
constexpr int kNumericType = 10;
constexpr int kCharType = 1;
constexpr int kTextWidth = 2000;
constexpr int64_t kProgressRows = 4096;

bool SameName(const std::string& a, const char* b) { return vy::GbkUpper(a) == vy::GbkUpper(b); }

// The file that a failed save must not leave in place of an older good one.
std::string TempPathOf(const std::string& path) { return path + ".tmp"; }

void ReportFormatError() { vy::ui::Warn("非预期的文件格式。"); }

// A table heading "name(col,col,...)" split into its parts.
bool SplitHeading(const std::string& heading, std::string& table, std::vector<std::string>& columns) {
  size_t open = heading.find('(');
  if (open == std::string::npos || open == 0 || heading.size() < open + 2 || heading.back() != ')') return false;
  table = heading.substr(0, open);
  columns.clear();
  std::string list = heading.substr(open + 1, heading.size() - open - 2);
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (name.empty()) return false;
    columns.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// A delimited identifier: the heading can then name only a table and its
// columns, whatever it holds.
void AppendQuotedName(std::string& out, const std::string& name) {
  out += '[';
  for (char c : name) {
    out += c;
    if (c == ']') out += ']';
  }
  out += ']';
}

std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return vy::Format("%d年%d月%d\t日%d时%d分", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
}

struct FileCloser {
  FILE* f;
  ~FileCloser() {
    if (f) fclose(f);
  }
};

}  // namespace

std::string VyBakSignature() { return vy::Format("%c%c%c%c%c%c%c%c%c", 2, 3, 6, 4, 8, 27, 21, 16, 7); }

CVyMDBBak::CVyMDBBak() : m_sExpectedSignature(VyBakSignature()), m_sSignature(m_sExpectedSignature) {}

CVyMDBBak::CVyMDBBak(CVyDatabase* db) : CVyMDBBak() {
  m_pDb = db;
  if (db && db->IsOpen()) m_sDatabaseName = db->GetDatabaseName();
  if (const CVyApp* app = GetApp()) {
    m_nProductNo = app->m_nProductNo;
    m_nYear = app->m_session.GetYear();
    m_sUnitName = app->m_session.GetUnitName();
    m_sOperator = vy::Format("%s(%s)", app->m_session.GetOperatorName().c_str(), app->m_session.GetOperatorNo().c_str());
  }
  m_nAppProductNo = m_nProductNo;
  m_nAppYear = m_nYear;
  m_sTimeStamp = Now();
}

// --- Writing -----------------------------------------------------------------

bool CVyMDBBak::Backup(const std::string& path) {
  const std::string temp = TempPathOf(path);
  FILE* f = fopen(vy::NativePath(temp).c_str(), "wb");
  if (!f) {
    vy::ui::Warn("无效的文件名。");
    return false;
  }
  bool ok = false;
  bool written = false;
  {
    VyBakWriter ar(f);
    ok = WriteSet(ar);
    written = ar.Flush();
  }
  if (fclose(f) != 0) written = false;
  if (ok && written && std::rename(vy::NativePath(temp).c_str(), vy::NativePath(path).c_str()) != 0) written = false;
  if (!ok || !written) std::remove(vy::NativePath(temp).c_str());
  if (ok && !written) vy::ui::Warn("保存文档失败。");
  return ok && written;
}

bool CVyMDBBak::WriteSet(VyBakWriter& ar) {
  if (!m_pDb) return false;
  // Every table is read inside one transaction, so the row counts in the
  // file agree with the rows that follow them even while another
  // workstation writes.
  const bool ownTransaction = !m_pDb->InTransaction() && m_pDb->BeginTrans();
  bool ok = false;
  std::vector<std::string> tables;
  if (ListTables(tables)) {
    ar.WriteText(m_sSignature);
    ar.WriteText(m_sDatabaseName);
    ar.WriteInt(m_nProductNo);
    ar.WriteInt(m_nYear);
    ar.WriteText(m_sUnitName);
    ar.WriteText(m_sOperator);
    ar.WriteText(m_sTimeStamp);
    ar.WriteInt(static_cast<int32_t>(tables.size()));
    ok = true;
    for (const std::string& t : tables)
      if (!WriteTable(t, ar)) {
        ok = false;
        break;
      }
  }
  if (ownTransaction) m_pDb->Rollback();
  return ok;
}

bool CVyMDBBak::ListTables(std::vector<std::string>& names) {
  names.clear();
  if (!m_pDb) return false;
  CVyDbRd rs(0, 0, 1, m_pDb);
  if (!rs.OpenSql("Select name From sysobjects Where xtype='U'") || rs.IsEOF()) return false;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    const std::string& n = rs.m_sValues[0];
    if (SameName(n, "dtproperties") || SameName(n, "mentab")) continue;
    names.push_back(n);
  }
  for (const char* first : {"SysCsTab", "SysTab"})
    for (size_t i = 0; i < names.size(); ++i)
      if (SameName(names[i], first)) {
        std::string n = names[i];
        names.erase(names.begin() + static_cast<long>(i));
        names.insert(names.begin(), n);
        break;
      }
  return true;
}

bool CVyMDBBak::WriteTable(const std::string& table, VyBakWriter& ar) {
  std::vector<std::string> groups[3];  // int, numeric, char
  {
    CVyDbRd rs(1, 0, 1, m_pDb);
    if (!rs.OpenSql(vy::Format("Select usertype,name From syscolumns Where id in \t\t(Select ID From sysobjects "
                               "Where name='%s' And xtype='U')",
                               SqlQuote(table).c_str())) ||
        rs.IsEOF())
      return false;
    for (; !rs.IsEOF(); rs.MoveNext()) {
      const int type = rs.m_nValues[0];
      const std::string& name = rs.m_sValues[0];
      if (type == kIntType) {
        groups[0].push_back(name);
      } else if (type == kNumericType) {
        groups[1].push_back(name);
      } else if (type == kCharType) {
        groups[2].push_back(name);
      } else {
        vy::ui::Stop(vy::Format("%s表中有无效的栏(%s-%d)，备份失败！", table.c_str(), name.c_str(), type));
        return false;
      }
    }
  }
  std::string columns;
  for (const auto& g : groups)
    for (const std::string& c : g) {
      if (!columns.empty()) columns += ',';
      columns += c;
    }
  const int ni = static_cast<int>(groups[0].size());
  const int nd = static_cast<int>(groups[1].size());
  const int ns = static_cast<int>(groups[2].size());
  ar.WriteText(table + "(" + columns + ")");
  ar.WriteInt(ni + nd + ns);
  ar.WriteInt(ni);
  ar.WriteInt(nd);
  ar.WriteInt(ns);
  // The row count goes before the rows; it is written once they are read,
  // which spares a second pass over the table.
  const uint64_t countAt = ar.Position();
  ar.WriteInt(0);

  // The rows straight from the engine's cursor, converted as the record
  // set converts them (NULL to its markers, texts cut to their width and
  // trimmed), without a copy of each row.
  int64_t rows = 0;
  try {
    std::unique_ptr<vy::sql::EngineCursor> cur = m_pDb->engine()->Query("Select " + columns + " From " + table);
    using Kind = vy::sql::Value::Kind;
    std::vector<vy::sql::EngineCursor::Cell> cells(static_cast<size_t>(ni + nd + ns));
    while (cur->Next()) {
      cur->RowCells(cells.data());
      int col = 0;
      for (int i = 0; i < ni; ++i, ++col) {
        const vy::sql::EngineCursor::Cell& c = cells[col];
        ar.WriteInt(c.kind == Kind::Null                               ? kVyNullInt
                    : c.kind == Kind::Int && c.i >= INT32_MIN && c.i <= INT32_MAX ? static_cast<int32_t>(c.i)
                                                                       : static_cast<int32_t>(vy::sql::ValueAsLong(cur->Get(col))));
      }
      for (int i = 0; i < nd; ++i, ++col) {
        const vy::sql::EngineCursor::Cell& c = cells[col];
        ar.WriteDouble(c.kind == Kind::Null   ? kVyNullDouble
                       : c.kind == Kind::Real ? c.d
                                              : vy::sql::ValueAsDouble(cur->Get(col)));
      }
      for (int i = 0; i < ns; ++i, ++col) {
        const vy::sql::EngineCursor::Cell& c = cells[col];
        if (c.kind == Kind::Null) {
          ar.WriteText(std::string_view());
          continue;
        }
        std::string other;
        std::string_view t = c.kind == Kind::Text ? c.s : (other = vy::sql::ValueAsText(cur->Get(col)));
        ar.WriteText(TrimPartialCharView(vy::TrimRightView(t.substr(0, vy::GbkSafeCut(t, kTextWidth)))));
      }
      if (++rows % kProgressRows == 0 && m_progress) m_progress(table, rows);
      // The program is ending: the file is given up (nothing but it was written).
      if (vy::IsEndRequested()) return false;
    }
  } catch (const vy::sql::SqlError&) {
    vy::ui::Stop(table + "表中的记录行无法打开，备份失败！");
    return false;
  }
  if (rows > INT32_MAX) {
    vy::ui::Stop(table + "表中的记录行无法打开，备份失败！");
    return false;
  }
  ar.PatchInt(countAt, static_cast<int32_t>(rows));
  if (m_progress) m_progress(table, rows);
  return true;
}

// --- Reading -----------------------------------------------------------------

bool CVyMDBBak::Restore(const std::string& path, int mode) {
  FILE* f = fopen(vy::NativePath(path).c_str(), "rb");
  if (!f) {
    vy::ui::Warn("打开文档失败。");
    return false;
  }
  FileCloser closer{f};
  VyBakReader ar(f);
  try {
    return ReadSet(mode, ar, path);
  } catch (const VyBakFormatError&) {
    if (m_pDb && m_pDb->InTransaction()) m_pDb->Rollback();
    ReportFormatError();
    return false;
  }
}

bool CVyMDBBak::CheckFile(VyBakReader& ar) {
  try {
    m_sSignature = ar.ReadText();
    if (m_sSignature != m_sExpectedSignature) return false;
    m_sDatabaseName = ar.ReadText();
    m_nProductNo = ar.ReadInt();
    m_nYear = ar.ReadInt();
    ReadHeaderTail(ar);
    const int count = ar.ReadInt();
    if (count < 0) return false;
    ReadTables(count, ar, false);
    return ar.AtEnd();
  } catch (const VyBakFormatError&) {
    return false;
  }
}

void CVyMDBBak::ReadHeaderTail(VyBakReader& ar) {
  m_sUnitName = ar.ReadText();
  m_sOperator = ar.ReadText();
  m_sTimeStamp = ar.ReadText();
}

bool CVyMDBBak::ReadSet(int mode, VyBakReader& ar, const std::string& path) {
  if (mode == 0) {
    char raw[16] = {};
    size_t n = ar.ReadRaw(raw, 15);
    if (n < 9) return false;
    std::string text(raw);  // up to the first zero byte
    return text.find(m_sExpectedSignature) != std::string::npos;
  }
  const bool checks = mode == 1 || mode == 2;
  m_sSignature = ar.ReadText();
  if (m_sSignature != m_sExpectedSignature) return false;
  m_sDatabaseName = ar.ReadText();
  m_nProductNo = ar.ReadInt();
  if (checks && m_nProductNo != m_nAppProductNo) return false;
  m_nYear = ar.ReadInt();
  if (checks && m_nYear != m_nAppYear) return false;
  ReadHeaderTail(ar);
  if (mode == 1) return true;

  const int count = ar.ReadInt();
  if (count < 0) throw VyBakFormatError{};
  // The whole file is checked while the new database is filled (on a
  // second reader of its own); the new database takes the year file's
  // place only when the check passed and every row is in, so a damaged
  // file, like any failure, leaves the year file as it was.
  std::future<bool> sound = std::async(std::launch::async, [path]() {
    FILE* f = fopen(vy::NativePath(path).c_str(), "rb");
    if (!f) return false;
    FileCloser closer{f};
    VyBakReader check(f);
    return CVyMDBBak().CheckFile(check);
  });

  std::vector<std::string> tables;
  if (!ListTables(tables)) return false;
  if (mode == 2 && count != static_cast<int>(tables.size())) {
    // A damaged file is refused before the question.
    if (!sound.get()) throw VyBakFormatError{};
    if (vy::ui::MessageBox("备份集中的表数目与当前数据文件中的表数目不一致，继续吗！", vy::ui::Buttons::YesNo,
                           vy::ui::Icon::Question) != vy::ui::Answer::Yes)
      return false;
  }
  auto checked = [&]() { return !sound.valid() || sound.get(); };
  auto fill = [&]() {
    try {
      if (!FillFrom(path, count)) return false;
      if (checked()) return true;
    } catch (const VyBakFormatError&) {
      if (m_pDb->InTransaction()) m_pDb->Rollback();
      if (sound.valid()) sound.wait();
    }
    ReportFormatError();
    return false;
  };
  return ReplaceYearDatabase(m_pDb, fill);
}

bool CVyMDBBak::FillFrom(const std::string& path, int count) {
  if (m_createTables) {
    m_createTables(m_pDb);
  } else if (CVyApp* app = GetApp()) {
    app->CreateSystemTables(m_pDb);
  }
  // Second pass: the same file from its start, now inserting.
  FILE* f = fopen(vy::NativePath(path).c_str(), "rb");
  if (!f) {
    vy::ui::Warn("打开文档失败。");
    return false;
  }
  FileCloser closer{f};
  VyBakReader again(f);
  again.ReadText();
  again.ReadText();
  again.ReadInt();
  again.ReadInt();
  ReadHeaderTail(again);
  if (again.ReadInt() != count) throw VyBakFormatError{};
  // One transaction for all rows: the new database is written once.
  if (!m_pDb->BeginTrans()) {
    vy::ui::Stop("数据恢复时提交数据失败！");
    return false;
  }
  if (!ReadTables(count, again, true)) {
    m_pDb->Rollback();
    return false;
  }
  if (!m_pDb->CommitTrans()) {
    vy::ui::Stop("数据恢复时提交数据失败！");
    return false;
  }
  return true;
}

bool CVyMDBBak::ReadTables(int count, VyBakReader& ar, bool insert) {
  for (int i = 0; i < count; ++i)
    if (!ReadTable(ar, insert)) return false;
  return true;
}

bool CVyMDBBak::ReadTable(VyBakReader& ar, bool insert) {
  const std::string heading = ar.ReadText();
  const int columnCount = ar.ReadInt();
  const int ni = ar.ReadInt();
  const int nd = ar.ReadInt();
  const int ns = ar.ReadInt();
  const int rows = ar.ReadInt();
  std::string table;
  std::vector<std::string> columns;
  if (ni < 0 || nd < 0 || ns < 0 || rows < 0 || static_cast<int64_t>(ni) + nd + ns != columnCount ||
      !SplitHeading(heading, table, columns) || static_cast<int>(columns.size()) != columnCount)
    throw VyBakFormatError{};

  // The statement a row stands for: what the operator is shown when the
  // row is refused.
  std::vector<int32_t> ints(static_cast<size_t>(ni));
  std::vector<double> numbers(static_cast<size_t>(nd));
  std::vector<std::string> texts(static_cast<size_t>(ns));
  auto rowSql = [&]() {
    std::string sql = "Insert Into ";
    AppendQuotedName(sql, table);
    sql += '(';
    for (size_t c = 0; c < columns.size(); ++c) {
      if (c) sql += ',';
      AppendQuotedName(sql, columns[c]);
    }
    sql += ") Values(";
    char num[64];
    bool first = true;
    auto sep = [&] {
      if (!first) sql += ',';
      first = false;
    };
    for (int32_t v : ints) {
      sep();
      snprintf(num, sizeof num, "%d", v == kVyNullInt ? 0 : v);
      sql += num;
    }
    for (double v : numbers) {
      sep();
      snprintf(num, sizeof num, "%lf", std::fabs(v) > 1e18 ? 0.0 : v);
      sql += num;
    }
    for (const std::string& v : texts) {
      sep();
      sql += SqlLiteral(TrimPartialChar(v));
    }
    return sql + ')';
  };
  std::unique_ptr<vy::sql::BulkInsert> bulk;
  for (int r = 0; r < rows; ++r) {
    for (int i = 0; i < ni; ++i) ints[i] = ar.ReadInt();
    for (int i = 0; i < nd; ++i) {
      numbers[i] = ar.ReadDouble();
      // No numeric column holds such a value: the file was altered.
      if (!std::isfinite(numbers[i])) throw VyBakFormatError{};
    }
    if (!insert) {
      for (int i = 0; i < ns; ++i) ar.SkipText();
      continue;
    }
    for (int i = 0; i < ns; ++i) ar.ReadTextInto(texts[i]);
    try {
      if (!bulk) bulk = std::make_unique<vy::sql::BulkInsert>(*m_pDb, table, columns);
      int col = 0;
      // The null markers of the file are written as 0, as before.
      for (int32_t v : ints) bulk->SetInt(col++, v == kVyNullInt ? 0 : v);
      for (double v : numbers) bulk->SetDouble(col++, std::fabs(v) > 1e18 ? 0.0 : v);
      for (const std::string& v : texts) bulk->SetText(col++, TrimPartialCharView(v));
      bulk->Insert();
    } catch (const vy::sql::SqlError&) {
      const std::string sql = rowSql();
      ShowSqlError(sql);
      vy::ui::Stop(sql + "\n插入记录行出错，恢复失败！");
      return false;
    }
    if ((r + 1) % kProgressRows == 0 && m_progress) m_progress(table, r + 1);
  }
  if (m_progress) m_progress(table, rows);
  return true;
}
