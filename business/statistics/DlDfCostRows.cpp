/*
 * Provides the line loss table as free functions on a document and its form definition, with no
 * report class. A caller settles the month with ReadDlDfCostMonth, defines the form, and lets
 * BuildDlDfCostRows fill the document's rows together with a DlDfCostRows. That structure keeps
 * the energies and the note apart from the cells, and DlDfCostTotalRate works from it alone.
 * EmptyRates has to run before the number columns are scaled and KeepEmptyRates after it, with the
 * rows in the same order both times.
 */
#include "business/statistics/DlDfCostRows.h"

#include <algorithm>

#include "business/model/DlDfRec.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"

using vy::Format;

namespace {

constexpr int kRateCode = 20;

}  // namespace

// This also repairs the caller's array: with a wrong size or month it is replaced by a single
// entry. Today's month is clamped to 1 to 12 first, so 0 would give "01". The array therefore has
// at least one entry when params[0] is returned.
std::string ReadDlDfCostMonth(std::vector<std::string>& params, int todayMonth) {
  const int m = params.size() == 1 && params[0].size() == 2 ? StrToInt(params[0]) : 0;
  if (m < 1 || m > 12) params = {Format("%02d", std::clamp(todayMonth, 1, 12))};
  return params[0];
}

void DefineDlDfCostForm(CVyFormDef& def) {
  def.m_sTitle = "线损考核统计表";
  def.nOpen = 0;
  def.nTopNum = 2;
}

void DefineDlDfCostColumns(CVyFormDef& def) {
  def.m_Formulas.clear();
  def.m_Formulas.emplace_back(2, 808, 0, 0, "户号/MDBSTRING/MID");
  def.m_Formulas.emplace_back(103, 1616, 0, 0, "户名/MDBSTRING/LEFT");
  def.m_Formulas.emplace_back(104, 1616, 0, 0, "地址/MDBSTRING/LEFT");
  def.m_Formulas.emplace_back(5, 808, 0, 0, "考核\\节点/MDBSTRING/LEFT");
  def.m_Formulas.emplace_back(111, 606, 0, 0, "户数/NUMBER/RIGHT");
  def.m_Formulas.emplace_back(112, 606, 0, 0, "抄表\\户数/NUMBER/RIGHT");
  def.m_Formulas.emplace_back(110, 1010, 0, 0, "考核表\\电  量/NUMBER/RIGHT");
  def.m_Formulas.emplace_back(113, 1010, 0, 0, "用户\\电量/NUMBER/RIGHT");
  def.m_Formulas.emplace_back(114, 1010, 0, 0, "线损\\电量/NUMBER/RIGHT");
  def.m_Formulas.emplace_back(120, 808, 0, 2, "线损率\\(％)/NUMBER/RIGHT");
}

// Only the column with code 2, 户号, gives 1; the other columns and an index outside the definition
// give 2. The modulo drops the hundreds, which differ between columns, as in 2 and 103.
int DlDfCostColumnVisibility(const CVyFormDef& def, int column) {
  if (column < 0 || size_t(column) >= def.m_Formulas.size()) return 2;
  return def.m_Formulas[size_t(column)].nType % 100 == 2 ? 1 : 2;
}

void DefineDlDfCostNotes(CVyFormDef& def) {
  def.m_HeadNotes.clear();
  def.m_HeadNotes.emplace_back(0, 0, 2045, 1, 0, "报表时间", "系统生成");
  def.m_HeadNotes.emplace_back(1, 0, 70, 0, 0, "制表员前导", "制表：");
  def.m_HeadNotes.emplace_back(1, 0, 75, 1, 0, "操作员", "系统生成");
  def.m_HeadNotes.emplace_back(0, 0, 85, 1, 0, "页码", "第 #pp 页");
  def.m_HeadNotes.emplace_back(0, 0, 89, 1, 0, "套打页码", "#pp");
  def.m_HeadNotes.emplace_back(1, 0, 2, 1, 0, "负线损注", "系统生成");
}

// The factor 100.0 makes the calculation floating point, so 1 on 8 gives "12.5" rather than 0. A
// zero loss on a meter with energy gives "0", which keeps it distinct from the blank of a meter
// without any.
std::string DlDfCostRateText(long long loss, long long meter) {
  if (meter <= 0) return std::string();
  const std::string t = StrReplace(NumToStr(RoundTo(loss * 100.0 / double(meter), 2), 0, 0, 2), ",", "");
  return t.empty() ? "0" : t;
}

std::string DlDfCostNegativeNote(const std::vector<std::string>& numbers) {
  if (numbers.empty()) return std::string();
  std::string list;
  // The list stops after three numbers to keep the note short, but the count in front is that of
  // the whole vector.
  for (size_t i = 0; i < numbers.size() && i < 3; ++i) list += (i ? "," : "") + numbers[i];
  if (numbers.size() > 3) list += "等";
  return Format("注：%d只考核表线损为负：%s。", int(numbers.size()), list.c_str());
}

// Rows, marks and out are emptied first, so a second call replaces the first result. A count of 0
// or below leaves them empty, since the loop runs on a signed index.
void BuildDlDfCostRows(CVyDocData& doc, const std::string& month, DlDfCostRows& out) {
  doc.m_Rows.clear();
  doc.m_RowMarks.clear();
  out = DlDfCostRows();
  static const int kTextCodes[4] = {2, 3, 4, 5};
  static const int kValueCodes[5] = {10, 11, 12, 13, 14};
  int texts[4], values[5];
  for (int i = 0; i < 4; ++i) texts[i] = doc.FindColumn(kTextCodes[i]);
  for (int i = 0; i < 5; ++i) values[i] = doc.FindColumn(kValueCodes[i]);
  const int rate = doc.FindColumn(kRateCode);
  std::vector<std::string> t[4];
  std::vector<int> v[5];
  std::vector<double> rates;
  const int n = CDlDfRec::LoadLineLossRows(month, t, v, rates);
  std::vector<std::string> negative;
  for (int k = 0; k < n; ++k) {
    std::vector<std::string> row;
    std::string flag;
    doc.InitBlankRow(row, flag);
    // A text whose column is not found or lies outside the row is dropped, so hidden columns need
    // no case of their own.
    auto put = [&row](int at, const std::string& text) {
      if (at >= 0 && size_t(at) < row.size()) row[size_t(at)] = text;
    };
    for (int i = 0; i < 4; ++i) put(texts[i], t[i][size_t(k)]);
    for (int i = 0; i < 5; ++i) put(values[i], Format("%d", v[i][size_t(k)]));
    put(rate, DlDfCostRateText(v[4][size_t(k)], v[0][size_t(k)]));
    // The energies are kept as numbers beside the cells, since a cell may be hidden or scaled
    // later and could no longer serve for the total rate.
    out.meter.push_back(v[0][size_t(k)]);
    out.loss.push_back(v[4][size_t(k)]);
    // A loss below zero is kept as it is and named in the note: a meter
    // read wrong or customers behind the wrong meter.
    if (v[4][size_t(k)] < 0) negative.push_back(t[0][size_t(k)]);
    // A row and its mark are added together; the two vectors are parallel and must stay equally
    // long.
    doc.m_Rows.push_back(std::move(row));
    doc.m_RowMarks.push_back(std::move(flag));
  }
  out.negativeNote = DlDfCostNegativeNote(negative);
}

// Energies and losses are added first and divided once, so large meters weigh more than small
// ones. With four rows, first -1 and last 9 are cut to 0 and 4.
std::string DlDfCostTotalRate(const DlDfCostRows& rows, int first, int last) {
  long long meter = 0, loss = 0;
  first = std::max(first, 0);
  last = std::min(last, int(rows.meter.size()));
  for (int r = first; r < last; ++r) meter += rows.meter[size_t(r)], loss += rows.loss[size_t(r)];
  return DlDfCostRateText(loss, meter);
}

// There is one entry per row even if no rate column is shown; then all are false and
// KeepEmptyRates has nothing to clear.
std::vector<bool> EmptyRates(const CVyDocData& doc) {
  std::vector<bool> empty;
  const int rate = doc.FindColumn(kRateCode);
  for (const auto& row : doc.m_Rows)
    empty.push_back(rate >= 0 && size_t(rate) < row.size() && row[size_t(rate)].empty());
  return empty;
}

void KeepEmptyRates(CVyDocData& doc, const std::vector<bool>& empty) {
  const int rate = doc.FindColumn(kRateCode);
  if (rate < 0) return;
  // The loop ends at the shorter of rows and flags, so rows added since EmptyRates keep what they
  // hold.
  for (size_t r = 0; r < doc.m_Rows.size() && r < empty.size(); ++r)
    if (empty[r] && size_t(rate) < doc.m_Rows[r].size()) doc.m_Rows[r][size_t(rate)].clear();
}

std::vector<std::string> DlDfCostMonthItems() {
  std::vector<std::string> items;
  for (int m = 1; m <= 12; ++m) items.push_back(Format("%02d月", m));
  return items;
}

// The month is the leading two digits, which are single bytes whatever the encoding of 月: "11月"
// gives "11".
std::string DlDfCostMonthOfItem(const std::string& item) { return item.substr(0, std::min<size_t>(2, item.size())); }
