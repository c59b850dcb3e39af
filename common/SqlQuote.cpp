#include "common/SqlQuote.h"

namespace {
// Appends text with each quote doubled, the runs between quotes at once.
void AppendQuoted(std::string& out, std::string_view text) {
  for (size_t at = 0;;) {
    const size_t q = text.find('\'', at);
    if (q == std::string_view::npos) {
      out.append(text, at);
      return;
    }
    out.append(text, at, q + 1 - at);
    out += '\'';
    at = q + 1;
  }
}
}  // namespace

std::string SqlQuote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendQuoted(out, text);
  return out;
}

std::string SqlLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  out += '\'';
  AppendQuoted(out, text);
  out += '\'';
  return out;
}
