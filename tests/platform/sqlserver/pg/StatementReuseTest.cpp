// Statements of one shape with other values, bulk inserts refused inside a
// transaction, and prefix LIKE over a key: alike on each data source.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"
#include "platform/sqlserver/PgTranslator.h"
#include "platform/sqlserver/Tokenizer.h"
#include "platform/text/Gbk.h"
#include "tests/support/DataSourceDb.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

namespace vy::sql::test {
namespace {

vy::test::PgServer* const kServer = vy::test::PgServer::Instance();

class StatementReuseTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    kServer->AddDataSource("PG");
    db_ = vy::test::FreshOn(GetParam(), "dld00012007");
  }
  std::unique_ptr<Connection> Open(const std::string& db) { return vy::test::OpenOn(GetParam(), db); }
  bool Pg() const { return GetParam() == std::string("PG"); }
  void Exec(const std::string& sql) { db_->ExecuteSQL(sql); }
  // Every row, its values joined by '|', rows by ' '.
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
  long Long(const std::string& sql) {
    RecordSet rs(db_.get());
    rs.Open(sql);
    return rs.IsEOF() ? -999 : rs.GetLong(0);
  }

  vy::test::ScopedDataDir dirs_;
  std::unique_ptr<Connection> db_;
};

// Rows added in groups inside the caller's transaction: a refused row is
// named, the rows before it are in, none after it, and the transaction and
// the table's next bulk insert go on.
TEST_P(StatementReuseTest, BulkInsertRefusedInATransactionKeepsTheRowsBefore) {
  Exec("CREATE TABLE P(k INT PRIMARY KEY, s CHAR(4))");
  struct Case {
    const char* what;
    int rows;
    int duplicateAt;  // -1: none; else the row repeating the key of row 3
  };
  const Case cases[] = {
      {"no refusal", 150, -1},
      {"duplicate in the first group", 150, 21},
      {"duplicate in a later group", 150, 100},
      {"duplicate in the last part group", 150, 140},
      {"duplicate as the only row of its group", 129, 128},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Exec("Delete From P");
    db_->BeginTrans();
    Exec("Insert Into P(k,s) Values(-1,'x')");
    long long failed = -1;
    {
      BulkInsert b(*db_, "P", {"k", "s"});
      try {
        for (int r = 0; r < k.rows; ++r) {
          b.SetInt(0, r == k.duplicateAt ? 3 : r);
          b.SetText(1, std::to_string(r));
          b.Add();
        }
        b.Flush();
      } catch (const SqlError& e) {
        failed = b.FailedRow();
      }
    }
    // The transaction goes on: a statement, then a bulk insert again.
    Exec("Insert Into P(k,s) Values(-2,'y')");
    {
      BulkInsert b(*db_, "P", {"k", "s"});
      b.SetInt(0, -3);
      b.SetText(1, "z");
      b.Insert();
    }
    db_->CommitTrans();
    const int in = k.duplicateAt >= 0 ? k.duplicateAt : k.rows;
    EXPECT_EQ(k.duplicateAt, failed);
    EXPECT_EQ(in + 3, Long("Select Count(*) From P"));
    EXPECT_EQ(in, Long("Select Count(*) From P Where k>=0 And Rtrim(s)=Cast(k As VarChar(8))"));
    EXPECT_EQ(in - 1, Long("Select Max(k) From P"));
  }
}

// Rows written together keep every byte of their texts: the characters a
// bulk form escapes, a double-byte character whose second byte is a
// backslash, an empty text beside a NULL; in a transaction and outside.
TEST_P(StatementReuseTest, BulkInsertKeepsEveryByteOfItsTexts) {
  Exec("CREATE TABLE B(k INT, s VARCHAR(20))");
  const char* texts[] = {"a\\b", "tab\there", "line\nfeed", "cr\rx", "\\N", "\\.", "", "\x81\x5c\x81\x5c", "城\\南"};
  const int n = static_cast<int>(sizeof texts / sizeof *texts);
  for (bool inTransaction : {true, false}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "outside");
    Exec("Delete From B");
    if (inTransaction) db_->BeginTrans();
    {
      BulkInsert b(*db_, "B", {"k", "s"});
      for (int r = 0; r <= n; ++r) {
        b.SetInt(0, r);
        if (r < n) b.SetText(1, texts[r]);
        else b.SetNull(1);
        b.Add();
      }
      b.Flush();
    }
    if (inTransaction) db_->CommitTrans();
    for (int r = 0; r < n; ++r) {
      RecordSet rs(db_.get());
      rs.Open("Select s From B Where k=" + std::to_string(r));
      ASSERT_FALSE(rs.IsEOF()) << r;
      EXPECT_EQ(texts[r], rs.GetText(0)) << r;
    }
    EXPECT_EQ(1, Long("Select Count(*) From B Where s Is Null"));
    EXPECT_EQ(1, Long("Select Count(*) From B Where s=''"));
  }
}

// A text that is no whole GBK characters is refused on the server as an
// INSERT refuses it, in the middle of rows written together: the rows
// before it are in.
TEST_P(StatementReuseTest, BulkInsertRefusesAnUnfinishedCharacterAtItsRow) {
  if (!Pg()) GTEST_SKIP() << "the embedded engine keeps the bytes";
  Exec("CREATE TABLE B(k INT, s VARCHAR(20))");
  db_->BeginTrans();
  long long failed = -1;
  {
    BulkInsert b(*db_, "B", {"k", "s"});
    try {
      for (int r = 0; r < 10; ++r) {
        b.SetInt(0, r);
        b.SetText(1, r == 6 ? "ab\x81" : "城南");
        b.Add();
      }
      b.Flush();
    } catch (const SqlError&) {
      failed = b.FailedRow();
    }
  }
  Exec("Insert Into B(k,s) Values(-1,'x')");
  db_->CommitTrans();
  EXPECT_EQ(6, failed);
  EXPECT_EQ("-1 0 1 2 3 4 5", Rows("Select k From B Order By k"));
}

// A number written together with others into a numeric column is the
// number an INSERT of its seventeen digits gives: rounded half away from
// zero at the column's scale, carries and signs included.
TEST_P(StatementReuseTest, BulkNumbersAreThoseOfTheirFullDigits) {
  if (!Pg()) GTEST_SKIP() << "the embedded engine stores a fitted number as it is";
  Exec("CREATE TABLE N(k INT, a NUMERIC(14,2), b NUMERIC(8,0), c NUMERIC(6,3))");
  const double values[] = {2.675, 9.995, 9.996, -0.996, -0.004, 0.005, -2.5, 2.5, 1e-7, 123456789012.345, 0.1, 99.9995};
  const int n = static_cast<int>(sizeof values / sizeof *values);
  {
    BulkInsert b(*db_, "N", {"k", "a", "b", "c"});
    for (int r = 0; r < n; ++r) {
      b.SetInt(0, r);
      b.SetFittedDouble(1, values[r]);
      if (std::fabs(values[r]) < 1000) {
        b.SetFittedDouble(2, values[r]);
        b.SetFittedDouble(3, values[r]);
      }
      b.Add();
    }
    b.Flush();
  }
  for (int r = 0; r < n; ++r) {
    const std::string v = vy::Format("%.17g", values[r]);
    const std::string small = std::fabs(values[r]) < 1000 ? v : std::string("NULL");
    Exec("Insert Into N(k,a,b,c) Values(" + std::to_string(100 + r) + "," + v + "," + small + "," + small + ")");
    EXPECT_EQ(Rows("Select a,b,c From N Where k=" + std::to_string(100 + r)),
              Rows("Select a,b,c From N Where k=" + std::to_string(r)))
        << v;
  }
}

// Inside a transaction a failing statement, read or write, undoes itself
// only, whatever ran before it; the rest commits.
TEST_P(StatementReuseTest, AFailingStatementInATransactionUndoesItselfOnly) {
  Exec("CREATE TABLE K(k INT PRIMARY KEY, s CHAR(4))");
  struct Step {
    const char* sql;
    bool fails;
  };
  const Step steps[] = {
      {"Insert Into K(k,s) Values(1,'a')", false},
      {"Select Cast(s As INT) From K Where k=1", true},
      {"Insert Into K(k,s) Values(2,'b')", false},
      {"Insert Into K(k,s) Values(3,'c')", false},
      {"Insert Into K(k,s) Values(3,'d')", true},
      {"Select Count(*) From K", false},
      {"Select Count(*) From K Where k=1", false},
      {"Insert Into K(k,s) Values(4,'abcde')", true},
      {"Update K Set s='e' Where k=2", false},
      {"Update K Set k=1 Where k=2", true},
      {"Select Cast(s As INT) From K Where k=2", true},
      {"Insert Into K(k,s) Values(5,'f')", false},
  };
  db_->BeginTrans();
  for (const Step& st : steps) {
    bool failed = false;
    try {
      RecordSet rs(db_.get());
      rs.Open(st.sql);
    } catch (const SqlError&) {
      failed = true;
    }
    EXPECT_EQ(st.fails, failed) << st.sql;
  }
  // Many writes in a row, a refused one among them now and then.
  for (int k = 10; k < 110; ++k) {
    Exec("Insert Into K(k,s) Values(" + std::to_string(k) + ",'x')");
    if (k % 37 == 0) {
      EXPECT_THROW(Exec("Insert Into K(k,s) Values(" + std::to_string(k) + ",'y')"), SqlError);
    }
  }
  db_->CommitTrans();
  EXPECT_EQ(Rows("Select k,s From K Where k<10 Order By k"), "1|a 2|e 3|c 5|f");
  EXPECT_EQ(Long("Select Count(*) From K Where k>=10 And s='x'"), 100);
}

// The values of a statement of the same shape as an earlier one are its
// own, whatever the earlier ones were.
TEST_P(StatementReuseTest, SameShapeWithOtherValuesGivesItsOwnRows) {
  Exec("CREATE TABLE T(a INT, d NUMERIC(10,2), s CHAR(8))");
  Exec("CREATE INDEX T1 ON T(s)");
  for (const char* v : {"(1,1.25,'ab1')", "(2,2.50,'AB2')", "(3,3.75,'[ab]3')", "(4,0,'b_4')", "(5,5,'中国')",
                        "(6,6,'中文')", "(7,7,'ab ')"})
    Exec(std::string("Insert Into T(a,d,s) Values") + v);
  struct Case {
    const char* sql;
    const char* rows;
  };
  // Each group of lines is one shape.
  const Case cases[] = {
      {"Select a From T Where s Like 'ab%' Order By a", "1 2 7"},
      {"Select a From T Where s Like 'AB2%' Order By a", "2"},
      {"Select a From T Where s Like '[[]ab]%' Order By a", "3"},
      {"Select a From T Where s Like '[ab]%' Order By a", "1 2 4 7"},
      {"Select a From T Where s Like '%' Order By a", "1 2 3 4 5 6 7"},
      {"Select a From T Where s Like '' Order By a", ""},
      {"Select a From T Where s Like 'b_%' Order By a", "4"},
      {"Select a From T Where s Like '中%' Order By a", "5 6"},
      {"Select a From T Where s Like '中国%' Order By a", "5"},
      {"Select a From T Where s Not Like 'ab%' Order By a", "3 4 5 6"},
      {"Select a From T Where a > 5 Order By a", "6 7"},
      {"Select a From T Where a > 3000000000 Order By a", ""},
      {"Select a From T Where a > -3000000000 And a < 2 Order By a", "1"},
      {"Select a,10-a From T Where a < 3 Order By 1", "1|9 2|8"},
      {"Select a,10-a From T Where a < 3 Order By 2", "2|8 1|9"},
      {"Select Top 1 a From T Order By a", "1"},
      {"Select Top 3 a From T Order By a", "1 2 3"},
      {"Select d+1.5 From T Where a=1", "2.75"},
      {"Select d+0.25 From T Where a=1", "1.50"},
      {"Select Count(*) From T Where a<4 Group By a/2 Order By a/2", "1 2"},
      {"Select Count(*) From T Where a<4 Group By a/3 Order By a/3", "2 1"},
  };
  for (int pass = 0; pass < 2; ++pass)
    for (const Case& k : cases) EXPECT_EQ(Rows(k.sql), k.rows) << k.sql;
  Exec("Update T Set d=d+1 Where a<3");
  EXPECT_EQ(Long("Select @@ROWCOUNT"), 2);
  Exec("Update T Set d=d+1 Where a<4");
  EXPECT_EQ(Long("Select @@ROWCOUNT"), 3);
  Exec("Update T Set s='ab'+'9' Where a=1");
  Exec("Update T Set s='cd'+'8' Where a=2");
  EXPECT_EQ(Rows("Select s From T Where a<3 Order By a"), "ab9 cd8");
}

// A table another workstation widens under a statement run before reads
// with its new column.
TEST_P(StatementReuseTest, AStatementSeesATableAnotherConnectionChanged) {
  if (!Pg()) GTEST_SKIP() << "the server's prepared statements";
  Exec("CREATE TABLE T(a INT)");
  Exec("Insert Into T(a) Values(1)");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Rows("Select * From T Where a=1"), "1");
  Open("dld00012007")->ExecuteSQL("Alter Table T Add b INT");
  db_->BeginTrans();
  EXPECT_EQ(Rows("Select * From T Where a=1"), "1|");
  Exec("Insert Into T(a) Values(2)");
  db_->CommitTrans();
  EXPECT_EQ(Rows("Select Count(*) From T"), "2");
}

// A prefix LIKE over an indexed code reads that index on the server, and
// finds the rows the embedded engine finds.
TEST_P(StatementReuseTest, PrefixLikeOverAKeyTakesItsIndex) {
  Exec("CREATE TABLE UserInfo(HO Char(8),KO Char(12),HA Char(20))");
  Exec("CREATE INDEX UserInfo2 ON UserInfo(KO)");
  {
    db_->BeginTrans();
    BulkInsert b(*db_, "UserInfo", {"HO", "KO", "HA"});
    for (int i = 0; i < 3000; ++i) {
      b.SetText(0, vy::Format("%08d", i));
      b.SetText(1, vy::Format("%04d%03d", 100 + i % 60, i % 1000));
      b.SetText(2, i % 2 ? "张三" : "ab");
      b.Add();
    }
    b.Flush();
    db_->CommitTrans();
  }
  Exec("Update UserInfo Set KO='0110中' Where HO='00000010'");
  Exec("Update UserInfo Set KO='0110Ab' Where HO='00000011'");
  db_->engine()->RefreshStatistics();
  for (int pass = 0; pass < 8; ++pass) {  // the server plans a prepared statement anew at first
    EXPECT_EQ(Long("Select Count(*) From UserInfo Where KO Like '0101%'"), 50);
    EXPECT_EQ(Long("Select Count(*) From UserInfo Where KO Like '0110%'"), 51);
    EXPECT_EQ(Long("Select Count(*) From UserInfo Where KO Like '0110中%'"), 1);
    EXPECT_EQ(Long("Select Count(*) From UserInfo Where KO Like '0110a%'"), 1);
    EXPECT_EQ(Long("Select Count(*) From UserInfo Where KO Like '01%1'"), 299);
  }
  if (!Pg()) return;
  std::string plan = db_->engine()->Explain("Select HO From UserInfo Where KO Like '0101%'");
  EXPECT_NE(plan.find("userinfo$userinfo2"), std::string::npos) << plan;
}

// A month's charges: every row of one month, a customer's few. Once the
// statistics are gathered, a customer's rows are found by the customer's
// index, not by the month's.
TEST_P(StatementReuseTest, KeyedReadsTakeTheCustomersIndexOnceStatisticsAreKept) {
  if (!Pg()) GTEST_SKIP() << "the server's plan";
  Exec("CREATE TABLE DLDF(HO Char(8),MT Char(6),DLDF Numeric(14,2))");
  Exec("CREATE INDEX DLDF1 ON DLDF(HO)");
  Exec("CREATE INDEX DLDF6 ON DLDF(MT)");
  {
    db_->BeginTrans();
    BulkInsert b(*db_, "DLDF", {"HO", "MT", "DLDF"});
    for (int i = 0; i < 3000; ++i) {
      b.SetText(0, vy::Format("%08d", i));
      b.SetText(1, "202603");
      b.SetDouble(2, 1);
      b.Add();
    }
    b.Flush();
    db_->CommitTrans();
  }
  db_->RefreshStatistics();
  const char* sql = "Select DLDF From DLDF Where HO In ('00000001','00000002','00000003') And MT='202603'";
  std::string plan = db_->engine()->Explain(sql);
  EXPECT_NE(plan.find("dldf$dldf1"), std::string::npos) << plan;
  EXPECT_EQ(Rows(sql), "1.00 1.00 1.00");
}

// Literals travel as parameters of a prepared statement, not in its text.
TEST_P(StatementReuseTest, TheServerSeesParametersNotLiterals) {
  if (!Pg()) GTEST_SKIP() << "the server's own view";
  Exec("CREATE TABLE T(a INT, s CHAR(8))");
  db_->BeginTrans();
  for (int i = 0; i < 3; ++i) Exec("Update T Set a=" + std::to_string(i) + " Where s='k" + std::to_string(i) + "'");
  std::string conninfo = kServer->Uri();
  const char* keys[] = {"dbname", "dbname", "user", nullptr};
  const char* vals[] = {conninfo.c_str(), "dld00012007", "postgres", nullptr};
  PGconn* raw = PQconnectdbParams(keys, vals, 1);
  ASSERT_EQ(PQstatus(raw), CONNECTION_OK) << PQerrorMessage(raw);
  PGresult* r = PQexec(raw, "SELECT query FROM pg_stat_activity WHERE datname='dld00012007' AND pid<>pg_backend_pid()");
  ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
  ASSERT_EQ(PQntuples(r), 1);
  std::string last = PQgetvalue(r, 0, 0);
  PQclear(r);
  PQfinish(raw);
  EXPECT_NE(last.find("$1"), std::string::npos) << last;
  EXPECT_EQ(last.find("k2"), std::string::npos) << last;
  db_->CommitTrans();
  // A shape run again with values of the same kind is prepared once: the
  // update, and the prefix LIKE (a set or a '_' is written otherwise).
  for (const char* p : {"k1%", "K2%", "k%", "[k]1", "k_"})
    Long(std::string("Select Count(*) From T Where s Like '") + p + "'");
  EXPECT_EQ(Long("Select Count(*) From pg_prepared_statements Where name Like 'ss[_]%'"), 2);
}

// Many writes in one transaction, some refused (a duplicate key, an
// update that changed rows before its conflict), one after another, first
// and around every depth at which the server's undo points are given up:
// each refusal undoes that statement only, and commit keeps all the rest.
TEST_P(StatementReuseTest, RefusedWritesInALongTransactionUndoOnlyThemselves) {
  Exec("CREATE TABLE U(k INT, s CHAR(4))");
  Exec("CREATE UNIQUE INDEX U1 ON U(k)");
  Exec("Insert Into U(k,s) Values(-1,'p')");
  // Even: a duplicate key; odd: an update that moves every row written so
  // far and then the last one onto the key -1.
  const std::vector<int> refused = {0, 2, 3, 4, 30, 31, 32, 33, 34, 63, 64, 65, 66, 96, 97, 98, 127, 128, 129, 199};
  db_->BeginTrans();
  long sum = -1, rows = 1;
  int last = -1, refusals = 0;
  for (int i = 0; i < 200; ++i) {
    if (i % 7 == 3) {
      EXPECT_EQ(Long("Select Count(*) From U"), rows) << i;  // a read between
    }
    if (std::find(refused.begin(), refused.end(), i) == refused.end()) {
      Exec("Insert Into U(k,s) Values(" + std::to_string(i) + ",'a')");
      sum += i, ++rows, last = i;
      continue;
    }
    try {
      if (i % 2 == 0) Exec("Insert Into U(k,s) Values(-1,'x')");
      else
        Exec("Update U Set k=Case When k=" + std::to_string(last) + " Then -1 Else k+1000 End,s='y' Where k>=0");
    } catch (const SqlError&) {
      ++refusals;
    }
  }
  db_->CommitTrans();
  EXPECT_EQ(refusals, static_cast<int>(refused.size()));
  EXPECT_EQ(Long("Select Count(*) From U"), rows);
  EXPECT_EQ(Long("Select Sum(k) From U"), sum);
  EXPECT_EQ(Long("Select Count(*) From U Where s<>'a' And s<>'p'"), 0);
}

// A table of each kind of column, known without a server.
class OneTable : public PgTranslateContext {
 public:
  OneTable() {
    t_.name = "T";
    for (auto [name, decl] : {std::pair{"c", "CHAR(4)"}, {"v", "VARCHAR(6)"}, {"i", "INT"},
                              {"n", "NUMERIC(10,2)"}, {"f", "FLOAT"}, {"x", "TEXT"}})
      t_.cols.push_back(ColumnInfo{name, ParseDeclType(decl)});
  }
  bool IsMaster() const override { return false; }
  bool IsCurrentDatabase(const std::string&) const override { return true; }
  const TableInfo* Table(const std::string& table) override { return EqualsNoCase(table, "T") ? &t_ : nullptr; }
  long RowCountNow() const override { return 0; }
  int TranCountNow() const override { return 0; }

 private:
  TableInfo t_;
};

// A text literal written into a column goes as one parameter that the
// statement uses: none is sent that the text never names.
TEST(PgStatementParameters, EachParameterSentIsUsed) {
  const char* sqls[] = {
      "Insert Into T(c,v,i,n,f,x) Values('ab','cd','3','1.5','2','e')",
      "Insert Into T(c,v,i,n,f,x) Values('ab','cd',3,1.5,2,'e'),('fg','hi','4','2.5','3','j')",
      "Update T Set c='ab',v='cd',i='3',n='1.5',f='2',x='e' Where c='zz' And v Like 'k%'",
  };
  for (const char* sql : sqls) {
    SCOPED_TRACE(sql);
    OneTable ctx;
    std::vector<Token> toks = Tokenize(sql);
    std::vector<StatementRange> parts = SplitBatch(toks);
    ASSERT_EQ(parts.size(), 1u);
    PgParams params;
    Translation tr = TranslatePg(toks, parts[0], ctx, &params);
    ASSERT_EQ(tr.sql.size(), 1u);
    ASSERT_FALSE(params.params.empty());
    for (size_t k = 1; k <= params.params.size(); ++k) {
      const std::string ref = "$" + std::to_string(k);
      bool used = false;
      for (size_t at = tr.sql[0].find(ref); at != std::string::npos && !used; at = tr.sql[0].find(ref, at + 1))
        used = at + ref.size() == tr.sql[0].size() || !std::isdigit(static_cast<unsigned char>(tr.sql[0][at + ref.size()]));
      EXPECT_TRUE(used) << ref << " in " << tr.sql[0];
    }
  }
}


// A reader that takes every cell of a row as it lands on it, texts as views
// and numbers without a text, as the system's bound record sets do.
class CellReader : public RecordSet {
 public:
  using RecordSet::RecordSet;
  std::vector<std::string> rows;

 protected:
  void DoFieldExchange() override {
    std::vector<std::string_view> views(static_cast<size_t>(GetColumnCount()));
    std::vector<std::string> scratch(views.size());
    std::vector<bool> isText(views.size());
    for (int c = 0; c < GetColumnCount(); ++c) isText[c] = ReadText(c, &views[c], &scratch[c]);
    std::string row;
    for (int c = 0; c < GetColumnCount(); ++c) {
      long l = -1;
      double d = -1;
      // a view taken earlier in the row still holds its column's text
      row += (c ? "|" : "") + (isText[c] ? std::string(views[c]) : std::string("NULL"));
      if (c < 2) {
        bool hasLong = ReadLong(c, &l), hasDouble = ReadDouble(c, &d);
        EXPECT_EQ(hasLong, isText[c]);
        EXPECT_EQ(hasDouble, isText[c]);
        if (hasLong) row += Format(":%ld:%.3f", l, d);
      }
    }
    rows.push_back(row);
  }
};

// Rows read one after another, each cell taken once: longer and shorter
// texts, NULLs between them, numbers with their decimals.
TEST_P(StatementReuseTest, EachRowReadsItsOwnCells) {
  Exec("CREATE TABLE W(O Int,K Int,N Numeric(14,2),C Char(12),V VarChar(40))");
  Exec("Insert Into W(O,K,N,C,V) Values(1,1,12.5,'a','" + std::string(35, 'x') + "')");
  Exec("Insert Into W(O,K,N,C,V) Values(2,2,NULL,'城关镇','b')");
  Exec("Insert Into W(O,K,N,C,V) Values(3,NULL,-0.75,NULL,NULL)");
  Exec("Insert Into W(O,K,N,C,V) Values(4,4,3,'" + std::string(12, 'y') + "','张三 ')");
  CellReader rd(db_.get());
  for (rd.Open("Select K,N,C,V From W Order By O"); !rd.IsEOF(); rd.MoveNext()) {
  }
  const std::vector<std::string> want = {
      "1:1:1.000|12.50:12:12.500|a           |" + std::string(35, 'x'),
      "2:2:2.000|NULL|城关镇      |b",
      "NULL|-0.75:0:-0.750|NULL|NULL",
      "4:4:4.000|3.00:3:3.000|" + std::string(12, 'y') + "|张三 ",
  };
  EXPECT_EQ(rd.rows, want);
}

// Writes queued in a transaction, their shapes already prepared so that a
// server gets them together: each one's count in order; a refused one in
// the middle is told with the message it gives run alone, those before it
// stay written, those after it are not run, and the transaction goes on.
TEST_P(StatementReuseTest, QueuedWritesTellTheirCountsAndTheFirstRefusal) {
  Exec("CREATE TABLE Q(k INT PRIMARY KEY, s CHAR(4))");
  for (int k = 1; k <= 6; ++k) Exec(Format("Insert Into Q(k,s) Values(%d,'-')", k));
  for (int i = 0; i < 3; ++i) {  // the shapes seen before, prepared
    Exec(Format("Update Q Set s='-' Where k=%d", 100 + i));
    Exec(Format("Update Q Set k=%d Where k=%d", 200 + i, 300 + i));
  }
  std::string alone;
  ASSERT_TRUE(db_->BeginTrans());
  try {
    Exec("Update Q Set k=1 Where k=3");
  } catch (const SqlError& e) {
    alone = e.what();
  }
  ASSERT_TRUE(db_->Rollback());
  ASSERT_FALSE(alone.empty());

  ASSERT_TRUE(db_->BeginTrans());
  db_->QueueSQL("Update Q Set s='a' Where k=1");
  db_->QueueSQL("Update Q Set s='b' Where k=99");
  db_->QueueSQL("Update Q Set s='c' Where k=5");
  db_->QueueSQL("Update Q Set k=1 Where k=3");  // a duplicate key
  db_->QueueSQL("Update Q Set s='d' Where k=4");
  db_->QueueSQL("Update Q Set k=40 Where k=6");
  std::vector<long> counts{-1};
  std::string told;
  try {
    db_->RunQueuedSQL(&counts);
  } catch (const SqlError& e) {
    told = e.what();
  }
  EXPECT_EQ(told, alone);
  EXPECT_EQ(counts, (std::vector<long>{1, 0, 1}));
  // Told once; the transaction writes on and commits.
  counts = {-1};
  db_->RunQueuedSQL(&counts);
  EXPECT_TRUE(counts.empty());
  Exec("Update Q Set s='e' Where k=2");
  ASSERT_TRUE(db_->CommitTrans());
  EXPECT_EQ(Rows("Select k,s From Q Order By k"), "1|a 2|e 3|- 4|- 5|c 6|-");
}

// A read, a commit and a rollback after queued writes: the read sees them,
// the commit refuses while a refusal is untold, the rollback drops them.
TEST_P(StatementReuseTest, QueuedWritesMeetTheStatementsAfterThem) {
  Exec("CREATE TABLE Q(k INT PRIMARY KEY, s CHAR(4))");
  for (int k = 1; k <= 4; ++k) Exec(Format("Insert Into Q(k,s) Values(%d,'-')", k));
  for (int i = 0; i < 3; ++i) {
    Exec(Format("Update Q Set s='-' Where k=%d", 100 + i));
    Exec(Format("Update Q Set k=%d Where k=%d", 200 + i, 300 + i));
  }
  std::vector<long> counts;
  ASSERT_TRUE(db_->BeginTrans());
  db_->QueueSQL("Update Q Set s='r' Where k=2");
  db_->QueueSQL("Update Q Set s='r' Where k=3");
  EXPECT_EQ(Long("Select Count(*) From Q Where s='r'"), 2);
  db_->QueueSQL("Update Q Set s='t' Where k=4");
  db_->RunQueuedSQL(&counts);
  EXPECT_EQ(counts, (std::vector<long>{1, 1, 1}));
  db_->QueueSQL("Update Q Set k=1 Where k=2");
  EXPECT_FALSE(db_->CommitTrans());
  ASSERT_TRUE(db_->Rollback());
  EXPECT_EQ(Rows("Select k,s From Q Order By k"), "1|- 2|- 3|- 4|-");

  ASSERT_TRUE(db_->BeginTrans());
  db_->QueueSQL("Update Q Set s='u' Where k=1");
  ASSERT_TRUE(db_->Rollback());
  counts = {-1};
  db_->RunQueuedSQL(&counts);
  EXPECT_TRUE(counts.empty());
  EXPECT_EQ(Rows("Select k,s From Q Order By k"), "1|- 2|- 3|- 4|-");
  // Outside a transaction a queued write runs at once.
  db_->QueueSQL("Update Q Set s='v' Where k=1");
  EXPECT_EQ(Long("Select Count(*) From Q Where s='v'"), 1);
  db_->RunQueuedSQL(&counts);
  EXPECT_EQ(counts, (std::vector<long>{1}));
}

INSTANTIATE_TEST_SUITE_P(DataSources, StatementReuseTest, ::testing::Values("MQIS", "PG"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace vy::sql::test
