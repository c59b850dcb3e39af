// The byte layout of report files: little-endian 32-bit ints and texts with
// a length prefix of one byte (0..254), 0xFF + 16 bits (up to 65534) or
// 0xFF 0xFFFF + 32 bits. The reader works on the whole file in memory and
// fails (never throws) once it runs past the end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CVyArchiveReader {
 public:
  explicit CVyArchiveReader(std::vector<uint8_t> bytes) : m_data(std::move(bytes)) {}
  bool Int(int* v);
  bool UInt(uint32_t* v);
  bool Pair(int* a, int* b) { return Int(a) && Int(b); }
  bool Text(std::string* text);
  bool Failed() const { return m_failed; }
  // Marks the data as ended too early; false.
  bool Fail() {
    m_failed = true;
    return false;
  }
  size_t Remaining() const { return m_data.size() - m_pos; }

 private:
  bool Take(size_t n, const uint8_t** p);
  std::vector<uint8_t> m_data;
  size_t m_pos = 0;
  bool m_failed = false;
};

class CVyArchiveWriter {
 public:
  void Int(int v) { UInt(static_cast<uint32_t>(v)); }
  void UInt(uint32_t v);
  void Pair(int a, int b) { Int(a), Int(b); }
  void Text(const std::string& text);
  const std::vector<uint8_t>& Bytes() const { return m_data; }

 private:
  std::vector<uint8_t> m_data;
};
