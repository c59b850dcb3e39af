/*
 * Reads a bitmap file into memory and accepts it only after its headers have been checked against
 * the number of bytes read. LoadFile clears the old picture, collects the file in a local buffer,
 * passes it to CheckDibHeaders and stores bytes and header values together on success. A failure
 * at any step therefore leaves the object without a picture.
 */
#include "controls/BackPicture.h"

#include <cstdio>

#include "platform/paths/Paths.h"

namespace {

uint32_t U16(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t U32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t S32(const unsigned char* p) { return int32_t(U32(p)); }

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
// Rows and columns beyond this are not a dialog background.
constexpr int64_t kMaxSide = 32768;

}  // namespace

bool CheckDibHeaders(const unsigned char* data, size_t size, VyDibInfo* info) {
  if (!data || size < kFileHeader + kInfoHeader) return false;
  if (U16(data) != 0x4D42) return false;
  VyDibInfo d;
  d.fileSize = U32(data + 2);
  d.bitsOffset = U32(data + 10);
  const unsigned char* ih = data + kFileHeader;
  if (U32(ih) != kInfoHeader) return false;  // OS/2 and newer headers are not read
  d.width = S32(ih + 4);
  d.height = S32(ih + 8);
  const uint32_t planes = U16(ih + 12);
  d.bitCount = int(U16(ih + 14));
  d.compression = int(U32(ih + 16));
  const uint32_t sizeImage = U32(ih + 20);
  const uint32_t clrUsed = U32(ih + 32);

  // The file header's sizes must lie inside the file we actually have.
  if (d.fileSize > size || d.bitsOffset < kFileHeader + kInfoHeader || d.bitsOffset >= d.fileSize) return false;
  // Widened to 64 bits before negating, since the lowest 32-bit height has no positive
  // counterpart.
  const int64_t h = d.height < 0 ? -int64_t(d.height) : int64_t(d.height);
  if (planes != 1 || d.width <= 0 || d.width > kMaxSide || h == 0 || h > kMaxSide) return false;
  switch (d.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  if (d.bitCount <= 8) {
    const uint32_t maxColours = 1u << d.bitCount;
    // A count of 0 stands for the full table, so a 4-bit picture then has 16 entries.
    const uint32_t n = clrUsed ? clrUsed : maxColours;
    if (n > maxColours) return false;
    d.colours = int(n);
  } else if (clrUsed > 256) {
    return false;
  }
  // Colour table (or the three masks of BI_BITFIELDS) must end before the bits.
  uint64_t tableEnd = kFileHeader + kInfoHeader + uint64_t(d.colours) * 4;
  // Three masks of 4 bytes each sit between the information header and the pixels.
  if (d.compression == 3) tableEnd += 12;
  if (tableEnd > d.bitsOffset) return false;

  d.bitsSize = d.fileSize - d.bitsOffset;
  // Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits are 240 bits, giving (271 / 32)
  // * 4 = 32 bytes.
  const uint64_t stride = ((uint64_t(d.width) * uint64_t(d.bitCount) + 31) / 32) * 4;
  switch (d.compression) {
    case 0:  // BI_RGB
      if (stride * uint64_t(h) > d.bitsSize) return false;
      break;
    case 1:  // BI_RLE8
    case 2:  // BI_RLE4
      if (d.bitCount != (d.compression == 1 ? 8 : 4) || d.height < 0) return false;
      // The length of run-length data does not follow from width and height, so the header has to
      // state it.
      if (sizeImage == 0 || sizeImage > d.bitsSize) return false;
      break;
    case 3:  // BI_BITFIELDS
      if (d.bitCount != 16 && d.bitCount != 32) return false;
      if (stride * uint64_t(h) > d.bitsSize) return false;
      break;
    default:
      return false;
  }
  if (info) *info = d;
  return true;
}

void CVyDlgDib::Clear() {
  bytes_.clear();
  info_ = VyDibInfo();
}

bool CVyDlgDib::LoadFile(const std::string& gbkPath) {
  Clear();
  FILE* f = std::fopen(vy::NativePath(gbkPath).c_str(), "rb");
  if (!f) return false;
  std::vector<unsigned char> buf;
  unsigned char chunk[65536];
  size_t n;
  bool tooBig = false;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // Tested before the insert, so the buffer never grows past the limit.
    if (buf.size() + n > kMaxDibFileSize) {
      tooBig = true;
      break;
    }
    buf.insert(buf.end(), chunk, chunk + n);
  }
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (tooBig || readError) return false;
  VyDibInfo info;
  if (!CheckDibHeaders(buf.data(), buf.size(), &info)) return false;
  // The check guarantees fileSize <= buf.size(), so this only cuts off bytes after the picture.
  buf.resize(info.fileSize);
  info_ = info;
  bytes_ = std::move(buf);
  return true;
}
