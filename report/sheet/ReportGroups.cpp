/*
 * Reads, checks and changes the file groups in SheetTab and the three-level format catalogue Fmt1
 * to Fmt3, and turns a path format into concrete paths. The loaders give an empty list when their
 * query fails, so a caller cannot tell failure from an empty table. The save functions check the
 * entries, write inside a CVyOwnTransaction and only then count the rows bearing the new number;
 * any count but 1 undoes the write. SheetTab.N2 holds a Fmt1 number, so renumbering or deleting a
 * format group has to consider SheetTab too.
 */
#include "report/sheet/ReportGroups.h"

#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "report/sheet/OwnTransaction.h"

namespace {

constexpr int kNumber = 1045, kName = 1046, kPath = 1047;

// The result is false in every case so that a check can show its message, set the focus and leave
// in one return statement; focus may be null.
bool Refuse(const char* text, int control, int* focus) {
  vy::ui::MessageBox(text);
  if (focus) *focus = control;
  return false;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  // A blank text must leave here: substr with npos as its start would throw.
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::vector<VyFileGroup> ReadGroups(const std::string& sql, bool withFormat, vy::sql::Connection* db) {
  std::vector<VyFileGroup> out;
  // The select list has to match these counts: two numbers, then two or three texts. Numbers and
  // texts are indexed separately, so the first text is m_sValues[0] although it is the third
  // column.
  CVyDbRd rd(2, 0, withFormat ? 3 : 2, db);
  if (!rd.OpenSql(sql)) return out;
  for (; !rd.IsEOF(); rd.MoveNext()) {
    VyFileGroup g;
    g.n1 = rd.m_nValues[0];
    g.n2 = rd.m_nValues[1];
    g.name = Trim(rd.m_sValues[0]);
    g.path = Trim(rd.m_sValues[1]);
    if (withFormat) g.formatName = Trim(rd.m_sValues[2]);
    out.push_back(g);
  }
  return out;
}

std::string Replaced(std::string text, const std::string& key, const std::string& value) {
  // The search resumes behind the inserted value, so a value that itself contains the key is not
  // expanded again and the loop ends.
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

}  // namespace

std::vector<VyFileGroup> LoadFileGroups(vy::sql::Connection* db) {
  // The join drops a group whose N2 has no row in FMT1; LoadGroupsForOpen still lists such a
  // group.
  return ReadGroups("Select Cast(p1.N1 As INT),Cast(p1.N2 As INT),p1.Na,p1.Pth,p2.Na \t\tFrom SheetTab p1,FMT1 p2 "
                    "Where p1.N2=p2.N1 Order By p1.N1",
                    true, db);
}

std::vector<VyFileGroup> LoadGroupsForOpen(vy::sql::Connection* db) {
  return ReadGroups("Select N1,N2,Na,Pth From SheetTab Order By N1", false, db);
}

bool IsValidPathFormat(const std::string& path) {
  // The limit counts bytes, so a Chinese character uses up more than one. An empty path passes
  // here; SaveFileGroup refuses it beforehand.
  if (path.size() > 250) return false;
  for (unsigned char c : path)
    if (c == '*' || c == '?' || c == '"' || c == '\'' || c == '|') return false;
  return true;
}

bool SaveFileGroup(bool add, int oldN1, VyFileGroup g, vy::sql::Connection* db, int* focus) {
  // The entries are checked before the transaction opens, so these refusals have nothing to undo.
  // g is a copy, and trimming it leaves the caller's group as it was.
  if (g.n1 < 0) return Refuse("报表序号应不小于零！", kNumber, focus);
  g.name = Trim(g.name);
  g.path = Trim(g.path);
  if (g.name.empty()) return Refuse("未入报表名！", kName, focus);
  if (g.path.empty()) return Refuse("未入报表路径格式！", kPath, focus);
  if (!IsValidPathFormat(g.path)) return Refuse("报表路径格式中有非法字符！", kPath, focus);
  CVyOwnTransaction tx(db);
  if (!tx.ok()) return false;
  const std::string name = SqlQuote(g.name), path = SqlQuote(g.path);
  const std::string sql =
      add ? vy::Format("Insert Into SheetTab(N1,N2,Na,Pth) Values(%d,%d,'%s','%s')", g.n1, g.n2, name.c_str(),
                       path.c_str())
          : vy::Format("Update SheetTab Set N1=%d,N2=%d,Na='%s',Pth='%s' Where N1=%d", g.n1, g.n2, name.c_str(),
                       path.c_str(), oldN1);
  if (!ExecSqlOn(db, sql)) return tx.Finish(false);
  // Counting after the write covers both cases with one query. Adding number 5 when 5 exists gives
  // 2 and is refused, while a change that keeps its own number gives 1 and needs no exception for
  // itself.
  if (GetSqlInt(db, vy::Format("Select Count(*) From SheetTab Where N1=%d", g.n1)) != 1) {
    // The transaction ends before the message box opens, so it is not held while the operator
    // reads.
    tx.Finish(false);
    return Refuse("报表序号重复！", kNumber, focus);
  }
  return tx.Finish(true);
}

bool DeleteFileGroup(int n1, vy::sql::Connection* db) {
  return ExecSqlOn(db, vy::Format("Delete From SheetTab Where N1=%d", n1));
}

std::vector<std::string> ExpandGroupPaths(const std::string& pathFormat,
                                          const std::vector<std::pair<int, std::vector<std::string>>>& keywords) {
  std::vector<std::string> paths{pathFormat};
  for (const auto& [number, values] : keywords) {
    const std::string key = vy::Format("<%d>", number);
    // The key is looked up in the original format, not in the expanded paths. A keyword that does
    // not occur is skipped, as it would otherwise only multiply identical paths.
    if (pathFormat.find(key) == std::string::npos) continue;
    std::vector<std::string> next;
    // With "a/<1>/<2>", values x, y for 1 and p, q for 2, the paths become a/x/<2>, a/y/<2> and
    // then a/x/p, a/x/q, a/y/p, a/y/q. A keyword that occurs but has no values leaves no path at
    // all.
    for (const std::string& p : paths)
      for (const std::string& v : values) next.push_back(Replaced(p, key, v));
    paths.swap(next);
  }
  return paths;
}

std::vector<VyFormatEntry> LoadFormatLevel(int level, int f, int k, vy::sql::Connection* db) {
  std::vector<VyFormatEntry> out;
  std::string sql;
  if (level == 0) {
    sql = "Select Cast(N1 As INT),RTrim(Na) From Fmt1 Order by N1";
  } else if (level == 1) {
    // A negative number means no parent entry is given, so the list is empty without a query.
    if (f < 0) return out;
    sql = vy::Format("Select Cast(N2 As INT),RTrim(Na) From Fmt2 Where N1=%d Order by N2", f);
  } else {
    if (f < 0 || k < 0) return out;
    sql = vy::Format("Select Cast(N3 As INT),RTrim(Na) From Fmt3 Where N1=%d And N2=%d Order by N3", f, k);
  }
  CVyDbRd rd(1, 0, 1, db);
  if (!rd.OpenSql(sql)) return out;
  for (; !rd.IsEOF(); rd.MoveNext()) out.emplace_back(rd.m_nValues[0], rd.m_sValues[0]);
  return out;
}

bool SaveFormatEntry(int level, bool add, int f, int k, int v, int number, const std::string& typedName,
                     vy::sql::Connection* db, int* focus) {
  if (number < 0) return Refuse("报表序号应不小于零！", kNumber, focus);
  const std::string name = SqlQuote(Trim(typedName));
  if (name.empty()) return Refuse("未入名称！", kName, focus);
  CVyOwnTransaction tx(db);
  if (!tx.ok()) return false;
  std::string sql, count;
  // The old number of the entry is f at level 0, k at level 1 and v at level 2; the parameters
  // before it name its parents. When adding, the entry's own old number is not used. The count
  // stays within the parents, so keyword 1 may exist under several format groups.
  switch (level) {
    case 0:
      sql = add ? vy::Format("Insert Into Fmt1(N1,Na) Values(%d,'%s')", number, name.c_str())
                : vy::Format("Update Fmt1 Set N1=%d,Na='%s' Where N1=%d", number, name.c_str(), f);
      count = vy::Format("Select Count(*) From Fmt1 Where N1=%d", number);
      break;
    case 1:
      sql = add ? vy::Format("Insert Into Fmt2(N1,N2,Na) Values(%d,%d,'%s')", f, number, name.c_str())
                : vy::Format("Update Fmt2 Set N2=%d,Na='%s' Where N1=%d And N2=%d", number, name.c_str(), f, k);
      count = vy::Format("Select Count(*) From Fmt2 Where N1=%d And N2=%d", f, number);
      break;
    default:
      sql = add ? vy::Format("Insert Into Fmt3(N1,N2,N3,Na) Values(%d,%d,%d,'%s')", f, k, number, name.c_str())
                : vy::Format("Update Fmt3 Set N3=%d,Na='%s' Where N1=%d And N2=%d And N3=%d", number, name.c_str(), f,
                             k, v);
      count = vy::Format("Select Count(*) From Fmt3 Where N1=%d And N2=%d And N3=%d", f, k, number);
      break;
  }
  if (!ExecSqlOn(db, sql)) return tx.Finish(false);
  if (GetSqlInt(db, count) != 1) {
    tx.Finish(false);
    return Refuse("序号重复！", kNumber, focus);
  }
  // What hangs on a renumbered entry moves with it, in the same transaction.
  bool ok = true;
  // This runs only after the count has shown the new number to be unique; otherwise the dependants
  // of two entries would be merged. Renumbering format group 3 to 7 turns N1 from 3 to 7 in Fmt2
  // and Fmt3 and N2 from 3 to 7 in SheetTab. Values at level 2 have nothing below them.
  if (!add && level == 0 && number != f) {
    ok = ExecSqlOn(db, vy::Format("Update Fmt2 Set N1=%d Where N1=%d", number, f)) &&
         ExecSqlOn(db, vy::Format("Update Fmt3 Set N1=%d Where N1=%d", number, f)) &&
         ExecSqlOn(db, vy::Format("Update SheetTab Set N2=%d Where N2=%d", number, f));
  } else if (!add && level == 1 && number != k) {
    ok = ExecSqlOn(db, vy::Format("Update Fmt3 Set N2=%d Where N1=%d And N2=%d", number, f, k));
  }
  return tx.Finish(ok);
}

bool DeleteFormatEntry(int level, int f, int k, int v, vy::sql::Connection* db) {
  // Each level needs its own number and those of its parents; a negative one is refused without a
  // message.
  if (f < 0 || (level >= 1 && k < 0) || (level == 2 && v < 0)) return false;
  // File groups refer to format groups only, so keywords and values need no such check.
  if (level == 0 && GetSqlInt(db, vy::Format("Select Count(*) From SheetTab Where N2=%d", f)) > 0) {
    vy::ui::MessageBox("该报表组格式已被引用！");
    return false;
  }
  CVyOwnTransaction tx(db);
  if (!tx.ok()) return false;
  // Fmt3 rows carry the numbers of both their parents, so one delete by N1 reaches the values
  // without going through their keywords. The first failing statement skips the rest and Finish
  // undoes the others.
  bool ok;
  if (level == 0)
    ok = ExecSqlOn(db, vy::Format("Delete From Fmt1 Where N1=%d", f)) &&
         ExecSqlOn(db, vy::Format("Delete From Fmt2 Where N1=%d", f)) &&
         ExecSqlOn(db, vy::Format("Delete From Fmt3 Where N1=%d", f));
  else if (level == 1)
    ok = ExecSqlOn(db, vy::Format("Delete From Fmt2 Where N1=%d And N2=%d", f, k)) &&
         ExecSqlOn(db, vy::Format("Delete From Fmt3 Where N1=%d And N2=%d", f, k));
  else
    ok = ExecSqlOn(db, vy::Format("Delete From Fmt3 Where N1=%d And N2=%d And N3=%d", f, k, v));
  return tx.Finish(ok);
}
