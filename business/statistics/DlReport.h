// The energy and charge statistics by business office (kinds 240 to 245)
// summed from the pre-summed tables Dlrpt0 to Dlrpt3 that the upload
// summary writes, for one month and all offices or one. Columns, period
// codes, merging, subtotals, names and totals are those of the statistics
// over the charge records; only the two queries differ.
#pragma once
#include <string>
#include <vector>

#include "business/statistics/DlDfSum.h"

// The table a report type reads: 0, 1, 2 (types 2 to 4) or 3.
int DlReportTable(int type);
// KNO, or the network prefix of a substation or line.
std::string DlReportGroupExpr(int type);

class CDlReportReport : public CDlDfSumReport {
 public:
  using CDlDfSumReport::CDlDfSumReport;

  void Requery() override;
  void QueryCustomerCounts(const DlDfSumKeys& keys, const std::vector<DlDfSumColumn>& cols) override;
  void QuerySums(const std::string& pair, const DlDfSumKeys& keys, const std::vector<DlDfSumColumn>& cols) override;

  // Month (two digits) and office code (empty for all); the office is kept
  // where the statistics keep their card-book prefix.
  void SetMonthAndOffice(const std::string& month, const std::string& office);
  std::string Month() const { return GetQuery().month; }
  std::string Office() const { return GetQuery().book; }

  // "Where KO Like '<office>%'" or empty.
  std::string OfficeCondition() const;
};
