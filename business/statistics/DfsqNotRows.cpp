/*
 * Decides the content of both arrears reports from the kind and the five stored parameters.
 * ReadDfsqNotQuery turns the array into a query and StoreDfsqNotQuery writes one back;
 * BuildDfsqNotRows then fills the document and hands back the two notes. The column definitions
 * have to be in place before the rows are built, because cells are placed by looking up each
 * column code in the document. The totals are taken from the finished cell text, not from the
 * query result.
 */
#include "business/statistics/DfsqNotRows.h"

#include <algorithm>

#include "business/model/DlCodes.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

using vy::Format;

namespace {

// Any kind other than 206 is treated as the cumulative report, so a further kind would get its
// title, month count column and note texts.
bool UpToMonth(int kind) { return kind != 206; }

// Commas are removed so that the cell holds a plain number with a point as its only punctuation.
std::string Amount(double v) { return StrReplace(NumToStr(v, 0, 2, 2), ",", ""); }

// An empty limit counts as 0; anything else must be a plain number.
bool IsLimit(const std::string& text) {
  // Only a trimmed copy is tested; callers keep the text as typed, blanks included.
  const std::string t = TrimCharSet(text, " \t");
  return t.empty() || IsNumeric(t, 12, 2);
}

}  // namespace

std::vector<std::string> SplitBookCodes(const std::string& joined) {
  std::vector<std::string> books;
  // The width is the sum of two installation parameters, held at 1 or more because a step of 0
  // would never end the loop. With a width of 5, twelve characters give two codes and the last two
  // characters are left over.
  const size_t n = size_t(std::max(1, DlIntParam(4) + DlIntParam(7)));
  for (size_t at = 0; at + n <= joined.size(); at += n) books.push_back(joined.substr(at, n));
  return books;
}

// An array of the wrong size is replaced in the caller's storage too, so later readers see the
// same defaults. The year serves only there: 2024 gives the month "202412".
DfsqNotQuery ReadDfsqNotQuery(std::vector<std::string>& params, int year) {
  if (params.size() != 5) params = {"", "0", "", "", Format("%d12", year)};
  DfsqNotQuery q;
  q.books = SplitBookCodes(params[0]);
  q.all = StrToInt(params[1]);
  q.lower = params[2];
  q.upper = params[3];
  q.month = params[4];
  return q;
}

void StoreDfsqNotQuery(const DfsqNotQuery& q, std::vector<std::string>& params) {
  // The codes are joined without a separator, so SplitBookCodes recovers them only if each one has
  // exactly the configured width.
  std::string joined;
  for (const std::string& b : q.books) joined += b;
  params = {joined, Format("%d", q.all), q.lower, q.upper, q.month};
}

void DefineDfsqNotForm(CVyFormDef& def, int kind) {
  def.m_sTitle = UpToMonth(kind) ? "欠费用户明细表" : "月份欠费用户明细表";
  def.nOpen = 0;
  def.nTopNum = 2;
}

void DefineDfsqNotColumns(CVyFormDef& def, int kind) {
  // Clearing first lets the definition run again, for instance for the other kind, without
  // doubling columns.
  def.m_Formulas.clear();
  def.m_Formulas.emplace_back(2, 606, 0, 0, "户号/MDBSTRING/MID");
  def.m_Formulas.emplace_back(3, 606, 0, 0, "结算号/MDBSTRING/MID");
  def.m_Formulas.emplace_back(104, 808, 0, 0, "卡本号/MDBSTRING/LEFT");
  def.m_Formulas.emplace_back(105, 1414, 0, 0, "户名/MDBSTRING/LEFT");
  def.m_Formulas.emplace_back(106, 1414, 0, 0, "地址/MDBSTRING/LEFT");
  def.m_Formulas.emplace_back(107, 808, 0, 0, "联系人/MDBSTRING/LEFT");
  def.m_Formulas.emplace_back(108, 808, 0, 0, "电话/MDBSTRING/LEFT");
  // Without this column the amount moves one place to the left, which is why cells are found by
  // code and not by a fixed position.
  if (UpToMonth(kind)) def.m_Formulas.emplace_back(120, 404, 0, 0, "欠费\\月数/MDBSTRING/MID");
  def.m_Formulas.emplace_back(21, 1010, 2, 2, "欠费\\金额/NUMBER/RIGHT");
}

int DfsqNotColumnVisibility(const CVyFormDef& def, int column) {
  if (column < 0 || size_t(column) >= def.m_Formulas.size()) return 2;
  // The last two digits of nType are the column code, so 104 and 4 both mean code 4.
  const int code = def.m_Formulas[size_t(column)].nType % 100;
  return code == 2 || code == 21 ? 1 : 2;
}

void DefineDfsqNotNotes(CVyFormDef& def, int kind) {
  const std::string m = UpToMonth(kind) ? "截止" : "电费";
  def.m_HeadNotes.clear();
  def.m_HeadNotes.emplace_back(0, 0, 1, 1, 0, "营业机构或卡本", "系统生成");
  def.m_HeadNotes.emplace_back(0, 0, 42, 1, 0, m + "月前导", m + "月：");
  def.m_HeadNotes.emplace_back(0, 0, 50, 1, 0, m + "月", "系统生成");
  def.m_HeadNotes.emplace_back(0, 0, 85, 1, 0, "页码", "第 #pp 页");
  def.m_HeadNotes.emplace_back(0, 0, 89, 1, 0, "套打页码", "#pp");
  def.m_HeadNotes.emplace_back(1, 0, 2, 1, 0, "欠费金额限制", "系统生成");
  def.m_HeadNotes.emplace_back(1, 0, 60, 1, 0, "统计日前导", "统计日：");
  def.m_HeadNotes.emplace_back(1, 0, 68, 1, 0, "当前时间", "#yy年 #mm月 #dd日");
  def.m_HeadNotes.emplace_back(1, 0, 84, 1, 0, "制表员前导", "制表：");
  def.m_HeadNotes.emplace_back(1, 0, 90, 1, 0, "操作员", "系统生成");
}

std::string DfsqNotMonthLabel(int kind) { return UpToMonth(kind) ? "&M.截止月：" : "&M.电费月："; }

// The checks run from office to month to limits and stop at the first failure, so message and
// focus describe one problem at a time. With all set, the limits are not looked at.
DfsqNotCheck CheckDfsqNotConditions(const std::string& office, int monthIndex, bool all, const std::string& lower,
                                    const std::string& upper, int year) {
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
  // The index counts from 0: year 2024 and index 2 give "202403".
  c.month = Format("%d", year * 100 + monthIndex + 1);
  if (!all) {
    // The limits reach the statement as numbers only.
    const double lo = StrToDouble(TrimCharSet(lower, " \t")), hi = StrToDouble(TrimCharSet(upper, " \t"));
    // An empty upper limit means no ceiling, while a typed 0 is a real limit: 100 with an empty
    // upper passes, 100 with "0" is refused because the lower exceeds it.
    const bool upperEmpty = TrimCharSet(upper, " \t").empty();
    if (!IsLimit(lower) || !IsLimit(upper) || lo < 0 || hi < 0 || (!upperEmpty && lo > hi)) {
      c.message = "起止金额数不合适！";
      c.focus = 2;
      // The month was already set above and must not leave with a refused result.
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
    // A book that cannot be loaded is still named by its code.
    if (!b.Load(books[0])) b.KNO = books[0];
    return Format("卡本：(%s)%s", b.KNO.c_str(), b.NA.c_str());
  }
  std::string note = "卡本：";
  // At most three codes are listed; five books A to E read "卡本：A,B,C等5本".
  for (size_t i = 0; i < books.size() && i < 3; ++i) note += (i ? "," : "") + books[i];
  if (books.size() > 3) note += Format("等%d本", int(books.size()));
  return note;
}

std::string DfsqNotBandNote(bool all, const std::string& lower, const std::string& upper) {
  const double lo = StrToDouble(lower), hi = StrToDouble(upper);
  // Without a positive limit there is no band to describe. Below, a value under 0.001 counts as
  // not given: only an upper limit reads 以内, both limits show the range, and only a lower limit
  // reads 以上.
  if (all || !(lo > 0 || hi > 0)) return std::string();
  if (lo < 0.001) return Format("注：%s 元以内的用户。", upper.c_str());
  if (hi >= 0.001) return Format("注：%s～%s 元以内的用户。", lower.c_str(), upper.c_str());
  return Format("注：%s 元以上的用户。", lower.c_str());
}

std::string DfsqNotMonthNote(const std::string& month) {
  // The size checks keep a short or empty month from making substr throw; "202403" becomes "2024年
  // 03月".
  const std::string y = month.substr(0, std::min<size_t>(4, month.size()));
  const std::string m = month.size() >= 2 ? month.substr(month.size() - 2) : month;
  return Format("%s年 %s月", y.c_str(), m.c_str());
}

void BuildDfsqNotRows(CVyDocData& doc, int kind, const DfsqNotQuery& q, std::string& bookNote,
                      std::string& bandNote) {
  // Old rows go before the query runs, so a failed one cannot leave the previous result on show.
  doc.m_Rows.clear();
  doc.m_RowMarks.clear();
  int at[22];
  for (int code = 0; code < 22; ++code) at[code] = doc.FindColumn(code);
  std::vector<CUserInfoRec> users;
  std::vector<int> counts;
  std::vector<double> amounts;
  // Limits that are no numbers are refused by the dialog; a stored one that
  // slipped through counts as no limit.
  const std::string band[2] = {IsLimit(q.lower) ? q.lower : "", IsLimit(q.upper) ? q.upper : ""};
  // The three vectors run in parallel: entry i of counts and amounts belongs to customer i.
  CDlDfRec::BuildArrearsQuery(UpToMonth(kind), q.month, q.books, q.all != 0, band, users, counts, amounts, doc.m_pDb);
  for (size_t i = 0; i < users.size(); ++i) {
    const CUserInfoRec& u = users[i];
    std::vector<std::string> row;
    std::string flag;
    doc.InitBlankRow(row, flag);
    // A column missing from the form has a negative position, and its value is dropped here, so
    // the calls below need no checks of their own.
    auto put = [&](int code, const std::string& text) {
      if (at[code] >= 0 && size_t(at[code]) < row.size()) row[size_t(at[code])] = text;
    };
    put(2, u.HO);
    put(3, u.JO);
    put(4, u.KO);
    put(5, u.HA);
    put(6, u.ADR);
    put(7, u.MMAN);
    put(8, u.TELNO);
    if (UpToMonth(kind)) put(20, Format("%d", counts[i]));
    put(21, Amount(amounts[i]));
    // Row and mark are appended together to keep both lists the same length and in step.
    doc.m_Rows.push_back(std::move(row));
    doc.m_RowMarks.push_back(std::move(flag));
  }
  bookNote = DfsqNotBookNote(q.books);
  // The note uses the cleaned limits that went to the query, so it describes the band really
  // applied.
  bandNote = DfsqNotBandNote(q.all != 0, band[0], band[1]);
}

DfsqNotTotals ComputeDfsqNotTotals(const CVyDocData& doc, int first, int last) {
  DfsqNotTotals t;
  const int ho = doc.FindColumn(2), name = doc.FindColumn(5);
  // The count goes under the name, or under the customer number when the name column is hidden; -1
  // remains if neither is shown.
  t.namePos = name >= 0 ? name : ho;
  t.amountPos = doc.FindColumn(21);
  // The range is clamped to the existing rows, so an empty or reversed one yields zeros.
  first = std::max(first, 0);
  last = std::min(last, doc.GetRowCount());
  for (int r = first; r < last; ++r) {
    const std::vector<std::string>& cells = doc.m_Rows[size_t(r)];
    // Every listed customer counts, also one without a version (no name).
    if (ho >= 0 && size_t(ho) < cells.size() && !cells[size_t(ho)].empty()) ++t.customers;
    // Adding the cells as shown makes the total agree with the printed two-decimal figures.
    if (t.amountPos >= 0 && size_t(t.amountPos) < cells.size())
      t.amount += StrToDouble(StrReplace(cells[size_t(t.amountPos)], ",", ""));
  }
  // Rounding removes the binary residue that builds up while adding decimal fractions.
  t.amount = RoundTo(t.amount, 2);
  return t;
}

std::string DfsqNotCountText(int customers) { return Format("合计：%d户", customers); }
