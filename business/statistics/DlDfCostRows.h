// 线损考核统计表: per check meter of a month its energy against the energy
// billed to the customers behind it. The form, the one query parameter,
// the rows, the note on negative losses and the rate of the totals row,
// without windows.
#pragma once
#include <string>
#include <vector>

#include "forms/VyDocData.h"

// The two-digit month of the parameter array; an array of another size, or
// a month that is not "01" to "12", becomes today's month.
std::string ReadDlDfCostMonth(std::vector<std::string>& params, int todayMonth);

void DefineDlDfCostForm(CVyFormDef& def);
void DefineDlDfCostColumns(CVyFormDef& def);
int DlDfCostColumnVisibility(const CVyFormDef& def, int column);
void DefineDlDfCostNotes(CVyFormDef& def);

// The rate in percent with at most two decimals ("12.5"); empty when the
// check-meter energy is not above 0.
std::string DlDfCostRateText(long long loss, long long meter);
// "注：%d只考核表线损为负：%s。" with the first three numbers, empty for none.
std::string DlDfCostNegativeNote(const std::vector<std::string>& numbers);

// The rows of the check meters of the month; per row the check-meter
// energy and the loss (kept for the totals row, whatever is shown).
struct DlDfCostRows {
  std::vector<long long> meter, loss;
  std::string negativeNote;
};
void BuildDlDfCostRows(CVyDocData& doc, const std::string& month, DlDfCostRows& out);
// The totals row's rate over rows first..last-1.
std::string DlDfCostTotalRate(const DlDfCostRows& rows, int first, int last);
// Keeps an empty rate empty through the scaling of the number columns.
void KeepEmptyRates(CVyDocData& doc, const std::vector<bool>& empty);
std::vector<bool> EmptyRates(const CVyDocData& doc);

// The twelve items of the month list and the month of a chosen item.
std::vector<std::string> DlDfCostMonthItems();
std::string DlDfCostMonthOfItem(const std::string& item);
