// 0911 用户明细表 in the program: the search with a month, one row per
// customer, the notes, a hidden address column, the PDF print and the text.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/radiobut.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "business/customers/wx/FindUserInfoDlg.h"
#include "business/customers/wx/UserBookDoc.h"
#include "business/model/wx/DlDataType.h"
#include "business/model/wx/VydlApp.h"
#include "common/VyDatabase.h"
#include "controls/wx/VyEdit.h"
#include "forms/SaveAsText.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "shell/SignIn.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/business/model/wx/DlWindowTestUtil.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;

namespace {

// Signs in on a year file with 0911 alone in the list, whatever string the caller passes, so the
// tests need no sign-in dialog answered.
class BookApp : public CVydlApp {
 public:
  bool SignIn(const std::string&) override {
    return vytest::SignInYearFile(*this, {"0911"});
  }
};

using vytest::Flush;

using vytest::ReadFile;

// Starts a whole program for each test. A test puts customer versions in with Customer, opens the
// form through Open, then reads it back with Column, for one column's cells, and Note, for one
// head note.
class UserBookWindow : public vytest::DlAppWindowTest<BookApp> {
 protected:
  void SetUp() override {
    // A fatal failure inside StartApp would return from that call alone; the macro ends SetUp as
    // well, so nothing below runs on a half-started program.
    ASSERT_NO_FATAL_FAILURE(StartApp([] { InstallCustomerBook(); }));
    Flush();
    Messages().Clear();
  }
  void TearDown() override {
    // Counterpart of InstallCustomerBook in SetUp: the classes of CustomerBook are set back to an
    // empty value as the program stops.
    StopApp([] { SetDlDocumentClasses(DlDocument::CustomerBook, {}); });
  }
  CVyDatabase& db() { return app_->m_session.m_db; }
  // ASSERT_TRUE returns from this helper only. A failed statement marks the test failed and prints
  // its SQL, but the calling test runs on.
  void Exec(const std::string& sql) { ASSERT_TRUE(db().ExecSQL(sql)) << sql; }
  // Builds several columns from ho: 000001 gives KO 01000001, the address 东街000001号 and BH001
  // M000001. Rows with the same ho and another bcl are versions of one customer. The texts go into
  // the SQL as they are, so they must hold no quote.
  void Customer(const std::string& ho, int bcl, int state, const std::string& t0, const std::string& t1,
                const std::string& name) {
    Exec(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,UO,WO,BState,T0,T1,BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,"
                    "HGBZ,LLQH,ZB,DJCL0,DLPer0,DJJPer0,BH001,DYA,DLRon) VALUES(%d,'%s','01%s','%s','%s','东街%s号','01',"
                    "'0101','%d','%s','%s',1,0,0,5,0,100,'0','0',0,'01',100,100,'M%s',0.38,50)",
                    bcl, ho.c_str(), ho.c_str(), ho.c_str(), name.c_str(), ho.c_str(), state, t0.c_str(), t1.c_str(),
                    ho.c_str()));
  }
  // Opens 0911 with the search dialog answered: kind 0, the value, the
  // month index; what it offered goes to offered_.
  CUserBookDoc* Open(const std::string& value, int month) {
    // The watcher has to exist before OpenDoc, which does not return until the modal dialog is
    // answered.
    vytest::ModalWatcher watch([&](wxDialog* d) {
      auto* dlg = dynamic_cast<CFindUserInfoDlg*>(d);
      if (!dlg) return;
      // Taken before the answers below overwrite the dialog's own values. "0:0: month" reads as
      // kind 0, month index 0, an empty value and a visible month choice.
      offered_ = vy::Format("%d:%d:", dlg->m_kind->GetSelection(), dlg->m_month->GetSelection()) +
                 dlg->m_value->CurrentText() + (dlg->m_month->IsShown() ? " month" : "");
      dlg->m_kind->SetSelection(0);
      // wxWidgets sends no event for a selection set from code, so the handler is called by hand.
      dlg->OnKindChanged();
      dlg->m_value->ChangeValue(vy::ToWx(value));
      dlg->m_month->SetSelection(month);
      dlg->m_states[0]->SetValue(true);
      vytest::Press(dlg, wxID_OK);
    });
    return vytest::OpenDoc<CUserBookDoc>(*windows_, *app_, 0, "用户明细表");
  }
  static std::string Note(CUserBookDoc* doc, const char* name) {
    CVyFormHeadNote note;
    note.sNote = name;
    dynamic_cast<CUserBookView*>(doc->GetFirstView())->GetNoteValue(note);
    return note.sWords;
  }
  static std::string Column(CUserBookDoc* doc, int code) { return vytest::ColumnCells(doc, code); }

  std::string offered_;
};

// In May 2026 customer 000001 is in version 1, as version 0 ended in 202603; 000002 is in version
// 0, its other version having state 0 and no start month; 000003 ended in 202602. Two rows remain.
TEST_F(UserBookWindow, ListsPrintsAndSavesTheVersionsOfAMonth) {
  Customer("000001", 0, 6, "202601", "202603", "张三");
  Customer("000001", 1, 1, "202604", "", "张三丰");
  Customer("000002", 0, 1, "202601", "", "李四");
  Customer("000002", 1, 0, "", "", "李四改");
  Customer("000003", 0, 7, "202601", "202602", "王五");

  // The month index counts from zero, so 4 becomes 202605 in the query parameters.
  CUserBookDoc* doc = Open("0000", 4);
  ASSERT_TRUE(doc);
  EXPECT_EQ(offered_, "0:0: month");
  EXPECT_EQ(doc->QueryParams(), (std::vector<std::string>{"0", "0000", "-1", "202605", ""}));
  EXPECT_EQ(doc->m_nShowCount, 25);
  EXPECT_EQ(Column(doc, 1), "000001;000002;");
  EXPECT_EQ(Column(doc, 4), "张三丰;李四;");
  EXPECT_EQ(Column(doc, 5), "东街000001号;东街000002号;");
  EXPECT_EQ(Column(doc, 19), "0.38;0.38;");
  EXPECT_EQ(Note(doc, "户数"), "共 2 户");
  EXPECT_EQ(Note(doc, "报表时间"), "2026年05月");

  auto* view = dynamic_cast<CUserBookView*>(doc->GetFirstView());
  ASSERT_TRUE(view && view->GetGridWindow());
  view->GetGridWindow()->GetParent()->SetSize(1200, 600);
  Flush();
  vytest::Shot("user-book", view->GetGridWindow()->GetParent());
  const std::string pdf = vy::test::TempDir() + "/userbook.pdf";
  ASSERT_TRUE(view->PrintToPdf(pdf));
  // The words are compared without blanks: the note 共 2 户 is looked for as 共2户.
  const std::string words = vytest::PdfWords(pdf);
  for (const char* w : {"用户明细表", "共2户", "2026年05月", "张三丰", "李四", "户名"})
    EXPECT_NE(words.find(w), std::string::npos) << w;

  std::string file, reason;
  BuildTextOutput(*doc, std::vector<bool>(size_t(TextColumnCount(*doc)), true), nullptr, &file);
  const std::string saved = vy::test::TempDir() + "/userbook-rows.txt";
  ASSERT_TRUE(WriteTextFile(saved, file, &reason)) << reason;
  const std::string rows = ReadFile(saved);
  EXPECT_NE(rows.find("000002"), std::string::npos);
  EXPECT_NE(rows.find("张三丰"), std::string::npos);
  EXPECT_EQ(rows.find("李四改"), std::string::npos);

  // Address and name hidden in the stored form: the address loses its
  // cells, the name is shown all the same.
  for (CVyFormFormula& f : doc->m_FormDef.m_Formulas)
    if (f.nType % 100 == 4 || f.nType % 100 == 5) f.nType %= 100;
  // The loop above cut nType to its last two digits, so that 104 would become 4. Storing, building
  // and querying again in this order makes the checks below read rows made under the changed form.
  ASSERT_TRUE(doc->m_FormDef.Store(nullptr, true));
  doc->BuildForm();
  doc->Requery();
  // One column fewer than the 25 before, although two were marked, because the name stays.
  EXPECT_EQ(doc->m_nShowCount, 24);
  // "-" stands for a column without cells, while ";;" below is a shown column whose two cells are
  // empty.
  EXPECT_EQ(Column(doc, 5), "-");
  EXPECT_EQ(Column(doc, 4), "张三丰;李四;");
  EXPECT_EQ(Column(doc, 6), ";;");
}

TEST_F(UserBookWindow, SearchWithoutMatchesListsNone) {
  Customer("000001", 0, 1, "202601", "", "张三");
  CUserBookDoc* doc = Open("9", 1);
  ASSERT_TRUE(doc);
  EXPECT_EQ(Note(doc, "户数"), "共 0 户");
  EXPECT_EQ(Note(doc, "报表时间"), "2026年02月");
  // Counts filled cells instead of rows, so blank rows would not fail the test.
  int filled = 0;
  for (const auto& r : doc->m_Rows)
    for (const auto& c : r) filled += !c.empty();
  EXPECT_EQ(filled, 0);
}

}  // namespace
