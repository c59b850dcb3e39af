// 线损考核统计表 without windows: per check meter of a month its energy
// against the energy billed to the customers behind it; the form, the one
// query parameter, the rows, the note on negative losses and the rate of
// the totals row.
#pragma once
#include <string>
#include <vector>

#include "business/statistics/StatReport.h"

namespace dldf_cost {
// Column codes (% 100).
inline constexpr int kHo = 2, kName = 3, kAddress = 4, kNode = 5, kMeter = 10, kCustomers = 11, kRead = 12,
                     kEnergy = 13, kLoss = 14, kRate = 20;
}  // namespace dldf_cost

// The rate in percent with at most two decimals ("12.5"); empty when the
// check-meter energy is not above 0.
std::string DlDfCostRateText(long long loss, long long meter);
// "注：%d只考核表线损为负：%s。" with the first three numbers, empty for none.
std::string DlDfCostNegativeNote(const std::vector<std::string>& numbers);
// The twelve items of the month list and the month of a chosen item.
std::vector<std::string> DlDfCostMonthItems();
std::string DlDfCostMonthOfItem(const std::string& item);

class CDlDfCostReport : public CStatReport {
 public:
  using CStatReport::CStatReport;

  // Today's month in two digits.
  std::vector<std::string> DefaultParams() const override;
  void DefineForm(CVyFormDef& def) override;
  void DefineColumns(CVyFormDef& def) override;
  std::vector<int> MandatoryCodes() const override { return {dldf_cost::kHo}; }
  void DefineNotes(CVyFormDef& def) override;
  void Requery() override;
  bool GetNoteValue(CVyFormHeadNote& note) const override;

  // The stored month, today's when it is no month.
  std::string GetMonth() const;
  void SetMonth(const std::string& month) { Param(0) = month; }
  // The totals row's rate over rows first..last-1.
  std::string TotalRate(int first, int last) const;
  // The framework's scaling of the number columns, an empty rate kept
  // empty (the document's ScaleNumberColumns).
  int ScaleNumberColumns();

  // Per row, whatever is shown: the check-meter energy and the loss.
  std::vector<long long> m_meter, m_loss;
  std::string m_sNegativeNote;
};
