/*
 * Cleans and checks the price text of a tariff row, either one price or a list whose first half
 * holds break points and whose second half holds prices.
 */
#include "business/model/DlPriceText.h"

#include <vector>

#include "common/StrUtil.h"
#include "common/TextUtil.h"

DlPriceTextCheck CheckSegmentText(std::string& text) {
  text = StrReplace(text, ",,", ",");
  text = StrReplace(text, "..", ".");
  if (!text.empty() && (text.back() == ',' || text.back() == '.')) text.pop_back();
  if (!text.empty() && (text.front() == ',' || text.front() == '.')) text.erase(0, 1);
  if (text.find(',') == std::string::npos) return {"没有对电量、电价进行分段!"};
  std::vector<std::pair<size_t, std::string>> items;  // start, text
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    items.emplace_back(start, text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (items.size() < 4 || items.size() % 2) return {"对电量、电价的分段不成对!"};
  // Examines the break points in the first half. "100,50,0.5,0.6" fails at the second item and
  // returns start 4 and length 2, the place of "50".
  for (size_t i = 0; i < items.size() / 2; ++i) {
    const auto& [start, item] = items[i];
    const char* message = nullptr;
    if (item.find('.') != std::string::npos)
      message = "电量必须是整数!";
    else if (i > 0 && StrToInt(item) <= StrToInt(items[i - 1].second))
      message = "电量分段的后端点数必须大于前端点数!";
    if (message) return {message, start, item.size()};
  }
  return {};
}

bool IsSinglePriceText(const std::string& text) {
  // With four decimals the smallest positive price is 0.0001, so this limit turns away just zero
  // and negatives.
  return IsNumeric(text, 8, 4) && StrToDouble(text) >= 0.000001;
}
