// The late-fee and bank-export dialogs as the office meets them: through
// the 1111 entry and the 44355 command.
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/filepicker.h>

#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "business/collection/wx/ExportBankDataDlg.h"
#include "business/collection/wx/LateFeeDlg.h"
#include "business/collection/wx/YsBookItemDlg.h"
#include "business/model/DlModules.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/wx/WxText.h"
#include "tests/business/collection/SettleFixture.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/support/BoxesReadable.h"
#include "tests/support/TestSupport.h"

namespace {

using vy::test::Messages;
using Ans = vy::ui::Answer;

// Runs the collection's dialogs against seeded tables and compares the texts a clerk would read in
// them. A test seeds its rows and installs the entry or command, then sets a ModalWatcher before
// opening, because the modal loop holds the test until the dialog ends. Inside that loop the
// watcher fills the boxes, presses OK, gathers titles, values and refusals in a list, and ends the
// dialog; the list is compared afterwards. The width test builds its dialogs without a modal loop.
class CollectionDialogs : public SettleTest {};

TEST_F(CollectionDialogs, LateFeeEntryCompletesTheEntriesStoresAndStaysOpen) {
  const std::string ho = vy::Format("%0*d", DlIntParam(6), 2);
  // The last argument sets the two customers apart: the one made with 0 is refused as a counter
  // customer, the one made with 2 may take a late fee here.
  Customer(ho, "J2", "01001", 2);
  Customer(vy::Format("%0*d", DlIntParam(6), 1), "J1", "01001", 0);
  Record(ho, "J2", vy::Format("%04d03", DlSessionYear()), 100, {100});
  // Settles the month the way a counter payment leaves it, with a cashier in OPNO2 and a day in
  // T2.
  Exec("UPDATE DLDF SET OPNO2='101',T2='20260320'");
  InstallLateFeeEntry();
  ASSERT_TRUE(GetDlEditor(207, 0));
  std::vector<std::string> seen;
  vytest::ModalWatcher watch([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CLateFeeDlg*>(d);
    if (!dlg) return;
    seen.push_back(vy::FromWx(dlg->GetTitle()));
    // ChangeValue sends no text event, so the completion is called by hand; 3 becomes the session
    // year followed by 03.
    dlg->m_month->ChangeValue("3");
    dlg->NormalizeMonth();
    dlg->m_number->ChangeValue("1");
    dlg->NormalizeNumber();
    dlg->m_fee->ChangeValue("5");
    // The answer is queued before the press, since the refusal's message box opens inside it.
    Messages().Push(Ans::Ok);
    vytest::Press(d, wxID_OK);  // a counter customer
    seen.push_back(Messages().Texts().back());
    dlg->m_number->ChangeValue("2");
    dlg->NormalizeNumber();
    seen.push_back(dlg->m_month->CurrentText() + "|" + dlg->m_number->CurrentText() + "|" + dlg->m_name->CurrentText());
    vytest::Press(d, wxID_OK);
    // Storing empties number, name and fee but keeps the month, ready for the next customer.
    seen.push_back(dlg->m_month->CurrentText() + "|" + dlg->m_number->CurrentText() + "|" + dlg->m_name->CurrentText() +
                   "|" + dlg->m_fee->CurrentText() + (d->IsModal() ? "|open" : "|closed"));
    d->EndModal(wxID_CANCEL);
  });
  (*GetDlEditor(207, 0))();
  const std::string month = vy::Format("%04d03", DlSessionYear());
  EXPECT_EQ(seen, (std::vector<std::string>{"输入违约金", "坐收用户不能在此录入违约金！",
                                            month + "|" + ho + "|户" + ho, month + "|||" + "|open"}));
  // A fee of 5 typed once brings ZN and SZN together to 10.
  EXPECT_EQ(Num("SELECT ZN+SZN FROM DLDF WHERE HO='" + ho + "'"), 10);
}

TEST_F(CollectionDialogs, BankExportRefusesAMissingBankAndRenamesForTheMonth) {
  SetRights({"0060"});
  InstallBankExport();
  const std::string folder = vy::test::TempDir();
  std::vector<std::string> seen;
  vytest::ModalWatcher watch([&](wxDialog* d) {
    auto* dlg = dynamic_cast<CExportBankDataDlg*>(d);
    if (!dlg) return;
    seen.push_back(vy::FromWx(dlg->GetTitle()) + "|" + vy::FromWx(dlg->FindWindow(wxID_OK)->GetLabel()));
    dlg->m_file->SetPath(vy::ToWx(folder + "/bankdata01.txt"));
    // Selections count from 0, so 4 is the fifth entry, May, and the file name's 01 turns into 05.
    // Selecting from code raises no event, hence the direct OnMonthCloseUp.
    dlg->m_month->SetSelection(4);
    dlg->OnMonthCloseUp();
    seen.push_back(vy::FromWx(dlg->m_file->GetPath()).substr(folder.size()));
    Messages().Push(Ans::Ok);
    vytest::Press(d, wxID_OK);  // no bank in the table
    seen.push_back(Messages().Texts().back() + (d->IsModal() ? "|open" : "|closed"));
    d->EndModal(wxID_CANCEL);
  });
  ASSERT_TRUE(RunDlSetupCommand(44355));
  EXPECT_EQ(seen, (std::vector<std::string>{"卸出银行托收用户数据|&O.卸出", "/BankData05.txt", "未选择托收银行！|open"}));
}

// Each list and each box of codes, numbers and dates of the collection's
// dialogs is as wide as the widest value it can show: a bank of the
// longest name among them.
TEST_F(CollectionDialogs, BoxesAreAsWideAsTheirWidestValue) {
  Exec("INSERT INTO GlBank(KNO,NA) VALUES('05','中国工商银行南京分行营业部')");
  Exec("INSERT INTO GlBank(KNO,NA) VALUES('06','农行')");
  const std::vector<std::pair<const char*, std::function<CVyDlg*()>>> dialogs = {
      {"late fee", [] { return new CLateFeeDlg(nullptr); }},
      {"bank export", [] { return new CExportBankDataDlg("bankdata01.txt", nullptr); }},
      {"new prepayment", [] { return new CYsBookItemDlg(nullptr, true); }},
      {"prepayment", [] { return new CYsBookItemDlg(nullptr, false); }},
  };
  for (const auto& [what, make] : dialogs) {
    CVyDlg* dlg = make();
    // ShowModal would do this; without it the dialog must be initialised by hand before its boxes
    // are measured.
    dlg->InitDialog();
    EXPECT_EQ(vytest::NarrowBoxes(dlg), "") << what;
    dlg->Destroy();
  }
}

}  // namespace
