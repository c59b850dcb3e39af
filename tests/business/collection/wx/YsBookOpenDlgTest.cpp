// The report period dialog: what it selects from the values it is given,
// the day list after a month change, the bank rule by mode and its refusals.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/combobox.h>

#include "business/collection/wx/YsBookOpenDlg.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/wx/WxText.h"
#include "tests/business/model/BusinessFixture.h"
#include "tests/controls/wx/VyDlgTestUtil.h"

namespace {

// Fixture for driving the dialog by script: values go into its public members, a ModalWatcher
// callback works the controls while ShowModal blocks, and what it noted in seen is compared after
// the dialog has closed.
class YsBookOpenWindow : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    // Gives the operator list an entry for 102, which the first test expects to find selected as
    // "102 张三".
    Exec("INSERT INTO OPR(OPNO,NA) VALUES('102','张三')");
  }
  // SetSelection sends no event in wxWidgets, so the close-up event is sent by hand. ProcessEvent
  // runs the handlers before it returns, so the caller can read the updated controls on its next
  // line.
  static void CloseUp(wxComboBox* box, int selection) {
    box->SetSelection(selection);
    wxCommandEvent e(wxEVT_COMBOBOX_CLOSEUP, box->GetId());
    e.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(e);
  }
  // "-" stands for no selection, which keeps it apart from a selected blank entry: the expected
  // "|102 张三" means that m_opno has its blank entry selected.
  static std::string Sel(wxComboBox* box) {
    return box->GetSelection() == wxNOT_FOUND ? "-" : vy::FromWx(box->GetStringSelection());
  }
};

TEST_F(YsBookOpenWindow, PrepaymentBookPeriodAndOperators) {
  CYsBookOpenDlg dlg(nullptr);
  dlg.m_sFirst = "0105";
  dlg.m_sLast = "0130";
  dlg.m_sReviewer = "102";
  std::vector<std::string> seen;
  vytest::ModalWatcher watch([&](wxDialog* d) {
    if (d != &dlg) return;
    seen.push_back(vy::FromWx(dlg.GetTitle()));
    seen.push_back(Sel(dlg.m_firstMonth) + Sel(dlg.m_firstDay) + "-" + Sel(dlg.m_lastMonth) + Sel(dlg.m_lastDay));
    seen.push_back(Sel(dlg.m_opno) + "|" + Sel(dlg.m_reviewer));
    seen.push_back(std::string(dlg.m_modes->IsEnabled() ? "modes" : "-") + (dlg.m_bank->IsEnabled() ? "bank" : "-"));
    // Day 30 does not exist in the new month, so 0130 has to become 0228 and not keep its old day.
    CloseUp(dlg.m_lastMonth, 1);  // February of 2026: its last day
    seen.push_back(Sel(dlg.m_lastMonth) + Sel(dlg.m_lastDay));
    vytest::Press(d, wxID_OK);
  });
  ASSERT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_EQ(seen, (std::vector<std::string>{"预收款收支业务明细表", "0105-0130", "|102 张三", "--", "0228"}));
  EXPECT_EQ(dlg.m_sFirst + dlg.m_sLast + dlg.m_sOpno + "/" + dlg.m_sReviewer, "01050228/102");
}

TEST_F(YsBookOpenWindow, CollectionModesAskTheBankOnlyForBankCollectionAndRefuseAMissingDay) {
  CYsBookOpenDlg dlg(nullptr);
  dlg.m_nMode = 1;
  dlg.m_nModeIndex = 0;
  dlg.m_sFirst = "0301";
  dlg.m_sLast = "0331";
  std::vector<std::string> seen;
  vytest::ModalWatcher watch([&](wxDialog* d) {
    if (d != &dlg) return;
    seen.push_back(vy::FromWx(dlg.GetTitle()));
    seen.push_back(std::string(dlg.m_modes->IsEnabled() ? "modes" : "-") + (dlg.m_bank->IsEnabled() ? "bank" : "-"));
    // Entry 0 left the bank disabled; entry 3 must enable it as soon as the list closes.
    CloseUp(dlg.m_modes, 3);
    seen.push_back(dlg.m_bank->IsEnabled() ? "bank" : "-");
    // With the bank filled in, the missing last day is what remains to be refused.
    dlg.m_bank->ChangeValue("01");
    dlg.m_lastDay->SetSelection(wxNOT_FOUND);
    // The answer is queued before the press because the refusal is shown while OK is being
    // handled.
    Messages().Push(Ans::Ok);
    vytest::Press(d, wxID_OK);
    seen.push_back(d->IsModal() ? "open" : "closed");
    // Index 30 is day 31, as the list starts at day 1; the same dialog then accepts OK and gives
    // 0331.
    dlg.m_lastDay->SetSelection(30);
    vytest::Press(d, wxID_OK);
  });
  ASSERT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_EQ(seen, (std::vector<std::string>{"打开电费收取明细表", "modes-", "bank", "open"}));
  ASSERT_EQ(Messages().Shown().size(), 1u);
  EXPECT_EQ(Messages().Shown()[0].text, "未选择终止日期！");
  EXPECT_EQ(dlg.m_nModeIndex, 3);
  EXPECT_EQ(dlg.m_sBank + dlg.m_sFirst + dlg.m_sLast, "0103010331");
}

}  // namespace
