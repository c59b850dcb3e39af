// The bank-collection file: the lines of the chosen bank's unsettled
// customers compared field by field, the summary equal to the file's own
// sums, and the failures that leave no file behind.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <sstream>

#include "business/collection/BankExport.h"
#include "platform/text/Gbk.h"
#include "tests/business/billing/BillingFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using vy::test::Messages;
using Ans = vy::ui::Answer;

// Binary mode keeps the \r\n breaks as they are in the file. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Keeps empty pieces, also the one after a final separator, so blank fields still count and the
// position of each field holds. The separator must not be empty, or the search would never
// advance.
std::vector<std::string> Split(const std::string& s, const std::string& by) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t next; (next = s.find(by, at)) != std::string::npos; at = next + by.size()) out.push_back(s.substr(at, next - at));
  out.push_back(s.substr(at));
  return out;
}

// Four customers, of whom two belong in the file of bank 01. The amounts are written straight into
// DLDF and DLDFPer, so the tests check the export and not the computation.
class BankExportTest : public BillingTest {
 protected:
  void SetUp() override {
    BillingTest::SetUp();
    DlRecParams().m_nParams[0] = 3;
    DlRecParams().m_dParams[2] = 0.03;
    DlRecParams().m_sParams[0] = "01:0.50";
    MakeSheets();
    Exec("INSERT INTO OPR(OPNO,NA) VALUES('102','张三')");
    Exec("INSERT INTO Dnb(KNO,NA,ZL,XL,L0,L1) VALUES('D6','DD862',6,1,0,0)");
    // A rural customer of bank 01: one active meter, parts 01, none, 02.
    Bank("00000101", "01", "6222001", "BH000='D6',DNFS='4',DJCL0='01',DLPer0=60,DJJPer0=100,DJCL2='02',DLPer2=40,DJJPer2=0");
    // 250 - 100 = 150, which the parts below split by the customer's 60 and 40 percent into 90 and
    // 60.
    Readings("00000101", 100, 250);
    // The line's total comes from these amounts: 80 + 3 + 1.50 + 1.80 = 86.30, where 80 is the sum
    // of the two parts, 46.80 + 33.20.
    Exec("UPDATE DLDF SET JFDL=150,BJDL0=150,DLDF=80,DYDL=3,QTDF=1.5,DJDF=1.8,OPNO0='102',OPNO3='109' "
         "WHERE HO='00000101'");
    Part("00000101", "01", 90, 46.80, 90, 1.80);
    Part("00000101", "02", 60, 33.20, 0, 0);
    // A plain customer of the same bank without a meter number.
    Bank("00000102", "01", "6222002", "BH001='',DFJS='2'");
    Readings("00000102", 0, 10);
    // 5.20 + 0.01 = 5.21; with the 86.30 of the first customer this makes the 91.51 of the
    // summary.
    Exec("UPDATE DLDF SET JFDL=10,BJDL0=10,DLDF=5.2,JBDF=0.01 WHERE HO='00000102'");
    Part("00000102", "01", 10, 5.20, 10, 0);
    // Not in the file: another bank, and a settled record.
    Bank("00000103", "02", "6222003", "");
    Readings("00000103", 0, 10);
    Bank("00000104", "01", "6222004", "");
    Readings("00000104", 0, 10);
    Exec("UPDATE DLDF SET T2='20260320',OPNO2='101' WHERE HO='00000104'");
  }
  // The text in set comes after the defaults and may name a column again, as customer 00000102
  // does to blank its meter number. The comma is added only when set has text, since a trailing
  // one would break the statement. The last two digits of ho make the address and the meter
  // number, 路01 and M01.
  void Bank(const std::string& ho, const std::string& bank, const std::string& account, const std::string& set) {
    Customer(ho, vy::Format("DFJS='2',TSBank='%s',TSBankZH='%s',ADR='路%s',BNUM0=1,BNUM1=0,BH001='M%s'%s%s",
                            bank.c_str(), account.c_str(), ho.substr(6).c_str(), ho.substr(6).c_str(),
                            set.empty() ? "" : ",", set.c_str()));
  }
  // Inserts one price-class part of the month; the amounts without a parameter are 0 and T2 is
  // empty.
  void Part(const std::string& ho, const std::string& cls, int dl, double df, int djdl, double djdf) {
    Exec(vy::Format("INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL,DL,DF,DJDL,DJDF,JBDF,LLDF,DYDL,QTDF,T2,ZN,SZN,YE,BC1,BC2) "
                    "VALUES('%s','%s','%s','%s','%s',%d,%.2f,%d,%.2f,0,0,0,0,'',0,0,0,0,0)",
                    ho.c_str(), kBook, ho.c_str(), kMonth, cls.c_str(), dl, df, djdl, djdf));
  }
  std::string Path() { return folder_ + "/BankData03.txt"; }
  // gtest builds a new fixture object for each test, so the folder is asked for anew each time.
  std::string folder_ = vy::test::TempDir();
};

TEST_F(BankExportTest, FileOfTheBankComparedLineByLineAndReadBack) {
  Messages().Push(Ans::Ok);
  const bank_export::Result r = bank_export::ExportBankData(Path(), "01", kMonth);
  ASSERT_TRUE(r.written);
  const std::string file = ReadFile(Path());
  std::vector<std::string> lines = Split(file, "\r\n");
  ASSERT_EQ(lines.back(), "");  // every line ends with its break
  // The piece after the final break is empty and is not a line.
  lines.pop_back();
  const std::string empty4 = "\t\t\t\t";
  // Each line has nine customer fields, six groups of four for the meters, ten quantities, three
  // price parts of eight, nine amounts and two closing names. The first customer has no second
  // part, so that group keeps its place with an empty name and zeros; the second has no meter
  // number, so all six meter groups are blank.
  const std::vector<std::string> expected = {
      ("6222001\t00000101\t" + std::string(kBook) + "\t户00000101\t路01\t\t20260315\t1\t0\t") +
          "M01\t" + "0100.0\t0250.0\t150\t" + empty4 + empty4 + empty4 + empty4 + empty4 +
          "1\t150\t0\t0\t0\t0\t0\t0\t0\t150\t" + "居民" + "\t60\t90\t0.500000\t46.80\t100\t90\t1.80\t" +
          "\t0\t0\t0\t0\t0\t0\t0\t" + "工业" + "\t40\t60\t0.400000\t33.20\t0\t0\t0.00\t" +
          "0.000000\t0.00\t0.000000\t0.000000\t0.00\t0.020000\t3.00\t1.50\t86.30\t\t" + "张三",
      ("6222002\t00000102\t" + std::string(kBook) + "\t户00000102\t路02\t\t20260315\t1\t0\t") + empty4 +
          empty4 + empty4 + empty4 + empty4 + empty4 + "1\t10\t0\t0\t0\t0\t0\t0\t0\t10\t" + "居民" +
          "\t100\t10\t0.520000\t5.20\t100\t10\t0.00\t" + "\t0\t0\t0\t0\t0\t0\t0\t" + "\t0\t0\t0\t0\t0\t0\t0\t" +
          "0.000000\t0.01\t0.000000\t0.000000\t0.00\t0.000000\t0.00\t0.00\t5.21\t\t",
  };
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i;
  // Every line has the same fields; the totals re-summed from the file
  // are the summary's.
  long long cents = 0;
  for (const std::string& l : lines) {
    const std::vector<std::string> f = Split(l, "\t");
    // 43 fields come before the parts (9 + 24 + 10), then three parts of eight, nine amounts and
    // two names: 78 in all, whether or not they are filled.
    EXPECT_EQ(f.size(), 43u + 8 * 3 + 9 + 2);
    // The total is third from the end, before the two names. Rounding each line to whole cents
    // keeps binary fractions out of the sum: 8630 + 521 = 9151.
    cents += std::llround(std::stod(f[f.size() - 3]) * 100);
  }
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(std::llround(r.total * 100), cents);
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"一共卸出 2 个用户数据，\n应收电费合计数为：91.51元！"});
}

// A number column another tool left NULL goes to the bank as 0 does.
TEST_F(BankExportTest, ANullNumberIsWrittenAsZero) {
  const std::pair<const char*, const char*> cases[] = {{"UserInfo", "DLRon"}, {"UserInfo", "DLPer0"},
                                                       {"DLDF", "QTDF"},      {"DLDF", "DL001"},
                                                       {"DLDFPer", "DF"},     {"DLDFPer", "DJDL"}};
  for (const auto& [table, column] : cases) {
    std::string file[2];
    // The first export has 0 in the column and the second NULL, with nothing else changed between
    // them. The NULL stays behind for the following cases, but both files of a pair share it, so
    // the comparison still holds.
    for (int v = 0; v < 2; ++v) {
      Exec(vy::Format("UPDATE %s SET %s=%s WHERE HO='00000101'", table, column, v ? "NULL" : "0"));
      Messages().Push(Ans::Ok);
      ASSERT_TRUE(bank_export::ExportBankData(Path(), "01", kMonth).written);
      file[v] = ReadFile(Path());
    }
    EXPECT_EQ(file[1], file[0]) << table << "." << column;
  }
}

TEST_F(BankExportTest, NoCustomerWritesNoFile) {
  Messages().Push(Ans::Ok);
  // An export without customers counts as a success and shows its summary, yet creates no file.
  EXPECT_TRUE(bank_export::ExportBankData(Path(), "09", kMonth).written);
  EXPECT_NE(access(Path().c_str(), F_OK), 0);
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"一共卸出 0 个用户数据，\n应收电费合计数为：0.00元！"});
}

TEST_F(BankExportTest, FolderThatCannotTakeTheFileShowsNoSummary) {
  // A folder that is not there (tests may run with rights to every folder).
  const std::string dir = folder_ + "/gone";
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(bank_export::ExportBankData(dir + "/BankData03.txt", "01", kMonth).written);
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"创建文件失败！"});
}

TEST_F(BankExportTest, WriteFailureRemovesThePartAndKeepsTheOldFile) {
  { std::ofstream(Path()) << "old"; }
  // A child whose files may not grow beyond a few bytes.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error the export can report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {16, 16};
    setrlimit(RLIMIT_FSIZE, &lim);
    // The child works on its own copy of the message list, so the parent's stays untouched.
    Messages().Clear();
    Messages().Push(Ans::Ok);
    const bool written = bank_export::ExportBankData(Path(), "01", kMonth).written;
    const bool said = Messages().Texts() == std::vector<std::string>{"写入文件失败！"};
    // The child's result reaches the parent only through its exit code, 0 when the export failed
    // with the right message. _exit leaves at once, without running the rest of the tests or the
    // parent's cleanup a second time.
    _exit(!written && said ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(Path()), "old");
  // No temporary part left beside it.
  std::vector<std::string> names;
  if (DIR* d = opendir(folder_.c_str())) {
    // Longer names that begin with a dot are collected too, so a hidden leftover would also be
    // found.
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' || std::string(e->d_name).size() > 2) names.push_back(e->d_name);
    closedir(d);
  }
  names.erase(std::remove(names.begin(), names.end(), std::string("..")), names.end());
  EXPECT_EQ(names, std::vector<std::string>{"BankData03.txt"});
}

TEST(BankExportNames, MonthRenamesOnlyTheBankDataName) {
  // The name is matched without regard to case, and the month is written with two digits, 7 as 07.
  EXPECT_EQ(bank_export::FileNameForMonth("bankdata05.txt", 7), "BankData07.txt");
  EXPECT_EQ(bank_export::FileNameForMonth("Bank_05.txt", 7), "Bank_05.txt");
  EXPECT_EQ(bank_export::BankCodeOf("01 工商银行"), "01");
  // The code is the text before the first space, so a leading space, or no space at all as in the
  // next check, gives an empty code.
  EXPECT_EQ(bank_export::BankCodeOf(" 01"), "");
  EXPECT_EQ(bank_export::BankCodeOf("01"), "");
}

}  // namespace
