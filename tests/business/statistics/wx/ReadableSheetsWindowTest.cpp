// The collection sheets and their period dialog with values as wide as
// their formats allow: every cell, column head and total of 电费收取明细表
// and 电费收取统计表 is shown whole, and each box of dialog 988 is as wide
// as the widest value it offers, in every mode.
#include <gtest/gtest.h>

#include <wx/combobox.h>

#include <memory>
#include <string>
#include <vector>

#include "business/billing/wx/DlDfDlgs.h"
#include "business/collection/wx/LateFeeDlg.h"
#include "business/collection/wx/YsBookDoc.h"
#include "business/collection/wx/YsBookOpenDlg.h"
#include "business/model/wx/SysParamDlg.h"
#include "business/model/wx/TariffDlg.h"
#include "business/statistics/wx/DfsqNotDoc.h"
#include "controls/wx/VyListPrint.h"
#include "forms/wx/CardPrintSetupDlg.h"
#include "business/model/wx/DlDataType.h"
#include "business/model/wx/VydlApp.h"
#include "business/statistics/wx/DfsqSheetDoc.h"
#include "business/statistics/wx/DfsqSumDoc.h"
#include "controls/wx/VyEdit.h"
#include "forms/wx/VyDocTemplate.h"
#include "platform/text/wx/WxText.h"
#include "shell/SignIn.h"
#include "tests/business/model/wx/DlWindowTestUtil.h"
#include "tests/business/statistics/StatsFixture.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/forms/wx/GridReadable.h"

namespace {

using vytest::Flush;

class SheetsApp : public CVydlApp {
 public:
  bool SignIn(const std::string&) override {
    return vytest::SignInYearFile(*this, {"1102", "1103", "1110"}, "104", "复核员");
  }
};

std::string Lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& t : v) s += t + "\n";
  return s;
}

class ReadableSheetsWindow : public vytest::DlAppWindowTest<SheetsApp> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartApp([] { InstallCollectionReports(); }));
    Flush();
    SetSettleParams();
    for (double& d : DlRecParams().m_dParams) d = 0;
    ex_ = std::make_unique<StatsExample>();
    ex_->Build(db(), [this](const std::string& op) { app_->m_session.SetSignIn("dld00012026", op); });
    app_->m_session.SetSignIn("dld00012026", "104");
    app_->m_session.LoadPermissions();
    // The widest of each format: twenty bytes of name, the longest invoice
    // and receipt numbers, amounts of millions.
    for (const std::string& ho : {ex_->H1, ex_->H2, ex_->H3}) {
      ASSERT_TRUE(db().ExecSQL("UPDATE UserInfo SET HA='华东电力设备制造公司' WHERE HO='" + ho + "'"));
      ASSERT_TRUE(db().ExecSQL("UPDATE DLDF SET FPO='0000000008',ZNO='0000000008',DLDF=DLDF+8888888,"
                               "BC1=BC1+8888888,ZN=888888.88 WHERE HO='" + ho + "'"));
    }
    Messages().Clear();
  }
  void TearDown() override {
    StopApp([] {
      SetDlDocumentClasses(DlDocument::CollectionDetail, {});
      SetDlDocumentClasses(DlDocument::CollectionSum, {});
    });
  }
  CVyDatabase& db() { return app_->m_session.m_db; }

  // Opens the entry through dialog 988 (the days of the example); what the
  // dialog showed narrower than its values goes to narrow_.
  template <class Doc>
  Doc* Open(const char* entry) {
    vytest::ModalWatcher watch([&](wxDialog* d) {
      auto* dlg = dynamic_cast<CYsBookOpenDlg*>(d);
      if (!dlg) return;
      dlg->m_firstMonth->SetSelection(4);
      dlg->m_lastMonth->SetSelection(4);
      for (wxComboBox* month : {dlg->m_firstMonth, dlg->m_lastMonth}) {
        wxCommandEvent e(wxEVT_COMBOBOX_CLOSEUP, month->GetId());
        e.SetEventObject(month);
        month->GetEventHandler()->ProcessEvent(e);
      }
      dlg->m_firstDay->SetSelection(9);
      dlg->m_lastDay->SetSelection(10);
      narrow_ += vytest::NarrowBoxes(dlg);
      if (std::getenv("VY_SHOTS")) SaveScreenshot(vy::Format("988-mode%d", dlg->m_nMode), dlg);
      vytest::Press(dlg, wxID_OK);
    });
    return vytest::OpenDoc<Doc>(*windows_, *app_, 2, entry);
  }

  std::string narrow_;
  std::unique_ptr<StatsExample> ex_;
};

TEST_F(ReadableSheetsWindow, CollectionSheetsAndTheirPeriodDialogShowEveryValueWhole) {
  for (const char* entry : {"电费收取明细表", "电费收取统计表"}) {
    CVyDoc* doc = entry == std::string("电费收取明细表") ? static_cast<CVyDoc*>(Open<CDfsqSheetDoc>(entry))
                                                        : static_cast<CVyDoc*>(Open<CDfsqSumDoc>(entry));
    ASSERT_TRUE(doc) << entry;
    auto* view = dynamic_cast<CForthView*>(doc->GetFirstView());
    ASSERT_TRUE(view && view->GetGridWindow());
    Flush();
    EXPECT_GT(doc->GetRowCount(), 0) << entry;
    EXPECT_EQ(Lines(vytest::CutGridTexts(*view)), "") << entry;
    if (std::getenv("VY_SHOTS"))
      SaveScreenshot(vy::Format("readable-%d", doc->m_nDocKind), view->GetGridWindow()->GetParent());
    view->GetFrame()->Close(true);
    Flush();
  }
  EXPECT_EQ(narrow_, "");
  // 预收款业务 opens the same dialog in mode 0.
  for (int mode : {0, 1, 2}) {
    CYsBookOpenDlg dlg(nullptr);
    dlg.m_nMode = mode;
    dlg.m_sFirst = "1227", dlg.m_sLast = "1231";
    dlg.InitDialog();
    EXPECT_EQ(vytest::NarrowBoxes(&dlg), "") << mode;
  }
}

// The dialogs of this program's modules that ask for codes, numbers, dates
// and choices: each box is as wide as the widest value it can show.
TEST_F(ReadableSheetsWindow, DialogBoxesAreAsWideAsTheirWidestValue) {
  ASSERT_TRUE(db().ExecSQL("INSERT INTO Depart(KNO,NA) VALUES('01','城区营业所')"));
  wxWindow* main = windows_->GetMainFrame();
  const std::vector<std::pair<const char*, std::function<CVyDlg*()>>> dialogs = {
      {"system parameters", [&] { return new CSysParamDlg(main); }},
      {"tariff", [&] { return new CElPriceDlg(main); }},
      {"prepayment book", [&] { return new CYsBookBookOpenDlg(main); }},
      {"late fee", [&] { return new CLateFeeDlg(main); }},
      {"arrears", [&] { return new CDfsqNotOpenDlg(main); }},
      {"charge search", [&] { return new CFindUserDlg(main); }},
      {"invoice number", [&] { return new CInvoiceNoDlg(main); }},
      {"collection date", [&] { return new CCollectDateDlg("20261227", main); }},
      {"list page setup", [&] { return new CVyListPageSetupDlg(main); }},
      {"card print setup", [&] { return new CVyCardPrintSetupDlg(main); }},
  };
  vytest::ExpectDialogsReadable(dialogs, [this] { Flush(); });
  EXPECT_TRUE(Messages().Shown().empty());
}

}  // namespace
