// Record rewrites queued in a transaction and sent to a server together:
// what each one finds, changes and counts, a refusal and what follows it,
// and the texts written, exactly as when each runs alone; alike on each
// data source.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"
#include "platform/sqlserver/PgInternal.h"
#include "platform/text/Gbk.h"
#include "tests/support/DataSourceDb.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

namespace vy::sql::test {
namespace {

vy::test::PgServer* const kServer = vy::test::PgServer::Instance();

// What a list of writes did in one transaction: each one's count, the
// refusal told (empty: none), and the table's rows afterwards.
struct Outcome {
  std::vector<long> counts;
  std::string refusal;
  std::string rows;
};

class QueuedRewriteTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    kServer->AddDataSource("PG");
    db_ = vy::test::FreshOn(GetParam(), "dld00012008");
    Exec("CREATE TABLE R(HO CHAR(8), MT CHAR(6), OP VARCHAR(3), S VARCHAR(20), N INT, V NUMERIC(6,2))");
    Exec("CREATE INDEX R1 ON R(HO)");
    ASSERT_TRUE(db_->BeginTrans());
    for (int k = 1; k <= 40; ++k)
      Exec(Format("Insert Into R(HO,MT,OP,S,N,V) Values('%08d','202603','','-',%d,0)", k, k));
    Exec("Insert Into R(HO,MT,OP,S,N,V) Values('00000005','202603','','-',105,0)");  // a doubled record
    Exec("Insert Into R(HO,MT,OP,S,N,V) Values('00000006','202603','101','-',106,0)");  // a settled one
    ASSERT_TRUE(db_->CommitTrans());
    // The shapes seen before, so that their statements are kept prepared.
    for (int i = 0; i < 2; ++i)
      for (const std::string& w :
           {Text(99, "x"), Number(99, 1, "1.00"), Mark(99, "202604"), Refile(99, "202603"), Either(99, 99, "x")})
        Exec(w);
  }
  std::unique_ptr<Connection> Open(const std::string& db) { return vy::test::OpenOn(GetParam(), db); }
  bool Pg() const { return GetParam() == std::string("PG"); }
  void Exec(const std::string& sql) { db_->ExecuteSQL(sql); }

  // The book's rewrites: the record of a customer and month not settled.
  static std::string Where(int ho, const std::string& mt = "202603") {
    return Format(" Where HO='%08d' And MT='", ho) + mt + "' And 0=(Select Count(*) From R Where HO='" +
           Format("%08d", ho) + "' And MT='" + mt + "' And OP<>'')";
  }
  static std::string Text(int ho, const std::string& s) {
    std::string q;
    for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
    return "Update R Set S='" + q + "'" + Where(ho);
  }
  static std::string Number(int ho, int n, const std::string& v) {
    return Format("Update R Set N=%d,V=", n) + v + Where(ho);
  }
  // A rewrite whose change an earlier one's WHERE reads: the month moved.
  static std::string Mark(int ho, const std::string& mt) { return "Update R Set MT='" + mt + "'" + Where(ho); }
  static std::string Refile(int ho, const std::string& mt) {
    return Format("Update R Set S='m' Where HO='%08d' And MT='", ho) + mt + "'";
  }

  // A rewrite of its own record or of another's.
  static std::string Either(int ho, int n, const std::string& s) {
    return "Update R Set S='" + s + Format("' Where HO='%08d' And MT='202603' Or N=%d", ho, n);
  }

  std::string Rows() {
    RecordSet rs(db_.get());
    rs.Open("Select HO,MT,OP,S,N,V From R Order By HO,N");
    std::string out;
    for (; !rs.IsEOF(); rs.MoveNext()) {
      for (int c = 0; c < rs.GetColumnCount(); ++c) out += (c ? "|" : "") + rs.GetText(c);
      out += "\n";
    }
    return out;
  }
  // The writes queued, then one more statement in the same transaction.
  Outcome Queued(const std::vector<std::string>& writes) {
    Outcome o;
    EXPECT_TRUE(db_->BeginTrans());
    for (const std::string& w : writes) db_->QueueSQL(w);
    try {
      db_->RunQueuedSQL(&o.counts);
    } catch (const SqlError& e) {
      o.refusal = e.what();
    }
    Exec("Update R Set OP='9' Where HO='00000040'");
    o.rows = Rows();
    EXPECT_TRUE(db_->Rollback());
    return o;
  }
  // The same writes each run alone, up to a refusal.
  Outcome Alone(const std::vector<std::string>& writes) {
    Outcome o;
    EXPECT_TRUE(db_->BeginTrans());
    for (const std::string& w : writes) {
      try {
        Exec(w);
      } catch (const SqlError& e) {
        o.refusal = e.what();
        break;
      }
      o.counts.push_back(db_->GetRowCount());
    }
    Exec("Update R Set OP='9' Where HO='00000040'");
    o.rows = Rows();
    EXPECT_TRUE(db_->Rollback());
    return o;
  }
  void ExpectAsAlone(const std::vector<std::string>& writes, const std::vector<long>& counts) {
    const Outcome alone = Alone(writes), queued = Queued(writes);
    EXPECT_EQ(alone.counts, counts);
    EXPECT_EQ(queued.counts, alone.counts);
    EXPECT_EQ(queued.refusal, alone.refusal);
    EXPECT_EQ(queued.rows, alone.rows);
  }

  vy::test::ScopedDataDir dirs_;
  std::unique_ptr<Connection> db_;
};

// Rewrites of two shapes interleaved: a record found twice, none, or
// settled; a record rewritten twice; one whose WHERE reads what an earlier
// one changed (the month moved, then found in the new month only); two
// whose WHEREs reach the same records.
TEST_P(QueuedRewriteTest, QueuedRewritesCountAndChangeAsAlone) {
  ExpectAsAlone({Text(1, "a"), Number(2, 7, "2.50"), Text(3, "b"), Number(5, 8, "1.25"), Text(77, "none"),
                 Text(6, "settled"), Number(4, 9, "3.00"), Text(7, "c"), Text(1, "again"), Number(1, 2, "0.50"),
                 Text(8, "d"), Mark(9, "202604"), Refile(9, "202604"), Text(9, "gone"), Text(10, "e"),
                 Number(11, 3, "4.75")},
                {1, 1, 1, 2, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1});
  // Each reaching the other's record too.
  ExpectAsAlone({Either(1, 3, "p"), Either(3, 1, "q"), Text(2, "r")}, {2, 2, 1});
}

// A refusal in the middle of a span of rewrites: the writes before it are
// counted and stay, the refusal is the statement's own message, those after
// it are not run, and the transaction writes on.
TEST_P(QueuedRewriteTest, RefusedRewriteInTheMiddleIsToldAsAlone) {
  const std::vector<std::string> writes = {Text(1, "a"), Number(2, 7, "2.50"), Text(3, "b"), Number(4, 8, "12345.00"),
                                           Text(5, "c"), Number(6, 1, "1.00"), Text(7, "d")};
  const Outcome alone = Alone(writes), queued = Queued(writes);
  ASSERT_FALSE(alone.refusal.empty());
  EXPECT_EQ(queued.refusal, alone.refusal);
  EXPECT_EQ(queued.counts, (std::vector<long>{1, 1, 1}));
  EXPECT_EQ(queued.rows, alone.rows);
  EXPECT_NE(queued.rows.find("00000003|202603||b|3|0.00"), std::string::npos);
  EXPECT_NE(queued.rows.find("00000005|202603||-|5|0.00"), std::string::npos);
  EXPECT_NE(queued.rows.find("00000040|202603|9|-|40|0.00"), std::string::npos);
}

// Texts travel unchanged: quotes, backslashes, a double-byte character
// whose second byte is a backslash, Chinese, trailing and leading blanks.
TEST_P(QueuedRewriteTest, QueuedTextsArriveUnchanged) {
  const std::vector<std::string> texts = {"a\"b",  "c\\d",       "\\",          "\"",      "'q'", "乗俓\\\"",
                                          "城关镇", "张三  ",     "  x ",        "{a,b}",   "NULL", "",
                                          "e\\\\", "\\x3030",   "表\"\\\"表",   "a\tb"};
  std::vector<std::string> writes;
  std::vector<long> counts;
  for (size_t i = 0; i < texts.size(); ++i)
    writes.push_back(Text(static_cast<int>(i) + 11, texts[i])), counts.push_back(1);
  ExpectAsAlone(writes, counts);
  const Outcome queued = Queued(writes);
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_NE(queued.rows.find(Format("%08d|202603||", static_cast<int>(i) + 11) + texts[i] + "|"), std::string::npos)
        << i;
}

// More rewrites than are held at once: every count in order.
TEST_P(QueuedRewriteTest, QueuedRewritesBeyondTheQueueLimit) {
  ASSERT_TRUE(db_->BeginTrans());
  for (int k = 41; k <= 1300; ++k)
    Exec(Format("Insert Into R(HO,MT,OP,S,N,V) Values('%08d','202603','','-',%d,0)", k, k));
  ASSERT_TRUE(db_->CommitTrans());
  std::vector<std::string> writes;
  std::vector<long> counts;
  for (int k = 1; k <= 1310; ++k) {
    writes.push_back(k % 3 ? Text(k, Format("t%d", k)) : Number(k, k * 2, "0.25"));
    counts.push_back(k > 1300 ? 0 : k == 5 ? 2 : k == 6 ? 0 : 1);
  }
  ExpectAsAlone(writes, counts);
}

// On the server a span of rewrites is one statement, not one a write.
TEST(QueuedRewriteServerTest, SpanOfRewritesIsOneServerStatement) {
  vy::test::ScopedDataDir dirs;
  kServer->AddDataSource("PG");
  vy::test::FreshOn("PG", "dld00012009");
  Connection db;
  db.OpenEx("DSN=PG;UID=postgres;PWD=;DATABASE=dld00012009");
  db.ExecuteSQL("CREATE TABLE R(HO CHAR(8), MT CHAR(6), S VARCHAR(20))");
  db.ExecuteSQL("CREATE INDEX R1 ON R(HO)");
  for (int k = 1; k <= 100; ++k) db.ExecuteSQL(Format("Insert Into R(HO,MT,S) Values('%08d','202603','-')", k));
  for (int k = 0; k < 2; ++k) db.ExecuteSQL("Update R Set S='x' Where HO='99' And MT='202603'");
  PGconn* c = PgConnOf(*db.engine());
  ASSERT_NE(c, nullptr);
  const auto executed = [&] {
    PGresult* r = PQexec(c, "SELECT coalesce(sum(generic_plans + custom_plans), 0) FROM pg_prepared_statements");
    const long n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atol(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return n;
  };
  ASSERT_TRUE(db.BeginTrans());
  const long before = executed();
  for (int k = 1; k <= 100; ++k) db.QueueSQL(Format("Update R Set S='%d' Where HO='%08d' And MT='202603'", k, k));
  std::vector<long> counts;
  db.RunQueuedSQL(&counts);
  const long statements = executed() - before;
  ASSERT_TRUE(db.CommitTrans());
  EXPECT_EQ(counts, std::vector<long>(100, 1));
  EXPECT_GE(statements, 1);
  EXPECT_LE(statements, 5);

  // A trigger another connection puts on the table later sees each write.
  Connection other;
  other.OpenEx("DSN=PG;UID=postgres;PWD=;DATABASE=dld00012009");
  PGconn* o = PgConnOf(*other.engine());
  PGresult* r = PQexec(o,
                       "CREATE TABLE w(n int); CREATE FUNCTION w() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$BEGIN INSERT INTO w VALUES (1); RETURN NULL; END$$; CREATE TRIGGER r_w AFTER UPDATE ON r "
                       "FOR EACH STATEMENT EXECUTE FUNCTION w()");
  ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(o);
  PQclear(r);
  ASSERT_TRUE(db.BeginTrans());
  for (int k = 1; k <= 10; ++k) db.QueueSQL(Format("Update R Set S='w%d' Where HO='%08d' And MT='202603'", k, k));
  db.RunQueuedSQL(&counts);
  ASSERT_TRUE(db.CommitTrans());
  EXPECT_EQ(counts, std::vector<long>(10, 1));
  RecordSet rs(&db);
  rs.Open("Select Count(*) From W");
  EXPECT_EQ(rs.GetLong(0), 10);
}

INSTANTIATE_TEST_SUITE_P(DataSources, QueuedRewriteTest, ::testing::Values("MQIS", "PG"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace vy::sql::test
