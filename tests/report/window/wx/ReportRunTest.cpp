// The edit states, the print order and the commands of the menu "填制(R)"
// in a report window: formulas typed under F4, a month sub table
// calculated with F5 (paused and corrected), audited with F7, summed with
// F8 over three account sets, the variables, passwords and the calculator,
// each through the frame's commands as the menu and the keys send them.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <memory>

#include "common/VyDatabase.h"
#include "controls/wx/VyCalcDlg.h"
#include "controls/wx/VyEdit.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "report/sheet/BbDataType.h"
#include "report/sheet/ReportForms.h"
#include "report/sheet/ReportPassword.h"
#include "report/sheet/SheetReader.h"
#include "report/sheet/wx/VybbDialogs.h"
#include "report/sheet/wx/VybbRunDlgs.h"
#include "report/sheet/wx/VybbTree.h"
#include "report/window/wx/VybbIds.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/formulas/ReportSheets.h"
#include "shell/formulas/wx/VyVarListDlg.h"
#include "shell/wx/StandInModules.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/report/sheet/SheetSamples.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace rptid;
using vy::ui::Answer;
using vytest::Flush;
using vytest::Press;

class TestApp : public CStandInVydlApp {
 public:
  void RegisterModules() override {
    RegisterStandInFormModules();
    (new CBbDataType)->Register();
  }
  bool SignIn(const std::string&) override { return true; }
};

constexpr int kUndo = 57643;

void SaveShot(CVybbView* pane, const std::string& name) {
  const char* dir = std::getenv("VY_SHOT_DIR");
  if (!dir) return;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const wxSize size = pane->GetClientSize();
  wxBitmap bmp(size, 24);
  {
    wxMemoryDC dc(bmp);
    pane->OnDraw(dc, size);
  }
  bmp.ConvertToImage().SaveFile(std::string(dir) + "/" + name, wxBITMAP_TYPE_PNG);
}

// A dialog as it shows on the screen.
void SaveDialogShot(wxWindow* d, const std::string& name) {
  const char* dir = std::getenv("VY_SHOT_DIR");
  if (!dir) return;
  setenv("VY_SHOTS", dir, 1);
  d->Refresh();
  SaveScreenshot(name, d);
}

void Command(wxWindow* f, int id) {
  wxCommandEvent e(wxEVT_MENU, vyid::ToMenuId(id));
  e.SetEventObject(f);
  f->GetEventHandler()->ProcessEvent(e);
}
// Enabled and checked, as the update handlers say.
std::pair<bool, bool> State(wxWindow* f, int id) {
  wxUpdateUIEvent e(vyid::ToMenuId(id));
  e.SetEventObject(f);
  f->GetEventHandler()->ProcessEvent(e);
  return {e.GetSetEnabled() ? e.GetEnabled() : true, e.GetSetChecked() && e.GetChecked()};
}
void Click(CVybbView* p, int col, int row) {
  const VyPixRect r = p->GetCellRect(col, row);
  for (wxEventType t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
    wxMouseEvent e(t);
    e.m_x = (r.l + r.r) / 2, e.m_y = (r.t + r.b) / 2;
    e.m_leftDown = t == wxEVT_LEFT_DOWN;
    e.SetEventObject(p);
    p->GetEventHandler()->ProcessEvent(e);
  }
}
// Typed into a cell through the keyboard's character events.
void TypeInto(CVybbView* p, int col, int row, const char* gbk) {
  Click(p, col, row);
  for (wxUniChar c : vy::ToWx(gbk)) vytest::SendKey(p, wxEVT_CHAR, 0, 0, nullptr, wxChar(c.GetValue()));
}
void Tick(wxWindow* dlg, int id) {
  wxCommandEvent e(wxEVT_CHECKBOX, id);
  e.SetEventObject(dlg->FindWindow(id));
  dlg->FindWindow(id)->GetEventHandler()->ProcessEvent(e);
}
std::string Label(wxWindow* dlg, int id) { return vy::FromWx(dlg->FindWindow(id)->GetLabel()); }

// Report 1 "月报" of 3 x 3 cells in the signed-in year file dld00012005,
// its month sub table 1 there and in dld00022005 (0003 has no year file).
class ReportRun : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    InstallReportWindows();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    app_ = std::make_unique<TestApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    app_->m_pWindows = windows_.get();
    InstallReportModuleWindows();
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    for (const char* d : {"dld00012005", "dld00022005"}) ASSERT_TRUE(master.ExecSQL(std::string("Create Database ") + d));
    master.Close();
    app_->m_connect.m_sDataSource = "MQIS";
    ASSERT_TRUE(db().OpenEx("DSN=MQIS;DATABASE=dld00012005"));
    ASSERT_TRUE(second_.OpenEx("DSN=MQIS;DATABASE=dld00022005"));
    app_->m_session.m_nYear = 2005;
    for (CVyDatabase* d : {&db(), &second_}) {
      app_->CreateSystemTables(d);
      ASSERT_TRUE(CBbDataType::CreateReportTables(d));
    }
    ASSERT_TRUE(app_->InitInstance());
    Flush();
    // The report's variables are the report module's defaults.
    for (CVyDatabase* d : {&db(), &second_}) {
      CVybbData m = vy::test::Blank(3, 3);
      m.sNa = "月报";
      m.arNumFmt.assign(9, {0, 2});
      m.arNumFmt[8] = {-1, 0};  // C3 holds a text
      m.varTable.m_nSoft = CBbDataType::kModuleIndex;
      m.varTable.m_nNo = 1;
      m.varTable.SetDefaults();
      ASSERT_TRUE(m.SaveReportToDb("", 1, "", false, d));
      ASSERT_TRUE(d->ExecSQL("Insert Into bbInfo7(nNo,sSubNo,sNa) Values(1,'','月报')"));
      CVybbData month = vy::test::Blank(3, 3);
      month.sTitle = "1月";
      month.arCellText = {d == &db() ? "5000" : "12340", "", "", "", "", "", "", d == &db() ? "7" : "3", "说明"};
      ASSERT_TRUE(month.SaveSubTableToDb("", 1, "1", true, d));
    }
    InstallReportSheetReader();
    module_ = dynamic_cast<CBbDataType*>(app_->GetModule(CBbDataType::kModuleIndex));
    ASSERT_TRUE(module_);
  }
  void TearDown() override {
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    SetReportSheetReader(nullptr);
    second_.Close();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    dir_.reset();
    CBbDataType::SetTemplateFactory(nullptr);
    CBbDataType::SetPageFactory(nullptr);
    CBbDataType::SetPageCommand(nullptr);
    CBbDataType::SetFileChooser(nullptr);
    vy::reg::Reload();
  }
  CVyDatabase& db() { return app_->m_session.m_db; }
  CVyMainFrm* frame() const { return windows_->GetMainFrame(); }
  CVybbChildFrm* child() const { return dynamic_cast<CVybbChildFrm*>(frame()->GetActiveChild()); }
  CVybbView* pane() const { return child()->Pane(); }
  // Opened from the report tree: the report ({"1"}) or its sub table.
  CVybbWxDoc* OpenFromTree(std::vector<std::string> path) {
    auto* tree = dynamic_cast<CVybbTree*>(module_->GetPage());
    if (!tree) return nullptr;
    tree->FillTree();
    tree->m_path = std::move(path);
    tree->SelectByPath(true);
    tree->OnItemOpen();
    Flush();
    if (!child()) return nullptr;
    frame()->SetSize(1000, 700);
    // The layout settles over a few turns of the loop.
    const wxLongLong end = wxGetLocalTimeMillis() + 150;
    while (wxGetLocalTimeMillis() < end) {
      wxYield();
      wxMilliSleep(5);
    }
    Flush();
    return child()->m_pDoc;
  }
  // The mother with fetch formulas typed under F4 and saved, then the
  // month sub table opened.
  CVybbWxDoc* TypeFormulasAndOpenTheMonth(const char* auditB1 = nullptr) {
    CVybbWxDoc* doc = OpenFromTree({"1"});
    if (!doc) return nullptr;
    EXPECT_FALSE(State(child(), ID_EDIT_SUB).first) << "F3 needs a sub table";
    EXPECT_FALSE(State(child(), ID_REPORT_CALC).first) << "a mother table offers no F5";
    Command(child(), ID_EDIT_FETCH);
    EXPECT_EQ(doc->m_nEditPart, 1);
    EXPECT_TRUE(State(child(), ID_EDIT_FETCH).second);
    const char* formulas[3][3] = {{"get(\"A1\")", "get(\"A1\")*2", "sum(\"A1:B1\")"},
                                  {"dirn()*10", "#y+get(\"B1\")", "get(\"A1\""},
                                  {"1:get(\"C2\")+1", "", "dir()"}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        if (*formulas[r][c]) TypeInto(pane(), c, r, formulas[r][c]);
    if (auditB1) {
      Command(child(), ID_EDIT_AUDIT);
      TypeInto(pane(), 1, 0, auditB1);
      TypeInto(pane(), 2, 0, "{合计}get(\"C1\")=get(\"A1\")+get(\"B1\")");
      TypeInto(pane(), 0, 1, "{格式}get(\"A1\"");
    }
    SaveShot(pane(), auditB1 ? "f4-audit-formulas.png" : "f4-formulas.png");
    EXPECT_TRUE(doc->DoFileSave());
    child()->Close();
    Flush();
    return OpenFromTree({"1", "1"});
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<TestApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
  CBbDataType* module_ = nullptr;
  CVyDatabase second_;
};

TEST_F(ReportRun, F5PausesAtAWrongFormulaTakesTheCorrectionAndOneUndoTakesItAllBack) {
  CVybbWxDoc* doc = TypeFormulasAndOpenTheMonth();
  ASSERT_TRUE(doc);
  ASSERT_TRUE(doc->m_bSubTable);
  EXPECT_EQ(doc->m_nEditPart, 3);
  EXPECT_EQ(doc->GetCellPart(0, 0, 3), "5000");
  EXPECT_EQ(doc->GetCellPart(2, 1, 1), "get(\"A1\"");
  EXPECT_TRUE(State(child(), ID_REPORT_CALC).first);
  EXPECT_TRUE(State(child(), ID_REPORT_SUM).first);
  // F5 is not offered while the audit formulas are edited, F7 not while
  // the fetch formulas are.
  Command(child(), ID_EDIT_AUDIT);
  EXPECT_FALSE(State(child(), ID_REPORT_CALC).first);
  EXPECT_TRUE(State(child(), ID_REPORT_AUDIT).first);
  Command(child(), ID_EDIT_FETCH);
  EXPECT_FALSE(State(child(), ID_REPORT_AUDIT).first);
  EXPECT_TRUE(State(child(), ID_REPORT_CALC).first);
  const CVybbData before = doc->m_data;
  const size_t steps = doc->m_undo.size();

  // Cancel after a complete run changes nothing.
  {
    vytest::ModalWatcher w([](wxDialog* d) {
      Press(d, vybbrun::IDC_RUN);
      Press(d, wxID_CANCEL);
    });
    Command(child(), ID_REPORT_CALC);
    EXPECT_EQ(w.Seen(), 1);
  }
  EXPECT_EQ(doc->m_data.arCellText, before.arCellText);
  EXPECT_EQ(doc->m_undo.size(), steps);

  // Paused at C2, corrected, run on (the second pass fills A3) and confirmed.
  std::string title, pausedAt, outcome;
  {
    vytest::ModalWatcher w([&](wxDialog* d) {
      title = vy::FromWx(d->GetTitle());
      Tick(d, vybbrun::IDC_PAUSE);
      Press(d, vybbrun::IDC_RUN);
      pausedAt = Label(d, vybbrun::IDC_CELL);
      outcome = Label(d, vybbrun::IDC_OUTCOME);
      SaveDialogShot(d, "f5-paused");
      dynamic_cast<wxTextCtrl*>(d->FindWindow(vybbrun::IDC_FORMULA))->ChangeValue(vy::ToWx("get(\"A1\")+3"));
      Press(d, vybbrun::IDC_RUN);
      EXPECT_EQ(Label(d, vybbrun::IDC_RUN), "&S.确认") << Label(d, vybbrun::IDC_CELL) << Label(d, vybbrun::IDC_OUTCOME);
      Press(d, Label(d, vybbrun::IDC_RUN) == "&S.确认" ? vybbrun::IDC_RUN : int(wxID_CANCEL));
    });
    Command(child(), ID_REPORT_CALC);
    EXPECT_EQ(w.Seen(), 1);
  }
  EXPECT_EQ(title, "报表计算：dld00012005\\1\\1");
  EXPECT_EQ(pausedAt, "C2");
  EXPECT_EQ(outcome, "函数无右括号！");
  EXPECT_EQ(doc->m_nEditPart, 3);
  const char* values[9] = {"5000", "10000", "15000", "10", "10001", "5003", "5004", "7", "dld00012005\\1\\1"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(doc->GetCellPart(i % 3, i / 3, 3), values[i]) << i;
  EXPECT_EQ(doc->GetCellPart(2, 1, 1), "get(\"A1\")+3");
  EXPECT_EQ(doc->GetCellPart(1, 2, 3), "7") << "a cell without formula keeps its value";
  ASSERT_EQ(doc->m_undo.size(), steps + 1);
  EXPECT_EQ(doc->m_undo.back().nKind, CVybbDoc::kCalc);
  EXPECT_TRUE(doc->IsModified());
  SaveShot(pane(), "f5-results.png");

  // One Ctrl+Z takes back values and formulas.
  Command(child(), kUndo);
  EXPECT_EQ(doc->m_data.arCellText, before.arCellText);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(ReportRun, F7ListsEachAuditedCellOnceAndF8SumsTheAccountSets) {
  CVybbWxDoc* doc = TypeFormulasAndOpenTheMonth("{两倍}get(\"B1\")=get(\"A1\")*3");
  ASSERT_TRUE(doc);
  // Calculated first, so the audit sees the results.
  {
    vytest::ModalWatcher w([](wxDialog* d) {
      for (int i = 0; i < 2; ++i) Press(d, vybbrun::IDC_RUN);
    });
    Command(child(), ID_REPORT_CALC);
  }
  ASSERT_EQ(doc->GetCellPart(2, 0, 3), "15000");
  const size_t steps = doc->m_undo.size();
  std::vector<std::vector<std::string>> rows;
  {
    vytest::ModalWatcher w([&rows](wxDialog* d) {
      Tick(d, vybbrun::IDC_AUDIT_PAUSE);
      // Stopped at A2's faulty formula twice: its row is replaced, not added.
      Press(d, vybbrun::IDC_AUDIT_RUN);
      Press(d, vybbrun::IDC_AUDIT_RUN);
      Tick(d, vybbrun::IDC_AUDIT_PAUSE);
      Press(d, vybbrun::IDC_AUDIT_RUN);
      EXPECT_EQ(Label(d, vybbrun::IDC_AUDIT_RUN), "&S.确认");
      auto* list = dynamic_cast<wxListCtrl*>(d->FindWindow(vybbrun::IDC_AUDIT_LIST));
      for (long i = 0; i < list->GetItemCount(); ++i) {
        std::vector<std::string> row;
        for (int c = 0; c < 3; ++c) row.push_back(vy::FromWx(list->GetItemText(i, c)));
        rows.push_back(row);
      }
      SaveDialogShot(d, "f7-audit");
      Press(d, vybbrun::IDC_AUDIT_RUN);
    });
    Command(child(), ID_REPORT_AUDIT);
    EXPECT_EQ(w.Seen(), 1);
  }
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"B1", "两倍", "错误!"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"C1", "合计", "正确!"}));
  EXPECT_EQ(rows[2][0], "A2");
  EXPECT_EQ(rows[2][1], "格式");
  EXPECT_EQ(rows[2][2].rfind("公式错误：", 0), 0u) << rows[2][2];
  EXPECT_EQ(doc->m_undo.size(), steps) << "the audit changed no cell";

  // F8: account sets 0001:0003 of 2005 (0003 has no year file), scaled by
  // a thousand to two decimals; the text cell C3 stays.
  {
    vytest::ModalWatcher w([](wxDialog* d) {
      auto* sum = dynamic_cast<CVybbSumDlg*>(d);
      ASSERT_TRUE(sum);
      dynamic_cast<wxTextCtrl*>(d->FindWindow(vybbrun::IDC_SUM_TEXT))
          ->ChangeValue(vy::ToWx("开始\r\n  账套号 0001:0003\r\n  年度 2005\r\n结束\r\n"));
      sum->OnGenerate();
      EXPECT_EQ(vy::FromWx(dynamic_cast<wxTextCtrl*>(d->FindWindow(vybbrun::IDC_SUM_TEXT))->GetValue()),
                "DLD00012005\\1\\1\r\nDLD00022005\\1\\1\r\n");
      for (int i = 0; i < 3; ++i) sum->OnScaleStep(true);
      SaveDialogShot(d, "f8-sources");
      Press(d, wxID_OK);
    });
    Command(child(), ID_REPORT_SUM);
    EXPECT_EQ(w.Seen(), 1);
  }
  EXPECT_TRUE(vy::test::Messages().Texts().empty());
  EXPECT_EQ(doc->GetCellPart(0, 0, 3), "17.34");
  EXPECT_EQ(doc->GetCellPart(1, 2, 3), "0.01");
  EXPECT_EQ(doc->GetCellPart(2, 0, 3), "") << "cleared: neither source has a value there";
  EXPECT_EQ(doc->GetCellPart(2, 2, 3), "dld00012005\\1\\1") << "a text cell stays";
  ASSERT_EQ(doc->m_undo.size(), steps + 1);
  EXPECT_EQ(doc->m_undo.back().nKind, CVybbDoc::kCellBlock);
  // The program is kept with its settings (一千倍, 2 decimals, cleared).
  EXPECT_EQ(doc->m_data.sFmtText.rfind("321\x1b", 0), 0u);
  EXPECT_NE(doc->m_data.sFmtText.find("0001:0003"), std::string::npos);
  EXPECT_EQ(doc->m_nChange[9], 1);
  SaveShot(pane(), "f8-results.png");
  // Undo gives the calculated values back; the program stays.
  Command(child(), kUndo);
  EXPECT_EQ(doc->GetCellPart(2, 0, 3), "15000");
  EXPECT_NE(doc->m_data.sFmtText.find("0001:0003"), std::string::npos);
  std::string shown;
  {
    vytest::ModalWatcher w([&shown](wxDialog* d) {
      shown = vy::FromWx(dynamic_cast<wxTextCtrl*>(d->FindWindow(vybbrun::IDC_SUM_TEXT))->GetValue());
      Press(d, wxID_CANCEL);
    });
    Command(child(), ID_REPORT_SUM);
  }
  EXPECT_NE(shown.find("0001:0003"), std::string::npos) << shown;
}

TEST_F(ReportRun, EditStatesPrintOrderVariablesPasswordsAndTheCalculator) {
  CVybbWxDoc* doc = OpenFromTree({"1", "1"});
  ASSERT_TRUE(doc);
  CVybbChildFrm* f = child();
  // Edit states: F2 and F3 through the keys' commands, checks follow.
  EXPECT_TRUE(State(f, ID_EDIT_SUB).second);
  Command(f, ID_EDIT_MOTHER);
  EXPECT_EQ(doc->m_nEditPart, 0);
  EXPECT_TRUE(State(f, ID_EDIT_MOTHER).second);
  EXPECT_FALSE(State(f, ID_EDIT_SUB).second);
  Command(f, ID_EDIT_SUB);
  EXPECT_EQ(doc->m_nEditPart, 3);

  // Print order: at most one of the two; neither is a change.
  Command(f, ID_COL_PRINT);
  Command(f, ID_ROW_PRINT);
  EXPECT_TRUE(doc->m_bRowPrint);
  EXPECT_FALSE(doc->m_bColPrint);
  EXPECT_TRUE(State(f, ID_ROW_PRINT).second);
  EXPECT_FALSE(State(f, ID_COL_PRINT).second);
  Command(f, ID_ROW_PRINT);
  EXPECT_FALSE(doc->m_bRowPrint || doc->m_bColPrint);
  EXPECT_FALSE(doc->IsModified());

  // Variables: confirming the same table changes nothing; an added
  // variable counts as a change of the other settings, without undo.
  {
    vytest::ModalWatcher w([](wxDialog* d) { Press(d, wxID_OK); });
    Command(f, ID_REPORT_VARS);
    EXPECT_EQ(w.Seen(), 1);
  }
  EXPECT_EQ(doc->m_nChange[8], 0);
  {
    vytest::ModalWatcher w([](wxDialog* d) {
      dynamic_cast<CVyVarListDlg*>(d)->GetList()->m_table.Add(CVyVarItem("#k9", "5", CVyVarItem::kNumber, "系数"));
      Press(d, wxID_OK);
    });
    Command(f, ID_REPORT_VARS);
  }
  EXPECT_EQ(doc->m_nChange[8], 1);
  EXPECT_TRUE(doc->m_undo.empty());
  ASSERT_GT(doc->m_data.varTable.GetSize(), 0);
  EXPECT_EQ(doc->m_data.varTable.GetAt(doc->m_data.varTable.GetSize() - 1).m_strVar, "#k9");

  // Passwords: confirmed unchanged, nothing; a new modify password taken
  // (the edits start empty, the old hash never shown).
  doc->m_nChange[8] = 0;
  doc->m_data.sReadPsd = StoredReportPassword("old1");
  const std::string hash = doc->m_data.sReadPsd;
  {
    vytest::EachShowing<CVybbSetPsdDlg> set({[](CVybbSetPsdDlg* d) { Press(d, vybbid::IDC_SET_CONFIRM); }});
    Command(f, ID_REPORT_PASSWORD);
    EXPECT_EQ(set.Done(), 1u);
  }
  EXPECT_EQ(doc->m_nChange[8], 0);
  {
    std::string shownRead = "x";
    vytest::EachShowing<CVybbSetPsdDlg> set({[&shownRead](CVybbSetPsdDlg* d) {
      shownRead = vy::FromWx(dynamic_cast<CVyEdit*>(d->FindWindow(vybbid::IDC_READ_PASSWORD))->GetValue());
      dynamic_cast<CVyEdit*>(d->FindWindow(vybbid::IDC_PASSWORD))->SetValue("New2");
      Press(d, vybbid::IDC_SET_CONFIRM);
    }});
    vytest::EachShowing<CVybbConfirmPsdDlg> confirm({[](CVybbConfirmPsdDlg* d) {
      dynamic_cast<CVyEdit*>(d->FindWindow(vybbid::IDC_PASSWORD))->SetValue("New2");
      Press(d, wxID_OK);
    }});
    vy::test::Messages().Push(Answer::Ok);  // "请牢记密码。..."
    Command(f, ID_REPORT_PASSWORD);
    EXPECT_EQ(confirm.Done(), 1u);
    EXPECT_EQ(shownRead, "");
  }
  EXPECT_EQ(doc->m_data.sWritePsd, "New2");
  EXPECT_EQ(doc->m_data.sReadPsd, hash);
  EXPECT_EQ(doc->m_nChange[8], 1);

  // F12 on the whole sheet (5000, 7, a text and empty cells): 5000+7
  // offered; the result goes into the current cell's edit part and Undo
  // takes it back.
  Click(pane(), 1, 2);
  CVybbData& d = doc->m_data;
  d.nSelMode = 2;
  d.rectSel = {0, 0, 2, 2};
  std::string expression;
  {
    vytest::ModalWatcher w([&expression](wxDialog* dlg) {
      expression = vy::FromWx(dynamic_cast<wxTextCtrl*>(dlg->FindWindow(vyid::IDC_CALC_EXPR))->GetValue());
      Press(dlg, vyid::IDC_CALC_SEND);
    });
    Command(f, ID_CALCULATOR);
    EXPECT_EQ(w.Seen(), 1);
  }
  EXPECT_EQ(expression, "5000+7");
  EXPECT_EQ(doc->GetCellPart(1, 2, 3), "5007");
  EXPECT_EQ(doc->m_undo.back().nKind, CVybbDoc::kTyping);
  Command(f, kUndo);
  EXPECT_EQ(doc->GetCellPart(1, 2, 3), "7");

  // Read-only: variables, passwords and the runs are greyed and refused.
  doc->m_bReadOnly = true;
  for (int id : {ID_REPORT_VARS, ID_REPORT_PASSWORD, ID_REPORT_CALC, ID_REPORT_AUDIT, ID_REPORT_SUM})
    EXPECT_FALSE(State(f, id).first) << id;
  EXPECT_TRUE(State(f, ID_EDIT_MOTHER).first);
  EXPECT_TRUE(State(f, ID_CALCULATOR).first);
  {
    vytest::ModalWatcher w([](wxDialog* dlg) { dlg->EndModal(wxID_CANCEL); });
    Command(f, ID_REPORT_CALC);
    Command(f, ID_REPORT_VARS);
    EXPECT_EQ(w.Seen(), 0);
  }
  doc->m_bReadOnly = false;
}

}  // namespace
