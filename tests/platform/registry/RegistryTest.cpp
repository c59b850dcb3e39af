#include "platform/registry/Registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "tests/support/TestSupport.h"

namespace {

namespace reg = vy::reg;
using namespace std::string_literals;

// Each test gets its own configuration folder, so its own registry file.
class RegistryTest : public testing::Test {
 protected:
  std::string FileText() {
    std::ifstream in(vy::NativePath(reg::RegistryFile()), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteFile(const std::string& text) {
    std::ofstream(vy::NativePath(reg::RegistryFile()), std::ios::binary | std::ios::trunc) << text;
  }
  vy::test::ScopedDataDir dirs_;
};

const char* const kListKey = "Software\\ZuDidad\\VyListCtrl\\岱湖帆列表框";

TEST_F(RegistryTest, ValuesSurviveTheFileExactly) {
  // Texts that the file's own syntax uses, Chinese (with the trail bytes '\'
  // and ']'), line breaks, control bytes and bytes that are no valid GBK.
  const std::string texts[] = {
      "客户扩展",       "表\\尡]",        "a\"b\"=c",        "line1\nline2\r\n", "50% [x] ; #",
      std::string("\x01\x7F\t", 3), "\xFF\x80 bad", "", "  blanks  ",
  };
  int n = 0;
  for (const std::string& t : texts) ASSERT_TRUE(reg::SetString(kListKey, std::to_string(++n), t));
  ASSERT_TRUE(reg::SetString(kListKey, "名称\"=]\n", "值"));
  ASSERT_TRUE(reg::SetInt("Software\\ZuDidad\\vydl\\标准版", "tablabel_0", 4294967295u));
  ASSERT_TRUE(reg::SetInt("Software\\ZuDidad\\vydl\\标准版", "tablabel_1", 0));

  // Read from the file, not from memory.
  reg::Reload();
  n = 0;
  for (const std::string& t : texts) EXPECT_EQ(reg::GetString(kListKey, std::to_string(++n)), t) << n;
  EXPECT_EQ(reg::GetString(kListKey, "名称\"=]\n"), "值");
  EXPECT_EQ(reg::GetInt("Software\\ZuDidad\\vydl\\标准版", "tablabel_0"), 4294967295u);
  EXPECT_EQ(reg::GetInt("Software\\ZuDidad\\vydl\\标准版", "tablabel_1"), 0u);
  // The other kind of value, a missing value and a missing key read nothing.
  EXPECT_FALSE(reg::GetInt(kListKey, "1"));
  EXPECT_FALSE(reg::GetString("Software\\ZuDidad\\vydl\\标准版", "tablabel_0"));
  EXPECT_FALSE(reg::GetString(kListKey, "99"));
  EXPECT_FALSE(reg::GetString("Software\\Nobody", "1"));

  // The file stays readable: Chinese as UTF-8 text, one value per line.
  std::string file = FileText();
  EXPECT_NE(file.find(vy::GbkToUtf8(std::string("[") + kListKey + "]\n")), std::string::npos) << file;
  EXPECT_NE(file.find("\"1\"=\"" + vy::GbkToUtf8("客户扩展") + "\"\n"), std::string::npos) << file;
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  ASSERT_TRUE(reg::SetString("Software\\ZuDidad\\App", "Value", "1"));
  ASSERT_TRUE(reg::SetString("SOFTWARE\\zudidad\\app\\", "VALUE", "2"));
  EXPECT_EQ(reg::GetString("software\\ZUDIDAD\\App", "value"), "2");
  EXPECT_EQ(reg::ValueNames("Software\\ZuDidad\\App"), std::vector<std::string>{"Value"});
  EXPECT_EQ(reg::SubKeys("Software\\ZuDidad"), std::vector<std::string>{"App"});
  // Only ASCII letters fold: a Chinese name's trail bytes are not letters.
  ASSERT_TRUE(reg::SetString("Software\\ZuDidad\\App", "佳", "a"));  // 佳 = D1 61
  ASSERT_TRUE(reg::SetString("Software\\ZuDidad\\App", "袮", "b"));  // 袮 = D1 41
  EXPECT_EQ(reg::GetString("Software\\ZuDidad\\App", "佳"), "a");
}

TEST_F(RegistryTest, EnumerationKeepsTheOrderOfFirstWriting) {
  for (const char* name : {"3", "1", "10", "2"}) ASSERT_TRUE(reg::SetString(kListKey, name, name));
  ASSERT_TRUE(reg::SetString(kListKey, "1", "again"));  // rewriting keeps the place
  for (const char* key : {"Software\\B", "Software\\A", "Software\\C"}) ASSERT_TRUE(reg::CreateKey(key));
  reg::Reload();
  EXPECT_EQ(reg::ValueNames(kListKey), (std::vector<std::string>{"3", "1", "10", "2"}));
  EXPECT_EQ(reg::SubKeys("Software"), (std::vector<std::string>{"ZuDidad", "B", "A", "C"}));
  EXPECT_TRUE(reg::KeyExists("Software\\A"));  // empty keys are kept too
}

TEST_F(RegistryTest, DeletingValuesAndKeys) {
  ASSERT_TRUE(reg::SetString(kListKey, "1", "a"));
  ASSERT_TRUE(reg::SetString(kListKey, "2", "b"));
  ASSERT_TRUE(reg::SetString("Software\\ZuDidad\\Other", "x", "y"));
  EXPECT_TRUE(reg::DeleteValue(kListKey, "1"));
  EXPECT_FALSE(reg::DeleteValue(kListKey, "1"));
  reg::Reload();
  EXPECT_EQ(reg::ValueNames(kListKey), std::vector<std::string>{"2"});

  EXPECT_TRUE(reg::DeleteKey("software\\zudidad\\vylistctrl"));  // with its sub-keys
  EXPECT_FALSE(reg::DeleteKey("Software\\ZuDidad\\VyListCtrl"));
  EXPECT_FALSE(reg::DeleteKey(""));
  reg::Reload();
  EXPECT_FALSE(reg::KeyExists(kListKey));
  EXPECT_FALSE(reg::KeyExists("Software\\ZuDidad\\VyListCtrl"));
  EXPECT_EQ(reg::GetString("Software\\ZuDidad\\Other", "x"), "y");
  EXPECT_EQ(FileText().find("VyListCtrl"), std::string::npos);
}

TEST_F(RegistryTest, ChangesOfAnotherProcessAreSeen) {
  ASSERT_TRUE(reg::SetString("Software\\Shared", "mine", "1"));
  EXPECT_EQ(reg::GetString("Software\\Shared", "mine"), "1");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = reg::SetString("Software\\Shared", "theirs", "2") && reg::DeleteValue("Software\\Shared", "mine");
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // No reload asked for: the replaced file is noticed.
  EXPECT_EQ(reg::GetString("Software\\Shared", "theirs"), "2");
  EXPECT_FALSE(reg::GetString("Software\\Shared", "mine"));
  // And a write here keeps what the other process wrote.
  ASSERT_TRUE(reg::SetString("Software\\Shared", "mine", "3"));
  reg::Reload();
  EXPECT_EQ(reg::ValueNames("Software\\Shared"), (std::vector<std::string>{"theirs", "mine"}));
}

TEST_F(RegistryTest, WritesLeaveNoTemporaryFileAndDamageIsSurvived) {
  ASSERT_TRUE(reg::SetString(kListKey, "1", "a"));
  std::filesystem::path dir = std::filesystem::path(vy::NativePath(reg::RegistryFile())).parent_path();
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

  // A damaged file: cut in the middle of a line, unknown lines, binary junk.
  std::string good = "[Software\\Good]\n\"kept\"=\"yes\"\n\"n\"=dword:7\n";
  WriteFile(good + "\"broken\"=\"no end\n[Software\\Cut\n\"lost\"=\"x\"\nrubbish\x00\xFF\n\"n2\"=dword:99999999999\n"
                   "[Software\\Good]\n\"half\"=\"va"s);
  EXPECT_EQ(reg::GetString("Software\\Good", "kept"), "yes");
  EXPECT_EQ(reg::GetInt("Software\\Good", "n"), 7u);
  EXPECT_FALSE(reg::GetString("Software\\Good", "half"));
  EXPECT_FALSE(reg::GetString("Software\\Good", "broken"));
  EXPECT_FALSE(reg::KeyExists("Software\\Cut"));
  ASSERT_TRUE(reg::SetString("Software\\Good", "new", "1"));
  reg::Reload();
  EXPECT_EQ(reg::ValueNames("Software\\Good"), (std::vector<std::string>{"kept", "n", "new"}));

  // Random bytes read as an empty registry.
  WriteFile(std::string("\x7F" "ELF\x02\x01\x01\x00\x00\x00[\xFF\xFE]\"\"=\"", 20));
  EXPECT_TRUE(reg::SubKeys("Software").empty());
  EXPECT_TRUE(reg::SetString("Software\\Good", "again", "1"));
}

TEST_F(RegistryTest, KeysNestedTooDeeplyAreDroppedWithoutHarm) {
  // A damaged file with one key 300,000 levels deep among good lines: the
  // deep key is not taken in (the Windows registry stops at 512 levels),
  // the rest is read, written back and read again.
  std::string deep;
  for (int i = 0; i < 300000; ++i) deep += "k\\";
  WriteFile("[Software\\Good]\n\"kept\"=\"yes\"\n[" + deep + "]\n\"lost\"=\"x\"\n[Software\\Good]\n\"n\"=dword:7\n");
  EXPECT_EQ(reg::GetString("Software\\Good", "kept"), "yes");
  EXPECT_EQ(reg::GetInt("Software\\Good", "n"), 7u);
  EXPECT_FALSE(reg::KeyExists(deep));
  ASSERT_TRUE(reg::SetString("Software\\Good", "new", "1"));
  reg::Reload();
  EXPECT_EQ(reg::SubKeys(""), (std::vector<std::string>{"Software"}));
  EXPECT_EQ(reg::ValueNames("Software\\Good"), (std::vector<std::string>{"kept", "n", "new"}));

  std::string limit, over;
  for (int i = 0; i < 512; ++i) limit += "k\\";
  over = limit + "k";
  EXPECT_TRUE(reg::SetInt(limit, "v", 1));
  EXPECT_FALSE(reg::CreateKey(over));
  EXPECT_FALSE(reg::SetString(over, "v", "x"));
  EXPECT_FALSE(reg::KeyExists(over));
}

}  // namespace
