/*
 * Drives the sign-in, account-set, operator, password and data-source dialogs by sending events to
 * their real controls, then checks the session, the databases and the message texts that result. A
 * modal dialog holds up the call that opened it, so a test arms an OnModal watcher before the
 * press, and the watcher's timer works inside the dialog's own event loop. Answers to message
 * boxes are likewise queued with Messages().Push before the step that asks. The first test is one
 * long scenario in which later parts build on the database, operators and session left by earlier
 * ones.
 */
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "common/OprInfo.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ShellIds.h"
#include "shell/AccountSet.h"
#include "shell/wx/AccountSetDlg.h"
#include "shell/wx/OperatorDlg.h"
#include "shell/wx/SignInDlg.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/shell/wx/SignInWxFixture.h"
#include "tests/support/BoxesReadable.h"

namespace {
std::string Label(CBookDirTree* t) { return t->GetSelection().IsOk() ? t->GetLabel(t->GetSelection()) : ""; }

void ChooseOperator(COpenDataFileDlg* dlg, const std::string& entry) {
  wxComboBox* c = dlg->OperatorBox();
  const int i = c->FindString(vy::ToWx(entry));
  ASSERT_GE(i, 0) << entry;
  c->SetSelection(i);
  // SetSelection sends no event, so the one a user's choice would cause is built and sent here;
  // without it the dialog's handler would not run.
  wxCommandEvent e(wxEVT_COMBOBOX, c->GetId());
  e.SetEventObject(c);
  e.SetInt(i);
  c->GetEventHandler()->ProcessEvent(e);
}

// Creates a year through button 1072 (or the tree's new command) with the
// proposal, or the year given.
void NewYearThroughDialog(COpenDataFileDlg* dlg, const std::string& year, std::string* proposed) {
  OnModal watch([&](wxDialog* d) {
    auto* a = dynamic_cast<CAccountSetDlg*>(d);
    ASSERT_NE(a, nullptr);
    *proposed = a->NumberBox()->CurrentText() + "/" + a->YearBox()->CurrentText();
    // The proposal has been read before this overwrites the year, so with "2026" given, *proposed
    // still holds the year the dialog offered.
    if (!year.empty()) a->YearBox()->ChangeValue(vy::ToWx(year));
    Press(a, wxID_OK);
  });
  Messages().Push({Ans::Yes, Ans::Ok});
  Press(dlg, IDC_SIGNIN_NEW);
  // Seen counts the ticks that found a modal dialog; 1 means the first action ended it and it did
  // not come back.
  EXPECT_EQ(watch.Seen(), 1);
  EXPECT_EQ(Messages().Texts().back(), " 账套建立成功！");
}
}  // namespace

TEST_F(SignInWxTest, NewUserCreatesAnAccountSetSignsInManagesOperatorsAndYears) {
  // First start: the server has no year file.
  auto* dlg = new COpenDataFileDlg(*app_, nullptr);
  dlg->Show();
  Pump();
  CBookDirTree* tree = dlg->Tree();
  EXPECT_EQ(tree->GetCount(), 1u);
  std::string proposed;
  // A fixed year keeps the database name independent of the clock, while the proposal checked next
  // follows the current year.
  NewYearThroughDialog(dlg, "2026", &proposed);
  EXPECT_EQ(proposed, "0001/" + std::to_string(CurrentYear()));
  EXPECT_EQ(Label(tree), "2026 年");
  EXPECT_EQ(vy::FromWx(dlg->OperatorBox()->GetStringSelection()), "101 管理员");
  Screenshot("signin-dialog", dlg);
  Press(dlg, wxID_OK);
  EXPECT_EQ(dlg->GetReturnCode(), wxID_OK);
  dlg->Destroy();
  ASSERT_TRUE(CompleteSignIn(*app_));
  // The name joins prefix "dld", account set "0001" and year "2026".
  EXPECT_EQ(app_->m_session.GetDatabaseName(), "dld00012026");
  EXPECT_EQ(app_->m_connect.m_sDatabase, "dld00012026");
  EXPECT_TRUE(app_->IsCommandEnabled(shellid::ID_OPERATORS));

  // Operator 103 with a password and one permission.
  CVyDatabase* db = app_->m_session.GetDb();
  {
    auto* ops = new COperatorDlg(*app_, db, nullptr);
    ops->Show();
    Pump();
    EXPECT_EQ(ops->m_operators->GetItemCount(), 2);
    // OnItemAdd shows the edit dialog again after an OK, so the action must tell the passes apart:
    // pass 0 names operator 103 and confirms, pass 1 finds the next code 104 proposed and cancels,
    // which ends the loop.
    int passes = 0;
    OnModal watch([&](wxDialog* d) {
      auto* e = dynamic_cast<COperatorEditDlg*>(d);
      ASSERT_NE(e, nullptr);
      if (passes++ == 0) {
        EXPECT_EQ(vy::FromWx(static_cast<wxTextCtrl*>(e->FindWindow(IDC_OPERATOR_CODE))->GetValue()), "103");
        static_cast<CVyEdit*>(e->FindWindow(IDC_OPERATOR_NAME))->ChangeValue(vy::ToWx("王五"));
        Press(e, wxID_OK);
      } else {
        EXPECT_EQ(vy::FromWx(static_cast<wxTextCtrl*>(e->FindWindow(IDC_OPERATOR_CODE))->GetValue()), "104");
        Press(e, wxID_CANCEL);
      }
    });
    ops->m_operators->OnItemAdd();
    EXPECT_EQ(passes, 2);
    ASSERT_EQ(ops->m_operators->GetItemCount(), 3);
    EXPECT_EQ(ops->m_operators->GetFirstSelected(), 2);
    Pump();
    EXPECT_EQ(ops->m_permissions->m_sOperator, "103");
    EXPECT_EQ(vy::FromWx(ops->m_heading->GetLabel()), "“103王五”的操作权限：");
    ASSERT_GT(ops->m_permissions->GetItemCount(), 0);
    EXPECT_FALSE(ops->m_permissions->GetItemCheck(0));  // 0006, the first shared code but 0001
    ops->m_permissions->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ops->m_permissions->OnToggleGrant();
    EXPECT_TRUE(ops->m_permissions->GetItemCheck(0));
    EXPECT_EQ(OperatorHasPermission("103", "0006", db), 1);
    // 101's single box cannot be cleared.
    ops->m_operators->SelectRow(0);
    Pump();
    ASSERT_EQ(ops->m_permissions->GetItemCount(), 1);
    ops->m_permissions->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ops->m_permissions->OnToggleGrant();
    EXPECT_TRUE(ops->m_permissions->GetItemCheck(0));
    ops->m_operators->SelectRow(2);
    Screenshot("operators-dialog", ops);
    ops->Destroy();
  }
  ASSERT_TRUE(SetOperatorPassword("103", "wang5", db));

  // Sign out and in as 103: the remembered file is preselected.
  {
    auto* again = new COpenDataFileDlg(*app_, nullptr);
    again->Show();
    Pump();
    EXPECT_EQ(Label(again->Tree()), "2026 年");
    ChooseOperator(again, "103 王五");
    // "wang" is the right password cut short by one character, so a comparison of the beginning
    // alone would be caught here.
    again->PasswordBox()->ChangeValue("wang");
    Messages().Push(Ans::Ok);
    Press(again, wxID_OK);
    EXPECT_EQ(Messages().Texts().back(), "口令有误，请重输！");
    EXPECT_TRUE(again->IsShown());
    EXPECT_EQ(app_->m_session.GetOperatorNo(), "101");  // still signed in as before
    again->PasswordBox()->ChangeValue("wang5");
    Press(again, wxID_OK);
    EXPECT_EQ(again->GetReturnCode(), wxID_OK);
    again->Destroy();
    ASSERT_TRUE(CompleteSignIn(*app_));
  }
  EXPECT_EQ(app_->m_session.GetOperatorNo(), "103");
  EXPECT_FALSE(app_->IsCommandEnabled(shellid::ID_OPERATORS));
  EXPECT_FALSE(app_->IsCommandEnabled(shellid::ID_YEAR_FILE_INFO));
  EXPECT_TRUE(app_->IsCommandEnabled(shellid::ID_BACKUP));
  EXPECT_FALSE(app_->IsCommandEnabled(shellid::ID_SQL_MAINTENANCE));

  // Year 2027 from 2026, then dropped again by 101.
  auto* years = new COpenDataFileDlg(*app_, nullptr);
  years->Show();
  Pump();
  // The remembered year is preselected; its parent is the account set 0001, under which the next
  // year, 2026 + 1, is then proposed.
  years->Tree()->SelectItem(years->Tree()->GetItemParent(years->Tree()->GetSelection()));
  NewYearThroughDialog(years, "", &proposed);
  EXPECT_EQ(proposed, "0001/2027");
  EXPECT_EQ(Label(years->Tree()), "2027 年");
  {
    CVyDatabase y27;
    ASSERT_TRUE(y27.OpenEx("DSN=MQIS;DATABASE=dld00012027"));
    // 103 was added to the 2026 database only, so finding it here shows that the operators were
    // carried into the new year.
    EXPECT_EQ(GetSqlInt(&y27, "Select Count(*) From OPR Where OPNO='103'"), 1);
    EXPECT_EQ(GetSqlInt(&y27, "Select PY From SYSTAB"), 2027);
  }
  // Open and delete apply to a year only.
  EXPECT_TRUE(years->Tree()->IsCommandEnabled(ID_ITEM_DELETE));
  ChooseOperator(years, "103 王五");
  Messages().Push(Ans::Ok);
  years->Tree()->RunCommand(ID_ITEM_DELETE);
  EXPECT_EQ(Messages().Texts().back(), "请选择系统管理操作员“101”，并输入其口令！");
  ChooseOperator(years, "101 管理员");
  Messages().Push({Ans::Yes, Ans::Ok});
  years->Tree()->RunCommand(ID_ITEM_DELETE);
  EXPECT_EQ(Messages().Texts().back(), "下列数据文件已被删除！\n\tdld00012027");
  // ended_ counts calls of the end-program hook. The deleted year 2027 is not the open one, so the
  // program must go on.
  EXPECT_EQ(ended_, 0);
  // Counted through all levels: the account set and its year 2026 make 2; a leftover 2027 would
  // make 3.
  EXPECT_EQ(years->Tree()->GetChildrenCount(years->Tree()->GetRootItem(), true), 2u);
  EXPECT_EQ(Label(years->Tree()), "2026 年");
  // Renumbering waits for the start-up sign-in, when no file is open.
  EXPECT_FALSE(years->Tree()->IsCommandEnabled(ID_ITEM_MODIFY));
  years->Tree()->SelectItem(years->Tree()->GetRootItem());
  EXPECT_FALSE(years->Tree()->IsCommandEnabled(ID_ITEM_OPEN));
  Press(years, wxID_CANCEL);
  years->Destroy();
  EXPECT_EQ(app_->m_session.GetDatabaseName(), "dld00012026");
}

TEST_F(SignInWxTest, TreeMenuAndDataSourceDialog) {
  auto* dlg = new COpenDataFileDlg(*app_, nullptr);
  dlg->Show();
  Pump();
  wxMenu* menu = dlg->Tree()->GetContextMenu();  // the tree keeps it
  std::vector<std::string> items;
  for (wxMenuItem* i : menu->GetMenuItems())
    items.push_back(i->IsSeparator() ? "-" : vy::FromWx(i->GetItemLabelText()));
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front(), "ODBC数据源 ...");
  EXPECT_NE(std::find(items.begin(), items.end(), "刷新"), items.end());
  // GetItemLabelText strips the mnemonic's ampersand, so a label written "(&T)" has to be looked
  // up as "(T)".
  EXPECT_EQ(std::find(items.begin(), items.end(), "剪切(T)"), items.end());

  // Another data source: an empty name is refused in the dialog.
  OnModal watch([&](wxDialog* d) {
    auto* o = dynamic_cast<COdbcSourceDlg*>(d);
    ASSERT_NE(o, nullptr);
    static_cast<CVyEdit*>(o->FindWindow(IDC_ODBC_DSN))->ChangeValue("");
    Messages().Push(Ans::Ok);
    Press(o, wxID_OK);
    // OK with an empty name leaves the dialog modal, so the same action must also cancel it;
    // otherwise the next tick would act on it again and Seen would exceed 1.
    EXPECT_TRUE(o->IsModal());
    EXPECT_EQ(Messages().Texts().back(), "数据源名不能为空！");
    Screenshot("odbc-dialog", o);
    Press(o, wxID_CANCEL);
  });
  Press(dlg, IDC_SIGNIN_DATA_SOURCE);
  EXPECT_EQ(watch.Seen(), 1);
  Press(dlg, wxID_CANCEL);
  dlg->Destroy();
}

TEST_F(SignInWxTest, PasswordDialogTakesTwoSteps) {
  CVyDatabase master;
  ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
  // Makes the year database without its dialog: Begin comes first, then the year is filled in, and
  // Validate asks, creates and reports, using the two queued answers. Only then can dld00012026 be
  // opened.
  CAccountSet a(*app_, true, "");
  ASSERT_TRUE(a.Begin(app_->m_connect));
  a.m_sYear = "2026";
  int focus = 0;
  Messages().Push({Ans::Yes, Ans::Ok});
  ASSERT_TRUE(a.Validate(&focus));
  CVyDatabase db;
  ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=dld00012026"));
  auto* p = new CPasswordDlg(&db, "102", nullptr);
  p->Show();
  Pump();
  auto* second = static_cast<CVyEdit*>(p->FindWindow(IDC_PASSWORD_SECOND));
  auto* first = static_cast<CVyEdit*>(p->FindWindow(IDC_PASSWORD_FIRST));
  // The first box serves twice: it takes the old password while the second is hidden, then the new
  // one, with the second box for its repetition.
  EXPECT_FALSE(second->IsShown());
  Press(p, wxID_OK);  // the old password is empty
  EXPECT_TRUE(second->IsShown());
  EXPECT_EQ(vy::FromWx(p->FindWindow(IDC_PASSWORD_LABEL1)->GetLabel()), "输入口令：");
  first->ChangeValue("abc9");
  second->ChangeValue("abc9");
  Messages().Push(Ans::Ok);
  Press(p, wxID_OK);
  EXPECT_EQ(p->GetReturnCode(), wxID_OK);
  EXPECT_TRUE(CheckOperatorPassword("102", "abc9", &db));
  p->Destroy();
}

TEST_F(SignInWxTest, UnreachableDataSourceAsksForAnotherAndCancelEndsTheSignIn) {
  app_->m_connect.m_sDataSource = "NOSUCH";
  app_->m_connect.m_sDatabase = "dld0001202";  // of another length: ignored
  auto* dlg = new COpenDataFileDlg(*app_, nullptr);
  // Armed before Show, because the sign-in dialog itself opens the data source dialog once it
  // finds the server out of reach.
  OnModal watch([&](wxDialog* d) {
    auto* o = dynamic_cast<COdbcSourceDlg*>(d);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(vy::FromWx(static_cast<CVyEdit*>(o->FindWindow(IDC_ODBC_DSN))->GetValue()), "NOSUCH");
    Press(o, wxID_CANCEL);
  });
  dlg->Show();
  // 300 ms is about ten of the watcher's 30 ms ticks, enough for the nested dialog to open, be
  // cancelled and take the sign-in dialog down with it.
  Pump(300);
  EXPECT_EQ(watch.Seen(), 1);
  EXPECT_FALSE(dlg->IsShown());
  EXPECT_EQ(dlg->GetReturnCode(), wxID_CANCEL);
  EXPECT_EQ(app_->m_connect.m_sDatabase, "");
  dlg->Destroy();
}

// Each list and each box of codes, numbers and dates of the sign-in, account
// set and operator dialogs is as wide as the widest value it can show.
TEST_F(SignInWxTest, BoxesAreAsWideAsTheirWidestValue) {
  CAccountSet a(*app_, true, "");
  ASSERT_TRUE(a.Begin(app_->m_connect));
  a.m_sYear = "2026";
  int focus = 0;
  Messages().Push({Ans::Yes, Ans::Ok});
  ASSERT_TRUE(a.Validate(&focus));
  CVyDatabase db;
  ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=dld00012026"));
  // The entries are makers, not dialogs, so each dialog is built only when its turn comes. Some
  // hold db by reference, which must therefore outlive the table's use.
  const std::vector<std::pair<const char*, std::function<CVyDlg*()>>> dialogs = {
      {"sign-in", [this] { return new COpenDataFileDlg(*app_, nullptr); }},
      {"new account set", [this] { return new CAccountSetDlg(*app_, true, "", nullptr); }},
      {"operators", [&] { return new COperatorDlg(*app_, &db, nullptr); }},
      {"new operator", [&] { return new COperatorEditDlg(*app_, &db, "", "", true, nullptr); }},
      {"operator", [&] { return new COperatorEditDlg(*app_, &db, "102", "营业员", false, nullptr); }},
      {"password", [&] { return new CPasswordDlg(&db, "102", nullptr); }},
      {"data source", [] { return new COdbcSourceDlg(nullptr); }},
      {"module name", [] { return new CModuleNameDlg(nullptr, "电费收取"); }},
  };
  vytest::ExpectDialogsReadable(dialogs, [this] { Pump(); });
}
