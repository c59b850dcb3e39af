// One Windows bitmap file (.bmp) held whole in memory: read and written as
// it stands, its headers checked against the file's size before any pixel
// is read, and decoded to RGB for drawing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CDib {
 public:
  CDib() = default;
  virtual ~CDib() = default;

  // Reads the file; false after the failure was shown ("打开文档失败。" when
  // it cannot be opened, else the reading messages below).
  bool LoadFile(const std::string& path);
  // Takes a whole file's bytes: "不是有效的位图文件！" unless it starts with
  // "BM" and its headers, colour table and pixel rows lie inside it.
  bool Load(std::vector<uint8_t> bytes);
  // Writes the image as it was read; "写位图文件时出现错误！" on failure.
  bool Save(const std::string& path) const;

  bool HasPicture() const { return m_nSize > 0; }
  int GetSize() const { return m_nSize; }
  int GetBitCount() const { return m_nBitCount; }
  int GetWidth() const;
  int GetHeight() const;  // rows, whatever their order in the file
  const std::vector<uint8_t>& GetImage() const { return m_image; }
  // Offset of the pixel bits (the file header's bit offset).
  uint32_t GetBitsOffset() const;

  // The picture as rows of RGB bytes from the top; a 1-bit picture is black
  // and white whatever its colour table says. False without a picture.
  bool ToRgb(std::vector<uint8_t>& rgb, int& width, int& height) const;

  // Builds a 24-bit bottom-up picture from top-down RGB rows (for tests and
  // for saving a drawn picture).
  static std::vector<uint8_t> MakeFile24(int width, int height, const std::vector<uint8_t>& rgb);

 private:
  void Clear();
  std::vector<uint8_t> m_image;
  int m_nSize = 0;
  int m_nBitCount = 0;
};
