// The checks of a tariff row's price text: a single price, or a segmented
// text "break points..., prices..." of even length.
#pragma once
#include <string>

struct DlPriceTextCheck {
  std::string message;  // empty when accepted
  size_t selStart = 0;  // the offending break point in the cleaned text
  size_t selLength = 0;
  bool ok() const { return message.empty(); }
};

// Cleans the text in place (doubled commas and points, a leading or
// trailing separator) and checks its segmented form.
DlPriceTextCheck CheckSegmentText(std::string& text);
// A single price: at most 8 digits before and 4 after the point, and above 0.
bool IsSinglePriceText(const std::string& text);
