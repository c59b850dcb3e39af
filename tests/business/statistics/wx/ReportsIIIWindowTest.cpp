// 电量电费明细表 in the program: it opens from its entry through the search
// dialog, by card book in a month and by one customer over all months, and
// prints to PDF; the settings command writes the upload summary file; the
// opening dialog of the statistics over the pre-summed tables.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/combobox.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "business/billing/wx/DlDfDlgs.h"
#include "business/model/DlModules.h"
#include "business/model/wx/DlDataType.h"
#include "business/model/wx/VydlApp.h"
#include "business/statistics/UploadSummary.h"
#include "business/statistics/wx/DldfSheetDoc.h"
#include "business/statistics/wx/DlReportDoc.h"
#include "business/statistics/wx/UploadSummaryCmd.h"
#include "common/VyDatabase.h"
#include "controls/wx/VyEdit.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "shell/SignIn.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/business/statistics/StatsFixture.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using vytest::Flush;

namespace {

class DetailApp : public CVydlApp {
 public:
  bool SignIn(const std::string&) override {
    CVyDatabase master;
    if (!master.OpenEx("DSN=MQIS") || !master.ExecSQL("Create Database dld00012026")) return false;
    CVySession& s = m_session;
    if (!s.m_db.OpenEx("DSN=MQIS;DATABASE=dld00012026")) return false;
    CreateSystemTables(&s.m_db);
    for (const char* code : {"1013", "0062"})
      s.m_db.ExecSQL(std::string("INSERT INTO PWR(OPNO,PWR) VALUES('102','") + code + "')");
    s.SetSignIn("dld00012026", "102");
    s.m_nYear = 2026;
    s.SetOperatorName("张三");
    return CompleteSignIn(*this);
  }
};

std::string PdfWords(const std::string& pdf) {
  const std::string text = pdf + ".txt";
  if (std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()) != 0) return std::string();
  std::ifstream in(text, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string words;
  for (char c : vy::Utf8ToGbk(s.str()))
    if (c != ' ') words += c;
  return words;
}

void Shot(const std::string& name, wxWindow* w) {
  if (!std::getenv("VY_SHOTS")) return;
  PumpEvents();
  SaveScreenshot(name, w);
}

// Kind, value and month entry of the search dialog, then OK.
std::function<void(CFindUserDlg*)> Search(int kind, const std::string& value, const std::string& month) {
  return [=](CFindUserDlg* d) {
    d->m_kind->SetSelection(kind);
    d->m_value->ChangeValue(vy::ToWx(value));
    d->m_month->SetStringSelection(vy::ToWx(month));
    Shot("detail-search", d);
    vytest::Press(d, wxID_OK);
  };
}

class DetailWindow : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    InstallChargeDetailReport();
    InstallUploadSummary();
    app_ = std::make_unique<DetailApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    app_->m_pWindows = windows_.get();
    ASSERT_TRUE(app_->InitInstance());
    SetSettleParams();
    for (double& d : DlRecParams().m_dParams) d = 0;
    ex_ = std::make_unique<StatsExample>();
    ex_->kMonth = vy::Format("%d05", DlSessionYear());
    ex_->Build(app_->m_session.m_db, [this](const std::string& op) { app_->m_session.SetSignIn("dld00012026", op); });
    app_->m_session.SetSignIn("dld00012026", "102");
    ex_->AddArrearsAndCheckMeters();
    // The search offers the months of the reading books.
    for (const char* mt : {"04", "05"})
      app_->m_session.m_db.ExecSQL(std::string("INSERT INTO CBBook(MT,BKO) VALUES('") + mt + "','01001')");
    Flush();
    Messages().Clear();
  }
  void TearDown() override {
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    SetDlDocumentClasses(DlDocument::ChargeDetail, {});
    SetDlSetupAction(43127, {});
    SetUploadPathDialog({});
    dir_.reset();
    vy::reg::Reload();
  }

  CDldfSheetDoc* Open() {
    windows_->GetMainFrame()->GetTemplateBox()->SelectModule(1);
    auto* list = dynamic_cast<CFormDataType*>(app_->GetModuleAt(1))->GetTemplateList();
    long row = -1;
    for (long i = 0; i < list->GetItemCount(); ++i)
      if (list->GetItemString(i, 0) == "电量电费明细表") row = i;
    EXPECT_GE(row, 0);
    const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, i == row ? both : 0, both);
    wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    e.SetEventObject(list);
    e.m_itemIndex = row;
    list->GetEventHandler()->ProcessEvent(e);
    Flush();
    for (wxDocument* doc : GetVyDocManager()->GetDocumentsVector())
      if (auto* d = dynamic_cast<CDldfSheetDoc*>(doc)) return d;
    return nullptr;
  }
  static std::string Column(CVyDoc* doc, int code) {
    const int p = doc->FindColumn(code);
    std::string out;
    if (p < 0) return "-";
    for (const auto& r : doc->m_Rows) out += r[size_t(p)] + ";";
    return out;
  }
  std::string PrintAndClose(CVyDoc* doc, const std::string& name) {
    auto* view = dynamic_cast<CForthView*>(doc->GetFirstView());
    EXPECT_TRUE(view && view->GetGridWindow());
    if (!view || !view->GetGridWindow()) return std::string();
    view->GetGridWindow()->GetParent()->SetSize(1100, 500);
    Flush();
    Shot(name, windows_->GetMainFrame());
    const std::string pdf = vy::test::TempDir() + "/" + name + ".pdf";
    EXPECT_TRUE(view->PrintToPdf(pdf));
    if (const char* shots = std::getenv("VY_SHOTS")) std::system(("cp '" + pdf + "' '" + shots + "/'").c_str());
    view->GetFrame()->Close(true);
    Flush();
    return PdfWords(pdf);
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<StatsExample> ex_;
  std::unique_ptr<DetailApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
};

TEST_F(DetailWindow, SearchPrintAndUpload) {
  LogToStderr();
  {
    vytest::EachShowing<CFindUserDlg> steps({Search(2, "01001", "05 月")});
    CDldfSheetDoc* doc = Open();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->QueryParams(), (std::vector<std::string>{"2", "01001", "05"}));
    const std::string names = Column(doc, 5);
    EXPECT_TRUE(names == "户" + ex_->H1 + ";户" + ex_->H2 + ";" || names == "户" + ex_->H2 + ";户" + ex_->H1 + ";")
        << names;
    const std::string words = PrintAndClose(doc, "detail-book");
    for (const char* w : {"电量电费明细表", "2026年05月", "合计：2票", "200", "100.00"})
      EXPECT_NE(words.find(w), std::string::npos) << w;
  }
  {
    vytest::EachShowing<CFindUserDlg> steps({Search(0, ex_->H4, "")});
    CDldfSheetDoc* doc = Open();
    ASSERT_TRUE(doc);
    EXPECT_EQ(Column(doc, 171), "04.15;05.15;");
    const std::string words = PrintAndClose(doc, "detail-customer");
    for (const char* w : {"合计：2票", "75.00"}) EXPECT_NE(words.find(w), std::string::npos) << w;
  }

  // The settings command writes the file chosen in its dialog.
  const std::string path = dir_->data() + "/upload.dldrpt";
  std::string offered;
  SetUploadPathDialog([&](const std::string& folder, const std::string& name, const std::string& filter,
                          const std::string& ext, std::string& out) {
    offered = folder + "|" + name + "|" + filter + "|" + ext;
    out = path;
    return true;
  });
  Messages().Push(vy::ui::Answer::Ok);
  EXPECT_TRUE(RunDlSetupCommand(43127));
  EXPECT_EQ(offered, "|" + CUploadSummary::DefaultName("") + "|用电营业管理数据汇总文件(*.dldrpt)|*.dldrpt|||dldrpt");
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"已成功地生成上报数据文件：" + path + "！"}));
  EXPECT_TRUE(std::ifstream(vy::NativePath(path)).good());

  // The opening dialog of the pre-summed statistics refuses no month and
  // gives the month and office back.
  Messages().Clear();
  Messages().Push(vy::ui::Answer::Ok);
  CDlReportOpenDlg dlg("", "01", windows_->GetMainFrame());
  vytest::EachShowing<CDlReportOpenDlg> steps({[](CDlReportOpenDlg* d) {
    vytest::Press(d, wxID_OK);
    d->m_month->SetSelection(4);
    Shot("presummed-dialog", d);
    vytest::Press(d, wxID_OK);
  }});
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"未选择有效月份！"}));
  EXPECT_EQ(dlg.m_sMonth + "|" + dlg.m_sOffice, "05|01");
}

}  // namespace
