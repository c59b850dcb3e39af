/*
 * Builds the daily collection table of a period: one row per settlement day with cash counts and
 * amounts, their total and the prepayment ledger figures. The parameters sit in one array whose
 * positions kEntries names, and Requery passes them to CDlDfRec::LoadDailyCollections.
 * DefineColumns gives each column a code, and the other methods find a column by that code modulo
 * 100, so columns may be moved or hidden without touching the row code. DefineTopWords builds the
 * grouped heading from the positions at which the columns are shown at that moment.
 */
#include "business/statistics/DfsqSum.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "platform/text/Gbk.h"

using namespace dfsq_sum;
using vy::Format;

namespace {
// The order here is the order of the PeriodEntries fields, not that of the parameter array, in
// which the collector stands between the two dates.
const CStatReport::PeriodEntries kEntries{kFirst, kLast, kCollector, kReviewer, kMode, kBank};
}  // namespace

// The values follow the entry numbers kFirst to kMode: both dates are today's default, the
// collector is the current operator, reviewer and bank are blank and the mode is "0".
std::vector<std::string> CDfsqSumReport::DefaultParams() const {
  const std::string today = StatDefaultDate(DlSessionYear());
  return {today, DlOperatorNo(), "", today, "", "0"};
}

void CDfsqSumReport::DefineForm(CVyFormDef& def) {
  def.m_sTitle = "电费收取统计表";
  def.nOpen = 0;
  // DefineTopWords gives up on two heading rows or fewer, so the three-level heading depends on
  // this value.
  def.nTopNum = 3;
}

void CDfsqSumReport::DefineColumns(CVyFormDef& def) {
  // 预收款 keeps its cents, so that 现收款合计 is the sum of the columns shown.
  StatSetColumns(def, {{2, 303, 0, 0, "月/MDBSTRING/MID"},
                       {3, 303, 0, 0, "日/MDBSTRING/MID"},
                       {110, 505, 0, 0, "电费发票数/NUMBER/RIGHT"},
                       {111, 1212, 2, 2, "现收电费/NUMBER/RIGHT"},
                       {120, 505, 0, 0, "违约金票数/NUMBER/RIGHT"},
                       {121, 1212, 2, 2, "违约金/NUMBER/RIGHT"},
                       {130, 505, 0, 0, "收预收款票数/NUMBER/RIGHT"},
                       {131, 1212, 2, 2, "预收款/NUMBER/RIGHT"},
                       {140, 1212, 2, 2, "现收款合计/NUMBER/RIGHT"},
                       {150, 505, 0, 0, "从预收款中转交电费票数/NUMBER/RIGHT"},
                       {151, 1212, 2, 2, "从预收款中转交电费/NUMBER/RIGHT"}});
}

std::vector<int> CDfsqSumReport::MandatoryCodes() const { return {kMonth, kDay, kCashCount, kCash}; }

void CDfsqSumReport::DefineNotes(CVyFormDef& def) { StatSetNotes(def, StatCollectionNotes()); }

// With the cash columns side by side the heading has a common block on top, a pair title in the
// middle and 票数 or 金额 below. Otherwise each column gets its own heading words.
bool CDfsqSumReport::DefineTopWords(CVyFormDef& def) {
  const int r = def.nTopNum;
  if (r <= 2) return false;
  const int t1 = StatThird(def, 1), t2 = StatThird(def, 2);
  m_doc.AddColumnTopWords(def, {kMonth, kDay});
  static const int kCashCodes[7] = {kCashCount, kCash, kLateCount, kLate, kPrepayCount, kPrepay, kTotal};
  bool run = false;
  const std::vector<int> at = StatShownPositions(m_doc, def, std::vector<int>(kCashCodes, kCashCodes + 7), &run);
  if (run) {
    int lo = 0, hi = 0;
    StatSpan(at, &lo, &hi);
    StatAddBlock(def, lo + 1, 1, hi + 1, r / 2, "现 金 收 付 业 务");
    static const char* const kPairs[3] = {"电费", "违约金", "预收款"};
    static const char* const kSingles[7] = {"电费\\票数",   "电费",   "违约金\\票数", "违约金",
                                            "预收款\\票数", "预收款", "合计"};
    bool paired[7] = {};
    for (int k = 0; k < 3; ++k) {
      const int c = at[size_t(2 * k)], a = at[size_t(2 * k + 1)];
      // A pair title needs both columns shown next to each other, in either order. Positions 4 and
      // 3 pass and the block spans heading columns 4 to 5, as blocks count from 1. A pair that
      // fails falls to the single titles below, as the total always does.
      if (c < 0 || a < 0 || std::abs(c - a) != 1) continue;
      paired[2 * k] = paired[2 * k + 1] = true;
      StatAddBlock(def, std::min(c, a) + 1, t1 + 1, std::max(c, a) + 1, t2, kPairs[k]);
      StatAddBlock(def, c + 1, t2 + 1, c + 1, r, "票数");
      StatAddBlock(def, a + 1, t2 + 1, a + 1, r, "金额");
    }
    for (int i = 0; i < 7; ++i)
      if (!paired[i] && at[size_t(i)] >= 0) StatAddBlock(def, at[size_t(i)] + 1, t1 + 1, at[size_t(i)] + 1, r, kSingles[i]);
  } else {
    m_doc.AddColumnTopWords(def, std::vector<int>(kCashCodes, kCashCodes + 7));
  }
  const std::vector<int> ledger = StatShownPositions(m_doc, def, {kLedgerCount, kLedger}, &run);
  if (run) {
    int lo = 0, hi = 0;
    StatSpan(ledger, &lo, &hi);
    StatAddBlock(def, lo + 1, 1, hi + 1, t2, "用预收款\\转交电费");
    if (ledger[0] >= 0) StatAddBlock(def, ledger[0] + 1, t2 + 1, ledger[0] + 1, r, "票数");
    if (ledger[1] >= 0) StatAddBlock(def, ledger[1] + 1, t2 + 1, ledger[1] + 1, r, "金额");
  } else {
    m_doc.AddColumnTopWords(def, {kLedgerCount, kLedger});
  }
  return true;
}

void CDfsqSumReport::Requery() {
  ClearRows();
  static const int kCodes[11] = {kMonth,   kDay,         kCashCount, kCash,        kLateCount, kLate,
                                 kPrepayCount, kPrepay, kTotal,     kLedgerCount, kLedger};
  int at[11];
  // The positions are looked up once, in the order of the texts built for each row; kCodes and
  // texts must be changed together.
  for (int i = 0; i < 11; ++i) at[i] = m_doc.FindColumn(kCodes[i]);
  std::vector<std::string> days;
  std::vector<std::array<int, 4>> counts;
  std::vector<std::array<double, 5>> amounts;
  const int n = CDlDfRec::LoadDailyCollections(Param(kFirst), Param(kLast), Param(kCollector), Param(kReviewer),
                                               IntParam(kMode), Param(kBank), days, counts, amounts);
  for (int i = 0; i < n; ++i) {
    const std::string& d = days[size_t(i)];
    const auto& c = counts[size_t(i)];
    const auto& a = amounts[size_t(i)];
    std::string mark;
    std::vector<std::string> row = NewRow(mark);
    // The day text is cut by position, so "0315" gives month "03" and day "15". The total is a[4]
    // as loaded, not added up here, and stands before the ledger pair c[3] and a[3].
    const std::string texts[11] = {d.substr(0, 2), d.size() > 2 ? d.substr(2, 2) : std::string(),
                                   StatCount(c[0]), StatAmount(a[0]), StatCount(c[1]), StatAmount(a[1]),
                                   StatCount(c[2]), StatAmount(a[2]), StatAmount(a[4]), StatCount(c[3]),
                                   StatAmount(a[3])};
    for (int k = 0; k < 11; ++k) SetCell(row, at[k], texts[k]);
    AppendRow(std::move(row), std::move(mark));
  }
}

bool CDfsqSumReport::GetNoteValue(CVyFormHeadNote& note) const { return GetPeriodNote(kEntries, note); }

StatPeriodQuery CDfsqSumReport::GetQuery() const { return GetPeriodQuery(kEntries); }

void CDfsqSumReport::SetQuery(const StatPeriodQuery& q, int year) { SetPeriodQuery(kEntries, q, year); }
