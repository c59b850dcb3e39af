// The check that every computed record of an ordinary customer agrees
// with its parts, and the rebuild of the parts of those that do not.
#include "business/billing/Billing.h"
#include "business/billing/BillingUi.h"
#include "business/billing/ChargeTables.h"
#include "business/model/DlCodes.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/SqlQuote.h"
#include "common/VyDbRd.h"
#include "platform/sqlserver/Functions.h"
#include "platform/text/Gbk.h"

#include <memory_resource>
#include <unordered_map>

using vy::Format;
namespace bill = vy::billing;

namespace {

std::string Q(const std::string& s) { return SqlQuote(s); }

enum class Rebuilt { Done, Skipped, NoParts, Failed };

// Recomputes the parts of one record and spreads its amounts over them,
// in one transaction.
Rebuilt RebuildParts(const std::string& ho, const std::string& mt) {
  CVyDatabase* db = DlSessionDb();
  CDlDfRec r;
  r.HO = ho, r.MT = mt;
  CUserInfoRec u;
  u.Reset();
  if (!r.Load() || !u.LoadForMonth(mt, ho)) return Rebuilt::Skipped;
  CDlChargeTables tables;
  CDlDfRec::LoadChargeTables(mt, tables);
  bill::HeldMessages held;
  CDlTrans trans(db);
  if (!trans.IsOpen()) return Rebuilt::Failed;
  const DlComputeResult computed = r.ComputeCustomerMonth(u, tables, false, true);
  if (computed == DlComputeResult::Failed) return Rebuilt::Failed;
  // A missing reading refused the computation (shown): nothing is rebuilt.
  if (computed == DlComputeResult::Skipped && !r.GetMissingReading(u).empty()) return Rebuilt::Skipped;
  std::vector<CDlDfPerRec> parts;
  {
    CVyDbRd rd(3, 12, 1, db);
    if (!rd.OpenSql(Format("Select DL,DJDL,BhDL,JBDF,DF,LLDF,DJDF,DYDL,QTDF,BhDF,ZN,SZN,YE,BC1,BC2,DJCL From DLDFPer "
                           "\t\t\t\tWhere HO='%s' And MT='%s'",
                           Q(ho).c_str(), Q(mt).c_str())))
      return Rebuilt::NoParts;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      CDlDfPerRec p;
      p.DL = DlZeroIfNull(rd.m_nValues[0]), p.DJDL = DlZeroIfNull(rd.m_nValues[1]);
      p.BhDL = DlZeroIfNull(rd.m_nValues[2]);
      int d = 0;
      for (double* v : {&p.JBDF, &p.DF, &p.LLDF, &p.DJDF, &p.DYDL, &p.QTDF, &p.BhDF, &p.ZN, &p.SZN, &p.YE, &p.BC1,
                        &p.BC2})
        *v = DlZeroIfNull(rd.m_dValues[d++]);
      p.DJCL = p.ClassName = rd.m_sValues[0];
      parts.push_back(p);
    }
  }
  if (parts.empty()) {
    CDlDfPerRec p;
    const int n = DlPartCount();
    for (int i = 0; i < n && i < static_cast<int>(u.DJCL.size()) && i < static_cast<int>(u.DLPer.size()); ++i)
      if (!u.DJCL[i].empty() && u.DLPer[i] > 0) p.DJCL = p.ClassName = u.DJCL[i];
    parts.push_back(p);
  }
  if (!db->ExecSQL(Format("Delete From DLDFPer Where HO='%s' And MT='%s'", Q(ho).c_str(), Q(mt).c_str())) ||
      !r.Save(u, parts, false) || !trans.Commit())
    return Rebuilt::Failed;
  return Rebuilt::Done;
}

// The sums of each record's parts, read in one pass instead of one
// correlated sum per record: the parts of one HO, MT and T2 (equal as the
// server compares texts), their count, and the sum of their charges and
// payments added in the order the server's Sum() adds them (table order).
struct PartSum {
  double sum = 0;
  int count = 0, summed = 0;
};

// Not noexcept, so that a map keeps each node's hash and compares it first.
struct KeyHash {
  size_t operator()(const std::pmr::string& s) const { return std::hash<std::string_view>()(s); }
};

// By month and settlement date, then by customer: rows come month by month,
// so the customers of the current month stay in the cache. Keys and nodes
// come from one arena, freed at once.
class PartSums {
 public:
  using Customers = std::pmr::unordered_map<std::pmr::string, PartSum, KeyHash>;

  // The customers of the current row's MT and T2 (texts 1 and 2), nullptr
  // when there are none and add is false.
  Customers* Month(const CVyDbRd& rd, bool add) {
    m_key.clear();
    (m_key += vy::sql::SsciKey(rd.m_sValues[1])) += '\x01';
    m_key += vy::sql::SsciKey(rd.m_sValues[2]);
    if (m_last && m_lastKey == m_key) return m_last;
    auto it = m_months.find(m_key);
    if (it == m_months.end()) {
      if (!add) return nullptr;
      it = m_months.try_emplace(m_key).first;  // its map takes the arena too
    }
    m_lastKey = m_key;
    return m_last = &it->second;
  }
  // The parts of the current row (HO at text 0), nullptr without any.
  PartSum* Find(const CVyDbRd& rd) {
    Customers* c = Month(rd, false);
    if (!c) return nullptr;
    const auto it = c->find(Ho(rd));
    return it == c->end() ? nullptr : &it->second;
  }
  PartSum& Add(const CVyDbRd& rd) { return (*Month(rd, true))[Ho(rd)]; }

 private:
  const std::pmr::string& Ho(const CVyDbRd& rd) { return m_ho = vy::sql::SsciKey(rd.m_sValues[0]); }

  std::pmr::monotonic_buffer_resource m_arena;
  std::pmr::unordered_map<std::pmr::string, Customers, KeyHash> m_months{&m_arena};
  std::pmr::string m_key, m_lastKey, m_ho;
  Customers* m_last = nullptr;
};

// A NULL HO, MT or T2 equals nothing (the record set reads it as "").
constexpr const char* kNullKey = "Case When HO Is Null Or MT Is Null Or T2 Is Null Then 1 Else 0 End";

bool SumParts(CVyDatabase* db, PartSums& parts) {
  CVyDbRd rd(1, 1, 3, db);
  if (!rd.OpenSql(std::string("Select ") + kNullKey + ",JBDF+DF+LLDF+DJDF+DYDL+QTDF+BC1+BC2,HO,MT,T2 From dldfper"))
    return false;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    if (rd.m_nValues[0]) continue;  // equal to no record
    PartSum& p = parts.Add(rd);
    ++p.count;
    if (rd.m_dValues[0] == kVyNullDouble) continue;  // Sum() skips a NULL
    p.sum += rd.m_dValues[0];
    ++p.summed;
  }
  return true;
}

// The computed records of ordinary customers: HO, MT, T2 and the sum of
// their charges and payments.
std::string RecordSelect(const std::string& where) {
  return std::string("Select ") + kNullKey +
         ",JBDF+DLDF+LLDF+DJDF+DYDL+QTDF+BC1+BC2,HO,MT,T2 From dldf where t1<>'' And CCI<='3'" + where;
}

// The record of the current row disagrees with its parts, compared as the
// server compares decimal sums (0 without parts; a NULL side never differs).
bool Differs(PartSums& parts, const CVyDbRd& rd) {
  const double own = rd.m_dValues[0];
  if (own == kVyNullDouble) return false;
  const PartSum* p = rd.m_nValues[0] ? nullptr : parts.Find(rd);
  double theirs = 0;
  if (p && p->count > 0) {
    if (p->summed == 0) return false;
    theirs = p->sum;
  }
  return own != theirs && vy::sql::DecimalForCompare(own, 2) != vy::sql::DecimalForCompare(theirs, 2);
}

bool AnyDiffers(CVyDatabase* db, PartSums& parts) {
  CVyDbRd rd(1, 1, 3, db);
  if (!rd.OpenSql(RecordSelect(""))) return true;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext())
    if (Differs(parts, rd)) return true;
  return false;
}

}  // namespace

bool CheckChargeConsistency(bool report, const std::function<void(bool show)>& onBusy) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  std::vector<std::string> hos, mts;
  {
    bill::BusyScope busy(onBusy);
    PartSums parts;
    // With no record differing nobody is listed, whatever the card books.
    if (SumParts(db, parts) && AnyDiffers(db, parts)) {
      std::vector<std::string> books;
      CKBookRec::LoadCodes(books);
      for (const std::string& b : books) {
        CVyDbRd rd(1, 1, 3, db);
        if (!rd.OpenSql(RecordSelect(" And KO Like '" + Q(b) + "%'"))) continue;
        for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext())
          if (Differs(parts, rd)) hos.push_back(rd.m_sValues[0]), mts.push_back(rd.m_sValues[1]);
      }
    }
  }
  if (hos.empty()) {
    if (report) bill::Info("电量电费记录和电量电费分类记录无误差！");
    return true;
  }
  std::string text = "下列用户的电量电费记录和电量电费分类记录有误差：\n";
  for (size_t i = 0; i < hos.size() && i < 15; ++i) text += hos[i] + "-" + mts[i] + "\n";
  if (hos.size() > 15) text += "... ... ... ...\n";
  text += "要修正吗？";
  if (!bill::Ask(text)) return false;
  bill::BusyScope busy(onBusy);
  for (size_t i = 0; i < hos.size(); ++i) {
    const Rebuilt r = RebuildParts(hos[i], mts[i]);
    if (r == Rebuilt::NoParts) return false;
    if (r == Rebuilt::Failed) bill::Error("数据操作失败！");
  }
  return true;
}
