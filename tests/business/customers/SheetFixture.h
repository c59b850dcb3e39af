// The year file of the customer tests with the master data a customer
// refers to (card books, a network sheet, trade, bank, band, meter model,
// tariff classes) and a new customer that passes every check.
#pragma once
#include "business/customers/CustomerSheet.h"
#include "tests/business/customers/CustomersFixture.h"

class SheetTest : public CustomersTest {
 protected:
  void SetUp() override {
    CustomersTest::SetUp();
    for (const char* sql : {"Insert Into KBook(KNO,NA) Values('01001','一本')",
                            "Insert Into KBook(KNO,NA) Values('01002','二本')",
                            "Insert Into DirSheet(Cl,T,OPNO) Values('0','202601','101')",
                            "Insert Into Elnet(T,KNO,NA) Values('202601','0101','线')",
                            "Insert Into Elnet(T,KNO,NA) Values('202601','010101','台区一')",
                            "Insert Into Elnet(T,KNO,NA) Values('202601','010102','台区二')",
                            "Insert Into UserClass(KNO,NA) Values('01','居民')",
                            "Insert Into glBank(KNO,NA) Values('01','银行')", "Insert Into LLiDir(Dci) Values(0.9)",
                            "Insert Into Dnb(KNO,NA,ZL,XL,L0,L1) Values('01','DD862',6,1,5,20)",
                            "Insert Into ElPriceCl(KNO,NA) Values('01','居民照明')",
                            "Insert Into ElPriceCl(KNO,NA) Values('02','非居民')"})
      Exec(sql);
  }

  // A new customer that passes every check.
  static CUserSheet Valid(const std::string& ho = "000001", const std::string& ko = "0100101") {
    CUserSheet s;
    CUserInfoRec& r = s.m_rec;
    r.HO = ho, r.KO = ko, r.JO = ho, r.HA = "张三", r.ADR = "北街1号", r.WO = "010101", r.UO = "01";
    r.BNUM[0] = 1, r.BH[0][0][0] = "01", r.BH[0][0][1] = "1001";
    r.DJCL[0] = "01", r.DLPer[0] = 100;
    s.m_sEntryDate = "20260110", s.m_sEntryOpno = "101";
    return s;
  }
  // Enters a customer through the form's write; the refusal's text.
  std::string Enter(CUserSheet s) {
    SheetRefusal r;
    return s.InsertNewCustomer(r) ? "ok" : r.text;
  }
  void Allow(const std::string& table) { vy::test::DropYearFileTrigger(kYear, "refuse_" + table, table); }
  std::string Customers() { return Rows("UserInfo", "HO,BCl,BState,KO,JO,HA,MBO"); }
};
