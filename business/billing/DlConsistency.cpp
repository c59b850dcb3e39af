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
#include "platform/text/Gbk.h"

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
  if (r.ComputeCustomerMonth(u, tables, false, true) == DlComputeResult::Failed) return Rebuilt::Failed;
  std::vector<CDlDfPerRec> parts;
  {
    CVyDbRd rd(3, 12, 1, db);
    if (!rd.OpenSql(Format("Select DL,DJDL,BhDL,JBDF,DF,LLDF,DJDF,DYDL,QTDF,BhDF,ZN,SZN,YE,BC1,BC2,DJCL From DLDFPer "
                           "\t\t\t\tWhere HO='%s' And MT='%s'",
                           Q(ho).c_str(), Q(mt).c_str())))
      return Rebuilt::NoParts;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      CDlDfPerRec p;
      p.DL = rd.m_nValues[0], p.DJDL = rd.m_nValues[1], p.BhDL = rd.m_nValues[2];
      int d = 0;
      for (double* v : {&p.JBDF, &p.DF, &p.LLDF, &p.DJDF, &p.DYDL, &p.QTDF, &p.BhDF, &p.ZN, &p.SZN, &p.YE, &p.BC1,
                        &p.BC2})
        *v = rd.m_dValues[d++];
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

}  // namespace

bool CheckChargeConsistency(bool report, const std::function<void(bool show)>& onBusy) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  std::vector<std::string> hos, mts;
  {
    bill::BusyScope busy(onBusy);
    std::vector<std::string> books;
    CKBookRec::LoadCodes(books);
    for (const std::string& b : books) {
      CVyDbRd rd(0, 0, 2, db);
      const std::string sql =
          std::string("Select HO,MT From dldf where t1<>'' And CCI<='3'") + " And KO Like '" + Q(b) + "%'" +
          " And JBDF+DLDF+LLDF+DJDF+DYDL+QTDF+BC1+BC2<>(Select " +
          "case when count(*)>0 then sum(JBDF+DF+LLDF+DJDF+DYDL+QTDF+BC1+BC2) else 0 end" +
          " From dldfper where HO=dldf.HO And MT=dldf.MT And T2=dldf.T2)";
      if (!rd.OpenSql(sql)) continue;
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) hos.push_back(rd.m_sValues[0]), mts.push_back(rd.m_sValues[1]);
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
