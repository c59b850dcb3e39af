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
#include "tests/business/model/wx/DlWindowTestUtil.h"
#include "tests/business/statistics/StatsFixture.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using vytest::Flush;

namespace {

// Drives the detail sheet, the upload command and one opening dialog inside a started application.
// SetUp installs the modules and builds the worked example in the session's database, and the test
// then opens entries by name. Dialogs are answered by handlers registered before the call that
// shows them, and message answers are queued in advance in the same way. TearDown empties the
// registrations again.
class DetailApp : public CVydlApp {
 public:
  bool SignIn(const std::string&) override { return vytest::SignInYearFile(*this, {"1013", "0062"}); }
};

// Does nothing unless VY_SHOTS is set; pending events are pumped first so that the picture shows a
// painted window.
void Shot(const std::string& name, wxWindow* w) {
  if (!std::getenv("VY_SHOTS")) return;
  PumpEvents();
  SaveScreenshot(name, w);
}

// Kind, value and month entry of the search dialog, then OK.
std::function<void(CFindUserDlg*)> Search(int kind, const std::string& value, const std::string& month) {
  // Captures by value, because the returned handler runs after the arguments of this call are
  // gone.
  return [=](CFindUserDlg* d) {
    d->m_kind->SetSelection(kind);
    d->m_value->ChangeValue(vy::ToWx(value));
    d->m_month->SetStringSelection(vy::ToWx(month));
    Shot("detail-search", d);
    vytest::Press(d, wxID_OK);
  };
}

class DetailWindow : public vytest::DlAppWindowTest<DetailApp> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartApp([] {
      InstallChargeDetailReport();
      InstallUploadSummary();
    }));
    // Needs the session that StartApp has opened, so it cannot come earlier.
    ex_ = BuildMayExample(app_->m_session, "102");
    // The search offers the months of the reading books.
    for (const char* mt : {"04", "05"})
      app_->m_session.m_db.ExecSQL(std::string("INSERT INTO CBBook(MT,BKO) VALUES('") + mt + "','01001')");
    Flush();
    // Drops messages raised during the set-up, so that the test compares only its own.
    Messages().Clear();
  }
  void TearDown() override {
    StopApp([] {
      SetDlDocumentClasses(DlDocument::ChargeDetail, {});
      SetDlSetupAction(43127, {});
      // The hook set in the test refers to locals of the test body, so it must not outlive it.
      SetUploadPathDialog({});
    });
  }

  CDldfSheetDoc* Open() { return vytest::OpenDoc<CDldfSheetDoc>(*windows_, *app_, 1, "电量电费明细表"); }
  static std::string Column(CVyDoc* doc, int code) { return vytest::ColumnCells(doc, code); }
  std::string PrintAndClose(CVyDoc* doc, const std::string& name) {
    return vytest::PrintAndClose(doc, name, [&] { Shot(name, windows_->GetMainFrame()); });
  }

  std::unique_ptr<StatsExample> ex_;
};

// Each block keeps its own handler, so the second search is answered by the customer conditions
// and not by those of the book.
TEST_F(DetailWindow, SearchPrintAndUpload) {
  LogToStderr();
  {
    vytest::EachShowing<CFindUserDlg> steps({Search(2, "01001", "05 月")});
    CDldfSheetDoc* doc = Open();
    ASSERT_TRUE(doc);
    // The month entry "05 月" arrives as the bare digits "05".
    EXPECT_EQ(doc->QueryParams(), (std::vector<std::string>{"2", "01001", "05"}));
    const std::string names = Column(doc, 5);
    // The order of the two customers within the book is left open, so both orders pass.
    EXPECT_TRUE(names == "户" + ex_->H1 + ";户" + ex_->H2 + ";" || names == "户" + ex_->H2 + ";户" + ex_->H1 + ";")
        << names;
    // Closes the document's window, so the column has to be read before this.
    const std::string words = PrintAndClose(doc, "detail-book");
    for (const char* w : {"电量电费明细表", "2026年05月", "合计：2票", "200", "100.00"})
      EXPECT_NE(words.find(w), std::string::npos) << w;
  }
  {
    vytest::EachShowing<CFindUserDlg> steps({Search(0, ex_->H4, "")});
    CDldfSheetDoc* doc = Open();
    ASSERT_TRUE(doc);
    // With no month given, the one customer yields a row for April and one for May.
    EXPECT_EQ(Column(doc, 171), "04.15;05.15;");
    const std::string words = PrintAndClose(doc, "detail-customer");
    for (const char* w : {"合计：2票", "75.00"}) EXPECT_NE(words.find(w), std::string::npos) << w;
  }

  // The settings command writes the file chosen in its dialog.
  const std::string path = dir_->data() + "/upload.dldrpt";
  std::string offered;
  // Stands in for the file dialog: it records what was offered, sets the path and returns true as
  // if the user had accepted.
  SetUploadPathDialog([&](const std::string& folder, const std::string& name, const std::string& filter,
                          const std::string& ext, std::string& out) {
    offered = folder + "|" + name + "|" + filter + "|" + ext;
    out = path;
    return true;
  });
  // The success message appears inside the command, so its answer must be queued first.
  Messages().Push(vy::ui::Answer::Ok);
  EXPECT_TRUE(RunDlSetupCommand(43127));
  // The filter contains bars itself: its closing two and the separator make the three before the
  // extension.
  EXPECT_EQ(offered, "|" + CUploadSummary::DefaultName("") + "|用电营业管理数据汇总文件(*.dldrpt)|*.dldrpt|||dldrpt");
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"已成功地生成上报数据文件：" + path + "！"}));
  EXPECT_TRUE(std::ifstream(vy::NativePath(path)).good());

  // The opening dialog of the pre-summed statistics refuses no month and
  // gives the month and office back.
  Messages().Clear();
  Messages().Push(vy::ui::Answer::Ok);
  CDlReportOpenDlg dlg("", "01", windows_->GetMainFrame());
  // A single handler covers both attempts: the refused OK leaves the dialog open, and the handler
  // goes on to choose index 4, which is month "05".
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
