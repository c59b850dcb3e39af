// The picture behind a dialog: a .bmp file read whole and checked, so that a
// file whose headers promise more than it holds is refused instead of read
// past its end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the headers of a .bmp file say, once they have been found to fit it.
struct VyDibInfo {
  int width = 0;
  int height = 0;  // negative: rows stored top-down
  int bitCount = 0;
  int compression = 0;
  int colours = 0;           // colour-table entries (0 above 8 bits per pixel)
  uint32_t bitsOffset = 0;   // from the file's start
  uint32_t bitsSize = 0;     // bytes of pixel data
  uint32_t fileSize = 0;     // as the file header gives it
};

// Checks the file and information headers of a .bmp image held in data
// against its size: "BM", a 40-byte information header, a known bit count
// and compression, a colour table and pixel data that lie inside the file.
// False when anything does not fit.
bool CheckDibHeaders(const unsigned char* data, size_t size, VyDibInfo* info);

// Largest picture file read (a background picture is a screen-sized image).
inline constexpr size_t kMaxDibFileSize = 64u << 20;

// One background picture.
class CVyDlgDib {
 public:
  // Reads and checks the file; false (and no picture) when it cannot be
  // opened, is larger than kMaxDibFileSize or its headers do not fit it.
  bool LoadFile(const std::string& gbkPath);
  void Clear();

  bool HasPicture() const { return !bytes_.empty(); }
  int Width() const { return info_.width; }
  int Height() const { return info_.height < 0 ? -info_.height : info_.height; }
  const VyDibInfo& Info() const { return info_; }
  // The file's bytes up to the size its header gives.
  const std::vector<unsigned char>& Bytes() const { return bytes_; }

 private:
  VyDibInfo info_;
  std::vector<unsigned char> bytes_;
};
