// The variable list's rules: clipboard text and the editor's checks.
#include <gtest/gtest.h>

#include "shell/formulas/VarList.h"

namespace {

TEST(VarList, ClipboardRoundTrip) {
  std::vector<CVyVarItem> items = {{"#a", "1+2", 4, "说明"}, {"#b", "", 100, ""}};
  const std::string text = MakeVarClipboardText(items);
  EXPECT_EQ(text, "#a\n1+2\n4\n说明\n#b\n\n100\n\n");
  EXPECT_EQ(ParseVarClipboardText(text), items);
  EXPECT_TRUE(ParseVarClipboardText("x").empty());
  EXPECT_EQ(ParseVarClipboardText("#c\n"), (std::vector<CVyVarItem>{{"#c", "", 0, ""}}));
}

TEST(VarList, LargeClipboardTextIsReadInOnePass) {
  // Four megabytes of line feeds from another program: a million empty
  // variables, read without moving the rest of the text for every line.
  const std::vector<CVyVarItem> items = ParseVarClipboardText(std::string(4 << 20, '\n'));
  ASSERT_EQ(items.size(), size_t(1) << 20);
  EXPECT_EQ(items.back(), CVyVarItem("", "", 0, ""));
}

TEST(VarList, EditorChecks) {
  CVyVarTable t;
  t.Add({"#a", "1", 4, ""});
  t.Add({"#b", "2", 4, ""});
  const std::string bad = "变量名必须是以“#”开始且由“数字、字母”构\r\r成的非空字符串！“#”必须在第一位。";
  struct Case {
    const char* name;
    const char* oldName;
    std::string message;
  } cases[] = {
      {"#", "", bad},      {"a1", "", bad},     {"#a#1", "", bad},  {"", "", bad},
      {"#A1", "", ""},     {"#a", "#a", ""},    {"#b", "#a", "变量名“#b”已被使用！"},
      {"#a", "", "变量名“#a”已被使用！"},    {"#abcdefghij", "", "变量名不能长于10个字节！"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValidateVarEdit({c.name, "1", 4, ""}, c.oldName, t), c.message) << c.name;
  // An expression or note longer than its column is refused before saving.
  EXPECT_EQ(ValidateVarEdit({"#c", std::string(201, '1'), 4, ""}, "", t), "变量值不能长于200个字节！");
  EXPECT_EQ(ValidateVarEdit({"#c", "1", 4, std::string(31, 'x') + std::string(30, 'y')}, "", t),
            "说明不能长于60个字节！");
  EXPECT_EQ(ValidateVarEdit({"#c", std::string(200, '1'), 4, std::string(60, 'x')}, "", t), "");
  EXPECT_FALSE(VarEditMessageIsName("变量值不能长于200个字节！"));
  EXPECT_EQ(VarTypeFromFlags(false, false), 100);
  EXPECT_EQ(VarTypeFromFlags(true, true), 5);
}

}  // namespace
