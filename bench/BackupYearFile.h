// The year file of the backup benchmarks: 100,000 customers in the
// customer register and twelve months of their charge records.
#pragma once
#include <string>

#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace vybench {

// Customer numbers run from 1 to this and are written in eight digits, the width of HO.
inline constexpr int kCustomers = 100000;
// The month goes into MT as two digits after 2026, so more than 12 would make months that do not
// exist.
inline constexpr int kMonths = 12;

// The business tables of the customer register and of the charges.
class BusinessTables : public CVyDataType {
 public:
  // Each table is looked for by itself and left as it is when present, so a repeated call changes
  // nothing.
  void CreateTables(CVyDatabase* db) override {
    if (!TableExists(db, "UserInfo"))
      db->ExecSQL(
          "CREATE TABLE UserInfo(BCl INT,HO Char(8),KO Char(12),JO Char(8),HA Char(20),ADR Char(30),MMAN Char(8),"
          "TELNO Char(20),WO Char(10),UO Char(4),DNFS Char(1),CCI Char(1),MBO Char(30),HGBZ Char(1),DLY00 INT,"
          "DLY01 INT,DLY10 INT,DLY11 INT,BNUM0 INT,BNUM1 INT,BH000 Char(4),BH001 Char(12),BH010 Char(4),"
          "BH011 Char(12),BH020 Char(4),BH021 Char(12),BH100 Char(4),BH101 Char(12),BH110 Char(4),BH111 Char(12),"
          "BH120 Char(4),BH121 Char(12),DJCL0 Char(2),DLPer0 INT,DJJPer0 INT,DJCL1 Char(2),DLPer1 INT,DJJPer1 INT,"
          "DJCL2 Char(2),DLPer2 INT,DJJPer2 INT,DJCL3 Char(2),DLPer3 INT,DJJPer3 INT,DJCL4 Char(2),DLPer4 INT,"
          "DJJPer4 INT,LLQH Char(1),LLLevel Numeric(7,3),DYA Numeric(14,3),DLRon Numeric(14,3),ZB INT,"
          "GDF Numeric(12,2),GDFNote Char(20),DFJS Char(1),TSBank Char(3),TSBankZH Char(20),BState Char(1),"
          "T0 Char(6),T1 Char(6))");
    if (!TableExists(db, "DLDF"))
      db->ExecSQL(
          "CREATE TABLE DLDF(HO Char(8),KO Char(12),JO Char(8),WO Char(10),UO Char(4),MT Char(6),OPNO0 Char(3),"
          "OPNO1 Char(3),OPNO2 Char(3),OPNO3 Char(3),OPNO4 Char(3),T0 Char(2),T1 Char(2),T2 Char(8),T3 Char(8),"
          "DL000 Numeric(14,3),DL001 Numeric(14,3),DL010 Numeric(14,3),DL011 Numeric(14,3),DL020 Numeric(14,3),"
          "DL021 Numeric(14,3),DL100 Numeric(14,3),DL101 Numeric(14,3),DL110 Numeric(14,3),DL111 Numeric(14,3),"
          "DL120 Numeric(14,3),DL121 Numeric(14,3),TZDL0 INT,FeDL0 INT,CuDL0 INT,ZBDL0 INT,BJDL0 INT,TZDL1 INT,"
          "FeDL1 INT,CuDL1 INT,ZBDL1 INT,BJDL1 INT,XSDL INT,JFDL INT,DJDL INT,DLDF Numeric(14,2),LL Numeric(14,2),"
          "LLDF Numeric(14,2),JBDF Numeric(14,2),DJDF Numeric(14,2),DYDL Numeric(14,2),QTDF Numeric(14,2),"
          "FPO Char(10),ZNO Char(10),YE Numeric(14,2),BC1 Numeric(14,2),BC2 Numeric(14,2),FL Numeric(4,2),"
          "SZN Numeric(14,2),ZN Numeric(14,2),CCI Char(1),BhDF Numeric(14,2))");
  }
};

// Fills both tables, which must exist already. The values come from the counters c and m with
// nothing random, so each run has the same rows and its timings can be compared with another's.
inline void Generate(CVyDatabase& db) {
  // One transaction holds all 1,300,000 inserts; without it each would be committed by itself.
  db.BeginTrans();
  for (int c = 0; c < kCustomers; ++c) {
    const std::string ho = vy::Format("%08d", c + 1);
    // Integer division makes the groups: 200 customers in a row share a KO and 50 share a WO. For
    // c = 12345, HO is 00012346, KO ends in 61, WO ends in 246 and BCl is 4.
    db.ExecSQL(vy::Format(
        "Insert Into UserInfo(BCl,HO,KO,JO,HA,ADR,MMAN,TELNO,WO,UO,BState,T0,DLY00,DLY01,BH000,BH001,DJCL0,DLPer0,"
        "LLLevel,DYA,GDF,T1) Values(%d,'%s','%012d','%s','用户%d','城南路%d号','张三','0571%07d','%010d','01','1',"
        "'202601',%d,%d,'DD86','%012d','01',100,0.4,10.5,12.34,'')",
        c % 7, ho.c_str(), c / 200, ho.c_str(), c, c % 999, c, c / 50, c % 1000, c % 5000, c));
    // These rows repeat the customer's HO, KO and WO, and only MT, T2 and DL010 change with m. For
    // c = 12345 and m = 3, MT is 202603, DL000 2345.5, DL001 2465.25, TZDL0 45 and DLDF 645.37.
    for (int m = 1; m <= kMonths; ++m)
      db.ExecSQL(vy::Format(
          "Insert Into DLDF(HO,KO,JO,WO,UO,MT,OPNO0,T0,T2,DL000,DL001,DL010,TZDL0,FeDL0,XSDL,JFDL,DLDF,LL,JBDF,"
          "YE,BC1,FL,CCI) Values('%s','%012d','','%010d','01','2026%02d','101','05','20260%d05',%d.5,%d.25,%d,%d,"
          "%d,%d,%d,%d.37,%d.1,15,0,%d.47,0.6,'0')",
          ho.c_str(), c / 200, c / 50, m, m % 10, c % 10000, c % 10000 + 120, m, c % 300, c % 7, c % 300,
          c % 300, c % 900, c % 17, c % 900));
  }
  // The rows are kept only from here on, so the file's size is worth measuring only after this
  // returns.
  db.CommitTrans();
}

}  // namespace vybench
