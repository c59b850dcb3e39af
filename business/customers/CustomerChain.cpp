// The repair of one customer's chain and the split of every customer at
// the first month of a new network sheet; each is one transaction.
#include "business/customers/CustomerBase.h"
#include "business/customers/CustomerOperations.h"
#include "business/model/DlRecBase.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"

using vy::Format;
using namespace vy::cu;

bool CUserInfoRec::Repair(const std::string& ho, vy::sql::Connection* db) {
  db = Db(db);
  CDlTrans trans(db);
  if (!trans.IsOpen()) return false;
  const std::string h = Q(ho);
  std::vector<CUserInfoRec> v;
  LoadVersions(db, ho, v);
  auto set = [&](const CUserInfoRec& x, const std::string& what) {
    return Exec(db, "Update UserInfo Set " + what + Format(" Where HO='%s' And BCl=%d", h.c_str(), x.BCl));
  };
  // A deleted version takes its log rows with it.
  auto remove = [&](size_t i) {
    const bool ok = Exec(db, Format("Delete From UserInfo Where HO='%s' And BCl=%d", h.c_str(), v[i].BCl)) &&
                    Exec(db, Format("Delete From TXInfo Where HO='%s' And BCl=%d", h.c_str(), v[i].BCl));
    v.erase(v.begin() + static_cast<long>(i));
    return ok;
  };
  auto archived = [&](size_t i) { return i < v.size() && v[i].BState != 0; };
  // Of a run of unaudited versions only the first stays, and only at the end.
  for (size_t i = v.size(); i-- > 1;)
    if (v[i].BState == 0 && v[i - 1].BState == 0 && !remove(i)) return false;
  for (size_t i = 0; i + 1 < v.size();)
    if (v[i].BState == 0) {
      if (!remove(i)) return false;
    } else {
      ++i;
    }
  for (auto& x : v) {
    if (x.BState == 0 && (!x.T0.empty() || !x.T1.empty())) {
      if (!set(x, "t0='',t1=''")) return false;
      x.T0.clear(), x.T1.clear();
    } else if ((x.BState == 1 || x.BState == 8) && !x.T1.empty()) {
      if (!set(x, "t1=''")) return false;
      x.T1.clear();
    }
  }
  for (size_t i = v.size(); i-- > 0;)
    if (archived(i)) {
      if (v[i].BState == 6) {
        if (!set(v[i], "BState='1',t1=''")) return false;
        v[i].BState = 1, v[i].T1.clear();
      }
      break;
    }
  for (size_t i = v.size(); i-- > 0;)
    if (archived(i) && v[i].BState != 6 && archived(i + 1)) {
      if (!set(v[i], "BState='6'")) return false;
      v[i].BState = 6;
    }
  for (size_t i = 0; i < v.size(); ++i) {
    CUserInfoRec& x = v[i];
    if (!archived(i)) continue;
    if (x.T0.empty()) {
      if (!set(x, Format("t0='%d01'", DlSessionYear()))) return false;
      x.T0 = Format("%d01", DlSessionYear());
    }
    if (x.BState == 1 || x.BState == 8) continue;
    if (x.T1.empty() || x.T1 < x.T0) {
      if (!set(x, "t1=t0")) return false;
      x.T1 = x.T0;
    }
    const std::string next = NextMonth(x.T1);
    if (archived(i + 1) && !next.empty() && v[i + 1].T0 != next) {
      if (!set(v[i + 1], Format("t0='%s'", next.c_str()))) return false;
      v[i + 1].T0 = next;
    }
  }
  if (archived(0)) {
    const std::string first = GetCountedString(db, Format("Min(MT) From DlDf Where HO='%s'", h.c_str()));
    if (!first.empty() && v[0].T0 > first && !set(v[0], Format("T0='%s'", Q(first).c_str()))) return false;
  }
  return trans.Commit();
}

namespace {
// A customer to split: its version in use and whether later versions
// follow it.
struct SplitPoint {
  std::string ho;
  int bcl;
  bool later;
};

}  // namespace

bool CUserInfoRec::SplitAllAtMonth(const std::string& month, vy::sql::Connection* db) {
  db = Db(db);
  const std::string end = PrevMonth(month);
  if (!db || end.empty()) return false;
  CDlTrans trans(db);
  if (!trans.IsOpen()) return false;
  // Every chain is read before anything is written: per customer the
  // newest version in use, when it started before the month.
  std::vector<SplitPoint> points;
  {
    CVyDbRd rd(1, 0, 3, db);
    if (!rd.OpenSql("Select BCl,HO,T0,BState From UserInfo Order By HO,BCl")) return false;
    std::string ho;
    int inUse = -1, last = -1;
    std::string t0;
    auto flush = [&]() {
      if (inUse >= 0 && t0 < month) points.push_back({ho, inUse, last > inUse});
    };
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      if (rd.m_sValues[0] != ho) {
        flush();
        ho = rd.m_sValues[0], inUse = -1;
      }
      last = rd.m_nValues[0];
      if (rd.m_sValues[2] == "1") inUse = last, t0 = rd.m_sValues[1];
    }
    flush();
  }
  // The version in use ends the month before and goes on as the next
  // version; the later ones and their log rows move up one number.
  const std::string copy = SplitCopySql(month);
  for (const SplitPoint& p : points) {
    const std::string h = Q(p.ho);
    if (p.later && (!Exec(db, Format("Update UserInfo Set BCl=BCl+1 Where HO='%s' And BCl>%d", h.c_str(), p.bcl)) ||
                    !Exec(db, Format("Update TXInfo Set BCl=BCl+1 Where HO='%s' And BCl>%d", h.c_str(), p.bcl))))
      return false;
    if (!Exec(db, copy + Format("Where HO='%s' And BCl=%d", h.c_str(), p.bcl)) ||
        !Exec(db,
              Format("Update UserInfo Set BState='6',T1='%s' Where HO='%s' And BCl=%d", end.c_str(), h.c_str(), p.bcl)))
      return false;
  }
  return trans.Commit();
}

std::string vy::cu::SplitCopySql(const std::string& month) {
  std::vector<std::string> ints, reals, texts;
  CUserInfoRec::GetColumnNames(ints, reals, texts);
  std::string names, values;
  for (const auto* list : {&texts, &ints, &reals})
    for (const auto& c : *list) {
      names += (names.empty() ? "" : ",") + c;
      const std::string v = c == "BCl"      ? "BCl+1"
                            : c == "BState" ? "'1'"
                            : c == "T0"     ? "'" + Q(month) + "'"
                            : c == "T1"     ? "''"
                                            : c;
      values += (values.empty() ? "" : ",") + v;
    }
  return "Insert Into UserInfo(" + names + ") Select " + values + " From UserInfo ";
}

void InstallCustomerOperations() {
  SetSplitAllAtMonthHook(
      [](vy::sql::Connection* db, const std::string& month) { return CUserInfoRec::SplitAllAtMonth(month, db); });
}
