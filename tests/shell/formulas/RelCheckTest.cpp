// Data relation checks over a year database.
#include <gtest/gtest.h>

#include "res/CommandIds.h"
#include "shell/formulas/RelCheck.h"
#include "shell/formulas/SpecialPrint.h"
#include "tests/shell/formulas/FormulaFixture.h"

namespace {

using RelCheck = FormulaTest;

// The second call must find its own rows and add nothing, so the count of rows with nSoft=0 and
// nNo=0 stays at 3.
TEST_F(RelCheck, SystemVariablesAreCreatedOnce) {
  EnsureSystemVariables(&db());
  EnsureSystemVariables(&db());
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From VYVAR Where nSoft=0 And nNo=0"), 3);
  EXPECT_EQ(GetSqlString(&db(), "Select SEXP From VYVAR Where SVAR='#z'"), "zw()");
}

TEST_F(RelCheck, TopicsRunWithStatuses) {
  EnsureSystemVariables(&db());
  // The two rows add up to DL = 30 and DF = 10.0; the first two topics are judged against these
  // sums.
  Exec(db(), "Create Table DLDF(KNO Char(6),DL Int,DF Numeric(12,2))");
  Exec(db(), "Insert Into DLDF Values('01',10,5.5)");
  Exec(db(), "Insert Into DLDF Values('02',20,4.5)");
  // With month 3 the topics come out so: 30=30 holds; 10=11 is broken; a bare 0.05 is broken while
  // -0.1 holds; a string and a division by zero fail. In topic 7 the braces and the text behind //
  // do not count, which leaves #y=3.
  const VyCheckTopic topics[] = {
      {1, "电量合计", "sql(\"Select Sum(DL) From DLDF\")=sql(\"Select 30\")"},
      {2, "电费合计", "sql(\"Select Sum(DF) From DLDF\",1)=11"},
      {3, "小值", "0.05"},
      {4, "负值", "-0.1"},
      {5, "字符", "\"abc\""},
      {6, "出错", "1/0"},
      {7, "当前月", "{月份}#y=3 // 所选月份"},
      {8, "本单位", "co()=\"第一供电所\""},
  };
  // An empty string from SaveCheckTopic means the topic was saved; otherwise it returns the
  // message to show.
  for (const auto& t : topics) EXPECT_EQ(SaveCheckTopic(&db(), true, 0, t), "");
  const auto loaded = LoadCheckTopics(&db());
  ASSERT_EQ(loaded.size(), 8u);
  // Braces and the trailing note are stored as typed; they are passed over only when the formula
  // is evaluated.
  EXPECT_EQ(loaded[6].formula, topics[6].formula);

  CCaculateChild e;
  PrepareCheckEvaluator(e, &db(), 2005, 3);
  EXPECT_EQ(e.m_defSheet.m_nYear, 2005);
  // The three variables are the system ones created at the top, now loaded into the evaluator.
  EXPECT_EQ(e.m_vars.GetSize(), 3);
  const int expected[] = {kCheckHolds, kCheckBroken, kCheckBroken, kCheckHolds,
                          kCheckFailed, kCheckFailed, kCheckHolds, kCheckHolds};
  for (size_t i = 0; i < loaded.size(); ++i)
    EXPECT_EQ(CheckFormulaStatus(e, loaded[i].formula), expected[i]) << loaded[i].topic;
  // The same formula #y=3 is broken for month 5, so the result follows the month given to
  // PrepareCheckEvaluator.
  CCaculateChild may;
  PrepareCheckEvaluator(may, &db(), 2005, 5);
  EXPECT_EQ(CheckFormulaStatus(may, loaded[6].formula), kCheckBroken);
  // Failed formulas are reported by status alone; a message box would stop a run over many topics.
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
}

TEST_F(RelCheck, EditingPastingAndStatusesByNumber) {
  ASSERT_EQ(SaveCheckTopic(&db(), true, 0, {7, "甲", "1"}), "");
  ASSERT_EQ(SaveCheckTopic(&db(), true, 0, {3, "乙", "2"}), "");
  // The next number is the highest plus one, 7 + 1 = 8, although the numbers between 3 and 7 are
  // free.
  EXPECT_EQ(NextCheckTopicNumber(&db()), 8);
  // A number in use is refused; keeping its own number is accepted.
  EXPECT_EQ(SaveCheckTopic(&db(), true, 0, {3, "丙", "3"}), "此序号的主题已存在！");
  EXPECT_EQ(SaveCheckTopic(&db(), false, 3, {7, "乙", "2"}), "此序号的主题已存在！");
  EXPECT_EQ(SaveCheckTopic(&db(), false, 3, {3, "乙改", "2+0"}), "");
  VyCheckTopic t;
  ASSERT_TRUE(LoadCheckTopic(&db(), 3, &t));
  EXPECT_EQ(t.topic, "乙改");

  // The text holds two lines per topic, name and formula. Numbers are left out because a paste
  // gives new ones.
  const std::string text = MakeCheckClipboardText({{0, "A", "1=1"}, {0, "B'x", "2"}});
  EXPECT_EQ(text, "A\n1=1\nB'x\n2\n");
  // 7 is the highest number in use, so the two pasted topics become 8 and 9, and the next paste
  // gets 10.
  EXPECT_EQ(PasteCheckTopics(&db(), text), (std::vector<int>{8, 9}));
  EXPECT_EQ(PasteCheckTopics(&db(), "C\nlast without line feed"), (std::vector<int>{10}));
  ASSERT_TRUE(LoadCheckTopic(&db(), 9, &t));
  EXPECT_EQ(t.topic, "B'x");
  ASSERT_TRUE(LoadCheckTopic(&db(), 10, &t));
  EXPECT_EQ(t.formula, "last without line feed");

  // The numbers 3, 7, 8, 9, 10 get the statuses 3, 3, 0, 1, 2 (number modulo 4). With 7 deleted
  // and 11 added, each remaining number keeps its own status and the unknown 11 gets 0, giving 3,
  // 0, 1, 2, 0.
  const auto before = LoadCheckTopics(&db());
  std::vector<int> numbers, statuses;
  for (const auto& b : before) numbers.push_back(b.number), statuses.push_back(b.number % 4);
  ASSERT_TRUE(DeleteCheckTopic(&db(), 7));
  EXPECT_FALSE(CheckTopicExists(&db(), 7));
  std::vector<int> after;
  for (const auto& a : LoadCheckTopics(&db())) after.push_back(a.number);
  after.push_back(11);
  EXPECT_EQ(CarryCheckStatuses(numbers, statuses, after), (std::vector<int>{3, 0, 1, 2, 0}));
}

// Adding, changing and pasting need the edit right, and changing also needs exactly one selected
// row. Opening needs the run right, copying needs neither, and cutting is refused here even with
// both.
TEST(RelCheckRights, EveryPathNeedsItsRight) {
  struct Case {
    int command, selected;
    bool run, edit, allowed;
  } cases[] = {
      {ID_ITEM_ADD, 0, true, false, false},    {ID_ITEM_ADD, 0, false, true, true},
      {ID_ITEM_OPEN, 1, false, true, false},   {ID_ITEM_OPEN, 0, true, false, true},
      {ID_ITEM_MODIFY, 1, true, false, false}, {ID_ITEM_MODIFY, 2, true, true, false},
      {ID_ITEM_MODIFY, 1, false, true, true},  {ID_ITEM_DELETE, 1, true, false, false},
      {ID_EDIT_CUT, 1, true, true, false},     {ID_EDIT_PASTE, 0, true, false, false},
      {ID_EDIT_PASTE, 0, false, true, true},   {ID_EDIT_COPY, 1, false, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckListCommandAllowed(c.command, c.selected, c.run, c.edit), c.allowed) << c.command;
}

// Sizes are in tenths of a millimetre, so 2100 x 2970 is A4. A leading blank is accepted but a
// leading zero is not, and after a refusal both sizes read 0.
TEST_F(RelCheck, SpecialPrintPaperAndFields) {
  struct Case {
    const char* typed;
    const char* message;
    int w, h;
  } cases[] = {
      {"2500x3000", "", 2500, 3000},       {" 2100 x 2970", "", 2100, 2970},
      {"400 x 3000", "纸张太小！", 0, 0}, {"A4", "未录入有效的纸张宽度！", 0, 0},
      {"02100 x 2970", "未录入有效的纸张宽度！", 0, 0}, {"2100", "纸张太小！", 0, 0},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(ParseSpecialPaper(c.typed, &w, &h), c.message) << c.typed;
    EXPECT_EQ(w, c.w) << c.typed;
    EXPECT_EQ(h, c.h) << c.typed;
  }
  // A size outside the paper list is marked as user-defined; a listed one is not.
  EXPECT_EQ(SpecialPaperText(2500, 3000), "2500 x 3000 自定义");
  EXPECT_EQ(SpecialPaperText(2100, 2970), "2100 x 2970");
  EXPECT_EQ(FindPaperEntry("2100 x 2970"), 1);
  const std::string item = SpecialItemText(12, "收据");
  EXPECT_EQ(item, "12   收据");
  // The code is read back from the front of the item text; a null item gives -1, the same value
  // that stands for no print item.
  EXPECT_EQ(SpecialItemCode(&item), 12);
  EXPECT_EQ(SpecialItemCode(nullptr), -1);

  CVyPrintField f;
  f.number = 5;
  f.name = "户名";
  ASSERT_TRUE(f.Save(12, &db()));
  // Field 5 belongs to the range below 1000, so it does not push the numbering: user fields start
  // at 1000.
  EXPECT_EQ(NextPrintFieldNumber(&db(), 12), 1000);
  CVyPrintField u;
  u.number = 999;
  EXPECT_EQ(SavePrintFieldFrom(&db(), 12, true, 0, u), "用户自定义字域的序号应不小于1000！");
  u.number = 1000;
  EXPECT_EQ(SavePrintFieldFrom(&db(), 12, true, 0, u), "");
  EXPECT_EQ(NextPrintFieldNumber(&db(), 12), 1001);
  // Renumbering field 1000 to 5 would collide with the field saved above.
  u.number = 5;
  EXPECT_EQ(SavePrintFieldFrom(&db(), 12, false, 1000, u), "字域序号重复！");
  f.x = 300;
  EXPECT_EQ(SavePrintFieldFrom(&db(), 12, false, 5, f), "");  // moved, same number
  CVyPrintField wide = f;  // a name wider than CsNa is refused by the insert
  wide.name = std::string(300, 'n');
  // The refused insert raises a message box, which takes this queued answer.
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_EQ(SavePrintFieldFrom(&db(), 12, false, 5, wide), "字域保存失败！");
  EXPECT_FALSE(db().InTransaction());
  CVyPrintField back;
  ASSERT_EQ(back.Load(12, 5, &db()), 1);  // the old row survived
  EXPECT_EQ(back.name, "户名");
  EXPECT_EQ(back.x, 300);
  EXPECT_EQ(PrintFieldRowTexts(back)[2], "(300,0)");
  EXPECT_FALSE(DeleteUserPrintField(&db(), 12, 5));
  EXPECT_TRUE(DeleteUserPrintField(&db(), 12, 1000));
  EXPECT_FALSE(SpecialListCommandAllowed(ID_ITEM_ADD, -1, 0, 0));
  EXPECT_FALSE(SpecialListCommandAllowed(ID_ITEM_DELETE, 12, 1, 5));
  EXPECT_TRUE(SpecialListCommandAllowed(ID_ITEM_DELETE, 12, 1, 1000));
  // Squares of 50 units run from 50 to 2000 across and from 50 to 2400 down: 1950 / 50 = 39 and
  // 2350 / 50 = 47.
  EXPECT_EQ(CoordinateGridSquares().size(), 39u * 47u);
  EXPECT_EQ(CoordinateGridLabels().front().y, 190);
}

}  // namespace
