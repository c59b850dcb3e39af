/*
 * Checks the exchange of a year file through a folder that holds an index file, Format.int, and
 * the data files of the modules. Export writes the index and lets modules add their sections and
 * files; import checks the index, asks the operator and then replaces the year file. A small
 * module records the working directory and the index text it is given, which shows what modules
 * may rely on during both runs.
 */
#include "shell/admin/InterfaceFile.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "platform/paths/Paths.h"
#include "shell/admin/BusinessCalendar.h"
#include "tests/shell/admin/AdminFixture.h"

namespace {

// Binary mode keeps "\r\n" as stored, which the comparisons of the index file depend on. A file
// that cannot be opened gives an empty text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(vy::NativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(vy::NativePath(path), std::ios::binary | std::ios::trunc) << text;
}

std::string Cwd() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

// A module with a section of its own and a data file in the exchange folder.
class ExchangeModule : public CVyDataType {
 public:
  ExchangeModule() { m_nModuleIndex = 3; }
  std::string GetInterfaceSection() override { return "[报表]\n报表数=1\n报表名=月报,报表1.txt\n"; }
  // The data file has a relative name, so it lands in the exchange folder only if the exporter has
  // made that the working directory before this call.
  void ExportInterfaceData() override {
    exportDir = Cwd();
    std::ofstream(vy::NativePath("报表1.txt")) << "data";
  }
  void ImportInterfaceData(const std::string& index) override {
    importDir = Cwd();
    importedIndex = index;
  }
  std::string exportDir, importDir, importedIndex;
};

}  // namespace

class InterfaceTest : public AdminTest {
 protected:
  // The base set-up has to run first, because it creates the application that the module is added
  // to.
  void SetUp() override {
    AdminTest::SetUp();
    module_ = new ExchangeModule;
    app_->AddModule(module_, nullptr);
    folder_ = vy::test::TempDir();
  }
  ExchangeModule* module_ = nullptr;
  std::string folder_;
};

TEST_F(InterfaceTest, SectionsAndValues) {
  const std::string text = "[帐套]\n会计年度 = 2026\n单位名称=城 南\n[会计月历]\n期间数=2\n期间=1,a\n期间=2,b\n";
  // Blanks are dropped around "=" and inside values too, so "城 南" becomes "城南". The result starts
  // with the line break that followed the section's header.
  const std::string account = GetSectionText(text, "帐套");
  EXPECT_EQ("\n会计年度=2026\n单位名称=城南\n", account);
  EXPECT_EQ("2026", GetSectionValue(account, "会计年度", 0));
  EXPECT_EQ("", GetSectionText(text, "报表"));
  const std::string cal = GetSectionText(text, "会计月历");
  EXPECT_EQ("2", GetSectionValue(cal, "期间数", 0));
  // The last argument picks among lines with the same key, counted from 0; past the last one the
  // value is empty.
  EXPECT_EQ("1,a", GetSectionValue(cal, "期间", 0));
  EXPECT_EQ("2,b", GetSectionValue(cal, "期间", 1));
  EXPECT_EQ("", GetSectionValue(cal, "期间", 2));
}

TEST_F(InterfaceTest, ExportThenImportRoundTrips) {
  Exec(Db(), {"Update SysCsTab Set CsVal='20260326' Where Cs=4 And CsN=4",
              "Update SysCsTab Set CsVal='20251226' Where Cs=4 And CsN=1",
              "Update SysCsTab Set CsVal='20270105' Where Cs=4 And CsN=13", "Update SysTab Set MM=3",
              "Insert Into KindTab(N) Values(5)"});
  const std::string before = Cwd();
  ASSERT_TRUE(ExportInterface(*app_, folder_));
  // The working directory belongs to the whole process, so the export must put it back.
  EXPECT_EQ(before, Cwd());
  EXPECT_EQ(vy::NativePath(folder_), module_->exportDir);
  EXPECT_EQ("data", ReadFile(folder_ + "/报表1.txt"));

  const std::string file = ReadFile(folder_ + "/Format.int");
  // Each period line holds month, first day, last day and a flag. March ends on 20260325 because
  // April was moved to the 26th. With MM=3 the flag is 1 for months 1 to 3 and 0 from April on.
  // The set number 0001 matches the digits after "dld" in the database name.
  const std::string expected =
      "[帐套]\r\n帐套名称=城南供电所\r\n单位名称=城南供电所\r\n启用会计期=20251226\r\n会计年度=2026\r\n"
      "软件名称=岱湖用电营业管理系统\r\n软件版本=2.0版\r\n帐套号=0001\r\n[会计月历]\r\n期间数=12\r\n"
      "期间=1,20251226,20260131,1\r\n期间=2,20260201,20260228,1\r\n期间=3,20260301,20260325,1\r\n"
      "期间=4,20260326,20260430,0\r\n";
  EXPECT_EQ(expected, file.substr(0, expected.size()));
  EXPECT_NE(std::string::npos, file.find("期间=12,20261201,20270105,0\r\n[报表]\r\n报表数=1\r\n"));

  // The year file is replaced by the folder's contents.
  vy::test::Messages().Push(vy::ui::Answer::Yes);
  EXPECT_EQ(VyImportResult::Imported, ImportInterfaceFile(*app_, folder_));
  // A result of 0 means the question begins with this text; what follows it is left unchecked.
  EXPECT_EQ(0u, vy::test::Messages().Texts().back().find("单位名称：城南供电所\n数据年度：2026\n原用软件："
                                                           "岱湖用电营业管理系统(2.0版)\n\n导入此数据时"));
  EXPECT_EQ(before, Cwd());
  EXPECT_EQ(vy::NativePath(folder_), module_->importDir);
  EXPECT_NE(std::string::npos, module_->importedIndex.find("[报表]\n"));
  // The file has "\r\n" line ends, but modules receive the index text with "\n" alone.
  EXPECT_EQ(std::string::npos, module_->importedIndex.find('\r'));
  // The session must be connected again once its database has been replaced.
  ASSERT_TRUE(Db()->IsOpen());
  // The row added before the export is gone, as this module's table is not carried by the
  // exchange.
  EXPECT_EQ(0, GetSqlInt(Db(), "Select Count(*) From KindTab"));
  EXPECT_EQ("20251226", GetBusinessMonthDateText(Db(), 1, false));
  EXPECT_EQ("20260326", GetBusinessMonthDateText(Db(), 4, false));
  EXPECT_EQ("20270105", GetBusinessMonthDateText(Db(), 12, true));
  EXPECT_EQ(3, GetSqlInt(Db(), "Select MM From SysTab"));
  EXPECT_EQ("城南供电所", GetSqlString(Db(), "Select NA From SysTab"));
}

TEST_F(InterfaceTest, ImportReadsOnlyTheListedPeriods) {
  // The name has 28 Chinese characters, 56 bytes in GBK, and so exceeds the column. The count says
  // 3 while four periods follow; the fourth must be ignored, which leaves April at its default
  // 20260401.
  WriteFile(folder_ + "/Format.int",
            "[帐套]\r\n单位名称=一个名字很长很长的供电单位名称一个名字很长很长的供电单位\r\n会计年度 = 2026\r\n"
            "[会计月历]\r\n期间数=3\r\n期间=1,20251228,20260127,0\r\n期间=2,20260128,20260225,0\r\n"
            "期间=3,20260226,20260325,0\r\n期间=4,20260326,20260425,0\r\n");
  vy::test::Messages().Push(vy::ui::Answer::Yes);
  EXPECT_EQ(VyImportResult::Imported, ImportInterfaceFile(*app_, folder_));
  EXPECT_EQ("20251228", GetBusinessMonthDateText(Db(), 1, false));
  EXPECT_EQ("20260226", GetBusinessMonthDateText(Db(), 3, false));
  EXPECT_EQ("20260401", GetBusinessMonthDateText(Db(), 4, false));
  // No listed period has its flag set, so the month is 0.
  EXPECT_EQ(0, GetSqlInt(Db(), "Select MM From SysTab"));
  // Cut to 40 bytes without splitting a character.
  EXPECT_EQ("一个名字很长很长的供电单位名称一个名字很", GetSqlString(Db(), "Select NA From SysTab"));
}

TEST_F(InterfaceTest, RefusedImportsChangeNothing) {
  Exec(Db(), {"Insert Into KindTab(N) Values(5)"});
  // An empty message marks the case where the index is valid and the operator answers No to the
  // question.
  struct Case {
    const char* file;  // nullptr: no index file
    const char* message;
  };
  const Case cases[] = {
      {nullptr, nullptr},
      {"[会计月历]\n期间数=12\n", "格式文件中无帐套信息!"},
      {"[帐套]\n单位名称=x\n", "格式文件中无年度信息!"},
      {"[帐套]\n会计年度=2025\n", "格式文件中的数据年度为：2025,与当前数据文件年度不一致!"},
      {"[帐套]\n会计年度=2026\n[会计月历]\n期间数=2\n期间=1,20260101,20260131,0\n期间=13,2026,2026,0\n",
       "格式文件中的会计月历有误：\n期间=13,2026,2026,0"},
      {"[帐套]\n会计年度=2026\n", ""},  // the operator says no
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "none");
    // A new folder for each case, so that the case without an index file cannot find one from
    // another case.
    std::string folder = vy::test::TempDir();
    vy::test::Messages().Clear();
    std::string expect;
    if (c.file) {
      WriteFile(folder + "/Format.int", c.file);
      expect = c.message;
    } else {
      expect = "位置:\n" + folder + "\n下无格式文件：\nFormat.int";
    }
    vy::test::Messages().Push(expect.empty() ? vy::ui::Answer::No : vy::ui::Answer::Ok);
    EXPECT_EQ(VyImportResult::Refused, ImportInterfaceFile(*app_, folder));
    if (!expect.empty()) {
      EXPECT_EQ(expect, vy::test::Messages().Texts().back());
    }
    // The row inserted at the start is still there, so the refusal came before the year file was
    // touched.
    EXPECT_EQ(1, GetSqlInt(Db(), "Select Count(*) From KindTab"));
  }
}

TEST_F(InterfaceTest, ExportThatCannotWriteSaysSo) {
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(ExportInterface(*app_, folder_ + "/missing"));
  EXPECT_EQ("格式文件“" + folder_ + "/missing/Format.int”无法写入，导出失败！", vy::test::Messages().Texts().back());
  // The module was never called: the export stops when the index file cannot be written.
  EXPECT_TRUE(module_->exportDir.empty());
}
