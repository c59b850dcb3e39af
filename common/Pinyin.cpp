#include "common/Pinyin.h"

namespace {

// First-level hanzi of GB2312 (B0A1-D7F9) are ordered by pinyin: the letter
// is that of the last boundary at or below the code.
struct Bound {
  unsigned code;
  char letter;
};
constexpr Bound kBounds[] = {
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
};

// Every other hanzi of GBK (second level of GB2312 in radical order, and the
// GBK extensions) has no such order and is looked up one by one.
constexpr const char* kTable[] = {
#include "common/Pinyin.table.inc"
};
constexpr unsigned kFirstLead = 0x81, kFirstTrail = 0x40, kLastTrail = 0xFE;

char Initial(unsigned char lead, unsigned char trail) {
  const unsigned code = lead * 256u + trail;
  if (code >= 0xB0A1 && code <= 0xD7F9 && trail >= 0xA1) {
    char letter = '0';
    for (const Bound& b : kBounds)
      if (code >= b.code) letter = b.letter;
    return letter;
  }
  if (lead < kFirstLead || lead > 0xFE || trail < kFirstTrail || trail > kLastTrail) return '0';
  return kTable[lead - kFirstLead][trail - kFirstTrail];
}

}  // namespace

static_assert(sizeof(kTable) / sizeof(kTable[0]) == 0xFE - 0x81 + 1, "one row per lead byte");

std::string GetPinyinInitial(std::string_view text) {
  if (text.size() < 2) return "0";
  return std::string(1, Initial(static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[1])));
}

std::string GetPinyinInitials(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) break;  // a lead byte cut off at the end
    const char letter = Initial(c, static_cast<unsigned char>(text[i + 1]));
    if (letter != '0') out += letter;
    i += 2;
  }
  return out;
}
