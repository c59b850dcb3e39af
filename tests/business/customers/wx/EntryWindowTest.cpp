// 用户信息初始化 in the program: opened from the 业扩 tab, a card book picked,
// two customers entered with meters and split, one renumbered, a batch
// modification with one refusal, a refused batch split, a deletion and a
// refusal that moves the focus; screenshots along the way. The split
// dialog's rows and size, and the direct modification's fixed fields.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <functional>
#include <vector>
#include <memory>
#include <set>

#include "business/customers/wx/FindUserInfoDlg.h"
#include "business/customers/wx/HoMaintainDlg.h"
#include "business/customers/wx/UserLogDlg.h"
#include "business/customers/wx/UserMeterDlg.h"
#include "business/customers/wx/UserSqlEditDlg.h"
#include "business/customers/wx/UserSheetDlg.h"
#include "business/model/wx/KBookDlg.h"
#include "business/customers/wx/UserSplitDlg.h"
#include "business/model/DlRecBase.h"
#include "business/model/wx/DlDataType.h"
#include "business/model/wx/VydlApp.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "controls/wx/VyEdit.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "shell/SignIn.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/BoxesReadable.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using Ans = vy::ui::Answer;

namespace {

// Runs the real program but signs in without asking: operator 102, data year 2026, in a database
// that is created when it is not there yet.
class TestApp : public CVydlApp {
public:
  bool SignIn(const std::string &) override {
    CVyDatabase master;
    if (!master.OpenEx("DSN=MQIS"))
      return false;
    // The tables are created only together with the database. The flag is kept because the check
    // would answer differently once the database exists.
    const bool fresh = !DatabaseExists(&master, "dld00012026");
    if (fresh && !master.ExecSQL("Create Database dld00012026"))
      return false;
    CVySession &s = m_session;
    // The session may still hold a connection, so it is closed before the one to the year's
    // database is opened.
    s.m_db.Close();
    if (!s.m_db.OpenEx("DSN=MQIS;DATABASE=dld00012026"))
      return false;
    if (fresh)
      CreateSystemTables(&s.m_db);
    // Old rights are removed first, so exactly one row, for operator 102, remains.
    s.m_db.ExecSQL("DELETE FROM PWR");
    s.m_db.ExecSQL("INSERT INTO PWR(OPNO,PWR) VALUES('102','0901')");
    s.SetSignIn("dld00012026", "102");
    s.m_nYear = 2026;
    // Comes last, when the session already has its database, operator and year.
    return CompleteSignIn(*this);
  }
};

using vytest::Flush;

// Acts once on each dialog that becomes the topmost modal one. A dialog
// opened from inside an action needs a watcher of its own (a timer does
// not fire again inside its own handler).
class Topmost : public wxTimer {
public:
  // Starts a repeating timer of 40 ms. The event loop of a modal dialog keeps timers running, so
  // the action can work on a dialog while the test itself waits in ShowModal.
  explicit Topmost(std::function<void(wxDialog *)> act) : act_(std::move(act)) {
    Start(40);
  }
  ~Topmost() override { Stop(); }
  // The last modal dialog in the list is taken as the topmost. A dialog counts as seen even if the
  // action ignores it, so an action gets one chance for each dialog.
  void Notify() override {
    wxDialog *top = nullptr;
    for (wxWindow *w : wxTopLevelWindows)
      if (auto *d = wxDynamicCast(w, wxDialog);
          d && d->IsModal() && d->IsShown())
        top = d;
    if (!top || seen_.count(top))
      return;
    // Marked before the action runs, because the action may close the dialog or handle further
    // events.
    seen_.insert(top);
    act_(top);
  }

private:
  std::function<void(wxDialog *)> act_;
  std::set<wxDialog *> seen_;
};

// Starts the whole program on a data directory of its own, with code tables and one customer, and
// takes it down again after each test. Tests create a Topmost watcher first and then open a
// dialog, as the watcher does the clicking while the dialog blocks.
class EntryWindow : public testing::Test {
protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    // The registry is read again because it now lies in the new directory; TearDown does the same
    // after the directory is gone.
    vy::reg::Reload();
    app_ = std::make_unique<TestApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    // The windows must be attached before InitInstance, which brings up the main frame through
    // them.
    app_->m_pWindows = windows_.get();
    ASSERT_TRUE(app_->InitInstance());
    Flush();
    // These rows can be written only now, since the session's database is opened by the sign-in.
    // Customer 000050 has a log row of operator 101 while 102 is signed in; the batch test relies
    // on this difference.
    for (const char *sql :
         {"Insert Into Depart(KNO,NA) Values('01','城东所')",
          "Insert Into KBook(KNO,NA) Values('01001','城东一本')",
          "Insert Into KBook(KNO,NA) Values('01002','城东二本')",
          "Insert Into DirSheet(Cl,T,OPNO) Values('0','202601','101')",
          "Insert Into Elnet(T,KNO,NA) Values('202601','0101','线')",
          "Insert Into Elnet(T,KNO,NA) Values('202601','010101','台区一')",
          "Insert Into UserClass(KNO,NA) Values('01','居民')",
          "Insert Into glBank(KNO,NA) Values('01','工行')",
          "Insert Into Dnb(KNO,NA,ZL,XL,L0,L1) Values('01','DD862',6,1,5,20)",
          "Insert Into ElPriceCl(KNO,NA) Values('01','居民照明')",
          "Insert Into ElPriceCl(KNO,NA) Values('02','非居民')",
          // A customer of the book entered by another operator.
          "Insert Into "
          "UserInfo(BCl,HO,KO,JO,HA,ADR,WO,UO,BState,BNUM0,BH000,BH001,DJCL0,"
          "DLPer0,CCI,DNFS,DFJS,LLQH,"
          "HGBZ) "
          "Values(0,'000050','0100101','000050','王五','西街','010101','01','0'"
          ",1,'01','9','01',100,'0','0','0',"
          "'0','0')",
          "Insert Into TXInfo(BCl,HO,T,CL,OPNO) "
          "Values(0,'000050','20260105','0','101')"})
      ASSERT_TRUE(db().ExecSQL(sql)) << sql;
    InstallCustomerEntryDialogs();
  }
  // Takes things down in reverse order. The frame is closed and its events are handled while
  // application and windows still exist, because a closed window is destroyed only later, in the
  // event loop.
  void TearDown() override {
    if (CVyMainFrm *f = windows_->GetMainFrame())
      f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    dir_.reset();
    vy::reg::Reload();
  }
  CVyDatabase &db() { return app_->m_session.m_db; }
  // Returns the result as text: a bar after each value, a line end after each row. Trailing and
  // leading blanks are trimmed so that padded columns compare cleanly. The number n must match the
  // columns selected.
  std::string Rows(const std::string &sql, int n) {
    CVyDbRd rd(0, 0, n, &db());
    std::string out;
    EXPECT_TRUE(rd.OpenSql(sql));
    for (; !rd.IsEOF(); rd.MoveNext()) {
      for (int i = 0; i < n; ++i)
        out += TrimCharSet(rd.m_sValues[i], " ") + "|";
      out += "\n";
    }
    return out;
  }
  // Opens 用户信息初始化 from the 业扩 tab as a double click does.
  void OpenEntry() {
    // Finds the row by its label, so the test does not depend on its place in the list. The modal
    // dialogs run inside this method: it returns after they have closed, and the watcher must
    // exist before the call.
    CVyTemplateBox *box = windows_->GetMainFrame()->GetTemplateBox();
    box->SelectModule(0);
    CVyTemplateList *list =
        dynamic_cast<CFormDataType *>(app_->GetModuleAt(0))->GetTemplateList();
    long row = -1;
    for (long i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItemString(i, 0) == "用户信息初始化")
        row = i;
    // A failed assertion leaves only this method, so the tests also check their own flag that the
    // dialog was reached.
    ASSERT_GE(row, 0);
    list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // The list gets a ready-made event, since selecting a row alone does not open it.
    wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    e.SetEventObject(list);
    e.m_itemIndex = row;
    list->GetEventHandler()->ProcessEvent(e);
    Flush();
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<TestApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
};

// The window passed must be a text control, as the cast does not check it.
std::string Text(wxWindow *w) {
  return vy::FromWx(static_cast<wxTextCtrl *>(w)->GetValue());
}
// ChangeValue sends no text event, so nothing that reacts to typing runs here.
void Type(CVyEdit *e, const std::string &text) {
  e->ChangeValue(vy::ToWx(text));
}
// Sends the event without moving the real focus. The entry dialog proposes numbers when a field
// gets the focus, and this sets that off.
void Focus(wxWindow *w) {
  wxFocusEvent e(wxEVT_SET_FOCUS, w->GetId());
  e.SetEventObject(w);
  w->GetEventHandler()->ProcessEvent(e);
}
// Rows not named are deselected, so an empty list clears the selection. The events are handled
// before returning, so the dialog already shows the new choice.
void Select(CVyListCtrl *list, const std::vector<std::string> &numbers) {
  for (long i = 0; i < list->GetItemCount(); ++i) {
    bool on = false;
    for (const std::string &n : numbers)
      on = on || list->GetItemString(i, 0) == n;
    list->SetItemState(i, on ? wxLIST_STATE_SELECTED : 0,
                       wxLIST_STATE_SELECTED);
  }
  Flush();
}
// Reads the first column, which includes the row 新增 as well as customer numbers.
std::vector<std::string> Items(CVyListCtrl *list, bool selectedOnly) {
  std::vector<std::string> out;
  for (long i = 0; i < list->GetItemCount(); ++i)
    if (!selectedOnly || list->GetItemState(i, wxLIST_STATE_SELECTED))
      out.push_back(list->GetItemString(i, 0));
  return out;
}

// The meters of the first customer: one active meter with a start reading.
void FillMeters(wxDialog *d) {
  // The watcher passes any modal dialog, so others are ignored by this test of the type.
  auto *m = dynamic_cast<CUserMeterDlg *>(d);
  if (!m)
    return;
  m->m_model[0][0]->SetSelection(0);
  Type(m->m_number[0][0], "100001");
  Type(m->m_start[0][0], "12.5");
  PumpEvents(200);
  SaveScreenshot("03-meters", m);
  vytest::Press(m, wxID_OK);
}

// A split of the given classes and shares.
std::function<void(wxDialog *)> FillSplit(std::vector<std::pair<int, int>> rows,
                                          const char *shot) {
  // Rows and screenshot name are captured by value, because the function returned is called after
  // FillSplit has ended.
  return [rows, shot](wxDialog *d) {
    auto *s = dynamic_cast<CUserSplitDlg *>(d);
    if (!s)
      return;
    for (size_t i = 0; i < rows.size(); ++i) {
      s->m_classes[i]->SetSelection(rows[i].first);
      // SetSelection sends no event, so the change is reported by hand. This comes before the
      // share is typed, because a row without a class has its share box disabled.
      s->OnClassChanged();
      Type(s->m_energy[i], vy::Format("%d", rows[i].second));
    }
    PumpEvents(200);
    if (shot)
      SaveScreenshot(shot, s);
    vytest::Press(s, wxID_OK);
    // A refused split keeps the dialog open.
    if (s->IsModal())
      vytest::Press(s, wxID_CANCEL);
  };
}

// Follows one working session from opening to cancel. The outer watcher handles first the book
// choice and then the entry dialog, in which all steps run; messages are gathered there and
// compared with the tables after the dialog has closed.
TEST_F(EntryWindow, NewCustomersOfABookFromTheTab) {
  std::vector<std::string> shown;
  bool ran = false;
  Topmost watch([&](wxDialog *d) {
    if (auto *books = dynamic_cast<CKBookDlg *>(d)) {
      books->m_list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED); // 01001 城东一本
      vytest::Press(books, wxID_OK);
      return;
    }
    auto *dlg = dynamic_cast<CUserInitDlg *>(d);
    if (!dlg)
      return;
    // If the dialog never appeared, none of the checks below would run and the test would pass;
    // the flag prevents that.
    ran = true;
    CVyListCtrl *list = dlg->m_list;
    PumpEvents(300);
    EXPECT_EQ(vy::FromWx(dlg->GetTitle()), "用户信息初始化");
    EXPECT_EQ(dlg->m_sBook, "01001");
    EXPECT_EQ(Items(list, false), (std::vector<std::string>{"000050", "新增"}));
    EXPECT_EQ(Items(list, true), (std::vector<std::string>{"新增"}));
    EXPECT_EQ(dlg->m_entryOpno->GetLabel(), "102");
    SaveScreenshot("01-opened", dlg);

    // The first customer: proposed number and card number, meters, split.
    Focus(dlg->m_ho);
    // The book's highest number is 000050, so 000051 is proposed. In the same way the settlement
    // number follows the new customer number, and card number 0100101 gives 0100102.
    EXPECT_EQ(Text(dlg->m_ho), "000051");
    Type(dlg->m_ha, "张三");
    Type(dlg->m_adr, "北街1号");
    Focus(dlg->m_jo);
    EXPECT_EQ(Text(dlg->m_jo), "000051");
    Focus(dlg->m_ko);
    EXPECT_EQ(Text(dlg->m_ko), "0100102");
    Type(dlg->m_wo, "010101");
    dlg->m_trade->SetSelection(0);
    {
      // The outer watcher is busy in its own handler, so the meter dialog needs this one. The
      // block ends it before the next watcher starts.
      Topmost inner(FillMeters);
      vytest::Press(dlg, 1045);
    }
    {
      Topmost inner(FillSplit({{0, 100}}, "04-split"));
      vytest::Press(dlg, 1044);
    }
    PumpEvents(200);
    SaveScreenshot("02-first-customer", dlg);
    // Answers are queued before the step that shows the message, because the message takes its
    // answer at once.
    Messages().Push(Ans::Ok);
    vytest::Press(dlg, wxID_OK);
    EXPECT_EQ(Items(list, false),
              (std::vector<std::string>{"000050", "000051", "新增"}));
    // The second starts from the first.
    EXPECT_EQ(Text(dlg->m_adr), "北街1号");
    EXPECT_EQ(Text(dlg->m_ha), "");
    Focus(dlg->m_ho);
    EXPECT_EQ(Text(dlg->m_ho), "000052");
    Type(dlg->m_ha, "李四");
    Type(dlg->m_jo, "000051"); // settles under the first
    Focus(dlg->m_ko);
    EXPECT_EQ(Text(dlg->m_ko), "0100103");
    PumpEvents(200);
    SaveScreenshot("05-second-customer", dlg);
    Messages().Push(Ans::Ok);
    vytest::Press(dlg, wxID_OK);

    // Only name, numbers and card page were entered for this customer; meter 100001 and the 100 %
    // split come from the first.
    EXPECT_EQ(Rows("Select HA,ADR,JO,WO,UO,BH000,BH001,DJCL0,DLPer0 From UserInfo Where HO='000052'", 9),
              "李四|北街1号|000051|010101|01|01|100001|01|100|\n");
    // The first renumbered: the second's settlement number follows.
    Select(list, {"000051"});
    EXPECT_EQ(Text(dlg->m_ha), "张三");
    // The settlement number is changed too, so the customer goes on settling under itself.
    Type(dlg->m_ho, "000061");
    Type(dlg->m_jo, "000061");
    Messages().Push(Ans::Ok);
    vytest::Press(dlg, wxID_OK);
    // The renumbered customer keeps its place and stays selected; the list is not sorted again.
    EXPECT_EQ(Items(list, false),
              (std::vector<std::string>{"000050", "000061", "000052", "新增"}));
    EXPECT_EQ(Items(list, true), (std::vector<std::string>{"000061"}));

    // Three at once, one entered by another operator.
    Select(list, {"000050", "000052", "000061"});
    // With several customers selected, a field can be changed only after its box is ticked. Box 2
    // belongs to the address. Customer number and meters stay closed, since they differ for each
    // customer.
    EXPECT_TRUE(dlg->m_boxes[2]->IsShown());
    EXPECT_FALSE(dlg->m_adr->IsEnabled());
    EXPECT_FALSE(dlg->m_ho->IsEnabled());
    EXPECT_FALSE(dlg->FindWindow(1045)->IsEnabled());
    dlg->m_boxes[2]->SetValue(true);
    // Ticking the box from code sends no event, so the states are brought up to date by hand.
    dlg->UpdateControlStates();
    EXPECT_TRUE(dlg->m_adr->IsEnabled());
    EXPECT_FALSE(dlg->m_ha->IsEnabled());
    Type(dlg->m_adr, "南街2号");
    PumpEvents(200);
    SaveScreenshot("06-batch", dlg);
    // Two messages are expected: the refusal for 000050, entered by operator 101, and the one at
    // the end of the batch.
    Messages().Push(Ans::Ok);
    Messages().Push(Ans::Ok);
    vytest::Press(dlg, wxID_OK);
    // The refused customer has left the selection, so the next command works on the other two.
    EXPECT_EQ(Items(list, true),
              (std::vector<std::string>{"000061", "000052"}));

    // A split of 90 % for both is refused; nothing is written.
    Messages().Push(Ans::Ok);
    {
      // The answer queued above is for the message about the shares: 60 and 30 make 90. FillSplit
      // then cancels the dialog, which is still open.
      Topmost inner(FillSplit({{0, 60}, {1, 30}}, "07-split-90"));
      EXPECT_TRUE(list->IsCommandEnabled(ID_MODIFY_TARIFFS));
      list->SendCommand(ID_MODIFY_TARIFFS);
    }
    PumpEvents(100);

    // The second deleted.
    Select(list, {"000052"});
    Messages().Push(Ans::Yes);
    list->SendCommand(43007);
    EXPECT_EQ(Items(list, false),
              (std::vector<std::string>{"000050", "000061", "新增"}));
    // After a deletion the row before it becomes the selected one.
    EXPECT_EQ(Items(list, true), (std::vector<std::string>{"000061"}));

    // A refusal moves the focus. The row 新增 after a customer keeps its
    // address and node.
    Select(list, {"新增"});
    // The card number stays empty here until its field gets the focus.
    EXPECT_EQ(Text(dlg->m_adr) + "|" + Text(dlg->m_wo) + "|" + Text(dlg->m_ko), "南街2号|010101|");
    Focus(dlg->m_ho);
    Type(dlg->m_ha, "");
    Messages().Push(Ans::Ok);
    vytest::Press(dlg, wxID_OK);
    PumpEvents(200);
    // This asks for the real focus, which the dialog has moved to the missing name itself.
    EXPECT_EQ(wxWindow::FindFocus(), dlg->m_ha);
    SaveScreenshot("08-refused-name", dlg);
    // Copied while the dialog is still open, to be compared after it has ended.
    shown = Messages().Texts();
    vytest::Press(dlg, wxID_CANCEL);
  });
  OpenEntry();
  ASSERT_TRUE(ran);
  // The order matters as much as the texts: two additions, the renumbering, the batch with its
  // refusal, the refused split, the deletion and the empty name.
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "增加用户成功", "增加用户成功", "修改用户信息成功",
                       "不能修改别的操作员录入的用户信息!",
                       "修改用户信息完毕！", "电量未被100％的划分！",
                       "真的要删除此用户吗？", "户名不能为空！"}));
  // Customer 000050 still has its old address, so the batch passed it over. The empty second class
  // of 000061 shows that the refused split wrote nothing.
  EXPECT_EQ(Rows("Select HO,KO,JO,HA,ADR,BH000,BH001,DJCL0,DLPer0,DJCL1 From "
                 "UserInfo Order By HO",
                 10),
            "000050|0100101|000050|王五|西街|01|9|01|100||\n"
            "000061|0100102|000061|张三|南街2号|01|100001|01|100||\n");
  // The deleted customer's log row is gone, and the first customer's row has moved to the new
  // number.
  EXPECT_EQ(Rows("Select HO,BCl,CL,OPNO From TXInfo Order By HO", 4),
            "000050|0|0|101|\n000061|0|0|102|\n");
  // The start reading follows the renumbering as well. Its month is empty, as the customer has no
  // start month yet.
  EXPECT_EQ(Rows("Select HO,MT,DL00 From BJDL", 3), "000061||12.500|\n");
}

TEST_F(EntryWindow, SplitRowsSizeAndDirectModificationKeepsNumberFixed) {
  // This parameter sets the number of split rows. It is shared by the program, so it is set to 5
  // again once the dialog has closed.
  DlRecParams().m_nParams[0] = 3;
  CUserInfoRec rec;
  rec.Reset();
  // Only the second row has a class. The first therefore has its share box disabled, which tests
  // that the rows are treated singly.
  rec.DJCL[1] = "02", rec.DLPer[1] = 100;
  std::string error;
  Topmost watch([&](wxDialog *d) {
    auto *s = dynamic_cast<CUserSplitDlg *>(d);
    if (!s)
      return;
    PumpEvents(200);
    EXPECT_EQ(s->m_classes.size(), 3u);
    // 32 for each row and 36 for the rest: three rows make 132.
    EXPECT_EQ(s->GetClientSize().GetHeight(), 32 * 3 + 36);
    EXPECT_FALSE(s->m_energy[0]->IsEnabled());
    EXPECT_TRUE(s->m_energy[1]->IsEnabled());
    SaveScreenshot("09-split-three-rows", s);
    vytest::Press(s, wxID_CANCEL);
  });
  CUserSplitDlg split(rec, nullptr);
  split.ShowModal();
  DlRecParams().m_nParams[0] = 5;

  // Makes the customer an archived one in use since 202601; state and start month are read again
  // at the end and must not have changed.
  ASSERT_TRUE(db().ExecSQL(
      "Update UserInfo Set BState='1',T0='202601' Where HO='000050'"));
  bool ran = false;
  Topmost modify([&](wxDialog *d) {
    auto *m = dynamic_cast<CUserModifyDlg *>(d);
    if (!m)
      return;
    ran = true;
    PumpEvents(200);
    EXPECT_EQ(vy::FromWx(m->GetTitle()), "用户信息直接修改");
    EXPECT_FALSE(m->m_list->IsShown());
    m->m_dfjs->SetSelection(2);
    // Choosing from code sends no event, so it is sent here. The dialog then opens the bank
    // fields, which belong to payment through a bank.
    wxCommandEvent e(wxEVT_COMBOBOX, m->m_dfjs->GetId());
    e.SetEventObject(m->m_dfjs);
    m->m_dfjs->GetEventHandler()->ProcessEvent(e);
    EXPECT_FALSE(m->m_ho->IsEnabled());
    EXPECT_FALSE(m->m_entryDate->IsEnabled());
    EXPECT_TRUE(m->m_bank->IsEnabled());
    m->m_bank->SetSelection(0);
    Type(m->m_bankAccount, "6222001");
    SaveScreenshot("10-direct-modification", m);
    vytest::Press(m, wxID_OK);
    // A refused change would leave the dialog waiting. Cancelling lets ShowModal return, and the
    // check of its result then fails.
    if (m->IsModal())
      vytest::Press(m, wxID_CANCEL);
  });
  CUserModifyDlg dlg(IDD_USER_MODIFY, nullptr);
  // The dialog has no list to choose from, so the customer is loaded before it is shown.
  ASSERT_TRUE(dlg.m_sheet.m_rec.LoadLatest("000050"));
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_TRUE(ran);
  EXPECT_EQ(Rows("Select DFJS,TSBank,TSBankZH,BState,T0 From UserInfo", 5),
            "2|01|6222001|1|202601|\n");
}

TEST_F(EntryWindow, ListMenuAndControlStates) {
  // Gives the book without a dialog. The picker is shared by the program and is reset at the end,
  // as other tests need the real book dialog.
  SetUserBookPicker([](wxWindow*, std::string& book) {
    book = "01001";
    return true;
  });
  bool ran = false;
  Topmost watch([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CUserInitDlg*>(d);
    if (!dlg) return;
    ran = true;
    CVyListCtrl* list = dlg->m_list;
    PumpEvents(100);
    // 改变卡本 before 新增, 修改适用电价 and a separator before 全选; no open,
    // modify or clipboard items; 删除 and the split only for a customer.
    std::string items;
    for (wxMenuItem* item : list->GetContextMenu()->GetMenuItems()) {
      if (item->IsSeparator()) {
        items += "-|";
        continue;
      }
      std::string label = vy::FromWx(item->GetItemLabelText());
      // The label is cut at the bracket, and a star marks a disabled item. While 新增 is selected,
      // 删除 and 修改适用电价 have the star.
      items += label.substr(0, label.find('(')) + (item->IsEnabled() ? "" : "*") + "|";
      // Only the start of the menu is compared, so collecting can stop early.
      if (items.size() > 60) break;
    }
    EXPECT_EQ(items.substr(0, items.find("反向")), "改变卡本|新增|删除*|-|修改适用电价 ...*|-|全选|");
    Select(list, {"000050"});
    EXPECT_TRUE(list->IsCommandEnabled(43007));
    EXPECT_TRUE(list->IsCommandEnabled(ID_MODIFY_TARIFFS));
    EXPECT_TRUE(dlg->FindWindow(1044)->IsEnabled());
    // A check meter has no split; a bank only for bank collection.
    dlg->m_cci->SetSelection(4);
    // Without this event the dialog would not learn of the new level and would keep the split
    // button enabled.
    wxCommandEvent e(wxEVT_COMBOBOX, dlg->m_cci->GetId());
    e.SetEventObject(dlg->m_cci);
    dlg->m_cci->GetEventHandler()->ProcessEvent(e);
    EXPECT_FALSE(dlg->FindWindow(1044)->IsEnabled());
    EXPECT_FALSE(dlg->m_bank->IsEnabled());
    // With no row selected there is nothing to save, so the OK button and the fields are closed.
    Select(list, {});
    EXPECT_FALSE(dlg->FindWindow(wxID_OK)->IsEnabled());
    EXPECT_FALSE(dlg->m_ha->IsEnabled());
    vytest::Press(dlg, wxID_CANCEL);
  });
  OpenEntry();
  SetUserBookPicker(nullptr);
  EXPECT_TRUE(ran);
}

TEST_F(EntryWindow, CancelledBookChoiceClosesAndStartReadingsAreReset) {
  // Reacts to the book dialog only and so does not disturb the start reading dialogs opened later
  // in this test.
  Topmost cancel([](wxDialog *d) {
    if (auto *books = dynamic_cast<CKBookDlg *>(d))
      vytest::Press(books, wxID_CANCEL);
  });
  CUserInitDlg init(IDD_USER_INIT, nullptr);
  // No one presses a button in the entry dialog: it ends by itself when the book choice is
  // cancelled.
  EXPECT_EQ(init.ShowModal(), wxID_CANCEL);

  // Archived in March of the data year: months 03 to 12 and January next.
  ASSERT_TRUE(db().ExecSQL(
      "Update UserInfo Set BState='1',T0='202603',BNUM0=2,BH010='01',BH011='8' "
      "Where HO='000050'"));
  ASSERT_TRUE(
      db().ExecSQL("Insert Into BJDL(MT,HO,DL00,DL01,DL02,DL10,DL11,DL12) "
                   "Values('202603','000050',4,5,0,0,0,0)"));
  std::vector<std::string> months;
  {
    Topmost reset([&](wxDialog *d) {
      auto *r = dynamic_cast<CResetStartReadingDlg *>(d);
      if (!r)
        return;
      PumpEvents(200);
      for (unsigned i = 0; i < r->m_month->GetCount(); ++i)
        months.push_back(vy::FromWx(r->m_month->GetString(i)));
      EXPECT_EQ(Text(r->m_start[0][0]) + "|" + Text(r->m_start[0][1]), "4|5");
      EXPECT_FALSE(r->m_start[0][2]->IsEnabled());
      // January of the next year.
      r->m_month->SetSelection(int(r->m_month->GetCount()) - 1);
      // Called directly because the selection made from code sends no event; it sets the month of
      // the readings.
      r->OnMonthChanged();
      EXPECT_EQ(r->m_readings.MT, "202701");
      Type(r->m_start[0][0], "40");
      // Answers the message about the second meter, whose reading is still empty for January.
      Messages().Push(Ans::Ok);
      vytest::Press(r, wxID_OK); // the second meter has no reading
      EXPECT_TRUE(r->IsModal());
      Type(r->m_start[0][1], "50.25");
      SaveScreenshot("11-reset-start-readings", r);
      vytest::Press(r, wxID_OK);
    });
    CResetStartReadingDlg dlg("000050", nullptr);
    ASSERT_TRUE(dlg.m_rec.LoadLatest("000050"));
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
    // March to December are ten months at index 0 to 9, and January makes eleven.
    EXPECT_EQ(months.size(), 11u);
    EXPECT_EQ(months.front() + months[9] + months.back(), "03 月12 月01 月");
    EXPECT_EQ(Messages().Texts(),
              (std::vector<std::string>{"未录入电能表的起数！"}));
    // January is added as a row of its own, and the March readings stay as they were.
    EXPECT_EQ(Rows("Select MT,DL00,DL01 From BJDL Order By MT", 3),
              "202603|4.000|5.000|\n202701|40.000|50.250|\n");
  }

  // A customer never archived is refused and the dialog ends.
  ASSERT_TRUE(db().ExecSQL("Update UserInfo Set BState='0',T0=''"));
  // Messages of the first dialog would otherwise be counted in the comparison below.
  Messages().Clear();
  Messages().Push(Ans::Ok);
  CResetStartReadingDlg fresh("000050", nullptr);
  ASSERT_TRUE(fresh.m_rec.LoadLatest("000050"));
  // The dialog ends itself after the refusal, so no watcher has to close it.
  EXPECT_EQ(fresh.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(Messages().Texts(),
            (std::vector<std::string>{"新开户用户尚未审核归档！"}));
}

// Each list and each box of codes, numbers and dates of the register's
// dialogs is as wide as the widest value it can show, with names of the
// longest in the code tables they offer.
TEST_F(EntryWindow, BoxesAreAsWideAsTheirWidestValue) {
  // Adds long names to the code tables behind the lists. The customer is made an archived one
  // because the start reading dialog refuses any other.
  for (const char* sql : {"Insert Into Depart(KNO,NA) Values('02','城区营业所城区营业所')",
                          "Insert Into UserClass(KNO,NA) Values('02','城乡居民生活用电')",
                          "Insert Into glBank(KNO,NA) Values('05','中国工商银行南京分行营业部')",
                          "Insert Into Dnb(KNO,NA,ZL,XL,L0,L1) Values('02','DTSD3411-A',6,1,5,20)",
                          "Insert Into ElPriceCl(KNO,NA) Values('03','城镇居民生活用电')",
                          "Update UserInfo Set BState='1',T0='202601' Where HO='000050'"})
    ASSERT_TRUE(db().ExecSQL(sql)) << sql;
  CUserInfoRec rec;
  ASSERT_TRUE(rec.LoadLatest("000050"));
  CDlDfRec readings;
  // Each entry is a name and a function that makes the dialog when its turn comes. Some of them
  // use rec and readings by reference, so both must live until the check below has ended.
  const std::vector<std::pair<const char*, std::function<CVyDlg*()>>> dialogs = {
      {"search", [] { return new CFindUserInfoDlg(nullptr); }},
      {"renumber", [this] { return new CHoMaintainDlg(&db(), nullptr); }},
      {"log", [] { return new CUserLogDlg("000050", nullptr); }},
      {"start month", [] { return new CStartMonthDlg("202601", nullptr); }},
      {"meters", [&] { return new CUserMeterDlg(rec, readings, nullptr); }},
      {"start readings", [] {
         auto* d = new CResetStartReadingDlg("000050", nullptr);
         // The caller normally loads the customer before showing this dialog, so the function does
         // the same.
         d->m_rec.LoadLatest("000050");
         return d;
       }},
      {"split", [&] { return new CUserSplitDlg(rec, nullptr); }},
      {"entry", [] {
         auto* d = new CUserInitDlg(IDD_USER_INIT, nullptr);
         // With the book given beforehand the dialog has a book to show from the start.
         d->m_sBook = "01001";
         return d;
       }},
      {"direct modification", [] {
         auto* d = new CUserModifyDlg(IDD_USER_MODIFY, nullptr);
         d->m_sheet.m_rec.LoadLatest("000050");
         return d;
       }},
      {"batch modification", [this] { return new CUserSqlEditDlg({"000050"}, &db()); }},
  };
  vytest::ExpectDialogsReadable(dialogs, [this] { Flush(); });
}

} // namespace
