// A number converted to text, on each data source: a numeric keeps the
// decimals of its type ("12.50" from a Numeric(14,2) holding 12.5), an int
// too long for the text gives '*', a numeric too long is an error.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>

#include "platform/sqlserver/Connection.h"
#include "tests/support/DataSourceDb.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

namespace vy::sql::test {
namespace {

vy::test::PgServer* const kServer = vy::test::PgServer::Instance();

class NumericTextTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    kServer->AddDataSource("PG");
    db_ = vy::test::FreshOn(GetParam(), "dld00012005");
  }
  std::unique_ptr<Connection> Open(const std::string& db) { return vy::test::OpenOn(GetParam(), db); }
  // The first value of the first row, "<null>", or "ERR " and the error.
  std::string Text(const std::string& sql) {
    try {
      RecordSet rs(db_.get());
      rs.Open(sql);
      return rs.IsEOF() ? std::string("<eof>") : rs.IsNull(0) ? std::string("<null>") : rs.GetText(0);
    } catch (const SqlError& e) {
      return std::string("ERR ") + e.what();
    }
  }

  vy::test::ScopedDataDir dirs_;
  std::unique_ptr<Connection> db_;
};

TEST_P(NumericTextTest, ConvertAndCastToTextAsSqlServer) {
  db_->ExecuteSQL("Create Table N(k INT,a Numeric(14,2),i INT,f Float,z Numeric(14,2))");
  db_->ExecuteSQL("Insert Into N(k,a,i,f) Values(1,12.5,12,12.5)");
  db_->ExecuteSQL("Insert Into N(k,a,i,f) Values(2,-0.5,-3,-0.25)");
  db_->ExecuteSQL("Insert Into N(k,a,i,f) Values(3,123456789012.34,0,0)");
  const std::string overflow = "ERR Arithmetic overflow error converting numeric to data type varchar.";
  struct Case {
    int k;  // the row of N
    const char* expr;
    std::string text;
  } cases[] = {
      // a Numeric(14,2) column
      {1, "Convert(VarChar(20),a)", "12.50"},
      {1, "Convert(VarChar,a)", "12.50"},
      {1, "Convert(Char(8),a)", "12.50   "},
      {1, "Convert(Char,a)", "12.50" + std::string(25, ' ')},
      {1, "Cast(a As VarChar(20))", "12.50"},
      {1, "Cast(a As Char(6))", "12.50 "},
      {1, "Cast(a As Char(5))", "12.50"},
      {2, "Convert(VarChar(20),a)", "-0.50"},
      {3, "Convert(VarChar(20),a)", "123456789012.34"},
      {1, "Convert(VarChar(20),z)", "<null>"},
      // too short: an error for a numeric, '*' for an int
      {1, "Cast(a As Char(4))", overflow},
      {3, "Convert(VarChar(10),a)", overflow},
      {1, "Cast(1.5 As Char(2))", overflow},
      {1, "Cast(12345 As VarChar(4))", "*"},
      {1, "Convert(Char(1),i)", "*"},
      // literals keep their own decimals
      {1, "Convert(VarChar(20),12.50)", "12.50"},
      {1, "Convert(VarChar(20),12.5)", "12.5"},
      {1, "Convert(VarChar(20),-12.50)", "-12.50"},
      {1, "Convert(VarChar(20),Cast(2.675 As Numeric(14,2)))", "2.68"},
      // expressions of a numeric type: the scale SQL Server gives them
      {1, "Convert(VarChar(20),Sum(a))", "12.50"},
      {1, "Convert(VarChar(20),Max(a))", "12.50"},
      {1, "Convert(VarChar(20),IsNull(z,0))", "0.00"},
      {1, "Convert(VarChar(20),a*2)", "25.00"},
      {1, "Convert(VarChar(20),a+1)", "13.50"},
      {1, "Convert(VarChar(20),a-i)", "0.50"},
      {1, "Convert(VarChar(20),a*a)", "156.2500"},
      {1, "Convert(VarChar(20),a*1.005)", "12.56250"},
      {1, "Convert(VarChar(20),Case When k=1 Then a Else 0 End)", "12.50"},
      // int and float columns as they were
      {1, "Convert(VarChar(20),i)", "12"},
      {2, "Convert(VarChar(20),i)", "-3"},
      {1, "Convert(VarChar(20),f)", "12.5"},
      {2, "Convert(VarChar(20),f)", "-0.25"},
      // a float too long gives '*' as an int does, never some of its digits
      {1, "Convert(VarChar(3),f)", "*"},
      {2, "Convert(Char(4),f)", "*   "},
      // the text used further
      {1, "'x'+Convert(VarChar,a)", "x12.50"},
      {1, "Convert(VarChar,a)+'x'", "12.50x"},
      {1, "Len(Convert(VarChar(20),a))", "5"},
      {1, "Len(Convert(Char(10),a))", "5"},
      {1, "Case When Convert(VarChar(20),a)='12.50' Then 'y' Else 'n' End", "y"},
      {1, "Right(Convert(VarChar(20),a),3)", ".50"},
  };
  for (const Case& c : cases) {
    std::string sql = std::string("Select ") + c.expr + " From N Where k=" + std::to_string(c.k);
    EXPECT_EQ(Text(sql), c.text) << c.expr << " (row " << c.k << ")";
  }
  // in a condition and in the value written by an update
  EXPECT_EQ(Text("Select Count(*) From N Where Convert(VarChar(20),a)='12.50'"), "1");
  db_->ExecuteSQL("Create Table S(k INT,t VarChar(20))");
  db_->ExecuteSQL("Insert Into S(k,t) Select k,'A'+Convert(VarChar(20),a) From N Where k=2");
  EXPECT_EQ(Text("Select t From S"), "A-0.50");
  db_->ExecuteSQL("Update S Set t=Cast(IsNull((Select Sum(a) From N Where k<3),0) As VarChar(20))");
  EXPECT_EQ(Text("Select t From S"), "12.00");
  EXPECT_EQ(Text("Select 12.50"), "12.50");
  EXPECT_EQ(Text("Select 12.5"), "12.5");
  EXPECT_EQ(Text("Select -0.50"), "-0.50");
  EXPECT_EQ(Text("Select 1.5"), "1.5");
  EXPECT_EQ(Text("Select 1.50"), "1.50");
  EXPECT_EQ(Text("Select 12.50 As v Union All Select 1.25"), "12.50");
}

// A numeric written into a text column without a Convert is stored as
// SQL Server converts it: with its type's decimals.
TEST_P(NumericTextTest, NumericWrittenIntoTextColumnAsSqlServer) {
  db_->ExecuteSQL("Create Table N(k INT,a Numeric(14,2),i INT,f Float,z Numeric(14,2))");
  db_->ExecuteSQL("Insert Into N(k,a,i,f) Values(1,12.5,12,12.5)");
  db_->ExecuteSQL("Insert Into N(k,a,i,f) Values(2,-0.5,-3,-0.25)");
  db_->ExecuteSQL("Create Table T(k INT,a Numeric(14,2),z Numeric(14,2),t VarChar(20),c Char(8),s Char(4))");
  db_->ExecuteSQL("Create Table M(k INT,a Numeric(14,2))");
  db_->ExecuteSQL("Insert Into M(k,a) Values(2,12.5)");
  const std::string overflow = "ERR Arithmetic overflow error converting numeric to data type varchar.";
  const std::string intOverflow = "ERR Arithmetic overflow error converting expression to data type varchar.";
  struct Case {
    const char* sql;  // writes one value into column col of T
    const char* col;
    std::string text;
  } cases[] = {
      {"Update T Set t=a", "t", "12.50"},
      {"Update T Set c=a", "c", "12.50   "},
      {"Update T Set t=a*2", "t", "25.00"},
      {"Update T Set t=-a", "t", "-12.50"},
      {"Update T Set t=a+1", "t", "13.50"},
      {"Update T Set t=IsNull(z,0)", "t", "0.00"},
      {"Update T Set t=(Select Sum(a) From N)", "t", "12.00"},
      {"Update T Set t=Case When k=1 Then a Else 0 End", "t", "12.50"},
      {"Update T Set t=Cast(2.675 As Numeric(14,2))", "t", "2.68"},
      {"Update T Set t=12.50", "t", "12.50"},
      {"Update T Set t=12.5", "t", "12.5"},
      {"Update T Set t='12.5'", "t", "12.5"},
      {"Update T Set t=12", "t", "12"},
      {"Insert Into T(k,t) Values(2,12.50)", "t", "12.50"},
      {"Insert Into T(k,t) Values(2,12.5)", "t", "12.5"},
      {"Insert Into T(k,t) Values(2,-0.50)", "t", "-0.50"},
      {"Insert Into T(k,c) Values(2,12.50)", "c", "12.50   "},
      {"Insert Into T(k,t) Select k,a From N Where k=1", "t", "12.50"},
      {"Insert Into T(k,t) Select k,a From N Where k=2", "t", "-0.50"},
      {"Insert Into T(k,c) Select k,a From N Where k=1", "c", "12.50   "},
      {"Insert Into T(k,t) Select k,IsNull(z,0) From N Where k=1", "t", "0.00"},
      {"Insert Into T(k,t) Select k,a*i From N Where k=1", "t", "150.00"},
      {"Insert Into T(k,t) Select k,Sum(a) From N Group By k Having k=1", "t", "12.50"},
      {"Insert Into T(k,t) Select k,12.50 From N Where k=1", "t", "12.50"},
      {"Insert Into T(k,t) Select * From M", "t", "12.50"},
      {"Insert Into T(k,t) Select k,a From N Where k=1 Union All Select k,a From M Where 1=0", "t", "12.50"},
      // int and float as they were
      {"Insert Into T(k,t) Select k,i From N Where k=1", "t", "12"},
      {"Insert Into T(k,t) Select k,f From N Where k=1", "t", "12.5"},
      // too long for the column: an error for a numeric
      {"Update T Set s=a", "s", overflow},
      {"Insert Into T(k,s) Values(2,12.50)", "s", overflow},
      {"Insert Into T(k,s) Select k,a From N Where k=1", "s", overflow},
      {"Insert Into T(k,s) Values(2,1.5)", "s", "1.5 "},
      // an int too long: an overflow as well (a Cast gives '*')
      {"Insert Into T(k,s) Values(2,12345)", "s", intOverflow},
      {"Update T Set s=k*12345", "s", intOverflow},
      {"Insert Into T(k,s) Values(2,1234)", "s", "1234"},
      {"Insert Into T(k,s) Select k,i*10000 From N Where k=1", "s", intOverflow},
      {"Insert Into T(k,c) Select k,i From N Where k=2", "c", "-3      "},
  };
  for (const Case& c : cases) {
    db_->ExecuteSQL("Delete From T");
    db_->ExecuteSQL("Insert Into T(k,a) Values(1,12.5)");
    std::string got;
    try {
      db_->ExecuteSQL(c.sql);
      got = Text(std::string("Select ") + c.col + " From T Where " + c.col + " Is Not Null");
    } catch (const SqlError& e) {
      got = std::string("ERR ") + e.what();
    }
    EXPECT_EQ(got, c.text) << c.sql;
  }
}

// A year database made by an earlier build, without the layer's newer
// functions, gets them when a workstation opens it.
TEST(NumericTextOnServer, AnOlderYearDatabaseGetsTheLayersFunctionsWhenOpened) {
  vy::test::ScopedDataDir dirs;
  kServer->AddDataSource("PG");
  vy::test::FreshOn("PG", "dld00012004");
  const std::string conninfo = kServer->ConnInfo("dld00012004");
  PGconn* raw = PQconnectdb(conninfo.c_str());
  ASSERT_EQ(PQstatus(raw), CONNECTION_OK) << PQerrorMessage(raw);
  PQclear(PQexec(raw, "DROP FUNCTION ss_numchar(numeric,int,int,bool); DROP FUNCTION ss_layer_version()"));
  PGresult* gone = PQexec(raw, "SELECT count(*) FROM pg_proc WHERE proname IN ('ss_numchar','ss_layer_version')");
  EXPECT_STREQ(PQgetvalue(gone, 0, 0), "0");
  PQclear(gone);
  PQfinish(raw);

  auto db = vy::test::OpenOn("PG", "dld00012004");
  db->ExecuteSQL("Create Table N(a Numeric(14,2))");
  db->ExecuteSQL("Insert Into N(a) Values(12.5)");
  RecordSet rs(db.get());
  rs.Open("Select Convert(VarChar(20),a) From N");
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.GetText(0), "12.50");
}

INSTANTIATE_TEST_SUITE_P(DataSources, NumericTextTest, ::testing::Values("MQIS", "PG"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace vy::sql::test
