/*
 * Builds the report of customers in arrears, either up to a month or for one month. The free
 * functions check the operator's conditions and word the notes; the report class keeps the
 * conditions as text parameters, which GetQuery and SetQuery turn into a query and back. Requery
 * reads those parameters, fetches the customers, fills one row each and stores the book and band
 * notes, so GetNoteValue gives current words only after it. Totals works from the finished cells
 * rather than from the query's results.
 */
#include "business/statistics/DfsqNot.h"

#include <algorithm>

#include "business/model/DlCodes.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

using namespace dfsq_not;
using vy::Format;

namespace {

// An empty limit counts as 0; anything else must be a plain number.
bool IsLimit(const std::string& text) {
  const std::string t = TrimCharSet(text, " \t");
  return t.empty() || IsNumeric(t, 12, 2);
}

}  // namespace

std::vector<std::string> SplitBookCodes(const std::string& joined) {
  std::vector<std::string> books;
  // The code length comes from two parameters; the floor of 1 keeps the loop moving. With length
  // 3, "0010020" gives "001" and "002", and the incomplete rest is dropped.
  const size_t n = size_t(std::max(1, DlIntParam(4) + DlIntParam(7)));
  for (size_t at = 0; at + n <= joined.size(); at += n) books.push_back(joined.substr(at, n));
  return books;
}

DfsqNotCheck CheckDfsqNotConditions(const std::string& office, int monthIndex, bool all, const std::string& lower,
                                    const std::string& upper, int year) {
  // The conditions are checked in order and the first failure decides message and focus: 0 office,
  // 1 month, 2 limits.
  DfsqNotCheck c;
  if (office.empty()) {
    c.message = "未选择营业机构！";
    c.focus = 0;
    return c;
  }
  if (monthIndex < 0 || monthIndex > 11) {
    c.message = "未选择截止月份！";
    c.focus = 1;
    return c;
  }
  // The index counts from 0: year 2024 with index 2 gives 202403.
  c.month = Format("%d", year * 100 + monthIndex + 1);
  if (!all) {
    // The limits reach the statement as numbers only.
    const double lo = StrToDouble(TrimCharSet(lower, " \t")), hi = StrToDouble(TrimCharSet(upper, " \t"));
    // An empty upper limit reads as 0 but means no upper bound, so the order check skips it: 100
    // with an empty upper limit passes, 100 with 50 is refused.
    const bool upperEmpty = TrimCharSet(upper, " \t").empty();
    if (!IsLimit(lower) || !IsLimit(upper) || lo < 0 || hi < 0 || (!upperEmpty && lo > hi)) {
      c.message = "起止金额数不合适！";
      c.focus = 2;
      // The month was already set above; a refused check must not hand it out.
      c.month.clear();
      return c;
    }
  }
  c.ok = true;
  return c;
}

std::string DfsqNotBookNote(const std::vector<std::string>& books) {
  if (books.size() == 1) {
    CKBookRec b;
    // A book that can't be loaded still shows its code.
    if (!b.Load(books[0])) b.KNO = books[0];
    return Format("卡本：(%s)%s", b.KNO.c_str(), b.NA.c_str());
  }
  std::string note = "卡本：";
  // Only the first three codes are written out: for five books the note ends with 等5本, the total
  // and not the remainder.
  for (size_t i = 0; i < books.size() && i < 3; ++i) note += (i ? "," : "") + books[i];
  if (books.size() > 3) note += Format("等%d本", int(books.size()));
  return note;
}

std::string DfsqNotBandNote(bool all, const std::string& lower, const std::string& upper) {
  const double lo = StrToDouble(lower), hi = StrToDouble(upper);
  // No note when all customers are listed or when neither limit is above zero.
  if (all || !(lo > 0 || hi > 0)) return std::string();
  // Amounts below 0.001 count as no limit. An empty lower limit with 100 gives "100 元以内", 50 with
  // 100 gives the range, and 50 with an empty upper one falls through to "50 元以上".
  if (lo < 0.001) return Format("注：%s 元以内的用户。", upper.c_str());
  if (hi >= 0.001) return Format("注：%s～%s 元以内的用户。", lower.c_str(), upper.c_str());
  return Format("注：%s 元以上的用户。", lower.c_str());
}

std::string DfsqNotCountText(int customers) { return Format("合计：%d户", customers); }

std::string DfsqNotMonthNote(const std::string& month) {
  // "202403" gives 2024 and 03; the length checks keep a short or empty month from throwing.
  const std::string y = month.substr(0, std::min<size_t>(4, month.size()));
  const std::string m = month.size() >= 2 ? month.substr(month.size() - 2) : month;
  return Format("%s年 %s月", y.c_str(), m.c_str());
}

std::string DfsqNotMonthLabel(int kind) { return kind != 206 ? "&M.截止月：" : "&M.电费月："; }

// --- CDfsqNotReport ---------------------------------------------------------------

std::vector<std::string> CDfsqNotReport::DefaultParams() const {
  // The order is the one SetQuery writes: books, all, lower, upper, month. The default month is
  // December of the session year, such as 202412 for 2024.
  return {"", "0", "", "", Format("%d12", DlSessionYear())};
}

void CDfsqNotReport::DefineForm(CVyFormDef& def) {
  def.m_sTitle = UpToMonth() ? "欠费用户明细表" : "月份欠费用户明细表";
  def.nOpen = 0;
  def.nTopNum = 2;
}

void CDfsqNotReport::DefineColumns(CVyFormDef& def) {
  std::vector<StatColumn> c = {{2, 606, 0, 0, "户号/MDBSTRING/MID"},       {3, 606, 0, 0, "结算号/MDBSTRING/MID"},
                               {104, 808, 0, 0, "卡本号/MDBSTRING/LEFT"},   {105, 1414, 0, 0, "户名/MDBSTRING/LEFT"},
                               {106, 1414, 0, 0, "地址/MDBSTRING/LEFT"},    {107, 808, 0, 0, "联系人/MDBSTRING/LEFT"},
                               {108, 808, 0, 0, "电话/MDBSTRING/LEFT"}};
  // Months owed make sense only up to a month; Requery fills the column under the same condition.
  if (UpToMonth()) c.push_back({120, 404, 0, 0, "欠费\\月数/MDBSTRING/MID"});
  c.push_back({21, 1010, 2, 2, "欠费\\金额/NUMBER/RIGHT"});
  StatSetColumns(def, c);
}

// Totals counts customers by the first of these columns and sums the second, so the form must keep
// both.
std::vector<int> CDfsqNotReport::MandatoryCodes() const { return {kHo, kAmount}; }

void CDfsqNotReport::DefineNotes(CVyFormDef& def) {
  // The month note has a different name in each form of the report; GetNoteValue compares with the
  // same names, so both places must change together.
  const bool upTo = UpToMonth();
  StatSetNotes(def, {{0, 1, 1, "营业机构或卡本", "系统生成"},
                     {0, 42, 1, upTo ? "截止月前导" : "电费月前导", upTo ? "截止月：" : "电费月："},
                     {0, 50, 1, upTo ? "截止月" : "电费月", "系统生成"},
                     {0, 85, 1, "页码", "第 #pp 页"},
                     {0, 89, 1, "套打页码", "#pp"},
                     {1, 2, 1, "欠费金额限制", "系统生成"},
                     {1, 60, 1, "统计日前导", "统计日："},
                     {1, 68, 1, "当前时间", "#yy年 #mm月 #dd日"},
                     {1, 84, 1, "制表员前导", "制表："},
                     {1, 90, 1, "操作员", "系统生成"}});
}

DfsqNotQuery CDfsqNotReport::GetQuery() const {
  DfsqNotQuery q;
  q.books = SplitBookCodes(Param(kBooks));
  q.all = IntParam(kAll);
  q.lower = Param(kLower);
  q.upper = Param(kUpper);
  q.month = Param(kMonth);
  return q;
}

void CDfsqNotReport::SetQuery(const DfsqNotQuery& q) {
  // Codes are joined without a separator. SplitBookCodes cuts them by fixed length, so every code
  // must have exactly that length to come back unchanged.
  std::string joined;
  for (const std::string& b : q.books) joined += b;
  m_doc.QueryParams() = {joined, Format("%d", q.all), q.lower, q.upper, q.month};
}

void CDfsqNotReport::Requery() {
  ClearRows();
  const DfsqNotQuery q = GetQuery();
  // Column places are looked up once for codes 0 to 21; a column code used as an index below must
  // stay under 22.
  int at[22];
  for (int code = 0; code < 22; ++code) at[code] = m_doc.FindColumn(code);
  std::vector<CUserInfoRec> users;
  std::vector<int> counts;
  std::vector<double> amounts;
  // Limits that are no numbers are refused by the dialog; a stored one that
  // slipped through counts as no limit.
  const std::string band[2] = {IsLimit(q.lower) ? q.lower : "", IsLimit(q.upper) ? q.upper : ""};
  CDlDfRec::BuildArrearsQuery(UpToMonth(), q.month, q.books, q.all != 0, band, users, counts, amounts, m_doc.m_pDb);
  // The three vectors run in parallel: entry i of each belongs to the same customer.
  for (size_t i = 0; i < users.size(); ++i) {
    const CUserInfoRec& u = users[i];
    std::string mark;
    std::vector<std::string> row = NewRow(mark);
    SetCell(row, at[kHo], u.HO);
    SetCell(row, at[kJo], u.JO);
    SetCell(row, at[kBook], u.KO);
    SetCell(row, at[kName], u.HA);
    SetCell(row, at[kAddress], u.ADR);
    SetCell(row, at[kContact], u.MMAN);
    SetCell(row, at[kPhone], u.TELNO);
    if (UpToMonth()) SetCell(row, at[kMonths], StatCount(counts[i]));
    SetCell(row, at[kAmount], StatAmount(amounts[i]));
    AppendRow(std::move(row), std::move(mark));
  }
  m_sBookNote = DfsqNotBookNote(q.books);
  // Worded from the limits as the query used them, so a dropped limit isn't named in the note.
  m_sBandNote = DfsqNotBandNote(q.all != 0, band[0], band[1]);
}

bool CDfsqNotReport::GetNoteValue(CVyFormHeadNote& note) const {
  if (note.sNote == "营业机构或卡本")
    note.sWords = m_sBookNote;
  else if (note.sNote == (UpToMonth() ? "截止月" : "电费月"))
    note.sWords = DfsqNotMonthNote(Param(kMonth));
  else if (note.sNote == "欠费金额限制")
    note.sWords = m_sBandNote;
  else
    return false;
  return true;
}

DfsqNotTotals CDfsqNotReport::Totals(int first, int last) const {
  DfsqNotTotals t;
  const int ho = m_doc.FindColumn(kHo), name = m_doc.FindColumn(kName);
  // When the form has no name column, the customer number column takes its place.
  t.namePos = name >= 0 ? name : ho;
  t.amountPos = m_doc.FindColumn(kAmount);
  // The range is half open, last excluded, and is cut to the existing rows; a reversed or empty
  // one gives zero totals.
  first = std::max(first, 0);
  last = std::min(last, m_doc.GetRowCount());
  for (int r = first; r < last; ++r) {
    const std::vector<std::string>& cells = m_doc.m_Rows[size_t(r)];
    // Every listed customer counts, also one without a version (no name).
    if (ho >= 0 && size_t(ho) < cells.size() && !cells[size_t(ho)].empty()) ++t.customers;
    // The amount is read back from the cell text, so its thousands commas go first: "1,234.50"
    // adds 1234.50.
    if (t.amountPos >= 0 && size_t(t.amountPos) < cells.size())
      t.amount += StrToDouble(RemoveChars(cells[size_t(t.amountPos)], ","));
  }
  // Rounding to cents removes the small binary remainders left by adding many doubles.
  t.amount = RoundTo(t.amount, 2);
  return t;
}
