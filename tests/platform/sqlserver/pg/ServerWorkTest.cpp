// What the server does for a statement beside its rows: the collation's
// keys of the statement's own texts, counts that only ask whether a row
// exists, and grouping statements run again with other values. The rows
// are the embedded engine's on each data source.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"
#include "platform/text/Gbk.h"
#include "tests/support/DataSourceDb.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

namespace vy::sql::test {
namespace {

vy::test::PgServer* const kServer = vy::test::PgServer::Instance();
constexpr const char* kDb = "dld00012008";

class ServerWorkTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    kServer->AddDataSource("PG");
    db_ = vy::test::FreshOn(GetParam(), kDb);
  }
  std::unique_ptr<Connection> Open(const std::string& db) { return vy::test::OpenOn(GetParam(), db); }
  bool Pg() const { return GetParam() == std::string("PG"); }
  void Exec(const std::string& sql) { db_->ExecuteSQL(sql); }
  std::string Rows(const std::string& sql) {
    RecordSet rs(db_.get());
    rs.Open(sql);
    std::string out;
    for (; !rs.IsEOF(); rs.MoveNext()) {
      if (!out.empty()) out += " ";
      for (int c = 0; c < rs.GetColumnCount(); ++c) out += (c ? "|" : "") + vy::TrimRight(rs.GetText(c));
    }
    return out;
  }
  // Each statement's rows (prefix + case + suffix), on each of its first
  // seven runs: the server plans a prepared statement anew at first, then
  // may keep a generic plan.
  void ExpectRowsOnEveryPlan(const std::string& prefix, const std::vector<std::pair<const char*, const char*>>& cases,
                             const std::string& suffix = "") {
    for (int pass = 0; pass < 7; ++pass)
      for (const auto& [sql, expected] : cases) {
        SCOPED_TRACE(sql);
        std::string rows;
        EXPECT_NO_THROW(rows = Rows(prefix + sql + suffix));
        EXPECT_EQ(rows, expected);
      }
  }
  // T: 20 rows of k1 (c x and y in turn), 5 of k2 (c y), one of nullc with
  // c NULL, and 4,000 others; each row's n is its number.
  void FillT() {
    Exec("CREATE TABLE T(s CHAR(8), c CHAR(2), n INT)");
    Exec("CREATE INDEX T1 ON T(s)");
    Exec("CREATE TABLE E(s CHAR(8))");
    db_->BeginTrans();
    {
      BulkInsert b(*db_, "T", {"s", "c", "n"});
      for (int i = 0; i < 4026; ++i) {
        const std::string s = i < 20 ? "k1" : i < 25 ? "k2" : i == 25 ? "nullc" : vy::Format("o%05d", i);
        b.SetText(0, s);
        if (i == 25) b.SetNull(1);
        else b.SetText(1, i < 20 && i % 2 == 0 ? "x" : "y");
        b.SetInt(2, i);
        b.Add();
      }
      b.Flush();
    }
    db_->CommitTrans();
    db_->RefreshStatistics();
  }
  // A raw session of the server's database.
  PGconn* Raw() {
    std::string conninfo = kServer->Uri();
    const char* keys[] = {"dbname", "dbname", "user", nullptr};
    const char* vals[] = {conninfo.c_str(), kDb, "postgres", nullptr};
    PGconn* raw = PQconnectdbParams(keys, vals, 1);
    EXPECT_EQ(PQstatus(raw), CONNECTION_OK) << PQerrorMessage(raw);
    return raw;
  }
  static std::string Value(PGconn* c, const char* sql) {
    PGresult* r = PQexec(c, sql);
    std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "?";
    PQclear(r);
    return v;
  }

  // The connection again, in a session that counts its calls of the key
  // function.
  void CountKeyCalls(PGconn* raw) {
    PQclear(PQexec(raw, (std::string("ALTER DATABASE ") + kDb + " SET track_functions = 'pl'").c_str()));
    db_ = Open(kDb);
  }
  // Ends that session and gives its calls once they reach the server's
  // statistics; stops counting and closes raw.
  std::string KeyCallsOfTheSession(PGconn* raw) {
    db_.reset();
    std::string calls;
    for (int t = 0; t < 100; ++t) {
      PQclear(PQexec(raw, "SELECT pg_stat_clear_snapshot()"));
      calls = Value(raw, (std::string("SELECT count(*) FROM pg_stat_activity WHERE datname='") + kDb +
                          "' AND pid<>pg_backend_pid()").c_str()) == "0"
                  ? Value(raw, "SELECT coalesce(sum(calls),0) FROM pg_stat_user_functions WHERE funcname='ss_key'")
                  : "";
      if (!calls.empty() && calls != "0") break;
      usleep(100000);
    }
    PQclear(PQexec(raw, (std::string("ALTER DATABASE ") + kDb + " RESET track_functions").c_str()));
    PQfinish(raw);
    return calls;
  }

  vy::test::ScopedDataDir dirs_;
  std::unique_ptr<Connection> db_;
};

// A text literal compared in the collation finds what the column holds:
// case and trailing blanks aside, and a Chinese character whose second
// byte is a capital letter is no other character.
TEST_P(ServerWorkTest, LiteralsMeetTheColumnsKeys) {
  Exec("CREATE TABLE K(s CHAR(6), n INT)");
  Exec("CREATE INDEX K1 ON K(s)");
  Exec("Insert Into K(s,n) Values('Ab',1)");
  Exec("Insert Into K(s,n) Values('丄',2)");  // GBK 81 41
  Exec("Insert Into K(s,n) Values('乤',3)");  // GBK 81 61
  Exec("Insert Into K(s,n) Values('张三',4)");
  Exec("Insert Into K(s,n) Values('',5)");
  Exec("Insert Into K(n) Values(6)");
  ExpectRowsOnEveryPlan("Select n From K Where ", {
      {"s='aB  '", "1"},
      {"s='丄'", "2"},
      {"s='乤'", "3"},
      {"'乤'=s", "3"},
      {"s In ('丄','张三 ')", "2 4"},
      {"s=''", "5"},
      {"s=' '", "5"},
      {"s<>''", "1 2 3 4"},
      {"s Between '丄' And '乤'", "2 3"},
      {"s>'张'", "4"},
      {"s<'丄'", "1 5"},
      {"(Case s When '乤' Then 1 When 'AB' Then 1 Else 0 End)=1", "1 3"},
  }, " Order By n");
}

// Count(*) compared with 0 asks whether a row exists: the same truth for
// an empty table, rows with NULL, correlated and guarded statements.
TEST_P(ServerWorkTest, CountsComparedWithZeroAskWhetherARowExists) {
  FillT();
  ExpectRowsOnEveryPlan("Select Count(*) From T Where s='k1' And ", {
      {"0=(Select Count(*) From E)", "20"},
      {"(Select Count(*) From E)=0", "20"},
      {"0<>(Select Count(*) From E)", "0"},
      {"0=(Select Count(*) From T Where s='none')", "20"},
      {"0=(Select Count(*) From T Where s='k1')", "0"},
      {"0=(Select Count(*) From T Where s='nullc' And c<>'q')", "20"},
      {"0=(Select Count(*) From T Where s='nullc' And c Is Null)", "0"},
      {"0<(Select Count(*) From T Where s='k2')", "20"},
      {"(Select Count(*) From T Where s='k2')>0", "20"},
      {"(Select Count(*) From T Where s='k2')<>0", "20"},
      {"0!=(Select Count(*) From T Where s='none')", "0"},
      {"Not 0=(Select Count(*) From T Where s='k2')", "20"},
      {"1=(Select Count(*) From T Where s='nullc')", "20"},
      {"0=(Select Count(n) From T Where s='nullc' And c Is Null)", "0"},
      {"0>=(Select Count(*) From T Where s='k2')", "0"},
      {"0=(Select Count(*) From T B Where B.s=T.s And B.c='q')", "20"},
      {"0=(Select Count(*) From T B Where B.s=T.s And B.n=T.n+1)", "1"},
  });
  // A record written only while none of its rows is settled.
  for (const char* c : {"z", "x"}) {
    Exec(std::string("Update T Set n=n+1 Where s='k1' And 0=(Select Count(*) From T Where s='k1' And c='") + c + "')");
    EXPECT_EQ(db_->GetRowCount(), c[0] == 'z' ? 20 : 0) << c;
  }
  EXPECT_EQ(Rows("Select Sum(n) From T Where s='k1'"), "210");
  if (!Pg()) return;
  std::string plan = db_->engine()->Explain("Update T Set n=1 Where s='k1' And 0=(Select Count(*) From T Where s='k1' And c='x')");
  EXPECT_EQ(plan.find("Aggregate"), std::string::npos) << plan;
}

// The keys of a statement's literals cost the server no call of the key
// function: it computes the keys of the rows' columns only, one a row read.
TEST_P(ServerWorkTest, TheServerKeysOnlyTheRowsColumns) {
  if (!Pg()) GTEST_SKIP() << "the server's own work";
  FillT();
  PGconn* raw = Raw();
  CountKeyCalls(raw);
  constexpr int kRuns = 10;
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(Rows("Select Count(*) From T Where s='k1' And c='x'"), "10");
    EXPECT_EQ(Rows("Select Count(*) From T Where s In ('k1','k2','k3') And c='y'"), "15");
    Exec("Update T Set n=n+1 Where s='k2' And c='y' And 0=(Select Count(*) From T Where s='k2' And c='x')");
    EXPECT_EQ(db_->GetRowCount(), 5);
  }
  const std::string calls = KeyCallsOfTheSession(raw);
  // Per run the column c of the rows found by s: 20, 25, and 5 in the
  // update and 5 in its guard; and the index entries of the 5 rows updated.
  EXPECT_LE(std::atol(calls.c_str()), kRuns * (20 + 25 + 5 + 5 + 5)) << calls;
}

// An equality on a column no index uses is tested on the key written out,
// without a call of the key function on every row read: the rows are those
// of the collation (case, trailing blanks, NULL, Chinese), and a column
// with an index still takes it, also one made after the statement ran.
TEST_P(ServerWorkTest, EqualitiesOnColumnsNoIndexUsesCallNoKeyFunction) {
  FillT();
  Exec("Insert Into T(s,c,n) Values('zh','张',1)");
  Exec("Insert Into T(s,c,n) Values('zh','丄',2)");  // GBK 81 41
  Exec("Insert Into T(s,c,n) Values('zh','乤',3)");  // GBK 81 61
  PGconn* raw = Pg() ? Raw() : nullptr;
  if (raw) {
    CountKeyCalls(raw);
  }
  ExpectRowsOnEveryPlan("Select Count(*) From T Where ", {
      {"c='x'", "10"},
      {"c='X '", "10"},
      {"'x'=c", "10"},
      {"s='k1' And c='x'", "10"},
      {"c<>'y'", "13"},
      {"c=''", "0"},
      {"c='乤'", "1"},
      {"c='丄'", "1"},
      {"c='张 '", "1"},
      {"s='zh' And c<>'丄'", "2"},
  });
  EXPECT_EQ(Rows("Select Count(*) From T A, T B Where A.s='k2' And B.s='k1' And A.c=B.c"), "50");
  if (!raw) return;
  Exec("Insert Into T(s,c,n) Values('zz','z',9)");  // the key of its index entry: a call that shows the count
  const std::string calls = KeyCallsOfTheSession(raw);
  EXPECT_EQ(calls, "1");
  db_ = Open(kDb);
  std::string plan = db_->engine()->Explain("Select n From T Where s='k1' And c='x'");
  EXPECT_NE(plan.find("Index Cond: (ss_key(s)"), std::string::npos) << plan;
  Exec("CREATE INDEX T2 ON T(c)");
  db_->RefreshStatistics();
  EXPECT_EQ(Rows("Select Count(*) From T Where c='乤'"), "1");
  plan = db_->engine()->Explain("Select n From T Where c='乤'");
  EXPECT_NE(plan.find("Index Cond: (ss_key(c)"), std::string::npos) << plan;
}

// Rtrim() of a column compared in the collation stops no index from
// serving the statement's other conditions, and costs the server no call
// of the key function on every row, also where an index uses the column.
TEST_P(ServerWorkTest, RtrimOfAColumnIsComparedWithoutTheKeyFunction) {
  FillT();
  Exec("CREATE INDEX T2 ON T(c)");
  Exec("Insert Into T(s,c,n) Values('zh','张',1)");
  Exec("Insert Into T(s,c,n) Values('zh','丄',2)");  // GBK 81 41
  Exec("Insert Into T(s,c,n) Values('zh','乤',3)");  // GBK 81 61
  db_->RefreshStatistics();
  PGconn* raw = Pg() ? Raw() : nullptr;
  if (raw) {
    CountKeyCalls(raw);
  }
  ExpectRowsOnEveryPlan("Select Count(*) From T Where ", {
      {"Rtrim(c)='x'", "10"},        {"Rtrim(c)='X '", "10"},       {"'x'=Rtrim(c)", "10"},
      {"s='k1' And Rtrim(c)='x'", "10"}, {"Rtrim(c)<>'y'", "13"},  {"Rtrim(c)=''", "0"},
      {"Rtrim(c)='乤'", "1"},        {"Rtrim(Rtrim(c))='丄'", "1"}, {"Rtrim(s)='zh' And Rtrim(c)<>'丄'", "2"},
      {"s In ('k1','k2') And Rtrim(c)='Y'", "15"},
  });
  if (!raw) return;
  Exec("Insert Into T(s,c,n) Values('zz','z',9)");  // its two index entries: calls that show the count
  const std::string calls = KeyCallsOfTheSession(raw);
  EXPECT_EQ(calls, "2");
  db_ = Open(kDb);
  const std::string plan = db_->engine()->Explain("Select n From T Where s='k1' And Rtrim(c)='x'");
  EXPECT_NE(plan.find("Index Cond: (ss_key(s)"), std::string::npos) << plan;
}

// An ordering, IN and BETWEEN on a column no index uses compare the key
// written out too: the rows are those of the collation (case, trailing
// blanks, NULL, GBK order where Unicode's differs: 啊 B0A1 before 一 D2BB),
// and the server calls no key function for the rows it reads.
TEST_P(ServerWorkTest, OrderingsOnColumnsNoIndexUsesCallNoKeyFunction) {
  FillT();
  Exec("Insert Into T(s,c,n) Values('zh','张',1)");  // GBK D5C5
  Exec("Insert Into T(s,c,n) Values('zh','一',2)");  // GBK D2BB
  Exec("Insert Into T(s,c,n) Values('zh','啊',3)");  // GBK B0A1
  Exec("Insert Into T(s,c,n) Values('zh','丄',4)");  // GBK 8141
  PGconn* raw = Pg() ? Raw() : nullptr;
  if (raw) CountKeyCalls(raw);
  ExpectRowsOnEveryPlan("Select Count(*) From T Where ", {
      {"c<'y'", "10"},
      {"c>='X '", "4029"},
      {"c<'一'", "4027"},
      {"s='zh' And c<'一'", "2"},
      {"s='zh' And c>'啊'", "2"},
      {"s='zh' And c<='丄'", "1"},
      {"c Between 'X' And 'x'", "10"},
      {"s='zh' And c Between '丄' And '一'", "3"},
      {"s='zh' And c In ('一','啊 ')", "2"},
      {"c Not In ('y','Y','x')", "4"},
  });
  EXPECT_EQ(Rows("Select n From T Where s='zh' And c>='一' Order By n"), "1 2");
  if (!raw) return;
  Exec("Insert Into T(s,c,n) Values('zz','z',9)");  // the key of its index entry: a call that shows the count
  EXPECT_EQ(KeyCallsOfTheSession(raw), "1");
}

// An equality of a column no index uses (or of Rtrim() of a text) with a
// literal compares the folded texts: a row that another program wrote
// with a character GBK has not fails no statement that does not read it.
TEST_P(ServerWorkTest, EqualitiesMeetRowsWithCharactersGbkHasNot) {
  if (!Pg()) GTEST_SKIP() << "only another program writes such a row";
  Exec("CREATE TABLE U(s CHAR(8), c CHAR(8), n INT)");
  Exec("CREATE INDEX U1 ON U(s)");
  Exec("Insert Into U(s,c,n) Values('k1','x',1)");
  Exec("Insert Into U(s,c,n) Values('k1','y',2)");
  PGconn* raw = Raw();
  PQclear(PQexec(raw, "SET client_encoding TO 'UTF8'"));
  PGresult* r = PQexec(raw, "INSERT INTO u(s,c,n) VALUES('k1', U&'\\+01F600', 3)");
  EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(raw);
  PQclear(r);
  PQfinish(raw);
  ExpectRowsOnEveryPlan("", {
      {"Select n From U Where s='k1' And c='X'", "1"},
      {"Select n From U Where s='k1' And c<>'x' And c<>'y'", "3"},
      {"Select Count(*) From U Where c='y '", "1"},
      {"Select Count(*) From U Where s='k1' And Rtrim(c)='x'", "1"},
      {"Select Count(*) From U Where Rtrim(c)<>'Y'", "2"},
  });
  Exec("Update U Set n=n+10 Where s='k1' And c='y'");
  EXPECT_EQ(db_->GetRowCount(), 1);
}

// A grouping statement's WHERE takes parameters: run again with other
// values it is prepared once, and gives its own rows.
TEST_P(ServerWorkTest, GroupingStatementsAreReusedForOtherValues) {
  FillT();
  EXPECT_EQ(Rows("Select s From T Where s In ('k1','k2') And c='y' Group By s Having Count(*)>1 Order By s"), "k1 k2");
  EXPECT_EQ(Rows("Select s From T Where s In ('k1','nullc') And c='y' Group By s Having Count(*)>1 Order By s"), "k1");
  EXPECT_EQ(Rows("Select s From T Where s In ('k2','k3') And c='x' Group By s Having Count(*)>1 Order By s"), "");
  EXPECT_EQ(Rows("Select Distinct c From T Where s='k1' Order By c"), "x y");
  EXPECT_EQ(Rows("Select Distinct c From T Where s='k2' Order By c"), "y");
  if (!Pg()) return;
  EXPECT_EQ(Rows("Select Count(*) From pg_prepared_statements Where statement Like '%GROUP BY%'"), "2");
}

// After a connection's own work its statistics are gathered again for
// the tables it wrote, by statement and by bulk insert; a connection that
// wrote nothing (sign-in) gathers them for every table.
TEST_P(ServerWorkTest, StatisticsAreGatheredForTheTablesWritten) {
  if (!Pg()) GTEST_SKIP() << "the server's own record of its statistics";
  Exec("CREATE TABLE A(s CHAR(8), n INT)");
  Exec("CREATE TABLE B(s CHAR(8), n INT)");
  Exec("CREATE TABLE C(s CHAR(8), n INT)");
  Exec("CREATE TABLE #T(s CHAR(8))");
  db_->RefreshStatistics();  // the tables made
  PGconn* raw = Raw();
  auto analyzed = [&](const char* t) {
    return Value(raw, (std::string("SELECT analyze_count FROM pg_stat_user_tables WHERE relname = '") + t + "'").c_str());
  };
  const std::string a = analyzed("a"), b = analyzed("b"), c = analyzed("c");
  Exec("Insert Into A(s,n) Values('x',1)");
  Exec("Insert Into #T(s) Values('x')");
  db_->BeginTrans();
  {
    BulkInsert ins(*db_, "C", {"s", "n"});
    ins.SetText(0, "y");
    ins.SetInt(1, 2);
    ins.Add();
    ins.Flush();
  }
  db_->CommitTrans();
  db_->RefreshStatistics();
  EXPECT_EQ(analyzed("a"), std::to_string(std::stoi(a) + 1));
  EXPECT_EQ(analyzed("b"), b);
  EXPECT_EQ(analyzed("c"), std::to_string(std::stoi(c) + 1));
  db_.reset();
  db_ = Open(kDb);
  db_->RefreshStatistics();
  EXPECT_EQ(analyzed("b"), std::to_string(std::stoi(b) + 1));
  PQfinish(raw);
}

INSTANTIATE_TEST_SUITE_P(DataSources, ServerWorkTest, ::testing::Values("MQIS", "PG"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace vy::sql::test
