/*
 * Decides which commands the book list may offer and writes audits, cancelled audits and month
 * deletions to CBBook, DLDF and DLDFPer. The three writing functions share one path: they check
 * the session and month, then hand a lambda for each book to RunBook. The lambda rereads the
 * status row inside that book's transaction, runs its updates and raises a flag once they have
 * gone through. The flags add up to the returned count, so a refused or skipped book does not stop
 * the ones after it. Charge computation is passed on to CDlDfRec, and collection commands depend
 * on a process-wide hook.
 */
#include "business/billing/BookList.h"

#include <ctime>

#include "business/billing/BillingUi.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"
#include "common/TextUtil.h"
#include "common/AppAccess.h"

using vy::Format;
namespace bill = vy::billing;

namespace {

std::string Q(const std::string& s) { return SqlQuote(s); }

// The static is constructed on the first call, so a hook can be installed from another file's
// static initialiser without depending on initialisation order.
BookCollectionHook& CollectionHook() {
  static BookCollectionHook hook;
  return hook;
}

// Relies on the eight ids running without a gap from 44346 to 44353; a collection command numbered
// outside that range would be treated as an ordinary one and allowed.
bool IsCollectionCommand(int command) {
  return command >= bookcmd::kConfirmMonth && command <= bookcmd::kCancelReviewYear;
}

bool Right(const std::string& code) { return HasPermission(code); }

// The book's status row read inside the book's transaction (false: none).
bool Status(const std::string& mm, const std::string& book, CCBBookRec& st) {
  // Load leaves its output alone when there is no row, so clearing first keeps an earlier book's
  // values from being taken for this one.
  st.Clear();
  return CCBBookRec::Load(mm, book, st);
}

// Runs the statements of one book in one transaction; false when one was
// refused (the book is left as it was).
bool RunBook(CVyDatabase* db, const std::function<bool(bool& changed)>& body, bool& changed) {
  changed = false;
  CDlTrans trans(db);
  if (!trans.IsOpen()) {
    ShowDlWriteFailed();
    return false;
  }
  // Leaves without Commit, so statements that did succeed are not kept. The flag is not reset
  // here: a body must raise it as its last step, after every statement has succeeded.
  if (!body(changed)) return false;
  // A body that found nothing to do counts as success, and there is nothing to commit.
  if (!changed) return true;
  if (trans.Commit()) return true;
  // The body had already raised the flag, so it is taken back to keep the caller from counting a
  // book whose commit failed.
  changed = false;
  ShowDlWriteFailed();
  return false;
}

}  // namespace

bool AllowBookCommand(int command, const BookListView& l, const std::function<bool(const std::string&)>& hasRight) {
  using namespace bookcmd;
  const bool items = l.items > 0, some = l.selected > 0;
  switch (command) {
    case kOpen: return items && l.selected == 1;
    case kDelete: return l.filter != 2 && items && some;
    case kOpenEach: return items && l.selected >= 2;
    // Filter 2 lists audited books and filter 1 entered ones, so audit is withheld under 2 and its
    // cancellation under 1; filter 0 mixes both and offers either. Filter 3 offers neither.
    case kAudit: return items && hasRight("1008") && l.month && (l.filter == 0 || l.filter == 1) && some;
    case kCancelAudit: return items && hasRight("1008") && l.month && (l.filter == 0 || l.filter == 2) && some;
    case kCompute:
    case kCancelCompute: return items && some && hasRight("1009");
    default: break;
  }
  // Commands this function does not know stay enabled.
  if (!IsCollectionCommand(command)) return true;
  if (!GetBookCollectionHook() || !some) return false;
  switch (command) {
    case kConfirmMonth:
    case kConfirmYear: return hasRight("1016");
    case kCancelMonth:
    case kCancelYear: return hasRight("1017");
    case kReviewMonth:
    case kReviewYear: return hasRight("1018");
    // The range test above leaves just the two cancel-review commands for this branch.
    default: return hasRight("1019");
  }
}

bool AllowBookCommand(int command, const BookListView& list) { return AllowBookCommand(command, list, Right); }

void SetBookCollectionHook(BookCollectionHook hook) { CollectionHook() = std::move(hook); }
const BookCollectionHook& GetBookCollectionHook() { return CollectionHook(); }

std::string AuditDay(int year, int month) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // Asked on 5 February 2024 for 2024 and 2 this gives "05"; asked in March 2024 for the same
  // month it gives "29".
  const int day = t.tm_year + 1900 == year && t.tm_mon + 1 == month ? t.tm_mday : DaysInMonth(year, month);
  return Format("%02d", day);
}

int AuditBooks(int month, const std::vector<std::string>& books) {
  CVyDatabase* db = DlSessionDb();
  if (!db || !Right("1008") || month < 1 || month > 12) return 0;
  const int year = DlSessionYear();
  // The operator number is quoted at once because it goes straight into SQL here.
  const std::string me = Q(DlOperatorNo()), mm = Format("%02d", month), day = AuditDay(year, month);
  int done = 0;
  for (const std::string& book : books) {
    bool changed = false;
    RunBook(db, [&](bool& ch) {
      CCBBookRec st;
      const bool has = Status(mm, book, st);
      // An audited book keeps its first auditor and is not counted.
      if (has && !st.SH.empty()) return true;
      const std::string b = Q(book);
      // A book without a status row skips this update, but its DLDF records are still stamped and
      // the book is counted.
      if (has && !db->ExecSQL(Format("Update CBBook Set SH='%s',SDT='%s' Where MT='%s' And BKO='%s'", me.c_str(),
                                     day.c_str(), mm.c_str(), b.c_str())))
        return false;
      // A settled record keeps its auditor.
      if (!db->ExecSQL(Format("Update DLDF Set OPNO3='%s' Where MT='%d%s' And KO Like '%s%%' And OPNO2=''",
                              me.c_str(), year, mm.c_str(), b.c_str())))
        return false;
      ch = true;
      return true;
    }, changed);
    done += changed;
  }
  return done;
}

int CancelBookAudits(int month, const std::vector<std::string>& books) {
  CVyDatabase* db = DlSessionDb();
  if (!db || !Right("1008") || month < 1 || month > 12) return 0;
  const int year = DlSessionYear();
  // Kept unquoted, since it is compared with the column value and not placed in a statement.
  const std::string me = DlOperatorNo(), mm = Format("%02d", month);
  int done = 0;
  for (const std::string& book : books) {
    bool changed = false;
    RunBook(db, [&](bool& ch) {
      CCBBookRec st;
      // The book must have a row, must not be computed yet (JF empty) and must have been audited
      // by this same operator.
      if (!Status(mm, book, st) || !st.JF.empty() || st.SH != me) return true;
      const std::string b = Q(book);
      if (!db->ExecSQL(Format("Update CBBook Set SH='',SDT='' Where MT='%s' And BKO='%s'", mm.c_str(), b.c_str())) ||
          !db->ExecSQL(Format("Update DLDF Set OPNO3='',FPO='' Where MT='%d%s' And KO Like '%s%%' And OPNO2=''", year,
                              mm.c_str(), b.c_str())))
        return false;
      ch = true;
      return true;
    }, changed);
    done += changed;
  }
  return done;
}

int DeleteBookMonths(int month, const std::vector<std::string>& books) {
  CVyDatabase* db = DlSessionDb();
  if (!db || month < 1 || month > 12) return 0;
  const int year = DlSessionYear();
  const std::string me = DlOperatorNo(), mm = Format("%02d", month);
  int done = 0;
  for (const std::string& book : books) {
    // Checked before asking, so the operator is not questioned about a book that is audited or was
    // entered by someone else.
    CCBBookRec st;
    // Without a row the list shows no 录入员, which is never the operator.
    if (!Status(mm, book, st) || !st.SH.empty() || st.LR != me) continue;
    // Asked with no transaction open: a box never holds the year file.
    if (bill::Show("真的要删除“" + mm + "月份" + book + "”本抄表本吗？", vy::ui::Buttons::YesNo,
                   vy::ui::Icon::Question) != vy::ui::Answer::Yes)
      continue;
    bool changed = false;
    RunBook(db, [&](bool& ch) {
      CCBBookRec now;
      // Another workstation may have audited or taken the book meanwhile.
      if (!Status(mm, book, now) || !now.SH.empty() || now.LR != me) return true;
      const std::string b = Q(book);
      // The status row, the unsettled records and their parts go together: if one statement is
      // refused, none of the three deletions is kept.
      if (!db->ExecSQL(Format("Delete From CBBook Where MT='%s' And BKO='%s'", mm.c_str(), b.c_str())) ||
          !db->ExecSQL(Format("Delete From DLDF Where MT='%d%s' And KO Like '%s%%' And OPNO2=''", year, mm.c_str(),
                              b.c_str())) ||
          !db->ExecSQL(Format("Delete From DLDFPer Where MT='%d%s' And KO Like '%s%%' And T2=''", year, mm.c_str(),
                              b.c_str())))
        return false;
      ch = true;
      return true;
    }, changed);
    done += changed;
  }
  return done;
}

void ComputeListedBooks(int month, const std::vector<std::string>& books, const std::function<void(bool)>& onBusy) {
  if (!Right("1009") || books.empty()) return;
  // Year and month are joined as YYYYMM: 2024 and 3 give 202403.
  CDlDfRec::ComputeBooks(Format("%d", DlSessionYear() * 100 + month), books, onBusy);
}

void CancelListedBooks(int month, const std::vector<std::string>& books) {
  if (!Right("1009") || books.empty()) return;
  CDlDfRec::CancelBookComputation(Format("%d", DlSessionYear() * 100 + month), books);
}

std::string CheckBookEntry(const std::string& month, const std::string& readingDay, const std::string& entryDay,
                           const std::string& reader, int& focus) {
  // A month text too short to hold YYYYMM falls back to 31 days; "202402" gives 29.
  const int days = month.size() >= 6 ? DaysInMonth(StrToInt(month.substr(0, 4)), StrToInt(month.substr(4, 2))) : 31;
  const int read = StrToInt(readingDay), entry = StrToInt(entryDay);
  // The focus is set before each check, so a failing one returns with its control already named.
  focus = 0;
  if (read < 1 || read > days) return "抄表日期不合适！";
  focus = 1;
  if (entry < 1 || entry > days) return "录入日期不合适！";
  // An entry day before the reading day sends the operator back to the reading day, though both
  // days are within the month.
  focus = 0;
  if (entry < read) return "录入日期不能早于抄表日期！";
  focus = 2;
  if (reader.empty()) return "没有选择抄表员！";
  return {};
}
