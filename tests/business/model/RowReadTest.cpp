// A whole row read into the record set's arrays gives, cell by cell, what
// the column's own reader (GetLong, GetDouble, GetText) gives it, whatever
// the stored type: on both engines, row after row in the same record set.
#include <gtest/gtest.h>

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
    Messages().Push(Ans::Ok);
    rd.MoveNext();
    EXPECT_TRUE(rd.IsEOF());
    EXPECT_FALSE(rd.IsOpen());
    ASSERT_FALSE(Messages().Shown().empty());
    EXPECT_EQ(Messages().Shown().back().text, std::string("执行下列SQL语句时出错！\n") + sql);
    EXPECT_EQ(rd.m_nValues[0], 0);
    EXPECT_EQ(rd.m_sValues[0], "");
  }
}

}  // namespace
