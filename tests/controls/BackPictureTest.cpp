/*
 * Builds small bitmaps in memory and checks which of them the header check accepts, how a dialog
 * picture is loaded from a file, and how a dialog's picture file is found and replaced. MakeBmp
 * gives a valid picture, single fields are then spoiled with Put16 and Put32, and WriteFile stores
 * the result where a test needs a real file. The file tests work in temporary folders.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "controls/BackPicture.h"
#include "controls/VyDlg.h"
#include "platform/paths/Paths.h"
#include "tests/support/TestSupport.h"

namespace {

// Writes the low byte first, as bitmap headers require, whatever the byte order of the machine.
void Put16(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A 24-bit picture of w x h pixels, every header field as a writer sets it.
std::vector<unsigned char> MakeBmp(int w, int h) {
  // Rows are padded to a multiple of four bytes: for w = 5, (120 + 31) / 32 = 4, times 4 gives 16
  // bytes for 15 bytes of colour.
  const uint32_t stride = ((w * 24 + 31) / 32) * 4;
  // The pixels start at 54, after the 14-byte file header and the 40-byte info header. Bytes not
  // set below, such as 38 to 45, keep the fill value 0x80.
  std::vector<unsigned char> b(54 + stride * h, 0x80);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 6, 0);
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, uint32_t(w));
  Put32(b, 22, uint32_t(h));
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  Put32(b, 30, 0);
  Put32(b, 34, stride * h);
  Put32(b, 46, 0);
  return b;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // A failed ASSERT leaves only this helper, and the calling test goes on. It also requires the
  // helper to return void.
  ASSERT_NE(f, nullptr);
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

}  // namespace

TEST(BackPicture, AcceptsAWellFormedBitmap) {
  auto b = MakeBmp(5, 3);
  VyDibInfo info;
  ASSERT_TRUE(CheckDibHeaders(b.data(), b.size(), &info));
  EXPECT_EQ(info.width, 5);
  EXPECT_EQ(info.height, 3);
  EXPECT_EQ(info.bitsOffset, 54u);
  // Trailing bytes after the size the header gives do no harm.
  b.resize(b.size() + 7, 0);
  EXPECT_TRUE(CheckDibHeaders(b.data(), b.size(), nullptr));
}

// Headers that promise more than the file holds are refused instead of
// being read past the file's end.
TEST(BackPicture, RefusesHeadersThatDoNotFitTheFile) {
  // The valid picture has 54 + 3 * 16 = 102 bytes. The truncated case also corrects the size
  // field, so the refusal has to come from the pixels: 38 bytes are left of the 48 needed. The
  // 8-bit case asks for a table of 256 * 4 = 1024 bytes, but the pixels start at 54.
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*spoil)(std::vector<unsigned char>&);
  } cases[] = {
      {"file size beyond the file", [](auto& b) { Put32(b, 2, uint32_t(b.size() + 100)); }},
      {"truncated pixel data", [](auto& b) { b.resize(b.size() - 10); Put32(b, 2, uint32_t(b.size())); }},
      {"bits offset beyond the file", [](auto& b) { Put32(b, 10, uint32_t(b.size() + 4)); }},
      {"bits offset inside the headers", [](auto& b) { Put32(b, 10, 20); }},
      {"height larger than the data", [](auto& b) { Put32(b, 22, 3000); }},
      {"negative width", [](auto& b) { Put32(b, 18, uint32_t(-5)); }},
      {"colour table past the bits", [](auto& b) { Put16(b, 28, 8); Put32(b, 46, 256); }},
      {"more colours than the bit count has", [](auto& b) { Put16(b, 28, 1); Put32(b, 46, 3); }},
      {"old OS/2 header", [](auto& b) { Put32(b, 14, 12); }},
      {"not BM", [](auto& b) { b[0] = 'X'; }},
      {"unknown compression", [](auto& b) { Put32(b, 30, 4); }},
      {"odd bit count", [](auto& b) { Put16(b, 28, 7); }},
  };
  for (const Case& c : cases) {
    // Each case spoils a fresh picture, so the damage does not add up.
    auto b = MakeBmp(5, 3);
    c.spoil(b);
    EXPECT_FALSE(CheckDibHeaders(b.data(), b.size(), nullptr)) << c.what;
  }
  auto b = MakeBmp(5, 3);
  // The buffer holds all 102 bytes; only the length passed in is too short for the 54 bytes of
  // headers.
  EXPECT_FALSE(CheckDibHeaders(b.data(), 40, nullptr)) << "shorter than both headers";
}

TEST(BackPicture, LoadFileKeepsOnlyCheckedPictures) {
  const std::string dir = vy::test::TempDir();
  CVyDlgDib dib;
  WriteFile(dir + "/good.bmp", MakeBmp(4, 2));
  ASSERT_TRUE(dib.LoadFile(dir + "/good.bmp"));
  EXPECT_TRUE(dib.HasPicture());
  EXPECT_EQ(dib.Width(), 4);
  EXPECT_EQ(dib.Height(), 2);

  auto bad = MakeBmp(4, 2);
  Put32(bad, 2, 1u << 30);  // claims a gigabyte
  WriteFile(dir + "/bad.bmp", bad);
  // The object still holds the good 4 x 2 picture at this point, and the failed load has to drop
  // it.
  EXPECT_FALSE(dib.LoadFile(dir + "/bad.bmp"));
  EXPECT_FALSE(dib.HasPicture()) << "a failed load leaves no picture";
  EXPECT_FALSE(dib.LoadFile(dir + "/missing.bmp"));
}

TEST(DialogPicture, DialogOwnPictureBeforeTheGenericOne) {
  vy::test::ScopedDataDir data;
  const std::string exe = data.data() + "/vydl.bin";
  const std::string own = data.data() + "/vydl_Dlg815.bmp", generic = data.data() + "/vydl_Dlg.bmp";
  EXPECT_EQ(DialogPictureStem(exe), data.data() + "/vydl");
  EXPECT_EQ(DialogPictureTarget(exe, 815), own);
  // The same lookup is repeated as files appear: none at first, then the generic picture, then the
  // dialog's own, which takes precedence.
  EXPECT_EQ(FindDialogPicture(exe, 815), "");
  WriteFile(generic, MakeBmp(2, 2));
  EXPECT_EQ(FindDialogPicture(exe, 815), generic);
  WriteFile(own, MakeBmp(2, 2));
  EXPECT_EQ(FindDialogPicture(exe, 815), own);
  EXPECT_EQ(DialogPictureStem("a.b"), "") << "shorter than five characters";
  EXPECT_EQ(DialogPictureStem("/x.y/prog"), "") << "no extension in the last component";
}

TEST(DialogPicture, CopyOverTheTarget) {
  const std::string dir = vy::test::TempDir();
  WriteFile(dir + "/chosen.bmp", MakeBmp(3, 3));
  WriteFile(dir + "/target.bmp", MakeBmp(1, 1));
  EXPECT_EQ(CopyDialogPicture(dir + "/target.bmp", dir + "/target.bmp"), PictureChange::Unchanged);
  // The same file under another spelling must be recognised too, so comparing the two path strings
  // would not be enough.
  EXPECT_EQ(CopyDialogPicture(dir + "/./target.bmp", dir + "/target.bmp"), PictureChange::Unchanged);
  EXPECT_EQ(CopyDialogPicture(dir + "/chosen.bmp", dir + "/target.bmp"), PictureChange::Copied);
  CVyDlgDib dib;
  ASSERT_TRUE(dib.LoadFile(dir + "/target.bmp"));
  // Width 3 comes from the chosen picture and shows that the old 1 x 1 target was overwritten.
  EXPECT_EQ(dib.Width(), 3);
  EXPECT_EQ(CopyDialogPicture(dir + "/missing.bmp", dir + "/target.bmp"), PictureChange::CopyFailed);
}
