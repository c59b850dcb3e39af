// Whole books: the three passes, the stamp, recomputing, the refusals, the
// cancellation and a statement failing mid-book.

#include <libpq-fe.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "common/StrUtil.h"
#include "platform/paths/Paths.h"
#include "tests/business/billing/BillingFixture.h"
#include "tests/support/YearFileTrigger.h"

namespace {

class BookTest : public BillingTest {
 protected:
  // A main meter with a sub-meter counted "+" and one counted "-", a
  // customer taking the main meter's power factor, a power-factor group
  // and a closed customer.
  void MakeBook() {
    MakeSheets();
    Customer("00000010", "CCI='2',LLQH='1',LLLevel=0.9");
    Readings("00000010", 0, 1000, 0, 400);
    Customer("00000011", "CCI='1',MBO='00000010'");
    Readings("00000011", 0, 100);
    Customer("00000012", "CCI='1',MBO='00000009-00000010'");
    Readings("00000012", 0, 30);
    Customer("00000013", "LLQH='3',MBO='00000010'");
    Readings("00000013", 0, 200);
    Customer("00000014", "LLQH='1',LLLevel=0.9,GDFNote='&1:00000015'");
    Readings("00000014", 0, 300, 0, 100);
    Customer("00000015", "LLQH='1',LLLevel=0.9");
    Readings("00000015", 0, 50, 0, 300);
    Customer("00000016", "BState='7'");
    Readings("00000016", 0, 80);
    Exec("UPDATE DLDF SET JFDL=5 WHERE HO='00000016'");
    BookRow();
  }
  void Books(const std::vector<std::string>& books = {kBook}) { CDlDfRec::ComputeBooks(kMonth, books); }
  void Cancel() { CDlDfRec::CancelBookComputation(kMonth, {kBook}); }
};

TEST_F(BookTest, ThreePassesStampAndRecompute) {
  MakeBook();
  std::vector<bool> busy;
  CDlDfRec::ComputeBooks(kMonth, {kBook}, [&](bool show) { busy.push_back(show); });
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
  EXPECT_TRUE(Messages().Shown().empty());
  // The main meter deducts +100 and -30 of its sub-meters.
  EXPECT_EQ(Record("00000010").ZBDL[0], 70);
  EXPECT_EQ(Record("00000010").JFDL, 930);
  // pf 0.93 of the main meter, taken over by its dependant in pass 3.
  EXPECT_DOUBLE_EQ(Record("00000010").LL, -0.5);
  EXPECT_DOUBLE_EQ(Record("00000013").LL, -0.5);
  EXPECT_DOUBLE_EQ(Record("00000013").LLDF, RoundTo(200 * 0.52 * -0.005, 2));
  // The group's factor (350 and 400: 0.66), not its own (0.95).
  EXPECT_DOUBLE_EQ(Record("00000014").LL, 2.5);
  // Computed again in the third pass: their parts replaced, not doubled.
  EXPECT_EQ(Count("Select Count(*) From DLDFPer Where HO In ('00000013','00000014')"), 2);
  // The closed customer keeps its record.
  EXPECT_EQ(Record("00000016").JFDL, 5);
  EXPECT_EQ(Record("00000016").T[1], "");
  EXPECT_EQ(Rows("CBBook", "JF,JDT"), "101|31|\n");
  EXPECT_EQ(Record("00000011").T[1], "31");
  EXPECT_EQ(Record("00000011").OPNO[1], "101");
  const std::string first = State();

  // The same operator recomputes after the question: identical rows, the
  // first stamp.
  Messages().Push(Ans::Yes);
  Books();
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"抄表本(1100101)本月已计费，要重新计算吗？"});
  EXPECT_EQ(State(), first);
  Messages().Clear();
  Messages().Push(Ans::No);
  Books();
  EXPECT_EQ(State(), first);
  Messages().Clear();

  // Another operator may neither recompute nor cancel.
  app_->m_session.m_sOperatorNo = "102";
  Messages().Push({Ans::Ok, Ans::Ok});
  Books();
  Cancel();
  EXPECT_EQ(Messages().Texts(),
            (std::vector<std::string>{"抄表本(1100101)本月已由(101)操作员计费，不能由您执行重新计费！",
                                      "抄表本(1100101)是由(101)计费，不能由您(102)取消计费！"}));
  EXPECT_EQ(State(), first);
  Messages().Clear();
  app_->m_session.m_sOperatorNo = "101";

  // A settled record blocks cancelling the whole book.
  Exec("UPDATE DLDF SET OPNO2='101' WHERE HO='00000011'");
  const std::string settled = State();
  Messages().Push(Ans::Ok);
  Cancel();
  EXPECT_EQ(Messages().Texts(),
            std::vector<std::string>{"抄表本(1100101)中有的用户的电费已结算，不能取消该卡本的电费计算！"});
  EXPECT_EQ(State(), settled);
  Messages().Clear();
  Exec("UPDATE DLDF SET OPNO2='' WHERE HO='00000011'");
  Cancel();
  EXPECT_TRUE(Messages().Shown().empty());
  EXPECT_EQ(Jf(), "");
  EXPECT_EQ(Count("Select Count(*) From DLDFPer"), 0);
  // Every record of the book, also the closed customer's.
  EXPECT_EQ(Count("Select Count(*) From DLDF Where T1<>'' Or JFDL<>0 Or LLDF<>0"), 0);
  EXPECT_EQ(Count("Select Sum(DL001) From DLDF"), 1760);  // readings stay
  Messages().Push(Ans::Ok);
  Cancel();
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"抄表本(1100101)本月没有计费！"});
}

TEST_F(BookTest, RefusedBooks) {
  MakeSheets();
  struct {
    const char* what;
    std::function<void()> make;
    const char* message;
  } cases[] = {
      {"no status row", [] {}, "抄表本(1100101)本月无抄表记录！"},
      {"not audited", [this] { BookRow(kBook, ""); }, "抄表本(1100101)本月尚未审核！"},
      {"no records", [this] { BookRow(); }, "卡本(1100101)202603月份无可供计费的记录！"},
      {"no customers",
       [this] {
         BookRow();
         Readings("00000001", 0, 10);
       },
       "卡本(1100101)202603月份无可供计费的用户档案信息！"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Exec("DELETE FROM CBBook");
    Exec("DELETE FROM DLDF");
    c.make();
    Messages().Clear();
    Messages().Push(Ans::Ok);
    Books();
    EXPECT_EQ(Messages().Texts(), std::vector<std::string>{c.message});
    EXPECT_NE(Jf(), "101");
  }
  EXPECT_FALSE(db().InTransaction());
}

TEST_F(BookTest, FailingStatementLeavesTheBookUnchangedAndTheNextRuns) {
  MakeBook();
  Customer("00000021", "", "1100102");
  Readings("00000021", 0, 10, 0, 0, "1100102");
  BookRow("1100102");
  const std::string before = State();
  // The year file refuses the parts of one customer of the first book.
  vy::test::AddYearFileTrigger(kYear, "refuse", "BEFORE INSERT", "DLDFPer", "NEW.HO='00000014'");
  Messages().Push({Ans::Ok, Ans::Ok});
  Books({kBook, "1100102"});
  ASSERT_EQ(Messages().Texts().size(), 2u);
  EXPECT_NE(Messages().Texts()[0].find("00000014"), std::string::npos);
  EXPECT_EQ(Messages().Texts()[1], "数据操作失败！");
  EXPECT_FALSE(db().InTransaction());
  EXPECT_EQ(Jf(), "");
  EXPECT_EQ(Str("Select JF From CBBook Where BKO='1100102'"), "101");
  EXPECT_EQ(Record("00000021").JFDL, 10);
  // The first book as it was: the second's rows and stamp aside.
  Exec("DELETE FROM DLDF WHERE KO='1100102'");
  Exec("DELETE FROM DLDFPer WHERE KO='1100102'");
  Exec("DELETE FROM CBBook WHERE BKO='1100102'");
  std::string now = State();
  std::string was = before;
  for (std::string* s : {&now, &was}) {
    const size_t at = s->find("03|1100102|");
    if (at != std::string::npos) s->erase(at, s->find('\n', at) - at + 1);
    const size_t r = s->find("00000021|");
    if (r != std::string::npos) s->erase(r, s->find('\n', r) - r + 1);
  }
  EXPECT_EQ(now, was);
}

TEST_F(BookTest, BookStatusTable) {
  Exec("INSERT INTO KBook(KNO,NA) VALUES('1100101','一')");
  Exec("INSERT INTO KBook(KNO,NA) VALUES('1100102','二')");
  Exec("INSERT INTO KBook(KNO,NA) VALUES('1200101','三')");
  BookRow("1100102");
  BookRow("1100102");  // replaces its row
  BookRow("1100103", "");
  EXPECT_EQ(Count("Select Count(*) From CBBook Where BKO='1100102'"), 1);
  std::vector<CCBBookRec> list;
  ASSERT_EQ(CCBBookRec::LoadBookStates("11", "03", 0, list), 2);  // card books only, with or without a row
  EXPECT_EQ(list[0].BKO, "1100101");
  EXPECT_EQ(list[0].SH, "");
  EXPECT_EQ(list[0].MT, "03");
  EXPECT_EQ(list[1].SH, "101");
  EXPECT_EQ(CCBBookRec::LoadBookStates("11", "03", 1, list), 2);  // rows of the month
  EXPECT_EQ(CCBBookRec::LoadBookStates("11", "03", 2, list), 1);  // audited
  EXPECT_EQ(CCBBookRec::LoadBookStates("11", "03", 3, list), 0);
  CCBBookRec r;
  EXPECT_FALSE(CCBBookRec::Load("04", "1100102", r));
  ASSERT_TRUE(CCBBookRec::Load("03", "1100102", r));
  EXPECT_EQ(r.CDT, "05");
  Exec("INSERT INTO CBBook(MT,BKO,CDT) VALUES('13','1100102','09')");
  std::vector<std::string> days;
  CCBBookRec::LoadReadingDays("1100102", days, &db(), &db());
  ASSERT_EQ(days.size(), 24u);
  EXPECT_EQ(days[2], "05");
  EXPECT_EQ(days[14], "05");
  EXPECT_EQ(std::count(days.begin(), days.end(), std::string()), 22);
  CCBBookRec::LoadReadingDays("1100109", days, &db(), nullptr);
  EXPECT_EQ(std::count(days.begin(), days.end(), std::string()), 24);
}

}  // namespace

namespace {

// Forwards to the scripted messages and notes whether the year file was
// locked by a transaction when each box came up.
class LockWatch : public vy::ui::MessageSink {
 public:
  explicit LockWatch(CVyDatabase& db) : db_(db), next_(vy::ui::Install(this)) {}
  ~LockWatch() override { vy::ui::Install(next_); }
  vy::ui::Answer Show(const vy::ui::Message& m) override {
    locked.push_back(db_.InTransaction());
    return next_->Show(m);
  }
  std::vector<bool> locked;

 private:
  CVyDatabase& db_;
  vy::ui::MessageSink* next_;
};

TEST_F(BookTest, MessagesOfABookWaitUntilItsTransactionEnds) {
  MakeSheets();
  Customer("00000010", "CCI='2'");
  Readings("00000010", 0, 10);
  Customer("00000011", "CCI='1',MBO='00000010'");
  Readings("00000011", 0, 50);
  Customer("00000013", "LLQH='3',MBO='00000099'");
  Readings("00000013", 0, 20);
  BookRow();
  LockWatch watch(db());
  Messages().Push({Ans::Ok, Ans::Ok, Ans::Ok});
  Books();
  // Passes 1, 2 and 3, in their order, once the book is committed.
  const std::string missing = "总表“00000013”的总表“00000099”不存在，无法为其计算力率电费！";
  EXPECT_EQ(Messages().Texts(),
            (std::vector<std::string>{missing, "    户号为：00000010、卡本号为：1100101的用户的分表电量过大！", missing}));
  EXPECT_EQ(watch.locked, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(Jf(), "101");
  EXPECT_EQ(Record("00000010").JFDL, 0);  // sub-meters above the main meter
}

TEST_F(BookTest, RecomputingKeepsTheFirstStamp) {
  MakeSheets();
  Customer("00000001", "");
  Readings("00000001", 0, 10);
  BookRow(kBook, "101", "101");  // computed before on the 20th
  Messages().Push(Ans::Yes);
  Books();
  EXPECT_EQ(Rows("CBBook", "JF,JDT"), "101|20|\n");
  EXPECT_EQ(Record("00000001").T[1], "20");
  EXPECT_EQ(Record("00000001").JFDL, 10);
}

// A book recomputed whose last customer has two rows of the month, after
// enough customers for the records' rewrites to go to the server together:
// the rows become one as when each rewrite runs alone, the question is
// asked once and the book's other message shown once.
TEST_F(BookTest, DoubledRowsAfterQueuedRewritesBecomeOneWithEachMessageOnce) {
  MakeSheets();
  for (int i = 1; i <= 7; ++i) {
    const std::string ho = vy::Format("%08d", i);
    Customer(ho, "");
    Readings(ho, 0, 100);
  }
  Exec("UPDATE DLDF SET DL001=NULL WHERE HO='00000007'");
  Customer("00000008", "");
  Readings("00000008", 0, 100);
  Readings("00000008", 0, 100);
  BookRow(kBook, "101", "101");
  Messages().Push(Ans::Yes);
  Messages().Push(Ans::Ok);
  Books();
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"抄表本(1100101)本月已计费，要重新计算吗？",
                                                          "用户00000007、202603月份的电量电费记录中DL001为空，不能计算电费！"}));
  EXPECT_EQ(Count("Select Count(*) From DLDF Where HO='00000008'"), 1);
  EXPECT_EQ(Count("Select Count(*) From DLDF Where JFDL=100"), 7);
  EXPECT_EQ(Count("Select Count(*) From DLDFPer Where DL=100"), 7);
  EXPECT_EQ(Rows("CBBook", "JF,JDT"), "101|20|\n");
}

// A main meter that is itself a sub-meter is computed in the first pass,
// before its own sub-meters: the second pass deducts them as the book wrote
// them, also a sub-meter whose doubled rows became one and one whose record
// was removed for want of energy.
TEST_F(BookTest, MainMetersDeductSubMetersAsTheBookWroteThem) {
  MakeSheets();
  Customer("00000020", "CCI='2'");
  Readings("00000020", 0, 1000);
  Customer("00000021", "CCI='3',MBO='00000020'");
  Readings("00000021", 0, 500);
  Customer("00000022", "CCI='1',MBO='00000021'");
  Readings("00000022", 0, 100);
  Customer("00000023", "CCI='3'");
  Readings("00000023", 0, 800);
  Customer("00000024", "CCI='1',MBO='00000023'");
  Readings("00000024", 0, 60);
  Readings("00000024", 0, 60);  // two rows of the month
  Customer("00000025", "CCI='1',MBO='00000023'");
  Readings("00000025", 0, 0);
  Exec("UPDATE DLDF SET BJDL0=77 WHERE HO In ('00000022','00000024','00000025')");  // as before computing
  BookRow();
  Books();
  EXPECT_TRUE(Messages().Shown().empty());
  EXPECT_EQ(Record("00000020").ZBDL[0], 500);
  EXPECT_EQ(Record("00000021").ZBDL[0], 100);
  EXPECT_EQ(Record("00000023").ZBDL[0], 60);
  EXPECT_EQ(Count("Select Count(*) From DLDF Where HO In ('00000024','00000025')"), 1);
}

// The shares come from the version a look-up by customer number finds first,
// also when that version stands in another book; a customer with one valid
// version uses the book's. Either gives what computing the record alone gives.
TEST_F(BookTest, SharesComeFromTheVersionTheLookUpFinds) {
  MakeSheets();
  Customer("00000020", "DJCL0='02',DJJPer0=0", "1100199");
  AddCustomer("00000020", kBook, 1, 1, "202601");
  Exec("UPDATE UserInfo SET DNFS='0',CCI='0',DLRon=0,GDF=0,LLLevel=0,GDFNote='',MBO='',DJCL0='01',DLPer0=100,"
       "DJJPer0=100,DJCL1='',DLPer1=0,DJJPer1=0 WHERE HO='00000020' AND BCl=1");
  Readings("00000020", 0, 600);
  Customer("00000021", "DJCL0='02'");
  Readings("00000021", 0, 300);
  BookRow();
  Books();
  EXPECT_TRUE(Messages().Shown().empty());
  EXPECT_EQ(Rows("DLDFPer", "HO,DJCL,DL,DJDL"), "00000020|02|600|0|\n00000021|02|300|300|\n");
  const std::string book = State();
  for (const char* ho : {"00000020", "00000021"}) EXPECT_EQ(Compute(ho), DlComputeResult::Saved);
  EXPECT_EQ(State(), book);
}

// Two shares of one class store two parts the check counts as one: the
// record is withdrawn with its parts, the book's other record is kept.
TEST_F(BookTest, PartsDisagreeingWithTheRecordWithdrawIt) {
  MakeSheets();
  Customer("00000030", "DJCL1='01',DLPer0=50,DLPer1=50,DJJPer1=100");
  Readings("00000030", 0, 100);
  Customer("00000031", "");
  Readings("00000031", 0, 40);
  BookRow();
  Messages().Push(Ans::Ok);
  Books();
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"00000030户202603月的电量电费记录与分类电量电费记录不一致！"});
  EXPECT_EQ(Record("00000030").JFDL, 0);
  EXPECT_EQ(Record("00000030").T[1], "");
  EXPECT_EQ(Rows("DLDFPer", "HO,DJCL,DL"), "00000031|01|40|\n");
}

// A book's records are rewritten only where the computation changed them;
// what the record set cannot tell apart from the written text (a NULL, a
// class that is no number) is rewritten as the whole-row write leaves it.
TEST_F(BookTest, StoredValuesTheTextCannotShowAreRewritten) {
  MakeBook();
  Exec("UPDATE DLDF SET BC1=NULL,FPO=NULL,ZN=NULL WHERE HO='00000011'");
  Exec("UPDATE DLDF SET CCI='' WHERE HO='00000012'");
  Exec("UPDATE DLDF SET T3=NULL WHERE HO='00000013'");
  Books();
  EXPECT_EQ(Count("Select Count(*) From DLDF Where BC1 Is Null Or FPO Is Null Or ZN Is Null Or T3 Is Null"), 0);
  EXPECT_EQ(Rows("DLDF Where HO In ('00000011','00000012','00000013')", "HO,CCI,BC1,FPO,ZN,T3"),
            "00000011|0|0.00||0.00||\n00000012|0|0.00||0.00||\n00000013|0|0.00||0.00||\n");
  // Recomputed, the rows read whole now are rewritten in their changed
  // columns only: the same rows.
  const std::string first = State();
  Messages().Push(Ans::Yes);
  Books();
  EXPECT_EQ(State(), first);
}

// A record is rewritten as the only row of its month only when it is: a
// month with a second row settled, one whose settled row has the number in
// other letters (the same customer to the year file), and one whose second
// row stands in another book are each handled as the rewrite alone handles
// them, beside a customer with one row.
TEST_F(BookTest, MonthsWithMoreRowsThanTheBookReadAreNotRewrittenAsOne) {
  MakeSheets();
  Customer("00000041", "");
  Readings("00000041", 0, 60);
  Readings("00000041", 0, 70);
  Exec("UPDATE DLDF SET OPNO2='102' WHERE HO='00000041' AND DL001=70");
  Readings("k0000042", 0, 80, 0, 0, "1100102");
  Exec("UPDATE DLDF SET OPNO2='102' WHERE KO='1100102'");
  Customer("K0000042", "");
  Readings("K0000042", 0, 90);
  Customer("00000043", "");
  Readings("00000043", 0, 100);
  Customer("00000044", "");
  Readings("00000044", 0, 110);
  Readings("00000044", 0, 120, 0, 0, "1100102");
  BookRow();
  const std::string settled = Rows("DLDF Where OPNO2<>'' Or HO In ('00000041','K0000042')", "HO,KO,JFDL,OPNO1,OPNO2");
  Messages().Push({Ans::Ok, Ans::Ok});
  Books();
  std::vector<std::string> shown = Messages().Texts();
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"户号为“00000041”的用户 202603 月份的电费已结算！",
                                             "户号为“K0000042”的用户 202603 月份的电费已结算！"}));
  EXPECT_EQ(Rows("DLDF Where OPNO2<>'' Or HO In ('00000041','K0000042')", "HO,KO,JFDL,OPNO1,OPNO2"), settled);
  EXPECT_EQ(Record("00000043").JFDL, 100);
  // The two rows of the last become one, the book's.
  EXPECT_EQ(Rows("DLDF Where HO='00000044'", "KO,JFDL"), "1100101|110|\n");
  EXPECT_EQ(Rows("CBBook", "JF"), "101|\n");
}

// The parts a computation writes together hold exactly what each part's own
// statement stores: amounts on the cent and off it (rounded half away from
// zero into the column), signed zeros, and amounts far from the cent.
TEST_F(BookTest, PartsWrittenTogetherStoreWhatTheirStatementsStore) {
  const double amounts[] = {12.35,       -12.35,         0.1 + 0.2,     1.005,          2.675,      -0.0,
                            -1e-9,       1e-7,           0.125,         0.00499999999,  -0.00499999999,
                            1234.56499999, 999999999.99, -999999999.99, 1e9 + 0.25,     123456789.995,
                            0.015,       -0.005,         7.0000004,     7.0000000001};
  CDlChargeTables tables;
  tables.deferParts = true;
  CDlDfRec r;
  r.MT = kMonth, r.KO = kBook, r.JO = "1", r.WO = "0101", r.UO = "01", r.CCI = 0;
  std::vector<std::string> statements;
  int i = 0;
  for (double a : amounts) {
    CDlDfPerRec p;
    p.DJCL = p.ClassName = "01", p.DL = 1;
    int k = 0;
    for (double* d : {&p.JBDF, &p.DF, &p.LLDF, &p.DJDF, &p.DYDL, &p.QTDF, &p.BhDF, &p.ZN, &p.SZN, &p.YE, &p.BC1,
                      &p.BC2})
      *d = k++ % 2 ? a : -a;
    r.HO = vy::Format("1%07d", i);
    ASSERT_TRUE(r.InsertPart(p, tables));
    r.HO = vy::Format("2%07d", i++);
    statements.push_back(r.GetPartInsertSql(p));
  }
  ASSERT_NO_FATAL_FAILURE(WriteHeldPartsAndStatements(tables, statements));
  const std::vector<std::string> together = PartAmountBits('1');
  EXPECT_EQ(together.size(), std::size(amounts));
  EXPECT_EQ(together, PartAmountBits('2'));
}

// On the server the computation rewrites the month's records on their
// pages (no new index entries), which needs room on each page for the new
// versions of all its rows: the book is one transaction.
TEST_F(BookTest, RecordsStayOnTheirPagesOnTheServer) {
  if (!vy::test::OnServer()) GTEST_SKIP() << "pages of the server's tables";
  MakeLargeBook(60);
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(vy::test::ServerConnInfo(kYear).c_str()), PQfinish);
  PGconn* c = conn.get();
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  auto pages = [&] {
    std::map<std::string, std::string> out;
    PGresult* r = PQexec(c, "SELECT ho, (ctid::text::point)[0] FROM dldf");
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(c);
    for (int i = 0; i < PQntuples(r); ++i) out[PQgetvalue(r, i, 0)] = PQgetvalue(r, i, 1);
    PQclear(r);
    return out;
  };
  const auto before = pages();
  ASSERT_EQ(before.size(), 60u);
  std::set<std::string> used;
  for (const auto& [ho, page] : before) used.insert(page);
  ASSERT_GT(used.size(), 1u);  // the rows fill pages
  Books();
  ASSERT_EQ(Jf(), "101");
  EXPECT_EQ(pages(), before);
}

// The sub-meters' rows a main meter deducts are what the year file holds
// when it is computed, whether the book holds them or not: one in another
// book of the office and ledger, one whose month has a second row settled
// (its own refused), one with no record, one whose record has its number in
// other letters (not the listed number: not deducted), one the book rewrote
// in the first pass, and one whose only row stands in another book. The
// main meter computed alone deducts the same.
TEST_F(BookTest, MainMeterDeductsTheRowsTheYearFileHolds) {
  MakeSheets();
  const std::string other = "1100102";
  Customer("00000050", "CCI='2'");
  Readings("00000050", 0, 1000);
  Customer("00000051", "CCI='1',MBO='00000050'", other);
  Readings("00000051", 0, 40, 0, 0, other);
  Customer("00000052", "CCI='1',MBO='00000050'");
  Readings("00000052", 0, 20);
  Readings("00000052", 0, 70);
  Exec("UPDATE DLDF SET OPNO2='102' WHERE HO='00000052' AND DL001=70");
  Customer("00000053", "CCI='1',MBO='00000050'");
  Customer("k0000054", "CCI='1',MBO='00000050'");
  Readings("K0000054", 0, 9);
  Customer("00000055", "CCI='1',MBO='00000050'");
  Readings("00000055", 0, 60);
  Customer("00000056", "CCI='1',MBO='00000050'");
  Readings("00000056", 0, 5, 0, 0, other);
  Exec("UPDATE DLDF SET BJDL0=DL001");
  Exec("UPDATE DLDF SET BJDL0=77 WHERE HO='00000055'");  // as before computing
  BookRow();
  Messages().Push(Ans::Ok);
  Books();
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"户号为“00000052”的用户 202603 月份的电费已结算！"});
  EXPECT_EQ(Record("00000050").ZBDL[0], 40 + 20 + 70 + 60 + 5);
  EXPECT_EQ(Record("00000050").JFDL, 1000 - 195);
  const std::string book = State();
  EXPECT_EQ(Compute("00000050"), DlComputeResult::Saved);
  EXPECT_EQ(State(), book);
}

}  // namespace
