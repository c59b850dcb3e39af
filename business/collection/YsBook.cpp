/*
 * Maps one prepayment entry to and from table YSBook and computes from that table a settlement
 * number's balance and a day's next serial. Reading takes two steps that must agree: GetSelectSql
 * sets the field counts, then ReadRow takes the values by position.
 */
#include "business/collection/YsBook.h"

#include <algorithm>
#include <cmath>

#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"

namespace {

vy::sql::Connection* On(vy::sql::Connection* db) { return db ? db : DlSessionDb(); }

}  // namespace

// MY is a double, so it is compared within a tolerance far below one cent; the other fields must
// match exactly.
bool CYSBookRec::IsEqual(const CYSBookRec& o) const {
  return JO == o.JO && T == o.T && FPO == o.FPO && HO == o.HO && MT == o.MT && OPNO0 == o.OPNO0 &&
         OPNO1 == o.OPNO1 && Rn == o.Rn && F == o.F && std::fabs(MY - o.MY) < 0.00001;
}

std::string CYSBookRec::GetSelectSql(CVyDbRd& rd, vy::sql::Connection* db) {
  rd.SetFieldCounts(2, 1, 7, On(db));
  return "Select RN,F,MY,JO,T,FPO,HO,MT,OPNO0,OPNO1 From YSBook ";
}

// The positions follow the select list within each kind: integers, then the double, then the seven
// strings. Change both together.
void CYSBookRec::ReadRow(const CVyDbRd& rd) {
  Rn = rd.m_nValues[0];
  F = rd.m_nValues[1];
  MY = rd.m_dValues[0];
  std::string* s[] = {&JO, &T, &FPO, &HO, &MT, &OPNO0, &OPNO1};
  for (int i = 0; i < 7; ++i) *s[i] = TrimCharSet(rd.m_sValues[i], " ");
}

std::string CYSBookRec::GetInsertSql() const {
  return vy::Format(
      "Insert Into YSBook(JO,T,FPO,HO,MT,OPNO0,OPNO1,Rn,F,MY) \t\tValues('%s','%s','%s','%s','%s','%s','%s',%d,%d,%.2lf)",
      SqlQuote(JO).c_str(), SqlQuote(T).c_str(), SqlQuote(FPO).c_str(), SqlQuote(HO).c_str(), SqlQuote(MT).c_str(),
      SqlQuote(OPNO0).c_str(), SqlQuote(OPNO1).c_str(), Rn, F, RoundTo(MY, 2));
}

// F gives the sign: a reviewed row with F 1 and MY 100 and an unreviewed one with F -2 and MY 30
// leave 70.
double CYSBookRec::GetBalance(const std::string& jo, vy::sql::Connection* db) {
  return RoundTo(GetCountedDouble(On(db), vy::Format("sum(MY*sign(f)) From YSBook Where JO='%s' And (OPNO1<>'' Or F=-2)",
                                                     SqlQuote(jo).c_str())),
                 2);
}

// A highest serial of 7 gives 8; a highest of -5 gives -4, which is raised to 1.
int CYSBookRec::GetNextSerial(const std::string& t, vy::sql::Connection* db) {
  return std::max(1, GetCountedInt(On(db), vy::Format("max(Rn) From YSBook Where T='%s'", SqlQuote(t).c_str())) + 1);
}
