/*
 * Decodes and encodes the byte layout of report files. Reads go through Take, which checks the
 * length before it moves the position; once one falls short, a flag makes every later read fail
 * too, so a caller may check once after a series of reads.
 */
#include "report/sheet/VyArchive.h"

bool CVyArchiveReader::Take(size_t n, const uint8_t** p) {
  // m_pos never passes the size, so the subtraction cannot wrap, whereas m_pos + n could for a
  // huge length.
  if (m_failed || m_data.size() - m_pos < n) {
    m_failed = true;
    return false;
  }
  *p = m_data.data() + m_pos;
  m_pos += n;
  return true;
}

bool CVyArchiveReader::UInt(uint32_t* v) {
  const uint8_t* p;
  if (!Take(4, &p)) return false;
  *v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return true;
}

bool CVyArchiveReader::Int(int* v) {
  uint32_t u;
  if (!UInt(&u)) return false;
  *v = static_cast<int32_t>(u);
  return true;
}

bool CVyArchiveReader::Text(std::string* text) {
  const uint8_t* p;
  if (!Take(1, &p)) return false;
  uint32_t len = p[0];
  if (len == 0xFF) {
    if (!Take(2, &p)) return false;
    len = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    if (len == 0xFFFF && !UInt(&len)) return false;
  }
  if (!Take(len, &p)) return false;
  text->assign(reinterpret_cast<const char*>(p), len);
  return true;
}

void CVyArchiveWriter::UInt(uint32_t v) {
  for (int i = 0; i < 4; ++i) m_data.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void CVyArchiveWriter::Text(const std::string& text) {
  const size_t n = text.size();
  if (n < 255) {
    m_data.push_back(static_cast<uint8_t>(n));
  } else {
    m_data.push_back(0xFF);
    // The 16-bit value 0xFFFF is the mark for a 32-bit length, so 65535 itself takes the long
    // form. A text of 300 bytes starts FF 2C 01.
    if (n < 0xFFFF) {
      m_data.push_back(static_cast<uint8_t>(n));
      m_data.push_back(static_cast<uint8_t>(n >> 8));
    } else {
      m_data.push_back(0xFF);
      m_data.push_back(0xFF);
      UInt(static_cast<uint32_t>(n));
    }
  }
  m_data.insert(m_data.end(), text.begin(), text.end());
}
