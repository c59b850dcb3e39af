// 电量电费明细表 (1013) without windows: one row per charge record that the
// customer search finds in a month (or every month of one customer), with
// the register data, readings, energies, charges, prices, dates and
// operators; the counts and sums of its footer.
#pragma once
#include <string>
#include <vector>

#include "business/statistics/StatReport.h"

namespace dldf_sheet {
// Column codes (% 100) the code needs.
inline constexpr int kName = 5, kFeePerKwh = 54, kTotal = 57, kPrice = 60;
// Parameter entries.
inline constexpr size_t kKind = 0, kValue = 1, kMonth = 2;
}  // namespace dldf_sheet

// The search of the sheet: kind 0 to 11, its value, a two-digit month or
// empty for every month of one customer.
struct DldfSheetQuery {
  int kind = 0;
  std::string value;
  std::string month;
};

// What the footer writes over a range of rows: the records counted, and
// per shown summed column its position and text.
struct DldfSheetFoot {
  int records = 0;
  int namePos = -1;
  std::vector<int> positions;
  std::vector<std::string> texts;
};

class CDldfSheetReport : public CStatReport {
 public:
  using CStatReport::CStatReport;

  std::vector<std::string> DefaultParams() const override { return {"0", "", ""}; }
  void DefineForm(CVyFormDef& def) override;
  void DefineColumns(CVyFormDef& def) override;
  std::vector<int> MandatoryCodes() const override { return {dldf_sheet::kName}; }
  void DefineNotes(CVyFormDef& def) override;
  void Requery() override;
  bool GetNoteValue(CVyFormHeadNote& note) const override;

  DldfSheetQuery GetQuery() const;
  void SetQuery(const DldfSheetQuery& q);

  // The footer of rows [first, last): every record counts, also one whose
  // customer has no version (empty 户名).
  DldfSheetFoot Foot(int first, int last) const;
  // "合计：%d票".
  static std::string CountText(int records);
  // The shown positions of the codes whose foot column line is drawn.
  std::vector<int> LinePositions() const;

  // Records listed by the last Requery (the blank row of an empty sheet is
  // none).
  int m_nRecords = 0;
};
