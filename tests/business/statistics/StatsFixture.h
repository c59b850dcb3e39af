// The worked example of the collection reports, built through the system's
// own services on a signed-in year file: a tariff of 0.50 per kWh without
// levy or fees; card book 01001 with H1 (1000 -> 1120, 60.00) and H2
// (500 -> 580, 40.00), both settled on 0510 by 102, H2 paying 25.00 cash,
// 15.00 from prepayment and 1.20 late fee (written directly: a counter
// settlement of that day gives neither that split nor a due late fee);
// card book 01002 with H3 (bank 01, 200 -> 290, 45.00) settled on 0511 by
// 103; H2's prepayment receipt of 100.00 on 0510 by 102 and a refund of
// 20.00 on 0511 by 103. Charge month April.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "business/billing/Billing.h"
#include "business/billing/ChargeTables.h"
#include "business/collection/YsBook.h"
#include "business/statistics/StatReport.h"
#include "business/model/UserInfoRec.h"
#include "shell/VySession.h"
#include "tests/business/collection/SettleFixture.h"

// The example's data; Build writes it into the signed-in year file, signing
// in as each operator through signInAs (back to "101" at the end).
class StatsExample {
 public:
  StatsExample() {
    H1 = vy::Format("%0*d", DlIntParam(6), 1);
    H2 = vy::Format("%0*d", DlIntParam(6), 2);
    H3 = vy::Format("%0*d", DlIntParam(6), 3);
    const int y = DlSessionYear();
    kMonth = vy::Format("%d04", y);
    D10 = vy::Format("%d0510", y);
    D11 = vy::Format("%d0511", y);
  }

  void Build(CVyDatabase& db, const std::function<void(const std::string&)>& signInAs) {
    db_ = &db;
    const std::string t = vy::Format("%d01", DlSessionYear());
    for (int cl : {1, 2, 3}) Exec(vy::Format("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('%d','%s','101')", cl, t.c_str()));
    Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('01','居民')");
    Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('" + t + "','01','0','0.50')");
    MeteredCustomer(H1, "01001", 1000, 1120, 0);
    MeteredCustomer(H2, "01001", 500, 580, 0);
    MeteredCustomer(H3, "01002", 200, 290, 2, "01");

    signInAs("102");
    Ledger(H2, "0510", 1, 100, "102");
    CounterInput in;
    in.date = D10, in.lateFee = 0, in.invoice = "0000000001", in.receipt = "";
    EXPECT_TRUE(SettleAtCounter(H1, in));
    // H2: 25.00 cash, 15.00 prepayment and its late fee of 1.20.
    for (const char* table : {"DLDF", "DLDFPer"})
      Exec(vy::Format("UPDATE %s SET T2='%s',BC1=25,BC2=15,ZN=1.20 WHERE HO='%s' AND MT='%s'", table, D10.c_str(),
                      H2.c_str(), kMonth.c_str()));
    Exec(vy::Format("UPDATE DLDF SET OPNO2='102',FPO='0000000002',ZNO='0000000001' WHERE HO='%s' AND MT='%s'",
                    H2.c_str(), kMonth.c_str()));
    signInAs("103");
    CDlDfRec r3;
    r3.HO = H3, r3.MT = kMonth;
    EXPECT_TRUE(r3.SettleInFull(D11));
    Exec(vy::Format("UPDATE DLDF SET FPO='0000000003' WHERE HO='%s'", H3.c_str()));
    Ledger(H2, "0511", -1, 20, "103");
    signInAs("101");
  }

  // A computed record of the charge month for a new customer of the card
  // book.
  void MeteredCustomer(const std::string& ho, const std::string& ko, double from, double to, int dfjs,
                       const std::string& bank = "") {
    Version(ho, ko, dfjs, bank);
    ComputedRecord(ho, ko, kMonth, from, to);
  }
  void Version(const std::string& ho, const std::string& ko, int dfjs, const std::string& bank = "") {
    Exec(vy::Format(
        "INSERT INTO UserInfo(BCl,HO,KO,JO,HA,UO,WO,BState,T0,T1,BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,HGBZ,LLQH,ZB,DNFS,"
        "CCI,DLRon,GDF,LLLevel,GDFNote,MBO,DJCL0,DLPer0,DJJPer0,DFJS,TSBank) VALUES(0,'%s','%s','%s','户%s','01',"
        "'0101','1','%d01','',1,1,0,5,0,100,'0','0',0,'0','0',0,0,0,'','','01',100,100,'%d','%s')",
        ho.c_str(), ko.c_str(), ho.c_str(), ho.c_str(), DlSessionYear(), dfjs, bank.c_str()));
  }
  void ComputedRecord(const std::string& ho, const std::string& ko, const std::string& month, double from,
                      double to) {
    CDlDfRec c;
    c.HO = ho, c.KO = ko, c.JO = ho, c.MT = month, c.UO = "01";
    c.DL[0][0][0] = from;
    c.DL[0][0][1] = to;
    c.T[0] = "15";
    Exec(c.GetInsertSql());
    CDlDfRec r;
    r.HO = ho, r.MT = month;
    ASSERT_TRUE(r.Load());
    CUserInfoRec u;
    u.Reset();
    ASSERT_TRUE(u.LoadForMonth(month, ho));
    CDlChargeTables tables;
    CDlDfRec::LoadChargeTables(month, tables);
    ASSERT_EQ(r.ComputeCustomerMonth(u, tables, false, false), DlComputeResult::Saved) << ho;
  }

  // A prepayment ledger entry without a month (F 1 receipt, -1 refund).
  void Ledger(const std::string& ho, const std::string& monthDay, int f, double my, const std::string& opno) {
    CYSBookRec e;
    e.JO = ho, e.HO = ho, e.T = monthDay, e.F = f, e.MY = my, e.OPNO0 = opno;
    e.FPO = "P" + monthDay;
    e.Rn = CYSBookRec::GetNextSerial(monthDay);
    Exec(e.GetInsertSql());
  }

  void Exec(const std::string& sql) { EXPECT_TRUE(db_->ExecSQL(sql)) << sql; }

  // On top of Build with the charge month May: the code tables and the
  // network (substation 01, lines 0101 and 0102, transformers 010101 and
  // 010201), H1 and H2 on 010101 below the check meter K1, H3 on 010201,
  // and in card book 01002 H4 on 010201 (April 300 -> 360, 30.00, May
  // 360 -> 450, 45.00, both unsettled); in card book 01003 the check meters
  // K1 (CCI '4') reading 400, K2 (CCI '5', line 0102) 200 and K3 (CCI '5',
  // transformer 010101) 0, whose record is written directly: neither the
  // sheet nor the computation keeps a record without energy.
  void AddArrearsAndCheckMeters() {
    const int y = DlSessionYear();
    H4 = vy::Format("%0*d", DlIntParam(6), 4);
    K1 = vy::Format("%0*d", DlIntParam(6), 11);
    K2 = vy::Format("%0*d", DlIntParam(6), 12);
    K3 = vy::Format("%0*d", DlIntParam(6), 13);
    Exec("INSERT INTO Depart(KNO,NA,ADR) VALUES('01','城区营业所','')");
    for (const char* b : {"01001/一号卡本", "01002/二号卡本", "01003/考核表"})
      Exec(vy::Format("INSERT INTO KBook(KNO,NA) VALUES('%.5s','%s')", b, b + 6));
    Exec("INSERT INTO UserClass(KNO,NA) VALUES('01','居民生活')");
    Exec(vy::Format("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('0','%d01','101')", y));
    for (const char* n : {"01/城东变电站", "0101/东一线", "010101/东一线1号变", "0102/东二线", "010201/东二线1号变"}) {
      const std::string s(n);
      const size_t slash = s.find('/');
      Exec(vy::Format("INSERT INTO Elnet(T,KNO,NA,RONL) VALUES('%d01','%s','%s',0)", y, s.substr(0, slash).c_str(),
                      s.substr(slash + 1).c_str()));
    }
    const std::string may = vy::Format("%d05", y), april = vy::Format("%d04", y);
    Version(H4, "01002", 0);
    for (const std::string& k : {K1, K2, K3}) Version(k, "01003", 0);
    auto place = [&](const std::string& ho, const std::string& wo, const std::string& cci, const std::string& mbo) {
      Exec(vy::Format("UPDATE UserInfo SET WO='%s',CCI='%s',MBO='%s' WHERE HO='%s'", wo.c_str(), cci.c_str(),
                      mbo.c_str(), ho.c_str()));
    };
    place(H1, "010101", "0", K1);
    place(H2, "010101", "0", K1);
    place(H3, "010201", "0", "");
    place(H4, "010201", "0", "");
    place(K1, "0101", "4", "");
    place(K2, "0102", "5", "");
    place(K3, "010101", "5", "");
    ComputedRecord(H4, "01002", april, 300, 360);
    ComputedRecord(H4, "01002", may, 360, 450);
    ComputedRecord(K1, "01003", may, 0, 400);
    ComputedRecord(K2, "01003", may, 0, 200);
    CDlDfRec k3;
    k3.HO = k3.JO = K3, k3.KO = "01003", k3.UO = "01", k3.MT = may, k3.T[0] = "15";
    Exec(k3.GetInsertSql());
    // The records take the node and the metering level of their versions.
    for (const char* table : {"DLDF", "DLDFPer"})
      Exec(vy::Format("UPDATE %s SET WO=(Select WO From UserInfo U Where U.HO=%s.HO),CCI=(Select CCI From UserInfo U "
                      "Where U.HO=%s.HO)",
                      table, table, table));
  }

  std::string H1, H2, H3, kMonth, D10, D11;
  std::string H4, K1, K2, K3;

 private:
  CVyDatabase* db_ = nullptr;
};

// The window tests' example: no levies, charge month May of the session's
// year, with the arrears and check meters, built on the session's year file
// dld00012026; signed in as opno afterwards.
inline std::unique_ptr<StatsExample> BuildMayExample(CVySession& s, const std::string& opno) {
  SetSettleParams();
  for (double& d : DlRecParams().m_dParams) d = 0;
  auto ex = std::make_unique<StatsExample>();
  ex->kMonth = vy::Format("%d05", DlSessionYear());
  ex->Build(s.m_db, [&s](const std::string& op) { s.SetSignIn("dld00012026", op); });
  s.SetSignIn("dld00012026", opno);
  ex->AddArrearsAndCheckMeters();
  return ex;
}

// A signed-in year file holding the example.
class StatsTest : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    SetSettleParams();
    for (double& d : DlRecParams().m_dParams) d = 0;
    ex_ = std::make_unique<StatsExample>();
    H1 = ex_->H1, H2 = ex_->H2, H3 = ex_->H3, kMonth = ex_->kMonth, D10 = ex_->D10, D11 = ex_->D11;
  }
  void SignInAs(const std::string& opno) { app_->m_session.SetSignIn(kYear, opno); }
  void BuildWorkedExample() {
    ex_->Build(db(), [this](const std::string& op) { SignInAs(op); });
  }

  std::unique_ptr<StatsExample> ex_;
  std::string H1, H2, H3, kMonth, D10, D11;
};

// A report on a plain document (no window): parameters, form and rows as
// the framework runs them at opening.
template <class Report>
class StatData : public TStatDoc<CVyDocData, Report> {
 public:
  explicit StatData(int kind) {
    this->m_nDocKind = kind;
    this->LoadDocument();
  }
  // Builds the form (stored the first time) and the rows.
  void Open() {
    this->BuildForm();
    this->Requery();
    if (this->GetRowCount() == 0) this->AddBlankRow();
    this->CalcFormulas();
    this->ScaleNumberColumns();
  }
  // The cell of a row under a column code ("" when hidden).
  std::string Cell(int row, int code) const {
    const int at = this->FindColumn(code);
    if (at < 0 || row >= this->GetRowCount()) return "";
    return this->m_Rows[size_t(row)][size_t(at)];
  }
};
