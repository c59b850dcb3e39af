#include "controls/Dib.h"

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

using vy::test::Messages;

namespace {
// A 2 x 1 picture with 1 bit per pixel and a red/green colour table.
std::vector<uint8_t> OneBit() {
  std::vector<uint8_t> b(14 + 40 + 8 + 4, 0);
  b[0] = 'B', b[1] = 'M';
  b[2] = uint8_t(b.size());
  b[10] = 14 + 40 + 8;
  b[14] = 40;
  b[18] = 2;
  b[22] = 1;
  b[26] = 1;
  b[28] = 1;
  b[54 + 2] = 0xFF;          // entry 0: red
  b[58 + 1] = 0xFF;          // entry 1: green
  b[62] = 0x40;              // pixels 0, 1
  return b;
}
}  // namespace

TEST(Dib, RoundTripsThroughAFile) {
  const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 1, 2, 3, 4, 5, 6};
  CDib dib;
  ASSERT_TRUE(dib.Load(CDib::MakeFile24(3, 2, rgb)));
  const std::string path = vy::test::TempDir() + "/p.bmp";
  ASSERT_TRUE(dib.Save(path));
  CDib back;
  ASSERT_TRUE(back.LoadFile(path));
  EXPECT_EQ(back.GetImage(), dib.GetImage());
  std::vector<uint8_t> out;
  int w = 0, h = 0;
  ASSERT_TRUE(back.ToRgb(out, w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(out, rgb);
  EXPECT_EQ(back.GetBitCount(), 24);
}

TEST(Dib, OneBitPictureIsBlackAndWhiteAndItsTableUnchanged) {
  CDib dib;
  ASSERT_TRUE(dib.Load(OneBit()));
  std::vector<uint8_t> out;
  int w, h;
  ASSERT_TRUE(dib.ToRgb(out, w, h));
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
  EXPECT_EQ(dib.GetImage(), OneBit());
}

TEST(Dib, WideBitFieldMasksScaleToFullIntensity) {
  // 1 x 1, 32 bits with bit fields: red takes all 32 bits, green none, blue
  // the low byte; the masks follow the 40-byte header.
  std::vector<uint8_t> b(14 + 40 + 12 + 4, 0);
  b[0] = 'B', b[1] = 'M';
  b[2] = uint8_t(b.size());
  b[10] = 14 + 40 + 12;
  b[14] = 40;
  b[18] = 1;
  b[22] = 1;
  b[26] = 1;
  b[28] = 32;
  b[30] = 3;
  for (int i = 54; i < 58; ++i) b[size_t(i)] = 0xFF;  // red mask
  b[62] = 0xFF;                                       // blue mask
  for (int i = 66; i < 70; ++i) b[size_t(i)] = 0xFF;  // one white pixel
  CDib dib;
  ASSERT_TRUE(dib.Load(b));
  std::vector<uint8_t> out;
  int w, h;
  ASSERT_TRUE(dib.ToRgb(out, w, h));
  EXPECT_EQ(out, (std::vector<uint8_t>{255, 0, 255}));
}

TEST(Dib, MalformedFilesAreRefused) {
  std::vector<std::vector<uint8_t>> bad;
  auto good = CDib::MakeFile24(4, 4, std::vector<uint8_t>(48, 7));
  auto notBm = good;
  notBm[0] = 'X';
  bad.push_back(notBm);
  auto offsetPastEnd = good;
  offsetPastEnd[10] = 0xFF, offsetPastEnd[11] = 0xFF;
  bad.push_back(offsetPastEnd);
  auto tooTall = good;
  tooTall[22] = 200;  // rows beyond the file's end
  bad.push_back(tooTall);
  auto truncated = good;
  truncated.resize(30);
  bad.push_back(truncated);
  auto badBits = good;
  badBits[28] = 7;
  bad.push_back(badBits);
  auto tableInPixels = OneBit();
  tableInPixels[10] = 54 + 4;  // the colour table would overlap the bits
  bad.push_back(tableInPixels);
  auto masksInPixels = good;  // 16-bit bit fields whose masks would overlap the bits
  masksInPixels[28] = 16;
  masksInPixels[30] = 3;
  bad.push_back(masksInPixels);
  for (size_t i = 0; i < bad.size(); ++i) {
    Messages().Push(vy::ui::Answer::Ok);
    CDib dib;
    EXPECT_FALSE(dib.Load(bad[i])) << i;
    EXPECT_FALSE(dib.HasPicture());
    EXPECT_EQ(Messages().Texts().back(), "不是有效的位图文件！");
  }
  Messages().Push(vy::ui::Answer::Ok);
  CDib none;
  EXPECT_FALSE(none.LoadFile(vy::test::TempDir() + "/missing.bmp"));
  std::vector<uint8_t> out;
  int w, h;
  EXPECT_FALSE(none.ToRgb(out, w, h));
}
