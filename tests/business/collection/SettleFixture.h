// A year file of 2026 with counter customers, computed charge records and
// their tariff-class parts, prepayment entries, and the counter's whole
// settlement of a settlement number in the order the cashier form runs it.
#pragma once
#include <cmath>
#include <map>

#include "business/billing/Billing.h"
#include "business/collection/Settlement.h"
#include "business/collection/YsBook.h"
#include "business/model/UserInfoRec.h"
#include "common/StrUtil.h"
#include "tests/business/model/BusinessFixture.h"

using vy::Format;

// What the cashier decides; a negative amount takes the proposed one.
struct CounterInput {
  std::string date = "20260320";
  double cash = -1;
  double lateFee = -1;
  std::string invoice = "0000000001";
  std::string receipt = "0000000001";
  double inYear = 0, crossYear = 0;
};

// Loads, prepares, splits, spreads, checks and writes one settlement;
// true when it was committed.
inline bool SettleAtCounter(const std::string& jo, CounterInput in = {}) {
  std::vector<CUserInfoRec> users;
  std::vector<CDlDfRec> recs;
  if (CDlDfRec::SettleAccount(jo, users, recs) == 0) return false;
  SettlementTotals t;
  CDlDfRec::PrepareSettlement(in.date, recs, t, in.inYear, in.crossYear);
  t.prepayBalance = CYSBookRec::GetBalance(jo);
  CDlDfRec::ComputeSettlementAmounts(t);
  if (in.cash >= 0) t.cashPaid = in.cash;
  if (in.lateFee >= 0) t.lateFeePaid = in.lateFee;
  CDlDfRec::AllocatePayments(recs, t, DlOperatorNo(), in.invoice);
  std::vector<CYSBookRec> uses;
  CDlDfRec::BuildPrepaymentUses(recs, uses);
  CDlDfRec::DistributeLateFee(recs, t, in.receipt);
  if (!CDlDfRec::VerifySettlement(jo, recs, t)) return false;
  return CDlDfRec::WriteSettlement(recs, uses);
}

inline void SetSettleParams() {
  DlRecParams().SetDefaultParams();
  DlRecParams().m_nParams[13] = 0;
}

class SettleTest : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    SetSettleParams();
  }

  // A counter customer (settlement mode dfjs) under settlement number jo.
  void Customer(const std::string& ho, const std::string& jo, const std::string& ko = "01001", int dfjs = 0,
                vy::sql::Connection* on = nullptr) {
    AddCustomer(ho, ko, 0, 1, "202601", "", "DFJS", Format("'%d'", dfjs), on);
    ASSERT_TRUE(ExecSqlOn(on ? on : &db(), Format("UPDATE UserInfo SET JO='%s' WHERE HO='%s'", jo.c_str(), ho.c_str())));
  }
  // A computed record of the month: energy charge dldf spread over the
  // parts by their energy charges, and a basic charge.
  void Record(const std::string& ho, const std::string& jo, const std::string& mt, double dldf,
              const std::vector<double>& parts = {}, double jbdf = 0, const std::string& ko = "01001",
              vy::sql::Connection* on = nullptr) {
    vy::sql::Connection* c = on ? on : &db();
    AddCharge(ho, ko, mt, 100, 0, c);
    ASSERT_TRUE(ExecSqlOn(c, Format("UPDATE DLDF SET JO='%s',DLDF=%.2f,JBDF=%.2f,OPNO1='101',T1='10',CCI='0' "
                                    "WHERE HO='%s' AND MT='%s'",
                                    jo.c_str(), dldf, jbdf, ho.c_str(), mt.c_str())));
    double jb = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      const double share = i + 1 < parts.size() ? RoundTo(jbdf * parts[i] / dldf, 2) : RoundTo(jbdf - jb, 2);
      jb += share;
      ASSERT_TRUE(ExecSqlOn(c, Format("INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL,DL,DF,JBDF,LLDF,DJDF,DYDL,QTDF,T2,ZN,SZN,"
                                      "YE,BC1,BC2) VALUES('%s','%s','%s','%s','%02d',1,%.2f,%.2f,0,0,0,0,'',0,0,0,0,0)",
                                      ho.c_str(), ko.c_str(), jo.c_str(), mt.c_str(), int(i + 1), parts[i], share)));
    }
  }
  // A prepayment entry (F 1 receipt, -1 refund), reviewed or not.
  void Prepay(const std::string& jo, const std::string& t, int rn, int f, double my, bool reviewed = true) {
    Exec(Format("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) VALUES('%s','%s','P1','','',%d,%d,%.2f,'101',"
                "'%s')",
                jo.c_str(), t.c_str(), rn, f, my, reviewed ? "102" : ""));
  }
  double Num(const std::string& sql) { return GetSqlDouble(&db(), sql); }

  // Every settlement undone: the records, parts and ledger as they were
  // before the counter.
  void Restore() {
    ASSERT_TRUE(db().BeginTrans());
    Exec("UPDATE DLDF SET OPNO2='',T2='',T3='',FPO='',ZNO='',YE=0,BC1=0,BC2=0,FL=0,SZN=0,ZN=0");
    Exec("UPDATE DLDFPer SET T2='',ZN=0,SZN=0,YE=0,BC1=0,BC2=0");
    Exec("DELETE FROM YSBook WHERE F=-2");
    ASSERT_TRUE(db().CommitTrans());
  }

  // Per settlement number its records' collection columns, its parts and
  // its ledger entries; operators only with opno.
  // Without serials, the ledger entries leave out their serial Rn (the
  // order of several counters' writes numbers them).
  std::map<std::string, std::string> States(bool opno, bool serials = true) {
    std::map<std::string, std::string> out;
    const std::string op = opno ? "OPNO2," : "";
    const std::string queries[] = {
        "SELECT JO,HO,MT," + op + "T2,T3,FPO,ZNO,YE,BC1,BC2,FL,SZN,ZN FROM DLDF ORDER BY JO,HO,MT",
        "SELECT JO,HO,MT,DJCL,T2,ZN,SZN,YE,BC1,BC2 FROM DLDFPer ORDER BY JO,HO,MT,DJCL",
        std::string("SELECT JO,T,FPO,HO,MT,") + (serials ? "Rn," : "") + "F,MY," + (opno ? "OPNO0," : "") +
            "OPNO1 FROM YSBook ORDER BY JO,T,F,MY,Rn"};
    for (const std::string& q : queries) {
      int n = 1;
      for (char c : q.substr(0, q.find(" FROM"))) n += c == ',';
      CVyDbRd rd(0, 0, n, &db());
      EXPECT_TRUE(rd.OpenSql(q));
      for (; !rd.IsEOF(); rd.MoveNext()) {
        std::string& s = out[TrimCharSet(rd.m_sValues[0], " ")];
        for (int i = 1; i < n; ++i) s += TrimCharSet(rd.m_sValues[i], " ") + "|";
        s += "\n";
      }
    }
    return out;
  }

  // Records whose parts do not add up to them (ZN, SZN, YE, BC1, BC2),
  // as "HO/MT " each; records without parts are not listed.
  std::string PartsAstray() {
    std::map<std::string, std::array<double, 5>> rec, sum;
    for (int pass = 0; pass < 2; ++pass) {
      CVyDbRd rd(0, 5, 2, &db());
      EXPECT_TRUE(rd.OpenSql(std::string("SELECT ZN,SZN,YE,BC1,BC2,HO,MT FROM ") + (pass ? "DLDFPer" : "DLDF")));
      for (; !rd.IsEOF(); rd.MoveNext()) {
        auto& a = (pass ? sum : rec)[TrimCharSet(rd.m_sValues[0], " ") + "/" + TrimCharSet(rd.m_sValues[1], " ")];
        for (int k = 0; k < 5; ++k) a[k] += rd.m_dValues[k];
      }
    }
    std::string out;
    for (const auto& [key, s] : sum)
      for (int k = 0; k < 5; ++k)
        if (std::fabs(s[k] - rec[key][k]) > 0.001) {
          out += key + " ";
          break;
        }
    return out;
  }
};
