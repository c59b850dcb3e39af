// 电费收取统计表 (1110) without windows: per settlement day of a period the
// records paid in cash, with late fees and from prepayment with their sums,
// the cash total and the day's prepayment ledger entries.
#pragma once
#include <string>
#include <vector>

#include "business/statistics/StatReport.h"

namespace dfsq_sum {
// Column codes (% 100).
inline constexpr int kMonth = 2, kDay = 3, kCashCount = 10, kCash = 11, kLateCount = 20, kLate = 21,
                     kPrepayCount = 30, kPrepay = 31, kTotal = 40, kLedgerCount = 50, kLedger = 51;
// Parameter entries.
inline constexpr size_t kFirst = 0, kCollector = 1, kReviewer = 2, kLast = 3, kBank = 4, kMode = 5;
}  // namespace dfsq_sum

class CDfsqSumReport : public CStatReport {
 public:
  using CStatReport::CStatReport;

  std::vector<std::string> DefaultParams() const override;
  void DefineForm(CVyFormDef& def) override;
  void DefineColumns(CVyFormDef& def) override;
  std::vector<int> MandatoryCodes() const override;
  void DefineNotes(CVyFormDef& def) override;
  bool DefineTopWords(CVyFormDef& def) override;
  void Requery() override;
  bool GetNoteValue(CVyFormHeadNote& note) const override;

  StatPeriodQuery GetQuery() const;
  void SetQuery(const StatPeriodQuery& q, int year);
};
