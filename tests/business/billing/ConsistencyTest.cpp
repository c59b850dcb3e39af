// The consistency check of charge records against their parts.
#include <algorithm>
#include <set>

#include "tests/business/billing/BillingFixture.h"

namespace {

class ConsistencyTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    MakeSheets();
    Exec("INSERT INTO KBook(KNO,NA) VALUES('1100101','一')");
    for (int i = 0; i < 20; ++i) {
      const std::string ho = vy::Format("%08d", i + 1);
      Customer(ho, "DJCL1='02',DLPer0=40,DLPer1=60,GDF=1.5");
      Readings(ho, 0, 100 + i);
      ASSERT_EQ(Compute(ho), DlComputeResult::Saved);
    }
  }
  std::string Parts() { return Rows("DLDFPer", "HO,DJCL,DL,DF,JBDF,QTDF,BC1,YE"); }
  // The "HO-MT" lines of the question, sorted: the scan names records in
  // the order the engine reads them, which nothing in its statement fixes.
  static std::vector<std::string> Listed(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t from = 0, to; (to = text.find('\n', from)) != std::string::npos; from = to + 1) {
      const std::string line = text.substr(from, to - from);
      if (line.size() == 15 && line[8] == '-') lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  // The question without those lines.
  static std::string Frame(const std::string& text) {
    std::string out;
    for (size_t from = 0, to; from < text.size(); from = to + 1) {
      to = text.find('\n', from);
      if (to == std::string::npos) to = text.size();
      const std::string line = text.substr(from, to - from);
      if (!(line.size() == 15 && line[8] == '-')) out += line + "\n";
    }
    return out;
  }
  // The question shown names the lines of `text` in any order.
  void ExpectQuestion(const std::string& text) {
    ASSERT_EQ(Messages().Texts().size(), 1u);
    EXPECT_EQ(Frame(Messages().Texts()[0]), Frame(text));
    EXPECT_EQ(Listed(Messages().Texts()[0]), Listed(text));
  }
};

TEST_F(ConsistencyTest, AgreeingRecordsPass) {
  EXPECT_TRUE(CheckChargeConsistency(false));
  EXPECT_TRUE(Messages().Shown().empty());
  Messages().Push(Ans::Ok);
  std::vector<bool> busy;
  EXPECT_TRUE(CheckChargeConsistency(true, [&](bool s) { busy.push_back(s); }));
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"电量电费记录和电量电费分类记录无误差！"});
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

TEST_F(ConsistencyTest, TwentyMismatchesListedDeclinedAndRebuilt) {
  const std::string good = Parts();
  Exec("UPDATE DLDFPer SET QTDF=QTDF+1 WHERE DJCL='01'");
  // Check meters and records not computed are never listed.
  Customer("00000031", "CCI='4'");
  Readings("00000031", 0, 10);
  Exec("UPDATE DLDF SET T1='31',QTDF=9,CCI='4' WHERE HO='00000031'");
  Customer("00000032", "");
  Readings("00000032", 0, 10);
  Exec("UPDATE DLDF SET QTDF=9 WHERE HO='00000032'");
  const std::string bad = Parts();
  std::string text = "下列用户的电量电费记录和电量电费分类记录有误差：\n";
  for (int i = 0; i < 15; ++i) text += vy::Format("%08d-202603\n", i + 1);
  text += "... ... ... ...\n要修正吗？";
  Messages().Push(Ans::No);
  EXPECT_FALSE(CheckChargeConsistency(true));
  // Fifteen of the twenty, each once.
  ASSERT_EQ(Messages().Texts().size(), 1u);
  EXPECT_EQ(Frame(Messages().Texts()[0]), Frame(text));
  const std::vector<std::string> listed = Listed(Messages().Texts()[0]);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), 15u);
  for (const std::string& l : listed) EXPECT_TRUE(l >= "00000001-202603" && l <= "00000020-202603") << l;
  EXPECT_EQ(Parts(), bad);
  Messages().Clear();
  Messages().Push(Ans::Yes);
  EXPECT_TRUE(CheckChargeConsistency(true));
  EXPECT_EQ(Messages().Shown().size(), 1u);
  EXPECT_EQ(Parts(), good);
  EXPECT_TRUE(CheckChargeConsistency(false));
}

// A record whose reading another tool left empty is not recomputed for
// the rebuild: it is named and its parts stay as they are.
TEST_F(ConsistencyTest, ARecordWithAMissingReadingIsNotRebuilt) {
  Exec("UPDATE DLDFPer SET QTDF=QTDF+1 WHERE HO='00000001' AND DJCL='01'");
  Exec("UPDATE DLDF SET DL001=NULL WHERE HO='00000001'");
  const std::string before = Parts();
  Messages().Push(Ans::Yes);
  Messages().Push(Ans::Ok);
  EXPECT_TRUE(CheckChargeConsistency(true));
  EXPECT_EQ(Messages().Texts().back(), "用户00000001、202603月份的电量电费记录中DL001为空，不能计算电费！");
  EXPECT_EQ(Parts(), before);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM DLDF WHERE HO='00000001' AND DL001 IS NULL"), 1);
}

TEST_F(ConsistencyTest, PartsOfAnotherDateAndRecordsLeftWithoutParts) {
  // Parts carrying another settlement date count as none.
  Exec("UPDATE DLDF SET T2='20260420' WHERE HO='00000001'");
  // Paid, but nothing left to bill: one part of the last class carries it.
  Exec("UPDATE UserInfo SET GDF=0 WHERE HO='00000002'");
  Exec("UPDATE DLDF SET DL001=0,BJDL0=0,JFDL=0,DJDL=0,DLDF=0,DJDF=0,QTDF=0,BC1=5 WHERE HO='00000002'");
  Exec("DELETE FROM DLDFPer WHERE HO='00000002'");
  Messages().Push(Ans::Yes);
  EXPECT_TRUE(CheckChargeConsistency(false));
  ExpectQuestion("下列用户的电量电费记录和电量电费分类记录有误差：\n00000001-202603\n00000002-202603\n要修正吗？");
  EXPECT_EQ(Rows("DLDFPer Where HO='00000002'", "DJCL,DL,BC1,T2"), "02|0|5.00||\n");
  EXPECT_EQ(Count("Select Count(*) From DLDFPer Where HO='00000001' And T2='20260420'"), 2);
  EXPECT_TRUE(CheckChargeConsistency(false));
}

}  // namespace

// What counts as a difference: each compared column of a part, the record's
// own charges, missing parts and parts of no matching key, NULLs (left out
// of the sum, or no comparison at all), texts equal as the server compares
// them, and sums equal only as decimals.
TEST_F(ConsistencyTest, WhatDiffers) {
  struct Case {
    const char* change;
    bool listed;
  };
  const Case cases[] = {
      {"UPDATE DLDFPer SET JBDF=JBDF+1 WHERE HO='%s' AND DJCL='01'", true},
      {"UPDATE DLDFPer SET DF=DF+1 WHERE HO='%s' AND DJCL='02'", true},
      {"UPDATE DLDFPer SET LLDF=LLDF+1 WHERE HO='%s' AND DJCL='01'", true},
      {"UPDATE DLDFPer SET DJDF=DJDF-0.01 WHERE HO='%s' AND DJCL='01'", true},
      {"UPDATE DLDFPer SET DYDL=DYDL+1 WHERE HO='%s' AND DJCL='01'", true},
      {"UPDATE DLDFPer SET QTDF=QTDF+1 WHERE HO='%s' AND DJCL='01'", true},
      {"UPDATE DLDFPer SET BC1=BC1+1 WHERE HO='%s' AND DJCL='01'", true},
      {"UPDATE DLDFPer SET BC2=BC2+1 WHERE HO='%s' AND DJCL='01'", true},
      {"UPDATE DLDF SET DLDF=DLDF+1 WHERE HO='%s'", true},
      {"DELETE FROM DLDFPer WHERE HO='%s'", true},
      {"UPDATE DLDFPer SET T2=NULL WHERE HO='%s'", true},
      // One part's sum is NULL: the other part alone is compared.
      {"UPDATE DLDFPer SET BC2=NULL WHERE HO='%s' AND DJCL='01'", true},
      // Every part NULL, or the record's sum NULL: nothing is compared.
      {"UPDATE DLDFPer SET BC2=NULL WHERE HO='%s'", false},
      {"UPDATE DLDF SET BC2=NULL WHERE HO='%s'", false},
      // Columns outside the sum, and amounts moved between columns.
      {"UPDATE DLDFPer SET DL=DL+5,ZN=ZN+1,YE=YE+1 WHERE HO='%s'", false},
      {"UPDATE DLDFPer SET JBDF=JBDF-1,DF=DF+1 WHERE HO='%s' AND DJCL='01'", false},
      // Equal only as decimals (0.1 + 0.2 against 0.3).
      {"UPDATE DLDFPer SET QTDF=QTDF+0.1 WHERE HO='%s' AND DJCL='01'; "
       "UPDATE DLDFPer SET QTDF=QTDF+0.2 WHERE HO='%s' AND DJCL='02'; UPDATE DLDF SET QTDF=QTDF+0.3 WHERE HO='%s'",
       false},
      // Texts equal but for case.
      {"UPDATE DLDF SET HO='0000ABCD' WHERE HO='%s'; UPDATE DLDFPer SET HO='0000abcd' WHERE HO='%s'", false},
      // A check meter.
      {"UPDATE DLDF SET CCI='5' WHERE HO='%s'; UPDATE DLDFPer SET QTDF=QTDF+1 WHERE HO='%s'", false},
  };
  std::string text = "下列用户的电量电费记录和电量电费分类记录有误差：\n";
  int i = 0;
  for (const Case& c : cases) {
    const std::string ho = vy::Format("%08d", ++i);
    std::string sql = c.change;
    for (size_t at; (at = sql.find("%s")) != std::string::npos;) sql.replace(at, 2, ho);
    for (size_t from = 0, to; from < sql.size(); from = to + 2) {
      to = sql.find("; ", from);
      if (to == std::string::npos) to = sql.size();
      Exec(sql.substr(from, to - from));
    }
    if (c.listed) text += ho + "-202603\n";
  }
  text += "要修正吗？";
  Messages().Push(Ans::No);
  EXPECT_FALSE(CheckChargeConsistency(false));
  ExpectQuestion(text);
}
