/*
 * Tests the editing of a form definition apart from its dialogs, then its storage and the text
 * output of a document. The first tests change a CVyFormDef in memory: input is checked against
 * ranges, and a refusal comes back as a message with the control to focus. The Design tests open a
 * document on the test database, save an edited working copy and rebuild the document from it.
 * Print settings lie in that database but query parameters in the local one, so renumbering a
 * template has to carry both along.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "common/StrUtil.h"
#include "common/VyCsTab.h"
#include "common/VyPageSet.h"
#include "forms/SaveAsText.h"
#include "forms/TemplateDesign.h"
#include "forms/VyDocData.h"
#include "tests/forms/FormsFixture.h"

namespace {

// Four records but three shown columns: the one with nType 3 is hidden, while the shown ones carry
// 100 on top of their number. Header blocks therefore span columns 1 to 3, and positions in
// m_Formulas still count the hidden record.
CVyFormDef ThreeColumns(int topNum) {
  CVyFormDef def;
  def.nTopNum = topNum;
  def.m_Formulas = {{101, 1010, 0, 0, "户号/MDBSTRING/MID"},
                    {102, 1212, 0, 2, "电量/NUMBER/RIGHT"},
                    {3, 1212, 0, 2, "隐藏/NUMBER/RIGHT"},
                    {104, 1212, 0, 2, "电价/NUMBER/RIGHT"}};
  return def;
}

TEST(TemplateDesign, HeaderBlockChecks) {
  struct Case {
    std::vector<CVyFormTopWord> blocks;
    VyBlockFault fault;
  };
  // A block is left, top, right, bottom and words, counted from 1. The blocks must cover the grid
  // of 3 columns by 2 rows without overlap: the fourth row leaves row 2 open and is incomplete, as
  // is a form with no blocks. The second row leaves cells open too, but its reversed corners are
  // reported first.
  const std::vector<Case> cases = {
      {{{1, 1, 3, 1, "a"}, {1, 2, 3, 2, "b"}}, VyBlockFault::None},
      {{{2, 1, 1, 2, "a"}}, VyBlockFault::BadRectangle},
      {{{1, 1, 3, 2, "a"}, {1, 1, 1, 1, "b"}}, VyBlockFault::Duplicate},
      {{{1, 1, 3, 1, "a"}}, VyBlockFault::Incomplete},
      {{}, VyBlockFault::Incomplete},
  };
  for (const Case& c : cases) {
    CVyFormDef def = ThreeColumns(2);
    def.m_TopWords = c.blocks;
    int bad = -1;
    EXPECT_EQ(CheckHeaderBlocks(def, ShownColumnCount(def), &bad), c.fault) << c.blocks.size();
  }
  CVyFormDef def = ThreeColumns(2);
  def.m_TopWords = {{1, 1, 3, 1, "a"}, {2, 1, 1, 2, "b"}};
  int bad = -1;
  ASSERT_EQ(CheckHeaderBlocks(def, 3, &bad), VyBlockFault::BadRectangle);
  // The index of the faulty block, from 0; the question below takes its two corners from that
  // block.
  EXPECT_EQ(bad, 1);
  EXPECT_EQ(HeaderBlockQuestion(def, VyBlockFault::BadRectangle, bad),
            "警告：栏头单元格定义存在不合适的矩形块\n左上角(2,1)，右下角(1,2)！！\n存盘吗？");
  EXPECT_EQ(HighestHeaderRow(def), 2);
  // A block reaching row 3 raises the result above the nTopNum of 2.
  def.m_TopWords.push_back({1, 3, 1, 3, "c"});
  EXPECT_EQ(HighestHeaderRow(def), 3);
  EXPECT_EQ(HighestHeaderRow(ThreeColumns(1)), 1);
}

TEST(TemplateDesign, FirstFreeCellAndBlockDialog) {
  CVyFormDef def = ThreeColumns(2);
  int col = 0, row = 0;
  ASSERT_TRUE(FirstFreeCell(def, 3, &col, &row));
  // Packs the cell into one number: 11 is column 1, row 1. In the next step row 1 is full and
  // column 1 of row 2 is taken, so the answer is 22, column 2 of row 2.
  EXPECT_EQ(col * 10 + row, 11);
  def.m_TopWords = {{1, 1, 3, 1, "a"}, {1, 2, 1, 2, "b"}};
  ASSERT_TRUE(FirstFreeCell(def, 3, &col, &row));
  EXPECT_EQ(col * 10 + row, 22);
  def.m_TopWords.push_back({2, 2, 3, 2, "c"});
  EXPECT_FALSE(FirstFreeCell(def, 3, &col, &row));

  struct Case {
    CVyFormTopWord block;
    int index;
    bool add;
    std::string message;
    int focus;
  };
  // Order matters where a row breaks several rules. The reversed block and the one with a blank
  // name both also overlap an existing block, yet the corner and name faults are what is reported;
  // the overlap test comes after them. New blocks pass index -1, so no existing block is left out
  // of that test.
  const std::vector<Case> cases = {
      {{0, 1, 1, 1, "x"}, -1, true, "左上角栏坐标超界！", 1029},
      {{1, 3, 1, 1, "x"}, -1, true, "左上角行坐标超界！", 1031},
      {{1, 1, 4, 1, "x"}, -1, true, "右下角栏坐标超界！", 1033},
      {{1, 1, 1, 0, "x"}, -1, true, "右下角行坐标超界！", 1035},
      {{2, 1, 1, 1, "x"}, -1, true, "单元块定义不合适！", 1029},
      {{1, 1, 1, 1, "  "}, -1, true, "栏名不能为空！", 1028},
      {{3, 1, 3, 2, "x"}, -1, true, "当前定义的单元块与已定义的重叠！", 1029},
      {{2, 2, 3, 2, "d"}, 2, false, "", 0},        // the block itself is left out
      {{1, 2, 2, 2, "b"}, 1, false, "当前定义的单元块与已定义的重叠！", 1029},
  };
  for (const Case& c : cases) {
    // Set to the opposite of what is expected, so the call has to clear it. A change of the words
    // alone, from c to d, already counts as a change.
    bool unchanged = true;
    const VyCheckFault f = CheckHeaderBlockInput(def, 3, c.index, c.add, c.block, &unchanged);
    EXPECT_EQ(f.message, c.message) << c.block.sWords << c.index;
    EXPECT_EQ(f.focus, c.focus);
    EXPECT_FALSE(unchanged);
  }
  // The stored block handed back as it is: accepted, and reported as unchanged so that the caller
  // can tell that nothing was edited.
  bool unchanged = false;
  EXPECT_TRUE(CheckHeaderBlockInput(def, 3, 1, false, def.m_TopWords[1], &unchanged).ok());
  EXPECT_TRUE(unchanged);
}

TEST(TemplateDesign, ColumnLabels) {
  // The argument is a power of ten: 4 gives ten thousand times, -6 one millionth and 0 the plain
  // number.
  EXPECT_STREQ(ScaleLabel(4), "万倍");
  EXPECT_STREQ(ScaleLabel(5), "十万倍");
  EXPECT_STREQ(ScaleLabel(6), "百万倍");
  EXPECT_STREQ(ScaleLabel(-6), "百万分之一");
  EXPECT_STREQ(ScaleLabel(0), "原数");
  // 1208 packs display width 12 and edit width 8 as 12 * 100 + 8. In the descriptor, 22 holds the
  // total and the column kind as one digit apiece, and -2 is the scale exponent, shown as one
  // hundredth.
  const CVyFormFormula f(100, 1208, 1, 3, "合计/NUMBER/MID/22/-2/#c1+#c2");
  EXPECT_EQ(ColumnRowTexts(f, 4, true),
            (std::vector<std::string>{"4", "合计", "#c1+#c2", "运算栏", "数值", "居中", "12", "8", "1", "3",
                                      "百分之一", "√→"}));
  const CVyFormFormula t(101, 1010, 0, 0, "户号/MDBSTRING");
  // This descriptor stops after the type, so alignment and kind fall back to left and fixed. With
  // false as last argument the row has 11 texts instead of 12.
  const auto row = ColumnRowTexts(t, 1, false);
  ASSERT_EQ(row.size(), 11u);
  EXPECT_EQ(row[3], "固定栏");
  EXPECT_EQ(row[4], "文字");
  EXPECT_EQ(row[5], "居左");
  // A coded column the document always shows cannot be unchecked; a user
  // column always can.
  EXPECT_FALSE(ColumnCheckAllowed(t, 1));
  EXPECT_TRUE(ColumnCheckAllowed(t, 2));
  EXPECT_TRUE(ColumnCheckAllowed(f, 1));
}

TEST(TemplateDesign, ColumnRecordsTheDialogBuilds) {
  // An untouched definition kept beside the edited one: the width limit of a coded column comes
  // from its default record and not from its present one.
  const CVyFormDef defaults = ThreeColumns(1);
  struct Case {
    const char* what;
    int index;
    bool add;
    VyColumnInput in;
    std::string message;
    std::string descriptor;  // of the record at the new position
    int type;
  };
  // Builds a valid input for position 2 and lets a row change what it is about, so a refusal can
  // be traced to that change.
  auto input = [](auto&& change) {
    VyColumnInput in = NewColumnInput(2);
    in.title = "新栏";
    in.formula = "#c2*2";
    change(in);
    return in;
  };
  // In the digit pair of the descriptor the total comes first and the kind second: kindChoice 0 is
  // stored as 1 and kindChoice 1 as 2, hence 11 and 22. Scale choice 10 is stored as exponent 4.
  // Four records allow a new one at positions 1 to 5, so 6 is refused. Width 13 is too much for a
  // coded column whose default is 12, while a new column is refused at 61.
  const std::vector<Case> cases = {
      {"formula column, horizontal total becomes vertical", 1, true, input([](VyColumnInput& i) { i.total = 2; }),
       "", "新栏/NUMBER/RIGHT/11/0/#c2*2", 100},
      {"computed column keeps horizontal total", 1, true,
       input([](VyColumnInput& i) { i.total = 2, i.kindChoice = 1; }), "", "新栏/NUMBER/RIGHT/22/0/#c2*2", 100},
      {"text column has no total", 1, true,
       input([](VyColumnInput& i) { i.number = false, i.total = 1, i.align = 0, i.scaleChoice = 10; }), "",
       "新栏/MDBSTRING/LEFT/01/4/#c2*2", 100},
      {"fixed column keeps kind and type", 0, false,
       input([](VyColumnInput& i) { i.position = 1, i.number = true, i.kindChoice = 0, i.formula = "", i.width = 8; }),
       "", "新栏/MDBSTRING/RIGHT/00/0/", 101},
      {"empty title", 1, true, input([](VyColumnInput& i) { i.title = "  "; }), "栏名不能为空，重输！", "", 0},
      {"position", 1, true, input([](VyColumnInput& i) { i.position = 6; }), "栏顺序号超界！", "", 0},
      {"width", 1, true, input([](VyColumnInput& i) { i.width = 61; }), "显示宽度超界！", "", 0},
      {"coded width above default", 1, false, input([](VyColumnInput& i) { i.width = 13; }), "显示宽度超界！", "",
       0},
      {"edit width", 1, true, input([](VyColumnInput& i) { i.editWidth = 0; }), "编辑宽度超界！", "", 0},
      {"less", 1, true, input([](VyColumnInput& i) { i.less = 5; }), "至少保留小数位数不合适！", "", 0},
      {"more below less", 1, true, input([](VyColumnInput& i) { i.less = 3, i.more = 2; }),
       "最多保留小数位数不合适！", "", 0},
      {"kind", 1, true, input([](VyColumnInput& i) { i.kindChoice = -1; }), "未选择栏类型！", "", 0},
      {"scale", 1, true, input([](VyColumnInput& i) { i.scaleChoice = -1; }), "未选择放缩因子！", "", 0},
      {"200 characters", 1, true, input([](VyColumnInput& i) { i.formula = std::string(190, 'x'); }),
       "公式长度超界！", "", 0},
  };
  for (const Case& c : cases) {
    CVyFormDef def = ThreeColumns(1);
    const VyColumnRanges ranges = ColumnRangesOf(def, defaults, c.index, c.add);
    const VyCheckFault f = ApplyColumnInput(def, c.index, c.add, c.in, ranges);
    EXPECT_EQ(f.message, c.message) << c.what;
    // A refused input must not have inserted a record, so the count is still four.
    if (!c.message.empty()) {
      EXPECT_EQ(def.m_Formulas.size(), 4u) << c.what;
      continue;
    }
    EXPECT_EQ(def.m_Formulas.size(), c.add ? 5u : 4u) << c.what;
    // Positions are typed from 1 and count in the finished list, so the record is found at
    // position - 1 after an insertion as well as after a move.
    const CVyFormFormula& r = def.m_Formulas[size_t(c.in.position - 1)];
    EXPECT_EQ(r.sFormula, c.descriptor) << c.what;
    EXPECT_EQ(r.nType, c.type) << c.what;
  }
  // A descriptor of exactly 200 characters is taken.
  CVyFormDef def = ThreeColumns(1);
  // The formula is preceded by 23 bytes: 4 for the two characters of the title and 19 for the
  // type, alignment, digits, scale and separators. 177 more make exactly 200; the row above with
  // 190 came to 213 and was refused.
  VyColumnInput in = input([](VyColumnInput& i) { i.formula = std::string(200 - 23, 'x'); });
  EXPECT_TRUE(ApplyColumnInput(def, 1, true, in, ColumnRangesOf(def, defaults, 1, true)).ok());
  EXPECT_EQ(def.m_Formulas[1].sFormula.size(), 200u);
  // Moving a column to the end shifts the others up.
  def = ThreeColumns(1);
  in = ColumnInputOf(def.m_Formulas[0], 4);
  // Position 4 is the end of the list, as modifying adds no record. The column keeps its type 101
  // in the new place.
  ASSERT_TRUE(ApplyColumnInput(def, 0, false, in, ColumnRangesOf(def, defaults, 0, false)).ok());
  EXPECT_EQ(def.m_Formulas[0].GetTitle(), "电量");
  EXPECT_EQ(def.m_Formulas[3].GetTitle(), "户号");
  EXPECT_EQ(def.m_Formulas[3].nType, 101);
}

TEST(TemplateDesign, NoteChecks) {
  CVyFormDef defaults;
  // The third number packs edit length and place: 1050 is length 10 at 50 percent. The first tells
  // head (0) from tail (1), the second is the row counted from 0, and the fifth marks a system
  // note.
  defaults.m_HeadNotes = {{0, 0, 1050, 0, 1, "单位", ""}, {1, 1, 820, 0, 1, "制表", ""}};
  CVyFormDef base;
  base.m_HeadNotes = {{0, 0, 1050, 0, 1, "单位", ""}, {0, 0, 510, 1, 0, "用户", "x"}};
  struct Case {
    const char* what;
    int index;
    bool add;
    VyNoteInput in;
    std::string message;
    int focus;
  };
  auto note = [](auto&& change) {
    VyNoteInput in;
    in.note = "审核";
    in.words = "张三";
    in.row = 2;
    change(in);
    return in;
  };
  // The base holds a head note in row 0 at 10 percent, which is row 1 as typed. The same place is
  // refused for another head note but free for a tail note, since the two areas are compared
  // apart. Prompts are compared without trailing blanks, and a modified note is not compared with
  // itself.
  const std::vector<Case> cases = {
      {"row", -1, true, note([](VyNoteInput& i) { i.row = 16; }), "显示行次超界！", 1039},
      {"row 0", -1, true, note([](VyNoteInput& i) { i.row = 0; }), "显示行次超界！", 1039},
      {"percent", -1, true, note([](VyNoteInput& i) { i.percent = 101; }), "栏位置超界！", 1041},
      {"edit length when adding", -1, true, note([](VyNoteInput& i) { i.editLength = 11; }), "编辑框长度不合适！",
       1045},
      {"system note above its default", 0, false, NoteInputOf(CVyFormHeadNote(0, 0, 1150, 0, 1, "单位", "")),
       "编辑框长度不合适！", 1045},
      {"prompt", -1, true, note([](VyNoteInput& i) { i.note = "   "; }), "字域提示不能为空，重输！", 1047},
      {"content", -1, true, note([](VyNoteInput& i) { i.words = ""; }), "显示内容不能为空，重输！", 1048},
      {"place of a head note", -1, true, note([](VyNoteInput& i) { i.row = 1, i.percent = 10; }),
       "该字域的位置已存在!", 1042},
      {"place of a head note as a tail note", -1, true,
       note([](VyNoteInput& i) { i.row = 1, i.percent = 10, i.tail = true; }), "", 0},
      {"same prompt", -1, true, note([](VyNoteInput& i) { i.note = "用户 "; }), "该字域提示已存在!", 1047},
      {"modify keeps its own prompt", 1, false, note([](VyNoteInput& i) { i.note = "用户"; }), "", 0},
      {"modify to another's prompt", 1, false, note([](VyNoteInput& i) { i.note = "单位"; }), "该字域提示已存在!",
       1047},
  };
  for (const Case& c : cases) {
    CVyFormDef def = base;
    const VyCheckFault f = ApplyNoteInput(def, c.index, c.add, c.in, NoteRangesOf(def, defaults, c.index, c.add));
    EXPECT_EQ(f.message, c.message) << c.what;
    EXPECT_EQ(f.focus, c.focus) << c.what;
    if (f.ok()) {
      EXPECT_EQ(def.m_HeadNotes.size(), c.add ? 3u : 2u) << c.what;
    }
  }
  // System note: range from 1 to its default's length; an added note is no
  // system note; a prompt is cut to 20 bytes on a character boundary.
  const VyNoteRanges sys = NoteRangesOf(base, defaults, 0, false);
  EXPECT_TRUE(sys.system);
  EXPECT_EQ(sys.editMin, 1);
  // Taken from the default 1050, that is 1050 / 100; length 11 was refused for this note above.
  EXPECT_EQ(sys.editMax, 10);
  CVyFormDef def = base;
  VyNoteInput in = note([](VyNoteInput& i) { i.note = "一二三四五六七八九十壹"; i.percent = 30, i.editLength = 4; });
  ASSERT_TRUE(ApplyNoteInput(def, -1, true, in, NoteRangesOf(def, defaults, -1, true)).ok());
  // Eleven characters of two bytes make 22, so the last one goes. Row 2 is stored as 1, and length
  // 4 at 30 percent as 430.
  EXPECT_EQ(def.m_HeadNotes.back(), CVyFormHeadNote(0, 1, 430, 1, 0, "一二三四五六七八九十", "张三"));
}

TEST(TemplateDesign, ClipboardTextsRoundTrip) {
  CVyFormDef from = ThreeColumns(2);
  from.m_TopWords = {{1, 1, 3, 1, "总栏"}, {1, 2, 1, 2, "户号"}, {2, 2, 3, 2, "电"}};
  // The indexes pick blocks 0 and 2, written as a line of words followed by a line with the four
  // coordinates.
  const std::string blocks = BlocksToText(from, {0, 2});
  EXPECT_EQ(blocks, "总栏\n1,1,3,1\n电\n2,2,3,2\n");
  CVyFormDef to = ThreeColumns(2);
  to.m_TopWords = {{1, 1, 1, 1, "x"}};
  EXPECT_EQ(PasteBlocks(to, blocks), 2);
  // Pasted blocks are appended, so the block that was there stays at index 0.
  ASSERT_EQ(to.m_TopWords.size(), 3u);
  EXPECT_EQ(to.m_TopWords[1], from.m_TopWords[0]);
  EXPECT_EQ(to.m_TopWords[2], from.m_TopWords[2]);
  // The overlap is left to the sheet's check.
  EXPECT_EQ(CheckHeaderBlocks(to, 3), VyBlockFault::Duplicate);

  from.m_HeadNotes = {{0, 0, 1050, 0, 1, "单位", ""}, {1, 2, 820, 1, 0, "制表", "李四"}};
  const std::string notes = NotesToText(from, {0, 1});
  // A note takes seven lines. The empty content still gets its own line, since the reader finds
  // the fields by counting and all that follow would shift without it.
  EXPECT_EQ(notes, "单位\n\n0\n0\n1050\n0\n1\n制表\n李四\n1\n2\n820\n1\n0\n");
  CVyFormDef target;
  EXPECT_EQ(PasteNotes(target, notes), 2);
  EXPECT_EQ(target.m_HeadNotes, from.m_HeadNotes);
  // Five lines are less than one note, so nothing is added and the two notes from before remain.
  EXPECT_EQ(PasteNotes(target, "a\nb\n1\n2\n3\n"), 0);
  EXPECT_EQ(target.m_HeadNotes.size(), 2u);
  EXPECT_EQ(TitleLimit(true), 199u);
  EXPECT_EQ(TitleLimit(false), 200u);
}

// A document of three shown columns (text, NUMBER, text) and a hidden one.
class DesignDoc : public CVyDocData {
 public:
  // The answer of GetColumnVisibility for whichever column is asked about.
  int visibility = 2;
  void DefineForm(CVyFormDef& def) override {
    def.m_sTitle = "设计表";
    def.nTopNum = 1;
  }
  void DefineColumns(CVyFormDef& def) override {
    def.m_Formulas = {{101, 1010, 0, 0, "户名/MDBSTRING/LEFT"},
                      {102, 1212, 0, 2, "电量/NUMBER/RIGHT"},
                      {103, 1010, 0, 0, "备注/MDBSTRING/LEFT"},
                      {4, 1212, 0, 2, "隐藏/NUMBER/RIGHT"}};
    ApplyColumnVisibility(def);
  }
  int GetColumnVisibility(const CVyFormDef&, int) override { return visibility; }
};

class Design : public FormsTest {
 protected:
  // Database, kind and entry have to be set before LoadDocument, and the form is built last, from
  // what was loaded.
  void Open(DesignDoc& doc, int form = 0) {
    doc.m_pDb = &db();
    doc.m_nDocKind = 181;
    doc.m_Entry.nForm = form;
    doc.m_Entry.m_sName = "设计表";
    doc.LoadDocument();
    doc.BuildForm();
  }
  // Print settings and query parameters of the template 0.
  void StoreSettings() {
    CVyPageSet page;
    page.SetDefaults(181, "0");
    // 0 is landscape and differs from the default, so the renumbering test can see that this
    // record was moved and not created anew.
    page.PageCopies = 0;
    page.m_Widths = {10, 12, 10};
    ASSERT_TRUE(page.Save(&db(), 181, "0"));
    CVyCsTab tab;
    // Goes to the local database, unlike the page settings above, so it is outside whatever a
    // transaction on the main one undoes.
    ASSERT_TRUE(tab.ReplaceValueList(VyCs::kQueryParams, 181, 0, {"p1", "p2"}, GetLocalDb()));
  }
  int LocalParams(int form) {
    CVyCsTab tab;
    std::vector<std::string> values;
    return tab.GetValueList(VyCs::kQueryParams, 181, form, values, GetLocalDb());
  }
  // Gives the row counts of one form in the seven tables as a text, so that a before and after
  // comparison covers them together.
  std::string Dump(int form) {
    std::string s;
    for (const char* t : {"VyFormList", "VyFormFormula", "VyFormTopWord", "VyFormHeadNote", "VYPAGESET", "VYFONT",
                          "FIELDWIDTH"}) {
      // The test is case sensitive: tables starting with Vy hold the number in nForm, while
      // VYPAGESET, VYFONT and FIELDWIDTH hold it as text in SFIELDMODE, trimmed here because the
      // column may be padded.
      const bool mode = std::string(t).rfind("Vy", 0) != 0;
      s += vy::Format("%s=%d ", t,
                      Count(vy::Format("SELECT Count(*) FROM %s WHERE nFlag=181 AND %s", t,
                                       mode ? vy::Format("RTrim(SFIELDMODE)='%d'", form).c_str()
                                            : vy::Format("nForm=%d", form).c_str())));
    }
    return s;
  }
};

TEST_F(Design, RenumberingMovesSettingsAndRewritesTheForm) {
  DesignDoc doc;
  Open(doc);
  StoreSettings();
  const std::string before = Dump(0);
  // Edits go into this copy; saving compares it with the document's own definition, which still
  // carries the old number 0 and so tells which rows to replace.
  CVyFormDef work;
  LoadWorkingDefinition(doc, work);
  EXPECT_TRUE(work == doc.m_FormDef);
  // Unchanged: nothing written.
  ASSERT_TRUE(SaveWorkingDefinition(doc, work, GetLocalDb()));
  EXPECT_EQ(Dump(0), before);

  work.nForm = 5;
  work.m_sTitle = "新标题";
  work.m_TopWords = {{1, 1, 3, 1, "全"}};
  EXPECT_FALSE(TemplateNumberInUse(doc, 5, false));
  EXPECT_TRUE(TemplateNumberInUse(doc, 0, false));
  EXPECT_TRUE(TemplateNumberInUse(doc, 5, true));
  ASSERT_TRUE(SaveWorkingDefinition(doc, work, GetLocalDb()));
  EXPECT_EQ(Dump(0), "VyFormList=0 VyFormFormula=0 VyFormTopWord=0 VyFormHeadNote=0 VYPAGESET=0 VYFONT=0 FIELDWIDTH=0 ");
  // The counts under 5 equal the former ones under 0 except for the header, where the three
  // generated blocks gave way to the one set above.
  EXPECT_EQ(Dump(5), StrReplace(before, "VyFormTopWord=3", "VyFormTopWord=1"));
  EXPECT_EQ(GetSqlString(&db(), "SELECT RTrim(sFna) FROM VyFormList WHERE nFlag=181 AND nForm=5"), "新标题");
  CVyPageSet page;
  page.Load(&db(), 181, "5");
  EXPECT_EQ(page.PageCopies, 0);
  EXPECT_EQ(page.m_Widths, (std::vector<int>{10, 12, 10}));
  EXPECT_EQ(LocalParams(5), 2);
  EXPECT_EQ(LocalParams(0), 0);

  // Saving does not touch the open document, which takes over the new number and title here.
  RebuildDocumentForm(doc, 5);
  EXPECT_EQ(doc.m_FormDef.m_sTitle, "新标题");
  EXPECT_EQ(doc.m_FormDef.m_TopWords.size(), 1u);
  EXPECT_FALSE(doc.m_bNewForm);
  EXPECT_EQ(doc.GetRowCount(), 1);
}

TEST_F(Design, FailedRewriteLeavesFormSettingsAndParameters) {
  DesignDoc doc;
  Open(doc);
  StoreSettings();
  const std::string before = Dump(0);
  CVyFormDef work;
  LoadWorkingDefinition(doc, work);
  work.nForm = 5;
  // A prompt too long for sNote: the rewrite fails at its last table.
  work.m_HeadNotes.push_back({1, 0, 10, 1, 0, std::string(30, 'n'), "套打"});
  // Queued before the call, because the failure brings up a message that needs an answer.
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(SaveWorkingDefinition(doc, work, GetLocalDb()));
  EXPECT_EQ(Dump(0), before);
  EXPECT_EQ(Dump(5), "VyFormList=0 VyFormFormula=0 VyFormTopWord=0 VyFormHeadNote=0 VYPAGESET=0 VYFONT=0 FIELDWIDTH=0 ");
  // The rollback of the form does not reach the local database, so these counts show that the
  // parameters stay put when the form cannot be written.
  EXPECT_EQ(LocalParams(0), 2);
  EXPECT_EQ(LocalParams(5), 0);
}

TEST_F(Design, SaveAsTextWritesTheChosenColumns) {
  DesignDoc doc;
  Open(doc);
  // Cells of the shown columns; the hidden fourth column has none. The empty NUMBER cell in the
  // second row comes out as 0 in the text below.
  doc.m_Rows = {{"A", "5", "x"}, {"B", "", "y"}};
  std::string preview, file;
  BuildTextOutput(doc, {true, false, true}, &preview, &file);
  EXPECT_EQ(file, "A\tx\nB\ty\n");
  // The preview ends its lines with CR LF and the file text with LF; WriteTextFile turns the
  // latter into CR LF, as the bytes read back show.
  EXPECT_EQ(preview, "A\tx\r\nB\ty\r\n");
  BuildTextOutput(doc, {true, true, true}, nullptr, &file);
  EXPECT_EQ(file, "A\t5\tx\nB\t0\ty\n");

  const std::string dir = vy::test::TempDir();
  const std::string path = dir + "/新建/文本.txt";
  std::string message;
  // Nothing in this test makes the folder 新建, and WriteTextFile fails on a missing folder further
  // down, so this check has to come first.
  ASSERT_TRUE(CheckTextFilePath(path, &message)) << message;
  EXPECT_EQ(message, "文件名正确！");
  std::string reason;
  ASSERT_TRUE(WriteTextFile(path, file, &reason)) << reason;
  // Binary, so that the line ends are compared as they lie on disk.
  std::ifstream in(vy::NativePath(path), std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "A\t5\tx\r\nB\t0\ty\r\n");
  EXPECT_FALSE(CheckTextFilePath(path, &message));
  EXPECT_EQ(message, "文件名已存在！");
  // Written meanwhile by someone else: kept, and no temporary file is left.
  EXPECT_FALSE(WriteTextFile(path, "other\n", &reason));
  EXPECT_EQ(reason, "文件名已存在！");
  EXPECT_FALSE(WriteTextFile(dir + "/无此目录/a.txt", file, &reason));
  EXPECT_NE(reason.find("不能创建文件"), std::string::npos);
  // One entry means the text itself; a left-over temporary file would make it two.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(vy::NativePath(dir + "/新建"))) (void)e, ++entries;
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(CheckTextFilePath(dir + "/a?.txt", &message));

  // The choice is remembered per kind and template.
  ASSERT_TRUE(StoreTextChoice(doc, {false, true, false}));
  ASSERT_TRUE(StoreTextChoice(doc, {true, false, true}));
  // The second choice replaced the first instead of adding a row.
  EXPECT_EQ(Count("SELECT Count(*) FROM SysCsTab WHERE Cs=1358 AND CsN=181"), 1);
  EXPECT_EQ(LoadTextChoice(doc), (std::vector<bool>{true, false, true}));
  // Lists the chosen columns from 0, with a blank on both sides of a number. Unchosen columns at
  // the end leave no trace in the text, so ParseTextChoice needs the column count as well.
  EXPECT_EQ(TextChoiceOf({true, false, true, false, false, true}), " 0 2 5 ");
  EXPECT_EQ(ParseTextChoice(" 1 3 ", 5), (std::vector<bool>{false, true, false, true, false}));

  // Default folder: the documents folder (home without one), then the last
  // one used.
  setenv("HOME", dir.c_str(), 1);
  EXPECT_EQ(DefaultTextFileName(doc, GetLocalDb()), dir + "/设计表.txt");
  RememberTextFolder(path, GetLocalDb());
  // The folder comes from the remembered path, the file name from the document again.
  EXPECT_EQ(DefaultTextFileName(doc, GetLocalDb()), dir + "/新建/设计表.txt");
}

}  // namespace
