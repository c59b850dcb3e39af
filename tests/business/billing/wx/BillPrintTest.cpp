// Bills of a computed customer-month printed into PDF files, in full and
// overprinted, and rendered for a look.
#include <gtest/gtest.h>

#include <wx/image.h>

#include <cstdlib>
#include <string>

#include "business/billing/wx/DlBillPrint.h"
#include "business/model/DlCodes.h"
#include "controls/wx/VyPrintLayout.h"
#include "forms/CardLayout.h"
#include "platform/paths/Paths.h"
#include "tests/business/billing/BillingFixture.h"
#include "tests/support/TestSupport.h"

namespace {

bool HavePdfToPpm() { return std::system("command -v pdftoppm >/dev/null 2>&1") == 0; }

// Page `page` of the PDF at 100 dpi; kept in VY_SHOTS when set.
wxImage Render(const std::string& pdf, int page, const std::string& name) {
  // The path is passed without an extension, because pdftoppm adds .png itself; with -singlefile
  // it adds no page number either, hence the page in the name.
  const std::string out = vy::NativePath(pdf) + vy::Format(".%d", page);
  const std::string cmd = vy::Format("pdftoppm -r 100 -png -singlefile -f %d -l %d '", page, page) +
                          vy::NativePath(pdf) + "' '" + out + "' 2>/dev/null";
  // A failed run gives an invalid image, which callers detect with IsOk.
  if (std::system(cmd.c_str()) != 0) return wxImage();
  // wxWidgets can't load or save PNG without this handler; the lookup keeps it from being added
  // again on each call.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxImage img(out + ".png", wxBITMAP_TYPE_PNG);
  if (const char* dir = std::getenv("VY_SHOTS"); dir && img.IsOk())
    img.SaveFile(wxString(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
  return img;
}
int DarkPixels(const wxImage& img) {
  // A pixel counts as dark when its three channels add up to less than 384, a mean below 128: grey
  // 127 gives 381 and counts, grey 128 gives 384 and does not.
  int n = 0;
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x) n += img.GetRed(x, y) + img.GetGreen(x, y) + img.GetBlue(x, y) < 384;
  return n;
}

class BillPrintTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    SetPrinterMinMargins(0, 0);
    VyPrintData().SetPaperId(wxPAPER_A4);
    MakeSheets();
    Exec("INSERT INTO Dnb(KNO,NA,ZL,XL) VALUES('05','DD5',5,1)");
    Exec("INSERT INTO OPR(OPNO,NA) VALUES('102','李四')");
    Customer("00000001", "HA='张三',ADR='一路1号',DJCL1='02',DLPer0=60,DLPer1=40,DJJPer1=100,BH001='M1',BH000='05',"
             "LLQH='2',LLLevel=1.5,DLRon=80");
    Readings("00000001", 100, 1100);
    ASSERT_EQ(Compute("00000001"), DlComputeResult::Saved);
    // Written after Compute, straight into the row, so that the bills have these fields to print.
    // rec_ is read only afterwards and so carries them.
    Exec("UPDATE DLDF SET ZN=12.34,FL=0.5,T3='20260401',OPNO2='102',OPNO3='102',T2='20260420',FPO='F0001' "
         "WHERE HO='00000001'");
    rec_ = Record("00000001");
    user_.Reset();
    ASSERT_TRUE(user_.LoadLatest("00000001"));
    // The parts come from the record together with the customer, so user_ has to be loaded first.
    rec_.LoadParts(user_, parts_);
    std::vector<CDnbRec> models;
    CDnbRec::LoadAll(models);
    rec_.ComputeMeteredEnergy(user_, models);
    rec_.GetLastReadingDate(last_);
  }
  // The card of a bill layout (-1: the receipt) into a PDF; its page count.
  int Print(int layout, bool overlay, const std::string& pdf) {
    // The layout puts the items on the card and the fill then writes values into them, so the
    // order of the two calls matters.
    CVyCardLayout card;
    card.m_Title.SetCaption(60, layout < 0 ? "违约金收据" : "电量电费单");
    if (layout < 0) {
      CDlDfRec::LayOutLateFeeReceipt(card.m_Items);
      rec_.FillLateFeeReceiptValues(user_, card.m_Items);
    } else {
      CDlDfRec::LayOutBill(layout, card.m_Items);
      rec_.FillBillValues(layout, user_, parts_, last_, card.m_Items);
    }
    // Layout 4 alone takes its page count from the parts; the others print on one page.
    const int pages = layout == 4 ? CDlDfRec::GetItemizedInvoicePageCount(parts_) : 1;
    // The job asks for each page's values through this callback, which refills the same card. The
    // receipt has a single page and keeps the values filled above.
    CDlBillPrintJob job(card, overlay, pages, [&](int page) {
      if (layout >= 0) rec_.FillBillValues(layout, user_, parts_, last_, card.m_Items, page);
    });
    EXPECT_TRUE(job.PrintToPdf(pdf));
    return job.GetPageCount();
  }

  CDlDfRec rec_;
  CUserInfoRec user_;
  std::vector<CDlDfPerRec> parts_;
  std::string last_;
};

TEST_F(BillPrintTest, EveryFormatPrintsInFullAndOverprinted) {
  if (!HavePdfToPpm()) GTEST_SKIP() << "pdftoppm is not installed";
  for (int layout : {0, 2, 3, 4, -1}) {
    int dark[2] = {};
    for (int overlay : {0, 1}) {
      // The receipt's layout is -1, so 9 stands for it in the file name.
      const std::string name = vy::Format("bill%d-%s", layout < 0 ? 9 : layout, overlay ? "overlay" : "full");
      const std::string pdf = vy::test::TempDir() + "/" + name + ".pdf";
      ASSERT_EQ(Print(layout, overlay, pdf), 1) << name;
      const wxImage img = Render(pdf, 1, name);
      ASSERT_TRUE(img.IsOk()) << name;
      dark[overlay] = DarkPixels(img);
    }
    // Overprinting leaves out frames and captions, not the values.
    EXPECT_GT(dark[1], 0) << layout;
    // The overprinted page must have less than half the dark pixels of the full one, which fails
    // if frames or captions slip into it.
    EXPECT_LT(dark[1] * 2, dark[0]) << layout;
  }
}

TEST_F(BillPrintTest, InvoiceOfSevenPartsPrintsTwoPages) {
  if (!HavePdfToPpm()) GTEST_SKIP() << "pdftoppm is not installed";
  DlRecParams().m_nParams[0] = 8;
  // Eight places are made and seven filled, so the last stays empty and must not count as a part.
  // Each filled part agrees in itself: 100 at 0.5 is 50.
  parts_.assign(8, CDlDfPerRec());
  user_.DLPer.assign(8, 10), user_.DJJPer.assign(8, 100), user_.DJCL.assign(8, "");
  for (int n = 0; n < 7; ++n)
    parts_[n].DJCL = user_.DJCL[n] = vy::Format("%02d", n + 1), parts_[n].ClassName = vy::Format("类别%d", n + 1),
    parts_[n].DL = 100, parts_[n].Price = 0.5, parts_[n].DF = 50;
  const std::string pdf = vy::test::TempDir() + "/invoice7.pdf";
  // Both the page count and the rendering of each page are checked, as a count of 2 alone would
  // not show that the second page can be drawn.
  ASSERT_EQ(Print(4, false, pdf), 2);
  EXPECT_TRUE(Render(pdf, 1, "bill4-seven-page1").IsOk());
  EXPECT_TRUE(Render(pdf, 2, "bill4-seven-page2").IsOk());
}
}  // namespace
