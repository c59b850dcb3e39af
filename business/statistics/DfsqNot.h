// 欠费用户明细表 (kind 204: everything unsettled up to a month) and
// 月份欠费用户明细表 (kind 206: one charge month) without windows: the form,
// the five query parameters, the checks of the query dialog, the rows, the
// notes and the totals row.
#pragma once
#include <string>
#include <vector>

#include "business/statistics/StatReport.h"

namespace dfsq_not {
// Column codes (% 100).
inline constexpr int kHo = 2, kJo = 3, kBook = 4, kName = 5, kAddress = 6, kContact = 7, kPhone = 8, kMonths = 20,
                     kAmount = 21;
// Parameter entries.
inline constexpr size_t kBooks = 0, kAll = 1, kLower = 2, kUpper = 3, kMonth = 4;
}  // namespace dfsq_not

// The parameters as the dialog works with them.
struct DfsqNotQuery {
  std::vector<std::string> books;
  int all = 0;
  std::string lower, upper;
  std::string month;  // six digits
};
// The codes of entry 0 cut at the card-book code length (a shorter rest is
// dropped).
std::vector<std::string> SplitBookCodes(const std::string& joined);
// "&M.截止月：" or "&M.电费月：".
std::string DfsqNotMonthLabel(int kind);

// The checks of the dialog after the card-book check. focus: 0 the office
// combo, 1 the month combo, 2 the lower edit.
struct DfsqNotCheck {
  bool ok = false;
  std::string message;
  int focus = -1;
  std::string month;  // six digits when accepted
};
// monthIndex: the chosen item of "01" to "12", -1 none.
DfsqNotCheck CheckDfsqNotConditions(const std::string& office, int monthIndex, bool all, const std::string& lower,
                                    const std::string& upper, int year);

// "卡本：..." of the books, and the band's note (empty without a band).
std::string DfsqNotBookNote(const std::vector<std::string>& books);
std::string DfsqNotBandNote(bool all, const std::string& lower, const std::string& upper);
// "%s年 %s月" of a six-digit month.
std::string DfsqNotMonthNote(const std::string& month);
std::string DfsqNotCountText(int customers);

// The totals row over some rows: the customers listed (rows with a customer
// number) and the sum of the amounts, and where the two go.
struct DfsqNotTotals {
  int customers = 0;
  double amount = 0;
  int namePos = -1, amountPos = -1;
};

class CDfsqNotReport : public CStatReport {
 public:
  using CStatReport::CStatReport;

  std::vector<std::string> DefaultParams() const override;
  void DefineForm(CVyFormDef& def) override;
  void DefineColumns(CVyFormDef& def) override;
  std::vector<int> MandatoryCodes() const override;
  void DefineNotes(CVyFormDef& def) override;
  void Requery() override;
  bool GetNoteValue(CVyFormHeadNote& note) const override;

  DfsqNotQuery GetQuery() const;
  void SetQuery(const DfsqNotQuery& q);
  // Over rows first..last-1.
  DfsqNotTotals Totals(int first, int last) const;

  // Computed by Requery, also when its query fails.
  std::string m_sBookNote, m_sBandNote;

 private:
  bool UpToMonth() const { return m_doc.m_nDocKind != 206; }
};
