// 电费收取明细表 (1102) without windows: one row per charge record settled in
// a period, filtered by collector, reviewer and the customers' payment mode
// and bank; the review stamps of the listed records.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "business/statistics/StatReport.h"

namespace dfsq_sheet {
// Column codes (% 100).
inline constexpr int kJo = 2, kHo = 3, kName = 4, kMt = 5, kInvoice = 10, kDue = 11, kCash = 12, kPrepay = 13,
                     kReceipt = 20, kLateDue = 21, kLate = 22, kCollector = 30, kReviewer = 31;
// Parameter entries.
inline constexpr size_t kFirst = 0, kCollectorParam = 1, kReviewerParam = 2, kByInvoice = 3, kBySettlement = 4,
                        kLast = 5, kBank = 6, kMode = 7;
}  // namespace dfsq_sheet

class CDfsqSheetReport : public CStatReport {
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

  // The dialog's values of the parameters, and back.
  StatPeriodQuery GetQuery() const;
  void SetQuery(const StatPeriodQuery& q, int year);
  // The statement's condition (Where ...) and ordering.
  std::string Condition() const;
  std::string OrderBy() const;

  // Sorting: false when the order is chosen already (nothing to requery).
  bool SortByInvoice();
  bool SortBySettlement();
  bool IsByInvoice() const { return Param(dfsq_sheet::kByInvoice) == "1"; }

  // The (customer, month) of rows, skipping rows without either; empty
  // while the 户号 or 电费月 column is hidden.
  std::vector<std::pair<std::string, std::string>> RowKeys(const std::vector<int>& rows) const;
  // The records count shown in the totals row: empty for an empty sheet.
  std::string RecordCountText() const;
};

// Stamps opno as reviewer of the settled, unreviewed records of the keys
// (cancel: removes opno's own stamps). A refused statement is shown and the
// next key goes on; the number of statements that ran.
int ReviewSheetRecords(const std::vector<std::pair<std::string, std::string>>& keys, const std::string& opno,
                      bool cancel);
