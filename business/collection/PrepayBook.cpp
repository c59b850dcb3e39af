/*
 * Shows and edits the prepayment entries of YSBook, as a day book over a range of days and as a
 * ledger with a running balance for one settlement number. In both, F gives the direction: 1 is a
 * receipt, -1 a refund, -2 a charge payment. The form is defined first, then the load functions
 * place cells by column code, so hidden columns are skipped. ReadDayBookRow turns a shown row back
 * into an entry, and the delete and review functions act on such entries with statements that
 * repeat the expected state. StoreEntry adds or replaces one entry in a transaction.
 */
#include "business/collection/PrepayBook.h"

#include <cmath>

#include "business/billing/BillingUi.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/AppAccess.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "forms/VyDocData.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyCode.h"

using vy::Format;

namespace prepay {

namespace {

std::string Q(const std::string& s) { return SqlQuote(s); }

std::string Money(double v) { return StrReplace(NumToStr(v, 0, 2, 2), ",", ""); }

// Gives the number 1 as a code of the given width, the starting value for the number fields below.
std::string FirstNumber(int width) {
  std::string s;
  FormatCode(1, s, width, true);
  return s;
}

// Puts the text into the shown column of the code; hidden columns are skipped.
void Put(const CVyDocData& doc, std::vector<std::string>& row, int code, const std::string& text) {
  const int p = doc.FindColumn(code);
  if (p >= 0 && size_t(p) < row.size()) row[size_t(p)] = text;
}

// The cells of the amount and customer columns by direction.
void PutDirection(const CVyDocData& doc, std::vector<std::string>& row, const CYSBookRec& e) {
  // Fills the cells that fit F and leaves the others blank, which is how ReadDayBookRow later
  // recognises the direction. An entry with another F shows no amount here, though LoadLedgerRows
  // still counts it in the balance.
  if (e.F == 1) {
    Put(doc, row, kReceipt, Money(e.MY));
  } else if (e.F == -1) {
    Put(doc, row, kRefund, Money(e.MY));
  } else if (e.F == -2) {
    Put(doc, row, kHo, e.HO);
    Put(doc, row, kMt, e.MT);
    Put(doc, row, kPaid, Money(e.MY));
  }
}

// "付    款" over 11-14 with the refund and the charge payment under it, when
// both runs are shown whole; else a block per column.
void PaymentBlocks(CVyDocData& doc, CVyFormDef& def) {
  // Builds a heading three levels deep, each taking a third of the n top rows. Word positions
  // count from 1 while FindColumn counts from 0, hence the added ones. With n = 3 and the refund
  // in column index 4, the main title spans columns 5 to 8 in row 1, the refund title fills rows 2
  // and 3 of column 5, and the charge payment title spans columns 6 to 8 in row 2 above its three
  // titles in row 3.
  const int n = def.nTopNum;
  int first4 = -1, first3 = -1;
  std::vector<int> found4, found3;
  // The size is checked too, so a run with some of its columns missing falls back to separate
  // blocks.
  const bool run4 = doc.FindColumnRun(&def, &first4, found4, {kRefund, kHo, kMt, kPaid}) && found4.size() == 4;
  const bool run3 = doc.FindColumnRun(&def, &first3, found3, {kHo, kMt, kPaid}) && found3.size() == 3;
  if (!run4 || !run3) {
    doc.AddColumnTopWords(def, {kRefund, kHo, kMt, kPaid});
    return;
  }
  def.m_TopWords.emplace_back(first4 + 1, 1, first4 + 4, n / 3, "付    款");
  const int refund = doc.FindColumn(kRefund, &def) + 1;
  def.m_TopWords.emplace_back(refund, n / 3 + 1, refund, n, "退款");
  def.m_TopWords.emplace_back(first3 + 1, n / 3 + 1, first3 + 3, 2 * n / 3, "付电费");
  const std::pair<int, const char*> under[] = {{kHo, "户号"}, {kMt, "月"}, {kPaid, "金额"}};
  for (const auto& [code, title] : under) {
    const int c = doc.FindColumn(code, &def) + 1;
    def.m_TopWords.emplace_back(c, 2 * n / 3 + 1, c, n, title);
  }
}

void TopWords(CVyDocData& doc, CVyFormDef& def, const std::vector<int>& single) {
  // Two rows or fewer cannot hold the three levels, so the standard headings are used. The
  // qualified call goes straight to the CVyDocData version, which avoids coming back here through
  // an override.
  if (def.nTopNum <= 2) {
    doc.CVyDocData::DefineTopWords(def);
    return;
  }
  // Cleared first, so that defining the headings again does not stack a second set on the old one.
  def.m_TopWords.clear();
  PaymentBlocks(doc, def);
  doc.AddColumnTopWords(def, single);
}

// Returns 1 for a column whose code is in the list and 2 otherwise, also for an index out of
// range. Only the last two digits of nType are compared, so a type of 111 counts as code 11.
int Visibility(const CVyFormDef& def, int column, const std::vector<int>& shown) {
  if (column < 0 || size_t(column) >= def.m_Formulas.size()) return 2;
  const int code = def.m_Formulas[size_t(column)].nType % 100;
  for (int c : shown)
    if (c == code) return 1;
  return 2;
}

// Trimmed text of a cell, or empty if the column is not shown. The row is not checked here;
// callers test it first. Since hidden and blank look the same, callers that decide on a blank cell
// also check that the column exists.
std::string Cell(const CVyDocData& doc, int row, int code) {
  const int p = doc.FindColumn(code);
  const auto& cells = doc.m_Rows[size_t(row)];
  return p >= 0 && size_t(p) < cells.size() ? TrimCharSet(cells[size_t(p)], " ") : std::string();
}

double Amount(const std::string& text) { return StrToDouble(StrReplace(text, ",", "")); }

// Runs one guarded statement per qualifying row.
template <class Qualifies, class Statement>
int ForRows(const std::vector<CYSBookRec>& rows, Qualifies qualifies, Statement statement, const char* failed) {
  // Handles rows one by one without a common transaction: a failure is reported and the loop goes
  // on, and the earlier changes stay. The result counts the statements that succeeded.
  CVyDatabase* db = DlSessionDb();
  int ran = 0;
  for (const CYSBookRec& e : rows) {
    // Charge payments (F -2) are passed over because they belong to a settled record, whose BC2
    // must keep matching the book.
    if (!db || e.JO.empty() || e.F == -2 || !qualifies(e)) continue;
    if (db->ExecSQL(statement(e)))
      ++ran;
    else
      vy::ui::Stop(failed);
  }
  return ran;
}

// The entry as the operator saw it: a review, delete or modify never acts
// on an entry changed meanwhile, nor on a later entry that took the serial
// of a deleted one.
std::string AsRead(const CYSBookRec& e) {
  // Half a cent of tolerance matches amounts equal to the cent despite binary storage. The
  // brackets around the number matter for a negative amount: without them "MY--5.00" would start
  // an SQL comment.
  return Format(" And JO='%s' And FPO='%s' And F=%d And Abs(MY-(%.2lf))<0.005", Q(e.JO).c_str(), Q(e.FPO).c_str(), e.F,
                RoundTo(e.MY, 2));
}

bool JoExists(CVyDatabase* db, const std::string& jo) {
  return GetSqlInt(db, Format("Select Count(*) From UserInfo Where JO='%s'", Q(jo).c_str())) > 0;
}

// The message must not be empty, since StoreEntry takes an empty message as leave to commit.
Outcome Refuse(const std::string& message, Field focus) {
  Outcome o;
  o.message = message;
  o.focus = focus;
  return o;
}

}  // namespace

// --- Day book -----------------------------------------------------------------

void InitDayBookParams(std::vector<std::string>& params, const std::string& today, const std::string& opno) {
  // A list that already has six values is kept, so earlier choices survive. Otherwise it starts
  // with today at both ends of the period, the given operator, no reviewer, and first receipt and
  // refund numbers as wide as parameters 18 and 19, the lengths StoreEntry demands.
  if (params.size() == 6) return;
  params = {today, opno, "", FirstNumber(DlIntParam(18)), FirstNumber(DlIntParam(19)), today};
}

void DefineDayBookForm(CVyFormDef& def) {
  def.m_sTitle = "预收款收支业务明细表";
  def.nOpen = 0;
  // Three heading rows are the least that TopWords needs for its stepped payment heading.
  def.nTopNum = 3;
}

void DefineDayBookColumns(CVyFormDef& def) {
  // Refund, HO, MT and paid stand side by side in this order because PaymentBlocks looks for them
  // as one run; moving one of them breaks up the joint heading.
  def.m_Formulas = {{kRn, 606, 0, 0, "处理号/MDBSTRING/LEFT"},     {kJo, 808, 0, 0, "结算号/MDBSTRING/MID"},
                    {kFpo, 808, 0, 0, "单据号/MDBSTRING/LEFT"},    {kReceipt, 1010, 2, 2, "收款/NUMBER/RIGHT"},
                    {kRefund, 1010, 2, 2, "退款/NUMBER/RIGHT"},    {kHo, 808, 0, 0, "户号/MDBSTRING/MID"},
                    {kMt, 404, 0, 0, "电费月/MDBSTRING/MID"},      {kPaid, 1010, 2, 2, "付电费/NUMBER/RIGHT"},
                    {kOpno0, 404, 0, 0, "操作/MDBSTRING/MID"},     {kOpno1, 404, 0, 0, "复核/MDBSTRING/MID"}};
}

int DayBookColumnVisibility(const CVyFormDef& def, int column) {
  return Visibility(def, column, {kRn, kJo, kFpo, kReceipt, kRefund, kHo, kMt, kPaid, kOpno0, kOpno1});
}

void DefineDayBookNotes(CVyFormDef& def) {
  def.m_HeadNotes = {{0, 0, 2045, 1, 0, "报表时间", "系统生成"}, {1, 0, 50, 0, 0, "复核员前导", "复核："},
                     {1, 0, 55, 1, 0, "复核员", "系统生成"},     {1, 0, 70, 0, 0, "录入员前导", "操作："},
                     {1, 0, 75, 1, 0, "录入员", "系统生成"},     {0, 0, 85, 1, 0, "页码", "第 #pp 页"},
                     {0, 0, 89, 1, 0, "套打页码", "#pp"}};
}

void DefineDayBookTopWords(CVyDocData& doc, CVyFormDef& def) {
  // The four payment columns are left out of this list, as PaymentBlocks already gives them their
  // headings.
  TopWords(doc, def, {kRn, kJo, kFpo, kReceipt, kOpno0, kOpno1});
}

std::string DayBookSelect(const std::string& first, const std::string& last, const std::string& opno,
                          const std::string& reviewer, CVyDbRd& rd) {
  // Days are month and day as text, such as "0315", so a text comparison orders them within a
  // year. Rn>=0 keeps out the opening balance, which is stored under a negative serial and appears
  // only in the ledger.
  std::string sql = CYSBookRec::GetSelectSql(rd);
  if (first == last)
    sql += Format("Where T='%s' And Rn>=0", Q(first).c_str());
  else
    sql += Format("Where T>='%s' And T<='%s' And Rn>=0", Q(first).c_str(), Q(last).c_str());
  if (!opno.empty()) sql += Format(" And OPNO0='%s'", Q(opno).c_str());
  if (!reviewer.empty()) sql += Format(" And OPNO1='%s'", Q(reviewer).c_str());
  return sql + " Order By Rn";
}

void LoadDayBookRows(CVyDocData& doc, const std::string& first, const std::string& last, const std::string& opno,
                     const std::string& reviewer) {
  // Cleared before the query, so a failed read leaves an empty list rather than the rows of the
  // previous choice.
  doc.m_Rows.clear();
  doc.m_RowMarks.clear();
  CVyDbRd rd(0, 0, 0, DlSessionDb());
  if (!rd.OpenSql(DayBookSelect(first, last, opno, reviewer, rd))) return;
  for (; !rd.IsEOF(); rd.MoveNext()) {
    CYSBookRec e;
    e.ReadRow(rd);
    std::vector<std::string> row;
    std::string mark;
    // Must come before the first Put, which ignores a column beyond the row's size and would drop
    // every cell of an empty row.
    doc.InitBlankRow(row, mark);
    Put(doc, row, kRn, Format("%d", e.Rn));
    Put(doc, row, kJo, e.JO);
    Put(doc, row, kFpo, e.FPO);
    PutDirection(doc, row, e);
    Put(doc, row, kOpno0, e.OPNO0);
    Put(doc, row, kOpno1, e.OPNO1);
    doc.m_Rows.push_back(std::move(row));
    // Rows and marks are added in pairs; the two lists share their index.
    doc.m_RowMarks.push_back(std::move(mark));
  }
}

// Splits a day after its second character: year 2024 with "0315" becomes 2024年03月15日. A short text
// gives an empty day part instead of an error.
std::string DayBookPeriodText(int year, const std::string& first, const std::string& last) {
  auto month = [](const std::string& d) { return d.substr(0, std::min<size_t>(2, d.size())); };
  auto day = [](const std::string& d) { return d.size() > 2 ? d.substr(2) : std::string(); };
  if (first == last) return Format("%d年%s月%s日", year, month(first).c_str(), day(first).c_str());
  return Format("%d年%s月%s日 至 %s月%s日", year, month(first).c_str(), day(first).c_str(), month(last).c_str(),
                day(last).c_str());
}

// Rebuilds an entry from a shown row for the functions that change the book. The day comes from
// the caller, because the day book has no day column.
bool ReadDayBookRow(const CVyDocData& doc, int row, const std::string& day, CYSBookRec& e) {
  if (row < 0 || row >= doc.GetRowCount()) return false;
  // All ten columns must be shown. A hidden reviewer column, for example, would read as blank and
  // make a reviewed entry look open.
  for (int code : {kRn, kJo, kFpo, kReceipt, kRefund, kHo, kMt, kPaid, kOpno0, kOpno1})
    if (doc.FindColumn(code) < 0) return false;
  e.Clear();
  e.Rn = StrToLong(Cell(doc, row, kRn));
  e.JO = Cell(doc, row, kJo);
  e.FPO = Cell(doc, row, kFpo);
  e.HO = Cell(doc, row, kHo);
  e.MT = Cell(doc, row, kMt);
  e.OPNO0 = Cell(doc, row, kOpno0);
  e.OPNO1 = Cell(doc, row, kOpno1);
  // The direction follows from which amount is filled: receipt first, then refund, otherwise
  // charge payment. A row without amounts therefore becomes F -2, which ForRows passes over.
  const double in = Amount(Cell(doc, row, kReceipt)), out = Amount(Cell(doc, row, kRefund));
  if (std::fabs(in) > 0.001)
    e.F = 1, e.MY = in;
  else if (std::fabs(out) > 0.001)
    e.F = -1, e.MY = out;
  else
    e.F = -2, e.MY = Amount(Cell(doc, row, kPaid));
  e.T = day;
  return true;
}

bool DayBookAllows(int command, const DayBookState& s, const CVyDocData& doc) {
  // True when the list covers one day and is filtered to the operator who is logged in. The single
  // day matters because the shown rows do not say which day they belong to.
  const bool own = s.first == s.last && !s.filter.empty() && s.filter == s.operatorNo;
  switch (command) {
    case 43004:
    case 43007:
    case 44334: return own && HasPermission("1106");
    case 43006: {
      // This command also needs a selected row that the operator made, is not reviewed, carries a
      // settlement number and is no charge payment.
      if (!own || !HasPermission("1106") || s.row < 0 || s.row >= doc.GetRowCount()) return false;
      // Checked because Cell returns blank for a hidden column, and blank is just what the
      // reviewer and amount tests below accept.
      for (int code : {kOpno0, kOpno1, kPaid, kJo})
        if (doc.FindColumn(code) < 0) return false;
      return Cell(doc, s.row, kOpno0) == s.filter && Cell(doc, s.row, kOpno1).empty() &&
             std::fabs(Amount(Cell(doc, s.row, kPaid))) < 0.001 && !Cell(doc, s.row, kJo).empty();
    }
    case 44332:
    case 44333: return s.first == s.last && HasPermission("1107");
    default: return true;
  }
}

// Removes the operator's own unreviewed entries. Maker and reviewer are tested on the row as read
// and again in the statement, so an entry reviewed in the meantime stays.
int DeleteEntries(const std::vector<CYSBookRec>& rows, const std::string& opno) {
  return ForRows(
      rows, [&](const CYSBookRec& e) { return e.OPNO0 == opno && e.OPNO1.empty(); },
      [&](const CYSBookRec& e) {
        return Format("Delete From YSBook Where T='%s' And Rn=%d And OPNO0='%s' And OPNO1=''", Q(e.T).c_str(), e.Rn,
                      Q(opno).c_str()) +
               AsRead(e);
      },
      "删除记录失败！");
}

// Sets the reviewer only where none is set, so of two people reviewing the same entry the first
// one stands.
int ReviewEntries(const std::vector<CYSBookRec>& rows, const std::string& opno) {
  return ForRows(
      rows, [](const CYSBookRec& e) { return e.OPNO1.empty(); },
      [&](const CYSBookRec& e) {
        return Format("Update YSBook Set OPNO1='%s' Where T='%s' And Rn=%d And OPNO1=''", Q(opno).c_str(),
                      Q(e.T).c_str(), e.Rn) +
               AsRead(e);
      },
      "复核记录失败！");
}

// Withdraws only reviews made by this operator. F<>-2 repeats the exclusion in ForRows against the
// stored entry, as the F held in memory may have been worked out from the shown cells.
int CancelReviews(const std::vector<CYSBookRec>& rows, const std::string& opno) {
  return ForRows(
      rows, [&](const CYSBookRec& e) { return !e.OPNO1.empty() && e.OPNO1 == opno; },
      [&](const CYSBookRec& e) {
        return Format("Update YSBook Set OPNO1='' Where T='%s' And Rn=%d And OPNO1='%s' And F<>-2", Q(e.T).c_str(),
                      e.Rn, Q(opno).c_str());
      },
      "取消记录复核失败！");
}

// --- Entry dialog ---------------------------------------------------------------

std::string AmountText(double my) { return StrReplace(NumToStr(my, 0, 0, 2), ",", ""); }

// Checks and stores one entry from the dialog. A new one takes the next serial of its day; a
// modified one is deleted and inserted again under its old day and serial. On refusal the result
// names the field to return to.
Outcome StoreEntry(bool isNew, const CYSBookRec& old, CYSBookRec& e, const std::string& receipt,
                   const std::string& refund, std::string& nextReceipt, std::string& nextRefund) {
  const double in = StrToDouble(receipt), out = StrToDouble(refund);
  // The receipt wins if both amounts are filled: 100 and 20 store a receipt of 100.00. Amounts
  // below 0.001 count as zero.
  if (std::fabs(in) > 0.001)
    e.F = 1, e.MY = RoundTo(in, 2);
  else if (std::fabs(out) > 0.001)
    e.F = -1, e.MY = RoundTo(out, 2);
  else
    return Refuse("金额不能全为零！", Field::Receipt);
  // F must be known by now, since receipts and refunds have their own number lengths, parameters
  // 18 and 19.
  if (int(e.FPO.size()) != DlIntParam(e.F == 1 ? 18 : 19)) return Refuse("单据号码长度不正确！", Field::Fpo);
  if (!isNew) {
    // Day, serial, customer, month and maker stay the modified entry's.
    e.T = old.T, e.Rn = old.Rn, e.HO = old.HO, e.MT = old.MT, e.OPNO0 = old.OPNO0, e.OPNO1.clear();
    // Compared after the kept fields are copied, so only what the dialog can change counts. An
    // unchanged entry is reported as stored without touching the database.
    if (e.IsEqual(old)) {
      Outcome o;
      o.stored = true;
      return o;
    }
  }
  CVyDatabase* db = DlSessionDb();
  if (!db) return Refuse("数据操作失败！", Field::Jo);
  Outcome o;
  // Declared outside the block and flushed after it, so message boxes wait until the transaction
  // has ended and do not hold it open.
  vy::billing::HeldMessages held;
  {
    CDlTrans trans(db);
    if (!trans.IsOpen()) return Refuse("数据操作失败！", Field::Jo);
    int n = 0;
    if (isNew) {
      // Read inside the write transaction: no other workstation can take it.
      e.Rn = CYSBookRec::GetNextSerial(e.T, db);
      // The entry is inserted before its settlement number is checked. That does no harm, because
      // a refusal skips Commit and the insert is undone.
      if (!db->ExecSQLCount(e.GetInsertSql(), n) || n != 1) {
        o = Refuse("数据操作失败！", Field::Jo);
      } else if (!JoExists(db, e.JO)) {
        o = Refuse("此结算号不存在！", Field::Jo);
      }
    } else {
      // Only the entry as it was read, still unreviewed.
      const std::string del =
          Format("Delete From YSBook Where T='%s' And Rn=%d And OPNO1='' And OPNO0='%s'", Q(old.T).c_str(), old.Rn,
                 Q(old.OPNO0).c_str()) +
          AsRead(old);
      // The delete doubles as the test that the entry is unchanged: it matches only the day,
      // serial, maker, number, direction and amount as read, with no reviewer. A count other than
      // 1 stops the change.
      if (!db->ExecSQLCount(del, n)) {
        o = Refuse("删除数据失败！", Field::Jo);
      } else if (n != 1) {
        o = Refuse("源数据记录不存在或已被复核！", Field::Jo);
      } else if (!db->ExecSQLCount(e.GetInsertSql(), n) || n != 1) {
        // After the new row is in, the count below must find exactly one entry under this day and
        // serial, so a serial held twice is refused.
        o = Refuse("修改数据失败！", Field::Jo);
      } else if (GetSqlInt(db, Format("Select Count(*) From YSBook Where T='%s' And Rn=%d", Q(e.T).c_str(), e.Rn)) !=
                 1) {
        o = Refuse("源数据记录不存在或已被复核！", Field::Jo);
      } else if (e.JO != old.JO && !JoExists(db, e.JO)) {
        // Moved to a number nobody carries, the advance would belong to no one.
        o = Refuse("此结算号不存在！", Field::Jo);
      }
    }
    // The one way to Commit; each refusal above has left a message.
    if (o.message.empty()) {
      if (trans.Commit()) {
        o.stored = o.changed = true;
      } else {
        o = Refuse("数据操作失败！", Field::Jo);
      }
    }
  }
  held.Flush();
  // The suggested number moves on only after a new entry is really stored, and only in the series
  // used. A refused or modified entry uses up no number.
  if (o.stored && isNew) StepCode(e.F == 1 ? &nextReceipt : &nextRefund, true);
  return o;
}

// --- Ledger of a settlement number ----------------------------------------------

void InitLedgerParams(std::vector<std::string>& params) {
  // Keeps an existing single value; otherwise starts with a first settlement number as wide as
  // parameter 6.
  if (params.size() != 1) params = {FirstNumber(DlIntParam(6))};
}

void DefineLedgerForm(CVyFormDef& def) {
  def.m_sTitle = "预收款明细账";
  def.nOpen = 0;
  def.nTopNum = 3;
}

// A running balance has no sum: the balance column stays out of the totals row.
void DefineLedgerColumns(CVyFormDef& def) {
  def.m_Formulas = {{kDay, 606, 0, 0, "日期/MDBSTRING/MID"},        {kRn, 606, 0, 0, "处理号/MDBSTRING/LEFT"},
                    {kFpo, 808, 0, 0, "单据号/MDBSTRING/LEFT"},     {kReceipt, 1010, 2, 2, "收款/NUMBER/RIGHT"},
                    {kRefund, 1010, 2, 2, "退款/NUMBER/RIGHT"},     {kHo, 808, 0, 0, "户号/MDBSTRING/MID"},
                    {kMt, 404, 0, 0, "电费月/MDBSTRING/MID"},       {kPaid, 1010, 2, 2, "付电费/NUMBER/RIGHT"},
                    {kBalance, 1010, 2, 2, "余额/NUMBER/RIGHT/00"},    {kOpno0, 404, 0, 0, "操作/MDBSTRING/MID"},
                    {kOpno1, 404, 0, 0, "复核/MDBSTRING/MID"}};
}

// The serial column is defined and filled but is not in this list, so it gets 2 here.
// DefineLedgerTopWords still names it, so it has a heading when it is shown.
int LedgerColumnVisibility(const CVyFormDef& def, int column) {
  return Visibility(def, column, {kDay, kFpo, kReceipt, kRefund, kHo, kMt, kPaid, kBalance, kOpno0, kOpno1});
}

void DefineLedgerNotes(CVyFormDef& def) {
  def.m_HeadNotes = {{0, 0, 0, 0, 0, "结算号前导", "结算号："}, {0, 0, 10, 1, 0, "结算号", "系统生成"},
                     {0, 0, 30, 0, 0, "户名前导", "户名："},     {0, 0, 40, 1, 0, "户名", "系统生成"},
                     {0, 0, 88, 1, 0, "页码", "第 #pp 页"},       {0, 0, 89, 1, 0, "套打页码", "#pp"}};
}

void DefineLedgerTopWords(CVyDocData& doc, CVyFormDef& def) {
  TopWords(doc, def, {kDay, kRn, kFpo, kReceipt, kBalance, kOpno0, kOpno1});
}

// Finds the customer whose name heads the ledger. Rows come by HO with the newest version first,
// so the first row is the newest version of the lowest number. If no row is found, out is left as
// it was.
bool FindSettlementCustomer(const std::string& jo, CUserInfoRec& out) {
  CVyDbRd rd(0, 0, 0, DlSessionDb());
  const std::string sql =
      CUserInfoRec::GetSelectSql(rd) + Format("Where JO='%s' Order by HO ASC,T0 DESC", Q(jo).c_str());
  if (!rd.OpenSql(sql) || rd.IsEOF()) return false;
  out.ReadRow(rd);
  // Prefers the customer whose own number equals the settlement number. If 1001, 1003 and 1005
  // share number 1005, the search starts with 1001 and ends with 1005; without such a match 1001
  // stays.
  for (rd.MoveNext(); !rd.IsEOF() && TrimCharSet(out.HO, " ") != jo; rd.MoveNext()) {
    CUserInfoRec r;
    r.ReadRow(rd);
    // The first row of a customer is its newest version.
    if (TrimCharSet(r.HO, " ") == jo) {
      out = r;
      break;
    }
  }
  return true;
}

void LoadLedgerRows(CVyDocData& doc, const std::string& jo, const std::string& name) {
  // The notes are found by the names given in DefineLedgerNotes, so a name changed there must be
  // changed here too.
  for (CVyFormHeadNote& n : doc.m_FormDef.m_HeadNotes) {
    if (n.sNote == "结算号") n.sWords = jo;
    if (n.sNote == "户名") n.sWords = name;
  }
  doc.m_Rows.clear();
  doc.m_RowMarks.clear();
  CVyDbRd rd(0, 0, 0, DlSessionDb());
  // The running balance depends on this order. Within a day, the negative serial of the opening
  // balance puts it ahead of the ordinary entries.
  if (!rd.OpenSql(CYSBookRec::GetSelectSql(rd) + Format("Where JO='%s' Order By T,Rn", Q(jo).c_str()))) return;
  double balance = 0;
  for (; !rd.IsEOF(); rd.MoveNext()) {
    CYSBookRec e;
    e.ReadRow(rd);
    std::vector<std::string> row;
    std::string mark;
    doc.InitBlankRow(row, mark);
    // "0315" is shown as "03.15"; the length checks keep a short or empty day from failing in
    // substr.
    Put(doc, row, kDay, e.T.substr(0, std::min<size_t>(2, e.T.size())) + "." + (e.T.size() > 2 ? e.T.substr(2) : ""));
    Put(doc, row, kRn, Format("%d", e.Rn));
    Put(doc, row, kFpo, e.Rn < 0 ? std::string("年初余额") : e.FPO);
    PutDirection(doc, row, e);
    // F of 1 or more adds and the rest subtracts: a receipt of 100.00 followed by a charge payment
    // of 30.00 shows 100.00, then 70.00. Rounding at each entry keeps a long ledger exact to the
    // cent.
    balance = RoundTo(balance + (e.F >= 1 ? e.MY : -e.MY), 2);
    Put(doc, row, kBalance, Money(balance));
    Put(doc, row, kOpno0, e.OPNO0);
    Put(doc, row, kOpno1, e.OPNO1);
    doc.m_Rows.push_back(std::move(row));
    doc.m_RowMarks.push_back(std::move(mark));
  }
}

}  // namespace prepay
