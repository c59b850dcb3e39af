// A negative number written into an INT or NUMERIC column: the value
// stored, its rounding and the refusal of one that does not fit, alike on
// each data source; on the embedded one it is bound as a value, and one
// that does not fit is refused only where a row is written, as before.
#include <gtest/gtest.h>

#include <cstring>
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

constexpr const char* kIntOverflow = "Arithmetic overflow error converting expression to data type int.";
constexpr const char* kNumOverflow = "Arithmetic overflow error converting numeric to data type numeric.";

class NegativeWriteTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    kServer->AddDataSource("PG");
    db_ = vy::test::FreshOn(GetParam(), "dld00012009");
    Exec("CREATE TABLE T(K CHAR(4), N NUMERIC(14,2), F NUMERIC(4,2), D NUMERIC(14,3), I INT)");
    Exec("CREATE INDEX T1 ON T(K)");
    Exec("Insert Into T(K,N,F,D,I) Values('k1',1,1,1,1)");
    Exec("Insert Into T(K,N,F,D,I) Values('k2',1,1,1,1)");
  }
  bool Embedded() const { return GetParam() == std::string("MQIS"); }
  // The refusal expected; the server names an INT's overflow as a
  // numeric's (its own message, left as it is).
  std::string Refusal(const std::string& want) const {
    return Embedded() || want != kIntOverflow ? want : kNumOverflow;
  }
  void Exec(const std::string& sql) { db_->ExecuteSQL(sql); }
  // The error of a statement ("" when it ran).
  std::string Error(const std::string& sql) {
    try {
      db_->ExecuteSQL(sql);
    } catch (const SqlError& e) {
      return e.what();
    }
    return "";
  }
  std::string Value(const std::string& column, const std::string& key = "k1") {
    RecordSet rs(db_.get());
    rs.Open("Select " + column + " From T Where K='" + key + "'");
    return rs.IsEOF() ? std::string("<eof>") : rs.IsNull(0) ? std::string("<null>") : rs.GetText(0);
  }
  bool SameBits(const std::string& column, double want) {
    RecordSet rs(db_.get());
    rs.Open("Select " + column + " From T Where K='k1'");
    const double got = rs.GetDouble(0);
    return std::memcmp(&got, &want, sizeof got) == 0;
  }

  vy::test::ScopedDataDir dirs_;
  std::unique_ptr<Connection> db_;
};

TEST_P(NegativeWriteTest, StoredAsTheColumnRoundsIt) {
  struct Case {
    const char* column;
    const char* literal;
    const char* stored;  // or the refusal
  } cases[] = {
      {"N", "-12.5", "-12.50"},
      {"N", "-1.005", "-1.01"},
      {"N", "-0.125", "-0.13"},
      {"N", "-0.004", "0.00"},
      {"N", "-0", "0.00"},
      {"N", "-0.0", "0.00"},
      {"N", "-5", "-5.00"},
      {"N", "-999999999999.99", "-999999999999.99"},
      {"N", "-999999999999.995", kNumOverflow},
      {"N", "-1000000000000", kNumOverflow},
      {"F", "-99.99", "-99.99"},
      {"F", "-99.995", kNumOverflow},
      {"D", "-1.0005", "-1.001"},
      {"D", "-2.5e2", "-250.000"},
      {"I", "-2147483648", "-2147483648"},
      {"I", "-2147483649", kIntOverflow},
      {"I", "-0", "0"},
      {"I", "-7", "-7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + "=" + c.literal);
    Exec(std::string("Update T Set ") + c.column + "=1 Where K='k1'");
    const std::string err = Error(std::string("Update T Set ") + c.column + "=" + c.literal + " Where K='k1'");
    if (std::strncmp(c.stored, "Arithmetic", 10) == 0) {
      EXPECT_EQ(err, Refusal(c.stored));
      EXPECT_EQ(Value(c.column), std::string(c.column) == "I" ? "1" : std::string(c.column) == "D" ? "1.000" : "1.00");
    } else {
      EXPECT_EQ(err, "");
      EXPECT_EQ(Value(c.column), c.stored);
    }
    // A new row takes it alike.
    Exec("Delete From T Where K='k9'");
    const std::string ins = Error(std::string("Insert Into T(K,") + c.column + ") Values('k9'," + c.literal + ")");
    EXPECT_EQ(ins, std::strncmp(c.stored, "Arithmetic", 10) == 0 ? Refusal(c.stored) : std::string());
    if (ins.empty()) {
      EXPECT_EQ(Value(c.column, "k9"), c.stored);
    }
  }
  // A rounded value is the double of its decimals, not one a little off.
  Exec("Update T Set N=-0.125 Where K='k1'");
  EXPECT_TRUE(SameBits("N", -0.13));
  Exec("Update T Set N=-1234.56 Where K='k1'");
  EXPECT_TRUE(SameBits("N", -1234.56));
}

// The statement of one shape runs with one value that fits, one that does
// not, and others again: each as if it were the only one.
TEST_P(NegativeWriteTest, OneShapeWithValuesThatFitOrNot) {
  for (int i = 0; i < 2; ++i) Exec("Update T Set N=-1.5, I=-3 Where K='k1'");
  EXPECT_EQ(Value("N"), "-1.50");
  EXPECT_EQ(Error("Update T Set N=-10000000000000, I=-4 Where K='k1'"), kNumOverflow);
  EXPECT_EQ(Value("I"), "-3");
  EXPECT_EQ(Error("Update T Set N=-2.25, I=-3000000000 Where K='k1'"), Refusal(kIntOverflow));
  EXPECT_EQ(Value("N"), "-1.50");
  Exec("Update T Set N=-2.25, I=-5 Where K='k1'");
  EXPECT_EQ(Value("N"), "-2.25");
  EXPECT_EQ(Value("I"), "-5");
  Exec("Update T Set N=-3.75, I=-6 Where K='k1'");
  EXPECT_EQ(Value("N"), "-3.75");
  EXPECT_EQ(Value("I"), "-6");
  EXPECT_EQ(db_->GetRowCount(), 1);
}

// On the embedded data source the value is bound, not computed by a call in
// the statement, and one that does not fit is still refused only where a
// row is written: a write that finds no row changes nothing and counts 0.
TEST_P(NegativeWriteTest, EmbeddedBindsTheValueAndRefusesOnlyAWrittenRow) {
  if (!Embedded()) GTEST_SKIP() << "the embedded engine's statement";
  const std::string plan = db_->engine()->Explain("Update T Set N=-12.5, I=-3 Where K='k1'");
  EXPECT_EQ(plan.find("ss_num("), std::string::npos) << plan;
  EXPECT_EQ(plan.find("ss_int("), std::string::npos) << plan;
  for (int i = 0; i < 2; ++i) Exec("Update T Set N=-1.5 Where K='none'");
  EXPECT_EQ(Error("Update T Set N=-10000000000000 Where K='none'"), "");
  EXPECT_EQ(db_->GetRowCount(), 0);
  EXPECT_EQ(Error("Update T Set N=-10000000000000 Where K='k1'"), kNumOverflow);
  Exec("Update T Set N=-1.5 Where K='none'");
  EXPECT_EQ(db_->GetRowCount(), 0);
  Exec("Update T Set N=-4.5 Where K='k2'");
  EXPECT_EQ(Value("N", "k2"), "-4.50");
  EXPECT_EQ(Value("N"), "1.00");
}

// The bound value is the one the statement computed before: -x is stored
// exactly as 0-x, whose subtraction the engine still computes, for
// literals of every length, with decimals beyond the column's, halves, and
// ones that do not fit.
TEST_P(NegativeWriteTest, SameAsTheComputedDifference) {
  std::mt19937_64 g(57);
  std::vector<std::string> literals = {"0", "0.0", "0.005", "0.015", "1.005", "2.675", "99.995", "9.9999",
                                       "123456789012.345", "999999999999.994", "999999999999.995",
                                       "12345678901234567", "1234567890123456789", "99999999999999999999",
                                       "0.1234567890123456789", "1e3", "2.5E-3", "2147483647", "2147483648",
                                       "2147483648.5", "2147483647.9", "000123.4500", "1.0049999999999999",
                                       "0.0049999999999999999", "99.994999999999999"};
  for (int i = 0; i < 300; ++i) {
    std::string t = std::to_string(g() % 1000000000000ULL >> (g() % 40));
    const int decimals = static_cast<int>(g() % 8);
    if (decimals > 0) {
      t += '.';
      for (int k = 0; k < decimals; ++k) t += static_cast<char>('0' + g() % 10);
      if (g() % 3 == 0) t.back() = '5';
    }
    literals.push_back(t);
  }
  for (const std::string& lit : literals)
    for (const char* column : {"N", "F", "D", "I"}) {
      SCOPED_TRACE(std::string(column) + "=-" + lit);
      const std::string bound = Error(std::string("Update T Set ") + column + "=-" + lit + " Where K='k1'");
      const std::string computed = Error(std::string("Update T Set ") + column + "=0-" + lit + " Where K='k2'");
      EXPECT_EQ(bound, computed);
      RecordSet rs(db_.get());
      rs.Open(std::string("Select ") + column + " From T Order By K");
      ASSERT_FALSE(rs.IsEOF());
      const double a = rs.GetDouble(0);
      rs.MoveNext();
      ASSERT_FALSE(rs.IsEOF());
      const double b = rs.GetDouble(0);
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(DataSources, NegativeWriteTest, ::testing::Values("MQIS", "PG"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace vy::sql::test
