// The bills and the late-fee receipt of a customer-month whose every value
// is as wide as its format allows: on the screen and on paper each text is
// shown whole, the card keeps its place and its items their order.
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <string>
#include <vector>

#include "business/model/DlCodes.h"
#include "forms/CardLayout.h"
#include "tests/business/billing/BillingFixture.h"
#include "tests/forms/wx/CardReadable.h"
#include "tests/support/TestSupport.h"

namespace {

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& t : v) s += t + "\n";
  return s;
}

class ReadableBillsTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    SetPrinterMinMargins(0, 0);
    MakeSheets();
    Exec("INSERT INTO Dnb(KNO,NA,ZL,XL) VALUES('05','DD5',5,1)");
    Exec("INSERT INTO OPR(OPNO,NA) VALUES('102','欧阳营业')");
    // Eight-digit customer number, a twelve-digit book and page, twenty
    // bytes of name, thirty of address, twelve of meter number.
    const std::string ho = "00000001";
    Customer(ho, "HA='华东电力设备制造公司',ADR='江苏省南京市鼓楼区中山北路八号',DJCL1='02',DLPer0=60,DLPer1=40,"
                 "DJJPer1=100,BH001='HX2026000001',BH000='05',LLQH='2',LLLevel=1.5,DLRon=800,KO='110010100001'");
    Readings(ho, 10000, 99999.9);
    ASSERT_EQ(Compute(ho), DlComputeResult::Saved);
    Exec("UPDATE DLDF SET ZN=88888.88,FL=0.5,T3='20261231',OPNO2='102',OPNO3='102',T2='20261231',"
         "FPO='0000000001',ZNO='0000000001' WHERE HO='" + ho + "'");
    rec_ = Record(ho);
    user_.Reset();
    ASSERT_TRUE(user_.LoadLatest(ho));
    rec_.LoadParts(user_, parts_);
    std::vector<CDnbRec> models;
    CDnbRec::LoadAll(models);
    rec_.ComputeMeteredEnergy(user_, models);
    rec_.GetLastReadingDate(last_);
    if (last_.empty()) last_ = "20261130";
  }
  // The card of a bill layout (-1: the receipt) as the window shows it.
  void Fill(int layout, CVyCardLayout& card) {
    card.m_Title.SetCaption(100, layout < 0 ? "违约金收据" : "电量电费单");
    card.m_nScreenWidth = 682, card.m_nScreenHeight = 470;
    card.m_nScreenLeft = 10, card.m_nScreenRight = 10;
    card.m_nScreenTop = layout < 0 ? 30 : 0, card.m_nScreenBottom = layout < 0 ? 30 : 0;
    if (layout < 0) {
      CDlDfRec::LayOutLateFeeReceipt(card.m_Items);
      rec_.FillLateFeeReceiptValues(user_, card.m_Items);
    } else {
      CDlDfRec::LayOutBill(layout, card.m_Items);
      rec_.FillBillValues(layout, user_, parts_, last_, card.m_Items);
    }
  }

  CDlDfRec rec_;
  CUserInfoRec user_;
  std::vector<CDlDfPerRec> parts_;
  std::string last_;
};

TEST_F(ReadableBillsTest, EveryValueOfEveryCardIsShownWhole) {
  wxBitmap bmp(16, 16);
  wxMemoryDC dc(bmp);
  for (int layout : {0, 2, 3, 4, -1}) {
    CVyCardLayout card;
    Fill(layout, card);
    // The values the issue found cut are there to be seen.
    std::string texts;
    for (const CVyCardItem& it : card.m_Items) texts += it.m_sText + "|";
    if (layout == 0 || layout == 3) {
      for (const char* v : {"|00000001|", "|1100101|", "|HX2026000001|"})
        EXPECT_NE(texts.find(v), std::string::npos) << layout << " " << v;
    }
    for (bool printing : {false, true})
      EXPECT_EQ(Join(vytest::CutCardTexts(card, dc, printing)), "") << "layout " << layout << " paper " << printing;
  }
}

}  // namespace
