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
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;

namespace {

class BookApp : public CVydlApp {
 public:
  bool SignIn(const std::string&) override {
    CVyDatabase master;
    if (!master.OpenEx("DSN=MQIS") || !master.ExecSQL("Create Database dld00012026")) return false;
    CVySession& s = m_session;
    if (!s.m_db.OpenEx("DSN=MQIS;DATABASE=dld00012026")) return false;
    CreateSystemTables(&s.m_db);
    s.m_db.ExecSQL("INSERT INTO PWR(OPNO,PWR) VALUES('102','0911')");
    s.SetSignIn("dld00012026", "102");
    s.m_nYear = 2026;
    s.SetOperatorName("张三");
    return CompleteSignIn(*this);
  }
};

using vytest::Flush;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class UserBookWindow : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    InstallCustomerBook();
    app_ = std::make_unique<BookApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    app_->m_pWindows = windows_.get();
    ASSERT_TRUE(app_->InitInstance());
    Flush();
    Messages().Clear();
  }
  void TearDown() override {
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    SetDlDocumentClasses(DlDocument::CustomerBook, {});
    dir_.reset();
    vy::reg::Reload();
  }
  CVyDatabase& db() { return app_->m_session.m_db; }
  void Exec(const std::string& sql) { ASSERT_TRUE(db().ExecSQL(sql)) << sql; }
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
    vytest::ModalWatcher watch([&](wxDialog* d) {
      auto* dlg = dynamic_cast<CFindUserInfoDlg*>(d);
      if (!dlg) return;
      offered_ = vy::Format("%d:%d:", dlg->m_kind->GetSelection(), dlg->m_month->GetSelection()) +
                 dlg->m_value->CurrentText() + (dlg->m_month->IsShown() ? " month" : "");
      dlg->m_kind->SetSelection(0);
      dlg->OnKindChanged();
      dlg->m_value->ChangeValue(vy::ToWx(value));
      dlg->m_month->SetSelection(month);
      dlg->m_states[0]->SetValue(true);
      vytest::Press(dlg, wxID_OK);
    });
    windows_->GetMainFrame()->GetTemplateBox()->SelectModule(0);
    auto* list = dynamic_cast<CFormDataType*>(app_->GetModuleAt(0))->GetTemplateList();
    long row = -1;
    for (long i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItemString(i, 0) == "用户明细表") row = i;
    EXPECT_GE(row, 0);
    const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, i == row ? both : 0, both);
    wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    e.SetEventObject(list);
    e.m_itemIndex = row;
    list->GetEventHandler()->ProcessEvent(e);
    Flush();
    for (wxDocument* doc : GetVyDocManager()->GetDocumentsVector())
      if (auto* u = wxDynamicCast(doc, CUserBookDoc)) return u;
    return nullptr;
  }
  static std::string Note(CUserBookDoc* doc, const char* name) {
    CVyFormHeadNote note;
    note.sNote = name;
    dynamic_cast<CUserBookView*>(doc->GetFirstView())->GetNoteValue(note);
    return note.sWords;
  }
  static std::string Column(CUserBookDoc* doc, int code) {
    const int p = doc->FindColumn(code);
    std::string out;
    if (p < 0) return "-";
    for (const auto& r : doc->m_Rows) out += r[size_t(p)] + ";";
    return out;
  }

  std::string offered_;
  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<BookApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
};

TEST_F(UserBookWindow, ListsPrintsAndSavesTheVersionsOfAMonth) {
  Customer("000001", 0, 6, "202601", "202603", "张三");
  Customer("000001", 1, 1, "202604", "", "张三丰");
  Customer("000002", 0, 1, "202601", "", "李四");
  Customer("000002", 1, 0, "", "", "李四改");
  Customer("000003", 0, 7, "202601", "202602", "王五");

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
  if (std::getenv("VY_SHOTS")) SaveScreenshot("user-book", view->GetGridWindow()->GetParent());
  const std::string pdf = vy::test::TempDir() + "/userbook.pdf";
  ASSERT_TRUE(view->PrintToPdf(pdf));
  const std::string text = vy::test::TempDir() + "/userbook.txt";
  ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
  // The PDF's text comes back without the spaces between characters.
  std::string words;
  for (char c : vy::Utf8ToGbk(ReadAll(text)))
    if (c != ' ') words += c;
  for (const char* w : {"用户明细表", "共2户", "2026年05月", "张三丰", "李四", "户名"})
    EXPECT_NE(words.find(w), std::string::npos) << w;

  std::string file, reason;
  BuildTextOutput(*doc, std::vector<bool>(size_t(TextColumnCount(*doc)), true), nullptr, &file);
  const std::string saved = vy::test::TempDir() + "/userbook-rows.txt";
  ASSERT_TRUE(WriteTextFile(saved, file, &reason)) << reason;
  const std::string rows = ReadAll(saved);
  EXPECT_NE(rows.find("000002"), std::string::npos);
  EXPECT_NE(rows.find("张三丰"), std::string::npos);
  EXPECT_EQ(rows.find("李四改"), std::string::npos);

  // Address and name hidden in the stored form: the address loses its
  // cells, the name is shown all the same.
  for (CVyFormFormula& f : doc->m_FormDef.m_Formulas)
    if (f.nType % 100 == 4 || f.nType % 100 == 5) f.nType %= 100;
  ASSERT_TRUE(doc->m_FormDef.Store(nullptr, true));
  doc->BuildForm();
  doc->Requery();
  EXPECT_EQ(doc->m_nShowCount, 24);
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
  int filled = 0;
  for (const auto& r : doc->m_Rows)
    for (const auto& c : r) filled += !c.empty();
  EXPECT_EQ(filled, 0);
}

}  // namespace
