/*
 * Lists billing records in detail, one row per record found, with customer texts, meter readings,
 * energies, charges and prices. Requery takes the kind, value and month from the stored
 * parameters, looks up where each column code currently stands and writes the cells by position,
 * -1 standing for a column not shown. The footer and line positions are worked out afterwards from
 * the same codes. Foot depends on the rows and the record count that Requery leaves behind.
 */
#include "business/statistics/DldfSheet.h"

#include <algorithm>
#include <cmath>

#include "business/billing/Billing.h"
#include "business/customers/UserBook.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

using namespace dldf_sheet;
using vy::Format;

namespace {

// Register columns 2 to 26 hold the customer detail list's texts 1 to 25.
constexpr int kFirstRegister = 2, kLastRegister = 26;
constexpr int kReadings = 30;  // 30 to 35: start and end of active meters 1 to 3
// Energies 40 to 45 and charges 50 to 57 summed in the footer (54 is a rate).
const int kSummed[] = {40, 41, 42, 43, 44, 45, 50, 51, 52, 53, 55, 56, 57};
// Differs from the summed codes by holding the name column 5 and the rate 54, and by leaving out
// 57.
const int kLined[] = {5, 40, 41, 42, 43, 44, 45, 50, 51, 52, 53, 54, 55, 56};

// Text without thousands commas, with the decimals bounded by less and more.
std::string Plain(double value, int less, int more) { return RemoveChars(NumToStr(value, 0, less, more), ","); }

// A meter can truly stand at zero, so an empty number text becomes "0" here, whereas Plain passes
// it on empty.
std::string Reading(double value) {
  const std::string s = Plain(value, 0, 3);
  return s.empty() ? "0" : s;
}

// The length test keeps substr from throwing on a short or empty date; such a text gives an empty
// part.
std::string Part(const std::string& s, size_t at, size_t n) { return s.size() > at ? s.substr(at, n) : std::string(); }

// A parameter that was not loaded reads as 0.
double RealParam(size_t i) {
  const std::vector<double>& p = DlRecParams().m_dParams;
  return i < p.size() ? p[i] : 0;
}

}  // namespace

void CDldfSheetReport::DefineForm(CVyFormDef& def) {
  def.m_sTitle = "电量电费明细表";
  def.nOpen = 0;
  def.nTopNum = 2;
}

void CDldfSheetReport::DefineColumns(CVyFormDef& def) {
  // Codes from 100 on are looked up elsewhere without the hundred: 144 here is the cell 44 that
  // Requery fills and Foot sums.
  std::vector<StatColumn> columns = {
      {102, 808, 0, 0, "户号/MDBSTRING/LEFT"},
      {3, 808, 0, 0, "结算号/MDBSTRING/MID"},
      {4, 808, 0, 0, "卡本号/MDBSTRING/LEFT"},
      {105, 2020, 0, 0, "户名/MDBSTRING/LEFT"},
      {106, 2020, 0, 0, "地址/MDBSTRING/LEFT"},
      {7, 808, 0, 0, "联系人/MDBSTRING/LEFT"},
      {8, 808, 0, 0, "电话/MDBSTRING/LEFT"},
      {9, 808, 0, 0, "供电网络/MDBSTRING/LEFT"},
      {10, 606, 0, 0, "用电行业/MDBSTRING/MID"},
      {11, 808, 0, 0, "电能计\\量方式/MDBSTRING/LEFT"},
      {12, 808, 0, 0, "电能计\\量层次/MDBSTRING/LEFT"},
      {13, 808, 0, 0, "母表/MDBSTRING/LEFT"},
      {14, 808, 0, 0, "电流\\互感器/MDBSTRING/LEFT"},
      {15, 808, 0, 0, "电压\\互感器/MDBSTRING/LEFT"},
      {16, 1616, 0, 0, "有功表/MDBSTRING/LEFT"},
      {17, 1616, 0, 0, "无功表/MDBSTRING/LEFT"},
      {18, 2525, 0, 0, "电价比例和\\代征资金比例/MDBSTRING/LEFT"},
      {19, 808, 0, 0, "力率考核/MDBSTRING/LEFT"},
      {20, 606, 0, 0, "供电\\电压/MDBSTRING/LEFT"},
      {21, 606, 0, 0, "用电\\容量/MDBSTRING/LEFT"},
      {22, 606, 0, 0, "专变\\容量/MDBSTRING/LEFT"},
      {23, 808, 0, 0, "电费结算方式/MDBSTRING/LEFT"},
      {24, 1010, 0, 0, "托收电费银行/MDBSTRING/LEFT"},
      {25, 808, 0, 0, "银行账号/MDBSTRING/LEFT"},
      {26, 808, 0, 0, "附注/MDBSTRING/LEFT"},
      {30, 1010, 0, 0, "第1只表起数/MDBSTRING/RIGHT"},
      {31, 1010, 0, 0, "第1只表止数/MDBSTRING/RIGHT"},
      {32, 1010, 0, 0, "第2只表起数/MDBSTRING/RIGHT"},
      {33, 1010, 0, 0, "第2只表止数/MDBSTRING/RIGHT"},
      {34, 1010, 0, 0, "第3只表起数/MDBSTRING/RIGHT"},
      {35, 1010, 0, 0, "第3只表止数/MDBSTRING/RIGHT"},
      {40, 1010, 0, 0, "表计电量/NUMBER/RIGHT"},
      {41, 1010, 0, 0, "变耗/NUMBER/RIGHT"},
      {42, 1010, 0, 0, "分表电量/NUMBER/RIGHT"},
      {43, 1010, 0, 0, "调整电量/NUMBER/RIGHT"},
      {144, 1010, 0, 0, "计费电量/NUMBER/RIGHT"},
      {45, 1010, 0, 0, "代征资金\\计费电量/NUMBER/RIGHT"},
      {50, 1010, 2, 2, "基本电费/NUMBER/RIGHT"},
      {51, 1010, 2, 2, "电量电费/NUMBER/RIGHT"},
      {52, 1010, 2, 2, "力率电费/NUMBER/RIGHT"},
      {53, 1010, 2, 2, "代征资金/NUMBER/RIGHT"},
      {54, 1010, 2, 4, "农网低压\\维护费／kwh/NUMBER/RIGHT"},
      {55, 1010, 2, 2, "农网低\\压维护费/NUMBER/RIGHT"},
      {56, 1010, 2, 2, "其他费/NUMBER/RIGHT"},
      {157, 1010, 2, 2, "应收电费/NUMBER/RIGHT"}};
  // All titles are built before the first c_str() is taken, and they live until StatSetColumns has
  // run. Growing the vector while columns are being added could move the strings and invalidate
  // pointers already handed out.
  std::vector<std::string> prices;
  const int parts = DlPartCount();
  for (int i = 0; i < parts; ++i) prices.push_back(Format("第%d种电价/NUMBER/RIGHT", i + 1));
  for (int i = 0; i < parts; ++i) columns.push_back({kPrice + i, 1010, 2, 4, prices[size_t(i)].c_str()});
  const std::vector<StatColumn> tail = {
      {170, 808, 0, 0, "发票号/MDBSTRING/MID"},        {171, 808, 0, 0, "抄表日/MDBSTRING/MID"},
      {72, 808, 0, 0, "计费日/MDBSTRING/MID"},         {73, 808, 0, 0, "收费日/MDBSTRING/MID"},
      {74, 808, 0, 0, "违约金\\起收日/MDBSTRING/MID"}, {75, 303, 0, 0, "抄表人/MDBSTRING/MID"},
      {76, 303, 0, 0, "计费人/MDBSTRING/MID"},         {77, 303, 0, 0, "收费人/MDBSTRING/MID"},
      {78, 303, 0, 0, "抄表审核员/MDBSTRING/MID"},     {79, 303, 0, 0, "收费审核员/MDBSTRING/MID"}};
  columns.insert(columns.end(), tail.begin(), tail.end());
  StatSetColumns(def, columns);
}

void CDldfSheetReport::DefineNotes(CVyFormDef& def) {
  StatSetNotes(def, {{0, 2045, 1, "报表时间", "系统生成"},
                     {0, 85, 1, "页码", "第 #pp 页"},
                     {0, 89, 1, "套打页码", "#pp"},
                     {1, 70, 1, "打印时间前导", "打印时间："},
                     {1, 80, 1, "当前时间", "#yy年 #mm月 #dd日"},
                     {1, 2, 1, "代征资金注", "系统生成"}});
}

// Fills the two notes whose defined text is only a placeholder; false tells the caller that the
// note was not handled here.
bool CDldfSheetReport::GetNoteValue(CVyFormHeadNote& note) const {
  if (note.sNote == "报表时间") {
    const std::string& month = Param(kMonth);
    note.sWords = month.empty() ? std::string() : StatMonthLine(DlSessionYear(), month);
    return true;
  }
  if (note.sNote == "代征资金注") {
    // A levy of zero reads 0.00, not an empty figure.
    const std::string levy = NumToStr(RealParam(0), 0, 2, 4);
    note.sWords = Format("注：每kw·h收代征资金%s元。", levy.empty() ? "0.00" : levy.c_str());
    return true;
  }
  return false;
}

DldfSheetQuery CDldfSheetReport::GetQuery() const { return {IntParam(kKind), Param(kValue), Param(kMonth)}; }

// Only stores the parameters; the rows do not change until Requery reads them back through
// GetQuery.
void CDldfSheetReport::SetQuery(const DldfSheetQuery& q) {
  Param(kKind) = Format("%d", q.kind);
  Param(kValue) = q.value;
  Param(kMonth) = q.month;
}

void CDldfSheetReport::Requery() {
  ClearRows();
  // Reset before the search, so that a search without results leaves an empty list and a footer
  // count of 0.
  m_nRecords = 0;
  const int parts = DlPartCount();
  auto at = [this](int code) { return m_doc.FindColumn(code); };
  std::vector<int> reg;
  bool anyRegister = false;
  for (int c = kFirstRegister; c <= kLastRegister; ++c) {
    reg.push_back(at(c));
    anyRegister |= reg.back() >= 0;
  }
  // Positions start at -1, so with fewer than ten price parts the unused entries count as not
  // shown.
  int readings[6], prices[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  for (int i = 0; i < 6; ++i) readings[i] = at(kReadings + i);
  for (int i = 0; i < parts && i < 10; ++i) prices[i] = at(kPrice + i);
  int other[40];
  // Indexed by code less 40. The price codes stay -1 here because they are filled through prices.
  for (int c = 40; c < 80; ++c) other[c - 40] = (c >= kPrice && c < 70) ? -1 : at(c);

  const DldfSheetQuery q = GetQuery();
  // The lists want year and month together, for example "05" in session year 2024 gives "202405";
  // the search below takes the bare month.
  const std::string month = q.month.empty() ? std::string() : Format("%d%s", DlSessionYear(), q.month.c_str());
  UserBookLists lists;
  // The lists serve the register columns alone, so loading is skipped when none of these is shown.
  if (anyRegister) lists.Load(month);

  // The check meters stay out, as in every record search of the reports.
  std::vector<CUserInfoRec> users;
  std::vector<CDlDfRec> records;
  CDlDfRec search;
  // users and records are filled in parallel: users[n] is the customer of records[n], and the loop
  // relies on it.
  if (search.BuildSearchCondition(q.kind, q.value, q.month, false, users, records) <= 0) return;
  std::vector<CDlDfPerRec> shares;
  for (size_t n = 0; n < records.size(); ++n) {
    CDlDfRec& r = records[n];
    CUserInfoRec& u = users[n];
    std::string mark;
    std::vector<std::string> row = NewRow(mark);
    r.LoadParts(u, shares);
    if (anyRegister) {
      const std::vector<std::string> texts = UserBookRowTexts(u, lists);
      // reg[0] is column 2 and takes the first text, reg[24] is column 26; the loop stops at the
      // shorter of the two.
      for (size_t i = 0; i < reg.size() && i < texts.size(); ++i) SetCell(row, reg[i], texts[i]);
    }
    // Cut to three meters because there are six reading columns. The second meter, m = 1, fills
    // readings[2] and readings[3], codes 32 and 33.
    for (int m = 0; m < std::min(u.BNUM[0], 3); ++m) {
      SetCell(row, readings[2 * m], Reading(r.DL[0][m][0]));
      SetCell(row, readings[2 * m + 1], Reading(r.DL[0][m][1]));
    }
    // Rural low-voltage billing shows the prices less the maintenance fee.
    double fee = RealParam(2);
    // The first share whose price lookup succeeds sets the fee of the record and later ones leave
    // it; without any, the general parameter stands.
    bool feeFound = false;
    for (int i = 0; i < parts && i < 10; ++i) {
      // A record with fewer shares than price columns has no share here, and its price is taken as
      // 0.
      const CDlDfPerRec* p = size_t(i) < shares.size() ? &shares[size_t(i)] : nullptr;
      double price = p ? p->Price : 0;
      if (p && u.DNFS == 4 && !p->ClassName.empty()) {
        int found = 0, foundFee = 0;
        price = GetPriceLessMaintenance(p->DJCL, p->Price, found);
        const double f = GetMaintenanceFeePerKwh(p->DJCL, p->Price, foundFee);
        if (found && !feeFound) fee = f, feeFound = true;
      }
      SetCell(row, prices[i], Plain(price, 2, 4));
    }
    // Characters 5 and 6 are the month: "202405" gives "05". T[0] and T[1] are put behind it as
    // they stand, while T[2] and T[3] bring their own month and day, "20240518" giving "05.18".
    const std::string mm = Part(r.MT, 4, 2);
    // Energies are printed as integers, so zero shows as 0. The fee rate 54 stays blank unless the
    // record has a maintenance charge beyond 0.001 and a billed energy other than zero.
    const std::pair<int, std::string> cells[] = {
        {40, Format("%d", r.BJDL[0])},
        {41, Format("%d", r.FeDL[0] + r.XSDL)},
        {42, Format("%d", r.ZBDL[0])},
        {43, Format("%d", r.TZDL[0])},
        {44, Format("%d", r.JFDL)},
        {45, Format("%d", r.DJDL)},
        {50, Plain(r.JBDF, 2, 2)},
        {51, Plain(r.DLDF, 2, 2)},
        {52, Plain(r.LLDF, 2, 2)},
        {53, Plain(r.DJDF, 2, 2)},
        {54, std::fabs(r.DYDL) > 0.001 && r.JFDL != 0 ? Plain(fee, 2, 4) : std::string()},
        {55, Plain(r.DYDL, 2, 2)},
        {56, Plain(r.QTDF, 2, 2)},
        {57, Plain(r.GetChargeTotal(), 2, 2)},
        {70, r.FPO},
        {71, Format("%s.%s", mm.c_str(), r.T[0].c_str())},
        {72, Format("%s.%s", mm.c_str(), r.T[1].c_str())},
        {73, Format("%s.%s", Part(r.T[2], 4, 2).c_str(), Part(r.T[2], 6, 2).c_str())},
        {74, Format("%s.%s", Part(r.T[3], 4, 2).c_str(), Part(r.T[3], 6, 2).c_str())},
        {75, r.OPNO[0]},
        {76, r.OPNO[1]},
        {77, r.OPNO[2]},
        {78, r.OPNO[3]},
        {79, r.OPNO[4]}};
    // Every code in cells must lie between 40 and 79, the range that other covers.
    for (const auto& [code, text] : cells) SetCell(row, other[code - 40], text);
    AppendRow(std::move(row), std::move(mark));
    ++m_nRecords;
  }
}

// Totals the rows from first up to but not including last, for a page or the whole list. With 50
// records, first 40 and last 60 give 10 records; a range past the end gives none and zero sums.
DldfSheetFoot CDldfSheetReport::Foot(int first, int last) const {
  DldfSheetFoot f;
  f.namePos = m_doc.FindColumn(kName);
  // Capped by the record count as well, so rows beyond the records Requery appended are never
  // summed.
  last = std::min({last, m_doc.GetRowCount(), m_nRecords});
  f.records = std::max(0, last - std::max(first, 0));
  for (int code : kSummed) {
    const int p = m_doc.FindColumn(code);
    // Skipped before either list grows, which keeps positions and texts in step.
    if (p < 0) continue;
    double sum = 0;
    for (int r = std::max(first, 0); r < last; ++r) {
      const std::vector<std::string>& row = m_doc.m_Rows[size_t(r)];
      // Adds the displayed, already rounded figures, so the footer agrees with the column above
      // it.
      if (size_t(p) < row.size()) sum += StrToDouble(RemoveChars(row[size_t(p)], ","));
    }
    // Codes below 50 are energies in whole numbers, the others charges with two decimals.
    const int dec = code < 50 ? 0 : 2;
    f.positions.push_back(p);
    f.texts.push_back(NumToStr(sum, 0, dec, dec));
  }
  return f;
}

std::string CDldfSheetReport::CountText(int records) { return Format("合计：%d票", records); }

// Follows the order of kLined, which need not be left to right on the form; columns not shown are
// left out.
std::vector<int> CDldfSheetReport::LinePositions() const {
  std::vector<int> out;
  for (int code : kLined)
    if (const int p = m_doc.FindColumn(code); p >= 0) out.push_back(p);
  return out;
}
