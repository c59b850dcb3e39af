/*
 * Exercises CVyDocData on a small four-column form, then its static text helpers on their own.
 * TestDoc supplies the form through overridden hooks; the fixture's Open sets the kind and form
 * number, loads and builds, and Fill can put rows in after that, since the shown columns fix a
 * row's width. Forms and query parameters go through the fixture's databases, so a second document
 * in the same test sees what the first one stored. Message boxes are answered from a queue that a
 * test fills beforehand.
 */
#include <gtest/gtest.h>

#include "common/StrUtil.h"
#include "common/VyCsTab.h"
#include "forms/FormulaText.h"
#include "forms/VyDocData.h"
#include "tests/forms/FormsFixture.h"

namespace {

// A document whose default form has three fetched columns, a hidden one
// and the computed columns the test gives.
class TestDoc : public CVyDocData {
 public:
  // Appended behind the four fixed columns, so the first of these is definition column 5. Set it
  // before Open.
  std::vector<CVyFormFormula> extra;
  int defineColumns = 0, visibilityAsks = 0;
  // The answer given for each column: 2 keeps the shown or hidden state of the definition, 1 shows
  // the column, 0 hides it.
  int visibility = 2;
  void DefineForm(CVyFormDef& def) override {
    def.m_sTitle = "测试表";
    def.nTopNum = 2;
  }
  void DefineColumns(CVyFormDef& def) override {
    ++defineColumns;
    // A first value of 100 or more marks a shown column, with its code on top: 104 is code 4
    // shown, 3 is code 3 hidden.
    def.m_Formulas = {{101, 1010, 0, 0, "户号/MDBSTRING/MID"},
                      {102, 1212, 0, 2, "电量/NUMBER/RIGHT"},
                      {3, 1212, 0, 2, "隐藏/NUMBER/RIGHT"},
                      {104, 1212, 0, 2, "电价/NUMBER/RIGHT"}};
    for (const auto& f : extra) def.m_Formulas.push_back(f);
    // Has to follow the extra columns, or they would take no part in the visibility rules.
    ApplyColumnVisibility(def);
  }
  int GetColumnVisibility(const CVyFormDef&, int) override {
    ++visibilityAsks;
    return visibility;
  }
  void DefineNotes(CVyFormDef& def) override {
    // The first value puts a note in the head (0) or the tail (1), the second is its row, and the
    // fifth marks a system note. The tail note stands in row 1, so tail row 0 exists but is empty.
    def.m_HeadNotes = {{0, 0, 1050, 0, 1, "单位", ""}, {0, 0, 510, 0, 0, "用户", "x"}, {1, 1, 820, 0, 1, "制表", ""}};
  }
  // Rows and marks are parallel lists, so both are emptied before AddBlankRow extends them. A
  // short row keeps blank cells at its end; one longer than the shown columns would write past its
  // cells.
  void Fill(const std::vector<std::vector<std::string>>& rows) {
    m_Rows.clear();
    m_RowMarks.clear();
    for (const auto& r : rows) {
      AddBlankRow();
      for (size_t i = 0; i < r.size(); ++i) m_Rows.back()[i] = r[i];
    }
  }
};

class DocData : public FormsTest {
 protected:
  void Open(TestDoc& doc, int kind = 181, int form = 0) {
    // Kind and form number select the stored rows, so they must be set before LoadDocument.
    doc.m_nDocKind = kind;
    doc.m_Entry.nForm = form;
    doc.m_Entry.m_sName = "测试表";
    doc.LoadDocument();
    doc.BuildForm();
  }
};

TEST_F(DocData, DefaultFormIsStoredOnFirstOpeningAndLoadedOnTheSecond) {
  TestDoc first;
  Open(first);
  EXPECT_TRUE(first.m_bNewForm);
  EXPECT_EQ(first.defineColumns, 1);
  ASSERT_EQ(first.m_nShowCount, 3);
  // These are positions in the definition: 2 is the hidden column and is skipped.
  EXPECT_EQ(first.m_ShowIndex, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(first.m_ShowWidth, (std::vector<int>{10, 12, 12}));
  EXPECT_EQ(Count("SELECT Count(*) FROM VyFormFormula WHERE nFlag=181 AND nForm=0"), 4);
  EXPECT_EQ(Count("SELECT Count(*) FROM VyFormTopWord WHERE nFlag=181 AND nForm=0"), 3);
  EXPECT_EQ(GetSqlString(&db(), "SELECT RTrim(sWords) FROM VyFormTopWord WHERE nCol1=3"), "电价");
  // The form has two heading rows (nTopNum), and this title spans both.
  EXPECT_EQ(Count("SELECT nRow2 FROM VyFormTopWord WHERE nCol1=3"), 2);
  // Head fields hold the system notes only; the tail has its two rows.
  ASSERT_EQ(first.m_Head.indexes.size(), 1u);
  EXPECT_EQ(first.m_Head.indexes[0], std::vector<int>{0});
  EXPECT_EQ(first.m_Head.marks[0], "0");
  ASSERT_EQ(first.m_Tail.indexes.size(), 2u);
  EXPECT_TRUE(first.m_Tail.indexes[0].empty());

  TestDoc second;
  second.visibility = 1;
  Open(second);
  EXPECT_FALSE(second.m_bNewForm);
  EXPECT_EQ(second.defineColumns, 0);
  // Visibility is asked again for each of the four stored columns, so it is not frozen with the
  // stored form.
  EXPECT_EQ(second.visibilityAsks, 4);
  EXPECT_EQ(second.m_nShowCount, 4);  // visibility 1 shows the stored hidden column
  EXPECT_EQ(second.m_ColType[1], "NUMBER");
  EXPECT_EQ(second.m_ColAlign[0], "MID");
  EXPECT_EQ(second.m_ColEditWidth[1], 12);
  EXPECT_EQ(second.m_ColMaxDec[1], 2);
}

TEST_F(DocData, FormWithoutShownColumnsShowsItsFirstCodelessOrKeptColumn) {
  TestDoc doc;
  doc.visibility = 0;
  doc.extra = {{0, 1010, 0, 0, "公式/NUMBER/RIGHT/11"}};
  CVyFormDef def;
  doc.DefineColumns(def);
  // Every coded column hidden; the formula column (nType 0) comes up.
  EXPECT_EQ(def.m_Formulas[4].nType, 100);
  for (int i = 0; i < 4; ++i) EXPECT_LT(def.m_Formulas[size_t(i)].nType, 100);
  doc.extra.clear();
  doc.DefineColumns(def);
  // DefineColumns built the list anew without the codeless column, so nothing stands in and no
  // column is shown.
  for (const auto& f : def.m_Formulas) EXPECT_LT(f.nType, 100);
}

TEST_F(DocData, RowCountsAndBlankRowMoves) {
  TestDoc doc;
  Open(doc);
  doc.Fill({{"1"}, {"2"}, {"3"}});
  // Taking away more rows than there are leaves one blank row rather than none.
  doc.ChangeRowCount(-5);
  ASSERT_EQ(doc.GetRowCount(), 1);
  EXPECT_EQ(doc.m_Rows[0][0], "");
  EXPECT_EQ(doc.m_RowMarks[0], "000");

  doc.Fill({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}});
  doc.m_RowMarks[4] = "100";
  doc.InsertRows(1, 2, 2);  // rows 3 and 4 go, two blank rows stand at 1
  std::vector<std::string> firsts;
  for (const auto& r : doc.m_Rows) firsts.push_back(r[0]);
  EXPECT_EQ(firsts, (std::vector<std::string>{"a", "", "", "b", "c", "f"}));
  EXPECT_EQ(doc.m_RowMarks.size(), 6u);
  // The mark was set on "e" and went with that row; "c" now stands at 4 with its own marks.
  EXPECT_EQ(doc.m_RowMarks[4], "000");
  doc.InsertRows(5, 0, -1);  // a blank row at 1, then row 4 ("b") goes
  firsts.clear();
  for (const auto& r : doc.m_Rows) firsts.push_back(r[0]);
  EXPECT_EQ(firsts, (std::vector<std::string>{"a", "", "", "", "c", "f"}));
}

TEST_F(DocData, CellsOfTextHeadAndTail) {
  TestDoc doc;
  Open(doc);
  doc.AddBlankRow();
  doc.SetCellText(0, 1, "TEXT", "12.5");
  doc.SetCellText(0, 0, "HEAD", "单位甲");
  // FOOT and TAIL reach the same cell: the text is written under one name and read back under the
  // other.
  doc.SetCellText(1, 0, "FOOT", "张");
  std::string text, type;
  int width = 0, decimals = 0;
  doc.GetCellText(0, 1, "TEXT", text, type, width, decimals);
  EXPECT_EQ(text, "12.5");
  EXPECT_EQ(type, "NUMBER");
  EXPECT_EQ(width, 12);
  EXPECT_EQ(decimals, 2);
  doc.GetCellText(0, 0, "HEAD", text, type, width, decimals);
  EXPECT_EQ(text, "单位甲");
  EXPECT_EQ(type, "STRING");
  // The width matches the hundreds of the note's third value: 1050 gives 10 here, and 820 gives 8
  // in the tail.
  EXPECT_EQ(width, 10);
  doc.GetCellText(1, 0, "TAIL", text, type, width, decimals);
  EXPECT_EQ(text, "张");
  EXPECT_EQ(width, 8);
  EXPECT_EQ(doc.FindColumn(104), 2);
  EXPECT_EQ(doc.FindColumn(3), -1);
  int first = 0;
  std::vector<int> found;
  // A run needs neighbouring shown columns. Codes 2 and 4 stand at 1 and 2, as the hidden code 3
  // does not count; codes 1 and 4 stand at 0 and 2, so that search fails although found still ends
  // up with both codes.
  EXPECT_TRUE(doc.FindColumnRun(nullptr, &first, found, {2, 4}));
  EXPECT_EQ(first, 1);
  found.clear();
  EXPECT_FALSE(doc.FindColumnRun(nullptr, &first, found, {1, 4}));
  EXPECT_EQ(found, (std::vector<int>{1, 4}));
}

TEST_F(DocData, TitleIsCutOnACharacterBoundary) {
  const std::string ascii31(31, 'a');
  // Titles of up to 30 bytes stay whole; longer ones keep at most 28 bytes before the dots, and 27
  // where the 28th would split a character.
  EXPECT_EQ(CVyDocData::TitleOf(ascii31), std::string(28, 'a') + "...");
  // 27 bytes then two characters: 31 bytes, the 28th byte a lead byte.
  const std::string mixed = std::string(27, 'a') + "电费";
  EXPECT_EQ(CVyDocData::TitleOf(mixed), std::string(27, 'a') + "...");
  EXPECT_EQ(CVyDocData::TitleOf(std::string(30, 'b')), std::string(30, 'b'));
}

TEST_F(DocData, QueryParametersOutliveTheDocument) {
  std::vector<std::string> params;
  {
    TestDoc doc;
    doc.m_pQueryParams = &params;
    Open(doc, 181, 2);
    // Filled after Open, because loading writes through m_pQueryParams; the second document below
    // shows it by losing "old".
    params = {"20260101", "101"};
    doc.StoreQueryParams();
  }
  std::vector<std::string> again{"old"};
  TestDoc doc;
  doc.m_pQueryParams = &again;
  Open(doc, 181, 2);
  EXPECT_EQ(again, (std::vector<std::string>{"20260101", "101"}));
  CVyCsTab tab;
  std::vector<std::string> stored;
  // The list is kept in the local settings database, not the year database, under kind and form
  // number.
  tab.GetValueList(9000, 181, 2, stored, &app_->m_localDb);
  EXPECT_EQ(stored.size(), 2u);
}

TEST_F(DocData, SaveModifiedAsksOnlyAnEditableChangedDocument) {
  struct EditDoc : TestDoc {
    bool changed = true, saveOk = true;
    int saves = 0;
    bool IsReadOnly() override { return false; }
    bool CheckBeforeSave(std::string& prompt) override {
      // With the prompt left empty, SaveModified asks its standard question, checked below.
      prompt.clear();
      return changed;
    }
    bool SaveData(bool) override {
      ++saves;
      return saveOk;
    }
  } doc;
  // False means the caller must not go on: after Cancel, or after Yes with a failed save. No gives
  // true without saving.
  Messages().Push(Ans::Cancel);
  EXPECT_FALSE(doc.SaveModified());
  EXPECT_EQ(Messages().Texts().back(), "当前文档已发生了变化，存盘吗？");
  Messages().Push(Ans::No);
  EXPECT_TRUE(doc.SaveModified());
  doc.saveOk = false;
  Messages().Push(Ans::Yes);
  EXPECT_FALSE(doc.SaveModified());
  // Of the three answers, Yes alone reached SaveData.
  EXPECT_EQ(doc.saves, 1);
  doc.changed = false;
  EXPECT_TRUE(doc.SaveModified());
  TestDoc readOnly;
  EXPECT_TRUE(readOnly.SaveModified());
}

// --- Column formulas and scaling ---------------------------------------------------

TEST(ColumnRanges, ExpandToSums) {
  EXPECT_EQ(CVyDocData::ExpandColumnRanges("#c2:4"), "(#c2+#c3+#c4)");
  // A range running backwards shrinks to its first column.
  EXPECT_EQ(CVyDocData::ExpandColumnRanges("#c4:2"), "(#c2)");
  EXPECT_EQ(CVyDocData::ExpandColumnRanges("#c1:2*2+#c10:11"), "(#c1+#c2)*2+(#c10+#c11)");
  EXPECT_EQ(CVyDocData::ExpandColumnRanges("\"a:b\""), "\"a:b\"");
  EXPECT_EQ(CVyDocData::ExpandColumnRanges("#c1"), "#c1");
}

TEST(FormulaText, CommentsNotesAndOrderPrefix) {
  std::string t = "2: #c1 + 1 // note\n+ \"//x\" /* a */ {b}";
  EXPECT_TRUE(vy::forms::StripLineComments(t));
  EXPECT_TRUE(vy::forms::StripBlockComments(t, 0));
  EXPECT_TRUE(vy::forms::StripBlockComments(t, 1));
  // Takes the leading "2:" off the text and returns 2. In "#c1:3" the colon belongs to a range, so
  // the text stays whole and the result is 0.
  EXPECT_EQ(vy::forms::ReadCaseNumber(t), 2);
  EXPECT_EQ(t, " #c1 + 1 \n+ \"//x\"  ");
  std::string open = "\"abc // x";
  EXPECT_FALSE(vy::forms::StripLineComments(open));
  std::string none = "#c1:3";
  EXPECT_EQ(vy::forms::ReadCaseNumber(none), 0);
  EXPECT_EQ(none, "#c1:3");
}

TEST_F(DocData, ComputedColumnsRunInTheirOrderWithRangesAndColumnReferences) {
  TestDoc doc;
  // Shown: 1 户号, 2 电量, 3 电价, 4 total (order 2), 5 double (order 1),
  // 6 a text built from @04's formula.
  doc.extra = {{100, 1212, 0, 2, "合计/NUMBER/RIGHT/12/0/2:#c2:3+#c5"},
               {100, 1212, 0, 2, "倍/NUMBER/RIGHT/12/0/1:#c2*2"},
               {100, 1010, 0, 0, "说明/STRING/LEFT/02/0/\"x\"+\"y\""},
               {100, 1212, 0, 2, "引用/NUMBER/RIGHT/12/0/@07+1"}};
  Open(doc);
  ASSERT_EQ(doc.m_nShowCount, 7);
  // @07 is the formula of the 7th definition column (说明's stands 7th).
  EXPECT_EQ(doc.m_ColFormula[7], "\"x\"+\"y\"+1");
  doc.Fill({{"0001", "1,000", "0.5", "", "", "", ""}, {"0002", "abc", "2", "9", "9", "", ""}});
  // Indexed by definition position, which counts the hidden column; the result lands in shown cell
  // 6. A bare reference copies the text, so "0001" keeps its zeros.
  doc.m_ColFormula[7] = "#c1";
  // Order 1 runs first: "1,000" loses its comma and doubles to 2000. Order 2 then adds columns 2,
  // 3 and 5: 1000 + 0.5 + 2000 = 3000.5.
  doc.CalcFormulas();
  EXPECT_EQ(doc.m_Rows[0][4], "2000");
  // The total saw the new double (2000), not the fetched empty cell.
  EXPECT_EQ(doc.m_Rows[0][3].substr(0, 6), "3000.5");
  EXPECT_EQ(doc.m_Rows[0][5], "xy");
  EXPECT_EQ(doc.m_Rows[0][6], "0001");
  // A number cell that is no number fails its formulas: empty cells.
  EXPECT_EQ(doc.m_Rows[1][4], "");
  // A formula that fails on a cell's data is silent, unlike one with broken syntax.
  EXPECT_TRUE(Messages().Shown().empty());
}

TEST_F(DocData, FormulaWithOpenQuoteIsReportedAndNothingIsComputed) {
  TestDoc doc;
  doc.extra = {{100, 1212, 0, 2, "坏/NUMBER/RIGHT/12/0/\"abc"}};
  Open(doc);
  doc.Fill({{"1", "2", "3", "keep"}});
  // The formula error opens a message box, which takes this answer. The later run without rows has
  // none queued.
  Messages().Push(Ans::Ok);
  doc.CalcFormulas();
  EXPECT_EQ(Messages().Texts().back(), "栏公式：“\"abc”出错！");
  EXPECT_EQ(doc.m_Rows[0][3], "keep");
  // Without rows nothing is asked at all.
  doc.m_Rows.clear();
  doc.m_RowMarks.clear();
  doc.CalcFormulas();
}

TEST_F(DocData, NumberColumnsAreScaledAndRounded) {
  TestDoc doc;
  doc.extra = {{100, 1212, 0, 2, "万元/NUMBER/RIGHT/10/-2"}};
  Open(doc);
  doc.Fill({{"甲", "1,234.567", "", "1,234"}, {"乙", "x", "3", "1,500"}});
  EXPECT_EQ(doc.ScaleNumberColumns(), 4);
  EXPECT_EQ(doc.m_Rows[0][0], "甲");
  EXPECT_EQ(doc.m_Rows[0][1], "1234.57");
  EXPECT_EQ(doc.m_Rows[0][2], "0");
  // The descriptor's scale of -2 divides by 100: 1234 becomes 12.34, and 1500 becomes 15 without
  // trailing zeros. Columns with scale 0 are just rounded and lose their commas.
  EXPECT_EQ(doc.m_Rows[0][3], "12.34");
  EXPECT_EQ(doc.m_Rows[1][1], "0");
  EXPECT_EQ(doc.m_Rows[1][3], "15");
}

}  // namespace

namespace {

// The quick way for plain numbers gives what the number formatting gives.
TEST(ScaleCell, PlainNumbersAsTheFormattingWritesThem) {
  // Covers signs, leading and trailing zeros, bare points, commas, non-numbers, more digits than a
  // double holds, and the rounding of 5.005.
  const char* cells[] = {"0",      "00",     "-0",     "0.00",   "-0.50",  "12",     "0012.50", "1234.5",
                         "1234.56", "1234.567", "-7.10", "100",    "1.",     ".5",     "1,234",   "abc",
                         "",        "99999999999999.99", "123456789012345678", "5.005"};
  for (const char* c : cells)
    for (int maxDec : {0, 2, 3}) {
      const std::string cell = c;
      // The reference takes the long way through a double. Commas go before the conversion and
      // again after the formatting, and an empty result counts as "0".
      std::string reference = NumToStr(StrToDouble(StrReplace(cell, ",", "")), 0, 0, maxDec);
      reference = StrReplace(reference, ",", "");
      if (reference.empty()) reference = "0";
      EXPECT_EQ(CVyDocData::ScaleCellText(cell, 0, maxDec), reference) << c << " " << maxDec;
    }
}

}  // namespace
