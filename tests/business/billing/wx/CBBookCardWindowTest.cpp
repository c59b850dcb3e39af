// 1014 抄表卡 in the program's window: the book chosen in dialog 992, a
// customer's card shown from the list, and every card printed into files.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/timer.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "business/billing/wx/CBBookCardWnd.h"
#include "business/model/wx/VydlApp.h"
#include "common/VyDatabase.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/SignIn.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/business/model/wx/DlWindowTestUtil.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/controls/wx/VyIconTestUtil.h"
#include "tests/forms/wx/GridReadable.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using Ans = vy::ui::Answer;

namespace {

class CardApp : public CVydlApp {
 public:
  bool SignIn(const std::string&) override {
    return vytest::SignInYearFile(*this, {"1014"});
  }
};

using vytest::EachShowing;
using vytest::Flush;

class CBBookCardWindow : public vytest::DlAppWindowTest<CardApp> {
 protected:
  void SetUp() override {
    // A fatal failure inside StartApp only leaves that function; the wrapper makes it end SetUp
    // too, before the tables are filled.
    ASSERT_NO_FATAL_FAILURE(StartApp([] { InstallCBBookCardDocument(); }));
    Flush();
    Exec("INSERT INTO Depart(KNO,NA) VALUES('11','东城所')");
    Exec("INSERT INTO KBook(KNO,NA) VALUES('1100101','一号卡本')");
    Exec("INSERT INTO Dnb(KNO,NA,ZL,XL) VALUES('05','DD5',5,1)");
    // Both customers get one active meter, M followed by their number, and a single record for
    // 202603, so the other months of the card have no readings.
    for (const char* ho : {"00000001", "00000002"}) {
      Exec(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,UO,WO,BState,T0,BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,HGBZ,"
                      "LLQH,ZB,DLRon,BH000,BH001) VALUES(0,'%s','1100101','%s','户%s','01','','1','202601',1,0,0,5,0,100,"
                      "'0','0',0,50,'05','M%s')",
                      ho, ho, ho, ho));
      Exec(vy::Format("INSERT INTO DLDF(HO,KO,JO,MT,UO,T0,DL000,DL001) VALUES('%s','1100101','%s','202603','01','15',"
                      "12.3,123.4)",
                      ho, ho));
    }
    // Messages from the start are dropped, so the tests see only those they cause.
    Messages().Clear();
  }
  void TearDown() override {
    StopApp([] {});
  }
  // The assertion ends only this helper; the calling test is marked failed but runs on.
  void Exec(const std::string& sql) { ASSERT_TRUE(app_->m_session.m_db.ExecSQL(sql)) << sql; }
  // Activates the entry of that name in the template box of the module.
  void Open(int module, const std::string& name) { vytest::OpenEntry(*windows_, *app_, module, name); }

};

TEST_F(CBBookCardWindow, BookChosenCardShownAndEveryCardPrinted) {
  std::vector<std::string> seen;
  // One showing of the dialog takes three presses of OK. The first two are refused with a message
  // and leave it open; the third is accepted and closes it.
  EachShowing<CCardBookYearDlg> dialogs({[&](CCardBookYearDlg* d) {
    d->m_list->SelectItemByText("1100101");
    d->m_years->SetSelection(wxNOT_FOUND);
    // The answer is queued before the press, because the message comes up while the press is still
    // being handled.
    Messages().Push(Ans::Ok);
    vytest::Press(d, wxID_OK);
    // With no message an empty text is recorded, so the comparison below fails instead of back()
    // being called on an empty list.
    seen.push_back(Messages().Texts().empty() ? "" : Messages().Texts().back());
    // Neither customer has a reactive meter (BNUM1 is 0), so this choice finds nobody and brings
    // the second message.
    d->m_reactive->SetValue(true);
    d->m_years->SetSelection(1);
    Messages().Push(Ans::Ok);
    vytest::Press(d, wxID_OK);
    seen.push_back(Messages().Texts().back());
    d->m_active->SetValue(true);
    vytest::Press(d, wxID_OK);
  }});
  const int module = vytest::ModuleOfEntry(*app_, "抄表卡");
  ASSERT_GE(module, 0);
  // The dialog runs within this call, so seen is complete once it returns.
  Open(module, "抄表卡");
  EXPECT_EQ(seen, (std::vector<std::string>{"未选择年度！", "没有适合条件的用户！"}));
  const auto docs = GetVyDocManager()->GetDocumentsVector();
  ASSERT_EQ(docs.size(), 1u);
  auto* doc = dynamic_cast<CCBBookDoc*>(docs[0]);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->QueryParams(), (std::vector<std::string>{"1100101", "0", "1"}));
  CCBBookView* view = doc->FindView();
  CCBBookListView* list = doc->FindListView();
  ASSERT_TRUE(view && list);
  ASSERT_EQ(list->GetItemCount(), 2);
  for (long i = 0; i < 2; ++i) EXPECT_TRUE(vytest::ShowsPicture(list, i, "customer")) << i;
  list->Select(1, true);
  // The card follows the selection through events, so they are handled before the document is
  // read.
  Flush();
  EXPECT_EQ(doc->m_sCustomer, "00000002");
  ASSERT_EQ(doc->GetRowCount(), 12);
  // The card has a row for each month, and the cell before the day column holds the month's
  // number: row 0 shows 1, so the record of 202603 is in row 2. A missing start column must stop
  // the test here, since a negative index cast to size_t would become huge.
  const int start = doc->FindColumn(2), day = doc->FindColumn(8);
  ASSERT_GE(start, 0);
  // The stored 12.3 is shown with a leading zero.
  EXPECT_EQ(doc->m_Rows[2][size_t(start)], "012.3");
  EXPECT_EQ(doc->m_Rows[2][size_t(start) + 1], "123.4");
  EXPECT_EQ(doc->m_Rows[0][size_t(day) - 1], "1");
  std::string heads;
  // Each heading ends with a semicolon, so the searches below also prove that nothing follows the
  // text looked for. The meter heading joins BH001 with ZL and XL of meter type 05, giving 5.1.
  for (const CVyFormTopWord& w : doc->GetShownTopWords()) heads += w.sWords + ";";
  EXPECT_NE(heads.find("2026 年度;"), std::string::npos) << heads;
  EXPECT_NE(heads.find("2027 年度;"), std::string::npos);
  EXPECT_NE(heads.find("M00000002(5.1);"), std::string::npos);
  CVyFormHeadNote note;
  note.sNote = "表计";
  // The note is filled from the shown customer, whose BNUM0 is 1.
  view->GetNoteValue(note);
  EXPECT_EQ(note.sWords, "有功表1只");
  view->GetGridWindow()->GetParent()->GetParent()->SetSize(1100, 600);
  Flush();

  // 打印全部抄表卡: every card, each without a dialog, the selection kept.
  std::vector<std::string> printed;
  const std::string tmp = vy::test::TempDir();
  // Takes the place of the printer for each card. A question mark is added to the number if
  // m_bPrinting is off, so the comparison of the list also checks the flag during every card.
  view->m_printer = [&](CCBBookView& v) {
    // The number is taken before the entry is added, so the files are card0.pdf and card1.pdf.
    const std::string pdf = tmp + vy::Format("/card%zu.pdf", printed.size());
    printed.push_back(doc->m_sCustomer + (doc->m_bPrinting ? "" : "?"));
    return v.PrintToPdf(pdf);
  };
  wxMenu* menu = list->GetContextMenu();
  ASSERT_TRUE(menu && menu->FindItem(vyid::ToMenuId(ID_PRINT_ALL_CARDS)));
  EXPECT_FALSE(menu->FindItem(vyid::ToMenuId(ID_ITEM_ADD)));
  // The command goes straight to the list's handler and is finished when ProcessEvent returns, so
  // the results can be checked at once without opening the menu.
  wxCommandEvent e(wxEVT_MENU, vyid::ToMenuId(ID_PRINT_ALL_CARDS));
  e.SetEventObject(list);
  list->GetEventHandler()->ProcessEvent(e);
  EXPECT_EQ(printed, (std::vector<std::string>{"00000001", "00000002"}));
  EXPECT_FALSE(doc->m_bPrinting);
  EXPECT_EQ(list->GetSelectedItemCount(), 2);
  if (const char* dir = std::getenv("VY_SHOTS"))
    std::system(("pdftoppm -png -r 60 -f 1 -l 1 '" + tmp + "/card1.pdf' '" + std::string(dir) +
                 "/cbbook-card-pdf'")
                    .c_str());
}

// Readings at the end of the dial and twelve-byte meter numbers: every
// reading, day and meter head of the card is shown whole, and so is every
// entry of its dialog's lists.
TEST_F(CBBookCardWindow, CardShowsItsWidestReadingsWhole) {
  // There is no Where, so both customers and both records get the wide values, whichever card is
  // shown.
  Exec("UPDATE UserInfo SET BH001='HX2026000001',HA='华东电力设备制造公司'");
  Exec("UPDATE DLDF SET DL000=99999.9,DL001=99999.9,T0='31'");
  std::string narrow;
  EachShowing<CCardBookYearDlg> dialogs({[&](CCardBookYearDlg* d) {
    d->m_list->SelectItemByText("1100101");
    d->m_years->SetSelection(0);
    d->m_active->SetValue(true);
    // Measured while the dialog is still open and its lists are filled; narrow lives outside
    // because the result is compared after the dialog has gone.
    narrow = vytest::NarrowBoxes(d);
    vytest::Press(d, wxID_OK);
  }});
  Open(vytest::ModuleOfEntry(*app_, "抄表卡"), "抄表卡");
  const auto docs = GetVyDocManager()->GetDocumentsVector();
  ASSERT_EQ(docs.size(), 1u);
  auto* doc = dynamic_cast<CCBBookDoc*>(docs[0]);
  ASSERT_TRUE(doc);
  CCBBookView* view = doc->FindView();
  CCBBookListView* list = doc->FindListView();
  ASSERT_TRUE(view && list && list->GetItemCount() > 0);
  list->Select(0, true);
  Flush();
  ASSERT_EQ(doc->GetRowCount(), 12);
  std::string cut;
  // The cut texts are joined into one string, so a failure prints which ones they are.
  for (const std::string& t : vytest::CutGridTexts(*view)) cut += t + "\n";
  EXPECT_EQ(cut, "");
  EXPECT_EQ(narrow, "");
}

}  // namespace
