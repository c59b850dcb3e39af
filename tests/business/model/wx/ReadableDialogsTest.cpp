// The code-table and parameter dialogs with values as wide as their formats
// allow: each list and each box of codes, numbers and dates is as wide as
// the widest value it can show.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "business/model/DlCodeTables.h"
#include "business/model/DlParamTables.h"
#include "business/model/wx/CodeTableDlg.h"
#include "business/model/wx/ElnetDlg.h"
#include "business/model/wx/ElnetDoc.h"
#include "business/model/wx/KBookDlg.h"
#include "business/model/wx/ParamTableDlg.h"
#include "business/model/wx/SysParamDlg.h"
#include "business/model/wx/TariffDlg.h"
#include "business/model/wx/VersionDlg.h"
#include "tests/business/model/BusinessFixture.h"
#include "platform/text/Gbk.h"
#include "tests/support/BoxesReadable.h"

namespace {

// Fills the code tables with long names, since a box is only tested if the table behind it offers
// a wide value.
class ReadableDialogs : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    // Names of twenty bytes and more in the tables the dialogs offer.
    Exec("INSERT INTO Depart(KNO,NA) VALUES('01','城区营业所城区营业所')");
    Exec("INSERT INTO UserClass(KNO,NA) VALUES('01','城乡居民生活用电')");
    Exec("INSERT INTO GlBank(KNO,NA) VALUES('05','中国工商银行南京分行营业部')");
    Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('01','城镇居民生活用电')");
    Exec("INSERT INTO KBook(KNO,NA) VALUES('01001','城区一本城区一本城区')");
    Exec("INSERT INTO Elnet(T,KNO,NA) VALUES('202601','01','城东变电站')");
    // Code 0101 lies under 01, which gives the network dialogs a parent on each level used below.
    Exec("INSERT INTO Elnet(T,KNO,NA) VALUES('202601','0101','城东一号线城东一号线')");
    Exec("INSERT INTO Byq(KNO,NA) VALUES('01','S11-M-2500')");
    Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('0','202601','102')");
    // Every dialog check starts without messages left from the set-up.
    Messages().Clear();
  }
};

// Collects factories first and runs them in one loop afterwards, so that a dialog exists only
// while it is measured and a failure can be reported under its name.
TEST_F(ReadableDialogs, BoxesAreAsWideAsTheirWidestValue) {
  std::vector<std::pair<std::string, std::function<CVyDlg*()>>> dialogs;
  for (DlCodeTableKind kind : {DlCodeTableKind::Dlco, DlCodeTableKind::Depart, DlCodeTableKind::UserClass,
                               DlCodeTableKind::GlBank, DlCodeTableKind::ElPriceCl, DlCodeTableKind::LLiDir,
                               DlCodeTableKind::Byq, DlCodeTableKind::Dnb}) {
    // The add factory keeps a reference to this table and runs after the loop has ended, so the
    // table has to outlive the loop.
    const DlCodeTable& table = *FindDlCodeTable(kind);
    const std::string name = vy::GbkToUtf8(table.caption);
    dialogs.emplace_back(name, [=] { return new CCodeTableDlg(kind, 0, nullptr); });
    dialogs.emplace_back(name + " pick", [=] { return new CCodeTableDlg(kind, 1, nullptr); });
    dialogs.emplace_back(name + " add", [&table] { return new CCodeItemDlg(table, 1, "", nullptr); });
  }
  // The sheet and the price below are captured by reference and so must live until the last
  // factory has run. Loop variables such as parent and cl are captured by value, because they
  // change or end before the call.
  CDirSheetRec sheet;
  sheet.T = "202601", sheet.OPNO = "102";
  for (const char* parent : {"", "01", "0101"})
    dialogs.emplace_back(std::string("network node under ") + parent, [this, &sheet, parent] {
      return new CElnetEditDlg(&db(), sheet, parent, "", true, nullptr);
    });
  CElPriceRec price;
  price.T = "202601", price.KNO = "01";
  dialogs.insert(dialogs.end(), {
      {"network", [this] { return new CElnetDlg(&db(), 0, "", nullptr); }},
      {"network pick", [this] { return new CElnetDlg(&db(), 1, "", nullptr); }},
      {"network query", [] { return new CElnetQueryDlg("", nullptr); }},
      {"card books", [] { return new CKBookDlg(IDD_KBOOK, 0, nullptr); }},
      {"card book add", [] { return new CKBookItemDlg(1, "01", "", nullptr); }},
      {"power factor", [] { return new CLLiPercentDlg(nullptr); }},
      {"meter losses", [] { return new CDnbDlDlg(nullptr); }},
      {"integer parameter", [] { return new CSysParamEditDlg(0, 0, "8", "整数参数", nullptr); }},
      {"real parameter", [] { return new CSysParamEditDlg(1, 0, "8.8", "实数参数", nullptr); }},
      {"text parameter", [] { return new CSysParamEditDlg(2, 0, "文字", "文字参数", nullptr); }},
      {"tariff row", [&price] { return new CElPriceItemDlg("202601", price, nullptr); }},
  });
  // Covers the sheet classes 0 to 5, each with its own version list.
  for (int cl = 0; cl <= 5; ++cl)
    dialogs.emplace_back("versions " + std::to_string(cl), [cl] { return new CVyVersionDlg(cl, "202601", nullptr); });
  for (const auto& [what, make] : dialogs) {
    CVyDlg* dlg = make();
    // Fills the controls without showing the dialog, so no modal loop has to be ended.
    dlg->InitDialog();
    // An empty string means no box is too narrow; otherwise the text tells which ones are.
    EXPECT_EQ(vytest::NarrowBoxes(dlg), "") << what;
    // Destroy is the wxWidgets way to end a top-level window: it may put off the deletion until
    // pending events are done.
    dlg->Destroy();
    // Messages raised by one dialog must not be carried over to the next.
    Messages().Clear();
  }
}

}  // namespace
