/*
 * Strips comments and the order prefix from formula text. The two strippers build a copy and swap
 * it in only on success, so a text with an open quote stays as it was.
 */
#include "forms/FormulaText.h"

#include <cstdlib>

#include "platform/text/Gbk.h"

namespace vy::forms {

bool StripLineComments(std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool quoted = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (!quoted && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      const size_t eol = text.find('\n', i);
      if (eol == std::string::npos) break;
      // Going on at the line break itself keeps it in the copy, so the next line stays separate.
      i = eol;
      continue;
    }
    const size_t n = vy::GbkCharLen(text, i);
    out.append(text, i, n);
    i += n;
  }
  if (quoted) return false;
  text.swap(out);
  return true;
}

bool StripBlockComments(std::string& text, int mode) {
  const std::string open = mode == 0 ? "/*" : "{";
  const std::string close = mode == 0 ? "*/" : "}";
  std::string out;
  out.reserve(text.size());
  bool quoted = false;
  for (size_t i = 0; i < text.size();) {
    if (!quoted && text.compare(i, open.size(), open) == 0) {
      const size_t e = text.find(close, i + open.size());
      i = e == std::string::npos ? text.size() : e + close.size();
      continue;
    }
    if (text[i] == '"') quoted = !quoted;
    // The second byte of a GBK character can equal "{", so characters are copied whole.
    const size_t n = vy::GbkCharLen(text, i);
    out.append(text, i, n);
    i += n;
  }
  if (quoted) return false;
  text.swap(out);
  return true;
}

int ReadCaseNumber(std::string& text) {
  size_t lead = 0;
  while (lead < text.size() && (text[lead] == ' ' || (text[lead] >= '\t' && text[lead] <= '\r'))) ++lead;
  const size_t colon = text.find(':', lead);
  // "12:x" returns 12 and leaves "x"; in "123:x" the colon comes too late, so the result is 0 and
  // the text stays.
  if (colon != lead + 1 && colon != lead + 2) return 0;
  for (size_t i = lead; i < colon; ++i)
    if (text[i] < '0' || text[i] > '9') return 0;
  const int number = std::atoi(text.c_str() + lead);
  text.erase(0, colon + 1);
  return number;
}

}  // namespace vy::forms
