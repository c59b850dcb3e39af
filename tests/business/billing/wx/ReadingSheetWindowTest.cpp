// The meter-reading sheet as an operator uses it in the real main frame:
// 1006 抄表单 from the 电量电费 tab, the book list and the book entry
// dialog, readings typed with Enter, the save and the two checks, the
// sheet read-only for a second operator, and the book workflow from the
// list (audit, compute, cancel, delete a month).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <cstdlib>
#include <memory>

#include "business/billing/BookList.h"
#include "business/billing/wx/BookDlgs.h"
#include "business/billing/wx/EditCbdDoc.h"
#include "business/model/wx/DlDataType.h"
#include "forms/wx/FormChildFrm.h"
#include "business/model/wx/VydlApp.h"
#include "common/VyDatabase.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "shell/SignIn.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/forms/wx/DialogSteps.h"
#include "tests/business/model/wx/DlWindowTestUtil.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using Ans = vy::ui::Answer;

namespace {

// Stands in for the sign-in dialog: the string passed in is ignored, the year's database is opened
// or created, operators 102 and 103 get the four rights, and the session goes on as 102 through
// CompleteSignIn. A false return at any step makes InitInstance fail in SetUp.
class TestApp : public CVydlApp {
 public:
  bool SignIn(const std::string&) override {
    CVyDatabase master;
    if (!master.OpenEx("DSN=MQIS")) return false;
    const std::string name = "dld00012026";
    // Must be asked before the database is created, because the answer is needed twice: to create
    // it now, and further down to create its tables once the session is connected to it.
    const bool fresh = !DatabaseExists(&master, name);
    if (fresh && !master.ExecSQL("Create Database " + name)) return false;
    CVySession& s = m_session;
    s.m_db.Close();
    if (!s.m_db.OpenEx("DSN=MQIS;DATABASE=" + name)) return false;
    if (fresh) CreateSystemTables(&s.m_db);
    // An existing database may still hold rights from an earlier run. Emptying PWR first leaves
    // exactly the eight rows inserted below, two operators with four rights each.
    s.m_db.ExecSQL("DELETE FROM PWR");
    for (const char* op : {"102", "103"})
      for (const char* r : {"1006", "1007", "1008", "1009"})
        s.m_db.ExecSQL(vy::Format("INSERT INTO PWR(OPNO,PWR) VALUES('%s','%s')", op, r));
    s.SetSignIn(name, "102");
    s.m_nYear = 2026;
    // The name is set by hand because MakeData fills OPR only after InitInstance has returned.
    s.SetOperatorName("张三");
    return CompleteSignIn(*this);
  }
};

using vytest::Flush;

// Pictures are written only when VY_SHOTS is set in the environment; otherwise this does nothing.
void Shot(const std::string& name, wxWindow* w) {
  if (std::getenv("VY_SHOTS")) SaveScreenshot(name, w);
}

using vytest::Command;
using vytest::Top;

// Visits every row instead of only the wanted one, so that a list allowing several selected rows
// ends with one. The mask names only the selected state, so the focus stays where it was.
void SelectRow(CVyListCtrl* list, long row) {
  for (long i = 0; i < list->GetItemCount(); ++i)
    list->SetItemState(i, i == row ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

using vytest::Choose;

// Runs the whole application for each test: SetUp starts it as operator 102 and fills the tables,
// OpenSheet drives its dialogs, TearDown closes whatever a test left open.
class ReadingSheetWindow : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    // The registry is read again once the test's data folder is in place. TearDown repeats the
    // pair, dropping the folder and then reloading, so the next test does not start with this
    // one's entries.
    vy::reg::Reload();
    InstallReadingSheet();
    app_ = std::make_unique<TestApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    // The application gets a bare pointer while the fixture keeps ownership, so TearDown calls
    // ExitInstance before it releases windows_.
    app_->m_pWindows = windows_.get();
    // A failed assertion here ends SetUp and skips the test body, but gtest still runs TearDown,
    // which is why TearDown checks for a main frame before closing it.
    ASSERT_TRUE(app_->InitInstance());
    Flush();
    MakeData();
  }
  void TearDown() override {
    for (wxDocument* d : GetVyDocManager()->GetDocumentsVector()) {
      // An assertion can stop a test with typed readings still unsaved. Clearing the modified mark
      // and making the sheet read-only lets the main frame close without a question nobody would
      // answer.
      d->Modify(false);
      if (auto* doc = dynamic_cast<CVyDoc*>(d)) doc->m_bReadOnly = true;
    }
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    // wxWidgets destroys a closed frame later, from its event loop, so the pending events have to
    // run before the application and its windows go.
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    SetDlDocumentClasses(DlDocument::ReadingSheet, {});
    dir_.reset();
    vy::reg::Reload();
  }
  CVyDatabase& db() { return app_->m_session.m_db; }
  // The assertion leaves only this helper, not its caller. The failure is recorded with the
  // statement's text and the remaining statements still run.
  void Exec(const std::string& sql) { ASSERT_TRUE(db().ExecSQL(sql)) << sql; }

  // An office, two operators and a book of April with customers of one,
  // two and three meters, their March readings and the month's tariff.
  void MakeData() {
    Exec("INSERT INTO Depart(KNO,NA,ADR) VALUES('11','城关营业所','')");
    Exec("INSERT INTO KBook(KNO,NA) VALUES('1100101','城关一号本')");
    Exec("INSERT INTO OPR(OPNO,NA) VALUES('102','张三')");
    Exec("INSERT INTO OPR(OPNO,NA) VALUES('103','李四')");
    Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('2','202601','101')");
    Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('01','居民')");
    Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','01','0','0.52')");
    const char* const names[] = {"王一", "陈二", "赵三"};
    const char* const rest =
        "UPDATE UserInfo SET DLRon=0,GDF=0,LLLevel=0,GDFNote='',MBO='',DJCL1='',DLPer1=0,DJJPer1=0,DJCL2='',"
        "DLPer2=0,DJJPer2=0,DJCL3='',DLPer3=0,DJJPer3=0,DJCL4='',DLPer4=0,DJJPer4=0";
    for (int i = 1; i <= 3; ++i) {
      // Customer i is 11000i and has i meters, which goes into BNUM0: 110001 has one, 110003 has
      // three.
      const std::string ho = vy::Format("11000%d", i);
      Exec(vy::Format(
          "INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,UO,WO,BState,T0,T1,BNUM0,BNUM1,HGBZ,LLQH,ZB,DNFS,CCI,DJCL0,DLPer0,"
          "DJJPer0,BH001,BH011,BH021) VALUES(0,'%s','1100101','%s','%s','城关路%d号','01','0101','1','202601','',%d,"
          "0,'0','0',0,'0','0','01',100,100,'A%d1','A%d2','A%d3')",
          ho.c_str(), ho.c_str(), names[i - 1], i, i, i, i, i));
      // The March end readings, which the April sheet takes as its start readings. Customer 2 gets
      // 200 and 400, customer 3 gets 300, 600 and 900; meters a customer does not have stay 0.
      Exec(vy::Format("INSERT INTO DLDF(HO,KO,JO,MT,UO,DL001,DL011,DL021,T0,OPNO0) VALUES('%s','1100101','%s',"
                      "'202603','01',%d,%d,%d,'20','102')",
                      ho.c_str(), ho.c_str(), 100 * i, i >= 2 ? 200 * i : 0, i >= 3 ? 300 * i : 0));
    }
    // There is no WHERE, so one run fills the remaining columns of all three customers; it must
    // therefore follow the loop that inserts them.
    Exec(rest);
  }

  // Opens 1006 抄表单 from the 电量电费 tab with the dialogs run by steps.
  CEditCbdDoc* OpenSheet(formtest::Steps& s) {
    CVyTemplateBox* box = windows_->GetMainFrame()->GetTemplateBox();
    box->SelectModule(1);
    auto* list = dynamic_cast<CFormDataType*>(app_->GetModuleAt(1))->GetTemplateList();
    long row = -1;
    // The row is looked up by its caption, so the test does not depend on the order of the list.
    // If it is missing, row stays -1 and the check below reports it.
    for (long i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItemString(i, 0) == "抄表单") row = i;
    EXPECT_GE(row, 0);
    const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, i == row ? both : 0, both);
    // The steps must be running before the event is sent: the dialogs open inside ProcessEvent,
    // and it is the steps that fill them in and close them.
    s.Start(40);
    wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    e.SetEventObject(list);
    e.m_itemIndex = row;
    list->GetEventHandler()->ProcessEvent(e);
    s.Stop();
    Flush();
    // Returns the first reading sheet the document manager holds, so a test must close its earlier
    // sheet and flush before calling this again. When the book list is cancelled there is none and
    // the result is null.
    for (wxDocument* d : GetVyDocManager()->GetDocumentsVector())
      if (auto* doc = dynamic_cast<CEditCbdDoc*>(d)) return doc;
    return nullptr;
  }
  static CEditCbdView* ViewOf(CEditCbdDoc* doc) {
    for (wxView* v : doc->GetViewsVector())
      if (auto* view = dynamic_cast<CEditCbdView*>(v)) return view;
    return nullptr;
  }
  // The book list with April and the book selected.
  static bool PickApril(CBookListDlg* d) {
    // The index counts from zero, so 3 is the fourth entry, April. Exactly one book must then be
    // listed, since row 0 is selected without looking at its name.
    Choose(d->m_month, 3);
    if (d->m_list->GetItemCount() != 1) return false;
    SelectRow(d->m_list, 0);
    return true;
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<TestApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
};

TEST_F(ReadingSheetWindow, ReadingsOfABookFromEntryToComputation) {
  formtest::Steps open;
  open.steps = {
      [&] {
        auto* d = Top<CBookListDlg>();
        if (!d) return false;
        EXPECT_EQ(vy::FromWx(d->m_office->GetStringSelection()), "11 城关营业所");
        EXPECT_TRUE(PickApril(d));
        Shot("01-book-list", d);
        formtest::Press(d, wxID_OK);
        return true;
      },
      [&] {
        auto* d = Top<CBookEntryDlg>();
        if (!d) return false;
        // Day 31 of April is refused, then the 5th is taken.
        d->m_readDay->ChangeValue("31");
        d->m_entryDay->ChangeValue("31");
        // Picks the reader by the number at the start of the entry; rfind with position 0 is a
        // starts-with test, so the place of 103 in the list does not matter.
        for (unsigned i = 0; i < d->m_reader->GetCount(); ++i)
          if (vy::FromWx(d->m_reader->GetString(i)).rfind("103", 0) == 0) d->m_reader->SetSelection(int(i));
        // The answer is queued before the button is pressed because the message box appears during
        // the press.
        Messages().Push(Ans::Ok);
        formtest::Press(d, wxID_OK);
        EXPECT_EQ(Messages().Shown().back().text, "抄表日期不合适！");
        // The refusal must leave the dialog open with its fields, since this same step goes on to
        // correct the days.
        EXPECT_TRUE(d->IsShown());
        d->m_readDay->ChangeValue("5");
        d->m_entryDay->ChangeValue("6");
        Shot("02-book-entry", d);
        formtest::Press(d, wxID_OK);
        return true;
      }};
  CEditCbdDoc* doc = OpenSheet(open);
  ASSERT_TRUE(doc) << open.next << " " << (Messages().Shown().empty() ? "" : Messages().Texts()[0]);
  // The two literals join into one string: reader 103 on day 05, then entry operator 102 on day
  // 06. The days typed as 5 and 6 are stored with two digits.
  EXPECT_EQ(GetSqlString(&db(), "Select CB+CDT+LR+LDT From CBBook Where MT='04'"), "10305" "10206");
  CEditCbdView* view = ViewOf(doc);
  ASSERT_TRUE(view);
  EXPECT_FALSE(doc->m_bReadOnly);
  ASSERT_EQ(doc->GetRowCount(), 3);
  // Meter indexes count from zero, so this is the third meter of customer 3, whose March reading
  // was 3 * 300 = 900.
  EXPECT_EQ(doc->m_Rows[2][size_t(doc->FindColumn(cbd::StartCode(2)))], "900");

  // Enter runs from end reading to end reading, by the row's meter count.
  const int end1 = doc->FindColumn(cbd::EndCode(0)), end2 = doc->FindColumn(cbd::EndCode(1)),
            end3 = doc->FindColumn(cbd::EndCode(2));
  EXPECT_EQ(view->m_cur.col, end1);
  struct Step {
    const char* text;
    int row, col;
  } steps[] = {{"150", 1, end1}, {"230", 1, end2}, {"390", 2, end1}, {"350", 2, end2}, {"990", 2, end3},
               {"950", 2, end3}};
  // Each step holds the text typed and the cell the cursor must reach after Enter. 150 is customer
  // 1's only reading, so Enter goes down to row 1; 230 moves on to the second meter, and 390 ends
  // that row. After 950 in the last cell there is nowhere further, so the cursor stays.
  for (const Step& st : steps) {
    view->TypeText(st.text);
    view->OnKeyDown(WXK_RETURN, false, false, false);
    EXPECT_EQ(view->m_cur.row, st.row) << st.text;
    EXPECT_EQ(view->m_cur.col, st.col) << st.text;
  }
  // The information box shows the customer of the current row.
  wxListBox* info = GetInfoList();
  ASSERT_TRUE(info);
  ASSERT_EQ(info->GetCount(), 4u);
  EXPECT_EQ(vy::FromWx(info->GetString(0)) + vy::FromWx(info->GetString(3)), "户号：110003表数：3 只");
  // Customer 1 has one meter: its meters 2 and 3 take nothing.
  EXPECT_FALSE(view->CanEditCell(0, end2, "TEXT"));
  EXPECT_TRUE(view->CanEditCell(2, end3, "TEXT"));
  Shot("03-sheet-typed", windows_->GetMainFrame());

  // 数据合理性检查 lists the end readings below their start.
  Messages().Push(Ans::Ok);
  view->RunCommand(ID_CHECK_READINGS);
  // Only customer 2 is listed: the second meter was typed as 390 against a start of 400. Every
  // other end reading lies above its start, such as 950 against 900.
  EXPECT_EQ(Messages().Shown().back().text, "下列用户的表计数止数小于起数：\n110002");
  // The save asks; Yes stores them.
  Messages().Push(Ans::Yes);
  EXPECT_TRUE(doc->DoFileSave());
  EXPECT_EQ(GetSqlString(&db(), "Select DL001 From DLDF Where HO='110002' And MT='202604'"), "230.000");
  // The reading below its start is stored as typed once the question is answered with Yes.
  EXPECT_EQ(GetSqlString(&db(), "Select DL011 From DLDF Where HO='110002' And MT='202604'"), "390.000");
  // The records carry the reader chosen in the entry dialog, 103, and the padded reading day, not
  // the operator who typed them.
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From DLDF Where MT='202604' And OPNO0='103' And T0='05'"), 3);
  Messages().Push(Ans::Ok);
  view->RunCommand(ID_COMPARE_LAST_MONTH);
  // Only the opening of the message is compared; the customers listed after it are left open.
  EXPECT_EQ(Messages().Shown().back().text.rfind("下列用户本月的表计数与上月相比变化幅度过大：", 0), 0u);
  doc->Modify(false);
  windows_->GetMainFrame()->Raise();
  Shot("04-sheet-saved", windows_->GetMainFrame());
  view->GetFrame()->Close(true);
  // The closed document must be gone before OpenSheet searches the manager again, or the old sheet
  // would be found in place of the new one.
  Flush();

  // A second operator sees the book read-only and is not asked for it.
  app_->m_session.m_sOperatorNo = "103";
  formtest::Steps again;
  // There is a single step because the entry dialog must not appear for a book already opened by
  // 102.
  again.steps = {[&] {
    auto* d = Top<CBookListDlg>();
    if (!d) return false;
    if (!PickApril(d)) return true;
    formtest::Press(d, wxID_OK);
    return true;
  }};
  doc = OpenSheet(again);
  ASSERT_TRUE(doc);
  view = ViewOf(doc);
  ASSERT_TRUE(view);
  EXPECT_TRUE(doc->m_bReadOnly);
  EXPECT_FALSE(view->CanEditCell(0, end1, "TEXT"));
  // The note names the operator who entered the book, 102, although the session now belongs to
  // 103.
  EXPECT_EQ(doc->m_sheet.NoteValue("录入员"), "录入员：(102)张三");
  Shot("05-sheet-read-only", windows_->GetMainFrame());
  view->GetFrame()->Close(true);
  Flush();

  // The book list's workflow: audit, compute, cancel, delete the month.
  formtest::Steps work;
  work.steps = {[&] {
    auto* d = Top<CBookListDlg>();
    if (!d) return false;
    if (!PickApril(d)) return true;
    CBookListCtrl* list = d->m_list;
    // Reads the text from the control at each call, so every check sees the list as the last
    // command left it.
    auto column = [&](int c) { return vy::FromWx(list->GetItemText(0, c)); };
    EXPECT_TRUE(list->IsCommandEnabled(bookcmd::kAudit));
    EXPECT_FALSE(list->IsCommandEnabled(bookcmd::kConfirmMonth));  // waits for its ledger
    Command(list, bookcmd::kAudit);
    EXPECT_EQ(column(3), "103");
    Command(list, bookcmd::kCompute);
    std::string all;
    for (const auto& t : Messages().Texts()) all += vy::GbkToUtf8(t) + " | ";
    // All messages shown so far go into the failure text, since a refused computation would
    // explain itself there.
    EXPECT_EQ(column(4), "103") << all;
    Shot("06-book-list-computed", d);
    // The steps are undone in reverse, computation before audit, and each cancel must empty the
    // column its command had filled.
    Command(list, bookcmd::kCancelCompute);
    EXPECT_EQ(column(4), "");
    Command(list, bookcmd::kCancelAudit);
    EXPECT_EQ(column(3), "");
    // The delete runs as 102, the operator recorded as having entered the book, and its question
    // is answered with Yes.
    app_->m_session.m_sOperatorNo = "102";
    Messages().Push(Ans::Yes);
    Command(list, bookcmd::kDelete);
    EXPECT_EQ(column(2), "");  // listed from the card books, without a status
    formtest::Press(d, wxID_CANCEL);
    return true;
  }};
  Messages().Clear();
  // The list was left with Cancel, so no sheet may open. The counts below show that the delete
  // took the readings as well as the book's record.
  EXPECT_FALSE(OpenSheet(work));
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From DLDF Where MT='202604'"), 0);
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From CBBook"), 0);
}

// The sheet shows the customer of the cell it opens on, before any move,
// and a save says that it saved, with the information box filled.
TEST_F(ReadingSheetWindow, OpenedSheetShowsItsCustomerAndASaveSaysSo) {
  formtest::Steps open;
  open.steps = {[&] {
                  auto* d = Top<CBookListDlg>();
                  if (!d) return false;
                  EXPECT_TRUE(PickApril(d));
                  formtest::Press(d, wxID_OK);
                  return true;
                },
                [&] {
                  auto* d = Top<CBookEntryDlg>();
                  if (!d) return false;
                  d->m_readDay->ChangeValue("5");
                  d->m_entryDay->ChangeValue("6");
                  formtest::Press(d, wxID_OK);
                  return true;
                }};
  CEditCbdDoc* doc = OpenSheet(open);
  ASSERT_TRUE(doc);
  CEditCbdView* view = ViewOf(doc);
  ASSERT_TRUE(view);
  wxListBox* info = GetInfoList();
  ASSERT_TRUE(info);
  // Joins the whole box into one string, so a missing, extra or misplaced line fails the
  // comparison.
  auto lines = [&] {
    std::string s;
    for (unsigned i = 0; i < info->GetCount(); ++i) s += vy::FromWx(info->GetString(i)) + "|";
    return s;
  };
  EXPECT_EQ(lines(), "户号：110001|户名：王一|地址：城关路1号|表数：1 只|");
  // Every reading is above its start (150 over 100; 230 and 450 over 200 and 400; 390, 650 and 990
  // over 300, 600 and 900), so the save has nothing to ask about and no answer is queued.
  for (const char* reading : {"150", "230", "450", "390", "650", "990"}) {
    view->TypeText(reading);
    view->OnKeyDown(WXK_RETURN, false, false, false);
  }
  auto* frame = dynamic_cast<CFormChildFrm*>(view->GetFrame());
  ASSERT_TRUE(frame && frame->GetFrameStatusBar());
  // Checked empty first, so that the text found after the save can only come from the save.
  EXPECT_EQ(vy::FromWx(frame->GetFrameStatusBar()->GetStatusText(0)), "");
  EXPECT_TRUE(doc->DoFileSave());
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From DLDF Where MT='202604'"), 3);
  EXPECT_EQ(vy::FromWx(frame->GetFrameStatusBar()->GetStatusText(0)), "已保存");
  // The last Enter left the cursor on row 2, so the box still shows customer 3 after the save.
  EXPECT_EQ(lines(), "户号：110003|户名：赵三|地址：城关路3号|表数：3 只|");
  // gtest evaluates the streamed text only when the check fails, and then there is at least one
  // message to index.
  EXPECT_TRUE(Messages().Shown().empty()) << Messages().Texts()[0];
  view->GetFrame()->Close(true);
  Flush();
}

}  // namespace
