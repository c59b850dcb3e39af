// The bill, invoice and receipt cards: their item lists and the values the
// fillers write for a customer-month, without a display.
#include <gtest/gtest.h>

#include "business/model/DlCodes.h"
#include "common/StrUtil.h"
#include "forms/CardLayout.h"
#include "tests/business/billing/BillingFixture.h"

namespace {
using Items = std::vector<CVyCardItem>;

// Builds customers, records and parts in memory or through the year file, lays out a card, fills
// it and compares the cell texts by index. A layout call first creates the item vector; the
// matching fill call then writes texts into those same items, so the part count and other
// parameters have to be set before the layout. The index numbers are the contract between the two
// halves: a cell added or removed in a layout shifts the later ones that the fillers and these
// tests address.
class BillsTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    // Gives the reading texts their format: with ZL 5 and XL 1 a reading of 12.3 prints as
    // "012.3". Both customers' meters in User() name this model.
    Exec("INSERT INTO Dnb(KNO,NA,ZL,XL) VALUES('05','DD5',5,1)");
  }
  // A customer of two active meters on model 05 and five shares.
  CUserInfoRec User() {
    CUserInfoRec u;
    u.Reset();
    u.HO = "00000001", u.KO = kBook, u.HA = "张三", u.ADR = "一路1号";
    u.BNUM[0] = 2, u.BNUM[1] = 1;
    u.BH[0][0][0] = "05", u.BH[0][0][1] = "A1";
    u.BH[0][1][0] = "05", u.BH[0][1][1] = "A2";
    // A third meter number beyond BNUM[0] = 2, with no model. It shows which cells go by the meter
    // count and which print whatever number is stored.
    u.BH[0][2][1] = "A3";
    u.BH[1][0][0] = "05", u.BH[1][0][1] = "R1";
    u.DLY[0][0] = 50, u.DLY[0][1] = 5;
    // Sized by the current part count, so a test that changes m_nParams[0] has to do so before
    // calling User(). The two shares set below need a count of at least two.
    u.DLPer.assign(DlPartCount(), 0), u.DJJPer.assign(DlPartCount(), 0), u.DJCL.assign(DlPartCount(), "");
    u.DLPer[0] = 60, u.DJJPer[0] = 100, u.DJCL[0] = "01";
    u.DLPer[1] = 40, u.DJJPer[1] = 100, u.DJCL[1] = "02";
    return u;
  }
  // Returns one entry per possible part, of which the first `classes` are filled and the rest keep
  // an empty class. A request above the part count is cut to it without notice. Energy and amount
  // grow with the index: two classes sum to 300 and 150.00, seven to 2,800.
  std::vector<CDlDfPerRec> Parts(int classes) {
    std::vector<CDlDfPerRec> parts(DlPartCount());
    for (int n = 0; n < classes && n < DlPartCount(); ++n) {
      parts[n].DJCL = vy::Format("%02d", n + 1), parts[n].ClassName = vy::Format("类%d", n + 1);
      parts[n].DL = 100 * (n + 1), parts[n].Price = 0.5, parts[n].DF = 50.0 * (n + 1);
      parts[n].DJDL = 10, parts[n].DJDF = 1.5;
    }
    return parts;
  }
  // The amounts are chosen so that sums are easy to follow: 100 - 3.5 gives the charge total
  // 96.50, and 2000 - 7 gives the 1993 of JFDL. ZN stays unset, so a test wanting a late fee adds
  // it itself.
  CDlDfRec Rec() {
    CDlDfRec r;
    r.HO = "00000001", r.KO = kBook, r.JO = "J1", r.MT = "202603", r.FPO = "F0001";
    r.T[0] = "15", r.T[1] = "20";
    r.DL[0][0][0] = 12.3, r.DL[0][0][1] = 123.4;
    r.DL[0][1][0] = 1, r.DL[0][1][1] = 2;
    r.MeterEnergy[0][0] = 1111.1, r.MeterEnergy[0][1] = 1;
    r.BJDL[0] = 2000, r.JFDL = 1993, r.ZBDL[0] = 7, r.DLDF = 100, r.LLDF = -3.5, r.LL = 0.8;
    return r;
  }
  // An index past the end gives "?" instead of reading outside the vector, so a card that is too
  // short also fails the checks that expect an empty cell.
  static std::string Text(const Items& items, size_t n) { return n < items.size() ? items[n].m_sText : "?"; }
};

TEST_F(BillsTest, ItemCountsAndRowSpansFollowTheLayoutAndThePartCount) {
  struct Case {
    int parts, layout;
    size_t items;
    int rowHeight;  // of the full bills' price rows, 0 for others
  };
  // Layouts 0 and 3 share one geometry and grow by eight cells per part: 155 at five parts, 195 at
  // ten, 139 at three. The row height shrinks as parts are added, while layout 2 keeps 73 items
  // whatever the count.
  for (const Case& c : {Case{5, 0, 155, 42}, Case{5, 3, 155, 42}, Case{10, 0, 195, 25}, Case{3, 3, 139, 60},
                        Case{5, 2, 73, 0}, Case{10, 2, 73, 0}, Case{5, 4, 100, 0}}) {
    DlRecParams().m_nParams[0] = c.parts;
    Items items;
    CDlDfRec::LayOutBill(c.layout, items);
    ASSERT_EQ(items.size(), c.items) << c.layout << "/" << c.parts;
    if (c.rowHeight) {
      std::vector<int> sizes;
      EXPECT_EQ(CDlDfRec::GetFullBillSectionSizes(sizes), static_cast<int>(c.items));
      // Index of the cell after the price table: 63 cells stand before it, and the table has a
      // heading row, one row per part and a total row of eight cells each. Five parts give 63 + 8
      // * 7 = 119, so the total row starts at 111, the index the filling tests use.
      const int words = 7 + 8 + 48 + 8 * (c.parts + 2);
      EXPECT_EQ(items[63 + 8].m_Rect.Height(), c.rowHeight);
      EXPECT_EQ(items[63].m_sText, "电价类别");
      EXPECT_EQ(items[words - 8].m_sText, "合  计");
      EXPECT_EQ(items[words].m_sText, "本月电费（大写）");
      // The table starts at 514 and the row below it takes up the remainder down to a fixed 870.
      // Five parts end at 514 + 7 * 42 = 808, ten at 514 + 12 * 25 = 814, so the cells underneath
      // stay in place.
      EXPECT_EQ(items[words].m_Rect.top, 514 + (c.parts + 2) * c.rowHeight);
      EXPECT_EQ(items[words].m_Rect.bottom, 870);
      EXPECT_EQ(items.back().m_Rect, (VyCardRect{155, 870, 185, 930}));
    }
  }
  Items receipt;
  CDlDfRec::LayOutLateFeeReceipt(receipt);
  ASSERT_EQ(receipt.size(), 35u);
  EXPECT_EQ(receipt[23].m_sText, "违约金\\费率‰");
  EXPECT_EQ(receipt[29].m_Border, (VyCardRect{0, 1, 2, 2}));
  EXPECT_EQ(CDlDfRec::GetBillLayoutCount(), 4);
}

TEST_F(BillsTest, CaptionsStayOffOverprintsExceptTheLevyHeadsWhenAsked) {
  for (int levy : {0, 1}) {
    // Read while laying out, so both cards are built anew for each value. Only cells 70 and 59
    // follow it; the other captions checked keep their flag.
    DlRecParams().m_nParams[24] = levy;
    Items full, single;
    CDlDfRec::LayOutFullBill(full);
    CDlDfRec::LayOutSingleClassBill(single);
    EXPECT_EQ(full[0].m_nOverlay, 0);  // №
    EXPECT_EQ(full[1].m_nOverlay, 0);  // the invoice number
    EXPECT_EQ(full[4].m_nOverlay, 1);
    EXPECT_EQ(full[63].m_nOverlay, 0);
    EXPECT_EQ(full[70].m_nOverlay, levy) << full[70].m_sText;
    EXPECT_EQ(single[59].m_nOverlay, levy) << single[59].m_sText;
    EXPECT_EQ(single[47].m_nOverlay, 0);
  }
  Items receipt;
  CDlDfRec::LayOutLateFeeReceipt(receipt);
  EXPECT_EQ(receipt[2].m_nOverlay, 1);
}

TEST_F(BillsTest, OtherLayoutNumbersKeepTheCard) {
  Items items;
  CDlDfRec::LayOutBill(2, items);
  CDlDfRec r = Rec();
  r.FillBillValues(2, User(), Parts(2), "20260214", items);
  const Items before = items;
  for (int layout : {1, 5, -1}) {
    CDlDfRec::LayOutBill(layout, items);
    // Empty parts and an empty date would blank cells filled above, so equal texts prove that the
    // filler wrote nothing, not that it wrote the same values again.
    r.FillBillValues(layout, User(), Parts(0), "", items);
    ASSERT_EQ(items.size(), before.size());
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].m_sText, before[i].m_sText) << i;
  }
}

TEST_F(BillsTest, ReadingTextsFollowTheDialOfTheModel) {
  CDlDfRec r = Rec();
  r.DL[1][0][0] = 0;
  // Two groups of three meters with two readings each: meter m of group k starts at 6k + 2m. Index
  // 4 is the third meter of the first group, and 6 the first meter of the second.
  std::string t[12];
  r.FormatReadingTexts(User(), t);
  // A reading of zero still prints, as "000.0" in index 6; only a meter beyond its group's count
  // gives an empty text.
  EXPECT_EQ(t[0], "012.3");
  EXPECT_EQ(t[1], "123.4");
  EXPECT_EQ(t[2], "001.0");
  EXPECT_EQ(t[4], "");  // beyond the meter count
  EXPECT_EQ(t[6], "000.0");
  EXPECT_EQ(t[8], "");
}

TEST_F(BillsTest, FullBillOfAComputedCustomerMonth) {
  MakeSheets();
  Exec("INSERT INTO OPR(OPNO,NA) VALUES('102','李四')");
  Customer("00000001", "DJCL1='02',DLPer0=60,DLPer1=40,DJJPer1=100,BH001='M1',LLQH='2',LLLevel=1.5,DLRon=80");
  Readings("00000001", 100, 1100);
  ASSERT_EQ(Compute("00000001"), DlComputeResult::Saved);
  // The settlement values go in after computing, straight into the row, and the record is loaded
  // afterwards so that it carries both the computed charge and these.
  Exec("UPDATE DLDF SET ZN=12.34,OPNO2='102',OPNO3='102',T2='20260401',YE=10,BC1=20 WHERE HO='00000001'");
  CDlDfRec r = Record("00000001");
  CUserInfoRec u;
  u.Reset();
  ASSERT_TRUE(u.LoadLatest("00000001"));
  std::vector<CDlDfPerRec> parts;
  r.LoadParts(u, parts);
  std::vector<CDnbRec> models;
  CDnbRec::LoadAll(models);
  r.ComputeMeteredEnergy(u, models);
  std::string last;
  r.GetLastReadingDate(last);
  ASSERT_GT(r.GetChargeTotal(), 0);
  const std::string charge = NumToStr(r.GetChargeTotal(), 0, 2, 2);
  double dl = 0;
  for (const CDlDfPerRec& p : parts) dl += p.DL;
  // A sum above 1000 keeps the total in cell 113 distinct from the metered 1100 - 100 = 1000 in
  // cell 31, so one cannot pass for the other.
  ASSERT_GT(dl, 1000);
  const std::string withFee = NumToStr(r.GetChargeTotal() + 12.34, 0, 2, 2);
  const std::string arrears = NumToStr(r.GetChargeTotal() - 20 + 10, 0, 2, 2);
  struct Case {
    int layout;
    std::string total, lastRight, adjust;
  };
  // The same cells mean different things by layout. Layout 0 totals the charge alone and puts
  // charge - 20 + 10 in cell 146; layout 3 adds the late fee of 12.34 to the total and its words,
  // and shows that fee in 146. The adjustment moves from cell 130 to 128.
  for (const Case& c : {Case{0, charge, arrears, "1.5"}, Case{3, withFee, "12.34", "1.5"}}) {
    Items items;
    CDlDfRec::LayOutBill(c.layout, items);
    r.FillBillValues(c.layout, u, parts, last, items);
    EXPECT_EQ(Text(items, 8), "00000001");
    EXPECT_EQ(Text(items, 6), "2026年03月15日");
    EXPECT_EQ(Text(items, 28), "M1");
    EXPECT_EQ(Text(items, 31), "1000");
    EXPECT_EQ(Text(items, 71), "居民");
    EXPECT_EQ(Text(items, 72), "60");
    EXPECT_EQ(Text(items, 74), "0.52");
    EXPECT_EQ(Text(items, 79), "工业");
    EXPECT_EQ(Text(items, 111), "合  计");
    EXPECT_EQ(Text(items, 113), NumToStr(dl, 0, 0, 6));
    EXPECT_EQ(Text(items, 122), c.total);
    EXPECT_EQ(Text(items, 120), MoneyToChinese(r.GetChargeTotal() + (c.layout == 3 ? 12.34 : 0)));
    EXPECT_EQ(Text(items, 146), c.lastRight);
    EXPECT_EQ(Text(items, c.layout == 0 ? 130 : 128), c.adjust);
    EXPECT_EQ(Text(items, 149), "李四");
    EXPECT_EQ(Text(items, 153), "李四");
    EXPECT_EQ(Text(items, 154), "2026年04月01日");
  }
  // Layout 0 arrears: the late fee is left out; an unsettled record has none.
  Items items;
  CDlDfRec::LayOutFullBill(items);
  // Without the settling operator and date the arrears go blank too, although YE and BC1 are still
  // in the record.
  r.OPNO[2].clear(), r.T[2].clear();
  r.FillFullBillValues(0, u, parts, "", items);
  EXPECT_EQ(Text(items, 146), "");
  EXPECT_EQ(Text(items, 153), "");
  EXPECT_EQ(Text(items, 154), "    年  月  日");
  EXPECT_EQ(Text(items, 4), "    年  月  日");
  EXPECT_EQ(Text(items, 124), "80");  // capacity
}

TEST_F(BillsTest, SingleClassBillShowsTheFirstSharedPart) {
  Items items;
  CDlDfRec::LayOutSingleClassBill(items);
  CDlDfRec r = Rec();
  r.ZN = 2.5;
  CUserInfoRec u = User();
  // With the first share at zero the filler moves on to the second part, hence "类2" and its
  // 100.00. The total does not come from the part: it is 100 - 3.5 + 2.5 = 99.00.
  u.DLPer[0] = 0;
  r.FillSingleClassBillValues(u, Parts(2), "20260214", items);
  EXPECT_EQ(Text(items, 4), "2026年02月14日");
  EXPECT_EQ(Text(items, 19), "A1");
  EXPECT_EQ(Text(items, 20), "012.3");
  EXPECT_EQ(Text(items, 22), "1111.1");
  // The number of the third meter prints although the customer counts two, but its reading cells
  // stay empty.
  EXPECT_EQ(Text(items, 27), "A3");
  EXPECT_EQ(Text(items, 28), "");
  EXPECT_EQ(Text(items, 30), "");
  EXPECT_EQ(Text(items, 32), "1");
  EXPECT_EQ(Text(items, 42), "1,993");
  EXPECT_EQ(Text(items, 44), "");  // no maintenance fee
  EXPECT_EQ(Text(items, 48), "类2");
  EXPECT_EQ(Text(items, 52), "100.00");
  EXPECT_EQ(Text(items, 60), "2.50");
  EXPECT_EQ(Text(items, 64), "99.00");
  // No shared part: the row and the late fee stay empty, the total keeps it.
  u.DLPer.assign(u.DLPer.size(), 0);
  r.FillSingleClassBillValues(u, Parts(2), "", items);
  EXPECT_EQ(Text(items, 48), "");
  EXPECT_EQ(Text(items, 60), "");
  EXPECT_EQ(Text(items, 64), "99.00");
}

TEST_F(BillsTest, InvoiceAdjustmentsReceivableLineAndIssuer) {
  Exec("INSERT INTO OPR(OPNO,NA) VALUES('103','王五')");
  Items items;
  CDlDfRec::LayOutItemizedInvoice(items);
  struct Case {
    int zb, tz;
    std::string text;
  };
  // ZBDL prints negated and TZDL with its own sign; a zero leaves out its half, and the backslash
  // appears only when both are present. The items are reused from case to case, so the last one
  // also proves that an old text is cleared.
  for (const Case& c : {Case{7, 0, "-7(分)"}, Case{0, 5, "5(调)"}, Case{7, 5, "-7(分)\\5(调)"}, Case{0, 0, ""}}) {
    CDlDfRec r = Rec();
    r.ZBDL[0] = c.zb, r.TZDL[0] = c.tz;
    r.FillItemizedInvoiceValues(User(), Parts(2), "20260214", items);
    EXPECT_EQ(Text(items, 39), c.text);
  }
  CDlDfRec r = Rec();
  r.OPNO[1] = "103";
  r.FillItemizedInvoiceValues(User(), Parts(2), "20260214", items);
  EXPECT_EQ(Text(items, 6), "2026");
  EXPECT_EQ(Text(items, 8), "03");
  EXPECT_EQ(Text(items, 42), "02");
  EXPECT_EQ(Text(items, 44), "14");
  // The two figures are the part's DLPer and DJJPer. Each part takes four cells from 61 on, which
  // puts the fifth at 77 and the total at 81.
  EXPECT_EQ(Text(items, 61), "(60/100%)类1");
  EXPECT_EQ(Text(items, 65), "(40/100%)类2");
  EXPECT_EQ(Text(items, 69), "");  // parts without a class
  EXPECT_EQ(Text(items, 81), "合计");
  EXPECT_EQ(Text(items, 82), "300");
  EXPECT_EQ(Text(items, 83), "");
  EXPECT_EQ(Text(items, 84), "150.00");
  EXPECT_EQ(Text(items, 88), "96.50");
  EXPECT_EQ(Text(items, 91), "应收款=电量费100.00+力率费-3.50");
  EXPECT_EQ(Text(items, 99), "王五");
  r.T[2] = "20260401";
  r.FillItemizedInvoiceValues(User(), Parts(2), "", items);
  EXPECT_EQ(Text(items, 99), "王五2026/04/01");
}

TEST_F(BillsTest, InvoiceOfSevenPartsRunsOnToASecondPage) {
  // Has to come before Parts(7) and User(): at five parts the last two classes would be cut off
  // and the invoice would need one page.
  DlRecParams().m_nParams[0] = 8;
  Items items;
  CDlDfRec::LayOutItemizedInvoice(items);
  CDlDfRec r = Rec();
  const std::vector<CDlDfPerRec> parts = Parts(7);
  ASSERT_EQ(CDlDfRec::GetItemizedInvoicePageCount(parts), 2);
  CUserInfoRec u = User();
  r.FillItemizedInvoiceValues(u, parts, "", items, 0);
  EXPECT_EQ(Text(items, 77), "(0/0%)类5");
  EXPECT_EQ(Text(items, 81), "");  // no total on the first invoice
  EXPECT_EQ(Text(items, 86), "");
  EXPECT_EQ(Text(items, 88), "");
  EXPECT_EQ(Text(items, 91), "");
  r.FillItemizedInvoiceValues(u, parts, "", items, 1);
  EXPECT_EQ(Text(items, 61), "(0/0%)类6");
  EXPECT_EQ(Text(items, 65), "(0/0%)类7");
  // The total follows the last part directly instead of keeping its place at 81: parts six and
  // seven take 61 and 65, so it lands on 69. It covers both pages, 100 * (1 + ... + 7) = 2,800.
  EXPECT_EQ(Text(items, 69), "合计");
  EXPECT_EQ(Text(items, 70), "2,800");
  EXPECT_EQ(Text(items, 73), "");
  EXPECT_EQ(Text(items, 88), "96.50");
  EXPECT_FALSE(Text(items, 91).empty());
  // Five parts or fewer stay on one invoice as they stand.
  DlRecParams().m_nParams[0] = 5;
  EXPECT_EQ(CDlDfRec::GetItemizedInvoicePageCount(Parts(5)), 1);
}

TEST_F(BillsTest, LateFeeReceipt) {
  Items items;
  CDlDfRec::LayOutLateFeeReceipt(items);
  struct Case {
    double fl, zn;
    std::string t2, days, rate, due, words, fee;
  };
  // Days run from T[3] to T[2]. No T[2], or one a day before T[3] as in the second case, gives 0
  // rather than a negative count. In the third, 96.50 * 2‰ * 10 days = 1.93 is the fee due, while
  // the words and the last amount show the 1.50 in ZN: the two are independent.
  for (const Case& c : {Case{0.5, 0, "", "0天", "0.5‰", "", "(大写)", ""},
                        Case{0, 0, "20260401", "0天", "‰", "", "(大写)", ""},
                        Case{2, 1.5, "20260411", "10天", "2‰", "1.93", "(大写)" + MoneyToChinese(1.5), "￥1.50"}}) {
    CDlDfRec r = Rec();
    r.FL = c.fl, r.ZN = c.zn, r.T[2] = c.t2, r.T[3] = c.fl == 0 ? "20260402" : "20260401";
    r.FillLateFeeReceiptValues(User(), items);
    EXPECT_EQ(Text(items, 0), "2026年03月");
    EXPECT_EQ(Text(items, 14), "2026年03月15日");
    EXPECT_EQ(Text(items, 8), "J1");
    EXPECT_EQ(Text(items, 20), "96.50");
    EXPECT_EQ(Text(items, 22), c.days) << c.t2;
    EXPECT_EQ(Text(items, 24), c.rate);
    EXPECT_EQ(Text(items, 26), c.due);
    EXPECT_EQ(Text(items, 28), c.words);
    EXPECT_EQ(Text(items, 29), c.fee);
    EXPECT_EQ(Text(items, 34), c.t2.empty() ? "    年  月  日" : "2026年04月" + c.t2.substr(6) + "日");
  }
}
}  // namespace

namespace {
TEST_F(BillsTest, DifferentialRuralPricesAndTheFeePerKwhOfTheFirstListedClass) {
  struct Case {
    int dnfs;
    std::string listed;
    double dydl;
    std::string price0, price1, fee;
  };
  // The list changes the printed prices only with DNFS 4, and only for classes it names. Cell 134
  // holds the gap between stored and printed price of the first listed class: 0.50 - 0.35 = 0.15,
  // or 0.60 - 0.50 = 0.10 when only 02 is listed. It is filled with DNFS 0 as well, but an empty
  // list leaves it blank even when DYDL is 3.
  for (const Case& c : {Case{4, "01:0.20;02:0.50", 3, "0.35", "0.50", "0.15"},
                        Case{4, "02:0.50", 3, "0.50", "0.50", "0.10"},
                        Case{4, "", 3, "0.50", "0.60", ""},
                        Case{0, "01:0.20", 3, "0.50", "0.60", "0.15"},
                        Case{0, "", 0, "0.50", "0.60", ""}}) {
    DlRecParams().m_sParams[0] = c.listed;
    CUserInfoRec u = User();
    u.DNFS = c.dnfs;
    std::vector<CDlDfPerRec> parts = Parts(2);
    // Parts() gives every class 0.5; a second price of its own shows which row a change reached.
    parts[1].Price = 0.6;
    CDlDfRec r = Rec();
    r.DYDL = c.dydl;
    Items items;
    CDlDfRec::LayOutFullBill(items);
    r.FillFullBillValues(0, u, parts, "", items);
    EXPECT_EQ(Text(items, 74), c.price0) << c.listed;
    EXPECT_EQ(Text(items, 82), c.price1) << c.listed;
    EXPECT_EQ(Text(items, 134), c.fee) << c.listed;
  }
}
}  // namespace
