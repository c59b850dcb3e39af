// A whole row read into the record set's arrays gives, cell by cell, what
// the column's own reader (GetLong, GetDouble, GetText) gives it, whatever
// the stored type: on both engines, row after row in the same record set.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/business/model/BusinessFixture.h"

namespace {

using RowReadTest = BusinessTest;
using Ans = vy::ui::Answer;

// What the record set's readers give column col of the current row into
// each kind of value: NULL as its marker, a text cut and trimmed.
struct OneByOne {
  const vy::sql::RecordSet& rs;
  int width;
  int32_t Int(int col) const { return rs.IsNull(col) ? kVyNullInt : static_cast<int32_t>(rs.GetLong(col)); }
  double Double(int col) const { return rs.IsNull(col) ? kVyNullDouble : rs.GetDouble(col); }
  std::string Text(int col) const {
    return rs.IsNull(col) ? std::string() : vy::TrimRight(vy::GbkLeft(rs.GetText(col), static_cast<size_t>(width)));
  }
};

// The next row of rd cannot be read: the statement's message is shown and
// the record set ends, closed.
void ExpectRowsEndWithStatement(CVyDbRd& rd, const std::string& sql) {
  Messages().Push(Ans::Ok);
  rd.MoveNext();
  EXPECT_TRUE(rd.IsEOF());
  EXPECT_FALSE(rd.IsOpen());
  ASSERT_FALSE(Messages().Shown().empty());
  EXPECT_EQ(Messages().Shown().back().text, std::string("执行下列SQL语句时出错！\n") + sql);
}

TEST_F(RowReadTest, EveryStoredTypeReadsAsItsColumnReaderGivesIt) {
  Exec("Create Table RR(K INT,I INT,X Numeric(14,2),R Float,C Char(12),V Varchar(300))");
  const std::string longText = std::string(254, 'y') + "电费" + "  ";  // 电 straddles byte 255
  const std::string rows[] = {
      "1,5,2.75,-0.5,'12','" + longText + "'",
      "2,NULL,NULL,NULL,NULL,NULL",
      "3,-2147483648,-7.01,1e9+0.5,'  3.5 ','电'",
      "4,2147483647,0,0,'-8','ab   '",
      "5,0,12345.5,2.5,'77','" + std::string(300, ' ') + "'",
      "6,1,1,1,'1','tab\t\r\n'",
  };
  for (const std::string& r : rows) Exec("Insert Into RR(K,I,X,R,C,V) Values(" + r + ")");
  // Each column read into each kind of value it can be read as, fast and
  // converted cells side by side in one row; rows 4 and 5 hold other texts
  // of the same lengths as the row before.
  const char* const kInts = "I,X,R,C,K*1000000";
  const char* const kDoubles = "X,I,R,C,K+0.25";
  const char* const kTexts = "C,V,I,X,R,K,Rtrim(C)+'中'";
  for (const int width : {255, 4, 1}) {
    CVyDbRd rd(5, 5, 7, &db());
    rd.m_nStrWidth = width;
    const std::string sql = vy::Format("Select %s,%s,%s From RR Order By K", kInts, kDoubles, kTexts);
    ASSERT_TRUE(rd.OpenSql(sql));
    vy::sql::RecordSet ref(&db());
    ref.Open(sql);
    const OneByOne one{ref, width};
    int read = 0;
    for (; !rd.IsEOF(); rd.MoveNext(), ref.MoveNext(), ++read) {
      ASSERT_FALSE(ref.IsEOF());
      SCOPED_TRACE(vy::Format("width %d, row %d", width, read + 1));
      bool null = false;
      for (int c = 0; c < 17; ++c) null = null || ref.IsNull(c);
      EXPECT_EQ(rd.HasNull(), null);
      for (int i = 0; i < 5; ++i) EXPECT_EQ(rd.m_nValues[i], one.Int(i)) << "int " << i;
      for (int i = 0; i < 5; ++i) EXPECT_EQ(rd.m_dValues[i], one.Double(5 + i)) << "double " << i;
      for (int i = 0; i < 7; ++i) EXPECT_EQ(rd.m_sValues[i], one.Text(10 + i)) << "text " << i;
    }
    EXPECT_EQ(read, 6);
    EXPECT_TRUE(ref.IsEOF());
  }
  // Spot checks of what the readers give, so that both sides cannot drift
  // together.
  CVyDbRd last(0, 0, 1, &db());
  ASSERT_TRUE(last.OpenSql("Select V From RR Where K=6"));
  EXPECT_EQ(last.m_sValues[0], "tab");
  CVyDbRd rd(2, 1, 3, &db());
  ASSERT_TRUE(rd.OpenSql("Select X,C,C,I,X,V From RR Where K=1"));
  EXPECT_EQ(rd.m_nValues[0], 2);
  EXPECT_EQ(rd.m_nValues[1], 12);
  EXPECT_EQ(rd.m_dValues[0], 12.0);
  EXPECT_EQ(rd.m_sValues[0], "5");
  EXPECT_EQ(rd.m_sValues[1], "2.75");
  EXPECT_EQ(rd.m_sValues[2], std::string(254, 'y'));
  EXPECT_FALSE(rd.HasNull());
}

TEST_F(RowReadTest, ACellNoConversionCanReadEndsTheRowsWithTheStatement) {
  Exec("Create Table RR(K INT,B Numeric(12,0),C Char(6))");
  Exec("Insert Into RR(K,B,C) Values(1,7,'8')");
  Exec("Insert Into RR(K,B,C) Values(2,3000000000,'9')");
  Exec("Insert Into RR(K,B,C) Values(3,5,'x')");
  // An integer out of range, then a text that is no number, each in the
  // middle of a row whose other cells read straight.
  for (const char* sql : {"Select K,B,C,C From RR Order By K", "Select K,C,B,C From RR Where K<>2 Order By K"}) {
    SCOPED_TRACE(sql);
    CVyDbRd rd(3, 0, 1, &db());
    ASSERT_TRUE(rd.OpenSql(sql));
    EXPECT_EQ(rd.m_nValues[0], 1);
    EXPECT_EQ(rd.m_sValues[0], "8");
    ExpectRowsEndWithStatement(rd, sql);
    EXPECT_EQ(rd.m_nValues[0], 0);
    EXPECT_EQ(rd.m_sValues[0], "");
  }
}

// Every cell of the current rows of rd and ref (the same statement) as the
// column readers give it, nInt, nDouble, nStr columns in that order.
void ExpectRowsAsReaders(CVyDbRd& rd, vy::sql::RecordSet& ref, int nInt, int nDouble, int nStr, int width,
                         int rows) {
  const OneByOne one{ref, width};
  int read = 0;
  for (; !rd.IsEOF(); rd.MoveNext(), ref.MoveNext(), ++read) {
    ASSERT_FALSE(ref.IsEOF());
    SCOPED_TRACE(vy::Format("width %d, row %d", width, read + 1));
    bool null = false;
    for (int c = 0; c < nInt + nDouble + nStr; ++c) null = null || ref.IsNull(c);
    EXPECT_EQ(rd.HasNull(), null);
    for (int i = 0; i < nInt; ++i) EXPECT_EQ(rd.m_nValues[i], one.Int(i)) << "int " << i;
    for (int i = 0; i < nDouble; ++i) {
      // Bit for bit: a number parsed one way must not round another way.
      const double a = rd.m_dValues[i], b = one.Double(nInt + i);
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "double " << i << ": " << a << " against " << b;
    }
    for (int i = 0; i < nStr; ++i) EXPECT_EQ(rd.m_sValues[i], one.Text(nInt + nDouble + i)) << "text " << i;
  }
  EXPECT_EQ(read, rows);
  EXPECT_TRUE(ref.IsEOF());
}

TEST_F(RowReadTest, NumbersAtTheirLimitsAndPaddedTextsReadAsTheirColumnReaderGivesThem) {
  Exec("Create Table RN(K INT,I INT,N Numeric(28,10),M Numeric(14,2),F Float,C Char(8),V Varchar(40))");
  const std::string rows[] = {
      // empty texts are no NULLs
      "1,2147483647,12345678901234567.1234567891,-0.01,0.1,'','')",
      "2,-2147483648,0.3,2147483647.99,1.7976931348623157e308,'a \t','b\r\n')",
      "3,1,-0.0000000001,-2147483648.99,4.9e-324,'中文字','电费abc电费  ')",
      "4,-1,1234567.8900000000,0.07,2.2250738585072014e-308,'  x  ','\t')",
      "5,2097152,0.0000000005,12.5,123456789012345678,' 1 ','电 ')",
      "6,NULL,NULL,NULL,NULL,NULL,NULL)",
      "7,0,-99999999999999999.9999999999,-5,-0.3,'ab','abcdefghij')",
  };
  for (const std::string& r : rows) Exec("Insert Into RN(K,I,N,M,F,C,V) Values(" + r);
  // B: bigints at their limits (and 2^53 + 1 on row 5).
  const std::string b = "Cast(I As BigInt)*4294967296+4294967295", b0 = "Cast(I As BigInt)*4294967296+1";
  // Spot checks first: the readers themselves.
  {
    CVyDbRd rd(1, 4, 2, &db());
    ASSERT_TRUE(rd.OpenSql("Select M,N,F," + b + ",M,C,V From RN Where K=1"));
    EXPECT_EQ(rd.m_nValues[0], 0);
    EXPECT_EQ(rd.m_dValues[0], 12345678901234567.1234567891);
    EXPECT_EQ(rd.m_dValues[1], 0.1);
    EXPECT_EQ(rd.m_dValues[2], 9223372036854775807.0);
    EXPECT_EQ(rd.m_dValues[3], -0.01);
    EXPECT_EQ(rd.m_sValues[0], "");
    EXPECT_EQ(rd.m_sValues[1], "");
    EXPECT_FALSE(rd.HasNull());
    ASSERT_TRUE(rd.OpenSql("Select M,N,F," + b + ",M,C,V From RN Where K=3"));
    EXPECT_EQ(rd.m_nValues[0], -2147483648);
    EXPECT_EQ(rd.m_dValues[1], 4.9e-324);
    EXPECT_EQ(rd.m_sValues[0], "中文字");
    EXPECT_EQ(rd.m_sValues[1], "电费abc电费");
  }
  // Every number as the compiler rounds its literal, so that a parse of the
  // server's texts that rounds otherwise shows here too.
  const double kN[] = {12345678901234567.1234567891, 0.3, -0.0000000001, 1234567.89, 0.0000000005, 0,
                       -99999999999999999.9999999999};
  const double kF[] = {0.1, 1.7976931348623157e308, 4.9e-324, 2.2250738585072014e-308, 123456789012345678.0, 0, -0.3};
  {
    CVyDbRd rd(0, 3, 0, &db());
    ASSERT_TRUE(rd.OpenSql("Select N,F," + b0 + " From RN Order By K"));
    for (int k = 0; k < 7; ++k, rd.MoveNext()) {
      ASSERT_FALSE(rd.IsEOF());
      if (k == 5) continue;  // NULLs
      EXPECT_EQ(rd.m_dValues[0], kN[k]) << "N of row " << k + 1;
      EXPECT_EQ(rd.m_dValues[1], kF[k]) << "F of row " << k + 1;
      if (k == 4) {
        EXPECT_EQ(rd.m_dValues[2], 9007199254740992.0);  // 2^53 + 1 rounds to even
      }
    }
  }
  const std::string kInts = "K,M,K*3";
  const std::string kDoubles = b + "," + b0 + ",N,M,F,K+0.5";
  const std::string kTexts = "C,V," + b + ",N,M,F,K," + b0;
  for (const int width : {255, 5, 2}) {
    CVyDbRd rd(3, 6, 8, &db());
    rd.m_nStrWidth = width;
    const std::string sql = "Select " + kInts + "," + kDoubles + "," + kTexts + " From RN Order By K";
    ASSERT_TRUE(rd.OpenSql(sql));
    vy::sql::RecordSet ref(&db());
    ref.Open(sql);
    ExpectRowsAsReaders(rd, ref, 3, 6, 8, width, 7);
  }
}

TEST_F(RowReadTest, DecimalsOfUpToFifteenDigitsReadAsTheCompilerRoundsThem) {
  // Numbers whose text the server gives as digits and a point, of up to 15
  // digits and of more, and exponents: a Float and a Numeric(17,2) (its
  // text with both decimals) in each row.
  struct Case {
    const char* f;
    double fValue;
    const char* d;
    double dValue;
  };
  const Case kCases[] = {
      {"0.07", 0.07, "0.07", 0.07},
      {"-0.01", -0.01, "-0.01", -0.01},
      {"2.675", 2.675, "2.68", 2.68},
      {"123456789012.34", 123456789012.34, "123456789012.34", 123456789012.34},
      {"9999999999999.99", 9999999999999.99, "9999999999999.99", 9999999999999.99},
      {"-999999999999999", -999999999999999.0, "-999999999999999", -999999999999999.0},
      {"0.1234567890123", 0.1234567890123, "0.1", 0.1},
      {"0.12345678901234567", 0.12345678901234567, "1234567.8", 1234567.8},
      {"8.589973e-07", 8.589973e-07, "-0.3", -0.3},
      {"1234567890123456789", 1234567890123456789.0, "33.33", 33.33},
      {"0.000000000000000000000123", 0.000000000000000000000123, "0.5", 0.5},
      {"-0", 0, "-0", 0},
  };
  Exec("Create Table RD(K INT,D Numeric(17,2),F Float)");
  int k = 0;
  for (const Case& c : kCases) Exec(vy::Format("Insert Into RD(K,D,F) Values(%d,%s,%s)", ++k, c.d, c.f));
  CVyDbRd rd(0, 2, 0, &db());
  ASSERT_TRUE(rd.OpenSql("Select F,D From RD Order By K"));
  for (const Case& c : kCases) {
    ASSERT_FALSE(rd.IsEOF());
    EXPECT_EQ(rd.m_dValues[0], c.fValue) << c.f;
    EXPECT_EQ(rd.m_dValues[1], c.dValue) << c.d;
    rd.MoveNext();
  }
  EXPECT_TRUE(rd.IsEOF());
}

TEST_F(RowReadTest, ABigintOutOfRangeInMidRowEndsTheRowsWithTheStatement) {
  Exec("Create Table RB(K INT,I INT,C Char(6))");
  Exec("Insert Into RB(K,I,C) Values(1,0,'8')");
  Exec("Insert Into RB(K,I,C) Values(2,-1,'9')");
  const std::string sql = "Select K,Cast(I As BigInt)*4294967296+7,C From RB Order By K";
  CVyDbRd rd(2, 0, 1, &db());
  ASSERT_TRUE(rd.OpenSql(sql));
  EXPECT_EQ(rd.m_nValues[1], 7);
  EXPECT_EQ(rd.m_sValues[0], "8");
  ExpectRowsEndWithStatement(rd, sql);
}

}  // namespace
