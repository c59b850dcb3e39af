// A signed-in year file of 2026 with the month's tariff, loss and
// adjustment sheets, and helpers that write customers of a card book with
// their readings of March.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "business/billing/Billing.h"
#include "business/billing/CBBookRec.h"
#include "business/billing/ChargeTables.h"
#include "business/model/UserInfoRec.h"
#include "tests/business/model/BusinessFixture.h"

// The parameters every billing test and child process runs with: customer
// numbers of eight digits, parameter 14 at 200, 2.5 per kVA.
inline void SetBillingParams() {
  CDlParams& p = DlRecParams();
  p.SetDefaultParams();
  p.m_nParams[6] = 8;
  p.m_nParams[14] = 200;
  p.m_dParams[1] = 2.5;
}

class BillingTest : public BusinessTest {
 protected:
  static constexpr const char* kMonth = "202603";
  static constexpr const char* kBook = "1100101";

  void SetUp() override {
    BusinessTest::SetUp();
    SetBillingParams();
  }

  // The sheets of 202601 (valid in March): tariffs 01 single 0.52 and 02
  // segmented, Bh1 by rating and capacity, the 0.90 adjustment band.
  void MakeSheets() {
    for (int cl : {1, 2, 3})
      Exec(vy::Format("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('%d','202601','101')", cl));
    Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('01','居民')");
    Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('02','工业')");
    Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','01','0','0.52')");
    Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','02','1','0,500,0.40,0.60')");
    Exec("INSERT INTO Bh1(T,RN,RL,FeDl0,FeDl1,CuDl0,CuDl1) VALUES('202601',0,50,100,300,2,6)");
    Exec("INSERT INTO Bh1(T,RN,RL,FeDl0,FeDl1,CuDl0,CuDl1) VALUES('202601',0,100,150,400,1.5,5)");
    Exec("INSERT INTO Bh1(T,RN,RL,FeDl0,FeDl1,CuDl0,CuDl1) VALUES('202601',1,200,120,320,2.5,4)");
    Exec("INSERT INTO LLiPercent(T,Dci,LLi,Perc) VALUES('202601',0.90,0.80,2.5)");
    Exec("INSERT INTO LLiPercent(T,Dci,LLi,Perc) VALUES('202601',0.90,0.85,1)");
    Exec("INSERT INTO LLiPercent(T,Dci,LLi,Perc) VALUES('202601',0.90,0.90,-0.5)");
  }

  // An audited customer of March with the columns set given ("A=1,B='x'").
  // A column of set takes the place of its default (a server refuses a
  // column set twice).
  void Customer(const std::string& ho, const std::string& set, const std::string& ko = kBook) {
    AddCustomer(ho, ko, 0, 1, "202601");
    std::string all;
    for (const char* d : {"DNFS='0'", "CCI='0'", "DLRon=0", "GDF=0", "LLLevel=0", "GDFNote=''", "MBO=''",
                          "DJCL0='01'", "DLPer0=100", "DJJPer0=100", "DJCL1=''", "DLPer1=0", "DJJPer1=0", "DJCL2=''",
                          "DLPer2=0", "DJJPer2=0", "DJCL3=''", "DLPer3=0", "DJJPer3=0", "DJCL4=''", "DLPer4=0",
                          "DJJPer4=0"}) {
      const std::string column(d, std::strchr(d, '=') + 1);
      if (("," + set).find("," + column) == std::string::npos) all += std::string(all.empty() ? "" : ",") + d;
    }
    if (!set.empty()) all += (all.empty() ? "" : ",") + set;
    Exec("UPDATE UserInfo SET " + all + " WHERE HO='" + ho + "'");
  }
  // Its record of March with the readings of meter 0 of both kinds.
  void Readings(const std::string& ho, double a0, double a1, double r0 = 0, double r1 = 0,
                const std::string& ko = kBook) {
    AddCharge(ho, ko, kMonth, a1, r1);
    Exec(vy::Format("UPDATE DLDF SET DL000=%.3f,DL100=%.3f WHERE HO='%s' AND MT='%s'", a0, r0, ho.c_str(), kMonth));
  }
  // The status row of the book in March, audited (and computed by jf).
  void BookRow(const std::string& book = kBook, const std::string& sh = "101", const std::string& jf = "") {
    CCBBookRec b;
    b.MT = "03", b.BKO = book, b.CB = "101", b.CDT = "05", b.LR = "101", b.LDT = "06", b.SH = sh,
    b.SDT = sh.empty() ? "" : "07", b.JF = jf, b.JDT = jf.empty() ? "" : "20";
    ASSERT_TRUE(b.Save());
  }

  // A book of n customers of every kind: per ten a main meter with three
  // sub-meters (one counted "-"), one taking the main meter's power
  // factor, fixed rates and prices, two tariff shares.
  void MakeLargeBook(int n, const std::string& book = kBook) {
    MakeSheets();
    std::string main;
    for (int i = 0; i < n; ++i) {
      const std::string ho = vy::Format("%s%05d", book.substr(book.size() - 3).c_str(), i);
      std::string set = "DJCL1='02',DLPer0=50,DLPer1=50,DJJPer1=50,DLRon=50,GDF=2";
      switch (i % 10) {
        case 0: set += ",CCI='2',LLQH='1',LLLevel=0.9,ZB=250", main = ho; break;
        case 1: case 2: set += ",CCI='1',MBO='" + main + "'"; break;
        case 3: set += ",CCI='1',MBO='00000000-" + main + "'"; break;
        case 4: set += ",LLQH='3',MBO='" + main + "'"; break;
        case 5: set += ",LLQH='2',LLLevel=1.5"; break;
        case 6: set += ",LLQH='4',LLLevel=0.01"; break;
        default: set += ",LLQH='1',LLLevel=0.9"; break;
      }
      Customer(ho, set, book);
      Readings(ho, 100 + i, 400 + 7 * i, 20, 60 + i, book);
    }
    BookRow(book);
  }

  std::string Jf(const std::string& book = kBook) {
    return Str("Select JF From CBBook Where BKO='" + book + "'");
  }

  CDlDfRec Record(const std::string& ho) {
    CDlDfRec r;
    r.HO = ho, r.MT = kMonth;
    EXPECT_TRUE(r.Load()) << ho;
    return r;
  }
  // Computes the stored record of the customer as the window does.
  DlComputeResult Compute(const std::string& ho, bool ask = false) {
    CDlDfRec r = Record(ho);
    CUserInfoRec u;
    u.Reset();
    EXPECT_TRUE(u.LoadForMonth(kMonth, ho));
    CDlChargeTables t;
    CDlDfRec::LoadChargeTables(kMonth, t);
    return r.ComputeCustomerMonth(u, t, ask, false);
  }

  // The parts held in tables by one bulk write, and statements one by one
  // after it, in one transaction.
  void WriteHeldPartsAndStatements(CDlChargeTables& tables, const std::vector<std::string>& statements) {
    ASSERT_TRUE(db().BeginTrans());
    ASSERT_TRUE(FlushParts(tables));
    for (const std::string& sql : statements) Exec(sql);
    ASSERT_TRUE(db().CommitTrans());
  }

  // The amounts of the parts whose customer number begins with first, in
  // the order of the numbers, each as the bits of its double.
  std::vector<std::string> PartAmountBits(char first) {
    std::vector<std::string> rows;
    CVyDbRd rd(0, 12, 0, &db());
    EXPECT_TRUE(rd.OpenSql(std::string("Select JBDF,DF,LLDF,DJDF,DYDL,QTDF,BhDF,ZN,SZN,YE,BC1,BC2 From DLDFPer ") +
                           "Where HO Like '" + first + "%' Order By HO"));
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      std::string bits;
      for (double d : rd.m_dValues) bits += vy::Format("%a ", d);
      rows.push_back(bits);
    }
    return rows;
  }

  // What a book computation may change: the records, parts and stamps.
  std::string State() {
    return Rows("DLDF",
                "HO,MT,OPNO1,T1,FeDL0,CuDL0,FeDL1,CuDL1,ZBDL0,ZBDL1,BJDL0,BJDL1,JFDL,DJDL,DLDF,LL,LLDF,JBDF,DJDF,"
                "DYDL,QTDF,BhDF,OPNO2") +
           Rows("DLDFPer", "HO,MT,DJCL,DL,DJDL,BhDL,JBDF,DF,LLDF,DJDF,DYDL,QTDF,BhDF,YE,BC1,BC2") +
           Rows("CBBook", "MT,BKO,SH,JF,JDT");
  }
};
