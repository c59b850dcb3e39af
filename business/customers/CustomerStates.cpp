// Audit and archiving, change, closing, power cut and restoration, and
// the moving of a start month. Each customer is one transaction: the
// checks run first inside it (another workstation waits at its BEGIN), so a
// refusal has written nothing, and the writes and log row commit together.
// Refusals are shown after the transaction has ended.
#include <functional>

#include "business/customers/CustomerBase.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"

using vy::Format;
using namespace vy::cu;

namespace {

// The outcome of one customer's step.
enum class Step { Done, Refused, Failed };

// step fills refusal when it refuses; Failed: a statement was refused.
void OneCustomer(vy::sql::Connection* db, const std::function<Step(std::string& refusal)>& step) {
  std::string refusal;
  // Starting from Failed means a transaction that does not open is reported as a write failure,
  // and step is never run.
  Step r = Step::Failed;
  {
    CDlTrans trans(db);
    if (trans.IsOpen()) r = step(refusal);
    // A commit that is refused turns Done into Failed. Refused and Failed leave this block without
    // a commit, so a step may return at any point and need not undo its own writes.
    if (r == Step::Done && !trans.Commit()) r = Step::Failed;
  }
  // Done shows nothing, so a list of successful customers runs silently and only the exceptions
  // produce a message.
  if (r == Step::Refused)
    ShowRefusal(refusal);
  else if (r == Step::Failed)
    ShowDlWriteFailed();
}

// Each customer of the list in its own transaction, its newest version
// loaded inside it.
using CustomerStep = std::function<Step(const std::string& ho, CUserInfoRec& cur, std::string& refusal)>;
// A refusal or failure does not stop the loop: OneCustomer returns nothing, and the next number is
// tried in a new transaction. A number listed twice is judged the second time by the state the
// first pass left; a second Close, for instance, finds state 7 and refuses.
void EachCustomer(vy::sql::Connection* db, const std::vector<std::string>& list, const CustomerStep& step) {
  for (const std::string& ho : list)
    OneCustomer(db, [&](std::string& refusal) {
      CUserInfoRec cur;
      if (!cur.LoadLatest(ho, db)) {
        refusal = ForCustomer("户号为“%s”的用户已不存在！", ho);
        return Step::Refused;
      }
      return step(ho, cur, refusal);
    });
}

std::string Year() { return Format("%d", DlSessionYear()); }
// Months are texts of the form YYYYMM, so "202405" gives 5. A shorter text gives 0, which is below
// every real month.
int MonthPart(const std::string& month) { return month.size() >= 6 ? StrToInt(month.substr(4, 2)) : 0; }
// The year is compared as text. An empty month gives an empty year, which never equals Year(), so
// a version without a start month falls through the "this year" tests.
std::string YearPart(const std::string& month) { return month.substr(0, std::min<size_t>(4, month.size())); }
std::string MonthText(const std::string& month) { return month.size() >= 6 ? month.substr(4, 2) : std::string(); }

// For statements whose row count does not decide the outcome. Where it does, the steps call Exec
// with a count and treat 0 as a failure.
bool Run(vy::sql::Connection* db, const std::string& sql) { return Exec(db, sql); }

// The archiving operator of the newest version's log row; checks shared by
// the question asked before the transaction and the step inside it.
// *unsettled: the start month's charge record exists and is not settled.
bool CancelArchiveChecks(vy::sql::Connection* db, const std::string& ho, CUserInfoRec& cur, bool* unsettled,
                         std::string& refusal) {
  *unsettled = false;
  if (!cur.LoadLatest(ho, db)) {
    refusal = ForCustomer("户号为“%s”的用户已不存在！", ho);
    return false;
  }
  // Only a version in use (state 1) can be taken back. A closed, cut or still unarchived newest
  // version is refused with the reason for its state.
  if (cur.BState != 1) {
    refusal = ForCustomer("户号为“%s”的用户", ho) + StateReason(cur.BState) + "不能执行“取消用户信息审核归档”操作！";
    return false;
  }
  // Only the year is compared: in a 2024 session a version starting 202403 passes here, one
  // starting 202312 does not.
  if (YearPart(cur.T0) != Year()) {
    refusal = Format("户号为“%s”的用户是在%s年%s月审核归档的，不能在本月执行取消操作！", ho.c_str(),
                     YearPart(cur.T0).c_str(), MonthText(cur.T0).c_str());
    return false;
  }
  // BCl ties the lookup to this version, since earlier versions of the same customer have
  // archiving rows of their own.
  const std::string opno =
      GetSqlString(db, Format("Select OPNO From TxInfo Where HO='%s' And BCl=%d And Cl='1'", Q(ho).c_str(), cur.BCl));
  if (opno.empty()) {
    refusal = ForCustomer("户号为“%s”的用户的审核归档日志不存在，不能执行取消操作！", ho);
    return false;
  }
  // The cancellation is reserved for the operator who archived the version; CancelClose applies
  // the same rule to closing.
  if (opno != DlOperatorNo()) {
    refusal = Format("户号为“%s”的用户是由“%s”操作员审核归档的，不能由您来执行取消操作！", ho.c_str(), opno.c_str());
    return false;
  }
  CDlDfRec charge;
  // The charge record is looked up by customer and start month. If none loads, *unsettled stays
  // false and the checks pass. A filled OPNO[2] marks the record as settled, which rules out the
  // cancellation.
  charge.HO = ho, charge.MT = cur.T0;
  if (charge.Load(db)) {
    if (!charge.OPNO[2].empty()) {
      refusal = Format("户号为“%s”的用户%s年%s月的电费已结算，不能在本月执行取消操作！", ho.c_str(),
                       YearPart(cur.T0).c_str(), MonthText(cur.T0).c_str());
      return false;
    }
    *unsettled = true;
  }
  return true;
}

}  // namespace

// Puts the unarchived newest version into use: gives it state 1 and a start month, ends the
// version before it one month earlier and writes log row 1. The chosen month is a lower bound for
// a customer with an earlier version; the real start can be later and differ from customer to
// customer.
void CUserInfoRec::Archive(const std::string& month, const std::vector<std::string>& list, vy::sql::Connection* db) {
  db = Db(db);
  const int chosen = StrToInt(month);
  if (chosen < 1 || chosen > 12) return;  // never a month 00 or 13
  const std::string year = Year();
  EachCustomer(db, list, [&](const std::string& ho, CUserInfoRec& cur, std::string& refusal) {
    const std::string h = Q(ho);
    std::vector<CUserInfoRec> versions;
    // The last element has to be the newest version, because the one before it is taken below as
    // the predecessor to be ended.
    LoadVersions(db, ho, versions);
    if (cur.BState != 0) {
      refusal = ForCustomer("户号为“%s”的用户无可审核归档的信息表！", ho);
      return Step::Refused;
    }
    // 1-sign(Count(*)) is 1 when the version has no archiving row and 0 as soon as it has one or
    // more, so 0 means already archived.
    if (GetSqlInt(db, Format("Select 1-sign(Count(*)) From TXInfo Where HO='%s' \t\t\tAnd BCl=%d And Cl='1'", h.c_str(),
                             cur.BCl)) == 0) {
      refusal = ForCustomer("户号为“%s”的用户已被审核归档！", ho);
      return Step::Refused;
    }
    int m = chosen;
    const CUserInfoRec* before = versions.size() >= 2 ? &versions[versions.size() - 2] : nullptr;
    if (before) {
      // The new version may start only after the last charged month. In a 2024 session with last
      // 202405, m becomes 6; choosing 4 still gives 202406, choosing 8 gives 202408. With no
      // charge in this year m starts from 1.
      const std::string last = GetCountedString(db, Format("Max(MT) From DLDF Where HO='%s'", h.c_str()));
      m = YearPart(last) == year ? MonthPart(last) + 1 : 1;
      // Starting at least one month after the predecessor's own start leaves that version one full
      // month, so its T0 never exceeds its T1.
      if (YearPart(before->T0) == year) m = std::max(m, MonthPart(before->T0) + 1);
      // A charge or a predecessor start in December gives 13. The start may not move into the next
      // year, so the customer is refused.
      if (m > 12) {
        refusal = ForCustomer("户号为“%s”的用户不能在本年被审核归档！", ho);
        return Step::Refused;
      }
      m = std::max(m, chosen);
    }
    const std::string t0 = MonthOf(DlSessionYear(), m);
    int count = 0;
    // The row is picked by state, not by BCl. A count of 0 means no unarchived version was there
    // to change, and the step fails before anything else is written.
    if (!Exec(db, Format("Update UserInfo Set BState='1' Where HO='%s' And BState='0'", h.c_str()), &count) ||
        count == 0)
      return Step::Failed;
    // State 6 marks a superseded version. Its last month is the one before t0, so the two versions
    // meet without gap or overlap: a start of 202406 ends the old one with 202405, as rule 4 of
    // BrokenChainRules demands.
    if (before && !Run(db, Format("Update UserInfo Set BState='6',T1='%s' Where HO='%s' And BCl=%d",
                                  PrevMonth(t0).c_str(), h.c_str(), before->BCl)))
      return Step::Failed;
    cur.BState = 1, cur.T0 = t0;
    // BJDL rows still without a month are bound to the start month here. CancelArchive empties
    // that month again, finding the rows by the same t0.
    if (!Run(db, Format("Update UserInfo Set T0='%s' Where HO='%s' And BCl=%d", t0.c_str(), h.c_str(), cur.BCl)) ||
        !Run(db, Format("Update BJDL Set MT='%s' Where HO='%s' And MT=''", t0.c_str(), h.c_str())) ||
        !cur.AddLog(1, Today(), DlOperatorNo(), db))
      return Step::Failed;
    return Step::Done;
  });
}

void CUserInfoRec::CancelArchive(const std::vector<std::string>& list, vy::sql::Connection* db) {
  db = Db(db);
  for (const std::string& ho : list) {
    // The question is asked with no transaction open; the checks run again
    // inside it.
    CUserInfoRec cur;
    bool unsettled = false;
    std::string refusal;
    // This first pass only finds out whether a question is needed. A refusal here is shown at once
    // and the loop goes on with the next customer.
    if (!CancelArchiveChecks(db, ho, cur, &unsettled, refusal)) {
      ShowRefusal(refusal);
      continue;
    }
    // The second pass overwrites unsettled, so what the operator was asked about has to be kept
    // separately.
    const bool asked = unsettled;
    if (asked && !vy::ui::AskYesNo(Format("    户号为“%s”的用户%s年%s月已有电费记录，", ho.c_str(),
                                          YearPart(cur.T0).c_str(), MonthText(cur.T0).c_str()) +
                                   "\n若要执行取消操作，系统将删除电费记录，继续吗？"))
      continue;
    OneCustomer(db, [&](std::string& refusal) {
      // The lambda's own refusal parameter hides the outer one. cur is loaded afresh, so the
      // statements below use the version as it stands inside the transaction.
      if (!CancelArchiveChecks(db, ho, cur, &unsettled, refusal)) return Step::Refused;
      if (unsettled && !asked) return Step::Failed;  // a record written since the question
      const std::string h = Q(ho), t0 = cur.T0;
      int count = 0;
      if (!Exec(db, Format("Update UserInfo Set BState='0' Where HO='%s' And BState='1'", h.c_str()), &count) ||
          count == 0)
        return Step::Failed;
      // These statements take back what Archive wrote and remove the start month's charges. They
      // find their rows by cur.BCl and the remembered t0, so emptying T0 in the table does not
      // disturb the BJDL update after it.
      for (const std::string& sql :
           {Format("Delete From TXInfo Where HO='%s' And BCl=%d And Cl='1'", h.c_str(), cur.BCl),
            Format("Delete From DLDF Where HO='%s' And MT='%s'", h.c_str(), Q(t0).c_str()),
            Format("Delete From DLDFPer Where HO='%s' And MT='%s'", h.c_str(), Q(t0).c_str()),
            Format("Update UserInfo Set T0='' Where HO='%s' And BCl=%d", h.c_str(), cur.BCl),
            Format("Update BJDL Set MT='' Where HO='%s' And MT='%s'", h.c_str(), Q(t0).c_str())})
        if (!Run(db, sql)) return Step::Failed;
      // The predecessor returns to use with an empty last month, the reverse of Archive's state 6.
      // A customer's first version has no predecessor and skips this.
      std::vector<CUserInfoRec> versions;
      if (LoadVersions(db, ho, versions) >= 2 &&
          !Run(db, Format("Update UserInfo Set BState='1',T1='' Where HO='%s' And BCl=%d", h.c_str(),
                          versions[versions.size() - 2].BCl)))
        return Step::Failed;
      return Step::Done;
    });
  }
}

// Adds a copy of the newest version as an unarchived one with the next BCl. The original keeps its
// state and months, and only Archive later ends it.
void CUserInfoRec::StartChange(const std::vector<std::string>& list, vy::sql::Connection* db) {
  db = Db(db);
  EachCustomer(db, list, [&](const std::string& ho, CUserInfoRec& cur, std::string& refusal) {
    const std::string h = Q(ho);
    // A version starting in December leaves no month of this year for a successor. The year test
    // comes first and also guarantees that T0 is long enough for substr(4).
    if (YearPart(cur.T0) == Year() && cur.T0.substr(4) >= "12") {
      refusal = ForCustomer("户号为“%s”的用户本年度不能再变更！", ho);
      return Step::Refused;
    }
    // A customer may have one unarchived version at a time; Archive selects its row by state 0
    // alone and would change several at once.
    if (GetSqlInt(db, Format("Select Count(*) From UserInfo Where HO='%s' And BState='0'", h.c_str())) != 0) {
      refusal = ForCustomer("户号为“%s”的用户的上一次变更尚未复核！", ho);
      return Step::Refused;
    }
    CUserInfoRec copy = cur;
    // An unarchived version carries no months; they are assigned when it is archived.
    copy.BCl = cur.BCl + 1, copy.BState = 0, copy.T0.clear(), copy.T1.clear();
    if (GetSqlInt(db, Format("Select Count(*) From UserInfo Where HO='%s' And BCl=%d", h.c_str(), copy.BCl)) != 0) {
      refusal = ForCustomer("户号为“%s”的用户的变更序号重复！", ho);
      return Step::Refused;
    }
    // The log row is written through the copy, so it carries the new BCl and not that of the
    // version in use.
    if (!Run(db, copy.GetInsertSql()) || !copy.AddLog(6, Today(), DlOperatorNo(), db)) return Step::Failed;
    return Step::Done;
  });
}

void CUserInfoRec::Close(const std::vector<std::string>& list, vy::sql::Connection* db) {
  db = Db(db);
  EachCustomer(db, list, [&](const std::string& ho, CUserInfoRec& cur, std::string& refusal) {
    const std::string h = Q(ho);
    // Power that is cut (8) has to be restored first, and an open change (0) archived or deleted,
    // because the newest version must be in use.
    if (cur.BState != 1) {
      refusal = ForCustomer("户号为“%s”的用户", ho) + StateReason(cur.BState) + "不能被销户！";
      return Step::Refused;
    }
    // Finds the latest month whose OPNO2 is empty. Several may be unsettled; the message names
    // this one.
    const std::string open = GetCountedString(db, Format("Max(MT) From DLDF Where HO='%s' And OPNO2=''", h.c_str()));
    if (!open.empty()) {
      refusal =
          Format("户号为“%s”的用户%s年%s月的电费未结算！", ho.c_str(), YearPart(open).c_str(), MonthText(open).c_str());
      return Step::Refused;
    }
    const double owed =
        GetCountedDouble(db, Format("sum(%s) From DLDF Where HO='%s'",
                                    DlZeroNulls("JBDF+DLDF+LLDF+DJDF+DYDL+QTDF-BC1-BC2").c_str(), h.c_str()));
    // Amounts are summed as floating point, so anything within 0.001 counts as zero. A credit
    // blocks the closing just as a debt does.
    if (owed > 0.001 || owed < -0.001) {
      refusal = ForCustomer("户号为“%s”的用户的电费未结清！", ho);
      return Step::Refused;
    }
    // The latest month with a book status row; none (or month 00): the
    // end of the year before. Never before the version's own start.
    const int last = GetCountedInt(db, "Cast(Max(MT) As INT) From CBBook");
    // In a 2024 session, last 9 gives 202409 and no book row gives 202312. A version that started
    // 202403 lifts the latter to 202403, which keeps T0 <= T1.
    std::string t1 = last >= 1 && last <= 12 ? MonthOf(DlSessionYear(), last) : MonthOf(DlSessionYear() - 1, 12);
    if (t1 < cur.T0) t1 = cur.T0;
    int count = 0;
    if (!Exec(db, Format("Update UserInfo Set BState='7' Where HO='%s' And BState='1'", h.c_str()), &count) ||
        count == 0 ||
        !Run(db, Format("Update UserInfo Set T1='%s' Where HO='%s' And BCl=%d", t1.c_str(), h.c_str(), cur.BCl)) ||
        !cur.AddLog(7, Today(), DlOperatorNo(), db))
      return Step::Failed;
    return Step::Done;
  });
}

// Undoes Close for the operator who did it: state 7 returns to 1, the closing log row goes and T1
// is emptied.
void CUserInfoRec::CancelClose(const std::vector<std::string>& list, vy::sql::Connection* db) {
  db = Db(db);
  EachCustomer(db, list, [&](const std::string& ho, CUserInfoRec& cur, std::string& refusal) {
    const std::string h = Q(ho);
    if (cur.BState != 7) {
      refusal = ForCustomer("户号为“%s”的用户", ho) + (cur.BState == 1 ? "没有被销户，" : StateReason(cur.BState)) +
                "不能执行此操作！";
      return Step::Refused;
    }
    const std::string opno =
        GetSqlString(db, Format("Select OPNO From TxInfo Where HO='%s' And BCl=%d And CL='7'", h.c_str(), cur.BCl));
    if (opno.empty()) {
      refusal = ForCustomer("户号为“%s”的用户的销户日志不存在，不能执行取消操作！", ho);
      return Step::Refused;
    }
    if (opno != DlOperatorNo()) {
      refusal = Format("户号为“%s”的用户是由“%s”操作员销户的，不能由您来执行取消操作！", ho.c_str(), opno.c_str());
      return Step::Refused;
    }
    int count = 0;
    // T1 has to be emptied along with the state, since a version in use may not have a last month.
    // Deleting the log row lets a later closing be credited to whoever performs it.
    if (!Exec(db, Format("Update UserInfo Set BState='1' Where HO='%s' And BState='7'", h.c_str()), &count) ||
        count == 0 || !Run(db, Format("Delete From TxInfo Where HO='%s' And BCl=%d And CL='7'", h.c_str(), cur.BCl)) ||
        !Run(db, Format("Update UserInfo Set T1='' Where HO='%s' And BCl=%d", h.c_str(), cur.BCl)))
      return Step::Failed;
    return Step::Done;
  });
}

namespace {
// Power cut (1 -> 8, log 8) or restoration (8 -> 1, log 9): the update and
// its log row together, the row only when the update changed the version.
void SwitchPower(vy::sql::Connection* db, const std::vector<std::string>& list, bool cut) {
  // Only the state moves between 1 and 8. T0 and T1 stay as they are, so an interruption does not
  // split the version's months.
  const int from = cut ? 1 : 8, to = cut ? 8 : 1;
  EachCustomer(db, list, [&](const std::string& ho, CUserInfoRec& cur, std::string& refusal) {
    if (cur.BState != from) {
      const std::string reason = !cut && cur.BState == 1 ? "没有被停电，" : StateReason(cur.BState);
      refusal =
          ForCustomer("户号为“%s”的用户", ho) + reason + (cut ? "不能被停电！" : "不能执行“停电终止恢复供电”操作！");
      return Step::Refused;
    }
    int count = 0;
    if (!Exec(db, Format("Update UserInfo Set BState='%d' Where HO='%s' And BState='%d'", to, Q(ho).c_str(), from),
              &count))
      return Step::Failed;
    if (count == 1 && !cur.AddLog(cut ? 8 : 9, Today(), DlOperatorNo(), db)) return Step::Failed;
    return Step::Done;
  });
}
}  // namespace

void CUserInfoRec::CutPower(const std::vector<std::string>& list, vy::sql::Connection* db) {
  SwitchPower(Db(db), list, true);
}

void CUserInfoRec::RestorePower(const std::vector<std::string>& list, vy::sql::Connection* db) {
  SwitchPower(Db(db), list, false);
}

// Moves the start of the version in use to another month of the session year and shifts the
// predecessor's last month with it, so the chain stays without a gap.
void CUserInfoRec::ChangeStartMonth(const std::string& month, const std::vector<std::string>& list,
                                    vy::sql::Connection* db) {
  db = Db(db);
  const std::string year = Year();
  const int chosen = StrToInt(month);
  if (chosen < 1 || chosen > 12) return;
  const std::string t0 = MonthOf(DlSessionYear(), chosen);
  EachCustomer(db, list, [&](const std::string& ho, CUserInfoRec& cur, std::string& refusal) {
    const std::string h = Q(ho);
    if (cur.BState != 1) {
      refusal = ForCustomer("户号为“%s”的用户的末张信息表不是在使用的信息表！", ho);
      return Step::Refused;
    }
    std::vector<CUserInfoRec> versions;
    if (LoadVersions(db, ho, versions) == 0) {
      refusal = ForCustomer("户号为“%s”的用户已不存在！", ho);
      return Step::Refused;
    }
    if (YearPart(cur.T0) < year || cur.T0.empty()) {
      refusal = ForCustomer("户号为“%s”的用户是在以前年度被审核归档的！", ho);
      return Step::Refused;
    }
    // The month is already right, so the customer counts as done with nothing written.
    if (cur.T0 == t0) return Step::Done;
    const std::string last = GetCountedString(db, Format("Max(MT) From DLDF Where HO='%s'", h.c_str()));
    // Both the old and the new start must lie after this year's last charge. With last 202405, a
    // version starting 202404 is refused outright; one starting 202407 can move to 202406 but not
    // to 202405.
    if (YearPart(last) == year && (cur.T0 <= last || t0 <= last)) {
      refusal = ForCustomer("户号为“%s”的用户是在此月份已有电量电费记录！", ho);
      return Step::Refused;
    }
    if (versions.size() >= 2) {
      const CUserInfoRec& before = versions[versions.size() - 2];
      const std::string t1 = PrevMonth(t0);
      // The predecessor must keep at least one month. If it began 202403, a new start of 202403
      // would end it with 202402 and is refused, while 202404 ends it with 202403 and passes.
      if (before.T0 > t1) {
        refusal = ForCustomer("户号为“%s”的用户的前一张信息表恰在此月！", ho);
        return Step::Refused;
      }
      if (!Run(db, Format("Update UserInfo Set BState='6',T1='%s' Where HO='%s' And BCl=%d", t1.c_str(), h.c_str(),
                          before.BCl)))
        return Step::Failed;
    }
    if (!Run(db, Format("Update UserInfo Set T0='%s' Where HO='%s' And BCl=%d", t0.c_str(), h.c_str(), cur.BCl)))
      return Step::Failed;
    return Step::Done;
  });
}
