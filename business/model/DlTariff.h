// The rows of the tariff editor (one per tariff class, with the kind and
// price text of the shown sheet) and the checks and save of its row
// editor.
#pragma once
#include <string>
#include <vector>

#include "business/model/DlParamTables.h"

void DlTariffColumns(std::vector<int>& widths, std::vector<std::string>& titles);
// Code, name, kind name, price text per tariff class, in code order; a
// class without a row in the sheet shows "单一" and no price.
std::vector<std::vector<std::string>> LoadDlTariffRows(const std::string& t);

// "单一", "分段", "复合" in kind order.
const std::vector<std::string>& DlPriceKindNames();
// The name of a stored kind; any other kind shows as stored.
std::string DlPriceKindName(const std::string& cl);
// The kind of a name read back from the list ("0" to "2"); a text that is
// no name is the stored kind it showed.
std::string DlPriceKindOfName(const std::string& name);

struct DlTariffCheck {
  std::string message;  // empty when accepted
  int field = -1;       // 0 the kind box, 1 the price edit
  size_t selStart = 0, selLength = 0;  // the offending break point
  bool ok() const { return message.empty(); }
};
// The checks of the row editor's OK; kind is the box's index (-1 none).
// A segmented text is cleaned in place.
DlTariffCheck CheckDlTariffRow(int kind, std::string& text);
// Replaces the class's row in the sheet; false, shown, when refused.
bool SaveDlTariffRow(const std::string& t, const CElPriceRec& old, int kind, const std::string& text);
