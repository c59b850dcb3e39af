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
constexpr size_t kBlock = 1000;

// One customer's split: the version in use before the month ends the
// month before and goes on as the next version from the month; the later
// versions and their log rows move up one number to make room.
bool SplitCustomer(vy::sql::Connection* db, const std::vector<CUserInfoRec>& v, size_t from, size_t to,
                   const std::string& month, const std::string& end) {
  size_t in_use = to;
  for (size_t i = to; i-- > from;)
    if (v[i].BState == 1) {
      in_use = i;
      break;
    }
  if (in_use == to || v[in_use].T0 >= month) return true;
  const CUserInfoRec& cur = v[in_use];
  const std::string h = Q(cur.HO);
  if (in_use + 1 < to && (!Exec(db, Format("Update UserInfo Set BCl=BCl+1 Where HO='%s' And BCl>%d", h.c_str(), cur.BCl)) ||
                          !Exec(db, Format("Update TXInfo Set BCl=BCl+1 Where HO='%s' And BCl>%d", h.c_str(), cur.BCl))))
    return false;
  if (!Exec(db, Format("Update UserInfo Set BState='6',T1='%s' Where HO='%s' And BCl=%d", end.c_str(), h.c_str(),
                       cur.BCl)))
    return false;
  CUserInfoRec next = cur;
  next.BCl = cur.BCl + 1, next.BState = 1, next.T0 = month, next.T1.clear();
  return Exec(db, next.GetInsertSql());
}
}  // namespace

bool CUserInfoRec::SplitAllAtMonth(const std::string& month, vy::sql::Connection* db) {
  db = Db(db);
  const std::string end = PrevMonth(month);
  if (!db || end.empty()) return false;
  CDlTrans trans(db);
  if (!trans.IsOpen()) return false;
  // Every number first, then a block of customers at a time: the block's
  // versions are read whole before any of them is written.
  std::vector<std::string> numbers;
  {
    CVyDbRd rd(0, 0, 1, db);
    if (!rd.OpenSql("Select distinct HO From UserInfo Order By HO")) return false;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) numbers.push_back(rd.m_sValues[0]);
  }
  std::vector<CUserInfoRec> v;
  CUserInfoRec rec;
  rec.Reset();
  for (size_t b = 0; b < numbers.size(); b += kBlock) {
    const size_t last = std::min(numbers.size(), b + kBlock) - 1;
    v.clear();
    {
      CVyDbRd rd(0, 0, 0, db);
      if (!rd.OpenSql(GetSelectSql(rd, db) + Format("Where HO>='%s' And HO<='%s' Order By HO,BCl",
                                                    Q(numbers[b]).c_str(), Q(numbers[last]).c_str())))
        return false;
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
        rec.ReadRow(rd);
        v.push_back(rec);
      }
    }
    for (size_t i = 0; i < v.size();) {
      size_t j = i;
      while (j < v.size() && v[j].HO == v[i].HO) ++j;
      if (!SplitCustomer(db, v, i, j, month, end)) return false;
      i = j;
    }
  }
  return trans.Commit();
}

void InstallCustomerOperations() {
  SetSplitAllAtMonthHook(
      [](vy::sql::Connection* db, const std::string& month) { return CUserInfoRec::SplitAllAtMonth(month, db); });
}
