/*
 * Builds and renames the SQL Server databases that each hold one year of an account set, named by
 * prefix, four-digit number and four-digit year. Begin has to run first: it opens m_master, on
 * which the later steps depend, and in new mode proposes the number or year. Validate checks the
 * entries and goes on to Renumber or, after a question, to Create. Create calls SetUp to fill the
 * new database from the nearest year of the same number, or from default rows when there is none.
 */
#include "shell/AccountSet.h"

#include <cstdlib>
#include <ctime>

#include "common/OprInfo.h"
#include "common/SqlQuote.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/SignIn.h"
#include "shell/VyApp.h"
#include "shell/VyCode.h"

using vy::ui::Answer;
using vy::ui::Buttons;
using vy::ui::Icon;

namespace {
void Stop(const std::string& text) { vy::ui::MessageBox(text, Buttons::Ok, Icon::Stop); }

// Empty text does not count as a number, and a sign or a blank makes the text fail too.
bool IsDigits(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

int CurrentYear() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm.tm_year + 1900;
}

CAccountSet::CAccountSet(CVyApp& app, bool newMode, const std::string& key) : m_app(app), m_bNewMode(newMode) {
  // An empty key leaves both fields empty, so that Begin proposes both in new mode. m_sStart stays
  // as it is while m_sNumber follows the entry, because Renumber finds the existing databases by
  // the old number.
  m_sNumber = m_sStart = key.substr(0, 4);
  if (key.size() == 8) m_sYear = key.substr(4, 4);
}

bool CAccountSet::Begin(const CVyConnectInfo& record) {
  m_info = record;
  m_info.m_sDatabase = "master";
  if (!m_master.OpenEx(m_info.GetConnectString())) {
    Stop("未选择正确的数据库连接！");
    return false;
  }
  if (!m_bNewMode) return true;
  const std::string& prefix = m_app.m_sDbPrefix;
  if (m_sNumber.empty()) {
    // Each underscore in the pattern matches one character, so the names have eight after the
    // prefix. SubString counts from 1: position 4 is the number and position 8 the year when the
    // prefix has three characters. With 0007 as the highest number, 8 is proposed.
    const int highest = GetCountedInt(
        &m_master, vy::Format("Max(SubString(name,4,4)) From sysdatabases Where name Like '%s________'",
                              SqlQuote(prefix).c_str()));
    FormatCode(highest + 1, m_sNumber, 4, false);
    m_sYear = vy::Format("%d", CurrentYear());
  } else {
    // For a known number the year after its newest one is proposed: 2023 leads to 2024.
    const int newest = GetCountedInt(
        &m_master, vy::Format("Max(SubString(name,8,4)) From sysdatabases Where name Like '%s%s____'",
                              SqlQuote(prefix).c_str(), SqlQuote(m_sNumber).c_str()));
    FormatCode(newest + 1, m_sYear, 4, false);
  }
  return true;
}

bool CAccountSet::Validate(int* focus) {
  const int number = std::atoi(m_sNumber.c_str());
  if (number < 1 || number > 9999) {
    Stop("账套序号超界！");
    *focus = 1074;
    return false;
  }
  // The number is put into its code form before the comparison and the queries, since database
  // names contain that form and not what was typed.
  FormatCode(number, m_sNumber, 4, false);
  if (!m_bNewMode && m_sNumber == m_sStart) return true;
  // A year that is no number cannot name a year file (and must not widen
  // the pattern).
  if (!m_sYear.empty() && !IsDigits(m_sYear)) {
    Stop("年度超界！");
    *focus = 1075;
    return false;
  }
  const std::string& prefix = m_app.m_sDbPrefix;
  // An empty year lets the pattern match any year of the number, so renumbering a whole set needs
  // a number with no databases at all. With a year, only that year has to be free.
  if (GetSqlInt(&m_master, vy::Format("Select Count(*) From sysdatabases Where name Like '%s%s%s%%'",
                                      SqlQuote(prefix).c_str(), m_sNumber.c_str(), m_sYear.c_str())) > 0) {
    Stop("该账套已存在！");
    *focus = 1074;
    return false;
  }
  // Renumbering takes the year digits from the existing names, so the range check and the question
  // below concern creation alone.
  if (!m_bNewMode) return Renumber(focus);
  const int year = std::atoi(m_sYear.c_str());
  if (year < 1900 || year > 9999) {
    Stop("年度超界！");
    *focus = 1075;
    return false;
  }
  if (vy::ui::MessageBox(vy::Format("真的要建立账套“%s%s%d”吗？", prefix.c_str(), m_sNumber.c_str(), year),
                         Buttons::YesNo, Icon::Question) != Answer::Yes)
    return false;
  return Create(year, focus);
}

// Renames the databases of the old number, or just the one of m_sYear when that is filled. The
// last four characters are kept as the year: with the new number 0012, a name ending in 00072023
// becomes one ending in 00122023.
bool CAccountSet::Renumber(int* focus) {
  const std::string& prefix = m_app.m_sDbPrefix;
  std::vector<std::string> names;
  {
    // The names are collected first and the reader's scope ends before any rename, so no result is
    // being read on m_master while it runs Alter Database. A failed query leaves the list empty
    // and ends in the same message as a set without databases.
    CVyDbRd rd(0, 0, 2, &m_master);
    const std::string sql =
        m_sYear.empty()
            ? vy::Format("Select name,filename From sysdatabases Where name Like '%s%s____'", SqlQuote(prefix).c_str(),
                         SqlQuote(m_sStart).c_str())
            : vy::Format("Select name,filename From sysdatabases Where name='%s%s%s'", SqlQuote(prefix).c_str(),
                         SqlQuote(m_sStart).c_str(), SqlQuote(m_sYear).c_str());
    if (rd.OpenSql(sql))
      for (; !rd.IsEOF(); rd.MoveNext()) names.push_back(rd.m_sValues[0]);
  }
  if (names.empty()) {
    Stop("该账套无数据库文件！");
    *focus = 1074;
    return false;
  }
  // All or nothing: when one rename fails, the databases renamed before it
  // get their old names back.
  std::vector<std::pair<std::string, std::string>> done;
  for (const std::string& old : names) {
    const std::string fresh = prefix + m_sNumber + old.substr(old.size() >= 4 ? old.size() - 4 : 0);
    int count = 0;
    // Both names stand unquoted in the statement, so they must pass IsPlainDbName first. A name
    // that fails the test is handled like a failed rename and also starts the undoing.
    if (!IsPlainDbName(old) || !IsPlainDbName(fresh) ||
        !m_master.ExecSQLCount(vy::Format("Alter Database %s Modify NAME=%s", old.c_str(), fresh.c_str()), count)) {
      for (auto it = done.rbegin(); it != done.rend(); ++it)
        m_master.ExecSQLCount(vy::Format("Alter Database %s Modify NAME=%s", it->second.c_str(), it->first.c_str()),
                              count);
      Stop(vy::Format("修改数据库 %s 失败！", m_sStart.c_str()));
      *focus = 1074;
      return false;
    }
    done.emplace_back(old, fresh);
  }
  return true;
}

bool CAccountSet::Create(int year, int* focus) {
  const std::string name = vy::Format("%s%s%d", m_app.m_sDbPrefix.c_str(), m_sNumber.c_str(), year);
  // Reports busy on construction and idle on destruction, so each return below ends the busy
  // state. An unset callback is skipped. Messages shown inside Create appear while it is still
  // busy.
  struct Busy {
    const std::function<void(bool)>& f;
    explicit Busy(const std::function<void(bool)>& fn) : f(fn) {
      if (f) f(true);
    }
    ~Busy() {
      if (f) f(false);
    }
  } busy(m_onBusy);
  int count = 0;
  if (!IsPlainDbName(name) || !m_master.ExecSQLCount("Create Database " + name, count) || count < 1) {
    Stop("建立数据库失败！");
    *focus = 1074;
    return false;
  }
  CVyConnectInfo rec = m_info;
  rec.m_sDatabase = name;
  std::vector<std::string> failed;
  bool neighbourFailed = false;
  {
    // The connection lives in its own block so that it is gone before the drop below: SQL Server
    // refuses to drop a database that is in use.
    CVyDatabase db;
    if (!db.OpenEx(rec.GetConnectString())) {
      Stop("打开新建立数据库失败！");
      failed.push_back("open");
    } else {
      failed = SetUp(db, name, year, focus, &neighbourFailed);
      db.Close();
    }
  }
  if (!failed.empty()) {
    // A half-built year file is dropped again, so that a retry can succeed.
    m_master.ExecSQL("Drop Database " + name);
    // A failed opening, of the new database or of the neighbouring year, has already shown its own
    // message, so the list of steps is left out then.
    if (!neighbourFailed && failed.front() != "open") {
      std::string text = "账套建立失败，下列步骤未能完成：";
      for (const std::string& step : failed) text += "\n\t" + step;
      Stop(text);
    }
    *focus = 1074;
    return false;
  }
  vy::ui::MessageBox(" 账套建立成功！", Buttons::Ok, Icon::Question);
  m_info = rec;
  return true;
}

// Most steps go on after a failure, so that the operator sees the failed steps together. Any entry
// in the result makes Create drop the database.
std::vector<std::string> CAccountSet::SetUp(CVyDatabase& db, const std::string& name, int year, int* focus,
                                            bool* neighbourFailed) {
  (void)focus;
  std::vector<std::string> failed;
  const std::string& prefix = m_app.m_sDbPrefix;
  m_app.CreateSystemTables(&db);
  // Operator passwords are stored as hashes, wider than the old column.
  bool tablesOk = WidenOperatorPasswordColumn(&db);
  // CreateSystemTables is not asked for a result, so success is judged by the tables being there.
  // The first missing one ends the checks, and the whole group counts as one step.
  for (const char* t : {"SYSTAB", "SYSCSTAB", "OPR", "PWR", "VyFormList", "VyFormFormula", "VyFormTopWord",
                        "VyFormHeadNote", "VYVAR", "VYPAGESET", "FIELDWIDTH", "VYFONT"})
    tablesOk = tablesOk && TableExists(&db, t) > 0;
  if (!tablesOk) failed.push_back("建立系统表");

  // Takes the latest earlier year, otherwise the earliest later one. For a new 2024 beside 2021,
  // 2023 and 2026 that is 2023; with 2026 alone it is 2026. The strict comparisons keep the new
  // database itself out.
  std::string neighbour = GetCountedString(
      &m_master, vy::Format("Max(Substring(name,8,4)) From sysdatabases \t\t\tWhere Substring(name,8,4)<'%d' And "
                            "name Like '%s%s%%'",
                            year, SqlQuote(prefix).c_str(), m_sNumber.c_str()));
  if (neighbour.empty())
    neighbour = GetCountedString(
        &m_master, vy::Format("Min(Substring(name,8,4)) From sysdatabases \t\t\t\tWhere Substring(name,8,4)>'%d' "
                              "And name Like '%s%s%%'",
                              year, SqlQuote(prefix).c_str(), m_sNumber.c_str()));
  if (neighbour.empty()) {
    m_app.InsertDefaultRows(&db, year);
    // The default rows are checked by counting them in the new database, as the insertion itself
    // reports nothing here.
    bool rowsOk = GetSqlInt(&db, vy::Format("Select Count(*) From SYSTAB Where PY=%d", year)) == 1 &&
                  GetSqlInt(&db, "Select Count(*) From OPR Where OPNO In ('101','102')") == 2 &&
                  GetSqlInt(&db, "Select Count(*) From PWR Where OPNO='101' And PWR='0001'") == 1 &&
                  GetSqlInt(&db, "Select Count(*) From SysCsTab Where CS=4") == 13;
    if (!rowsOk) failed.push_back("写入缺省数据");
    // A new file is of the current version: the first sign-in must not
    // offer to upgrade it.
    if (!StampDataVersion(m_app, &db)) failed.push_back("写入数据版本");
    // The initial passwords of the two operators are settings (empty
    // unless set), never texts of the program.
    for (const char* op : {"101", "102"}) {
      const std::string pw = GetProtectedLoginSetting(std::string("InitialPassword") + op);
      if (!pw.empty() && !SetOperatorPassword(op, pw, &db)) failed.push_back(std::string("设置操作员口令 ") + op);
    }
    return failed;
  }
  const std::string other = prefix + m_sNumber + neighbour;
  CVyConnectInfo rec = m_info;
  rec.m_sDatabase = other;
  CVyDatabase src;
  // Without the neighbour there is nothing to copy, so this failure ends the set-up at once.
  if (!IsPlainDbName(other) || !src.OpenEx(rec.GetConnectString())) {
    Stop("打开数据库" + other + "失败！");
    failed.push_back("open " + other);
    *neighbourFailed = true;
    return failed;
  }
  if (!CopyTableRows(&src, other, name, "SYSTAB", "dbo")) failed.push_back("复制 SYSTAB");
  if (!db.ExecSQL(vy::Format("Update SYSTAB Set PY='%d',MM=0", year))) failed.push_back("设置年度");
  // The source counts are what the new tables must reach after CopySystemRows. Equal counts show
  // that no rows are lacking, not that their contents agree.
  const int oprBefore = GetSqlInt(&src, "Select Count(*) From OPR");
  const int pwrBefore = GetSqlInt(&src, "Select Count(*) From PWR");
  m_app.CopySystemRows(&src, &db);
  if (GetSqlInt(&db, "Select Count(*) From OPR") != oprBefore || GetSqlInt(&db, "Select Count(*) From PWR") != pwrBefore)
    failed.push_back("复制系统数据");
  if (TableExists(&db, "SysCsTab")) {
    // The shift moves the leading four digits and keeps the last four: from 2023 to 2024, 20230126
    // becomes 20240126. A later neighbour gives a negative shift, which is still valid SQL (+-2).
    // Rtrim keeps trailing blanks out of the last four characters.
    const int shift = year - std::atoi(neighbour.c_str());
    if (!db.ExecSQL(vy::Format("Update SYSCSTAB Set CSVAL=Cast(Cast(left(CSVAL,4) As INT)+%d As Char(4))+"
                               "right(Rtrim(CSVAL),4) Where Cs=4",
                               shift)))
      failed.push_back("调整业务日历");
    if (!db.ExecSQL("Delete From SYSCSTAB Where CS=9000") || !db.ExecSQL("Delete From SYSCSTAB Where CS=6"))
      failed.push_back("清除参数");
  }
  src.Close();
  return failed;
}
