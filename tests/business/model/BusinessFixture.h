// A signed-in year file of 2026 with the business tables, and helpers that
// write customers, charge records and the year file before it.
#pragma once
#include <libpq-fe.h>

#include <memory>
#include <set>
#include <string>

#include "business/model/DlDfRec.h"
#include "business/model/DlParams.h"
#include "business/model/DlRecBase.h"
#include "business/model/DlSchema.h"
#include "common/TextUtil.h"
#include "common/VyDbRd.h"
#include "tests/forms/FormsFixture.h"

class BusinessTest : public FormsTest {
 protected:
  static constexpr const char* kPrevYear = "dld00012025";

  void SetUp() override {
    FormsTest::SetUp();
    DlRecParams().SetDefaultParams();
    CDlParams p;
    CreateBusinessTables(&db(), p);
    Messages().Clear();
  }
  void TearDown() override {
    prev_.reset();
    DlRecParams().SetDefaultParams();
    FormsTest::TearDown();
  }
  void Exec(const std::string& sql) { ASSERT_TRUE(db().ExecSQL(sql)) << sql; }
  std::string Str(const std::string& sql) { return GetSqlString(&db(), sql); }

  // The year file of 2025 of the same account set, open on prev().
  CVyDatabase& MakePreviousYear() {
    if (!prev_) {
      CreateYear(kPrevYear);
      prev_ = std::make_unique<CVyDatabase>();
      EXPECT_TRUE(prev_->OpenEx(Connect(kPrevYear)));
      CDlParams p;
      CreateBusinessTables(prev_.get(), p);
    }
    return *prev_;
  }

  // A customer version; cols/vals add further columns.
  void AddCustomer(const std::string& ho, const std::string& ko, int bcl, int state, const std::string& t0,
                   const std::string& t1 = "", const std::string& cols = "", const std::string& vals = "",
                   vy::sql::Connection* on = nullptr) {
    const std::string sql = vy::Format(
        "INSERT INTO UserInfo(BCl,HO,KO,JO,HA,UO,WO,BState,T0,T1,BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,HGBZ,LLQH,ZB%s) "
        "VALUES(%d,'%s','%s','%s','户%s','01','0101',"
        "'%d','%s','%s',1,1,0,5,0,100,'0','0',0%s)",
        cols.empty() ? "" : ("," + cols).c_str(), bcl, ho.c_str(), ko.c_str(), ho.c_str(), ho.c_str(), state,
        t0.c_str(), t1.c_str(), vals.empty() ? "" : ("," + vals).c_str());
    EXPECT_TRUE(ExecSqlOn(on ? on : &db(), sql)) << sql;
  }
  // A charge record with the end reading of active meter 0 (and reactive
  // meter 0) given.
  CDlDfRec AddCharge(const std::string& ho, const std::string& ko, const std::string& mt, double end0,
                     double end1 = 0, vy::sql::Connection* on = nullptr) {
    CDlDfRec r;
    r.HO = ho, r.KO = ko, r.JO = ho, r.MT = mt, r.UO = "01";
    r.DL[0][0][1] = end0;
    r.DL[1][0][1] = end1;
    r.T[0] = "15";
    EXPECT_TRUE(ExecSqlOn(on ? on : &db(), r.GetInsertSql()));
    return r;
  }

  // The rows of the columns in their order, "v|v|\n" per row.
  std::string Rows(const std::string& table, const std::string& cols) {
    int n = 1;
    for (char c : cols) n += c == ',';
    CVyDbRd rd(0, 0, n, &db());
    std::string out;
    EXPECT_TRUE(rd.OpenSql("SELECT " + cols + " FROM " + table + " ORDER BY " + cols));
    for (; !rd.IsEOF(); rd.MoveNext()) {
      for (int i = 0; i < n; ++i) out += TrimCharSet(rd.m_sValues[i], " ") + "|";
      out += "\n";
    }
    return out;
  }

  // Every index of the year file made by CREATE INDEX, with its table and
  // columns as the engine holds them.
  std::set<std::string> IndexDefinitions() {
    std::set<std::string> out;
    if (vy::test::OnServer()) {
      PGconn* c = PQconnectdb(vy::test::ServerConnInfo(db().GetDatabaseName()).c_str());
      PGresult* r = PQexec(c, "SELECT indexdef FROM pg_indexes WHERE schemaname='public'");
      EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
      for (int i = 0; i < PQntuples(r); ++i) out.insert(PQgetvalue(r, i, 0));
      PQclear(r);
      PQfinish(c);
      return out;
    }
    CVyDbRd rd(0, 0, 1, &db());
    EXPECT_TRUE(rd.OpenSql("Select sql From sqlite_master Where type='index' And sql Is Not Null"));
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) out.insert(rd.m_sValues[0]);
    return out;
  }

  std::unique_ptr<CVyDatabase> prev_;
};
