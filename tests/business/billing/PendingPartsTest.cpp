// The parts a book keeps pending and writes together: each part with its
// own record's texts, repeated amounts, the parts a later save drops, a
// refused part, and the keys of customer-months.

#include <functional>
#include <string>
#include <vector>

#include "common/StrUtil.h"
#include "tests/business/billing/BillingFixture.h"

namespace {

class PendingPartsTest : public BillingTest {
 protected:
  CDlChargeTables tables;

  void SetUp() override {
    BillingTest::SetUp();
    tables.deferParts = true;
  }

  static CDlDfRec Record(const std::string& ho, const std::string& ko = kBook, int cci = 0,
                         const std::string& t2 = "") {
    CDlDfRec r;
    r.HO = ho, r.MT = kMonth, r.KO = ko, r.JO = "1", r.WO = "0101", r.UO = "01", r.CCI = cci, r.T[2] = t2;
    return r;
  }
  static CDlDfPerRec Part(int dl, const std::string& cls = "01") {
    CDlDfPerRec p;
    p.DJCL = p.ClassName = cls, p.DL = dl, p.DF = dl * 0.52, p.JBDF = 1.25;
    return p;
  }
  void Insert(const CDlDfRec& r, std::vector<int> dls) {
    for (int dl : dls) ASSERT_TRUE(r.InsertPart(Part(dl), tables));
  }
  std::string Parts() { return Rows("DLDFPer", "HO,KO,CCI,T2,DJCL,DL,DF,JBDF"); }
};

// Records of one customer-month one after another, with other texts: each
// part is written with its own record's.
TEST_F(PendingPartsTest, EachPartIsWrittenWithItsOwnRecordsTexts) {
  Insert(Record("00000001"), {1, 2});
  Insert(Record("00000001", "1100102", 1, "20260301"), {3});
  Insert(Record("00000001", "1100102", 2, "20260301"), {4});
  Insert(Record("00000002"), {5});
  ASSERT_TRUE(db().BeginTrans());
  ASSERT_TRUE(FlushParts(tables));
  ASSERT_TRUE(db().CommitTrans());
  EXPECT_EQ(Parts(),
            "00000001|1100101|0||01|1|0.52|1.25|\n"
            "00000001|1100101|0||01|2|1.04|1.25|\n"
            "00000001|1100102|1|20260301|01|3|1.56|1.25|\n"
            "00000001|1100102|2|20260301|01|4|2.08|1.25|\n"
            "00000002|1100101|0||01|5|2.60|1.25|\n");
}

// A save that replaces a customer-month's pending parts drops all of them,
// whatever record they came with and however its number is written; the
// parts it writes in their place, and the others, are written once.
TEST_F(PendingPartsTest, DroppedPartsStayDropped) {
  Insert(Record("K0000001"), {1, 2});
  Insert(Record("K0000001", "1100102"), {3});
  Insert(Record("00000002"), {4});
  DropPendingParts(tables, StoredKey("k0000001 ", kMonth));
  Insert(Record("K0000001"), {9});
  ASSERT_TRUE(db().BeginTrans());
  ASSERT_TRUE(FlushParts(tables));
  ASSERT_TRUE(FlushParts(tables));
  ASSERT_TRUE(db().CommitTrans());
  EXPECT_EQ(Parts(),
            "00000002|1100101|0||01|4|2.08|1.25|\n"
            "K0000001|1100101|0||01|9|4.68|1.25|\n");
}

// A part refused for a text of its record or of its own: the message shows
// that part's statement, once, and nothing pending is written after it,
// neither then nor by a later flush.
TEST_F(PendingPartsTest, ARefusedPartShowsItsStatementAndStopsTheRest) {
  struct {
    const char* what;
    std::function<void(CDlDfRec&, std::vector<CDlDfPerRec>&)> spoil;
    size_t refused;  // of the second record's two parts
  } cases[] = {
      {"book number too long", [](CDlDfRec& r, auto&) { r.KO = "1100101000001"; }, 0},
      {"class too long", [](CDlDfRec& r, auto&) { r.CCI = 12; }, 0},
      {"its class name too long", [](CDlDfRec&, auto& parts) { parts[1].ClassName = "123"; }, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Exec("DELETE FROM DLDFPer");
    CDlChargeTables fresh;
    fresh.deferParts = true;
    std::swap(tables, fresh);
    CDlDfRec second = Record("00000002");
    std::vector<CDlDfPerRec> parts{Part(3), Part(4)};
    c.spoil(second, parts);
    Insert(Record("00000001"), {1, 2});
    for (const CDlDfPerRec& p : parts) ASSERT_TRUE(second.InsertPart(p, tables));
    Insert(Record("00000003"), {5});
    Messages().Clear();
    Messages().Push(Ans::Ok);
    ASSERT_TRUE(db().BeginTrans());
    EXPECT_FALSE(FlushParts(tables));
    EXPECT_EQ(Messages().Texts(),
              std::vector<std::string>{"执行下列SQL语句时出错！\n" + second.GetPartInsertSql(parts[c.refused])});
    EXPECT_TRUE(FlushParts(tables));
    EXPECT_EQ(Str("Select Count(*) From DLDFPer Where HO In ('00000002','00000003')"), "0");
    db().Rollback();
  }
}

// Amounts equal to the one before them in their column and amounts that
// differ from it by a cent or by a sign, written together: each stored as
// its own statement stores it.
TEST_F(PendingPartsTest, RepeatedAmountsStoreWhatTheirStatementsStore) {
  const double amounts[] = {0, 0, 12.35, 12.35, 12.34, -0.0, 0, -12.34, -12.34, 1.005, 1.005, 0.1 + 0.2, 0.3, 0.3};
  std::vector<std::string> statements;
  int i = 0;
  for (double a : amounts) {
    CDlDfPerRec p = Part(1);
    int k = 0;
    for (double* d : {&p.JBDF, &p.DF, &p.LLDF, &p.DJDF, &p.DYDL, &p.QTDF, &p.BhDF, &p.ZN, &p.SZN, &p.YE, &p.BC1,
                      &p.BC2})
      *d = k++ % 3 ? a : -a;
    // Two parts of each record, the second with the amounts of the first.
    CDlDfRec r = Record(vy::Format("1%07d", i));
    ASSERT_TRUE(r.InsertPart(p, tables));
    ASSERT_TRUE(r.InsertPart(p, tables));
    r.HO = vy::Format("2%07d", i++);
    statements.push_back(r.GetPartInsertSql(p));
    statements.push_back(r.GetPartInsertSql(p));
  }
  ASSERT_NO_FATAL_FAILURE(WriteHeldPartsAndStatements(tables, statements));
  const std::vector<std::string> together = PartAmountBits('1');
  EXPECT_EQ(together.size(), 2 * std::size(amounts));
  EXPECT_EQ(together, PartAmountBits('2'));
}

// The keys fold ASCII capitals only and drop trailing blanks only: the
// bytes next to the letters and those of double-byte characters stay.
TEST(PartKeys, FoldCapitalsAndDropTrailingBlanks) {
  const struct {
    const char *number, *key;
  } cases[] = {
      {"K0000001  ", "k0000001"}, {"", ""},           {"   ", ""},
      {" A B ", " a b"},          {"@AZ[`az{", "@az[`az{"}, {"\xB0\xA1K\xC1\xDA", "\xB0\xA1k\xC1\xDA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(PartKey(c.number), c.key);
    EXPECT_EQ(StoredKey(c.number, "2026AB "), std::string(c.key) + "\n2026ab");
  }
}

// Every byte at every place of a word and of a word's remainder folds as
// itself one at a time: 'A' to 'Z' only, whatever stands around it.
TEST(PartKeys, EveryByteFoldsAsAlone) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (size_t shift = 0; shift < 9; ++shift) {
    const std::string number = std::string(shift, '#') + all + std::string(shift, 'Q') + "x";
    std::string want = number;
    for (char& c : want)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    SCOPED_TRACE(shift);
    EXPECT_EQ(PartKey(number), want);
  }
}

}  // namespace
