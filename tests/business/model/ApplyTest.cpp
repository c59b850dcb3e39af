// A changed customer number length rewrites every stored number together
// with the parameter row, or nothing.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "business/model/DlApply.h"
#include "business/model/DlSchema.h"
#include "common/TextUtil.h"
#include "common/VyDbRd.h"
#include "tests/business/model/BusinessFixture.h"
#include "tests/support/YearFileTrigger.h"

namespace {

// Runs the length appliers on a small year file in which customer 12 has two versions and customer
// 345 has one. A test queues the answers to the coming messages with Messages().Push, calls an
// applier with the old and the new length, and compares the table contents as text. The answers
// must be queued before the call, since the messages appear while it runs.
class ApplyTest : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    // Both customers need their card book here, because the rewriting finds customers through
    // KBook.
    Exec("INSERT INTO KBook(KNO,NA) VALUES('00101','a')");
    Exec("INSERT INTO KBook(KNO,NA) VALUES('00102','b')");
    AddCustomer("00000012", "00101", 0, 1, "202601");
    AddCustomer("00000012", "00101", 1, 1, "202602");
    AddCustomer("00000345", "00102", 0, 1, "202601");
    AddCharge("00000012", "00101", "202601", 10);
    AddCharge("00000345", "00102", "202601", 10);
    Exec("INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL) VALUES('00000345','00102','00000345','202601','01')");
    Exec("INSERT INTO TXInfo(BCl,HO,T,CL,OPNO) VALUES(1,'00000012','20260201','1','101')");
    // HO is left empty in this row and filled in the next, which shows that an empty number stays
    // empty while JO beside it is rewritten.
    Exec("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY) VALUES('00000012','0101','','','',1,1,5)");
    Exec("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY) VALUES('00000345','0301','','00000345','202601',1,1,5)");
    Exec("INSERT INTO BJDL(HO,MT) VALUES('00000345','202601')");
    Exec("INSERT INTO UserPsd(HO,Psd,T) VALUES('00000012','p','20260101')");
    Exec("INSERT INTO UserRest(JO,DfRest) VALUES('00000345',3)");
  }
  // One text over the tables that hold a customer number, so a table left out of a rewrite or of a
  // rollback shows up as a difference. A table added to the applier for customer numbers belongs
  // here too.
  std::string Dump() {
    return Rows("UserInfo", "HO,JO,BCl") + Rows("DLDF", "HO,JO") + Rows("DLDFPer", "HO,JO") + Rows("TXInfo", "HO") +
           Rows("YSBook", "JO,HO") + Rows("BJDL", "HO") + Rows("UserPsd", "HO") + Rows("UserRest", "JO");
  }
  // The customer number length as the parameter table keeps it. It reads as empty until a change
  // has gone through, which the refusal test relies on.
  std::string Stored() { return Str("Select Rtrim(CsVal) From SysCsTab Where Cs=9130 And CsN=6"); }
};

// Shortening cuts zeros from the front, 00000012 to 000012, and lengthening puts them back. Since
// nothing but zeros was lost, the second change must give exactly the first dump.
TEST_F(ApplyTest, CustomerNumberShortenedAndLengthenedBack) {
  const std::string before = Dump();
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(ApplyCustomerNumberLength(8, 6));
  EXPECT_EQ(Stored(), "6");
  EXPECT_EQ(Rows("UserInfo", "HO,JO,BCl"), "000012|000012|0|\n000012|000012|1|\n000345|000345|0|\n");
  EXPECT_EQ(Rows("TXInfo", "HO"), "000012|\n");
  EXPECT_EQ(Rows("YSBook", "JO,HO"), "000012||\n000345|000345|\n");
  EXPECT_EQ(Rows("DLDFPer", "HO,JO") + Rows("BJDL", "HO") + Rows("UserPsd", "HO") + Rows("UserRest", "JO"),
            "000345|000345|\n000345|\n000012|\n000345|\n");
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(ApplyCustomerNumberLength(6, 8));
  EXPECT_EQ(Stored(), "8");
  EXPECT_EQ(Dump(), before);
}

TEST_F(ApplyTest, RefusalsAndAFailureMidwayChangeNothing) {
  const std::string before = Dump();
  Messages().Push(Ans::Ok);
  // Number 345 needs three digits, so a length of 2 is refused with a message and no question is
  // asked.
  EXPECT_FALSE(ApplyCustomerNumberLength(8, 2));
  EXPECT_EQ(Messages().Shown().back().text, "户号码长值过小！");
  // Length 7 would fit, so this time the question does come, and No has to leave the tables alone.
  Messages().Push(Ans::No);
  EXPECT_FALSE(ApplyCustomerNumberLength(8, 7));
  EXPECT_EQ(Dump(), before);
  // The last table of the applier is missing: the numbers already
  // rewritten go back.
  Exec("Drop Table UserRest");
  // Dump can't be used from here on, as it reads the dropped UserRest. These three tables stand in
  // for it.
  const std::string kept = Rows("UserInfo", "HO,JO,BCl") + Rows("YSBook", "JO,HO") + Rows("UserPsd", "HO");
  const size_t shown = Messages().Shown().size();
  // Answers are used in order: Yes to the question, then Ok to each of the two messages that
  // follow the failure. The count of three below makes sure no further message appears.
  Messages().Push({Ans::Yes, Ans::Ok, Ans::Ok});
  EXPECT_FALSE(ApplyCustomerNumberLength(8, 7));
  EXPECT_EQ(Messages().Shown().back().text, "数据操作失败！");
  EXPECT_EQ(Messages().Shown().size(), shown + 3);
  EXPECT_EQ(Rows("UserInfo", "HO,JO,BCl") + Rows("YSBook", "JO,HO") + Rows("UserPsd", "HO"), kept);
  EXPECT_EQ(Stored(), "");
}

TEST_F(ApplyTest, CustomerNumberLengthKeepsEveryIndex) {
  // Kept as a set, so the comparison doesn't depend on the order in which the indexes were
  // created.
  const std::set<std::string> indexes = IndexDefinitions();
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(ApplyCustomerNumberLength(8, 7));
  EXPECT_EQ(IndexDefinitions(), indexes);
  EXPECT_EQ(Rows("DLDF", "HO,JO"), "0000012|0000012|\n0000345|0000345|\n");
  // Refused after the indexes were built again: all of it goes back.
  const std::string before = Dump();
  // The trigger makes the update of BJDL fail, which forces a rollback at a point where tables and
  // indexes have already been changed.
  vy::test::AddYearFileTrigger(db().GetDatabaseName(), "refuse", "BEFORE UPDATE", "BJDL");
  Messages().Push({Ans::Yes, Ans::Ok, Ans::Ok});
  EXPECT_FALSE(ApplyCustomerNumberLength(7, 8));
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(IndexDefinitions(), indexes);
  // Still the length from the successful change above, not the 8 that was refused.
  EXPECT_EQ(Stored(), "7");
  // A file that lacks one of them still takes the change, and is given no
  // index it did not have.
  vy::test::DropYearFileTrigger(db().GetDatabaseName(), "refuse", "BJDL");
  const std::vector<ColumnIndex> missing = ColumnIndexes("DLDF", {"HO"});
  ASSERT_FALSE(missing.empty());
  // Runs the drop statement that ColumnIndexes supplies with the index; the assertion before it
  // guards the access to element 0.
  Exec(missing[0].drop);
  const std::set<std::string> without = IndexDefinitions();
  // Without this check a drop that did nothing would let the comparison below pass while proving
  // nothing.
  ASSERT_NE(without, indexes);
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(ApplyCustomerNumberLength(7, 8));
  EXPECT_EQ(IndexDefinitions(), without);
  EXPECT_EQ(Rows("DLDF", "HO,JO"), "00000012|00000012|\n00000345|00000345|\n");
}

TEST_F(ApplyTest, NetworkPartsLengthenedAndShortenedBack) {
  // Substation 2, line 2, transformer 2: 010203; a code without its line
  // part keeps its length when the line part changes.
  Exec("UPDATE UserInfo SET WO='010203' WHERE HO='00000012'");
  Exec("UPDATE UserInfo SET WO='01' WHERE HO='00000345'");
  Exec("UPDATE DLDF SET WO='010203'");
  // A code of substation and line only: it grows with either of those parts, and stays 0102 when
  // the transformer part changes.
  Exec("UPDATE DLDFPer SET WO='0102'");
  Exec("INSERT INTO Dlrpt2(KNO,KO,MT) VALUES('010203','00101','202601')");
  Exec("INSERT INTO Elnet(T,KNO) VALUES('202601','01')");
  Exec("INSERT INTO Elnet(T,KNO) VALUES('202601','0102')");
  auto dump = [&] {
    return Rows("UserInfo", "HO,BCl,WO") + Rows("DLDF", "HO,WO") + Rows("DLDFPer", "WO") + Rows("Dlrpt2", "KNO") +
           Rows("Elnet", "KNO");
  };
  const std::string before = dump();
  // longer is the whole dump expected after going from 2 to 3, in the table order of the lambda
  // above. pos only labels a failure here.
  const struct {
    int pos;
    bool (*apply)(int32_t, int32_t);
    const char* longer;
  } cases[] = {
      {1, ApplySubstationCodeLength,
       "00000012|0|0010203|\n00000012|1|0010203|\n00000345|0|001|\n00000012|0010203|\n00000345|0010203|\n"
       "00102|\n0010203|\n001|\n00102|\n"},
      {2, ApplyLineCodeLength,
       "00000012|0|0100203|\n00000012|1|0100203|\n00000345|0|01|\n00000012|0100203|\n00000345|0100203|\n"
       "01002|\n0100203|\n01|\n01002|\n"},
      {3, ApplyTransformerCodeLength,
       "00000012|0|0102003|\n00000012|1|0102003|\n00000345|0|01|\n00000012|0102003|\n00000345|0102003|\n"
       "0102|\n0102003|\n01|\n0102|\n"},
  };
  // Each round has to end on the dump it began with, because the next one again assumes parts of
  // 2, 2 and 2.
  for (const auto& c : cases) {
    Messages().Push(Ans::Yes);
    ASSERT_TRUE(c.apply(2, 3)) << c.pos;
    EXPECT_EQ(dump(), c.longer) << c.pos;
    Messages().Push(Ans::Yes);
    ASSERT_TRUE(c.apply(3, 2)) << c.pos;
    EXPECT_EQ(dump(), before) << c.pos;
    Messages().Push(Ans::Ok);
    EXPECT_FALSE(c.apply(2, 7)) << c.pos;  // 2 + 2 + 7 > 10
    EXPECT_EQ(dump(), before) << c.pos;
  }
}

TEST_F(ApplyTest, PriceSharesAddedAndDropped) {
  // The year file was made with five shares; adding asks nothing.
  ASSERT_TRUE(ApplyDlParam(0, 5, 7));
  // Shares count from 0, so seven of them end at DJCL6 and DLPer6. The three customer rows must
  // carry the new columns with empty or zero values, not Null.
  EXPECT_EQ(Str("Select Count(*) From UserInfo Where DJCL6='' And DLPer6=0 And DJJPer5=0"), "3");
  EXPECT_EQ(Str("Select Rtrim(CsVal) From SysCsTab Where Cs=9130 And CsN=0"), "7");
  // DJCL5 is the sixth share, the 第6份 named in the question below. One customer row using it is
  // enough to bring the question up.
  Exec("UPDATE UserInfo SET DJCL5='01' WHERE HO='00000345'");
  // No at the question of the used share: nothing dropped.
  Messages().Push(Ans::No);
  EXPECT_FALSE(ApplyPriceShareCount(7, 4));
  // The seventh share is unused, yet it must survive the No as well: the refusal covers the whole
  // change and not just the share asked about.
  EXPECT_EQ(Str("Select Count(*) From UserInfo Where DJCL6=''"), "3");
  EXPECT_EQ(Messages().Shown().back().text,
            "    第6份已记录了用户的电量信息，若删除它，将造成这些信息丢失！你真的要删除它吗？");
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(ApplyPriceShareCount(7, 4));
  // Four shares leave DJCL0 to DJCL3, so the last one kept must still be readable in the three
  // rows.
  EXPECT_EQ(Str("Select Count(*) From UserInfo Where DJCL3 Is Null Or DJCL3=''"), "3");
  // Selecting the first dropped column must fail, which proves that it is really gone. The Ok is
  // for the message of the failing statement.
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(db().ExecSQL("Select DJCL4 From UserInfo"));
  EXPECT_EQ(Str("Select Rtrim(CsVal) From SysCsTab Where Cs=9130 And CsN=0"), "4");
}

// ApplyDlParam takes the parameter's position, then the old and the new value. Position 13 ends in
// a message, while position 6 reaches the customer number length, seen in 00000012 becoming
// 0000012.
TEST_F(ApplyTest, DispatchRefusesParametersWithoutApplier) {
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(ApplyDlParam(13, 0, -1));
  EXPECT_EQ(Messages().Shown().back().text, "修改这一参数须同时改写已有的数据，本系统尚不能改写，参数未修改！");
  Messages().Push(Ans::Yes);
  EXPECT_TRUE(ApplyDlParam(6, 8, 7));
  EXPECT_EQ(Rows("UserPsd", "HO"), "0000012|\n");
}

TEST_F(ApplyTest, LeadingCodesShortenedAndLengthenedBack) {
  Exec("INSERT INTO glBank(KNO,NA) VALUES('012','b')");
  Exec("UPDATE UserInfo SET TSBank='012',BH000='0012',BH100='' WHERE HO='00000012'");
  // Bank code and BH000 are empty here while BH100 is filled, the reverse of the other customer.
  // Both meter columns are thus tested, and empty codes must stay empty through both changes.
  Exec("UPDATE UserInfo SET TSBank='',BH000='',BH100='0013' WHERE HO='00000345'");
  Exec("INSERT INTO UserClass(KNO,NA) VALUES('01','t')");
  Exec("UPDATE DLDFPer SET UO='01'");
  Exec("INSERT INTO Dlrpt1(KNO,MT) VALUES('01','202601')");
  Exec("INSERT INTO Byq(KNO,NA) VALUES('0001','m')");
  // SPE holds the code of the Byq row above, so the two must change together for the reference to
  // hold.
  Exec("INSERT INTO Elnet(T,KNO,SPE) VALUES('202601','1','0001')");
  Exec("INSERT INTO Dnb(KNO,NA) VALUES('0012','d')");
  // tables lists what to dump as table:columns pairs parted by semicolons, and shorter is that
  // dump after one character has been taken off. pos is also the CsN under which the new length is
  // stored.
  const struct {
    int pos, oldLen;
    bool (*apply)(int32_t, int32_t);
    const char* tables;
    const char* shorter;
  } cases[] = {
      {5, 3, ApplyBankCodeLength, "glBank:KNO;UserInfo:HO,BCl,TSBank",
       "12|\n00000012|0|12|\n00000012|1|12|\n00000345|0||\n"},
      {9, 2, ApplyTradeCodeLength, "UserClass:KNO;UserInfo:HO,BCl,UO;DLDF:HO,UO;DLDFPer:HO,UO;Dlrpt1:KNO",
       "1|\n00000012|0|1|\n00000012|1|1|\n00000345|0|1|\n00000012|1|\n00000345|1|\n00000345|1|\n1|\n"},
      {11, 4, ApplyTransformerModelCodeLength, "Byq:KNO;Elnet:SPE", "001|\n001|\n"},
      {12, 4, ApplyMeterModelCodeLength, "Dnb:KNO;UserInfo:HO,BCl,BH000,BH100",
       "012|\n00000012|0|012||\n00000012|1|012||\n00000345|0||013|\n"},
  };
  for (const auto& c : cases) {
    auto dump = [&] {
      std::string out;
      std::vector<std::string> parts;
      for (std::string rest = c.tables;;) {
        const size_t semi = rest.find(';');
        // Pushed before the test for the end: without a semicolon, substr takes the whole rest, so
        // the last part isn't lost. "Byq:KNO;Elnet:SPE" gives Byq:KNO, then Elnet:SPE.
        parts.push_back(rest.substr(0, semi));
        if (semi == std::string::npos) break;
        rest.erase(0, semi + 1);
      }
      for (const std::string& part : parts) {
        // Splits a part at its colon into the two arguments of Rows, so Elnet:SPE becomes table
        // Elnet and column SPE.
        const size_t colon = part.find(':');
        out += Rows(part.substr(0, colon), part.substr(colon + 1));
      }
      return out;
    };
    const std::string before = dump();
    Messages().Push(Ans::Yes);
    ASSERT_TRUE(c.apply(c.oldLen, c.oldLen - 1)) << c.pos;
    EXPECT_EQ(dump(), c.shorter) << c.pos;
    EXPECT_EQ(Str(vy::Format("Select Rtrim(CsVal) From SysCsTab Where Cs=9130 And CsN=%d", c.pos)),
              std::to_string(c.oldLen - 1));
    Messages().Push(Ans::Yes);
    ASSERT_TRUE(c.apply(c.oldLen - 1, c.oldLen)) << c.pos;
    EXPECT_EQ(dump(), before) << c.pos;
    // Too short for the largest code.
    Messages().Push(Ans::Ok);
    // Length 0 can't hold a code that has a digit other than zero, so the applier answers with a
    // message and leaves the tables as they were.
    EXPECT_FALSE(c.apply(c.oldLen, 0)) << c.pos;
    EXPECT_EQ(dump(), before) << c.pos;
  }
}

// The office length counts the branch digit: 11 is branch 1 and office 1, so a longer office gives
// 101 and a longer branch 011. KO 1100101 is office 11, account book 001 and page 01; a longer
// book gives 11000101, a longer page 11001001.
TEST_F(ApplyTest, CardBookPartsLengthenedAndShortenedBack) {
  // Branch 1, office 2, account book 3, page 2: card book 11001, KO 1100101.
  Exec("DELETE FROM KBook");
  Exec("INSERT INTO KBook(KNO,NA) VALUES('11001','a')");
  Exec("INSERT INTO Dlco(KNO,NA) VALUES('1','c')");
  Exec("INSERT INTO Depart(KNO,NA) VALUES('11','o')");
  Exec("INSERT INTO CBBook(BKO) VALUES('11001')");
  Exec("INSERT INTO Dlrpt0(KNO,KO,MT) VALUES('11','11001','202601')");
  // KNO 01 is no card-book code in this table and stays 01 in the four cases, while its KO follows
  // the branch and the office. In Dlrpt0 the KNO is the office code and changes with it.
  Exec("INSERT INTO Dlrpt3(KNO,KO,MT) VALUES('01','11001','202601')");
  for (const char* t : {"UserInfo", "DLDF", "DLDFPer"}) Exec(std::string("UPDATE ") + t + " SET KO='1100101'");
  auto dump = [&] {
    return Rows("Dlco", "KNO") + Rows("Depart", "KNO") + Rows("KBook", "KNO") + Rows("CBBook", "BKO") +
           Rows("Dlrpt0", "KNO,KO") + Rows("Dlrpt3", "KNO,KO") + Rows("UserInfo", "HO,BCl,KO") +
           Rows("DLDF", "HO,KO") + Rows("DLDFPer", "HO,KO");
  };
  const std::string before = dump();
  const struct {
    int pos, oldLen;
    bool (*apply)(int32_t, int32_t);
    const char* longer;
  } cases[] = {
      {26, 1, ApplyBranchCodeLength,
       "01|\n011|\n011001|\n011001|\n011|011001|\n01|011001|\n00000012|0|01100101|\n00000012|1|01100101|\n"
       "00000345|0|01100101|\n00000012|01100101|\n00000345|01100101|\n00000345|01100101|\n"},
      {4, 2, ApplyOfficeCodeLength,
       "1|\n101|\n101001|\n101001|\n101|101001|\n01|101001|\n00000012|0|10100101|\n00000012|1|10100101|\n"
       "00000345|0|10100101|\n00000012|10100101|\n00000345|10100101|\n00000345|10100101|\n"},
      {7, 3, ApplyAccountBookLength,
       "1|\n11|\n110001|\n110001|\n11|11001|\n01|11001|\n00000012|0|11000101|\n00000012|1|11000101|\n"
       "00000345|0|11000101|\n00000012|11000101|\n00000345|11000101|\n00000345|11000101|\n"},
      {8, 2, ApplyPageNumberLength,
       "1|\n11|\n11001|\n11001|\n11|11001|\n01|11001|\n00000012|0|11001001|\n00000012|1|11001001|\n"
       "00000345|0|11001001|\n00000012|11001001|\n00000345|11001001|\n00000345|11001001|\n"},
  };
  for (const auto& c : cases) {
    Messages().Push(Ans::Yes);
    ASSERT_TRUE(c.apply(c.oldLen, c.oldLen + 1)) << c.pos;
    EXPECT_EQ(dump(), c.longer) << c.pos;
    EXPECT_EQ(Str(vy::Format("Select Rtrim(CsVal) From SysCsTab Where Cs=9130 And CsN=%d", c.pos)),
              std::to_string(c.oldLen + 1));
    Messages().Push(Ans::Yes);
    ASSERT_TRUE(c.apply(c.oldLen + 1, c.oldLen)) << c.pos;
    EXPECT_EQ(dump(), before) << c.pos;
    // Longer than a card-book number can be.
    Messages().Push(Ans::Ok);
    // Six more characters go past the limit for each of the four parts, so the refusal comes
    // before anything is rewritten.
    EXPECT_FALSE(c.apply(c.oldLen, c.oldLen + 6)) << c.pos;
    EXPECT_EQ(dump(), before) << c.pos;
  }
}

}  // namespace

namespace {

TEST_F(ApplyTest, SummaryTableWidenedWhenALongerCardBookNumberNoLongerFits) {
  Exec("DELETE FROM KBook");
  Exec("INSERT INTO KBook(KNO,NA) VALUES('1100101','a')");
  Exec("INSERT INTO Dlco(KNO,NA) VALUES('1','c')");
  Exec("INSERT INTO Depart(KNO,NA) VALUES('11','o')");
  // Seven characters: as many as the summary tables' KO was made for.
  Exec("INSERT INTO Dlrpt0(KNO,KO,MT,v1) VALUES('11','1100101','202601',4)");
  Exec("INSERT INTO Dlrpt2(KNO,KO,MT,v70) VALUES('0101','1100101','202601',12.5)");
  for (const char* t : {"UserInfo", "DLDF", "DLDFPer"}) Exec(std::string("UPDATE ") + t + " SET KO='110010101'");
  const auto dump = [&] { return Rows("Dlrpt0", "KNO,KO,v1") + Rows("Dlrpt2", "KNO,KO,v70") + Rows("DLDF", "KO"); };
  const std::string before = dump();
  Messages().Push(Ans::Yes);
  // Two more branch digits turn the seven characters of 1100101 into the nine of 001100101, which
  // the column can't take as it was made.
  ASSERT_TRUE(ApplyBranchCodeLength(1, 3));
  // KNO 11 is an office code and becomes 0011; 0101 in Dlrpt2 is a network code and stays.
  EXPECT_EQ(dump(), "0011|001100101|4|\n0101|001100101|12.50|\n00110010101|\n00110010101|\n");
  EXPECT_EQ(Str("Select length From syscolumns Where name='KO' And id In (Select id From sysobjects Where "
                "name='Dlrpt2')"),
            "12");
  // Neither of these two tables may be left behind once the change is done; the sum is 0 only if
  // both are absent.
  EXPECT_EQ(TableExists(&db(), "Dlrpt0W") + TableExists(&db(), "Dlrpt2W"), 0);
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(ApplyBranchCodeLength(3, 1));
  EXPECT_EQ(dump(), before);
}

}  // namespace

namespace {

// The statements go book by book: a customer under no card book keeps its
// code.
TEST_F(ApplyTest, CustomerUnderNoCardBookKeepsItsCode) {
  // No KBook row exists for 00999, neither from the fixture nor from this test.
  AddCustomer("00000678", "00999", 0, 1, "202601");
  AddCharge("00000678", "00999", "202601", 10);
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(ApplyCustomerNumberLength(8, 6));
  // The unchanged number comes first because the rows sort as text: 00000678 and 000012 differ at
  // the fifth character, 0 against 1.
  EXPECT_EQ(Rows("UserInfo", "HO,KO"), "00000678|00999|\n000012|00101|\n000012|00101|\n000345|00102|\n");
  EXPECT_EQ(Rows("DLDF", "HO,KO"), "00000678|00999|\n000012|00101|\n000345|00102|\n");
}

// A card book entered twice, a code that begins another's and a code that
// is not all digits: each customer under them is rewritten once.
TEST_F(ApplyTest, CustomerUnderTwoCardBooksIsRewrittenOnce) {
  Exec("INSERT INTO KBook(KNO,NA) VALUES('00101','again')");
  // 0010 begins both 00101 and 00102, so customers 12 and 345 fall under more than one KBook row.
  Exec("INSERT INTO KBook(KNO,NA) VALUES('0010','shorter')");
  Exec("INSERT INTO KBook(KNO,NA) VALUES('A7','letters')");
  AddCustomer("00000901", "A7001", 0, 1, "202601");
  AddCharge("00000901", "A7001", "202601", 10);
  const std::string before = Dump();
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(ApplyCustomerNumberLength(8, 6));
  // A second pass would cut two more characters and leave 0012 instead of 000012. Customer 901
  // shows that a book code with a letter is found as well.
  EXPECT_EQ(Rows("UserInfo", "HO,JO,KO"),
            "000012|000012|00101|\n000012|000012|00101|\n000345|000345|00102|\n000901|000901|A7001|\n");
  EXPECT_EQ(Rows("DLDF", "HO,JO") + Rows("DLDFPer", "HO,JO") + Rows("TXInfo", "HO"),
            "000012|000012|\n000345|000345|\n000901|000901|\n000345|000345|\n000012|\n");
  Messages().Push(Ans::Yes);
  ASSERT_TRUE(ApplyCustomerNumberLength(6, 8));
  // Lengthening must also reach each customer just once; a second pass would add zeros beyond the
  // eight characters.
  EXPECT_EQ(Dump(), before);
}

}  // namespace
