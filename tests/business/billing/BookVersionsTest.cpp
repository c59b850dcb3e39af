// The versions a book computes with: read once for the book and left as
// read, each record computes as it does alone, whatever the version holds.

#include <vector>

#include "common/StrUtil.h"
#include "tests/business/billing/BillingFixture.h"

using vy::Format;

namespace {

class BookVersionsTest : public BillingTest {
 protected:
  void Books() { CDlDfRec::ComputeBooks(kMonth, {kBook}); }
  // Every record of the book computed alone again, in the order given:
  // the book's rows must stay as they are.
  void ExpectEachAloneKeeps(const std::vector<std::string>& hos) {
    const std::string book = State();
    for (const std::string& ho : hos) Compute(ho);
    EXPECT_EQ(State(), book);
  }
};

// A number column left NULL in a version computes as 0 in the book, as
// alone: the meters, losses, sub-meter deduction, shares, capacity, power
// factor and fees of each record. A check meter (no split) and customers
// of one share beside them.
TEST_F(BookVersionsTest, NullNumbersComputeAsAlone) {
  MakeSheets();
  std::vector<std::string> ints, reals, texts, hos;
  CUserInfoRec::GetColumnNames(ints, reals, texts);
  std::vector<std::string> columns = ints;
  columns.insert(columns.end(), reals.begin(), reals.end());
  ASSERT_TRUE(db().BeginTrans());
  Customer("00000001", "CCI='2',LLQH='1',LLLevel=0.9,ZB=250,DLRon=50");
  Readings("00000001", 0, 20000, 0, 5000);
  hos.push_back("00000001");
  for (size_t i = 0; i < columns.size(); ++i) {
    // A zero secondary is refused, shown (as alone).
    if (columns[i] == "DLY01") continue;
    const std::string ho = Format("%08d", int(i) + 10);
    // Sub-meters of the main meter on every other number; the current
    // ratio 10/5 in use.
    Customer(ho, std::string(i % 2 ? "CCI='1',MBO='00000001'," : "") +
                     "DJCL1='02',DLPer0=60,DLPer1=40,DJJPer1=50,DLRon=50,GDF=2,LLQH='2',LLLevel=1.5,ZB=20,DYA=10");
    Exec("UPDATE UserInfo SET HGBZ='1',DLY00=10,DLY01=5 WHERE HO='" + ho + "'");
    Readings(ho, 100, 400 + int(i), 20, 60);
    Exec(Format("UPDATE UserInfo SET %s=NULL WHERE HO='%s'", columns[i].c_str(), ho.c_str()));
    hos.push_back(ho);
  }
  for (const char* cci : {"4", "5"}) {
    const std::string ho = Format("0000009%s", cci);
    Customer(ho, Format("CCI='%s',DYA=NULL,DLRon=NULL", cci));
    Readings(ho, 0, 300);
    hos.push_back(ho);
  }
  ASSERT_TRUE(db().CommitTrans());
  BookRow();
  Books();
  EXPECT_TRUE(Messages().Shown().empty());
  EXPECT_EQ(Jf(), "101");
  ExpectEachAloneKeeps(hos);
}

// A customer with a second version valid in the month in another book,
// its number in other letters there (the same customer to the year file):
// its shares come from the version the look-up by number finds first, as
// alone. One with an earlier version no longer valid uses the book's.
TEST_F(BookVersionsTest, AVersionInOtherLettersElsewhereCountsAsTheCustomers) {
  MakeSheets();
  // Written whole, each once: the server's order of the two equal numbers
  // is then the index's.
  const std::string cols = "DNFS,CCI,DLRon,GDF,LLLevel,GDFNote,MBO,DJCL0,DLPer0,DJJPer0,DJCL1,DLPer1,DJJPer1,DJCL2,"
                           "DLPer2,DJJPer2,DJCL3,DLPer3,DJJPer3,DJCL4,DLPer4,DJJPer4";
  const std::string rest = ",'',0,0,'',0,0,'',0,0,'',0,0";
  AddCustomer("K0000020", "1100199", 0, 1, "202601", "", cols, "'0','0',0,0,0,'','','02',100,0" + rest);
  AddCustomer("k0000020", kBook, 0, 1, "202601", "", cols, "'0','0',0,0,0,'','','01',100,100" + rest);
  Readings("k0000020", 0, 600);
  Customer("00000021", "DJCL0='02'");
  AddCustomer("00000021", "1100199", 1, 1, "202501", "202512");
  Exec("UPDATE UserInfo SET DJCL0='01',DLPer0=100,DJJPer0=100 WHERE HO='00000021' AND BCl=1");
  Readings("00000021", 0, 300);
  BookRow();
  Books();
  EXPECT_TRUE(Messages().Shown().empty());
  EXPECT_EQ(Rows("DLDFPer", "HO,DJCL,DL,DJDL"), "00000021|02|300|300|\nk0000020|02|600|0|\n");
  ExpectEachAloneKeeps({"k0000020", "00000021"});
}

}  // namespace

// The book reads a version in place only where the split changes nothing
// in it: a composite class (its segments' classes and energies, alone or
// beside a share) and plain shares beside them each compute as alone.
TEST_F(BookVersionsTest, SplitsThatChangeTheVersionComputeAsAlone) {
  MakeSheets();
  ASSERT_TRUE(db().BeginTrans());
  Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('03','综合')");
  Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','03','2','0,300,01,02')");
  Customer("00000001", "DJCL0='03',DLPer0=100,DJJPer0=50");
  Readings("00000001", 0, 800);
  Customer("00000002", "DJCL0='02',DLPer0=40,DJCL1='03',DLPer1=60,DJJPer1=100");
  Readings("00000002", 100, 600);
  Customer("00000003", "DJCL1='02',DLPer0=70,DLPer1=30,DJJPer1=20");
  Readings("00000003", 0, 1000);
  ASSERT_TRUE(db().CommitTrans());
  BookRow();
  Books();
  EXPECT_TRUE(Messages().Shown().empty());
  EXPECT_EQ(Rows("DLDFPer", "HO,DJCL,DL,DJDL"),
            "00000001|01|300|148|\n00000001|02|500|252|\n00000002|01|300|300|\n00000002|02|200|200|\n"
            "00000003|01|700|700|\n00000003|02|300|60|\n");
  ExpectEachAloneKeeps({"00000001", "00000002", "00000003"});
}

// Books computed one after another in a run read their versions into the
// same places: a later book's customers, whose versions hold less (one
// share, numbers NULL, no sub-meter), compute as alone after a book of
// main meters, sub-meters and two shares.
TEST_F(BookVersionsTest, ALaterBookKeepsNothingOfTheVersionsBeforeIt) {
  const std::string later = "1100102";
  ASSERT_TRUE(db().BeginTrans());
  MakeLargeBook(30);
  Customer("20000001", "DJCL0='02',DLPer0=100,DJJPer0=100,DLRon=NULL,GDF=NULL,LLLevel=NULL", later);
  Readings("20000001", 0, 900, 0, 0, later);
  Customer("20000002", "DYA=NULL,LLQH='1',LLLevel=0.9", later);
  Readings("20000002", 10, 310, 5, 105, later);
  ASSERT_TRUE(db().CommitTrans());
  BookRow(later);
  CDlDfRec::ComputeBooks(kMonth, {kBook, later});
  EXPECT_EQ(Jf(), "101");
  EXPECT_EQ(Jf(later), "101");
  EXPECT_EQ(Rows("DLDFPer WHERE HO LIKE '2%'", "HO,DJCL,DL"), "20000001|02|900|\n20000002|01|300|\n");
  ExpectEachAloneKeeps({"20000001", "20000002"});
}
