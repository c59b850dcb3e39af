/*
 * Checks that MDI child frames open maximised and stay so when another is activated, and that a
 * picture loaded from BMP bytes turns into a bitmap with the same size and pixels.
 */
#include "controls/wx/VyChildFrm.h"

#include <gtest/gtest.h>

#include "controls/wx/DibBitmap.h"
#include "tests/controls/wx/VyBarScreenshot.h"

TEST(VyChildFrmWx, DocumentsOpenMaximised) {
  DisplayLock lock;
  auto* main = new wxMDIParentFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(600, 400));
  main->Show();
  auto* a = new CVyChildFrm(main, wxID_ANY, "a");
  a->Show();
  PumpEvents(100);
  EXPECT_TRUE(a->IsMaximized());
  auto* b = new CVyChildFrm(main, wxID_ANY, "b");
  b->Show();
  // Going back to the first child must not restore it to a smaller size.
  a->ActivateFrame();
  PumpEvents(100);
  EXPECT_TRUE(a->IsMaximized());
  main->Destroy();
  PumpEvents(30);
}

TEST(DibBitmapWx, PictureBecomesABitmapOfItsSize) {
  DisplayLock lock;
  CDib dib;
  std::vector<uint8_t> rgb(4 * 3 * 3, 0);
  rgb[0] = 255;  // top-left red
  ASSERT_TRUE(dib.Load(CDib::MakeFile24(4, 3, rgb)));
  wxSize size;
  const wxBitmap b = CreateDibBitmap(dib, &size);
  ASSERT_TRUE(b.IsOk());
  EXPECT_EQ(size, wxSize(4, 3));
  const wxImage img = b.ConvertToImage();
  // Red here and none beside it rules out flipped rows and swapped channels.
  EXPECT_EQ(img.GetRed(0, 0), 255);
  EXPECT_EQ(img.GetRed(1, 0), 0);
  CDib none;
  // An empty picture also resets the size left from the first call.
  EXPECT_FALSE(CreateDibBitmap(none, &size).IsOk());
  EXPECT_EQ(size, wxSize(0, 0));
}
