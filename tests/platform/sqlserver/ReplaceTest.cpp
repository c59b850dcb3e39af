// Replacing a database in one step, and the bulk insert that fills it.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <cmath>
#include <functional>

#include "platform/sqlserver/Server.h"
#include "tests/platform/sqlserver/Fixture.h"

namespace vy::sql::test {
namespace {


class ReplaceTest : public ServerTest {
 protected:
  std::string Folder() { return dirs_.data() + "/MQIS"; }
  ServerFolder& Server() { return ServerFolder::For(Folder()); }
  // Every file of the server folder but the lock files.
  std::vector<std::string> Files() {
    std::vector<std::string> r;
    for (auto& e : std::filesystem::directory_iterator(Folder())) {
      std::string n = e.path().filename().string();
      if (n.size() < 5 || n.compare(n.size() - 5, 5, ".lock") != 0 || n.find("~new~") != std::string::npos)
        r.push_back(n);
    }
    std::sort(r.begin(), r.end());
    return r;
  }
  // A year database with one row, and a replacement filled with another.
  std::unique_ptr<DatabaseReplacement> Prepared(const std::string& connect) {
    {
      auto c = Create("dld00012026");
      c->ExecuteSQL("CREATE TABLE T(a INT, s CHAR(4))");
      c->ExecuteSQL("Insert Into T(a,s) Values(1,'old')");
    }
    auto next = Connection::BeginReplaceDatabase(connect);
    Connection c;
    c.OpenReplacement(connect, *next);
    c.ExecuteSQL("CREATE TABLE T(a INT, s CHAR(4))");
    c.ExecuteSQL("Insert Into T(a,s) Values(2,'new')");
    return next;
  }
  const std::string connect_ = "DSN=MQIS;UID=sa;PWD=;DATABASE=dld00012026";
};

TEST_F(ReplaceTest, CommitPutsTheNewDatabaseInPlaceOfTheOld) {
  auto next = Prepared(connect_);
  EXPECT_TRUE(IsTemporaryDatabaseName(next->temporaryName()));
  EXPECT_FALSE(IsPlainIdentifier(next->temporaryName()));
  // Until the commit the old one is what every connection sees, and the
  // temporary one is no database of the server's list.
  auto other = Open("dld00012026");
  EXPECT_EQ(1, Long(*other, "Select a From T"));
  EXPECT_EQ(1, Long(*Open(), "Select Count(*) From sysdatabases Where name Like 'dld%'"));
  // A connection still open on the old database refuses the swap.
  try {
    next->Commit();
    ADD_FAILURE() << "committed while in use";
  } catch (const SqlError& e) {
    EXPECT_EQ("Cannot replace database \"dld00012026\" because it is currently in use.", std::string(e.what()));
  }
  EXPECT_EQ(1, Long(*other, "Select a From T"));
  other.reset();
  next->Commit();
  next.reset();
  auto c = Open("dld00012026");
  EXPECT_EQ(2, Long(*c, "Select a From T"));
  EXPECT_EQ("ok", IntegrityCheck(Folder() + "/dld00012026.db"));
  c->ExecuteSQL("Insert Into T(a,s) Values(3,'x')");  // writable, in its usual mode again
  c.reset();
  EXPECT_EQ((std::vector<std::string>{"dld00012026.db"}), Files());
}

// A scratch database beside a replacement is filled on its own connection,
// its rows appended to the replacement's table in order; it never takes
// the year database's place and goes with its object.
TEST_F(ReplaceTest, ScratchDatabaseIsAppendedAndNeverPutInPlace) {
  auto next = Prepared(connect_);
  Connection c;
  c.OpenReplacement(connect_, *next);
  const std::string definition = c.engine()->PartTableDefinition("T");
  ASSERT_FALSE(definition.empty());
  c.ExecuteSQL("CREATE TABLE K(a INT PRIMARY KEY)");
  EXPECT_EQ("", c.engine()->PartTableDefinition("K"));  // a key could refuse a row for another part's
  EXPECT_EQ("", Open("dld00012026")->engine()->PartTableDefinition("T"));  // only on a replacement's
  auto scratch = Connection::BeginScratchDatabase(c.GetConnect());
  {
    Connection part;
    part.OpenReplacement(connect_, *scratch);
    part.engine()->CreatePartTable(definition, "T", "part0");
    part.ExecuteSQL("Insert Into part0(a,s) Values(3,'ab')");
    part.ExecuteSQL("Insert Into part0(a,s) Values(4,'cd')");
  }
  EXPECT_THROW(scratch->Commit(), SqlError);
  c.engine()->AppendParts("T", {{scratch->temporaryName(), "part0"}});
  {
    RecordSet rs(&c);
    rs.Open("Select a From T");
    std::string rows;
    for (; !rs.IsEOF(); rs.MoveNext()) rows += std::to_string(rs.GetLong(0)) + ";";
    EXPECT_EQ("2;3;4;", rows);
  }
  scratch.reset();
  c.Close();
  next->Commit();
  next.reset();
  EXPECT_EQ((std::vector<std::string>{"dld00012026.db"}), Files());
  EXPECT_EQ(3, Long(*Open("dld00012026"), "Select Count(*) From T"));
}

TEST_F(ReplaceTest, ReplacementGivenUpOrRefusedLeavesTheOldDatabase) {
  auto next = Prepared(connect_);
  // Nobody else can reach the temporary database by its name.
  Connection c;
  EXPECT_THROW(c.OpenEx("DSN=MQIS;DATABASE=" + next->temporaryName()), SqlError);
  EXPECT_THROW(Open("dld00012026")->ExecuteSQL("Select * From [" + next->temporaryName() + "].dbo.T"), SqlError);
  next.reset();
  EXPECT_EQ((std::vector<std::string>{"dld00012026.db"}), Files());
  EXPECT_EQ(1, Long(*Open("dld00012026"), "Select a From T"));
  EXPECT_THROW(Connection::BeginReplaceDatabase("DSN=MQIS;DATABASE=master"), SqlError);  // no database to replace
  // Nor one in use: that is refused before anything is built.
  auto year = Open("dld00012026");
  EXPECT_THROW(Connection::BeginReplaceDatabase(connect_), SqlError);
  year.reset();
  EXPECT_EQ((std::vector<std::string>{"dld00012026.db"}), Files());
}

TEST_F(ReplaceTest, AnotherProcessKeepsTheDatabaseInUse) {
  auto next = Prepared(connect_);
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int rc = 1;
    try {
      Connection held;
      held.OpenEx(connect_);
      rc = 0;
      char b = 1;
      if (write(ready[1], &b, 1) != 1 || read(done[0], &b, 1) != 1) rc = 2;
    } catch (...) {
    }
    _exit(rc);
  }
  char b;
  ASSERT_EQ(read(ready[0], &b, 1), 1);
  EXPECT_THROW(next->Commit(), SqlError);
  EXPECT_EQ(1, Long(*Open("dld00012026"), "Select a From T"));
  ASSERT_EQ(write(done[1], &b, 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  next->Commit();
  EXPECT_EQ(2, Long(*Open("dld00012026"), "Select a From T"));
}

// A killed replacement leaves its temporary database; the next process
// that uses the folder removes it, but not one that is still being built.
TEST_F(ReplaceTest, LeftoversOfAKilledReplacementGoAtTheNextStart) {
  Create("dld00012026")->ExecuteSQL("CREATE TABLE T(a INT)");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    try {
      auto next = Connection::BeginReplaceDatabase(connect_);
      Connection c;
      c.OpenReplacement(connect_, *next);
      c.ExecuteSQL("CREATE TABLE T(a INT)");
      char b = 1;
      if (write(ready[1], &b, 1) != 1) _exit(2);
      pause();
    } catch (...) {
    }
    _exit(1);
  }
  char b;
  ASSERT_EQ(read(ready[0], &b, 1), 1);
  const std::string folder = Folder();
  // A second process starting now leaves the living one's database alone.
  auto countTemporaries = [&]() {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(folder))
      n += e.path().filename().string().find("~new~") != std::string::npos;
    return n;
  };
  auto startAnother = [&]() {
    pid_t p = fork();
    if (p == 0) {
      ServerFolder::For(folder + "/");  // a process's first use of the folder
      _exit(0);
    }
    int st = 0;
    waitpid(p, &st, 0);
  };
  startAnother();
  EXPECT_GT(countTemporaries(), 0);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_GT(countTemporaries(), 0);
  startAnother();
  EXPECT_EQ(0, countTemporaries());
  EXPECT_EQ(0, Long(*Open("dld00012026"), "Select Count(*) From T"));
}

class BulkInsertTest : public ServerTest {};

// Each value goes in as the same literal in an INSERT statement would.
TEST_F(BulkInsertTest, ConvertsAndChecksAsAnInsertStatement) {
  auto c = Create("dld00012026");
  c->ExecuteSQL("CREATE TABLE K(i INT, d NUMERIC(12,2), s CHAR(6), v VARCHAR(6), f FLOAT)");
  struct Case {
    const char* what;
    std::function<void(BulkInsert&)> set;
    const char* literals;  // the same row as an INSERT's values
    const char* error;     // "" when it goes in
  };
  const Case cases[] = {
      {"plain", [](BulkInsert& b) { b.SetInt(0, 7); b.SetDouble(1, 12.345); b.SetText(2, "ab"); b.SetText(3, "ab"); b.SetDouble(4, 0.1); },
       "7,12.345,'ab','ab',0.1", ""},
      {"half away from zero", [](BulkInsert& b) { b.SetDouble(1, -2.675); b.SetText(0, " 12 "); }, "' 12 ',-2.675,NULL,NULL,NULL", ""},
      {"text to numeric", [](BulkInsert& b) { b.SetText(1, "1.005"); b.SetInt(2, 123); }, "NULL,'1.005',123,NULL,NULL", ""},
      {"nulls", [](BulkInsert& b) { b.SetNull(0); b.SetNull(2); }, "NULL,NULL,NULL,NULL,NULL", ""},
      {"trailing blanks cut", [](BulkInsert& b) { b.SetText(2, "abcdef   "); }, "NULL,NULL,'abcdef   ',NULL,NULL", ""},
      {"Chinese kept whole", [](BulkInsert& b) { b.SetText(2, "城南路"); }, "NULL,NULL,'城南路',NULL,NULL", ""},
      {"truncation", [](BulkInsert& b) { b.SetText(2, "abcdefg"); }, "NULL,NULL,'abcdefg',NULL,NULL",
       "String or binary data would be truncated."},
      {"int range", [](BulkInsert& b) { b.SetInt(0, 2147483648LL); }, "2147483648,NULL,NULL,NULL,NULL",
       "Arithmetic overflow error converting expression to data type int."},
      {"numeric precision", [](BulkInsert& b) { b.SetDouble(1, 1e10); }, "NULL,10000000000,NULL,NULL,NULL",
       "Arithmetic overflow error converting numeric to data type numeric."},
      {"no number", [](BulkInsert& b) { b.SetText(0, "x1"); }, "'x1',NULL,NULL,NULL,NULL",
       "Conversion failed when converting the varchar value 'x1' to data type int."},
  };
  const std::vector<std::string> cols{"I", "d", "s", "v", "f"};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c->ExecuteSQL("Delete From K");
    std::string viaStatement = Error(*c, std::string("Insert Into K(i,d,s,v,f) Values(") + k.literals + ")");
    std::string stated = Text(*c, "Select Count(*) From K") == "1"
                             ? Text(*c, "Select Str(i)+'|'+Str(d,14,3)+'|'+s+'|'+v+'|'+Str(f,10,4) From K")
                             : "";
    c->ExecuteSQL("Delete From K");
    std::string viaBulk;
    try {
      BulkInsert b(*c, "k", cols);
      k.set(b);
      b.Insert();
    } catch (const SqlError& e) {
      viaBulk = e.what();
    }
    EXPECT_EQ(k.error, viaBulk);
    EXPECT_EQ(viaStatement, viaBulk);
    if (!*k.error) {
      EXPECT_EQ(stated, Text(*c, "Select Str(i)+'|'+Str(d,14,3)+'|'+s+'|'+v+'|'+Str(f,10,4) From K"));
      EXPECT_EQ(Long(*c, "Select Count(*) From K Where datalength(s)=6 Or s Is Null"), 1);
    }
  }
  EXPECT_THROW(BulkInsert(*c, "NoSuch", cols), SqlError);
  try {
    BulkInsert b(*c, "K", {"i", "nosuch"});
    ADD_FAILURE();
  } catch (const SqlError& e) {
    EXPECT_EQ("Invalid column name 'nosuch'.", std::string(e.what()));
  }
}

// Values converted away from the connection (TableFit) and set as fitted
// are stored as the ordinary setters store them; what those refuse, or a
// column of another type, is not fitted.
TEST_F(BulkInsertTest, ValuesFittedBeforehandAreStoredAsTheOrdinarySettersStoreThem) {
  auto c = Create("dld00012026");
  c->ExecuteSQL("CREATE TABLE K(i INT, d NUMERIC(12,2), s CHAR(6), v VARCHAR(6), f FLOAT)");
  const TableFit fit(*c, "k");
  EXPECT_EQ(1, fit.Find("D"));
  EXPECT_EQ(-1, fit.Find("nosuch"));
  EXPECT_THROW(TableFit(*c, "NoSuch"), SqlError);
  const std::vector<std::string> cols{"i", "d", "s", "v", "f"};
  const std::string shown = "Select Str(d,14,3)+'|'+IsNull(s,'-')+'|'+IsNull(v,'-')+'|'+Str(datalength(s)) From K";
  struct Case {
    int col;
    double d;
    const char* text;  // null: the double is set
    bool fits;
  };
  const Case cases[] = {
      {1, 12.345, nullptr, true},       {1, -2.675, nullptr, true},   {1, 0.005, nullptr, true},
      {1, 1e10, nullptr, false},        {0, 3, nullptr, false},       {4, 0.1, nullptr, false},
      {2, 0, "ab", true},               {2, 0, "abcdef   ", true},    {2, 0, "城南路", true},
      {2, 0, "abcdef", true},           {2, 0, "abcdefg", false},     {3, 0, "ab", true},
      {3, 0, "abcdefgh", false},        {0, 0, "12", false},          {1, 0, "1.5", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.col << " " << (k.text ? k.text : std::to_string(k.d)));
    double d = 0;
    std::string t;
    const bool fits = k.text ? fit.FitText(k.col, k.text, &t) : fit.FitDouble(k.col, k.d, &d);
    EXPECT_EQ(k.fits, fits);
    if (!fits) continue;
    std::string ordinary, fitted;
    for (bool useFit : {false, true}) {
      c->ExecuteSQL("Delete From K");
      BulkInsert b(*c, "K", cols);
      if (k.text)
        useFit ? b.SetFittedText(k.col, t) : b.SetText(k.col, k.text);
      else
        useFit ? b.SetFittedDouble(k.col, d) : b.SetDouble(k.col, k.d);
      b.Insert();
      (useFit ? fitted : ordinary) = Text(*c, shown);
    }
    EXPECT_EQ(ordinary, fitted);
  }
}

// A number that is already at the column's scale, as a backup holds it,
// comes back as the very same double; other numbers round as ss_num does.
TEST_F(BulkInsertTest, NumbersAtTheirScaleComeBackUnchanged) {
  auto c = Create("dld00012026");
  c->ExecuteSQL("CREATE TABLE N(d NUMERIC(14,3))");
  c->BeginTrans();
  {
    BulkInsert b(*c, "N", {"d"});
    for (int i = -5000; i < 5000; ++i) {
      b.SetDouble(0, (i * 1001LL) / 1000.0);
      b.Insert();
    }
  }
  c->CommitTrans();
  EXPECT_EQ(10000, Long(*c, "Select Count(*) From N"));
  RecordSet rs(c.get());
  rs.Open("Select d From N");
  for (int i = -5000; !rs.IsEOF(); rs.MoveNext(), ++i) ASSERT_EQ((i * 1001LL) / 1000.0, rs.GetDouble(0)) << i;
}

// Rows added in groups go in whole and in order, a last part group too; a
// row refused inside a group is named, the rows before it are in and none
// after it.
TEST_F(BulkInsertTest, RowsAddedInGroupsNameTheRefusedRow) {
  auto c = Create("dld00012026");
  c->ExecuteSQL("CREATE TABLE P(k INT PRIMARY KEY, s CHAR(4))");
  struct Case {
    const char* what;
    int rows;
    int duplicateAt;  // -1: none; else the row repeating the key of row 3
    int refusedAt;    // -1: none; else a row whose text is too long
  };
  const Case cases[] = {
      {"one part group", 5, -1, -1},     {"whole groups and a part", 37, -1, -1},
      {"duplicate in a group", 40, 21, -1}, {"duplicate in the last part", 37, 35, -1},
      {"too long while adding", 40, -1, 18},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c->ExecuteSQL("Delete From P");
    c->BeginTrans();
    long long failed = -1;
    {
      BulkInsert b(*c, "P", {"k", "s"});
      try {
        for (int r = 0; r < k.rows; ++r) {
          // The text first: a refusal before any other value of the row.
          b.SetText(1, r == k.refusedAt ? "abcde" : std::to_string(r));
          b.SetInt(0, r == k.duplicateAt ? 3 : r);
          b.Add();
        }
        b.Flush();
      } catch (const SqlError&) {
        failed = b.FailedRow();
        if (k.refusedAt >= 0) b.Flush();  // the rows added before it
      }
    }
    c->CommitTrans();
    const int bad = k.duplicateAt >= 0 ? k.duplicateAt : k.refusedAt;
    EXPECT_EQ(bad, failed);
    const int in = bad >= 0 ? bad : k.rows;
    EXPECT_EQ(in, Long(*c, "Select Count(*) From P"));
    RecordSet rs(c.get());
    rs.Open("Select k, s From P");
    for (int r = 0; !rs.IsEOF(); rs.MoveNext(), ++r) {
      std::string text = std::to_string(r);
      ASSERT_EQ(r, rs.GetLong(0));
      ASSERT_EQ(text + std::string(4 - text.size(), ' '), rs.GetText(1));
    }
  }
}

// A reader opened beside a connection's write transaction sees what that
// connection sees, and keeps seeing it after later commits; rows read by
// key ranges come in the order of a plain read, and a table read through
// an index or without row keys is not offered for it.
TEST_F(ReplaceTest, SnapshotReaderKeepsWhatTheWriterSaw) {
  auto c = Create("dld00012026");
  c->ExecuteSQL("CREATE TABLE T(a INT, s CHAR(4))");
  for (int i = 1; i <= 10; ++i) c->ExecuteSQL("Insert Into T(a,s) Values(" + std::to_string(i) + ",'r')");
  c->ExecuteSQL("Delete From T Where a=4");
  c->ExecuteSQL("CREATE TABLE K(a INT, b INT, c CHAR(40))");
  c->ExecuteSQL("CREATE INDEX KAB ON K(a, b)");
  c->ExecuteSQL("Insert Into K(a,b) Values(2,1)");
  c->ExecuteSQL("Insert Into K(a,b) Values(1,2)");
  ASSERT_TRUE(c->BeginTrans());
  std::unique_ptr<EngineConnection> reader = c->engine()->OpenSnapshotReader();
  ASSERT_TRUE(reader);
  ASSERT_TRUE(c->Rollback());
  auto other = Open("dld00012026");
  other->ExecuteSQL("Insert Into T(a,s) Values(11,'new')");
  other->ExecuteSQL("Delete From T Where a=1");

  long long first = 0, last = 0;
  ASSERT_TRUE(reader->RowKeyRange("t", {"A", "S"}, &first, &last));
  EXPECT_EQ(1, first);
  EXPECT_EQ(10, last);
  std::vector<long long> seen;
  for (long long from = first; from <= last; from += 3) {
    auto cur = reader->QueryRowRange("t", {"A", "S"}, from, from + 2);
    while (cur->Next()) {
      EXPECT_EQ("r   ", std::string(cur->CellAt(1).s));
      seen.push_back(cur->CellAt(0).i);
    }
  }
  EXPECT_EQ((std::vector<long long>{1, 2, 3, 5, 6, 7, 8, 9, 10}), seen);
  // A plain read of K goes through its covering index, in the index's order.
  EXPECT_FALSE(reader->RowKeyRange("K", {"a", "b"}, &first, &last));
  EXPECT_FALSE(c->engine()->RowKeyRange("Missing", {"a"}, &first, &last));
}

}  // namespace
}  // namespace vy::sql::test
