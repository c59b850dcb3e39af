// Writes handed over as values (QueueValues) against the same writes queued
// as their texts: the stored cells bit for bit, the counts, a refusal with
// its message, and a schema changed by another connection between two
// writes; alike on each data source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"
#include "tests/support/DataSourceDb.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

namespace vy::sql::test {
namespace {

vy::test::PgServer* const kServer = vy::test::PgServer::Instance();

using WV = WriteValue;

// What a list of writes did in one transaction: the counts, the refusal
// told (message and native error), and every cell afterwards.
struct Outcome {
  std::vector<long> counts;
  std::string refusal;
  std::string cells;
};

constexpr const char* kTable =
    "CREATE TABLE T(HO CHAR(8), MT CHAR(6), OP VARCHAR(3), S CHAR(10), V VARCHAR(20), N INT, A NUMERIC(14,2),"
    " B NUMERIC(14,3), L NUMERIC(14,2), C NUMERIC(6,2), F FLOAT)";

class ValuesWriteTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    kServer->AddDataSource("PG");
    db_ = vy::test::FreshOn(GetParam(), "dld00012010");
    MakeTable(*db_, kRows);
  }
  static constexpr int kRows = 1100;
  static void MakeTable(Connection& db, int rows) {
    db.ExecuteSQL(kTable);
    db.ExecuteSQL("CREATE INDEX T1 ON T(HO)");
    ASSERT_TRUE(db.BeginTrans());
    for (int k = 1; k <= rows; ++k)
      db.ExecuteSQL(Format("Insert Into T(HO,MT,OP,S,V,N,A,B,L,C,F) Values('%08d','202603','','-','-',%d,0,0,0,0,0)",
                           k, k));
    // A doubled record and a settled one.
    db.ExecuteSQL("Insert Into T(HO,MT,OP,S,V,N,A,B,L,C,F) Values('00000005','202603','','-','-',-5,0,0,0,0,0)");
    db.ExecuteSQL("Insert Into T(HO,MT,OP,S,V,N,A,B,L,C,F) Values('00000006','202603','101','-','-',-6,0,0,0,0,0)");
    ASSERT_TRUE(db.CommitTrans());
  }

  // A rewrite of record ho's columns cols (the form "c1=?,c2=?") with
  // values, with the settled probe or without.
  struct Write {
    std::string cols;
    std::vector<WV> values;
    int ho;
    bool probe = true;
    std::vector<std::string> texts;  // the texts' storage
  };
  static ValuesWrite Form(const Write& w, std::string* hoText) {
    ValuesWrite v;
    *hoText = Format("%08d", w.ho);
    v.form = "Update T Set " + w.cols + " Where HO=? And MT+''=?";
    v.values = w.values;
    v.values.push_back(WV::OfText(*hoText)), v.values.push_back(WV::OfText("202603"));
    if (w.probe) {
      v.form += " And 0=(Select Count(*) From T Where HO=? And MT+''=? And OP<>'')";
      v.values.push_back(WV::OfText(*hoText)), v.values.push_back(WV::OfText("202603"));
    }
    return v;
  }

  // Every cell of the table: its kind and value, a real's bits.
  static std::string Cells(Connection& db) {
    auto cur = db.engine()->Query("Select HO,MT,OP,S,V,N,A,B,L,C,F From T Order By HO,N");
    std::string out;
    while (cur->Next()) {
      for (int c = 0; c < cur->ColumnCount(); ++c) {
        const Value v = cur->Get(c);
        uint64_t bits = 0;
        std::memcpy(&bits, &v.d, sizeof bits);
        switch (v.kind) {
          case Value::Null: out += "N"; break;
          case Value::Int: out += "I" + std::to_string(v.i); break;
          case Value::Real: out += Format("R%016llx", static_cast<unsigned long long>(bits)); break;
          case Value::Text: out += "T[" + v.s + "]"; break;
        }
        out += '|';
      }
      out += '\n';
    }
    return out;
  }

  // The writes queued in one transaction, as values or as their texts.
  Outcome Queued(Connection& db, const std::vector<Write>& writes, bool values) {
    Outcome o;
    EXPECT_TRUE(db.BeginTrans());
    for (const Write& w : writes) {
      std::string ho;
      const ValuesWrite v = Form(w, &ho);
      if (values)
        db.QueueValues(v);
      else
        db.QueueSQL(ValuesWriteText(v));
    }
    try {
      db.RunQueuedSQL(&o.counts);
    } catch (const SqlError& e) {
      o.refusal = Format("%s (%d)", e.what(), e.native());
    }
    // The connection writes on after the queue.
    db.ExecuteSQL("Update T Set OP='9' Where HO='00001100'");
    o.cells = Cells(db);
    EXPECT_TRUE(db.Rollback());
    return o;
  }
  void ExpectAlike(const std::vector<Write>& writes) {
    const Outcome text = Queued(*db_, writes, false), values = Queued(*db_, writes, true);
    EXPECT_EQ(values.counts, text.counts);
    EXPECT_EQ(values.refusal, text.refusal);
    EXPECT_EQ(values.cells, text.cells);
    // A second run: the statements are now prepared and bound before.
    const Outcome again = Queued(*db_, writes, true);
    EXPECT_EQ(again.counts, text.counts);
    EXPECT_EQ(again.refusal, text.refusal);
    EXPECT_EQ(again.cells, text.cells);
  }

  vy::test::ScopedDataDir dirs_;
  std::unique_ptr<Connection> db_;
};

// The edges of the reals: ties of the decimals written (x.xx5, stored as a
// little more or less), negatives, -0 and a negative printed as -0.00,
// values off their decimals (0.1+0.2, 1/3), large ones, the smallest, and
// many random ones of every size; each written with 2, 3 and 6 decimals
// into columns of 2 and 3 decimals, a FLOAT and an INT; integers too.
TEST_P(ValuesWriteTest, RealsAndIntegersStoreAsTheirTexts) {
  std::vector<double> reals = {0.0,
                               -0.0,
                               -0.001,
                               0.125,
                               0.145,
                               1.005,
                               2.675,
                               -2.675,
                               0.29,
                               18.8,
                               0.1 + 0.2,
                               1.0 / 3,
                               -1.0 / 3,
                               2.5,
                               0.0005,
                               0.0015,
                               999999999999.995,
                               99999999999.995,
                               123456789.125,
                               4503599627370495.5,
                               2251799813685247.75,
                               1e15,
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(),
                               5e-7,
                               -123.456789};
  std::mt19937_64 rng(57);
  for (int k = 0; k < 300; ++k) {
    const int e = static_cast<int>(rng() % 14) - 3;
    double d = std::ldexp(static_cast<double>(rng() >> 11), -53) * std::pow(10.0, e);
    if (k % 3 == 0) d = std::round(d * 100) / 100;  // an amount on its decimals
    if (k % 5 == 0) d = -d;
    reals.push_back(d);
  }
  std::vector<Write> writes;
  int ho = 10;
  for (double d : reals) {
    writes.push_back({"A=?,B=?,L=?,F=?", {WV::OfReal(d, 2), WV::OfReal(d, 3), WV::OfReal(d, 6), WV::OfReal(d, 2)}, ho++});
    writes.push_back({"A=?,B=?", {WV::OfReal(d, 3), WV::OfReal(d, 2)}, ho++, false});
    if (std::fabs(d) < 1e9) writes.push_back({"N=?", {WV::OfReal(d, 2)}, ho++});
  }
  for (long long n : {0LL, 1LL, 7LL, 999999999LL, 1000000000LL, 2147483647LL, -1LL, -2147483648LL})
    writes.push_back({"N=?,A=?,F=?", {WV::OfInt(n), WV::OfInt(n % 1000000), WV::OfInt(n)}, ho++});
  ASSERT_LT(ho, kRows);
  ExpectAlike(writes);
}

// Texts: quotes, Chinese, blanks, a number in other letters, the longest a
// column takes, and texts written into an INT and a NUMERIC column.
TEST_P(ValuesWriteTest, TextsStoreAsTheirTexts) {
  const std::vector<std::string> texts = {"",       "a",     "'",          "''q'",   "城关镇",  "张三  ",    "  x ",
                                          "0012",   "1e3",   "１２３",     "-5",     "乗俓\\", "abcdefghij", "a\tb",
                                          "表'表", " ",     "?",          "a?b'?'"};
  std::vector<Write> writes;
  int ho = 10;
  for (const std::string& t : texts) writes.push_back({"S=?,V=?", {WV::OfText(t), WV::OfText(t)}, ho++});
  for (const char* n : {"12", " 7 ", "", "-3"}) writes.push_back({"N=?,A=?", {WV::OfText(n), WV::OfText(n)}, ho++});
  // A rewrite whose form holds literals of its own.
  writes.push_back({"OP='',V='x?',N=?", {WV::OfInt(3)}, ho++});
  ExpectAlike(writes);
}

// Counts: no record, a doubled one, a settled one; a record rewritten
// twice; a value too large for a record not there.
TEST_P(ValuesWriteTest, CountsAsTheTexts) {
  const std::vector<Write> writes = {{"S=?", {WV::OfText("a")}, 1},  {"S=?", {WV::OfText("none")}, 5000},
                                     {"S=?", {WV::OfText("b")}, 5},  {"S=?", {WV::OfText("settled")}, 6},
                                     {"S=?", {WV::OfText("c")}, 6, false}, {"S=?", {WV::OfText("d")}, 1},
                                     // Negatives that fit, then of the same forms ones too large for
                                     // their columns, for a record not there (the embedded engine
                                     // refuses only a row written).
                                     {"C=?", {WV::OfReal(-1.5, 2)}, 2}, {"N=?", {WV::OfReal(-3.5, 2)}, 2},
                                     {"C=?", {WV::OfReal(-12345.0, 2)}, 5000}, {"N=?", {WV::OfReal(-3e9, 2)}, 5000},
                                     {"S=?", {WV::OfText("e")}, 2}};
  const Outcome o = Queued(*db_, writes, true);
  ASSERT_GE(o.counts.size(), 8u);
  EXPECT_EQ(std::vector<long>(o.counts.begin(), o.counts.begin() + 8), (std::vector<long>{1, 0, 2, 0, 2, 1, 1, 1}));
  ExpectAlike(writes);
}

// A refused write stops the queue with the text's message: a number too
// large for its column, a text too long, a text that is no number, each in
// the middle of other writes.
TEST_P(ValuesWriteTest, RefusalsAsTheTexts) {
  const std::vector<Write> before = {{"S=?,A=?", {WV::OfText("a"), WV::OfReal(1.25, 2)}, 1},
                                     {"S=?,A=?", {WV::OfText("b"), WV::OfReal(2.5, 2)}, 2}};
  const std::vector<Write> after = {{"S=?,A=?", {WV::OfText("c"), WV::OfReal(3.75, 2)}, 3}};
  const std::vector<Write> refused = {{"C=?", {WV::OfReal(12345.0, 2)}, 4},
                                      {"C=?", {WV::OfReal(9999.995, 3)}, 4},
                                      {"C=?", {WV::OfInt(10000)}, 4},
                                      {"A=?", {WV::OfReal(1e13, 2)}, 4},
                                      {"S=?", {WV::OfText("abcdefghijk")}, 4},
                                      {"V=?", {WV::OfText(std::string(21, 'v'))}, 4},
                                      {"N=?", {WV::OfText("x")}, 4},
                                      {"N=?", {WV::OfInt(2147483648LL)}, 4},
                                      {"C=?", {WV::OfReal(-12345.0, 2)}, 4},
                                      {"C=?", {WV::OfReal(-9999.995, 2)}, 4},
                                      {"N=?", {WV::OfReal(-3e9, 2)}, 4},
                                      {"N=?", {WV::OfInt(-2147483649LL)}, 4}};
  for (const Write& r : refused) {
    std::vector<Write> writes = before;
    writes.push_back(r);
    writes.insert(writes.end(), after.begin(), after.end());
    const Outcome values = Queued(*db_, writes, true);
    EXPECT_NE(values.refusal, "") << r.cols;
    EXPECT_EQ(values.counts, (std::vector<long>{1, 1})) << r.cols;
    ExpectAlike(writes);
  }
}

// Another connection changes the table's columns between two writes: each
// write after it stores what the text stores there.
TEST_P(ValuesWriteTest, SchemaChangedByAnotherConnection) {
  const auto run = [&](bool values) {
    auto db = vy::test::FreshOn(GetParam(), "dld00012011");
    MakeTable(*db, 20);
    std::vector<std::string> seen;
    const std::vector<Write> writes = {{"S=?,A=?", {WV::OfText("abc"), WV::OfReal(1.25, 2)}, 1},
                                       {"S=?,A=?", {WV::OfText("abcdefgh"), WV::OfReal(2.75, 2)}, 2},
                                       {"S=?,A=?", {WV::OfText("abcdefgh"), WV::OfReal(3.25, 2)}, 3},
                                       {"S=?,A=?", {WV::OfText("abcde"), WV::OfReal(3.35, 2)}, 4}};
    for (size_t i = 0; i < writes.size(); ++i) {
      if (i == 1) {
        // Narrower texts, one decimal fewer.
        auto other = vy::test::OpenOn(GetParam(), "dld00012011");
        other->ExecuteSQL("Drop Table T");
        other->ExecuteSQL(
            "CREATE TABLE T(HO CHAR(8), MT CHAR(6), OP VARCHAR(3), S CHAR(6), V VARCHAR(20), N INT, A NUMERIC(14,1),"
            " B NUMERIC(14,3), L NUMERIC(14,2), C NUMERIC(6,2), F FLOAT)");
        for (int k = 1; k <= 5; ++k)
          other->ExecuteSQL(
              Format("Insert Into T(HO,MT,OP,S,V,N,A,B,L,C,F) Values('%08d','202603','','-','-',%d,0,0,0,0,0)", k, k));
      }
      std::string ho;
      const ValuesWrite v = Form(writes[i], &ho);
      std::string told;
      try {
        if (values)
          db->QueueValues(v);
        else
          db->QueueSQL(ValuesWriteText(v));
        std::vector<long> counts;
        db->RunQueuedSQL(&counts);
        for (long n : counts) told += std::to_string(n) + ";";
      } catch (const SqlError& e) {
        told = Format("%s (%d)", e.what(), e.native());
      }
      seen.push_back(told + "\n" + Cells(*db));
    }
    return seen;
  };
  const std::vector<std::string> text = run(false), values = run(true);
  ASSERT_EQ(values.size(), text.size());
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(values[i], text[i]) << i;
  // After the change the new column holds: the last write's amount on one
  // decimal (3.4).
  EXPECT_NE(values.back().find("|I4|R400b333333333333|"), std::string::npos) << values.back();
}

INSTANTIATE_TEST_SUITE_P(DataSources, ValuesWriteTest, ::testing::Values("MQIS", "PG"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace vy::sql::test
