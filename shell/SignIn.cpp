/*
 * Takes a sign-in from the dialog's choices to an open year file that is up to date. CSignInLogic
 * keeps m_master, connected to "master", for listing operators and dropping files, apart from the
 * session's connection to the chosen year file. Validate tests password, version and permissions
 * on a temporary session before it gives up the current one; CompleteSignIn then stamps the
 * version and lets the modules create their tables. Begin or BeginWith must have opened m_master
 * before FinishBegin, ReadOperators or DeleteYearFile is called.
 */
#include "shell/SignIn.h"

#include <cstdlib>

#include "common/SqlQuote.h"
#include "common/VyCsTab.h"
#include "common/VyDbRd.h"
#include "platform/sqlserver/Engine.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"
#include "shell/VyCalendar.h"

using vy::ui::Answer;
using vy::ui::Buttons;
using vy::ui::Icon;

namespace {
// A static inside the function exists from its first use, so a dialog can be installed at any
// point of start-up. It is empty until SetSignInDialog is called.
VySignInDialog& Dialog() {
  static VySignInDialog d;
  return d;
}
std::function<void()>& EndHook() {
  static std::function<void()> h;
  return h;
}
void Stop(const std::string& text) { vy::ui::MessageBox(text, Buttons::Ok, Icon::Stop); }
}  // namespace

void SetSignInDialog(VySignInDialog dialog) { Dialog() = std::move(dialog); }

void SetEndProgramHook(std::function<void()> hook) { EndHook() = std::move(hook); }

// An installed hook may return, so callers still need a sensible path after this call. Without a
// hook, _Exit ends the process without running destructors or exit handlers.
void EndProgramNow() {
  if (EndHook()) {
    EndHook()();
    return;
  }
  std::_Exit(0);
}

void ReportConnectionLost(bool& told) {
  if (!told) {
    // Set before the box is shown, so that another loss reported while it is still open does not
    // open a second one.
    told = true;
    vy::ui::MessageBox(kConnectionLostText, Buttons::Ok, Icon::Stop);
  }
  EndProgramNow();
}

bool IsPlainDbName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!(std::isalnum(c) || c == '_') || c >= 0x80) return false;
  return true;
}

// --- Data version ------------------------------------------------------------

VyDataVersion ReadDataVersion(vy::sql::Connection* db) {
  VyDataVersion v;
  CVyCsTab tab(db);
  CVyCsTab row1, row2;
  if (!tab.Select(VyCs::kDataVersion, VyCs::kDataVersionCsN, row1)) return v;
  // Text that is not a number reads as 0, whereas a missing row leaves -1. CheckDataVersion treats
  // the two kinds differently.
  v.kind = std::atoi(row1.CsNa.c_str());
  v.version = std::atoi(row1.CsVal.c_str());
  v.writer = tab.Select(VyCs::kDataVersion, VyCs::kProductEditionCsN, row2) ? row2.CsVal : row1.CsVal;
  return v;
}

namespace {

// A damaged parameter table must not read as an old version to upgrade: a
// read of its every row tells the damage first.
bool SettingsTableReadable(vy::sql::Connection* db) {
  // Without an engine there is nothing to probe, so the verdict is left to the version read that
  // follows.
  if (!db || !db->engine()) return true;
  try {
    auto rows = db->engine()->Query("Select Count(CsVal) From SysCsTab");
    // The rows are fetched to the end because the server can report an error during fetching and
    // not only when the query starts.
    while (rows->Next()) {
    }
  } catch (const vy::sql::SqlError& e) {
    if (e.native() != vy::sql::kDamagedFileError) return true;  // told as before by the read itself
    ReportDamagedYearFile(db->GetDatabaseName(), e.what());
    return false;
  }
  return true;
}

}  // namespace

// The damage test comes first, then the version, then the kind. With the current version 5, a 6 is
// refused, a 5 passes without a question, and a 3 or a missing row (-1) asks; No and Cancel both
// refuse. Nothing is upgraded here: the new version number is written later by StampDataVersion.
bool CheckDataVersion(vy::sql::Connection* db) {
  if (!SettingsTableReadable(db)) return false;
  const VyDataVersion v = ReadDataVersion(db);
  if (v.version > kCurrentDataVersion) {
    Stop(vy::Format("这是高版本软件“%s”创建的数据文件,不能打开！", v.writer.c_str()));
    return false;
  }
  if (v.version < kCurrentDataVersion &&
      vy::ui::MessageBox(vy::Format("这是低版本软件“%s”创建的数据文件，要升级数据吗？", v.writer.c_str()),
                         Buttons::YesNoCancel, Icon::Question) != Answer::Yes)
    return false;
  // This is only a note and does not refuse the file. Kind 1 and a missing row stay silent, 0 is
  // named Access and any other value SQL Server.
  if (v.kind != 1 && v.kind != -1)
    vy::ui::MessageBox(std::string("此文件中的数据原来是") + (v.kind == 0 ? "Access" : "SQL Server") +
                           "数据库格式的，用此版软件打开后，需要手工修改部份公式，方可正常使用！",
                       Buttons::Ok, Icon::Information);
  return true;
}

// --- After the dialog ------------------------------------------------------

bool StampDataVersion(CVyApp& app, vy::sql::Connection* db) {
  bool ok = true;
  CVyCsTab tab(db);
  CVyCsTab row;
  // The row is rewritten only when it differs, so opening a file that is already current writes
  // nothing here.
  if (!tab.Select(VyCs::kDataVersion, VyCs::kDataVersionCsN, row) || std::atoi(row.CsNa.c_str()) != 1 ||
      std::atoi(row.CsVal.c_str()) != kCurrentDataVersion) {
    CVyCsTab v;
    v.SetRow(VyCs::kDataVersion, VyCs::kDataVersionCsN, "1", vy::Format("%d", kCurrentDataVersion));
    ok = tab.Replace(v) && ok;
  }
  const std::string product = app.m_sProductTitle + "（" + app.m_sEdition + "版）";
  CVyCsTab prow;
  // Upper and lower case are treated as equal, so a product text differing only in case is left as
  // it is.
  if (!tab.Select(VyCs::kDataVersion, VyCs::kProductEditionCsN, prow) ||
      vy::GbkUpper(prow.CsVal) != vy::GbkUpper(product)) {
    CVyCsTab p;
    p.SetRow(VyCs::kDataVersion, VyCs::kProductEditionCsN, "", product);
    // The write stands to the left of &&, so it is tried even when the version row could not be
    // written.
    ok = tab.Replace(p) && ok;
  }
  return ok;
}

bool CompleteSignIn(CVyApp& app) {
  CVySession& s = app.m_session;
  CVyDatabase* db = s.GetDb();
  // Rights that cannot be read are not assumed: no sign-in then.
  if (!s.ReadPermissions(true)) {
    s.m_db.Close();
    return false;
  }
  if (app.m_pWindows) app.m_pWindows->UpdateFrameTitle();

  StampDataVersion(app, db);
  // The calendar counts as complete with exactly 13 rows whose trimmed value has eight characters.
  // Any other number, such as 0 in a file without one, has the default calendar written for the
  // session's year.
  if (GetSqlInt(db, "Select Count(*) From SysCsTab Where CS=4 And Len(Rtrim(CsVal))=8") != 13)
    WriteDefaultCalendar(db, s.GetYear());
  // Each module creates its tables before its page is loaded and refreshed, so that the page can
  // read them.
  for (const auto& m : app.m_modules) {
    m->CreateTables(db);
    m->LoadPageState();
    m->RefreshPage();
  }
  // The year has grown since the planner last looked at it.
  db->RefreshStatistics();
  app.ShowTemplateBox(true);
  return true;
}

bool RunSignIn(CVyApp& app) {
  // After a cancel CompleteSignIn is not run, and a session that was open before the dialog simply
  // goes on.
  if (!Dialog() || !Dialog()(app)) return app.m_session.IsSignedIn();
  return CompleteSignIn(app);
}

// --- The dialog's state -------------------------------------------------------

CSignInLogic::CSignInLogic(CVyApp& app) : m_app(app) {}

bool CSignInLogic::Begin() {
  if (m_app.m_connect.m_sDatabase.size() != 11) m_app.m_connect.m_sDatabase.clear();
  // The dialog works on a copy of the record. Apart from the length check above, the application's
  // record changes only when Validate succeeds.
  m_info = m_app.m_connect;
  CVyConnectInfo master = m_info;
  // Only this second copy is pointed at "master"; m_info keeps the year file's name as the
  // selection to start from.
  master.m_sDatabase = "master";
  return m_master.OpenEx(master.GetConnectString());
}

bool CSignInLogic::BeginWith(const CVyConnectInfo& chosen) {
  m_info = chosen;
  CVyConnectInfo master = m_info;
  master.m_sDatabase = "master";
  if (!m_master.OpenEx(master.GetConnectString())) return false;
  m_info.m_sDatabase.clear();
  return true;
}

void CSignInLogic::FinishBegin() {
  // The login is read from the open master connection, so this may run only after Begin or
  // BeginWith returned true.
  const std::string completed = m_master.GetConnect();
  m_info.m_sPassword = GetConnectValue("PWD", completed);
  m_info.m_sUserName = GetConnectValue("UID", completed);
  m_current.m_sOpno = m_app.m_session.GetOperatorNo();
  m_current.m_sName = m_app.m_session.GetOperatorName();
}

void CSignInLogic::SetSelectedPath(const std::vector<std::string>& parts) {
  // The root has no parts and an account set has one, so neither names a file. The emptied name
  // makes Validate and DeleteYearFile refuse.
  if (parts.size() < 2)
    m_info.m_sDatabase.clear();
  else
    m_info.m_sDatabase = m_app.m_sDbPrefix + parts[0] + parts[1];
}

std::vector<std::string> CSignInLogic::ReadOperators(int* selected) {
  std::vector<std::string> entries;
  *selected = -1;
  m_sPassword.clear();
  const std::string& db = m_info.m_sDatabase;
  // The name goes into the statement below without quotes, so anything but a plain name yields an
  // empty list.
  if (db.empty() || !IsPlainDbName(db)) return entries;
  // Names only: passwords are never read out of the year file.
  CVyDbRd rd(0, 0, 2, &m_master);
  if (!rd.OpenSql(vy::Format("SELECT Opno,Na FROM %s.dbo.Opr Order By Opno", db.c_str()))) return entries;
  COprInfo first;
  for (; !rd.IsEOF(); rd.MoveNext()) {
    // The first row is kept in its two parts, so the fallback below need not split an entry's text
    // again.
    if (entries.empty()) first.m_sOpno = rd.m_sValues[0], first.m_sName = rd.m_sValues[1];
    entries.push_back(rd.m_sValues[0] + " " + rd.m_sValues[1]);
  }
  if (entries.empty()) return entries;
  // The combo box's own search: the first entry that begins with the text,
  // ignoring case.
  const std::string want = vy::GbkUpper(m_current.m_sOpno + " " + m_current.m_sName);
  for (size_t i = 0; i < entries.size(); ++i)
    if (vy::GbkUpper(entries[i]).compare(0, want.size(), want) == 0) {
      *selected = static_cast<int>(i);
      return entries;
    }
  *selected = 0;
  m_current = first;
  return entries;
}

bool CSignInLogic::ChooseOperator(const std::string& entry) {
  // Choosing the current operator again is no change, so a password already typed is kept.
  if (entry.empty() || entry == m_current.m_sOpno + " " + m_current.m_sName) return false;
  // This relies on entries as ReadOperators builds them with a number of three characters: "101
  // Li" gives "101" and, from position 4, "Li".
  m_current.m_sOpno = entry.substr(0, 3);
  m_current.m_sName = entry.size() > 4 ? entry.substr(4) : std::string();
  m_sPassword.clear();
  return true;
}

bool CSignInLogic::Validate() {
  m_focus = VySignInFocus::None;
  const std::string& name = m_info.m_sDatabase;
  if (name.empty()) {
    Stop("未选择年度数据文件！");
    m_focus = VySignInFocus::Tree;
    return false;
  }
  CVySession& session = m_app.m_session;
  const bool same = m_app.m_connect.IsSame(m_info) && session.IsSignedIn() &&
                    session.GetOperatorNo() == m_current.m_sOpno;
  if (same) {
    // Already signed in there as this operator: only the version check.
    if (!CheckDataVersion(session.GetDb()) || !session.ReadPermissions(true)) {
      // Here the refused file is the one the session has open, so there is no earlier sign-in to
      // fall back to.
      session.m_db.Close();
      m_focus = VySignInFocus::Tree;
      return false;
    }
  } else {
    // The candidate has its own connection. Until it has passed every check, a return leaves the
    // current session as it was.
    CVySession candidate;
    CVyConnectInfo record = m_info;
    if (!candidate.Open(record, name, m_current.m_sOpno, true)) {
      m_focus = VySignInFocus::Tree;
      return false;
    }
    // Open can succeed with another operator than the one asked for, so the number is compared
    // before the password is tested.
    if (candidate.GetOperatorNo() != m_current.m_sOpno) {
      m_focus = VySignInFocus::Operator;
      return false;
    }
    if (!candidate.CheckOperatorPassword(m_sPassword)) {
      Stop("口令有误，请重输！");
      m_focus = VySignInFocus::Password;
      return false;
    }
    // The version is checked before the current sign-in is given up, so a
    // refused file leaves the operator where they were.
    if (!CheckDataVersion(candidate.GetDb())) {
      m_focus = VySignInFocus::Tree;
      return false;
    }
    // A file whose permissions cannot be read is refused here, before the
    // current sign-in is given up.
    if (!candidate.ReadPermissions(true)) {
      m_focus = VySignInFocus::Tree;
      return false;
    }
    // From here the former sign-in is given up. The session takes over the candidate's state and
    // opens the file on its own connection; if that fails, it is closed and nobody is signed in.
    candidate.m_db.Close();
    session.m_db.Close();
    m_app.m_connect = m_info;
    session.CopyFrom(candidate);
    if (!session.Open(m_app.m_connect, name, m_current.m_sOpno, true)) {
      session.m_db.Close();
      m_focus = VySignInFocus::Tree;
      return false;
    }
  }
  // Closed only on success, because a dialog that stays open still needs it for listing operators
  // and dropping files.
  m_master.Close();
  return true;
}

CSignInLogic::DeleteResult CSignInLogic::DeleteYearFile() {
  m_focus = VySignInFocus::None;
  const std::string name = m_info.m_sDatabase;
  if (name.empty()) {
    Stop("未选择年度数据文件！");
    m_focus = VySignInFocus::Tree;
    return DeleteResult::Refused;
  }
  if (m_current.m_sOpno != "101") {
    Stop("请选择系统管理操作员“101”，并输入其口令！");
    m_focus = VySignInFocus::Operator;
    return DeleteResult::Refused;
  }
  {
    // The enclosing block ends the candidate before the drop, since SQL Server refuses to drop a
    // database that still has a connection.
    CVySession candidate;
    CVyConnectInfo record = m_info;
    if (!candidate.Open(record, name, "101", true)) {
      m_focus = VySignInFocus::Tree;
      return DeleteResult::Refused;
    }
    if (candidate.GetOperatorNo() != "101") {
      Stop("该年度文件中无操作员列表！");
      m_focus = VySignInFocus::Operator;
      return DeleteResult::Refused;
    }
    if (!candidate.CheckOperatorPassword(m_sPassword)) {
      Stop("系统操作员口令有误，请重输！");
      m_focus = VySignInFocus::Password;
      return DeleteResult::Refused;
    }
  }
  if (vy::ui::MessageBox(vy::Format("真的要删除下列数据文件吗？\n\t%s", name.c_str()), Buttons::YesNo,
                         Icon::Question) != Answer::Yes)
    return DeleteResult::Declined;
  CVySession& session = m_app.m_session;
  const bool signedIn = m_app.m_connect.IsSame(m_info) && session.IsSignedIn();
  // The session's own connection would block the drop in the same way.
  if (signedIn) session.m_db.Close();
  if (m_onBusy) m_onBusy(true);
  // The statement runs from "master", as a database cannot be dropped while it is the current one.
  // A name that is not plain is never sent and counts as a failed drop.
  const bool dropped = IsPlainDbName(name) && m_master.ExecSQL("Drop Database " + name);
  if (m_onBusy) m_onBusy(false);
  if (!dropped) {
    Stop("删除数据文件失败，可能是别人正在使用该数据文件！");
    // The file still exists, so the session is connected to it again. If that fails there is no
    // year file to work on and the program ends.
    if (signedIn && !session.m_db.OpenEx(m_info.GetConnectString())) EndProgramNow();
    return DeleteResult::Failed;
  }
  vy::ui::MessageBox(vy::Format("下列数据文件已被删除！\n\t%s", name.c_str()), Buttons::Ok, Icon::Information);
  // The file just dropped was the one being worked on, so the program cannot go on.
  if (signedIn) EndProgramNow();
  return DeleteResult::Deleted;
}

int CSignInLogic::ChangeDataSource(const CVyConnectInfo& chosen) {
  // Besides serving the comparison, this copy is the way back if the new data source cannot be
  // opened.
  CVyConnectInfo old = m_info;
  old.m_sDatabase = "master";
  if (chosen.IsSame(old)) return 0;
  CVyConnectInfo fresh = chosen;
  fresh.m_sDatabase = "master";
  m_master.Close();
  if (!m_master.OpenEx(fresh.GetConnectString())) {
    Stop("无法打开此数据源！");
    m_master.Close();
    if (!m_master.OpenEx(old.GetConnectString())) {
      Stop("无法打开原数据源！");
      EndProgramNow();
    }
    return -1;
  }
  // The record changes only once the new source is open. The database name is emptied because it
  // belonged to the former source.
  m_info = chosen;
  m_info.m_sDatabase.clear();
  return 1;
}

bool ValidateOdbcSource(CVyConnectInfo& edited, const CVyConnectInfo& incoming, vy::sql::Connection* callerConnection,
                        int* focus) {
  if (edited.m_sDataSource.empty()) {
    Stop("数据源名不能为空！");
    *focus = 1073;
    return false;
  }
  if (edited.m_sUserName.empty()) {
    Stop("用户名不能为空！");
    *focus = 1074;
    return false;
  }
  // An unchanged record is tried out again when the caller's connection is missing or closed.
  if (edited.IsSame(incoming) && callerConnection && callerConnection->IsOpen()) return true;
  // A trial connection, used to prove that the source opens and to read the completed login. It is
  // closed again on success.
  CVyDatabase test;
  if (!test.OpenEx(edited.GetConnectString())) {
    Stop("无法打开此数据源！");
    *focus = 1073;
    return false;
  }
  const std::string completed = test.GetConnect();
  edited.m_sPassword = GetConnectValue("PWD", completed);
  edited.m_sUserName = GetConnectValue("UID", completed);
  test.Close();
  return true;
}
