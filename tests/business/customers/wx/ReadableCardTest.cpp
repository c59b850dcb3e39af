// The customer card of a version whose every value is as wide as its
// format allows, for one to ten price parts: on the screen and on paper
// each text, the column heads among them, is shown whole and the cells
// keep their order.
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <string>
#include <vector>

#include "business/customers/CustomerCard.h"
#include "forms/CardLayout.h"
#include "tests/business/customers/CustomersFixture.h"
#include "tests/forms/wx/CardReadable.h"

namespace {

class ReadableCardTest : public CustomersTest {};

TEST_F(ReadableCardTest, EveryValueOfTheCustomerCardIsShownWhole) {
  SetPrinterMinMargins(0, 0);
  Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('01','城镇居民生活用电')");
  Exec("INSERT INTO UserClass(KNO,NA) VALUES('01','城乡居民生活用电')");
  Exec("INSERT INTO GlBank(KNO,NA) VALUES('05','中国工商银行南京分行营业部')");
  CUserInfoRec u;
  u.Reset();
  u.HO = u.JO = "00000001", u.KO = "110010100001";
  u.HA = "华东电力设备制造公司", u.ADR = "江苏省南京市鼓楼区中山北路八号";
  u.MMAN = "欧阳营业", u.TELNO = "02588888888-8888";
  u.BCl = 99, u.T0 = "202612", u.T1 = "202612";
  u.MBO = "00000002-00000003+00000004";
  u.HGBZ = 3, u.DLY[0][0] = 10000, u.DLY[0][1] = 5, u.DLY[1][0] = 10000, u.DLY[1][1] = 100;
  u.BNUM[0] = u.BNUM[1] = 3;
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 3; ++i) u.BH[k][i][1] = "HX2026000001";
  u.DNFS = 3, u.UO = "01";
  u.GDF = 88888.88, u.GDFNote = "每月固定收取的其他费用";
  u.DFJS = 2, u.TSBank = "05", u.TSBankZH = "62220000000000000000";
  wxBitmap bmp(16, 16);
  wxMemoryDC dc(bmp);
  for (int parts : {1, 5, 10}) {
    u.DJCL.assign(size_t(parts), "01"), u.DLPer.assign(size_t(parts), 100), u.DJJPer.assign(size_t(parts), 100);
    CVyCardLayout card;
    card.m_Title.SetCaption(100, "用户信息表");
    card.m_nScreenLeft = 10, card.m_nScreenTop = 0, card.m_nScreenRight = 10, card.m_nScreenBottom = 0;
    card.m_nScreenWidth = 685, card.m_nScreenHeight = 470;
    BuildCardLayout(card.m_Items, parts);
    FillCardValues(u, card.m_Items, parts);
    for (bool printing : {false, true}) {
      std::string cut;
      for (const std::string& t : vytest::CutCardTexts(card, dc, printing)) cut += t + "\n";
      EXPECT_EQ(cut, "") << parts << " parts, paper " << printing;
    }
  }
}

}  // namespace
