// Signing in: what the sign-in dialog decides (the chosen year file and
// operator, the password check against the year file's salted hash, the
// data version check), dropping a year file, choosing another data source,
// and the steps that bring a signed-in year file up to date. The dialog
// (shell/wx) only shows this state and moves the focus.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/OprInfo.h"
#include "common/VyDatabase.h"
#include "shell/VyConnectInfo.h"

class CVyApp;

inline constexpr int kCurrentDataVersion = 5;

// The rows Cs=9133 of a year file: the data kind (CsNa of row 1), the
// version (CsVal of row 1), -1 and -1 without row 1, and the writer's
// product text (row 2, else row 1's CsVal, else empty).
struct VyDataVersion {
  int kind = -1;
  int version = -1;
  std::string writer;
};
VyDataVersion ReadDataVersion(vy::sql::Connection* db);
// The version check: a newer file is refused, an older one (a missing row
// included) is opened only when the operator agrees to the upgrade; a file
// of another former kind gets the note about its formulas. True when the
// file may be opened.
bool CheckDataVersion(vy::sql::Connection* db);

// Whether a database name is safe to place in a statement as a name
// (letters, digits and '_' only).
bool IsPlainDbName(const std::string& name);

// The version row (kind 1, version 5) and the product row of this program,
// rewritten unless they already say so. False when a write failed.
bool StampDataVersion(CVyApp& app, vy::sql::Connection* db);

// What the sign-in does once the dialog ended with OK: permissions, frame
// title, the version and product rows, the calendar, every module's tables
// and page, and the template box. True.
bool CompleteSignIn(CVyApp& app);

// The sign-in dialog as the window library installs it: runs it modally on
// the application; true when it ended with OK.
using VySignInDialog = std::function<bool(CVyApp& app)>;
void SetSignInDialog(VySignInDialog dialog);
// CVyApp::SignIn: the dialog, then CompleteSignIn. After a cancel (or
// without a dialog installed) whether the session is still open.
bool RunSignIn(CVyApp& app);

// Ends the program at once with exit code 0, without the steps of a normal
// exit (the year file worked on is gone). Tests replace it.
void EndProgramNow();
void SetEndProgramHook(std::function<void()> hook);

// The connection to the database server was lost in the middle of work:
// the server undid the write in progress, and nothing may go on as if it
// had been done. Tells the operator once what happened and what to do,
// then ends the program at once (the data source cannot be reopened from
// where the work stood). told: whether the operator was told already
// (later statements of the interrupted work meet the same loss where the
// end returns, as in tests). CVyApp::InstallAccess installs it as the
// platform's lost-connection handler.
void ReportConnectionLost(bool& told);
inline constexpr const char* kConnectionLostText =
    "与数据库服务器的连接已中断，程序将退出。\n\n"
    "正在进行的操作如果没有完成，服务器已将它全部撤销，不会留下只做了一半的数据。\n"
    "请检查网络和数据库服务器是否正常，然后重新启动程序并登录，"
    "核对刚才的操作（例如这笔收款是否已经记入）后再继续。";

// Where the dialog puts the focus after a refusal.
enum class VySignInFocus { None, Tree, Operator, Password };

// The non-window state of the sign-in dialog.
class CSignInLogic {
 public:
  explicit CSignInLogic(CVyApp& app);

  // Initialisation up to the data-source dialog: the record is the
  // application's (a database name of another length than eleven is
  // dropped) and the master connection is opened with it. False when that
  // fails: the dialog then offers another data source.
  bool Begin();
  // After the data-source dialog: opens master with its record; true when
  // open (the record's database is then emptied).
  bool BeginWith(const CVyConnectInfo& chosen);
  // The login the server completed becomes the record's; the current
  // operator becomes the session's.
  void FinishBegin();

  // The selected tree path (account set, year): the record's database.
  void SetSelectedPath(const std::vector<std::string>& parts);
  // The operators of the chosen year file ("number name"), and which one to
  // select (-1 for none); the current operator follows the selection when
  // its own is not in the file.
  std::vector<std::string> ReadOperators(int* selected);
  // An entry chosen in the combo box: it becomes the current operator and
  // the typed password is emptied. True when it changed.
  bool ChooseOperator(const std::string& entry);

  // OK: opens the chosen year file into the session. False keeps the
  // dialog open (m_focus says where).
  bool Validate();

  // Dropping the selected year file.
  enum class DeleteResult { Refused, Declined, Failed, Deleted };
  DeleteResult DeleteYearFile();

  // Another data source, as the data-source dialog gave it. 0 nothing
  // changed, 1 the record changed (reload the tree), -1 refused with the
  // old one kept.
  int ChangeDataSource(const CVyConnectInfo& chosen);

  CVyApp& m_app;
  CVyConnectInfo m_info;      // the record the dialog works on
  COprInfo m_current;         // the operator shown as chosen
  std::string m_sPassword;    // the typed password
  CVyDatabase m_master;       // "master" of the record's data source
  VySignInFocus m_focus = VySignInFocus::None;
  // The window side's busy window around the drop (show, hide).
  std::function<void(bool show)> m_onBusy;
};

// The data-source dialog's check: a data source and a user name are
// needed, and the connection must open (unless the record is the one the
// caller has open); the login the server completed becomes the edited one.
// focus receives 1073 or 1074 on a refusal.
bool ValidateOdbcSource(CVyConnectInfo& edited, const CVyConnectInfo& incoming, vy::sql::Connection* callerConnection,
                        int* focus);
