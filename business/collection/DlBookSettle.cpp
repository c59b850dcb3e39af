// Cancelling a settlement, settling whole card books in full, the review
// of a month's collections and its cancellation; the book list's
// collection commands run these. Each record (or each book's review) is
// one transaction, and every statement keeps its guard, so a record that
// another workstation changed meanwhile is passed over.
#include <set>

#include "business/billing/BillingUi.h"
#include "business/billing/BookList.h"
#include "business/billing/DlDfWindow.h"
#include "business/collection/Settlement.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "common/AppAccess.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"

using vy::Format;
namespace bill = vy::billing;

namespace {

std::string Q(const std::string& s) { return SqlQuote(s); }
std::string Tr(const std::string& s) { return TrimCharSet(s, " "); }

// Only Yes lets the book go on. No and Cancel both mean "leave this book out", and the callers
// then go on to the next book.
bool AskBook(const std::string& text) {
  return bill::Show(text, vy::ui::Buttons::YesNoCancel, vy::ui::Icon::Question) == vy::ui::Answer::Yes;
}

// "MT='yyyymm' And " for a month, empty for the year.
std::string MonthCondition(const std::string& month) {
  // The condition ends in "And " because the callers put it in front of the KO test. With session
  // year 2024 and month "03", 2024 * 100 + 3 gives "MT='202403' And ".
  return month.empty() ? std::string() : Format("MT='%d' And ", DlSessionYear() * 100 + StrToInt(month));
}

// The month numbers to work through: the one given, or all twelve when month is empty. A month
// outside 1 to 12 gives an empty list, so the callers' month loops do nothing. With down set, 13 -
// m turns 1..12 into 12..1.
std::vector<int> Months(const std::string& month, bool down) {
  std::vector<int> out;
  if (!month.empty()) {
    const int m = StrToInt(month);
    if (m >= 1 && m <= 12) out.push_back(m);
    return out;
  }
  for (int m = 1; m <= 12; ++m) out.push_back(down ? 13 - m : m);
  return out;
}

// Reads a single text column, trimmed so that the values can serve as keys later. An empty result
// may mean no rows or a refused query; ok tells the two apart.
std::vector<std::string> Column(CVyDatabase* db, const std::string& sql, bool* ok = nullptr) {
  std::vector<std::string> out;
  CVyDbRd rd(0, 0, 1, db);
  const bool opened = rd.OpenSql(sql);
  if (ok) *ok = opened;
  if (!opened) return out;
  for (; !rd.IsEOF(); rd.MoveNext()) out.push_back(Tr(rd.m_sValues[0]));
  return out;
}

// The (HO, MT) of those customers' rows that pass the condition: the
// records a per-customer, per-month statement could change at all.
std::set<std::string> Candidates(CVyDatabase* db, const std::vector<std::string>& hos, const std::string& cond) {
  std::set<std::string> out;
  for (const std::string& list : DlInLists(hos)) {
    CVyDbRd rd(0, 0, 2, db);
    // A list whose query fails is left out, so its records are missing from the set and the
    // callers do not touch them.
    if (!rd.OpenSql("Select HO,MT From DlDf Where HO In (" + list + ") And " + cond)) continue;
    // The callers look records up as r.HO + "|" + r.MT, for example "0012|202403". Both parts are
    // trimmed here because a stray space would make the lookup miss.
    for (; !rd.IsEOF(); rd.MoveNext()) out.insert(Tr(rd.m_sValues[0]) + "|" + Tr(rd.m_sValues[1]));
  }
  return out;
}

// Runs the statements in one transaction; false (rolled back) when one
// was refused.
bool InOneTransaction(CVyDatabase* db, const std::vector<std::string>& sqls) {
  CDlTrans trans(db);
  if (!trans.IsOpen()) {
    ShowDlWriteFailed();
    return false;
  }
  // The first refused statement ends the run and undoes those before it. An empty list goes
  // straight to the commit.
  for (const std::string& s : sqls)
    if (!db->ExecSQL(s)) {
      trans.Rollback();
      ShowDlWriteFailed();
      return false;
    }
  if (trans.Commit()) return true;
  ShowDlWriteFailed();
  return false;
}

}  // namespace

void CDlDfRec::CancelSettlement() {
  // The month digits for the messages, "03" from "202403", taken before Load so that they are
  // there even when the record is not found.
  const std::string mm = MT.size() >= 6 ? MT.substr(4, 2) : std::string();
  if (!Load()) {
    bill::Error(Format("%s用户%s月份的电量电费记录不存在！", HO.c_str(), mm.c_str()));
    return;
  }
  // A reviewed record is refused by name of its reviewer. ClearSettlement tests OPNO4 again in its
  // Update, since a review may come between this load and that statement.
  if (!Tr(OPNO[4]).empty()) {
    bill::Error(Format("%s用户%s月份的电费结算已被%s操作员复核！", HO.c_str(), mm.c_str(), Tr(OPNO[4]).c_str()));
    return;
  }
  ClearSettlement();
}

// Puts the record back to unsettled in DLDF, DLDFPer and YSBook together. It needs only HO and MT
// and changes the tables, not the fields of this object.
bool CDlDfRec::ClearSettlement() {
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  const std::string ho = Q(Tr(HO)), mt = Q(Tr(MT));
  CDlTrans trans(db);
  if (!trans.IsOpen()) {
    ShowDlWriteFailed();
    return false;
  }
  // This Update must come first: it alone tests that the record is unreviewed and was settled by
  // the current operator. A count of zero ends the method without a message, before the two
  // statements below, which have no such test, can run.
  int n = 0;
  if (!db->ExecSQLCount(Format("Update DLDF Set OPNO2='',T2='',ZNO='',YE=0,BC1=0,BC2=0,FL=0,SZN=0,ZN=0 \t\tWhere "
                               "HO='%s' And MT='%s' And OPNO4='' And OPNO2='%s'",
                               ho.c_str(), mt.c_str(), Q(DlOperatorNo()).c_str()),
                        n) ||
      n < 1)
    return false;
  // Only DLDFPer rows that carry a settlement date are reset. The YSBook rows removed with them
  // are those of this customer and month; entries under another MT stay.
  if (!db->ExecSQL(Format("Update DLDFPer Set T2='',YE=0,BC1=0,BC2=0,SZN=0,ZN=0 \t\tWhere HO='%s' And MT='%s' And "
                          "T2<>''",
                          ho.c_str(), mt.c_str())) ||
      !db->ExecSQL(Format("Delete From YSBook Where MT='%s' And HO='%s'", mt.c_str(), ho.c_str()))) {
    trans.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  if (trans.Commit()) return true;
  ShowDlWriteFailed();
  return false;
}

// Settles the record by collecting everything owed, dated with the given day. The database adds up
// the sum from the stored columns, so HO and MT are all the object needs to hold.
bool CDlDfRec::SettleInFull(const std::string& date) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  const std::string ho = Q(Tr(HO)), mt = Q(Tr(MT)), d = Q(date);
  CDlTrans trans(db);
  if (!trans.IsOpen()) {
    ShowDlWriteFailed();
    return false;
  }
  int n = 0;
  // With YE 5.00, DLDF 100.00 and the other charges 0, BC1 becomes 105.00. The guard wants a
  // record with OPNO1 set and OPNO2 empty, so a second run finds no row and cannot settle twice.
  if (!db->ExecSQLCount(Format("Update DLDF Set BC1=YE+JBDF+DLDF+LLDF+DJDF+DYDL+QTDF,OPNO2='%s',T2='%s' \t\tWhere "
                               "HO='%s' And MT='%s' And OPNO2='' And OPNO1<>''",
                               Q(DlOperatorNo()).c_str(), d.c_str(), ho.c_str(), mt.c_str()),
                        n) ||
      n < 1)
    return false;
  // The same sum for the DLDFPer rows, where the column DF stands in place of DLDF. Rows that
  // already have a date keep their amounts.
  if (!db->ExecSQL(Format("Update DLDFPer Set BC1=YE+JBDF+DF+LLDF+DJDF+DYDL+QTDF,\t\tT2='%s' Where HO='%s' And "
                          "MT='%s' And T2=''",
                          d.c_str(), ho.c_str(), mt.c_str()))) {
    trans.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  if (trans.Commit()) return true;
  ShowDlWriteFailed();
  return false;
}

void CDlDfRec::CancelBookSettlement(const std::vector<std::string>& books, const std::string& month) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return;
  const std::string mc = MonthCondition(month), op = Q(DlOperatorNo());
  // All questions are asked in a first pass and the answers kept by position, so the second pass
  // writes without stopping to ask about further books.
  std::vector<bool> selected(books.size(), true);
  for (size_t i = 0; i < books.size(); ++i) {
    const std::string b = Q(books[i]);
    // Yes does not open the reviewed records to cancelling: the later statements still demand an
    // empty OPNO4. It only lets the rest of the book go on.
    std::string latest = GetCountedString(
        db, Format("Max(MT) From DlDf Where %sKO Like '%s%%' And OPNO4<>'' And CCI<'4'", mc.c_str(), b.c_str()));
    if (!latest.empty() &&
        !AskBook(Format("<%s>卡本%s月的某些电量电费单的收费已被复核，此卡本要执行吗？", books[i].c_str(),
                        latest.substr(4, 2).c_str())))
      selected[i] = false;
    if (!selected[i]) continue;
    // Likewise, records settled by other operators stay as they are whatever the answer.
    latest = GetCountedString(db, Format("Max(MT) From DlDf Where %sKO Like '%s%%' And OPNO2<>'%s' And OPNO2<>'' "
                                         "And CCI<'4'",
                                         mc.c_str(), b.c_str(), op.c_str()));
    if (!latest.empty() &&
        !AskBook(Format("<%s>卡本%s月有些用户的收费员不是当前操作员，此卡本要执行吗？", books[i].c_str(),
                        latest.substr(4, 2).c_str())))
      selected[i] = false;
  }
  const int y = DlSessionYear();
  for (size_t i = 0; i < books.size(); ++i) {
    if (!selected[i]) continue;
    bool ok = false;
    const std::vector<std::string> hos =
        Column(db,
               Format("Select distinct HO From DlDf Where KO Like '%s%%' \t\t\t\tAnd OPNO2='%s' And OPNO4='' And CCI<'4'",
                      Q(books[i]).c_str(), op.c_str()),
               &ok);
    if (!ok || hos.empty()) continue;
    const std::set<std::string> open = Candidates(db, hos, Format("OPNO2='%s' And OPNO4=''", op.c_str()));
    // Latest month first, the reverse of the order in which SettleBook settles.
    for (int m : Months(month, true))
      for (const std::string& ho : hos) {
        CDlDfRec r;
        r.HO = ho;
        r.MT = Format("%d", y * 100 + m);
        // Without this lookup, 500 customers over a year would open 6000 transactions, most of
        // them perhaps for nothing. The set may be out of date by now, so ClearSettlement's own
        // guard still decides.
        if (open.count(r.HO + "|" + r.MT)) r.ClearSettlement();
      }
  }
}

void CDlDfRec::SettleBook(const std::vector<std::string>& books, const std::string& month) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return;
  const std::string mc = MonthCondition(month);
  std::vector<bool> selected(books.size(), true);
  for (size_t i = 0; i < books.size(); ++i) {
    // Asks about records whose OPNO1 is still empty. After a Yes these are passed over, as both
    // the candidates and SettleInFull require OPNO1.
    const std::string latest = GetCountedString(
        db, Format("Max(MT) From DlDf Where %sKO Like '%s%%' And OPNO1='' And CCI<'4'", mc.c_str(), Q(books[i]).c_str()));
    if (!latest.empty() &&
        !AskBook(Format("<%s>卡本%s月有些用户的电量电费单还没有计费，此卡本要执行吗？", books[i].c_str(),
                        latest.substr(4, 2).c_str())))
      selected[i] = false;
  }
  const int y = DlSessionYear();
  for (size_t i = 0; i < books.size(); ++i) {
    if (!selected[i]) continue;
    bool ok = false;
    const std::vector<std::string> hos = Column(
        db,
        Format("Select distinct HO From DlDf Where KO Like '%s%%' \t\t\t\tAnd OPNO2='' And OPNO1<>'' And CCI<'4'",
               Q(books[i]).c_str()),
        &ok);
    if (!ok || hos.empty()) continue;
    const std::set<std::string> open = Candidates(db, hos, "OPNO2='' And OPNO1<>''");
    for (int m : Months(month, false)) {
      // The last day of the record's own month: February 2024 gives 20240000 + 200 + 29 =
      // 20240229. The review finds collections by the first six digits of this date.
      const std::string date = Format("%d", y * 10000 + m * 100 + DaysInMonth(y, m));
      for (const std::string& ho : hos) {
        CDlDfRec r;
        r.HO = ho;
        r.MT = Format("%d", y * 100 + m);
        if (open.count(r.HO + "|" + r.MT)) r.SettleInFull(date);
      }
    }
  }
  db->RefreshStatistics();
}

// The review stamps the book's collections of the month and the uses of
// prepayment they made; its cancellation removes only the operator's own
// stamps, uses first while their records still carry the stamp.
void CDlDfRec::ReviewCollections(const std::vector<std::string>& books, const std::string& month) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return;
  const std::string op = Q(DlOperatorNo());
  const int y = DlSessionYear();
  for (const std::string& book : books) {
    const std::string b = Q(book);
    std::vector<std::string> sqls;
    for (int m : Months(month, false)) {
      const int ym = y * 100 + m;
      // The month is matched against the collection date T2, not MT: a February record collected
      // on 20240305 is reviewed with March. This statement must precede the next one, which fills
      // the OPNO4 that the subquery expects to be empty.
      sqls.push_back(Format("Update YSBook Set OPNO1='%s' Where F=-2 And OPNO1='' And 0<(Select Count(*) From DLDF D "
                            "Where D.HO=YSBook.HO And D.MT=YSBook.MT And D.T2 Like '%d%%' And D.OPNO4='' And D.KO Like "
                            "'%s%%')",
                            op.c_str(), ym, b.c_str()));
      sqls.push_back(Format("Update DLDF Set OPNO4='%s' Where T2 Like '%d%%' And OPNO4='' And KO Like '%s%%'", op.c_str(),
                            ym, b.c_str()));
    }
    // For a whole year, all twelve months of a book stand or fall together. A book that fails is
    // reported and the loop goes on with the next.
    InOneTransaction(db, sqls);
  }
}

void CDlDfRec::CancelReviewCollections(const std::vector<std::string>& books, const std::string& month) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return;
  const std::string op = Q(DlOperatorNo());
  const int y = DlSessionYear();
  for (const std::string& book : books) {
    const std::string b = Q(book);
    std::vector<std::string> sqls;
    for (int m : Months(month, false)) {
      const int ym = y * 100 + m;
      // Here the subquery looks for the operator's stamp in OPNO4, where the review looked for an
      // empty one.
      sqls.push_back(Format("Update YSBook Set OPNO1='' Where F=-2 And OPNO1='%s' And 0<(Select Count(*) From DLDF D "
                            "Where D.HO=YSBook.HO And D.MT=YSBook.MT And D.T2 Like '%d%%' And D.OPNO4='%s' And D.KO Like "
                            "'%s%%')",
                            op.c_str(), ym, op.c_str(), b.c_str()));
      // The month comes before the operator in this argument list, unlike in the statements above;
      // the order must follow the placeholders, as %d takes the number.
      sqls.push_back(Format("Update DLDF Set OPNO4='' Where T2 Like '%d%%' And OPNO4='%s' And KO Like '%s%%'", ym,
                            op.c_str(), b.c_str()));
    }
    InOneTransaction(db, sqls);
  }
}

// The month and year commands of a pair run the same code; the scope comes from month alone, where
// empty means the whole session year. Each of the four actions has its own permission, and without
// it nothing is run.
void RunBookCollectionCommand(int command, const std::vector<std::string>& books, const std::string& month) {
  using namespace bookcmd;
  switch (command) {
    case kConfirmMonth:
    case kConfirmYear:
      if (HasPermission("1016")) CDlDfRec::SettleBook(books, month);
      break;
    case kCancelMonth:
    case kCancelYear:
      if (HasPermission("1017")) CDlDfRec::CancelBookSettlement(books, month);
      break;
    case kReviewMonth:
    case kReviewYear:
      if (HasPermission("1018")) CDlDfRec::ReviewCollections(books, month);
      break;
    case kCancelReviewMonth:
    case kCancelReviewYear:
      if (HasPermission("1019")) CDlDfRec::CancelReviewCollections(books, month);
      break;
    default: break;
  }
}

void InstallCollectionHooks() {
  SetBookCollectionHook(&RunBookCollectionCommand);
  DlDfSettlementHooks hooks;
  // The hooks work on the caller's own record and capture nothing, so they stay valid after this
  // function returns. After a settlement the caller's fields still hold the old values until it
  // loads the record again.
  hooks.settleInFull = [](CDlDfRec& rec, const std::string& date) { return rec.SettleInFull(date); };
  hooks.cancelSettlement = [](CDlDfRec& rec) { rec.CancelSettlement(); };
  SetDlDfSettlementHooks(std::move(hooks));
}
