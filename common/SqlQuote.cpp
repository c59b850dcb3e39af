#include "common/SqlQuote.h"

std::string SqlQuote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

std::string SqlLiteral(std::string_view text) { return "'" + SqlQuote(text) + "'"; }
