// libFuzzer target: any bytes as a background picture (.bmp), through both
// readers: the picture class that decodes it for drawing and the check of a
// dialog's background picture. Whatever a reader accepts must decode inside
// the file it read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/BackPicture.h"
#include "controls/Dib.h"
#include "fuzz/support/FuzzSupport.h"

namespace {

void Put32(std::vector<uint8_t>& b, size_t o, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[o + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t o, uint16_t v) {
  b[o] = uint8_t(v);
  b[o + 1] = uint8_t(v >> 8);
}

// A picture of the given depth with a colour table or masks, as the other
// programs that make background pictures write them.
std::vector<uint8_t> Picture(int width, int height, int bits, uint32_t compression) {
  const size_t colours = bits <= 8 ? size_t(1) << bits : 0;
  const size_t table = colours * 4 + (compression == 3 ? 12 : 0);
  const size_t rowBytes = ((size_t(width) * size_t(bits) + 31) / 32) * 4;
  const size_t offset = 14 + 40 + table;
  std::vector<uint8_t> b(offset + rowBytes * size_t(height), 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, uint32_t(offset));
  Put32(b, 14, 40);
  Put32(b, 18, uint32_t(width));
  Put32(b, 22, uint32_t(height));
  Put16(b, 26, 1);
  Put16(b, 28, uint16_t(bits));
  Put32(b, 30, compression);
  Put32(b, 34, uint32_t(rowBytes * size_t(height)));
  for (size_t i = 0; i < colours; ++i) Put32(b, 54 + 4 * i, uint32_t(i * 0x010203));
  if (compression == 3) Put32(b, 54, 0xF800), Put32(b, 58, 0x07E0), Put32(b, 62, 0x001F);
  for (size_t i = offset; i < b.size(); ++i) b[i] = uint8_t(i * 7);
  return b;
}

void WriteSeeds(const std::string& folder) {
  std::vector<uint8_t> rgb(5 * 3 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 17);
  CDib dib;
  if (!dib.Load(CDib::MakeFile24(5, 3, rgb)) || !dib.Save(folder + "/rgb24.bmp")) std::abort();
  struct {
    const char* name;
    int bits;
    uint32_t compression;
  } kinds[] = {{"mono.bmp", 1, 0}, {"pal4.bmp", 4, 0}, {"pal8.bmp", 8, 0}, {"rgb16.bmp", 16, 3}, {"rgb32.bmp", 32, 0}};
  for (const auto& k : kinds) {
    const std::vector<uint8_t> b = Picture(7, 2, k.bits, k.compression);
    if (!vy::fuzz::WriteBytes(folder + "/" + k.name, b.data(), b.size())) std::abort();
  }
}

}  // namespace

VY_FUZZ_SEED_MODE(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VyDibInfo info;
  if (CheckDibHeaders(data, size, &info)) {
    const uint64_t h = info.height < 0 ? -int64_t(info.height) : info.height;
    if (info.fileSize > size || info.bitsOffset + uint64_t(info.bitsSize) > size || h == 0) __builtin_trap();
  }
  CDib dib;
  if (!dib.Load(std::vector<uint8_t>(data, data + size))) return 0;
  std::vector<uint8_t> rgb;
  int width = 0, height = 0;
  if (!dib.ToRgb(rgb, width, height) || dib.GetWidth() != width || dib.GetHeight() != height ||
      rgb.size() != size_t(width) * size_t(height) * 3)
    __builtin_trap();
  return 0;
}
