// 户号维护 through its 设置 command: the information shown, a renumbering
// from the typed first number and a refused one.
#include <gtest/gtest.h>

#include <wx/app.h>

#include "business/customers/wx/HoMaintainDlg.h"
#include "business/model/DlModules.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/wx/WxText.h"
#include "tests/business/model/BusinessFixture.h"
#include "tests/controls/wx/VyDlgTestUtil.h"

namespace {

class HoMaintainWindow : public BusinessTest {};

TEST_F(HoMaintainWindow, CommandShowsNumbersAndRenumbers) {
  InstallCustomerNumberMaintenance();
  // The command depends on right 0064: without it the command is disabled, so the right is granted
  // before it is run.
  SetRights({});
  EXPECT_FALSE(IsDlSetupCommandEnabled(44368));
  SetRights({"0064"});
  ASSERT_TRUE(IsDlSetupCommandEnabled(44368));
  // The numbers run from 5 to 9 with 6 and 8 unused, hence 3 customers and 2 empty numbers in the
  // first text.
  for (const char* ho : {"000005", "000007", "000009"}) AddCustomer(ho, "01001", 0, 1, "202601");
  AddCharge("000009", "01001", "202603", 10);

  std::vector<std::string> infos;
  vytest::ModalWatcher watch([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CHoMaintainDlg*>(d);
    if (!dlg) return;
    infos.push_back(vy::FromWx(dlg->m_info->GetValue()));
    // A first number that does not fill the length is refused.
    dlg->m_first->ChangeValue("3");
    // The refusal shows a message box, so its answer is queued before the button is pressed.
    Messages().Push(Ans::Ok);
    vytest::Press(dlg, 1244);
    infos.push_back(vy::FromWx(dlg->m_info->GetValue()));
    dlg->m_first->ChangeValue("000003");
    vytest::Press(dlg, 1244);
    infos.push_back(vy::FromWx(dlg->m_info->GetValue()));
    vytest::Press(dlg, wxID_CANCEL);
  });
  ASSERT_TRUE(RunDlSetupCommand(44368));
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0], "最小户号：000005\r\n\r\n最大户号：000009\r\n\r\n总 户 数：3\r\n\r\n空 户 数：2");
  EXPECT_EQ(infos[1], infos[0]);
  // Numbering on from 3 closes the gaps: 5, 7 and 9 become 3, 4 and 5.
  EXPECT_EQ(infos[2], "最小户号：000003\r\n\r\n最大户号：000005\r\n\r\n总 户 数：3\r\n\r\n空 户 数：0");
  ASSERT_EQ(Messages().Shown().size(), 1u);
  EXPECT_EQ(Messages().Shown()[0].text, "首户移至的新户号不正确！");
  // The charge entered for 000009 follows its customer to 000005, a number that the first customer
  // held before.
  EXPECT_EQ(Rows("DLDF", "HO"), "000005|\n");
}

}  // namespace
