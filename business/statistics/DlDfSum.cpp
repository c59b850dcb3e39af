/*
 * Builds the table of customer counts, energy and charge sums of a month, grouped by book, trade,
 * network node or price class according to the document kind. Each statistics column carries a
 * code such as "MY70", which names the charge period, the collection period and the item. Requery
 * turns the parameters into SQL conditions with SetQuery, prepares keys and columns in Begin, then
 * runs several statements whose rows MergeRow joins by group. Finish adds subtotals, codes and
 * names. It has to come last, because m_at holds row positions that the inserted subtotals make
 * stale.
 */
#include "business/statistics/DlDfSum.h"

#include <algorithm>
#include <ctime>

#include "business/model/DirSheet.h"
#include "business/model/DlCodes.h"
#include "business/model/DlParams.h"
#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

using vy::Format;

namespace {

std::string Q(const std::string& s) { return SqlQuote(s); }

// A cell as a whole number or an amount.
long long IntCell(const std::string& s) { return static_cast<long long>(StrToDouble(s)); }

}  // namespace

// An array that does not have seven entries gives an empty query. A prefix with anything but
// digits is dropped and so restricts nothing, and the bank is kept only with mode "2".
DlDfSumQuery ReadDlDfSumQuery(const std::vector<std::string>& params) {
  DlDfSumQuery q;
  if (params.size() != 7) return q;
  q.month = params[0];
  auto prefix = [](const std::string& s) { return IsAllDigits(s) ? s : std::string(); };
  q.book = prefix(params[1]);
  q.trade = prefix(params[2]);
  q.node = prefix(params[3]);
  q.priceClass = prefix(params[4]);
  const std::string& m = params[5];
  q.mode = m.size() == 1 && m[0] >= '0' && m[0] <= '3' ? m : std::string();
  q.bank = q.mode == "2" ? params[6] : std::string();
  return q;
}

void StoreDlDfSumQuery(const DlDfSumQuery& q, std::vector<std::string>& params) {
  // The order is the one ReadDlDfSumQuery reads by index; both, and the seven entries of
  // DefaultParams, have to change together.
  params = {q.month, q.book, q.trade, q.node, q.priceClass, q.mode, q.bank};
}

// Two ranges of document kinds share the six types: 186 is type 2 in its plain form, 242 the same
// type as the variant.
int DlDfSumType(int kind) { return kind >= 240 ? kind - 240 : kind - 184; }
bool DlDfSumVariant(int kind) { return kind >= 240; }

std::string DlDfSumTitle(int type, bool variant) {
  static const char* const kTitles[6] = {"电量电费统计报表(按卡本)",   "电量电费统计报表(按用电行业)",
                                         "电量电费统计报表(变电站)",   "电量电费统计报表(按线路)",
                                         "电量电费统计报表(按变压器)", "电量电费统计报表(按电价)"};
  if (type < 0 || type > 5) return std::string();
  // The variant has a title of its own only for type 0; the other types share theirs.
  if (variant && type == 0) return "电量电费统计报表(按营业机构)";
  return kTitles[type];
}

std::string DlDfSumGroupTitle(int type) {
  static const char* const kTitles[6] = {"卡本", "用电行业", "变电站", "线路", "变压器", "电价"};
  return type >= 0 && type <= 5 ? kTitles[type] : "";
}

// The expression goes into the Select list, Group By and Order By alike. The widths come from
// parameters: if numbers 1 and 2 were 2 and 3, type 3 would group by the first five characters of
// WO. An unknown type gives a constant, hence a single group.
std::string DlDfSumGroupExpr(int type) {
  switch (type) {
    case 0: return Format("Left(KO,%d)", DlIntParam(4) + DlIntParam(7));
    case 1: return "UO";
    case 2: return Format("Left(WO,%d)", DlIntParam(1));
    case 3: return Format("Left(WO,%d)", DlIntParam(1) + DlIntParam(2));
    case 4: return "WO";
    case 5: return "DJCL";
  }
  return "''";
}

// A width of 0 means that the level does not exist. With parameters 1 and 2 at 2 and 3, type 4
// gets coarse 2 and fine 5, so a fine group always lies within one coarse group.
void DlDfSumLevels(int type, bool variant, int& coarse, int& fine) {
  coarse = fine = 0;
  if (type == 0) coarse = variant ? DlIntParam(26) : DlIntParam(4);
  if (type == 3 || type == 4) coarse = DlIntParam(1);
  if (type == 4) fine = DlIntParam(1) + DlIntParam(2);
}

std::vector<std::string> CDlDfSumReport::DefaultParams() const {
  // The month first offered is the current one.
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return {Format("%02d", t.tm_mon + 1), "", "", "", "", "", ""};
}

void CDlDfSumReport::DefineForm(CVyFormDef& def) {
  def.m_sTitle = DlDfSumTitle(DlDfSumType(m_doc.m_nDocKind), DlDfSumVariant(m_doc.m_nDocKind));
  def.nOpen = 0;
  def.nTopNum = 2;
}

void CDlDfSumReport::DefineColumns(CVyFormDef& def) {
  const int type = DlDfSumType(m_doc.m_nDocKind);
  std::vector<std::string> names, exprs;
  std::vector<int> numbers;
  CDlParams::GetStatItems(DlDfSumVariant(m_doc.m_nDocKind), type == 5, names, numbers, exprs);
  def.m_Formulas.clear();
  def.m_Formulas.emplace_back(101, 808, 0, 0, "代码/MDBSTRING/LEFT");
  def.m_Formulas.emplace_back(102, 2020, 0, 0, DlDfSumGroupTitle(type) + "/MDBSTRING/LEFT");
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i], dec = n >= 70 ? 2 : 0;
    // The end of the formula is the period code that DecodePeriodCode reads back: item 1 gives
    // "M1" and item 70 gives "MM70", both for the report month. Items from 20 on need the second
    // letter for the collection period, and items from 70 on have two decimals.
    def.m_Formulas.emplace_back(100, 1010, dec, dec,
                                Format("%s/NUMBER/RIGHT/1/0/M%s%d", names[i].c_str(), n >= 20 ? "M" : "", n));
  }
}

void CDlDfSumReport::DefineNotes(CVyFormDef& def) {
  StatSetNotes(def, {{0, 2045, 1, "报表时间", "系统生成"},
                     {0, 85, 1, "页码", "第 #pp 页"},
                     {0, 89, 1, "套打页码", "#pp"},
                     {1, 70, 1, "打印时间前导", "打印时间："},
                     {1, 80, 1, "当前时间", "#yy年 #mm月 #dd日"}});
}

bool CDlDfSumReport::GetNoteValue(CVyFormHeadNote& note) const {
  if (note.sNote != "报表时间") return false;
  note.sWords = StatMonthLine(DlSessionYear(), GetQuery().month);
  return true;
}

// "MY70" gives first 'M', second 'Y', item 70 and kind 1, with expr as the place of 70 in items.
// Anything that does not fit returns the default column. Blanks are removed first, so "M Y70"
// reads the same.
DlDfSumColumn DecodePeriodCode(const std::string& extra, int totalMark, const std::vector<int>& items) {
  DlDfSumColumn none;
  const std::string code = RemoveChars(extra, " \t\r\n");
  if (totalMark != 1 || code.size() < 2 || (code[0] >= '0' && code[0] <= '9')) return none;
  size_t letters = 0;
  while (letters < code.size() && !(code[letters] >= '0' && code[letters] <= '9')) ++letters;
  const std::string digits = code.substr(letters);
  // The length is limited to four digits before the conversion, so that a long run of digits
  // cannot overflow the number.
  if (digits.empty() || !IsAllDigits(digits) || digits.size() > 4) return none;
  const int item = StrToInt(digits);
  const auto it = std::find(items.begin(), items.end(), item);
  if (it == items.end()) return none;
  DlDfSumColumn c;
  // Customer counts have only a period, month or year; the sums from 20 on have a charge letter
  // and a collection letter.
  if (item < 20) {
    if (letters != 1 || (code[0] != 'M' && code[0] != 'Y')) return none;
    c.first = code[0];
  } else {
    if (letters != 2 || std::string("MYLA").find(code[0]) == std::string::npos ||
        std::string("MmYyN").find(code[1]) == std::string::npos)
      return none;
    c.first = code[0];
    c.second = code[1];
  }
  c.item = item;
  // This index also serves for m_itemExprs, so the numbers passed in must come from the same
  // GetStatItems call as the expressions.
  c.expr = int(it - items.begin());
  c.kind = item >= 70 ? 1 : 0;
  return c;
}

// The list is built on the first call and shared afterwards: 20 pairs from "MM", "Mm" to "AN".
const std::vector<std::string>& DlDfSumLetterPairs() {
  static const std::vector<std::string> pairs = [] {
    std::vector<std::string> p;
    for (char f : std::string("MYLA"))
      for (char s : std::string("MmYyN")) p.push_back(std::string{f, s});
    return p;
  }();
  return pairs;
}

// --- CDlDfSumReport ------------------------------------------------------------

void CDlDfSumReport::SetQuery(const DlDfSumQuery& q) {
  StoreDlDfSumQuery(q, m_doc.QueryParams());
  m_nType = DlDfSumType(m_doc.m_nDocKind);
  m_bVariant = DlDfSumVariant(m_doc.m_nDocKind);
  m_q = q;
  m_sYear = Format("%d", DlSessionYear());
  // Year and month are joined as text: year 2024 and month "03" give "202403", the form in which
  // MT, T0 and T1 are compared.
  m_sStatMonth = m_sYear + q.month;
  m_sGroup = DlDfSumGroupExpr(m_nType);
  std::string r;
  if (!q.book.empty()) r += " And KO Like '" + Q(q.book) + "%'";
  if (!q.trade.empty()) r += " And UO Like '" + Q(q.trade) + "%'";
  if (!q.node.empty()) r += " And WO Like '" + Q(q.node) + "%'";
  if (m_nType == 5 && !q.priceClass.empty()) r += " And DJCL Like '" + Q(q.priceClass) + "%'";
  // Each part starts with " And ", which is five characters; cutting the first one leaves a
  // condition that callers can join with their own And.
  m_sRestrict = r.size() > 5 ? r.substr(5) : std::string();
  m_sModeCond.clear();
  m_sSubDf.clear();
  m_sSubPer.clear();
  // Without a mode the condition and both subqueries stay empty, and SumCondition then adds no
  // look-up in UserInfo.
  if (q.mode.empty()) return;
  m_sModeCond = "DFJS='" + Q(q.mode) + "'";
  if (q.mode == "2" && !q.bank.empty()) m_sModeCond += " And TSBank='" + Q(q.bank) + "'";
  // The version valid in the record's month, found through the customer
  // number: one index look-up per record rather than a scan of UserInfo.
  auto sub = [this](const char* t) {
    return Format("Exists (Select HO From UserInfo Where UserInfo.HO=%s.HO And T0<=%s.MT And (T1>=%s.MT Or T1='') And %s)",
                  t, t, t, m_sModeCond.c_str());
  };
  // The condition names the outer table, so there is one text for each of the two tables;
  // SumCondition picks the one that matches the table in SumTail.
  m_sSubDf = sub("DlDf");
  m_sSubPer = sub("DlDfPer");
}

void CDlDfSumReport::Requery() {
  // The parameters are read back and stored again, so that the derived conditions match what the
  // array holds now.
  SetQuery(GetQuery());
  Begin();
  // Type 5 takes no counts from UserInfo. For the other types this statement comes first, so its
  // groups set the first order of the rows.
  if (m_nType != 5) QueryCustomerCounts(m_keys, m_cols);
  for (char first : std::string("MYLA")) QueryFirstLetterSums(first, m_keys, m_cols);
  Finish();
}

void CDlDfSumReport::Begin() {
  // The hidden key cell of every row.
  m_doc.m_nExtraCells = 1;
  ClearRows();
  m_level.clear();
  m_at.clear();
  CDlParams::GetStatItems(m_bVariant, m_nType == 5, m_itemNames, m_itemNumbers, m_itemExprs);
  // The key cell lies just behind the shown ones: with 6 columns shown they take cells 0 to 5 and
  // the key cell 6. It keeps the full group code while the code column is rewritten for display.
  m_keys.key = m_doc.m_nShowCount;
  m_keys.code = m_doc.FindColumn(1);
  m_keys.name = m_doc.FindColumn(2);
  m_cols.assign(size_t(m_doc.m_nShowCount), DlDfSumColumn());
  for (int p = 0; p < m_doc.m_nShowCount; ++p) {
    // A shown position is mapped to the defined column behind it, and m_cols is indexed by the
    // shown position. Columns that do not decode keep the default entry.
    const size_t i = size_t(m_doc.m_ShowIndex[size_t(p)]);
    if (i < m_doc.m_ColFormula.size())
      m_cols[size_t(p)] = DecodePeriodCode(m_doc.m_ColFormula[i], m_doc.m_ColKind[i], m_itemNumbers);
  }
}

// Counts for all columns with items below 20 come from one statement. If there is none, the
// statement still selects the groups, so each group with matching customers gets a row.
void CDlDfSumReport::QueryCustomerCounts(const DlDfSumKeys& keys, const std::vector<DlDfSumColumn>& cols) {
  const std::string& m = m_sStatMonth;
  const std::string& y = m_sYear;
  std::vector<int> at;
  std::string select = "Select ";
  for (size_t p = 0; p < cols.size(); ++p) {
    const DlDfSumColumn& c = cols[p];
    if (c.kind == 2 || c.item >= 20) continue;
    const bool month = c.first == 'M';
    std::string e;
    switch (c.item) {
      case 1:
        // A customer counts if his record had begun by the month and had not ended before it; an
        // empty T1 means no end. For 202403 a record from 202401 without an end counts 1. The year
        // form compares only the first four characters.
        e = month ? Format("Sum(Case When T0<='%s' And (T1>='%s' Or T1='') Then 1 Else 0 End)", m.c_str(), m.c_str())
                  : Format("Sum(Case When Left(T0,4)<='%s' And (Left(T1,4)>='%s' Or T1='') Then 1 Else 0 End)",
                           y.c_str(), y.c_str());
        break;
      case 10:
      case 11: {
        const char* cl = c.item == 10 ? "BCl=0" : "BCl>0";
        e = month ? Format("Sum(Case When T0='%s' And %s Then 1 Else 0 End)", m.c_str(), cl)
                  : Format("Sum(Case When T0<='%s' And Left(T0,4)='%s' And %s Then 1 Else 0 End)", m.c_str(),
                           y.c_str(), cl);
        break;
      }
      case 12:
        e = month ? Format("Sum(Case When T1='%s' And BState='7' Then 1 Else 0 End)", m.c_str())
                  : Format("Sum(Case When T1<='%s' And Left(T1,4)='%s' And BState='7' Then 1 Else 0 End)", m.c_str(),
                           y.c_str());
        break;
      // The continue belongs to the loop over the columns, so an unknown item adds neither a sum
      // nor a position and the two stay in step.
      default: continue;
    }
    // Every sum ends with a comma because the group expression always follows as the last selected
    // column.
    select += e + ",";
    at.push_back(int(p));
  }
  std::string extra;
  if (!m_sRestrict.empty()) extra += " And " + m_sRestrict + " ";
  if (!m_sModeCond.empty()) extra += " And " + m_sModeCond;
  CVyDbRd rd(int(at.size()), 0, 1, m_doc.m_pDb);
  if (!rd.OpenSql(select + Format("%s From UserInfo Where CCI<'4' %s Group By %s Order By %s", m_sGroup.c_str(),
                                  extra.c_str(), m_sGroup.c_str(), m_sGroup.c_str())))
    return;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    std::vector<std::string> row;
    std::string flag;
    m_doc.InitBlankRow(row, flag);
    for (size_t k = 0; k < at.size(); ++k) row[size_t(at[k])] = Format("%d", rd.m_nValues[k]);
    MergeRow(keys, row, flag, rd.m_sValues[0], cols);
  }
}

// For 202403, 'M' takes that month, 'Y' 202401 to 202403 and 'L' all earlier years. 'A' has no
// case and returns an empty text, which SumCondition leaves out, so all months count. The text
// comparison works because year and month have fixed widths.
std::string CDlDfSumReport::ChargeMonthCondition(char first) const {
  const char* m = m_sStatMonth.c_str();
  const char* y = m_sYear.c_str();
  switch (first) {
    case 'M': return Format("MT='%s'", m);
    case 'Y': return Format("MT<='%s' And Left(MT,4)='%s'", m, y);
    case 'L': return Format("Left(MT,4)<'%s'", y);
  }
  return std::string();
}

// T2 is compared by its first six characters. For 202403, 'M' takes records collected in that
// month and 'm' all others, 'Y' those from January to March and 'y' those collected later or not
// at all. 'N' returns an empty text and so sets no limit.
std::string CDlDfSumReport::CollectionCondition(char second) const {
  const char* m = m_sStatMonth.c_str();
  const char* y = m_sYear.c_str();
  switch (second) {
    case 'M': return Format("Left(T2,6)='%s'", m);
    case 'm': return Format("Left(T2,6)<>'%s'", m);
    case 'Y': return Format("Left(T2,6)<='%s' And Left(T2,4)='%s'", m, y);
    // The empty T2 needs its own test, since an empty text sorts before any month and would fail
    // the comparison.
    case 'y': return Format("(Left(T2,6)>'%s' Or T2='')", m);
  }
  return std::string();
}

std::string CDlDfSumReport::SumCondition(char first, const std::string& collection) const {
  std::string where = "Where CCI<'4'";
  if (const std::string c = ChargeMonthCondition(first); !c.empty()) where += " And " + c;
  if (!collection.empty()) where += " And " + collection;
  if (!m_sRestrict.empty()) where += " And " + m_sRestrict;
  const std::string& sub = m_nType == 5 ? m_sSubPer : m_sSubDf;
  if (!sub.empty()) where += " And " + sub;
  return where;
}

// The text begins with the group expression, so whatever is put in front must be a select list
// that ends with a comma or is empty.
std::string CDlDfSumReport::SumTail(const std::string& where) const {
  return Format("%s From %s %s Group By %s Order By %s", m_sGroup.c_str(), m_nType == 5 ? "DLDFPer" : "DLDF",
                where.c_str(), m_sGroup.c_str(), m_sGroup.c_str());
}

void CDlDfSumReport::QuerySums(const std::string& pair, const DlDfSumKeys& keys, const std::vector<DlDfSumColumn>& cols) {
  if (pair.size() != 2) return;
  std::vector<int> ints, money;
  std::string sums;
  // Whole numbers are taken in a first round and amounts in a second, because the reader expects
  // its integer columns before its amounts. The positions are noted in the same order as the sums.
  for (int kind : {0, 1})
    for (size_t p = 0; p < cols.size(); ++p) {
      const DlDfSumColumn& c = cols[p];
      if (c.kind != kind || c.item < 20 || c.first != pair[0] || c.second != pair[1]) continue;
      sums += "Sum(" + DlZeroNulls(m_itemExprs[size_t(c.expr)]) + "),";
      (kind ? money : ints).push_back(int(p));
    }
  if (ints.empty() && money.empty()) return;
  ReadSums("Select " + sums + SumTail(SumCondition(pair[0], CollectionCondition(pair[1]))), ints, money, keys, cols);
}

// A single second letter goes through QuerySums with its condition in the Where clause. From two
// on, one statement reads the records once and the conditions move into the sums.
void CDlDfSumReport::QueryFirstLetterSums(char first, const DlDfSumKeys& keys, const std::vector<DlDfSumColumn>& cols) {
  // The second letters that have columns, in their order.
  std::string seconds;
  // The letters are always tried in this order, whatever the order of the columns, and the break
  // keeps each letter from being added twice.
  for (char second : std::string("MmYyN"))
    for (const DlDfSumColumn& c : cols)
      if (c.kind != 2 && c.item >= 20 && c.first == first && c.second == second) {
        seconds += second;
        break;
      }
  if (seconds.size() < 2) {
    for (char second : seconds) QuerySums(std::string{first, second}, keys, cols);
    return;
  }
  // One pass over the charge month's records for all of them: each pair's
  // sums under its collection condition, and its number of records, so that
  // a pair adds a group only where its own statement would have found it.
  // The pairs are merged one after the other, each in the order of the
  // groups, so the rows come as from one statement per pair.
  struct Pass {
    std::vector<int> ints, money;  // shown positions
    std::vector<int> intAt, moneyAt;  // result columns
    int countAt = 0;
  };
  std::vector<Pass> passes(seconds.size());
  // The two lists are kept apart because the pairs are visited one by one while the statement
  // needs all integers before all amounts. Each pass therefore notes its own result columns.
  std::string intSums, moneySums;
  int nInts = 0, nMoney = 0;
  for (size_t k = 0; k < seconds.size(); ++k) {
    Pass& pass = passes[k];
    const std::string cond = CollectionCondition(seconds[k]);
    auto sum = [&cond](const std::string& e) {
      // For "MM" in 202403 an expression e becomes Sum(Case When Left(T2,6)='202403' Then e Else 0
      // End). For 'N' there is no condition and the plain sum is enough.
      return cond.empty() ? "Sum(" + e + ")," : "Sum(Case When " + cond + " Then " + e + " Else 0 End),";
    };
    for (int kind : {0, 1})
      for (size_t p = 0; p < cols.size(); ++p) {
        const DlDfSumColumn& c = cols[p];
        if (c.kind != kind || c.item < 20 || c.first != first || c.second != seconds[k]) continue;
        (kind ? moneySums : intSums) += sum(DlZeroNulls(m_itemExprs[size_t(c.expr)]));
        (kind ? pass.money : pass.ints).push_back(int(p));
        (kind ? pass.moneyAt : pass.intAt).push_back(kind ? nMoney++ : nInts++);
      }
    // The record count is one more integer column behind the pair's own. If the first pair has two
    // integer items and the second one, their columns are 0 and 1 with the count at 2, then 3 with
    // the count at 4.
    intSums += sum("1");
    pass.countAt = nInts++;
  }
  struct Found {
    std::vector<int32_t> ints;
    std::vector<double> money;
    std::string group;
  };
  std::vector<Found> found;
  {
    CVyDbRd rd(nInts, nMoney, 1, m_doc.m_pDb);
    // The Where clause carries only the charge period, since a collection condition there would
    // remove records that another pair needs.
    if (!rd.OpenSql("Select " + intSums + moneySums + SumTail(SumCondition(first, std::string())))) return;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) found.push_back({rd.m_nValues, rd.m_dValues, rd.m_sValues[0]});
  }
  for (const Pass& pass : passes)
    for (const Found& f : found) {
      // A count of 0 means that the group has no record for this pair, and without this test it
      // would add a row of zeros.
      if (f.ints[size_t(pass.countAt)] <= 0) continue;
      std::vector<std::string> row;
      std::string flag;
      m_doc.InitBlankRow(row, flag);
      for (size_t k = 0; k < pass.ints.size(); ++k)
        row[size_t(pass.ints[k])] = Format("%d", f.ints[size_t(pass.intAt[k])]);
      for (size_t k = 0; k < pass.money.size(); ++k)
        row[size_t(pass.money[k])] = Format("%.2lf", f.money[size_t(pass.moneyAt[k])]);
      MergeRow(keys, row, flag, f.group, cols);
    }
}

// The statement must select its columns in the order of ints, then money, then the group. Value k
// goes to the shown position stored at k.
void CDlDfSumReport::ReadSums(const std::string& sql, const std::vector<int>& ints, const std::vector<int>& money,
                              const DlDfSumKeys& keys, const std::vector<DlDfSumColumn>& cols) {
  CVyDbRd rd(int(ints.size()), int(money.size()), 1, m_doc.m_pDb);
  if (!rd.OpenSql(sql)) return;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    std::vector<std::string> row;
    std::string flag;
    m_doc.InitBlankRow(row, flag);
    for (size_t k = 0; k < ints.size(); ++k) row[size_t(ints[k])] = Format("%d", rd.m_nValues[k]);
    for (size_t k = 0; k < money.size(); ++k) row[size_t(money[k])] = Format("%.2lf", rd.m_dValues[k]);
    MergeRow(keys, row, flag, rd.m_sValues[0], cols);
  }
}

// Joins the results of the separate statements. The first row of a group is moved into the
// document, and later ones are added to it cell by cell, so the caller must not use row
// afterwards.
void CDlDfSumReport::MergeRow(const DlDfSumKeys& keys, std::vector<std::string>& row, const std::string& flag,
                            const std::string& group, const std::vector<DlDfSumColumn>& cols) {
  if (keys.key < 0 || size_t(keys.key) >= row.size()) return;
  row[size_t(keys.key)] = group;
  if (keys.code >= 0 && size_t(keys.code) < row.size()) row[size_t(keys.code)] = group;
  const auto found = m_at.find(group);
  if (found == m_at.end()) {
    // The map holds an index rather than a reference, since the row vector may move its rows as it
    // grows.
    m_at.emplace(group, m_doc.m_Rows.size());
    m_doc.m_Rows.push_back(std::move(row));
    m_doc.m_RowMarks.push_back(flag);
    m_level.push_back(0);
    return;
  }
  std::vector<std::string>& old = m_doc.m_Rows[found->second];
  // Only decoded columns are added, by kind: "3" and "4" give "7", "12.30" and "0.70" give
  // "13.00". The key, code and other cells stay as the first row set them.
  for (size_t p = 0; p < cols.size() && p < old.size() && p < row.size(); ++p) {
    if (cols[p].kind == 0)
      old[p] = Format("%lld", IntCell(old[p]) + IntCell(row[p]));
    else if (cols[p].kind == 1)
      old[p] = Format("%.2lf", RoundTo(StrToDouble(old[p]), 2) + RoundTo(StrToDouble(row[p]), 2));
  }
}

void CDlDfSumReport::InsertSubtotals() {
  // The other types have no prefix level above their groups, so they keep their plain rows and
  // m_level stays 0 throughout.
  if (m_nType != 0 && m_nType != 3 && m_nType != 4) return;
  int widths[2];  // coarse, fine
  DlDfSumLevels(m_nType, m_bVariant, widths[0], widths[1]);
  auto& rows = m_doc.m_Rows;
  auto& marks = m_doc.m_RowMarks;
  const size_t key = size_t(m_doc.m_nShowCount);
  // The summed positions with their decimals.
  std::vector<int> summed, dec, minDec;
  for (int p = 0; p < m_doc.m_nShowCount; ++p) {
    const size_t d = size_t(m_doc.m_ShowIndex[size_t(p)]);
    if (m_doc.m_ColKind[d] == 0) continue;
    summed.push_back(p);
    dec.push_back(m_doc.m_ColMaxDec[d]);
    minDec.push_back(m_doc.m_ColMinDec[d]);
  }
  // From the last row up, each level's running sums (each value rounded to
  // its column's decimals); a subtotal goes above the first row of its
  // group, the coarse one above the fine one. Built bottom up, then turned.
  std::vector<double> sums[2] = {std::vector<double>(summed.size()), std::vector<double>(summed.size())};
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> outMarks;
  std::vector<int> levels;
  auto keyOf = [&](size_t i) -> std::string { return key < rows[i].size() ? rows[i][key] : std::string(); };
  // With widths 2 and 5, the keys 01001A, 01001B, 01002A and 02001A come out as 01, 01001, 01001A,
  // 01001B, 01002, 01002A, 02, 02001, 02001A. Both levels add up the detail rows, never each
  // other's subtotals.
  for (size_t i = rows.size(); i-- > 0;) {
    for (size_t c = 0; c < summed.size(); ++c) {
      const size_t p = size_t(summed[c]);
      const double v = p < rows[i].size() ? RoundTo(StrToDouble(rows[i][p]), dec[c]) : 0;
      for (int l = 0; l < 2; ++l) sums[l][c] = RoundTo(sums[l][c], dec[c]) + v;
    }
    // The key is copied before the row is moved out, as it is still needed for the prefixes. The
    // row above has not been moved yet and can be read.
    const std::string k = keyOf(i);
    out.push_back(std::move(rows[i]));
    outMarks.push_back(std::move(marks[i]));
    levels.push_back(0);
    // Fine comes before coarse because the output is turned round at the end, which puts the
    // coarse subtotal on top.
    for (int l : {1, 0}) {
      const size_t w = size_t(std::max(widths[l], 0));
      if (!w) continue;
      const std::string prefix = k.substr(0, std::min(w, k.size()));
      // The first row has none above it, so it always closes its groups; otherwise a group is
      // closed only where the prefix changes.
      if (i > 0) {
        const std::string above = keyOf(i - 1);
        if (above.substr(0, std::min(w, above.size())) == prefix) continue;
      }
      std::string mark;
      std::vector<std::string> sub = NewRow(mark);
      for (size_t c = 0; c < summed.size(); ++c)
        SetCell(sub, summed[c], RemoveChars(NumToStr(sums[l][c], 0, minDec[c], dec[c]), ","));
      // The prefix becomes the subtotal's key, so ShowCodes and FillNames can treat it like any
      // other row.
      SetCell(sub, int(key), prefix);
      out.push_back(std::move(sub));
      outMarks.push_back(std::move(mark));
      levels.push_back(l == 0 ? 1 : 2);
      // Only the level just written starts again at zero; the coarse sums run on over several fine
      // groups.
      std::fill(sums[l].begin(), sums[l].end(), 0.0);
    }
  }
  // Rows, marks and levels are parallel and have to be turned together.
  std::reverse(out.begin(), out.end());
  std::reverse(outMarks.begin(), outMarks.end());
  std::reverse(levels.begin(), levels.end());
  rows = std::move(out);
  marks = std::move(outMarks);
  m_level = std::move(levels);
}

// The part of the code shared with the level above is shown as blanks. With widths 2 and 5, 01
// stays "01", 01001 becomes two blanks and "001", and 01001A becomes five blanks and "A".
void CDlDfSumReport::ShowCodes() {
  if (m_keys.code < 0) return;
  int widths[2];
  DlDfSumLevels(m_nType, m_bVariant, widths[0], widths[1]);
  for (std::vector<std::string>& row : m_doc.m_Rows) {
    if (size_t(m_keys.code) >= row.size() || size_t(m_keys.key) >= row.size()) continue;
    const std::string& k = row[size_t(m_keys.key)];
    row[size_t(m_keys.code)] = k;
    // The finest level shorter than the key gives the indent.
    for (int l : {1, 0}) {
      const int w = widths[l];
      if (w <= 0 || size_t(w) >= k.size()) continue;
      row[size_t(m_keys.code)] = std::string(size_t(w), ' ') + k.substr(size_t(w));
      break;
    }
  }
}

void CDlDfSumReport::FillNames() {
  if (m_keys.name < 0) return;
  std::unordered_map<std::string, std::string> names;
  // The first name added for a code stays, since emplace does not replace an entry. The order of
  // loading therefore decides when two sources share a code.
  auto add = [&names](const std::string& code, const std::string& name) { names.emplace(code, name); };
  switch (m_nType) {
    case 0:
      if (m_bVariant) {
        std::vector<CDlcoRec> cos;
        CDlcoRec::LoadAll(cos);
        for (const auto& c : cos) add(c.KNO, c.NA);
      }
      {
        std::vector<CDepartRec> offices;
        CDepartRec::LoadAll(offices);
        for (const auto& o : offices) add(o.KNO, o.NA);
      }
      if (!m_bVariant) {
        std::vector<CKBookRec> books;
        CKBookRec::LoadByPrefix("", books);
        for (const auto& b : books) add(b.KNO, b.NA);
      }
      break;
    case 1: {
      std::vector<CUserClassRec> trades;
      CUserClassRec::LoadAll(trades);
      for (const auto& t : trades) add(t.KNO, t.NA);
      break;
    }
    case 2:
    case 3:
    case 4: {
      CDirSheetRec sheet;
      // The network names are those of the sheet found for the report month. Without a sheet the
      // map stays empty and the name cells are left as they are.
      if (!sheet.FindForMonth(0, m_sStatMonth)) break;
      CVyDbRd rd(0, 0, 2, m_doc.m_pDb);
      if (!rd.OpenSql("Select KNO,NA From Elnet Where T='" + Q(sheet.T) + "'")) break;
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) add(rd.m_sValues[0], rd.m_sValues[1]);
      break;
    }
    case 5: {
      std::vector<CElPriceClRec> classes;
      CElPriceClRec::LoadAll(classes);
      for (const auto& c : classes) add(c.KNO, c.NA);
      break;
    }
  }
  for (std::vector<std::string>& row : m_doc.m_Rows) {
    if (size_t(m_keys.name) >= row.size() || size_t(m_keys.key) >= row.size()) continue;
    // The look-up uses the key cell, because the code cell has already been blanked in part by
    // ShowCodes.
    if (auto it = names.find(row[size_t(m_keys.key)]); it != names.end()) row[size_t(m_keys.name)] = it->second;
  }
}

// The subtotals come first so that their rows also get a code and a name.
void CDlDfSumReport::Finish() {
  InsertSubtotals();
  ShowCodes();
  FillNames();
}

// For the types with subtotals only the coarse ones count, as they already contain the rows below
// them: details of 5 and 7 under a subtotal of 12 add 12, not 24 or more. For the other types each
// existing row counts.
bool CDlDfSumReport::CountsInTotals(int row) const {
  if (row < 0 || row >= m_doc.GetRowCount()) return false;
  if (m_nType != 0 && m_nType != 3 && m_nType != 4) return true;
  return size_t(row) < m_level.size() && m_level[size_t(row)] == 1;
}
