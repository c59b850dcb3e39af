// Which sub-meters a main meter deducts: every one whose MBO holds the main
// meter's number anywhere (as MBO Like '%HO%' finds it), counted "-" where
// the number follows a minus; the same in a book as computed alone.

#include "tests/business/billing/BillingFixture.h"

namespace {

class SubMeterListTest : public BillingTest {};

TEST_F(SubMeterListTest, MainMeterDeductsEverySubMeterHoldingItsNumber) {
  MakeSheets();
  Customer("00000010", "CCI='2'");
  Readings("00000010", 0, 1000);
  const struct {
    const char* ho;
    const char* mbo;
    int energy;
  } subs[] = {
      {"00000011", "00000010", 100},           // the number itself
      {"00000012", "00000009+00000010", 30},   // after another
      {"00000013", "00000009-00000010", 20},   // after a minus: deducted
      {"00000014", "000000100", 7},            // inside a longer text
      {"00000015", "0000001", 50},             // too short
      {"00000016", "0000001 0", 40},           // broken by a blank
      {"00000017", "00000001-0000010", 9},     // a near miss across the minus
  };
  for (const auto& s : subs) {
    Customer(s.ho, std::string("CCI='1',MBO='") + s.mbo + "'");
    Readings(s.ho, 0, s.energy);
  }
  BookRow();
  CDlDfRec::ComputeBooks(kMonth, {kBook});
  EXPECT_TRUE(Messages().Shown().empty());
  EXPECT_EQ(Record("00000010").ZBDL[0], 100 + 30 - 20 + 7);
  EXPECT_EQ(Compute("00000010"), DlComputeResult::Saved);
  EXPECT_EQ(Record("00000010").ZBDL[0], 100 + 30 - 20 + 7);
}

}  // namespace
