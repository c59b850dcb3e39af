/*
 * Builds the line loss table of one month: each check meter's energy, the energy of the customers
 * behind it, the loss and its rate. Requery loads the rows through CDlDfRec and fills three things
 * beside the document: m_meter, m_loss and the note on negative losses. TotalRate and GetNoteValue
 * read these, so they show the state of the last Requery. ScaleNumberColumns wraps the document's
 * own scaling so that a row without a rate stays blank.
 */
#include "business/statistics/DlDfCost.h"

#include <algorithm>
#include <ctime>

#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

using namespace dldf_cost;
using vy::Format;

// A loss of 25 on 200 gives "12.5". Commas are taken out of the number text, and an empty text
// becomes "0", so that an empty result only ever means that there was no energy to divide by.
std::string DlDfCostRateText(long long loss, long long meter) {
  if (meter <= 0) return std::string();
  const std::string t = RemoveChars(NumToStr(RoundTo(double(loss) * 100.0 / double(meter), 2), 0, 0, 2), ",");
  return t.empty() ? "0" : t;
}

std::string DlDfCostNegativeNote(const std::vector<std::string>& numbers) {
  if (numbers.empty()) return std::string();
  std::string list;
  // At most three numbers are listed while the count covers them all: for A, B, C and D the note
  // says 4 and lists "A,B,C等".
  for (size_t i = 0; i < numbers.size() && i < 3; ++i) list += (i ? "," : "") + numbers[i];
  if (numbers.size() > 3) list += "等";
  return Format("注：%d只考核表线损为负：%s。", int(numbers.size()), list.c_str());
}

std::vector<std::string> DlDfCostMonthItems() {
  std::vector<std::string> items;
  for (int m = 1; m <= 12; ++m) items.push_back(Format("%02d月", m));
  return items;
}

// The items start with two ASCII digits, so the first two bytes are the month: "03月" gives "03". A
// shorter text comes back whole.
std::string DlDfCostMonthOfItem(const std::string& item) { return item.substr(0, std::min<size_t>(2, item.size())); }

// --- CDlDfCostReport ---------------------------------------------------------------

std::vector<std::string> CDlDfCostReport::DefaultParams() const {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return {Format("%02d", t.tm_mon + 1)};
}

// "3", "13" and "ab" all fall back to the current month. The stored parameter is left as it is, so
// the fallback is worked out again at each call.
std::string CDlDfCostReport::GetMonth() const {
  const std::string& m = Param(0);
  const int n = m.size() == 2 && IsAllDigits(m) ? StrToInt(m) : 0;
  return n >= 1 && n <= 12 ? m : DefaultParams()[0];
}

void CDlDfCostReport::DefineForm(CVyFormDef& def) {
  def.m_sTitle = "线损考核统计表";
  def.nOpen = 0;
  def.nTopNum = 2;
}

void CDlDfCostReport::DefineColumns(CVyFormDef& def) {
  StatSetColumns(def, {{2, 808, 0, 0, "户号/MDBSTRING/MID"},
                       {103, 1616, 0, 0, "户名/MDBSTRING/LEFT"},
                       {104, 1616, 0, 0, "地址/MDBSTRING/LEFT"},
                       {5, 808, 0, 0, "考核\\节点/MDBSTRING/LEFT"},
                       {111, 606, 0, 0, "户数/NUMBER/RIGHT"},
                       {112, 606, 0, 0, "抄表\\户数/NUMBER/RIGHT"},
                       {110, 1010, 0, 0, "考核表\\电  量/NUMBER/RIGHT"},
                       {113, 1010, 0, 0, "用户\\电量/NUMBER/RIGHT"},
                       {114, 1010, 0, 0, "线损\\电量/NUMBER/RIGHT"},
                       {120, 808, 0, 2, "线损率\\(％)/NUMBER/RIGHT"}});
}

void CDlDfCostReport::DefineNotes(CVyFormDef& def) {
  StatSetNotes(def, {{0, 2045, 1, "报表时间", "系统生成"},
                     {1, 70, 0, "制表员前导", "制表："},
                     {1, 75, 1, "操作员", "系统生成"},
                     {0, 85, 1, "页码", "第 #pp 页"},
                     {0, 89, 1, "套打页码", "#pp"},
                     {1, 2, 1, "负线损注", "系统生成"}});
}

// The loaded arrays are used by index: v[0] is the check-meter energy, v[4] the loss and t[0] the
// number named in the note. The order of kTextCodes and kValueCodes has to match them.
void CDlDfCostReport::Requery() {
  ClearRows();
  m_meter.clear();
  m_loss.clear();
  static const int kTextCodes[4] = {kHo, kName, kAddress, kNode};
  static const int kValueCodes[5] = {kMeter, kCustomers, kRead, kEnergy, kLoss};
  int texts[4], values[5];
  for (int i = 0; i < 4; ++i) texts[i] = m_doc.FindColumn(kTextCodes[i]);
  for (int i = 0; i < 5; ++i) values[i] = m_doc.FindColumn(kValueCodes[i]);
  const int rate = m_doc.FindColumn(kRate);
  std::vector<std::string> t[4];
  std::vector<int> v[5];
  std::vector<double> rates;
  const int n = CDlDfRec::LoadLineLossRows(GetMonth(), t, v, rates);
  std::vector<std::string> negative;
  // A negative count is raised to 0 first, because the conversion to size_t would turn it into a
  // huge row number.
  for (size_t k = 0; k < size_t(std::max(n, 0)); ++k) {
    std::string mark;
    std::vector<std::string> row = NewRow(mark);
    for (int i = 0; i < 4; ++i) SetCell(row, texts[i], t[i][k]);
    for (int i = 0; i < 5; ++i) SetCell(row, values[i], StatCount(v[i][k]));
    // Without check-meter energy there is no rate, and no division.
    SetCell(row, rate, DlDfCostRateText(v[4][k], v[0][k]));
    // These two are filled for each row even when their columns are hidden, so m_meter and m_loss
    // stay parallel to the rows.
    m_meter.push_back(v[0][k]);
    m_loss.push_back(v[4][k]);
    // A loss below zero stays as computed and is named in the note: a
    // meter read wrong or customers behind the wrong meter.
    if (v[4][k] < 0) negative.push_back(t[0][k]);
    AppendRow(std::move(row), std::move(mark));
  }
  m_sNegativeNote = DlDfCostNegativeNote(negative);
}

bool CDlDfCostReport::GetNoteValue(CVyFormHeadNote& note) const {
  if (note.sNote == "报表时间")
    note.sWords = StatMonthLine(DlSessionYear(), GetMonth());
  else if (note.sNote == "负线损注")
    note.sWords = m_sNegativeNote;
  else
    return false;
  return true;
}

// The rate comes from the sums, not from the mean of the row rates: losses of 10 on 100 and 0 on
// 300 give 2.5, not 5. The range is cut to the rows there are, and an empty range gives an empty
// text.
std::string CDlDfCostReport::TotalRate(int first, int last) const {
  long long meter = 0, loss = 0;
  first = std::max(first, 0);
  last = std::min(last, int(m_meter.size()));
  for (int r = first; r < last; ++r) meter += m_meter[size_t(r)], loss += m_loss[size_t(r)];
  return DlDfCostRateText(loss, meter);
}

int CDlDfCostReport::ScaleNumberColumns() {
  const int rate = m_doc.FindColumn(kRate);
  std::vector<bool> empty;
  // The blank rates are noted before the scaling and cleared again after it, by row index. An
  // entry is true only where the rate column exists in that row, so the later access by rate needs
  // no check of its own.
  for (const auto& row : m_doc.m_Rows) empty.push_back(rate >= 0 && size_t(rate) < row.size() && row[size_t(rate)].empty());
  // The qualified name calls CVyDocData's own version without virtual dispatch.
  const int n = m_doc.CVyDocData::ScaleNumberColumns();
  for (size_t r = 0; r < m_doc.m_Rows.size(); ++r)
    if (empty[r]) m_doc.m_Rows[r][size_t(rate)].clear();
  return n;
}
