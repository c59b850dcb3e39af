// Card books: the list's command rules, the item dialog's checks and the
// move of whole books from another account set, on two real year files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "business/model/DlCodes.h"
#include "business/model/DlKBook.h"
#include "res/CommandIds.h"
#include "tests/business/model/BusinessFixture.h"

namespace {

constexpr const char* kSource = "dld00022026";

// The message boxes of a child process: each is answered, or the process
// dies at the first one as a workstation that is switched off would.
class ChildMessages : public vy::ui::MessageSink {
 public:
  explicit ChildMessages(bool kill) : kill_(kill) {}
  vy::ui::Answer Show(const vy::ui::Message&) override {
    // SIGKILL cannot be caught, so no destructor and no rollback of this process runs. Whatever
    // undoes the half-done move has to be the database server.
    if (kill_) raise(SIGKILL);
    return vy::ui::Answer::Ok;
  }

 private:
  bool kill_;
};

// Two year files stand side by side: db() is the target with office 12 and book 12005, src_ the
// source with office 11. The tests paste books of the source into the target and compare the rows
// on both sides.
class KBookMove : public BusinessTest {
 protected:
  void SetUp() override {
    BusinessTest::SetUp();
    // The source year file has to exist before a connection can name it, and its tables before the
    // rows further down.
    CreateYear(kSource);
    src_ = std::make_unique<CVyDatabase>();
    ASSERT_TRUE(src_->OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kSource));
    CDlParams p;
    CreateBusinessTables(src_.get(), p);
    SetRights({"0054", "0065"});
    // The right 0065 is needed on both sides: the line above gives it to the running program, this
    // row to operator 101 in the source. Without the row the paste is refused.
    SrcExec("INSERT INTO PWR(OPNO,PWR) VALUES('101','0065')");
    // The source: office 11 with book 11001 of two customers and every kind
    // of row they have, and book 11002 of one more.
    for (auto* d : {&db(), src_.get()}) {
      // Both sides register the same trade and node, because a move is refused when a customer's
      // trade or node is not known in the target.
      ASSERT_TRUE(ExecSqlOn(d, "INSERT INTO UserClass(KNO,NA) VALUES('01','居民')"));
      ASSERT_TRUE(ExecSqlOn(d, "INSERT INTO Elnet(T,KNO,NA) VALUES('202601','0101','一号线')"));
    }
    SrcExec("INSERT INTO Depart(KNO,NA) VALUES('11','东城所')");
    SrcExec("INSERT INTO KBook(KNO,NA) VALUES('11001','东一本')");
    SrcExec("INSERT INTO KBook(KNO,NA) VALUES('11002','东二本')");
    AddCustomer("200001", "1100101", 0, 0, "202601", "", "", "", src_.get());
    // The same customer number a second time, with BCl 1. A move must carry both rows, so book
    // 11001 has three UserInfo rows for its two customers.
    AddCustomer("200001", "1100101", 1, 0, "202601", "", "", "", src_.get());
    AddCustomer("200002", "1100102", 0, 0, "202601", "", "", "", src_.get());
    AddCustomer("200003", "1100201", 0, 0, "202601", "", "", "", src_.get());
    AddCharge("200001", "1100101", "202601", 120, 0, src_.get());
    AddCharge("200003", "1100201", "202601", 80, 0, src_.get());
    SrcExec("INSERT INTO DlDfPer(HO,KO,MT,DJCL) VALUES('200001','1100101','202601','01')");
    SrcExec("INSERT INTO CBBook(MT,BKO,CB) VALUES('01','11001','101')");
    SrcExec("INSERT INTO TXInfo(BCl,HO,T,CL,OPNO) VALUES(0,'200001','20260105','1','101')");
    SrcExec("INSERT INTO YSBook(JO,T,HO,MT,MY) VALUES('200002','0105','200002','202601',50)");
    SrcExec("INSERT INTO BJDL(MT,HO,DL00) VALUES('202601','200001',10)");
    SrcExec("INSERT INTO UserPsd(HO,Psd) VALUES('200003','x')");
    Exec("INSERT INTO Depart(KNO,NA) VALUES('12','西城所')");
    Exec("INSERT INTO KBook(KNO,NA) VALUES('12005','西五本')");
    // The target's own customer number lies below the moved ones. The overlap case adds 300000,
    // and then the target's range from 100001 to 300000 encloses 200001 and 200002.
    AddCustomer("100001", "1200501", 0, 0, "202601");
    Messages().Clear();
  }
  void TearDown() override {
    // Closes the source connection first, so that it is not still open on that year file while the
    // base fixture tears down.
    src_.reset();
    BusinessTest::TearDown();
  }
  void SrcExec(const std::string& sql) { ASSERT_TRUE(src_->ExecSQL(sql)) << sql; }

  // Every row a move touches, of one year file.
  std::string Dump(vy::sql::Connection* d) {
    std::string out;
    const std::pair<const char*, const char*> tables[] = {
        {"KBook", "KNO,NA"}, {"UserInfo", "BCl,HO,KO"}, {"DlDf", "HO,KO"}, {"DlDfPer", "HO,KO"},
        {"CBBook", "BKO"},   {"TXInfo", "HO"},          {"YSBook", "HO"},  {"BJDL", "HO"},
        {"UserPsd", "HO"}};
    for (auto [t, cols] : tables) {
      int n = 1;
      // The column count is the number of commas plus one: "BCl,HO,KO" gives 3.
      for (const char* c = cols; *c; ++c) n += *c == ',';
      CVyDbRd rd(0, 0, n, d);
      // Ordering by the selected columns makes the text independent of the order in which rows
      // were stored, so two dumps can be compared as strings.
      EXPECT_TRUE(rd.OpenSql(std::string("SELECT ") + cols + " FROM " + t + " ORDER BY " + cols));
      out += std::string(t) + ":";
      for (; !rd.IsEOF(); rd.MoveNext()) {
        // Char columns come back padded with blanks, which would otherwise end up in the expected
        // texts.
        for (int i = 0; i < n; ++i) out += TrimCharSet(rd.m_sValues[i], " ") + (i + 1 < n ? "/" : " ");
      }
      out += "\n";
    }
    return out;
  }

  bool Paste(std::vector<std::string> numbers, const std::string& office = "12", const std::string& from = kSource,
             bool cut = true) {
    // PasteKBooks takes the list by reference and replaces the old numbers with the new ones,
    // 11001 with 12001. The member keeps the result for the test to read.
    numbers_ = std::move(numbers);
    return PasteKBooks(from, cut, numbers_, office);
  }

  std::unique_ptr<CVyDatabase> src_;
  std::vector<std::string> numbers_;
};

TEST(KBookRules, ListCommands) {
  // The flags book and move are two separate permissions. Adding, modifying and deleting follow
  // book, cutting and pasting follow move. Opening one entry needs book in mode 0 but not in mode
  // 1, and two selected entries can be neither opened nor deleted.
  struct Case {
    int mode, command, selected;
    bool book, move, allowed;
  } cases[] = {
      {0, ID_ITEM_ADD, 0, true, false, true},       {0, ID_ITEM_ADD, 0, false, true, false},
      {0, ID_ITEM_OPEN, 1, true, false, true},      {0, ID_ITEM_OPEN, 1, false, false, false},
      {0, ID_ITEM_OPEN, 2, true, false, false},     {1, ID_ITEM_OPEN, 1, false, false, true},
      {1, ID_ITEM_OPEN, 2, false, false, false},    {2, ID_ITEM_OPEN, 0, false, false, true},
      {0, ID_ITEM_MODIFY, 1, true, false, true},    {0, ID_ITEM_DELETE, 2, true, false, false},
      {0, ID_ITEM_DELETE, 1, false, true, false},   {0, ID_EDIT_COPY, 1, true, true, false},
      {0, ID_EDIT_CUT, 1, false, true, true},       {0, ID_EDIT_PASTE, 0, true, false, false},
      {2, ID_EDIT_PASTE, 0, false, true, true},     {0, ID_EDIT_SELECT_ALL, 0, false, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KBookListAllows(c.mode, c.command, c.selected, c.book, c.move), c.allowed)
        << c.mode << " " << c.command << " " << c.selected;
}

TEST_F(KBookMove, ItemChecksAndNumbers) {
  EXPECT_EQ(KBookDepartCode("12 西城所"), "12");
  EXPECT_EQ(KBookMovedNumber("11001", "12"), "12001");
  // The next code follows the highest one of the office: 12005 is there from SetUp, so 12006 comes
  // next.
  EXPECT_EQ(CKBookRec::GetNextCode("12"), "12006");
  std::string ledger = "7", number;
  // The ledger text is passed by reference and padded to three digits, "7" to "007". The stored
  // number is office plus ledger, "12" and "007".
  EXPECT_TRUE(StoreKBookItem(true, "12", ledger, "西七本", "", number).ok());
  EXPECT_EQ(ledger, "007");
  EXPECT_EQ(number, "12007");
  ledger = "abc";
  DlCodeRefusal r = StoreKBookItem(true, "12", ledger, "x", "", number);
  EXPECT_EQ(r.message, "代码不合适，请重输！");
  // The box tells which entry field is at fault: 0 for the ledger, 1 for the name.
  EXPECT_EQ(r.box, 0);
  ledger = "8";
  r = StoreKBookItem(true, "12", ledger, "", "", number);
  EXPECT_EQ(r.message, "名称不能为空，请重输！");
  EXPECT_EQ(r.box, 1);
  // No merge: a number that exists is refused.
  ledger = "5";
  EXPECT_EQ(StoreKBookItem(true, "12", ledger, "重", "", number).message, "代码不合适：代码“12005”已存在！");
  ledger = "9";
  // With false an existing book is changed, here the one stored above as 12007. Both its name and
  // its number may change, so it is found afterwards as 12009.
  EXPECT_TRUE(StoreKBookItem(false, "12", ledger, "西九本", "12007", number).ok());
  EXPECT_EQ(Str("SELECT NA FROM KBook WHERE KNO='12009'"), "西九本");
  // Book numbers end up in Like patterns, where % and _ would match other books and a quote would
  // end the text. The bare office code 11 is refused too, since it would stand for every book of
  // the office.
  for (const char* bad : {"", "11", "11%", "1_001", "11001' Or '1'='1"}) EXPECT_FALSE(IsKBookNumber(bad)) << bad;
  EXPECT_TRUE(IsKBookNumber("11001"));
}

// Only the office part of a number changes: KO 1100101 becomes 1200101, while the customer numbers
// stay as they are. The two books together hold all the source rows in the dumped tables, so the
// source must be empty afterwards.
TEST_F(KBookMove, MovesWholeBooksAndLeavesTheSourceClean) {
  ASSERT_TRUE(Paste({"11001", "11002"}));
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{});
  EXPECT_EQ(numbers_, (std::vector<std::string>{"12001", "12002"}));
  EXPECT_EQ(Dump(&db()),
            "KBook:12001/东一本 12002/东二本 12005/西五本 \n"
            "UserInfo:0/100001/1200501 0/200001/1200101 0/200002/1200102 0/200003/1200201 1/200001/1200101 \n"
            "DlDf:200001/1200101 200003/1200201 \n"
            "DlDfPer:200001/1200101 \n"
            "CBBook:12001 \n"
            "TXInfo:200001 \n"
            "YSBook:200002 \n"
            "BJDL:200001 \n"
            "UserPsd:200003 \n");
  EXPECT_EQ(Dump(src_.get()),
            "KBook:\nUserInfo:\nDlDf:\nDlDfPer:\nCBBook:\nTXInfo:\nYSBook:\nBJDL:\nUserPsd:\n");
}

// A copy by position would put the name into KNO, and the lookup under 12001 would then find
// nothing.
TEST_F(KBookMove, CopiesColumnsByName) {
  // A source whose card-book table holds its columns in another order.
  SrcExec("DROP TABLE KBook");
  SrcExec("CREATE TABLE KBook(NA Char(30),KNO Char(12))");
  SrcExec("INSERT INTO KBook(KNO,NA) VALUES('11001','东一本')");
  ASSERT_TRUE(Paste({"11001"}));
  EXPECT_EQ(Str("SELECT NA FROM KBook WHERE KNO='12001'"), "东一本");
}

TEST_F(KBookMove, RefusalsLeaveBothYearFilesAsTheyWere) {
  // Each case breaks one condition of a paste that would otherwise succeed. For the settlement
  // case JO points to 200003, a customer of book 11002, which is not pasted along. The row 1100109
  // in CBBook blocks the move because it begins with 11001, although no such book is registered in
  // the target.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> numbers;
    std::string office, from;
    std::string message;
  } cases[] = {
      {"same account set", nullptr, {"11001"}, "12", "DLD00012026", "不能在同账套下执行此操作！"},
      {"unknown year file", nullptr, {"11001"}, "12", "dld00992026",
       "剪贴板中的代码来自“dld00992026”，它不是本服务器上的年度数据库，不能粘贴！"},
      {"not a year file", nullptr, {"11001"}, "12", "master",
       "剪贴板中的代码来自“master”，它不是本服务器上的年度数据库，不能粘贴！"},
      {"pattern in a number", nullptr, {"11%"}, "12", kSource, "剪贴板中的卡本号不合适，不能粘贴！"},
      {"no right in the source", [this] { SrcExec("DELETE FROM PWR"); }, {"11001"}, "12", kSource,
       "在源账套中没有移动卡本的权限，不能执行此操作！"},
      {"customer number length differs",
       [this] { ASSERT_TRUE(StoreSystemParam(src_.get(), 0, 6, "7")); }, {"11001"}, "12", kSource,
       "源账套和目标账套的“户号码长(位)”不一致！"},
      {"no customers", [this] { SrcExec("DELETE FROM UserInfo"); }, {"11001"}, "12", kSource,
       "无用户可移动！"},
      {"overlapping numbers", [this] { AddCustomer("300000", "1200502", 0, 0, "202601"); }, {"11001"},
       "12", kSource, "移入后户号所在片段重叠！"},
      {"same office", [this] { Exec("INSERT INTO Depart(KNO,NA) VALUES('11','东')"); }, {"11001"}, "11",
       kSource, "不能在同一个营业机构下移动卡本！"},
      {"settlement in another book",
       [this] { SrcExec("UPDATE UserInfo SET JO='200003' WHERE HO='200002'"); }, {"11001"}, "12",
       kSource, "被移动的用户(卡本号1100102)的结算号不在此卡本内！"},
      {"target holds the source number", [this] { Exec("INSERT INTO KBook(KNO,NA) VALUES('11001','旧')"); },
       {"11001"}, "12", kSource, "此间已有卡本号11001或以它开头的数据，不能移入此卡本！"},
      {"target holds rows under it", [this] { Exec("INSERT INTO CBBook(MT,BKO) VALUES('01','1100109')"); },
       {"11001"}, "12", kSource, "此间已有卡本号11001或以它开头的数据，不能移入此卡本！"},
      {"target holds the new number", [this] { Exec("INSERT INTO KBook(KNO,NA) VALUES('12001','有')"); },
       {"11001"}, "12", kSource, "卡本号重复，插入卡本失败！"},
      {"trade unknown here", [this] { SrcExec("UPDATE UserInfo SET UO='02' WHERE HO='200002'"); },
       {"11001"}, "12", kSource, "被移动的用户的用电行业<02>在此间没有登记！"},
      {"node unknown here", [this] { Exec("DELETE FROM Elnet"); }, {"11001"}, "12", kSource,
       "被移动的用户的网络节点<0101>在此间没有登记！"},
      {"bank unknown here",
       [this] { SrcExec("UPDATE UserInfo SET DFJS='2',TSBank='07' WHERE HO='200001'"); }, {"11001"},
       "12", kSource, "被移动的用户的托收电费银行<07>在此间没有登记！"},
      // The last copy fails on a column the source lacks.
      {"a copy fails",
       [this] {
         Exec("DROP TABLE UserPsd");
         Exec("CREATE TABLE UserPsd(HO Char(8),Psd Char(10),T Char(8),Note Char(4))");
       },
       {"11001"}, "12", kSource,
       "插入“用户口令表表”失败！"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both year files are built anew for each case, since arrange changes them. The test framework
    // has already called SetUp once and calls TearDown at the end, so the pairs stay balanced.
    TearDown();
    SetUp();
    if (c.arrange) c.arrange();
    // The dumps are taken after arrange, so that they hold its changes and differ later only
    // through the paste.
    const std::string ours = Dump(&db()), theirs = Dump(src_.get());
    Messages().Clear();
    // A refusal may show more than one box, so three answers are ready and the last text is the
    // one compared.
    Messages().Push({Ans::Ok, Ans::Ok, Ans::Ok});
    Paste(c.numbers, c.office, c.from);
    // Stops here when nothing was shown, because back() of an empty list is undefined.
    ASSERT_FALSE(Messages().Texts().empty());
    EXPECT_EQ(Messages().Texts().back(), c.message);
    Messages().Clear();
    EXPECT_EQ(Dump(&db()), ours);
    EXPECT_EQ(Dump(src_.get()), theirs);
  }
}

// Each book is moved in a step of its own, so the failure of one neither undoes nor prevents the
// move of the next.
TEST_F(KBookMove, ACopyDoesNotMoveAndABookThatFailsLeavesTheNextToMove) {
  const std::string ours = Dump(&db());
  // With cut false the numbers come from a copy, and such a paste returns false without changing
  // the target.
  EXPECT_FALSE(Paste({"11001"}, "12", kSource, false));
  EXPECT_EQ(Dump(&db()), ours);
  // 11001's trade is unknown here; 11002 still moves.
  SrcExec("UPDATE UserInfo SET UO='02' WHERE HO='200002'");
  Messages().Clear();
  Messages().Push(Ans::Ok);
  // The paste reports true although 11001 stayed behind; the message tells which check stopped it.
  ASSERT_TRUE(Paste({"11001", "11002"}));
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"被移动的用户的用电行业<02>在此间没有登记！"});
  EXPECT_EQ(Str("SELECT Count(*) FROM UserInfo WHERE KO Like '12001%'"), "0");
  EXPECT_EQ(Str("SELECT Count(*) FROM UserInfo WHERE KO Like '12002%'"), "1");
  EXPECT_EQ(GetSqlInt(src_.get(), "SELECT Count(*) FROM UserInfo WHERE KO Like '11001%'"), 3);
  // What is left is book 11001 itself, with the three customer rows counted above.
  EXPECT_EQ(GetSqlInt(src_.get(), "SELECT Count(*) FROM KBook"), 1);
}

TEST_F(KBookMove, AMoveKilledBeforeItsEndChangesNeitherYearFile) {
  // The last copy fails; the process dies at its message, with every other
  // row of the book already copied in its transaction.
  Exec("DROP TABLE UserPsd");
  Exec("CREATE TABLE UserPsd(HO Char(8),Psd Char(10),T Char(8),Note Char(4))");
  const std::string ours = Dump(&db()), theirs = Dump(src_.get());
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Static, so that the sink stays alive for as long as the child may show a message through the
    // installed pointer.
    static ChildMessages kill(true);
    vy::ui::Install(&kill);
    std::vector<std::string> numbers = {"11001"};
    PasteKBooks(kSource, true, numbers, "12");
    // Reached only when no message box came up, and the check for SIGKILL then fails. _exit skips
    // the destructors and test code of the parent, which the child inherited with the fork.
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(Dump(&db()), ours);
  EXPECT_EQ(Dump(src_.get()), theirs);
}

// Both children are started before either is waited for, so the two pastes compete for the same
// book.
TEST_F(KBookMove, TwoWorkstationsPastingOneCutMoveTheBookOnce) {
  pid_t pids[2];
  for (pid_t& pid : pids) {
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      static ChildMessages answer(false);
      vy::ui::Install(&answer);
      // Each child opens a connection of its own. Two processes talking over the one they
      // inherited would mix up their requests. Status 100 marks a failed open, which the parent
      // reports.
      db().Close();
      if (!db().OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kYear)) _exit(100);
      std::vector<std::string> numbers = {"11001"};
      PasteKBooks(kSource, true, numbers, "12");
      _exit(0);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // The end state must be that of a single paste: one book 12001 and each customer row once. Which
  // child did the move is left open, as both exit with 0.
  EXPECT_EQ(Str("SELECT Count(*) FROM KBook WHERE KNO='12001'"), "1");
  EXPECT_EQ(Rows("UserInfo", "BCl,KO"), "0|1200101|\n0|1200102|\n0|1200501|\n1|1200101|\n");
  EXPECT_EQ(Rows("DlDf", "KO"), "1200101|\n");
  EXPECT_EQ(GetSqlInt(src_.get(), "SELECT Count(*) FROM UserInfo WHERE KO Like '11001%'"), 0);
  // The customer left over is 200003 of book 11002, which was not part of the cut.
  EXPECT_EQ(GetSqlInt(src_.get(), "SELECT Count(*) FROM UserInfo"), 1);
}

}  // namespace
