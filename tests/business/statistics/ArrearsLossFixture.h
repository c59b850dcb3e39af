// The worked example of the statistics reports in a year file of 2024:
// tariff 0.50 yuan/kWh; card book 01001 with H1 (120 kWh, 60.00) and H2
// (80 kWh, 40.00) on transformer 010101, both settled 20240510; card book
// 01002 with H3 (90 kWh, 45.00, bank 01) settled 20240511 and H4 (April
// 60 kWh, 30.00, and May 90 kWh, 45.00, unsettled) on 010201; card book
// 01003 with the check meters K1 (CCI '4', parent of H1 and H2) reading
// 400, K2 (CCI '5', line 0102) 200 and K3 (CCI '5', transformer 010101) 0.
#pragma once
#include <string>

#include "business/model/DlDfRec.h"
#include "tests/business/model/BusinessFixture.h"

namespace arrears_loss {

// Customer and check meter codes have eight digits, and AddExample cuts the address out of
// positions 7 and 8, so a code shorter than six characters would throw in substr.
inline constexpr const char* kH1 = "10000001";
inline constexpr const char* kH2 = "10000002";
inline constexpr const char* kH3 = "10000003";
inline constexpr const char* kH4 = "10000004";
inline constexpr const char* kK1 = "90000001";
inline constexpr const char* kK2 = "90000002";
inline constexpr const char* kK3 = "90000003";

// False when a statement was refused.
inline bool AddExample(vy::sql::Connection* db) {
  bool ok = true;
  // ExecSqlOn stands before "&& ok" so that a statement still runs after an earlier one was
  // refused; the first refusal keeps ok false to the end.
  auto exec = [&](const std::string& sql) { ok = ExecSqlOn(db, sql) && ok; };
  exec("INSERT INTO Depart(KNO,NA,ADR) VALUES('01','城区营业所','')");
  // Five bytes of code, a slash, then the name: "%.5s" cuts the code and b + 6 skips the slash.
  for (const char* b : {"01001/一号卡本", "01002/二号卡本", "01003/考核表"})
    exec(vy::Format("INSERT INTO KBook(KNO,NA) VALUES('%.5s','%s')", b, b + 6));
  exec("INSERT INTO UserClass(KNO,NA) VALUES('01','居民生活')");
  exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('0','202401','101')");
  // Node codes grow by two digits a level (01, 0101, 010101), so their length varies and the slash
  // has to be searched for.
  for (const char* n : {"01/城东变电站", "0101/东一线", "010101/东一线1号变", "0102/东二线", "010201/东二线1号变"}) {
    const std::string s(n);
    const size_t slash = s.find('/');
    exec("INSERT INTO Elnet(T,KNO,NA,RONL) VALUES('202401','" + s.substr(0, slash) + "','" + s.substr(slash + 1) +
         "',0)");
  }
  // Adds one open version from 202401, with T1 empty. The bank is 01 for everyone, so it is the
  // mode that sets H3 apart.
  auto customer = [&](const std::string& ho, const std::string& ko, const std::string& wo, const std::string& cci,
                      const std::string& mbo, const std::string& mode) {
    exec(vy::Format(
        "INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,UO,WO,CCI,MBO,DFJS,TSBank,BState,T0,T1,BNUM0,BNUM1,DLY00,DLY01,DLY10,"
        "DLY11,HGBZ,LLQH,ZB) VALUES(0,'%s','%s','%s','户%s','路%s号','01','%s','%s','%s','%s','01','1','202401','',1,"
        "1,0,5,0,100,'0','0',0)",
        ho.c_str(), ko.c_str(), ho.c_str(), ho.c_str(), ho.substr(6).c_str(), wo.c_str(), cci.c_str(), mbo.c_str(),
        mode.c_str()));
  };
  customer(kH1, "01001", "010101", "0", kK1, "0");
  customer(kH2, "01001", "010101", "0", kK1, "0");
  customer(kH3, "01002", "010201", "0", "", "2");
  customer(kH4, "01002", "010201", "0", "", "0");
  customer(kK1, "01003", "0101", "4", "", "0");
  customer(kK2, "01003", "0102", "5", "", "0");
  customer(kK3, "01003", "010101", "5", "", "0");
  // An empty settled date and collector leave the record unsettled. In the settled records cash
  // and prepaid add up to the amount.
  auto charge = [&](const std::string& ho, const std::string& ko, const std::string& wo, const std::string& mt,
                    int cci, int kwh, double amount, const std::string& settled, const std::string& collector,
                    double cash, double prepaid) {
    CDlDfRec r;
    r.HO = ho, r.KO = ko, r.JO = ho, r.WO = wo, r.UO = "01", r.MT = mt, r.CCI = cci;
    r.BJDL[0] = kwh, r.JFDL = kwh, r.DLDF = amount;
    r.T[0] = "15", r.T[1] = "16", r.T[2] = settled, r.OPNO[2] = collector;
    r.BC1 = cash, r.BC2 = prepaid;
    exec(r.GetInsertSql());
  };
  charge(kH1, "01001", "010101", "202405", 0, 120, 60.00, "20240510", "102", 60.00, 0);
  // H2 pays 25.00 in cash and 15.00 from prepayment, 40.00 together.
  charge(kH2, "01001", "010101", "202405", 0, 80, 40.00, "20240510", "102", 25.00, 15.00);
  // charge does not set ZN, so it is added here, after the insert; before it the update would find
  // no row.
  exec(vy::Format("UPDATE DLDF SET ZN=1.20 WHERE HO='%s'", kH2));
  charge(kH3, "01002", "010201", "202405", 0, 90, 45.00, "20240511", "103", 45.00, 0);
  charge(kH4, "01002", "010201", "202404", 0, 60, 30.00, "", "", 0, 0);
  charge(kH4, "01002", "010201", "202405", 0, 90, 45.00, "", "", 0, 0);
  // Check meters have energy but no amount: a sum over DLDF that takes them in gains 600 kWh and
  // no money.
  charge(kK1, "01003", "0101", "202405", 4, 400, 0, "", "", 0, 0);
  charge(kK2, "01003", "0102", "202405", 5, 200, 0, "", "", 0, 0);
  charge(kK3, "01003", "010101", "202405", 5, 0, 0, "", "", 0, 0);
  return ok;
}

}  // namespace arrears_loss

// Sets the session year to 2024 to match the fixed dates of the example. A refused statement fails
// the assertion in SetUp, and the test body then does not run.
class ArrearsLossTest : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    app_->m_session.m_nYear = 2024;
    ASSERT_TRUE(arrears_loss::AddExample(&db()));
  }
};
