/*
 * Checks the record classes behind the code tables against the rows that refer to them. Codes are
 * hierarchical: branch 1 holds office 11, which holds book 11001, which holds customer code
 * 1100101, so changing a code has to rewrite the codes built on it. Update() takes the old code as
 * its argument and the new one from the record, and works in one transaction. The tests compare
 * the tables as text before and after, also when a statement fails, the process is killed or two
 * processes add the same codes.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "business/model/DlCodes.h"
#include "business/model/DlModules.h"
#include "tests/business/model/BusinessFixture.h"

namespace {

class CodesTest : public BusinessTest {
 protected:
  // Branch 1, office 11 with books 11001 and 11002, a customer in each
  // book with a charge record, a part, a reading book and statistics rows.
  void MakeOffice() {
    // The branch comes first, then the office, then the books, because an office without its
    // branch is refused.
    CDlcoRec b;
    b.KNO = "1", b.NA = "分公司";
    ASSERT_TRUE(b.Insert());
    CDepartRec d;
    d.KNO = "11", d.NA = "城区";
    ASSERT_TRUE(d.Insert());
    for (const char* k : {"11001", "11002"}) {
      CKBookRec book;
      book.KNO = k, book.NA = "卡本";
      ASSERT_TRUE(book.Insert());
    }
    AddCustomer("00000001", "1100101", 0, 1, "202601");
    AddCustomer("00000002", "1100201", 0, 1, "202601");
    AddCharge("00000001", "1100101", "202601", 10);
    AddCharge("00000002", "1100201", "202601", 10);
    Exec("INSERT INTO DLDFPer(HO,KO,MT,DJCL,DL) VALUES('00000001','1100101','202601','01',10)");
    Exec("INSERT INTO CBBook(BKO) VALUES('11001')");
    // Here KO is a book and KNO begins with the office as well, so re-coding the office has to
    // change both columns.
    Exec("INSERT INTO Dlrpt0(KO,KNO,MT) VALUES('11001','1101','01')");
    Exec("INSERT INTO Dlrpt3(KO,KNO,MT) VALUES('11002','01','01')");
  }
  std::string Codes(const std::string& sql) {
    std::string s;
    CVyDbRd rd(0, 0, 1, &db());
    EXPECT_TRUE(rd.OpenSql(sql));
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) s += rd.m_sValues[0] + ";";
    return s;
  }
  // The codes of the tables under an office in a fixed order, for comparison before and after.
  // Dlrpt2 is not read, so the text can still be built once that table is dropped.
  std::string Everything() {
    return Codes("Select KNO From Depart Order By KNO") + Codes("Select KNO From KBook Order By KNO") +
           Codes("Select KO From UserInfo Order By KO") + Codes("Select KO From DLDF Order By KO") +
           Codes("Select KO From DLDFPer") + Codes("Select BKO From CBBook") + Codes("Select KO From Dlrpt0") + Codes("Select KNO From Dlrpt0") +
           Codes("Select KO From Dlrpt3");
  }
};

TEST_F(CodesTest, OneBranchAndOfficesUnderIt) {
  EXPECT_EQ(CDlcoRec::GetNextCode(), "1");
  EXPECT_EQ(CDepartRec::GetNextCode(), "01");
  CDlcoRec b;
  b.KNO = "1", b.NA = "分公司";
  ASSERT_TRUE(b.Insert());
  b.KNO = "2";  // a second branch company, though its code is new
  EXPECT_FALSE(b.Insert());
  b.KNO = "1";
  EXPECT_FALSE(b.Insert());  // the code twice
  EXPECT_EQ(Count("Select Count(*) From Dlco"), 1);

  CDepartRec d;
  // Code 21 would belong to branch 2, which does not exist. The refusals in this test return false
  // without a message.
  d.KNO = "21", d.NA = "无分公司";
  EXPECT_FALSE(d.Insert());
  d.KNO = "11";
  ASSERT_TRUE(d.Insert());
  d.KNO = "23";
  EXPECT_FALSE(d.Update("11"));  // would leave the office without its branch
  EXPECT_EQ(Codes("Select KNO From Depart"), "11;");
  EXPECT_TRUE(Messages().Shown().empty());
  EXPECT_EQ(CDepartRec::GetNextCode(), "12");
  // A name with a quote is stored as typed.
  CUserClassRec u;
  u.KNO = "01", u.NA = "O'Brien";
  ASSERT_TRUE(u.Insert());
  ASSERT_TRUE(u.Load("01"));
  EXPECT_EQ(u.NA, "O'Brien");
}

TEST_F(CodesTest, NextCodeStaysInsideItsWidth) {
  for (const char* k : {"01", "02", "04"}) Exec(std::string("INSERT INTO UserClass(KNO,NA) VALUES('") + k + "','x')");
  // The next code is the highest plus one, so the gap at 03 is passed over while 05 still fits.
  EXPECT_EQ(CUserClassRec::GetNextCode(), "05");
  Exec("INSERT INTO UserClass(KNO,NA) VALUES('99','x')");
  EXPECT_EQ(CUserClassRec::GetNextCode(), "03");  // 100 does not fit: the first free code
  Exec("DELETE FROM UserClass");
  for (int i = 1; i <= 99; ++i) Exec(vy::Format("INSERT INTO UserClass(KNO,NA) VALUES('%02d','x')", i));
  EXPECT_EQ(CUserClassRec::GetNextCode(), "");  // full
  // Ledger numbers under office 11: 11005 gives 11006.
  for (const char* k : {"11001", "11005", "12009"}) Exec(std::string("INSERT INTO KBook(KNO,NA) VALUES('") + k + "','x')");
  EXPECT_EQ(CKBookRec::GetNextCode("11"), "11006");
  EXPECT_EQ(CKBookRec::GetNextCode("13"), "13001");
}

TEST_F(CodesTest, OfficeRecodedWithEverythingUnderIt) {
  MakeOffice();
  CDepartRec d;
  ASSERT_TRUE(d.Load("11"));
  d.KNO = "13";
  ASSERT_TRUE(d.Update("11"));
  // In the order of Everything(): office, two books, two customers, two charges, one part, the
  // reading book, then Dlrpt0 with book 13001 and code 1301, and Dlrpt3 with book 13002.
  EXPECT_EQ(Everything(),
            "13;13001;13002;1300101;1300201;1300101;1300201;1300101;13001;13001;1301;13002;");
  EXPECT_FALSE(db().InTransaction());

  // A card book: its customers, charges and reading books; statistics stay.
  CKBookRec book;
  book.KNO = "13009", book.NA = "卡本";
  // Book 13001 becomes 13009, so customer code 1300101 becomes 1300901, while the one under 13002
  // keeps its code.
  ASSERT_TRUE(book.Update("13001"));
  EXPECT_EQ(Codes("Select KO From UserInfo Order By KO"), "1300201;1300901;");
  EXPECT_EQ(Codes("Select BKO From CBBook"), "13009;");
  EXPECT_EQ(Codes("Select KO From Dlrpt0"), "13001;");
  // A name-only change.
  book.NA = "新名";
  ASSERT_TRUE(book.Update("13009"));
  EXPECT_EQ(Str("Select NA From KBook Where KNO='13009'"), "新名");
  EXPECT_TRUE(Messages().Shown().empty());
}

TEST_F(CodesTest, FailedRecodingChangesNothing) {
  MakeOffice();
  const std::string before = Everything();
  Exec("DROP TABLE Dlrpt2");  // the last but one statement is refused
  // Two boxes are answered: the database error that names the table, then the general failure
  // message.
  Messages().Push({Ans::Ok, Ans::Ok});
  CDepartRec d;
  d.KNO = "13", d.NA = "城区";
  EXPECT_FALSE(d.Update("11"));
  ASSERT_EQ(Messages().Shown().size(), 2u);
  EXPECT_NE(Messages().Shown()[0].text.find("Dlrpt2"), std::string::npos);
  EXPECT_EQ(Messages().Shown()[1].text, "数据操作失败！");
  EXPECT_EQ(Everything(), before);
  EXPECT_FALSE(db().InTransaction());
}

TEST_F(CodesTest, KilledRecodingChangesNothing) {
  MakeOffice();
  const std::string before = Everything();
  // SIGKILL cannot be caught, so the child runs no rollback of its own; the half-done change has
  // to be undone by the database.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A workstation that dies once the books are re-coded, while the
    // customers are.
    SetDlBusyMaker([]() -> std::shared_ptr<void> {
      raise(SIGKILL);
      return nullptr;
    });
    CDepartRec d;
    d.KNO = "13", d.NA = "城区";
    d.Update("11");
    // Reached only if the update returns without being killed; the parent then finds an exit
    // instead of the signal and fails.
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(Everything(), before);
}

TEST_F(CodesTest, TwoWorkstationsAddingOneCodeLeaveItOnce) {
  pid_t pids[2];
  for (pid_t& pid : pids) {
    // Both children try the codes 01 to 05 four times over and report their successful inserts as
    // the exit status. At most 20 fits the status, and 100 for a failed open would spoil the total
    // of 5.
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A connection of its own, as another workstation has.
      db().Close();
      if (!db().OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=") + kYear)) _exit(100);
      int added = 0;
      for (int i = 0; i < 20; ++i) {
        CUserClassRec u;
        u.KNO = vy::Format("%02d", i % 5 + 1), u.NA = "x";
        added += u.Insert() ? 1 : 0;
      }
      // Leaves without running the test framework's teardown in the child.
      _exit(added);
    }
  }
  int total = 0;
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    total += WEXITSTATUS(status);
  }
  // How the five successes are split between the two processes is left open; the sum is not.
  EXPECT_EQ(total, 5);
  EXPECT_EQ(Count("Select Count(*) From UserClass"), 5);
  EXPECT_EQ(Count("Select Count(Distinct KNO) From UserClass"), 5);
}

TEST_F(CodesTest, TradeMergedOnYesKeptOnNo) {
  for (const char* sql : {"INSERT INTO UserClass(KNO,NA) VALUES('01','工业')",
                          "INSERT INTO UserClass(KNO,NA) VALUES('02','商业')",
                          "INSERT INTO Dlrpt1(KO,KNO,MT) VALUES('11001','01','01')"})
    Exec(sql);
  AddCustomer("00000001", "1100101", 0, 1, "202601");  // trade 01
  AddCharge("00000001", "1100101", "202601", 10);
  CUserClassRec u;
  // Code 02 already exists, so changing 01 into it would join two trades, and the user is asked
  // first.
  u.KNO = "02", u.NA = "改名";
  Messages().Push(Ans::No);
  EXPECT_FALSE(u.Update("01"));
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"要将用电类别<01>与<02>合并吗？"}));
  EXPECT_EQ(Messages().Shown()[0].buttons, vy::ui::Buttons::YesNo);
  EXPECT_EQ(Count("Select Count(*) From UserClass"), 2);
  EXPECT_EQ(Str("Select UO From UserInfo"), "01");

  Messages().Clear();
  Messages().Push(Ans::Yes);
  EXPECT_TRUE(u.Update("01"));
  // After the merge 02 keeps its own name and the typed one is dropped. The customer, the charge
  // and the statistics row move from 01 to 02.
  EXPECT_EQ(Codes("Select Rtrim(KNO)+NA From UserClass"), "02商业;");
  EXPECT_EQ(Str("Select UO From UserInfo") + Str("Select UO From DLDF") + Str("Select KNO From Dlrpt1"), "020202");
}

TEST_F(CodesTest, CodesInUseAreNotDeleted) {
  Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('05','居民')");
  AddCustomer("00000001", "1100101", 0, 1, "202601", "", "DJCL3,LLLevel", "'05',0.9");
  EXPECT_FALSE(CElPriceClRec::Delete("05"));  // price part 3 uses it
  Exec("UPDATE UserInfo Set DJCL3=''");
  EXPECT_TRUE(CElPriceClRec::Delete("05"));

  Exec("INSERT INTO LLiDir(Dci) VALUES(0.9)");
  // The customer has level 0.9 throughout; the band counts as in use with LLQH 1 but not with 2.
  Exec("UPDATE UserInfo Set LLQH='1'");
  EXPECT_FALSE(CLLiDirRec::Delete(0.9));
  Exec("UPDATE UserInfo Set LLQH='2'");
  EXPECT_TRUE(CLLiDirRec::Delete(0.9));

  Exec("INSERT INTO KBook(KNO,NA) VALUES('11001','x')");
  // Customer code 1100101 begins with the book's number. Unlike the refusals above, this one opens
  // a message box and needs an answer.
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(CKBookRec::Delete("11001"));
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"已有此卡本的用户信息！"}));
  EXPECT_EQ(Messages().Shown()[0].icon, vy::ui::Icon::Stop);
  EXPECT_EQ(Count("Select Count(*) From KBook"), 1);
}

TEST_F(CodesTest, BandsAndMeterModels) {
  CLLiDirRec band;
  band.Dci = 0.9;
  ASSERT_TRUE(band.Insert());
  DlComboItems items;
  EXPECT_EQ(CLLiDirRec::FillComboBox(items), 1);
  EXPECT_EQ(items[0], "0.9");
  AddCustomer("00000001", "1100101", 0, 1, "202601", "", "LLLevel,BH010,BH120", "0.9,'01','01'");
  // LLQH 1 makes the customer a user of the band, so the new value 0.85 has to reach LLLevel.
  Exec("UPDATE UserInfo Set LLQH='1'");
  band.Dci = 0.85;
  ASSERT_TRUE(band.Update(0.9));
  EXPECT_DOUBLE_EQ(GetSqlDouble(&db(), "Select LLLevel From UserInfo"), 0.85);

  CDnbRec m;
  m.KNO = "01", m.NA = "DD862", m.ZL = 5, m.XL = 1;
  ASSERT_TRUE(m.Insert());
  m.KNO = "07";
  ASSERT_TRUE(m.Update("01"));
  // Both meter columns have to follow the model from 01 to 07.
  EXPECT_EQ(Str("Select BH010 From UserInfo") + Str("Select BH120 From UserInfo"), "0707");
  std::vector<CDnbRec> models;
  ASSERT_EQ(CDnbRec::LoadAll(models), 1);
  CDnbRec found;
  EXPECT_TRUE(found.Find("07", models));
  // One number checks two fields: 5 * 10 + 1 = 51.
  EXPECT_EQ(found.ZL * 10 + found.XL, 51);
  EXPECT_FALSE(CDnbRec::Delete("07"));
}

}  // namespace
