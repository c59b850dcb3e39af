// The report module's dialogs under a display: register-report (832), the
// password check (835), setting (836) and confirming (837) the passwords.
#include <wx/app.h>
#include <wx/button.h>

#include "platform/text/wx/WxText.h"
#include "report/sheet/ReportPassword.h"
#include "report/sheet/wx/VybbDialogs.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/report/sheet/ReportDbFixture.h"

namespace {

using vy::ui::Answer;

// Drives the password and registration dialogs as an operator would: a test opens one modeless,
// fills edits found by id, presses buttons, and then checks the messages, the dialog's results and
// the database. Answers to message boxes are queued before the press that raises them. A
// confirmation opened as a modal dialog is handled by a watcher callback while the outer call is
// still running. Opened dialogs are kept until tear-down, so their results can be read after they
// close.
CVyEdit* EditOf(wxWindow* dlg, int id) { return dynamic_cast<CVyEdit*>(dlg->FindWindow(id)); }
// ChangeValue sends no change event, so the dialog is not told that the field was touched. Where
// that matters, use Edit.
void Type(wxWindow* dlg, int id, const std::string& text) { EditOf(dlg, id)->ChangeValue(vy::ToWx(text)); }
// As the operator types: the edit reports the change.
void Edit(wxWindow* dlg, int id, const std::string& text) { EditOf(dlg, id)->SetValue(vy::ToWx(text)); }
std::string TextOf(wxWindow* dlg, int id) { return EditOf(dlg, id)->CurrentText(); }

// Shows the dialog modeless, as the tests press its buttons.
template <class D>
D* Open(D* dlg) {
  dlg->Show();
  // Sends the init event, in which a wx dialog transfers its starting data to the controls.
  dlg->InitDialog();
  return dlg;
}

// Gives the tests report 7 with sub tables 1, 2, 10, 2\1 and 2\4. The gap between 2\1 and 2\4 and
// the two-digit 10 matter: they show how the next free number is chosen.
class ReportDialogs : public ReportDbTest {
 protected:
  void SetUp() override {
    ReportDbTest::SetUp();
    ASSERT_TRUE(Sample("资产表").SaveReportToDb("", 7, "", false, &db()));
    for (const char* sub : {"1", "2", "10", "2\\1", "2\\4"}) SaveSub(db(), 7, sub, sub[0] == '2' ? "季" : "月", {"1"});
  }
  void TearDown() override {
    // Destroy only marks a top-level window for deletion, and the idle pass carries it out. Both
    // come before the base tear-down, so the dialogs are gone before the fixture they used.
    for (wxWindow* w : open_) w->Destroy();
    wxTheApp->ProcessIdle();
    ReportDbTest::TearDown();
  }
  template <class D>
  D* Keep(D* d) {
    // Windows registered here are destroyed in TearDown; a test must not destroy them itself.
    open_.push_back(d);
    return d;
  }
  std::vector<wxWindow*> open_;
};

TEST_F(ReportDialogs, RegisterProposesNumbersAndChecksWhatWasTyped) {
  using namespace vybbid;
  auto* add = Keep(Open(new CVybbSaveDlg(2, 7, "2", nullptr, &db())));
  EXPECT_EQ(vy::FromWx(add->GetTitle()), "新增子表");
  // The proposal is one past the highest child of 2, which is 2\4, and not the free number 2\2.
  EXPECT_EQ(TextOf(add, IDC_SUB_NO), "2\\5");
  EXPECT_EQ(TextOf(add, IDC_SUB_NAME), "季");
  EXPECT_EQ(TextOf(add, IDC_MOTHER_NAME), "资产表");
  EXPECT_FALSE(EditOf(add, IDC_MOTHER_NO)->IsEnabled());
  EXPECT_TRUE(EditOf(add, IDC_SUB_NO)->IsEnabled());

  struct Case {
    const char* sub;
    // In order: an empty number, an empty part between two separators, a part with a leading zero,
    // and a child whose parent 5 does not exist.
    const char* message;
  } refused[] = {{"", "子表号不能为空！"}, {"2\\\\1", "子表号不正确！"}, {"2\\01", "子表号不正确！"}, {"5\\1", "该子表无父级！"}};
  for (const Case& c : refused) {
    // Cleared for each case, so the comparison below sees that case's message alone.
    vy::test::Messages().Clear();
    vy::test::Messages().Push(Answer::Ok);
    Type(add, IDC_SUB_NO, c.sub);
    vytest::Press(add, wxID_OK);
    EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{c.message}) << c.sub;
    EXPECT_EQ(vy::test::Messages().Shown()[0].caption, "岱湖帆软件");
    EXPECT_TRUE(add->IsShown()) << c.sub;
  }
  // The refusals leave the dialog usable, and the number it proposed at first is accepted.
  Type(add, IDC_SUB_NO, "2\\5");
  vytest::Press(add, wxID_OK);
  EXPECT_FALSE(add->IsShown());
  EXPECT_EQ(add->Form().m_sub.sSubNo, "2\\5");
  EXPECT_EQ(add->Form().m_sub.nNo, 7);

  // First level: 1, 2 and 10 exist (2\1 does not count).
  auto* first = Keep(Open(new CVybbSaveDlg(2, 7, "", nullptr, &db())));
  // Numbers compare as numbers: as text, 2 would sort after 10 and the proposal would be 3.
  EXPECT_EQ(TextOf(first, IDC_SUB_NO), "11");
  // A new report: the next free number, a first sub table 1 named "月".
  auto* fresh = Keep(Open(new CVybbSaveDlg(1, 7, "", nullptr, &db())));
  EXPECT_EQ(TextOf(fresh, IDC_MOTHER_NO), "8");
  EXPECT_EQ(TextOf(fresh, IDC_SUB_NO), "1");
  EXPECT_EQ(TextOf(fresh, IDC_SUB_NAME), "月");
  vy::test::Messages().Clear();
  // One answer for each of the two refusals: first the number 0, then a valid number with an empty
  // name.
  vy::test::Messages().Push({Answer::Ok, Answer::Ok});
  Type(fresh, IDC_MOTHER_NO, "0");
  vytest::Press(fresh, wxID_OK);
  Type(fresh, IDC_MOTHER_NO, "8");
  Type(fresh, IDC_MOTHER_NAME, "");
  vytest::Press(fresh, wxID_OK);
  EXPECT_EQ(vy::test::Messages().Texts(), (std::vector<std::string>{"母表号应为大于 0 的数！", "母表名不能为空！"}));
  EXPECT_TRUE(fresh->IsShown());
}

TEST_F(ReportDialogs, ChangingSubTableToAnExistingNumberStaysOpen) {
  using namespace vybbid;
  auto* dlg = Keep(Open(new CVybbSaveDlg(4, 7, "2/1", nullptr, &db())));
  EXPECT_EQ(vy::FromWx(dlg->GetTitle()), "修改子表");
  // The number was passed in with a slash and is shown with a backslash.
  EXPECT_EQ(TextOf(dlg, IDC_SUB_NO), "2\\1");
  EXPECT_FALSE(EditOf(dlg, IDC_MOTHER_NAME)->IsEnabled());
  vy::test::Messages().Push(Answer::Ok);
  Type(dlg, IDC_SUB_NO, "2\\4");
  vytest::Press(dlg, wxID_OK);
  // The number may change only to one not yet in use; 2\4 belongs to another sub table, while 2\9
  // below is free.
  EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{"该子表已存在！"});
  EXPECT_TRUE(dlg->IsShown());
  Type(dlg, IDC_SUB_NO, "2\\9");
  Type(dlg, IDC_SUB_NAME, "九");
  vytest::Press(dlg, wxID_OK);
  EXPECT_FALSE(dlg->IsShown());
  // Here the dialog itself writes the change to the database. rtrim removes trailing blanks before
  // the comparison.
  EXPECT_EQ(Str(db(), "Select rtrim(sNa) From bbInfo7 Where nNo=7 And sSubNo='2\\9'"), "九");
}

TEST_F(ReportDialogs, PasswordCheckAgainstTheStoredHash) {
  const std::string stored = StoredReportPassword("Abc9");
  auto* dlg = Keep(Open(new CVybbPsdDlg("资产表", stored, nullptr)));
  EXPECT_EQ(dlg->m_sPrompt, "“资产表”有密码保护");
  // The first press finds the edit empty and the second finds a wrong password; they have
  // different messages.
  vy::test::Messages().Push({Answer::Ok, Answer::Ok});
  vytest::Press(dlg, wxID_OK);
  Type(dlg, vybbid::IDC_PASSWORD, "abc9");  // one letter's case differs
  vytest::Press(dlg, wxID_OK);
  EXPECT_EQ(vy::test::Messages().Texts(), (std::vector<std::string>{"请输入密码以进行验证。密码应区分大小写字母。",
                                                                    "输入的密码不正确。密码应区分大小写字母。"}));
  EXPECT_TRUE(dlg->IsShown());
  Type(dlg, vybbid::IDC_PASSWORD, "Abc9");
  vytest::Press(dlg, wxID_OK);
  EXPECT_FALSE(dlg->IsShown());
  // A report file's clear password is compared byte for byte.
  auto* file = Keep(Open(new CVybbPsdDlg("R.QVT", "xY1", nullptr)));
  Type(file, vybbid::IDC_PASSWORD, "xY1");
  vytest::Press(file, wxID_OK);
  EXPECT_FALSE(file->IsShown());
}

TEST_F(ReportDialogs, SettingPasswords) {
  using namespace vybbid;
  const std::string hash = StoredReportPassword("Old1");
  // The stored hash never reaches an edit; untouched, it stays as it was.
  auto* dlg = Keep(Open(new CVybbSetPsdDlg("资产表", "", hash, nullptr)));
  EXPECT_EQ(TextOf(dlg, IDC_PASSWORD), "");
  EXPECT_EQ(TextOf(dlg, IDC_READ_PASSWORD), "");
  // Enter in the modify edit moves on; the dialog stays open.
  EditOf(dlg, IDC_PASSWORD)->SetFocus();
  vytest::SendKey(dlg, wxEVT_CHAR_HOOK, WXK_RETURN, 0, EditOf(dlg, IDC_PASSWORD));
  EXPECT_TRUE(dlg->IsShown());
  // Only a read-only password: the warning, then the confirmation with the
  // modify confirmation disabled.
  Edit(dlg, IDC_READ_PASSWORD, "r1");
  Edit(dlg, IDC_PASSWORD, "x");
  // Typing and then deleting marks the field as changed. That is how clearing a password differs
  // from leaving it alone, since a stored password also shows as an empty edit.
  Edit(dlg, IDC_PASSWORD, "");
  // No at the warning returns to the dialog before any confirmation is opened.
  vy::test::Messages().Push({Answer::No});
  dlg->OnConfirm();
  EXPECT_EQ(vy::test::Messages().Shown().back().caption, "黄牌警告：");
  EXPECT_TRUE(dlg->IsShown());

  int confirmations = 0;
  // Must exist before OnConfirm is called: the confirmation is modal, so OnConfirm does not return
  // until this callback has closed it.
  vytest::ModalWatcher watcher([&](wxDialog* d) {
    ++confirmations;
    EXPECT_FALSE(EditOf(d, IDC_PASSWORD)->IsEnabled());
    EXPECT_TRUE(EditOf(d, IDC_CONFIRM_READ)->IsEnabled());
    // With the two answers queued before OnConfirm this makes three, one for each message: the
    // warning, the mismatch and the closing reminder.
    vy::test::Messages().Push(Answer::Ok);
    Type(d, IDC_CONFIRM_READ, "r2");
    vytest::Press(d, wxID_OK);  // does not match: stays open
    EXPECT_TRUE(d->IsShown());
    Type(d, IDC_CONFIRM_READ, "r1");
    vytest::Press(d, wxID_OK);
  });
  vy::test::Messages().Clear();
  vy::test::Messages().Push({Answer::Yes, Answer::Ok});
  dlg->OnConfirm();
  EXPECT_EQ(confirmations, 1);
  ASSERT_EQ(vy::test::Messages().Texts().size(), 3u);
  EXPECT_EQ(vy::test::Messages().Texts()[1], "确认的只读密码与先前输入的不一致。");
  EXPECT_EQ(vy::test::Messages().Texts()[2].substr(0, 12), "请牢记密码。");
  EXPECT_FALSE(dlg->IsShown());
  EXPECT_EQ(dlg->NewReadPassword(), "r1");
  // With only a read-only password given, it becomes the modify password too.
  EXPECT_EQ(dlg->NewWritePassword(), "r1");

  // Clearing both edits of a protected report closes at once.
  auto* clear = Keep(Open(new CVybbSetPsdDlg("资产表", hash, hash, nullptr)));
  Edit(clear, IDC_PASSWORD, "a");
  Edit(clear, IDC_PASSWORD, "");
  Edit(clear, IDC_READ_PASSWORD, "a");
  Edit(clear, IDC_READ_PASSWORD, "");
  clear->OnConfirm();
  EXPECT_FALSE(clear->IsShown());
  // Clearing counts as a change and ends with OK and empty passwords, whereas untouched edits end
  // with cancel and keep the hash.
  EXPECT_EQ(clear->GetReturnCode(), wxID_OK);
  EXPECT_EQ(clear->NewWritePassword(), "");
  // Nothing changed: closes as cancelled, the hash kept.
  auto* same = Keep(Open(new CVybbSetPsdDlg("资产表", "", hash, nullptr)));
  same->Show();
  same->OnConfirm();
  EXPECT_EQ(same->GetReturnCode(), wxID_CANCEL);
  EXPECT_EQ(same->NewWritePassword(), hash);
}

TEST_F(ReportDialogs, ConfirmationMessages) {
  using namespace vybbid;
  auto* dlg = Keep(Open(new CVybbConfirmPsdDlg("r1", "w1", nullptr)));
  // Both edits are checked before a message is chosen, so two mismatches give one common message
  // and a single mismatch names the password concerned.
  struct Case {
    const char* read;
    const char* write;
    const char* message;
  } cases[] = {{"x", "x", "确认的密码与先前输入的不一致。"},
               {"r1", "x", "确认的修改密码与先前输入的不一致。"},
               {"x", "w1", "确认的只读密码与先前输入的不一致。"}};
  for (const Case& c : cases) {
    vy::test::Messages().Clear();
    vy::test::Messages().Push(Answer::Ok);
    Type(dlg, IDC_CONFIRM_READ, c.read);
    Type(dlg, IDC_PASSWORD, c.write);
    vytest::Press(dlg, wxID_OK);
    EXPECT_EQ(vy::test::Messages().Texts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(dlg->IsShown());
  }
  Type(dlg, IDC_CONFIRM_READ, "r1");
  Type(dlg, IDC_PASSWORD, "w1");
  vytest::Press(dlg, wxID_OK);
  EXPECT_FALSE(dlg->IsShown());
  auto* only = Keep(Open(new CVybbConfirmPsdDlg("", "w1", nullptr)));
  // An empty password leaves nothing to confirm, so its edit is disabled.
  EXPECT_FALSE(EditOf(only, IDC_CONFIRM_READ)->IsEnabled());
}

}  // namespace
