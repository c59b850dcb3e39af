// The keyed statements of settlement take the index of their key on a year
// whose shape misleads a planner that has no statistics: many records a
// month, few a customer, almost all unsettled.
#include <gtest/gtest.h>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"
#include "tests/business/collection/SettleFixture.h"

namespace {

class PlanTest : public SettleTest {
 protected:
  void SetUp() override {
    SettleTest::SetUp();
    db().BeginTrans();
    vy::sql::BulkInsert d(db(), "DLDF", {"HO", "KO", "JO", "MT", "OPNO1", "OPNO2", "T2", "CCI", "DLDF"});
    vy::sql::BulkInsert p(db(), "DLDFPer", {"HO", "KO", "JO", "MT", "DJCL", "DF", "T2", "CCI"});
    vy::sql::BulkInsert y(db(), "YSBook", {"JO", "T", "HO", "MT", "Rn", "F", "MY"});
    for (int i = 0; i < 3000; ++i) {
      const std::string ho = Format("%08d", i), jo = "J" + ho.substr(1), ko = Format("11%03d%03d", i / 250, i % 250);
      for (const char* mt : {"202601", "202602"}) {
        int c = 0;
        for (const std::string& s : {ho, ko, jo, std::string(mt), std::string("101"), std::string(""),
                                     std::string(""), std::string("0")})
          d.SetText(c++, s);
        d.SetDouble(c++, 10);
        d.Add();
        c = 0;
        for (const std::string& s : {ho, ko, jo, std::string(mt), std::string("01")}) p.SetText(c++, s);
        p.SetDouble(c++, 10), p.SetText(c++, ""), p.SetText(c++, "0");
        p.Add();
      }
      int c = 0;
      for (const std::string& s : {jo, std::string("0102"), ho, std::string("202601")}) y.SetText(c++, s);
      y.SetInt(c++, i + 1), y.SetInt(c++, 1), y.SetDouble(c++, 5);
      y.Add();
    }
    d.Flush(), p.Flush(), y.Flush();
    db().CommitTrans();
    db().RefreshStatistics();
  }
  std::string Plan(const std::string& sql) { return db().engine()->Explain(sql); }
};

TEST_F(PlanTest, KeyedStatementsUseTheirKey) {
  struct Case {
    const char* sql;
    const char* index;
  } cases[] = {
      {"Update DLDF Set T2='20260320',OPNO2='101' Where HO='00000007' And MT='202601' And OPNO2=''", "DLDF1"},
      {"Select HO,MT From DLDF Where JO='J0000007' And T2='' Order By HO,MT", "DLDF3"},
      {"Update DLDFPer Set T2='20260320' Where HO='00000007' And MT='202601' And DJCL='01'", "DLDFPer1"},
      {"Select Count(*) From YSBook Where JO='J0000007'", "YSBook1"},
  };
  for (const Case& c : cases) EXPECT_NE(std::string::npos, Plan(c.sql).find(c.index)) << c.sql << "\n" << Plan(c.sql);
}

}  // namespace
