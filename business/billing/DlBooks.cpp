// The computation of whole meter-reading books in three passes, and its
// cancellation. Each book is one write transaction, taken before its
// records are read: a second workstation waits and then meets the stamp,
// and a failure or a killed process leaves the book as it was.
#include <ctime>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "business/billing/BillingUi.h"
#include "business/billing/CBBookRec.h"
#include "business/billing/ChargeTables.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"

using vy::Format;
namespace bill = vy::billing;

namespace {

std::string Q(const std::string& s) { return SqlQuote(s); }

std::string MonthOf(const std::string& mt) { return mt.size() >= 6 ? mt.substr(4, 2) : mt; }

std::string BookDay(const std::string& mt) {
  const int year = DlSessionYear(), month = StrToInt(MonthOf(mt));
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const int day = t.tm_year + 1900 == year && t.tm_mon + 1 == month ? t.tm_mday : DaysInMonth(year, month);
  return Format("%02d", day);
}

// The versions matching where, appended in the order read. extra (when
// given) is one more text column, its value of each row read in *extras.
void ReadVersions(const std::string& where, CBookRows<CUserInfoRec>& out, const std::string& extra = std::string(),
                  std::vector<std::string>* extras = nullptr) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return;
  CVyDbRd rd(0, 0, 0, db);
  std::string sql = CUserInfoRec::GetSelectSql(rd, db);
  if (extras) {
    sql.insert(sql.rfind(" From UserInfo"), "," + extra);
    rd.SetFieldCounts(rd.m_nIntCount, rd.m_nDoubleCount, rd.m_nStrCount + 1, db);
  }
  const size_t at = static_cast<size_t>(rd.m_nStrCount - 1);
  if (!rd.OpenSql(sql + where)) return;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    // A row read into a version the last book used takes every field of
    // it; a row that cannot be read leaves a new version, as it always did.
    if (CUserInfoRec& u = out.Add(); !u.ReadRow(rd)) u = CUserInfoRec();
    if (extras) extras->push_back(rd.m_sValues[at]);
  }
}

enum class Outcome { Done, Refused, Changed, Failed, Again };

// The records and versions of the book, the three passes and the stamp,
// inside the book's transaction.
Outcome RunBook(const std::string& month, const std::string& book, const CCBBookRec& decided, const std::string& jf,
                const std::string& jdt, CDlChargeTables& tables) {
  CVyDatabase* db = DlSessionDb();
  CCBBookRec now;
  if (!CCBBookRec::Load(MonthOf(month), book, now) || now.SH != decided.SH || now.JF != decided.JF)
    return Outcome::Changed;
  // The versions of the book, read once: those neither new nor closed are
  // the ones computed; with the closed ones they are the sub-meter
  // candidates of the book's office and ledger.
  // Each row tells too whether its customer has more than one version valid
  // in the month (in any book): the split of such a customer reloads the
  // first on the customer index, not necessarily the book's. Most customers
  // have one version in all, which the customer index alone tells.
  CBookRows<CUserInfoRec>& all = tables.versionStore;
  all.Clear(), tables.validStore.Clear();
  const std::string m = Q(month);
  std::vector<std::string> more;
  ReadVersions(Format("Where KO Like '%s%%' And T0<='%s' And (T1>='%s' Or T1='') \t\t\tAnd BState<>'0'",
                      Q(book).c_str(), m.c_str(), m.c_str()),
               all,
               Format("Case When (Select Count(*) From UserInfo x Where x.HO=UserInfo.HO)<2 Then 'N' When (Select "
                      "Count(*) From UserInfo x Where x.HO=UserInfo.HO And x.T0<='%s' And (x.T1>='%s' Or x.T1='') And "
                      "x.BState<>'0')>1 Then 'Y' Else 'N' End",
                      m.c_str(), m.c_str()),
               &more);
  std::vector<const CUserInfoRec*> users;
  std::vector<std::string> many;
  {
    std::unordered_map<std::string, bool> seen;
    size_t i = 0;
    for (const CUserInfoRec& u : all) {
      const bool several = more[i++] == "Y";
      if (u.BState == 7) continue;
      users.push_back(&u);
      if (several && seen.emplace(u.HO, true).second) many.push_back(u.HO);
    }
  }
  if (static_cast<size_t>(DlIntParam(4) + DlIntParam(7)) == book.size()) {
    // They stay in the store until the book ends, as the list does.
    std::vector<const CUserInfoRec*>& subs = tables.subMeters[book];
    for (const CUserInfoRec& u : all)
      if (u.CCI == 1 || u.CCI == 3) subs.push_back(&u);
  }
  // Each computation zeroes the numbers of its version read as NULL before
  // anything else; done once here, the book's versions serve the
  // computations as they are (the passes and the lookups above read no
  // number).
  for (CUserInfoRec& u : all) u.ZeroMissingNumbers();
  // The book's unsettled records of the month. Only those of a customer
  // with a version in the book are computed, so they are looked up by
  // customer number (the customer index) rather than by walking every
  // record of the month; the passes do not depend on the order.
  // Per customer number, its versions among users in their order: the
  // first and last, the others chained through next.
  struct Chain {
    size_t first, last;
  };
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::unordered_map<std::string, Chain> versions;
  versions.reserve(users.size());
  std::vector<size_t> next(users.size(), kNone);
  std::vector<std::string> numbers;
  for (size_t i = 0; i < users.size(); ++i) {
    const auto [it, fresh] = versions.try_emplace(users[i]->HO, Chain{i, i});
    if (fresh) {
      numbers.push_back(SqlLiteral(users[i]->HO));
    } else {
      next[it->second.last] = i;
      it->second.last = i;
    }
  }
  std::vector<std::string> lists;
  for (size_t i = 0; i < numbers.size(); i += 400) {
    std::string in;
    for (size_t j = i; j < numbers.size() && j < i + 400; ++j) in += (j > i ? "," : "") + numbers[j];
    lists.push_back(in);
  }
  // Every stored row of those customers' month is read, so that the book
  // knows whose month has one row only; the engine itself tells which rows
  // are the book's unsettled ones.
  std::vector<CDlDfRec>& records = tables.bookRecords;  // its room kept from book to book
  records.clear();
  records.reserve(numbers.size());  // mostly one record a customer
  std::unordered_map<std::string, int> rowsOf;
  rowsOf.reserve(numbers.size());
  bool countable = true;
  tables.singleRows.clear();
  for (const std::string& in : lists) {
    CVyDbRd rd(0, 0, 0, db);
    std::string sql = CDlDfRec::GetSelectSql(rd, db);
    sql.insert(sql.rfind(" From DLDF"),
               Format(",Case When KO Like '%s%%' And OPNO2='' Then 'Y' Else 'N' End", Q(book).c_str()));
    rd.SetFieldCounts(rd.m_nIntCount, rd.m_nDoubleCount, rd.m_nStrCount + 1, db);
    const size_t flag = static_cast<size_t>(rd.m_nStrCount - 1);
    if (!rd.OpenSql(sql + "Where HO In (" + in + ") And Rtrim(MT)='" + Q(month) + "'"))
      return Outcome::Failed;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      countable = countable && PlainNumber(rd.m_sValues[0]);
      ++rowsOf[PartKey(rd.m_sValues[0])];
      if (rd.m_sValues[flag] != "Y") continue;
      records.emplace_back();
      records.back().ReadRow(rd);
      KeepStoredImage(rd, records.back(), tables);
    }
    countable = countable && rd.IsOpen();  // a row not read closes it
  }
  if (countable)
    for (const CDlDfRec& r : records)
      if (std::string key = PartKey(r.HO); rowsOf[key] == 1) tables.singleRows.insert(std::move(key));
  if (records.empty() || users.empty()) {
    // Which of the two refusals, as the book's records decide it.
    const std::string unsettled =
        Format("From DLDF Where KO Like '%s%%' And MT='%s' And OPNO2=''", Q(book).c_str(), Q(month).c_str());
    if (GetSqlInt(db, "Select Count(*) " + unsettled) == 0) {
      bill::Info(Format("卡本(%s)%s月份无可供计费的记录！", book.c_str(), month.c_str()));
      return Outcome::Refused;
    }
    if (users.empty()) {
      bill::Info(Format("卡本(%s)%s月份无可供计费的用户档案信息！", book.c_str(), month.c_str()));
      return Outcome::Refused;
    }
  }
  // The customers with parts of the month stored, so that a save deletes
  // parts only where there can be some (everywhere when the read fails).
  tables.mayHaveParts.clear();
  bool known = true;
  for (const std::string& in : lists) {
    CVyDbRd rd(0, 0, 1, db);
    known = known && rd.OpenSql("Select HO From DLDFPer Where HO In (" + in + ") And MT='" + Q(month) + "'");
    for (; known && rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) tables.mayHaveParts.insert(PartKey(rd.m_sValues[0]));
  }
  tables.partsKnown = known, tables.partsMonth = month;
  // The version each record's split reloads, as the single look-up by
  // customer number finds it (the first on the index). A customer with only
  // one version valid in the month has it in the book's read above; those
  // with more are read for the whole book by number, and take the first
  // read of the customer, whose number there may have other letters (the
  // same customer to the year file). Where the numbers are not plain that is
  // not told here: the split looks the customer up itself.
  tables.validVersions.clear();
  tables.validVersions.reserve(users.size());
  {
    CBookRows<CUserInfoRec>& read = tables.validStore;
    for (const std::string& in : DlInLists(many))
      ReadVersions(Format("Where HO In (%s) And T0<='%s' And (T1>='%s' Or T1='') And BState<>'0'", in.c_str(),
                          m.c_str(), m.c_str()),
                   read);
    std::unordered_map<std::string, const CUserInfoRec*> first;
    bool plain = true;
    for (const CUserInfoRec& v : read) {
      plain = plain && PlainNumber(v.HO);
      first.emplace(PartKey(v.HO), &v);
    }
    const std::unordered_set<std::string> several(many.begin(), many.end());
    for (const CUserInfoRec* u : users) {
      if (!several.count(u->HO)) {
        tables.validVersions.emplace(u->HO, u);
        continue;
      }
      const auto f = plain && PlainNumber(u->HO) ? first.find(PartKey(u->HO)) : first.end();
      if (f != first.end()) tables.validVersions.emplace(u->HO, f->second);
    }
  }
  // Each record's first version, looked up once for the three passes.
  std::vector<size_t> firstOf(records.size(), kNone);
  for (size_t k = 0; k < records.size(); ++k)
    if (const auto it = versions.find(records[k].HO); it != versions.end()) firstOf[k] = it->second.first;
  const std::function<bool(const CUserInfoRec&)> passes[3] = {
      [](const CUserInfoRec& u) { return u.CCI != 2; },
      [](const CUserInfoRec& u) { return u.CCI >= 2; },
      [](const CUserInfoRec& u) { return u.LLQH == 3 || u.GDFNote.find("&1:") != std::string::npos; },
  };
  // The versions stay as read for the passes after: the computation works
  // in one working version, whose texts keep their room from record to
  // record.
  CUserInfoRec u;
  for (const auto& pass : passes)
    for (size_t k = 0; k < records.size(); ++k) {
      CDlDfRec& r = records[k];
      for (size_t v = firstOf[k]; v != kNone; v = next[v]) {
        if (!pass(*users[v])) continue;
        r.T[1] = jdt, r.OPNO[1] = jf;
        if (r.ComputeCustomerMonth(u, tables, false, false, users[v]) == DlComputeResult::Failed)
          return Outcome::Failed;
      }
    }
  // Nothing of the book is saved after this last write of its parts: the
  // customers it writes parts for need not be noted as having some.
  tables.partsKnown = false;
  if (!FlushParts(tables)) return Outcome::Failed;
  if (tables.queuedWrites > 0) {
    // Each queued rewrite must have found its one row; anything else is
    // done again as the rewrite run alone handles it, with its messages.
    std::vector<long> counts;
    try {
      db->RunQueuedSQL(&counts);
    } catch (const vy::sql::SqlError&) {
      return Outcome::Again;
    }
    if (counts.size() != tables.queuedWrites) return Outcome::Again;
    for (long n : counts)
      if (n != 1) return Outcome::Again;
  }
  if (!db->ExecSQL(Format("Update CBBook Set JF='%s',JDT='%s' Where MT='%s' And \t\tBKO='%s' And SH<>'' And JF=''",
                          Q(jf).c_str(), Q(jdt).c_str(), Q(MonthOf(month)).c_str(), Q(book).c_str())))
    return Outcome::Failed;
  return Outcome::Done;
}

}  // namespace

bool CDlDfRec::ComputeBook(const std::string& month, const std::string& book, CDlChargeTables& tables) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  const std::string me = DlOperatorNo();
  // Decided on the status row, asked with no transaction open; decided
  // again when another workstation changed the row in between.
  bool queue = true, asked = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    CCBBookRec st;
    if (!CCBBookRec::Load(MonthOf(month), book, st)) {
      bill::Error(Format("抄表本(%s)本月无抄表记录！", book.c_str()));
      return false;
    }
    if (st.SH.empty()) {
      bill::Error(Format("抄表本(%s)本月尚未审核！", book.c_str()));
      return false;
    }
    if (!st.JF.empty() && st.JF != me) {
      bill::Error(Format("抄表本(%s)本月已由(%s)操作员计费，不能由您执行重新计费！", book.c_str(), st.JF.c_str()));
      return false;
    }
    if (!st.JF.empty() && !asked && !bill::Ask(Format("抄表本(%s)本月已计费，要重新计算吗？", book.c_str())))
      return false;
    const std::string jf = st.JF.empty() ? me : st.JF;
    const std::string jdt = st.JF.empty() ? BookDay(month) : st.JDT;
    Outcome outcome;
    {
      bill::HeldMessages held;
      CDlTrans trans(db);
      if (!trans.IsOpen()) {
        outcome = Outcome::Failed;
      } else {
        tables.keepSubMeters = true;
        tables.deferParts = true;
        tables.queueWrites = queue, tables.queuedWrites = 0;
        outcome = RunBook(month, book, st, jf, jdt, tables);
        tables.keepSubMeters = false;
        tables.deferParts = false;
        tables.queueWrites = false, tables.queuedWrites = 0;
        DropParts(tables);  // a book not done leaves no part for the next
        tables.partsKnown = false;
        tables.mayHaveParts.clear();
        tables.validVersions.clear();
        tables.validStore.Clear();
        tables.versionStore.Clear();
        tables.bookRecords.clear();
        tables.storedImages.clear();
        tables.singleRows.clear();
        tables.subMeters.clear();
        tables.subMeterStore.clear();
        tables.subMeterHolders.clear();
        tables.subMeterRows.clear();
        tables.subMeterRowsRead.clear();
        tables.mainRowsRead = false;
        if (outcome == Outcome::Done && !trans.Commit()) outcome = Outcome::Failed;
      }
      if (outcome != Outcome::Done) trans.Rollback();
      if (outcome == Outcome::Again) held.Discard();
    }
    if (outcome == Outcome::Again) {
      // Once more from the start, each rewrite run alone.
      queue = false, asked = asked || !st.JF.empty(), --attempt;
      continue;
    }
    if (outcome == Outcome::Changed) continue;
    if (outcome == Outcome::Failed) bill::Error("数据操作失败！");
    return outcome == Outcome::Done;
  }
  return false;
}

void CDlDfRec::ComputeBooks(const std::string& month, const std::vector<std::string>& books,
                            const std::function<void(bool show)>& onBusy) {
  bill::BusyScope busy(onBusy);
  CDlChargeTables tables;
  LoadChargeTables(month, tables);
  // Each book commits whole, but the books reach the disk together when
  // the run ends: one wait for the disk instead of one a book.
  struct Sync {
    CVyDatabase* db = DlSessionDb();
    Sync() {
      if (db) db->DeferSync(true);
    }
    ~Sync() {
      if (db) db->DeferSync(false);
    }
  } sync;
  for (const std::string& book : books) ComputeBook(month, book, tables);
  if (sync.db) sync.db->RefreshStatistics();
}

void CDlDfRec::CancelBookComputation(const std::string& month, const std::vector<std::string>& books) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return;
  const std::string me = DlOperatorNo(), mm = MonthOf(month);
  for (const std::string& book : books) {
    std::string refusal;
    bool failed = false;
    {
      CDlTrans trans(db);
      CCBBookRec st;
      if (!trans.IsOpen()) {
        failed = true;
      } else if (!CCBBookRec::Load(mm, book, st)) {
        refusal = Format("抄表本(%s)本月无抄表记录！", book.c_str());
      } else if (st.JF.empty()) {
        refusal = Format("抄表本(%s)本月没有计费！", book.c_str());
      } else if (st.JF != me) {
        refusal = Format("抄表本(%s)是由(%s)计费，不能由您(%s)取消计费！", book.c_str(), st.JF.c_str(), me.c_str());
      } else if (GetSqlInt(db, Format("Select Count(*) From DLDF Where MT='%s' And \t\t\tKO Like '%s%%' And OPNO2<>''",
                                      Q(month).c_str(), Q(book).c_str())) > 0) {
        refusal = Format("抄表本(%s)中有的用户的电费已结算，不能取消该卡本的电费计算！", book.c_str());
      } else {
        const std::string m = Q(month), b = Q(book);
        failed =
            !db->ExecSQL(Format("Update CBBook Set JF='',JDT='' Where MT='%s' And BKO='%s'", Q(mm).c_str(), b.c_str())) ||
            !db->ExecSQL(Format("Update DLDF Set OPNO1='',T1='',FeDL0=0,CuDL0=0,\t\t\tZBDL0=0,BJDL0=0,FeDL1=0,CuDL1=0,"
                                "ZBDL1=0,BJDL1=0,XSDL=0,\t\t\tJFDL=0,DJDL=0,DLDF=0,LL=0,LLDF=0,JBDF=0,DJDF=0,DYDL=0,"
                                "YE=0 \t\t\tWhere MT='%s' And KO Like '%s%%'",
                                m.c_str(), b.c_str())) ||
            !db->ExecSQL(Format("Delete From DLDFPer Where MT='%s' And KO Like '%s%%'", m.c_str(), b.c_str())) ||
            !trans.Commit();
      }
    }
    if (!refusal.empty()) bill::Error(refusal);
    if (failed) bill::Error("数据操作失败！");
  }
}
