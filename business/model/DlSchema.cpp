/*
 * Builds the SQL that lays out a year database and decides at sign-in what an existing one still
 * lacks. CreateBusinessTables is the entry: it runs the full statement lists on a new database, or
 * loads the parameters and works through a chain of upgrade steps. Each step looks at the actual
 * tables and columns, not at a version number, so a repeated run does just what is still missing.
 * The charge tables are the long step, done in one transaction with a replaceable hook per record.
 * ColumnIndexes reads the same statement list back to find indexes that can be dropped and
 * rebuilt.
 */
#include "business/model/DlSchema.h"

#include <utility>

#include "business/model/DlDfRec.h"
#include "business/model/DlParams.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"

namespace {

// Starts as UpgradeDlDfParts, and SetUpgradeParts puts that back when handed an empty function, so
// the hook is never empty.
VyUpgradeParts& UpgradeHook() {
  static VyUpgradeParts hook = UpgradeDlDfParts;
  return hook;
}

const char* const kElnet = "CREATE TABLE Elnet(T Char(6),KNO Char(10),NA Char(30),ADR Char(40),SPE Char(4),RONL INT,"
                           "SCC Char(20),T0 Char(8))";
const char* const kElnetIndex = "CREATE INDEX Elnet ON Elnet(T,KNO)";
// The BJDL, UserPsd and UserRest statements are constants because both a new database and the
// upgrade steps in CreateBusinessTables run them; a change here reaches both, but not tables that
// already exist.
const char* const kBjdl = "CREATE TABLE BJDL(MT Char(6),HO Char(8),DL00 Numeric(14,3),DL01 Numeric(14,3),"
                          "DL02 Numeric(14,3),DL10 Numeric(14,3),DL11 Numeric(14,3),DL12 Numeric(14,3))";
const char* const kBjdlIndex = "CREATE INDEX BJDL ON BJDL(MT,HO)";
const char* const kUserPsd = "CREATE TABLE UserPsd(HO Char(8),Psd Char(10),T Char(8))";
const char* const kUserPsdIndex = "CREATE INDEX UserPsd ON UserPsd(HO)";
const char* const kUserRest = "CREATE TABLE UserRest(JO Char(8),DfRest Numeric(10,2))";
const char* const kUserRestIndex = "CREATE INDEX UserRest ON UserRest(JO)";

// The tariff-share columns are numbered from 0: shares = 2 adds DJCL0, DLPer0, DJJPer0, DJCL1,
// DLPer1 and DJJPer1. The count is thus fixed in the table when it is created, and a later change
// of integer parameter 0 does not alter these columns by itself.
std::string UserInfoStatement(int shares) {
  std::string s =
      "CREATE TABLE UserInfo(BCl INT,HO Char(8),KO Char(12),JO Char(8),HA Char(20),ADR Char(30),MMAN Char(8),"
      "TELNO Char(20),WO Char(10),UO Char(4),DNFS Char(1),CCI Char(1),MBO Char(30),HGBZ Char(1),"
      "DLY00 INT,DLY01 INT,DLY10 INT,DLY11 INT,BNUM0 INT,BNUM1 INT,"
      "BH000 Char(4),BH001 Char(12),BH010 Char(4),BH011 Char(12),BH020 Char(4),BH021 Char(12),"
      "BH100 Char(4),BH101 Char(12),BH110 Char(4),BH111 Char(12),BH120 Char(4),BH121 Char(12)";
  for (int n = 0; n < shares; ++n) s += vy::Format(",DJCL%d Char(2),DLPer%d INT,DJJPer%d INT", n, n, n);
  s += ",LLQH Char(1),LLLevel Numeric(7,3),DYA Numeric(14,3),DLRon Numeric(14,3),ZB INT,GDF Numeric(12,2),"
       "GDFNote Char(20),DFJS Char(1),TSBank Char(3),TSBankZH Char(20),BState Char(1),T0 Char(6),T1 Char(6))";
  return s;
}

std::string DldfStatement() {
  std::string s =
      "CREATE TABLE DLDF(HO Char(8),KO Char(12),JO Char(8),WO Char(10),UO Char(4),MT Char(6),"
      "OPNO0 Char(3),OPNO1 Char(3),OPNO2 Char(3),OPNO3 Char(3),OPNO4 Char(3),T0 Char(2),T1 Char(2),"
      "T2 Char(8),T3 Char(8)";
  // DLijk: kind (active, reactive), meter 0 to 2, start or end reading.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 2; ++k) s += vy::Format(",DL%d%d%d Numeric(14,3)", i, j, k);
  s += ",TZDL0 INT,FeDL0 INT,CuDL0 INT,ZBDL0 INT,BJDL0 INT,TZDL1 INT,FeDL1 INT,CuDL1 INT,ZBDL1 INT,BJDL1 INT,"
       "XSDL INT,JFDL INT,DJDL INT,DLDF Numeric(14,2),LL Numeric(14,2),LLDF Numeric(14,2),JBDF Numeric(14,2),"
       "DJDF Numeric(14,2),DYDL Numeric(14,2),QTDF Numeric(14,2),FPO Char(10),ZNO Char(10),YE Numeric(14,2),"
       "BC1 Numeric(14,2),BC2 Numeric(14,2),FL Numeric(4,2),SZN Numeric(14,2),ZN Numeric(14,2),CCI Char(1),"
       "BhDF Numeric(14,2))";
  return s;
}

void RunAll(vy::sql::Connection* db, const std::vector<std::string>& statements) {
  for (const std::string& sql : statements) ExecSqlOn(db, sql);
}

}  // namespace

void SetUpgradeParts(VyUpgradeParts upgrade) {
  UpgradeHook() = upgrade ? std::move(upgrade) : VyUpgradeParts(UpgradeDlDfParts);
}
const VyUpgradeParts& GetUpgradeParts() { return UpgradeHook(); }

// A table must come before its indexes, as the statements run in list order. ColumnIndexes parses
// this list with case-sensitive matching, so a single-column index it should find must be written
// exactly as "CREATE INDEX name ON table(column)". A column or table added here also needs a step
// in CreateBusinessTables, or older databases go without it.
std::vector<std::string> BusinessTableStatements(int shares) {
  std::vector<std::string> s = {
      kElnet,
      kElnetIndex,
      "CREATE TABLE Depart(KNO Char(4),NA Char(20),ADR Char(40))",
      "CREATE TABLE UserClass(KNO Char(4),NA Char(30))",
      "CREATE TABLE KBook(KNO Char(10),NA Char(40))",
      "CREATE TABLE glBank(KNO Char(3),NA Char(30),ADR Char(40),TELNO Char(20))",
      "CREATE TABLE DirSheet(Cl Char(1),T Char(6),OPNO Char(3))",
      "CREATE Index DirSheet On DirSheet(Cl,T)",
      "CREATE TABLE ElPriceCl(KNO Char(2),NA Char(20))",
      "CREATE TABLE ElPrice(T Char(6),KNO Char(2),CL Char(1),PRI Char(100))",
      "CREATE TABLE LLiDir(Dci Numeric(7,3))",
      "CREATE TABLE LLiPercent(T Char(6),Dci Numeric(7,3),LLi Numeric(8,4),Perc Numeric(7,3))",
      "CREATE TABLE Byq(KNO Char(4),NA Char(10))",
      "CREATE TABLE Bh1(T Char(6),RN INT,RL INT,FeDl0 INT,FeDl1 INT,CuDl0 Numeric(7,4),CuDl1 Numeric(7,4))",
      "CREATE TABLE Bh2(T Char(6),RL INT,CuDl0 Numeric(7,4),CuDl1 Numeric(7,4))",
      "CREATE TABLE Dnb(KNO Char(4),NA Char(10),ZL INT,XL INT,L0 INT,L1 INT)",
      "CREATE TABLE DnbDl(T Char(6),KNO Char(4),Dl INT)",
      UserInfoStatement(shares),
  };
  for (int i = 1; i <= 5; ++i) {
    static const char* const kCols[] = {"HO", "KO", "JO", "WO", "UO"};
    s.push_back(vy::Format("CREATE INDEX UserInfo%d ON UserInfo(%s)", i, kCols[i - 1]));
  }
  s.push_back("CREATE TABLE TXInfo(BCl INT,HO Char(8),T Char(8),CL Char(1),OPNO Char(3))");
  s.push_back("CREATE INDEX TXInfo ON TXInfo(HO)");
  s.push_back(DldfStatement());
  static const char* const kDldfCols[] = {"HO", "KO", "JO", "WO", "UO", "MT", "T2"};
  for (int i = 1; i <= 7; ++i) s.push_back(vy::Format("CREATE INDEX DLDF%d ON DLDF(%s)", i, kDldfCols[i - 1]));
  s.push_back(
      "CREATE TABLE DLDFPer(HO Char(8),KO Char(12),JO Char(8),WO Char(10),UO Char(4),MT Char(6),DJCL Char(2),"
      "DL INT,DF Numeric(14,2),DJDL INT,DJDF Numeric(14,2),CCI Char(1),T2 Char(8),LLDF Numeric(14,2),"
      "JBDF Numeric(14,2),DYDL Numeric(14,2),QTDF Numeric(14,2),BhDL INT,BhDF Numeric(14,2),SZN Numeric(14,2),"
      "ZN Numeric(14,2),YE Numeric(14,2),BC1 Numeric(14,2),BC2 Numeric(14,2))");
  // Uses the first five names of kDldfCols, HO to UO; MT and T2 get no index on this table.
  for (int i = 1; i <= 5; ++i) s.push_back(vy::Format("CREATE INDEX DLDFPer%d ON DLDFPer(%s)", i, kDldfCols[i - 1]));
  s.push_back(
      "CREATE TABLE CBBook(MT Char(2),BKO Char(10),CB Char(3),CDT Char(2),LR Char(3),LDT Char(2),SH Char(3),"
      "SDT Char(2),JF Char(3),JDT Char(2))");
  s.push_back("CREATE INDEX CBBook ON CBBook(MT)");
  s.push_back(
      "CREATE TABLE YSBook(JO Char(8),T Char(4),FPO Char(10),HO Char(8),MT Char(6),Rn INT,F INT,MY Numeric(14,2),"
      "OPNO0 Char(3),OPNO1 Char(3))");
  s.push_back("CREATE INDEX YSBook1 ON YSBook(JO)");
  s.push_back("CREATE INDEX YSBook2 ON YSBook(HO)");
  s.push_back("CREATE INDEX YSBook3 ON YSBook(T)");
  // An entry is named by its day and serial: two workstations can never
  // both write one serial.
  s.push_back("CREATE UNIQUE INDEX YSBook4 ON YSBook(T,Rn)");
  for (const char* t : {kBjdl, kBjdlIndex, kUserPsd, kUserPsdIndex, kUserRest, kUserRestIndex}) s.push_back(t);
  return s;
}

// Tables 0 to 2 take the plain statistical items and table 3 the per-tariff-class form, both
// without the meter quantities. Columns are named after the item numbers, so item 12 would be v12
// as INT and item 70 would be v70 as Numeric(14,2). Changing the numbers in GetStatItems changes
// this layout, while tables already created keep theirs.
std::vector<std::string> SummaryTableStatements() {
  std::vector<std::string> s;
  for (int n = 0; n <= 3; ++n) {
    std::vector<std::string> names, exprs;
    std::vector<int> numbers;
    CDlParams::GetStatItems(true, n == 3, names, numbers, exprs);
    // KNO holds a code of any length the code parameters allow.
    std::string sql = vy::Format("Create Table Dlrpt%d(KO Char(7),KNO Char(10),MT Char(8),T2 Char(6)", n);
    for (int item : numbers) sql += vy::Format(",v%d %s", item, item < 70 ? "INT" : "Numeric(14,2)");
    sql += ")";
    s.push_back(sql);
    s.push_back(vy::Format("Create Index Dlrpt%d On Dlrpt%d(KNO,MT,T2)", n, n));
  }
  // Dlco stands last, and CreateBusinessTables takes its presence as the sign that the summary
  // tables exist.
  s.push_back("CREATE TABLE Dlco(KNO Char(4),NA Char(20))");
  return s;
}

// For table "DLDF" and column "KO" this yields the drop "Drop Index DLDF.DLDF2" and the create
// statement unchanged. Names are compared case-sensitively, so they must be spelled as in the
// statement list.
std::vector<ColumnIndex> ColumnIndexes(const std::string& table, const std::vector<std::string>& columns) {
  std::vector<ColumnIndex> out;
  const std::string head = "CREATE INDEX ";
  // Zero shares will do, since the share columns of UserInfo have no bearing on the indexes.
  for (const std::string& sql : BusinessTableStatements(0)) {
    // The opening bracket in the search keeps DLDF from also matching DLDFPer. Unique indexes fail
    // the head test and are left out.
    const size_t on = sql.find(" ON " + table + "(");
    if (sql.compare(0, head.size(), head) != 0 || on == std::string::npos || sql.back() != ')') continue;
    const size_t open = on + 4 + table.size() + 1;
    // For an index over several columns this is the whole list, such as "MT,HO", which equals no
    // single column name and so drops out.
    const std::string column = sql.substr(open, sql.size() - open - 1);
    for (const std::string& c : columns)
      if (c == column) out.push_back({"Drop Index " + table + "." + sql.substr(head.size(), on - head.size()), sql});
  }
  return out;
}

void CreateSummaryTables(vy::sql::Connection* db) { RunAll(db, SummaryTableStatements()); }

bool UpgradeChargeTables(vy::sql::Connection* db) {
  const VyUpgradeParts& upgrade = UpgradeHook();
  if (!db || !upgrade) return false;
  // Inside a caller's transaction nothing is begun, committed or rolled back here; a false result
  // tells the caller to do it.
  const bool own = !db->InTransaction();
  if (own && !db->BeginTrans()) return false;
  bool ok = ExecSqlOn(db, "Alter Table DlDf Add BhDF Numeric(14,2)") &&
            ExecSqlOn(db, std::string("Alter Table DlDfPer Add CCI Char(1),T2 Char(8),LLDF Numeric(14,2),") +
                              "JBDF Numeric(14,2),DYDL Numeric(14,2),QTDF Numeric(14,2)," +
                              "BhDL INT,BhDF Numeric(14,2),SZN Numeric(14,2),ZN Numeric(14,2)," +
                              "YE Numeric(14,2),BC1 Numeric(14,2),BC2 Numeric(14,2)");
  if (ok) {
    // All month and user keys are collected and the reader closed before the first record is
    // upgraded, so no record set of this function is open on db while the hook works. The first
    // failure ends the loop and fails the whole upgrade.
    std::vector<std::pair<std::string, std::string>> pairs;
    CVyDbRd rd(0, 0, 2, db);
    ok = rd.OpenSql("Select MT,HO From DlDf");
    for (; ok && rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) pairs.emplace_back(rd.m_sValues[0], rd.m_sValues[1]);
    rd.Close();
    for (size_t i = 0; ok && i < pairs.size(); ++i) ok = upgrade(db, pairs[i].first, pairs[i].second);
  }
  if (!own) return ok;
  // A commit that fails falls through to the rollback, just like a failed statement.
  if (ok && db->CommitTrans()) return true;
  db->Rollback();
  return false;
}

void CreateBusinessTables(vy::sql::Connection* db, CDlParams& params,
                          const std::function<bool(const std::function<bool()>&)>& busy) {
  if (!db) return;
  // UserClass marks a database that has been set up. The share count comes from params as handed
  // in, since nothing is loaded on this path. The return skips the upgrade steps because the
  // creation statements already hold the current layout.
  if (!TableExists(db, "UserClass")) {
    RunAll(db, BusinessTableStatements(params.m_nParams[0]));
    CreateSummaryTables(db);
    return;
  }
  // Another year file signed in before must not leave its values behind.
  params.SetDefaultParams();
  params.LoadParams(db);
  if (!ColumnExists(db, "BH1", "RN")) {
    ExecSqlOn(db, "Alter Table BH1 Add RN INT");
    // Existing rows hold NULL in a newly added column, so they are set to 0.
    ExecSqlOn(db, "Update BH1 Set RN=0");
  }
  if (!TableExists(db, "BJDL")) {
    ExecSqlOn(db, "Delete From SysCsTab Where Cs=9132");
    ExecSqlOn(db, kBjdl);
    ExecSqlOn(db, kBjdlIndex);
  }
  // BhDL is added inside the upgrade's transaction, so finding it means the upgrade was committed.
  // busy receives the work as a callback and has to call it for the upgrade to happen.
  if (!ColumnExists(db, "DlDfPer", "BhDL") && GetUpgradeParts()) {
    if (busy)
      busy([db] { return UpgradeChargeTables(db); });
    else
      UpgradeChargeTables(db);
  }
  if (!TableExists(db, "UserPsd")) {
    ExecSqlOn(db, kUserPsd);
    ExecSqlOn(db, kUserPsdIndex);
  }
  if (!TableExists(db, "UserRest")) {
    ExecSqlOn(db, kUserRest);
    ExecSqlOn(db, kUserRestIndex);
  }
  // The presence of VyReportSQL stands for all four report tables, which are dropped together.
  if (TableExists(db, "VyReportSQL"))
    for (const char* t : {"VyReportSQL", "VyReport", "VyReport0", "VyReport1"})
      ExecSqlOn(db, std::string("Drop TABLE ") + t);
  if (TableExists(db, "DlMonth")) ExecSqlOn(db, "Drop TABLE DlMonth");
  if (!TableExists(db, "Dlco")) CreateSummaryTables(db);
  // Once XL exists this block is passed over, so the message does not come back at later sign-ins.
  if (!ColumnExists(db, "Dnb", "XL")) {
    ExecSqlOn(db, "Alter Table Dnb Add XL INT");
    ExecSqlOn(db, "Update Dnb Set XL=0");
    vy::ui::Info("请使用数据备份法升级数据！");
  }
}
