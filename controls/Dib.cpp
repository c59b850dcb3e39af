/*
 * Holds a bitmap file unchanged in memory and decodes its pixels on request. LoadFile reads the
 * bytes and hands them to Load, which stores them only if CheckLayout accepts the headers. The
 * size and pixel methods run CheckLayout again on the stored image instead of keeping the parsed
 * Layout. ToRgb turns the stored rows, whatever their order and depth, into top-down RGB, and
 * MakeFile24 goes the other way, from such RGB to a complete file.
 */
#include "controls/Dib.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/paths/Paths.h"
#include "platform/ui/Message.h"

namespace {
// These helpers read and write little-endian values without a bounds check; the caller must know
// that the bytes exist.
uint32_t U32(const std::vector<uint8_t>& b, size_t o) {
  return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t o) { return uint16_t(b[o] | b[o + 1] << 8); }
int32_t I32(const std::vector<uint8_t>& b, size_t o) { return int32_t(U32(b, o)); }
void Put32(std::vector<uint8_t>& b, size_t o, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[o + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t o, uint16_t v) {
  b[o] = uint8_t(v);
  b[o + 1] = uint8_t(v >> 8);
}

constexpr size_t kFileHeader = 14;

// Header values in the form the decoder needs: height is positive and topDown carries its sign.
struct Layout {
  int width = 0, height = 0;
  bool topDown = false;
  int bits = 0;
  uint32_t compression = 0;
  size_t infoSize = 0;
  size_t colours = 0;      // colour-table entries
  size_t entrySize = 4;    // 3 for the old core header
  size_t rowBytes = 0;
  size_t offset = 0;
};

// The headers checked against the file: everything the decoder reads lies
// inside it.
bool CheckLayout(const std::vector<uint8_t>& b, Layout& l) {
  // 26 bytes cover the file header and the smallest information header, so the fixed offsets of
  // the 12-byte branch can be read.
  if (b.size() < kFileHeader + 12) return false;
  l.offset = U32(b, 10);
  l.infoSize = U32(b, kFileHeader);
  // The 12-byte header has 16-bit dimensions and no compression or colour count, so those keep
  // their defaults.
  if (l.infoSize == 12) {
    l.width = U16(b, 18);
    l.height = U16(b, 20);
    l.bits = U16(b, 24);
    l.entrySize = 3;
  } else if (l.infoSize >= 40 && kFileHeader + l.infoSize <= b.size()) {
    l.width = I32(b, 18);
    const int32_t h = I32(b, 22);
    // std::abs has no valid result for this value.
    if (h == INT32_MIN) return false;
    l.topDown = h < 0;
    l.height = std::abs(h);
    if (U16(b, 26) != 1) return false;
    l.bits = U16(b, 28);
    l.compression = U32(b, 30);
    l.colours = U32(b, 46);
  } else {
    return false;
  }
  if (l.width <= 0 || l.height <= 0 || l.width > 65535 || l.height > 65535) return false;
  switch (l.bits) {
    case 1: case 4: case 8:
      if (l.compression != 0) return false;
      // A missing or excessive count means a full table, 16 entries at 4 bits.
      if (l.colours == 0 || l.colours > (size_t(1) << l.bits)) l.colours = size_t(1) << l.bits;
      break;
    case 16: case 32:
      if (l.compression != 0 && l.compression != 3) return false;
      break;
    case 24:
      if (l.compression != 0) return false;
      break;
    default:
      return false;
  }
  // Deeper pixels hold their colour directly, so a table the header announces must not count
  // towards tableEnd.
  if (l.bits > 8) l.colours = 0;
  size_t tableEnd = kFileHeader + l.infoSize + l.colours * l.entrySize;
  // Bit-field masks follow a 40-byte header; a larger header holds them.
  if (l.compression == 3 && l.infoSize < 52) tableEnd += 12;
  // Rows end on a 4-byte boundary: 3 pixels of 24 bits take 9 bytes and are stored in 12.
  l.rowBytes = ((size_t(l.width) * size_t(l.bits) + 31) / 32) * 4;
  if ((l.bits <= 8 || l.compression == 3) && tableEnd > l.offset) return false;
  // The offset is bounded first because the unsigned subtraction below would wrap if it exceeded
  // the size.
  if (l.offset < kFileHeader + l.infoSize || l.offset > b.size()) return false;
  return l.rowBytes * size_t(l.height) <= b.size() - l.offset;
}
}  // namespace

void CDib::Clear() {
  m_image.clear();
  m_nSize = 0;
  m_nBitCount = 0;
}

bool CDib::LoadFile(const std::string& path) {
  FILE* f = std::fopen(vy::NativePath(path).c_str(), "rb");
  if (!f) {
    // A file that cannot be opened leaves the current picture in place; the later failures clear
    // it.
    vy::ui::Stop("打开文档失败。");
    return false;
  }
  std::fseek(f, 0, SEEK_END);
  const long len = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  std::vector<uint8_t> bytes;
  try {
    // A negative length from ftell becomes an empty buffer here and is reported as a reading error
    // below.
    bytes.assign(size_t(len > 0 ? len : 0), 0);
  } catch (const std::bad_alloc&) {
    std::fclose(f);
    Clear();
    vy::ui::Stop("不能给位图分配内存！");
    return false;
  }
  const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  if (got < bytes.size() || len < 0) {
    Clear();
    vy::ui::Stop("读取位图文件时出现错误！");
    return false;
  }
  // An empty file gets this far and is refused by Load, which needs at least the two signature
  // bytes.
  return Load(std::move(bytes));
}

bool CDib::Load(std::vector<uint8_t> bytes) {
  Clear();
  Layout l;
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M' || !CheckLayout(bytes, l)) {
    vy::ui::Stop("不是有效的位图文件！");
    return false;
  }
  m_image = std::move(bytes);
  m_nSize = int(m_image.size());
  m_nBitCount = l.bits;
  return true;
}

bool CDib::Save(const std::string& path) const {
  FILE* f = std::fopen(vy::NativePath(path).c_str(), "wb");
  bool ok = f != nullptr;
  // Without a picture the result is a file of length zero, and that counts as success.
  if (ok && !m_image.empty()) ok = std::fwrite(m_image.data(), 1, m_image.size(), f) == m_image.size();
  // Buffered bytes may reach the disk only on closing, so a failed fclose is a failed write too.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) vy::ui::Stop("写位图文件时出现错误！");
  return ok;
}

int CDib::GetWidth() const {
  Layout l;
  return HasPicture() && CheckLayout(m_image, l) ? l.width : 0;
}

int CDib::GetHeight() const {
  Layout l;
  return HasPicture() && CheckLayout(m_image, l) ? l.height : 0;
}

// Load accepts no image shorter than 26 bytes, so offset 10 is readable once a picture is held.
uint32_t CDib::GetBitsOffset() const { return HasPicture() ? U32(m_image, 10) : 0; }

bool CDib::ToRgb(std::vector<uint8_t>& rgb, int& width, int& height) const {
  Layout l;
  if (!HasPicture() || !CheckLayout(m_image, l)) return false;
  width = l.width;
  height = l.height;
  // Starting from black gives a defined colour to palette indexes beyond the table, which the loop
  // skips.
  rgb.assign(size_t(width) * size_t(height) * 3, 0);
  const size_t table = kFileHeader + l.infoSize;
  // Masks of 16- and 32-bit pixels; the defaults are 5-5-5 and 8-8-8.
  uint32_t masks[3] = {0, 0, 0};
  if (l.bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  if (l.bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (l.compression == 3) {
    if (l.infoSize >= 52) {
      // Headers of 52 bytes or more contain the masks at file offset 54; for the 40-byte header
      // they follow it, at the same offset.
      for (int i = 0; i < 3; ++i) masks[i] = U32(m_image, kFileHeader + 40 + size_t(4 * i));
    } else {
      if (table + 12 > l.offset) return false;
      for (int i = 0; i < 3; ++i) masks[i] = U32(m_image, table + size_t(4 * i));
    }
  }
  auto channel = [](uint32_t v, uint32_t mask) -> uint8_t {
    // A zero mask has no set bit, so the shift loop below would not end.
    if (mask == 0) return 0;
    int shift = 0;
    while (!(mask & 1)) mask >>= 1, v >>= 1, ++shift;
    const uint64_t max = mask;  // a mask of up to 32 bits times 255 needs 40
    // Scales to 0..255 with rounding: 16 under a 5-bit mask gives (16 * 255 + 15) / 31 = 132, and
    // 31 gives 255.
    return uint8_t(((v & mask) * uint64_t(255) + max / 2) / max);
  };
  for (int y = 0; y < height; ++y) {
    // In a bottom-up file of 3 rows, output row 0 comes from file row 2.
    const size_t fileRow = l.topDown ? size_t(y) : size_t(height - 1 - y);
    const uint8_t* row = m_image.data() + l.offset + fileRow * l.rowBytes;
    uint8_t* out = rgb.data() + size_t(y) * size_t(width) * 3;
    for (int x = 0; x < width; ++x, out += 3) {
      if (l.bits <= 8) {
        const size_t bit = size_t(x) * size_t(l.bits);
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 for the upper
        // half of the byte and x = 1 shifts by 0 for the lower.
        const unsigned idx = (row[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
        if (l.bits == 1) {
          out[0] = out[1] = out[2] = idx ? 255 : 0;
        } else if (idx < l.colours) {
          const uint8_t* e = m_image.data() + table + idx * l.entrySize;
          // Files store blue, green, red, so the order is reversed for the output.
          out[0] = e[2], out[1] = e[1], out[2] = e[0];
        }
      } else if (l.bits == 24) {
        const uint8_t* p = row + size_t(x) * 3;
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
      } else {
        const uint8_t* p = row + size_t(x) * size_t(l.bits / 8);
        const uint32_t v = l.bits == 16 ? uint32_t(p[0] | p[1] << 8)
                                        : uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
        out[0] = channel(v, masks[0]), out[1] = channel(v, masks[1]), out[2] = channel(v, masks[2]);
      }
    }
  }
  return true;
}

std::vector<uint8_t> CDib::MakeFile24(int width, int height, const std::vector<uint8_t>& rgb) {
  const size_t rowBytes = ((size_t(width) * 24 + 31) / 32) * 4;
  const size_t offset = kFileHeader + 40;
  // The zero fill also supplies the row padding and the header fields not set below, including
  // compression 0. Two by two pixels give 54 + 2 * 8 = 70 bytes.
  std::vector<uint8_t> b(offset + rowBytes * size_t(height), 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, uint32_t(offset));
  Put32(b, 14, 40);
  Put32(b, 18, uint32_t(width));
  Put32(b, 22, uint32_t(height));
  Put16(b, 26, 1);
  Put16(b, 28, 24);
  Put32(b, 34, uint32_t(rowBytes * size_t(height)));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // rgb must hold width * height * 3 bytes; its size is not checked here.
      const uint8_t* in = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
      // The positive height in the header means bottom-up, so input row 0 goes into the last file
      // row.
      uint8_t* o = b.data() + offset + size_t(height - 1 - y) * rowBytes + size_t(x) * 3;
      o[0] = in[2], o[1] = in[1], o[2] = in[0];
    }
  return b;
}
