// The four parts of a cell text: mother-table text, fetch formula, audit
// formula and sub-table value, joined by 0x01.
#include <gtest/gtest.h>

#include "tests/report/window/DocTestSupport.h"

namespace {

TEST(CellStore, SettingOnePart) {
  struct Case {
    std::string text, value;
    int part;
    std::string want;
  } cases[] = {
      {"abc", "", 3, "abc\x01\x01\x01"},
      {",", "5", 3, ",\x01\x01\x01" "5"},  // a comma alone is blank
      {"a", "5", 3, "a\x01\x01\x01"},      // a mother text carries no value
      {"", "v", 3, "\x01\x01\x01v"},
      {"\x01" "f\x01" "a\x01v", "new", 0, "new\x01" "f\x01" "a\x01v"},
      {"x\x01" "f\x01" "a\x01v", "new", 0, "new\x01" "f\x01" "a"},  // the value goes with a text
      {"t", "\x1bG" "f", 1, "t\x01" "f"},                          // formulas carry no codes
      {"t\x01" "f\x01" "a", "b", 2, "t\x01" "f\x01" "b"},
      {"\x1bGt\x01" "f", "\x1bHu", 0, "\x1bHu\x01" "f"},           // the text keeps its codes
  };
  CVybbDoc doc;
  for (const Case& c : cases) {
    std::string t = c.text;
    doc.SetCellPart(t, c.value, c.part);
    EXPECT_EQ(t, c.want) << c.text << " / " << c.value << " / " << c.part;
  }
}

TEST(CellStore, ReadingParts) {
  CVybbDoc doc;
  struct Case {
    std::string text;
    int part;
    bool keep;
    std::string want;
  } cases[] = {
      {"\x1bGt\x01" "f", 1, true, "\x1bG" "f"}, {"\x1bGt\x01" "f", 1, false, "f"},
      {"\x1bGt", 1, true, "\x1bGt"},            {"\x1bGt", 2, false, "t"},
      {"\x1bGt\x01\x01\x01v", 3, false, "v"},   {"\x1bGt", 0, false, "t"},
  };
  for (const Case& c : cases) EXPECT_EQ(doc.GetPartForEditState(c.text, c.part, c.keep), c.want) << c.text;
  EXPECT_EQ(doc.GetPartPlain("\x1bGt\x01" "f", 2), "");
  EXPECT_EQ(doc.GetPartPlain("\x1bGt\x01" "f", 0), "t");

  doc.m_data = vy::test::Blank(2, 2);
  doc.m_data.arCellText = {"\x1bP20\x1c" "3.14159\x01=A2\x01>0", "abc", "7", "\x1bGt\x01=B1"};
  EXPECT_EQ(doc.GetCellPart(0, 0, 2), "\x1bP20\x1c>0");
  EXPECT_EQ(doc.GetCellShownText(0, 0, true, true), "\x1bP20\x1c" "3.14");
  EXPECT_EQ(doc.GetCellShownText(0, 0, false, true), "3.14");
  EXPECT_EQ(doc.GetCellShownText(1, 0, false, true), "abc");
  doc.m_data.arNumFmt[2] = {-1, 0};  // a text cell
  EXPECT_EQ(doc.GetCellShownText(0, 1, false, true), "7");
  doc.m_data.arNumFmt[2] = {0, 3};
  EXPECT_EQ(doc.GetCellShownText(0, 1, false, true), "7");
  doc.m_nEditPart = 1;
  EXPECT_EQ(doc.GetCellShownText(1, 1, true, false), "\x1bG=B1");
  EXPECT_EQ(doc.GetCellShownText(1, 0, true, false), "abc");

  std::vector<std::string> parts;
  doc.GetCellParts(parts, 1);
  EXPECT_EQ(parts, (std::vector<std::string>{"=A2", "", "", "=B1"}));
  doc.SetCellParts({"x", "y", "z", "w"}, 0);
  EXPECT_EQ(doc.m_data.arCellText[0], "\x1bP20\x1cx\x01=A2\x01>0");
  EXPECT_EQ(doc.m_data.arCellText[3], "\x1bGw\x01=B1");
  doc.SetCellParts({"too", "few"}, 0);
  EXPECT_EQ(doc.m_data.arCellText[1], "y");
}

TEST(CellStore, DrawInfoOfACell) {
  CVybbDoc doc;
  doc.m_data = vy::test::Blank(2, 2);
  auto& n = doc.m_data.arNodeLine;  // 3 x 3 nodes
  n[1 + 1 * 3] = {2, 3};            // left and top of cell (1, 1)
  n[2 + 1 * 3] = {0, 9};            // right of cell (1, 1)
  n[1 + 2 * 3] = {9, 2};            // bottom of cell (1, 1)
  doc.m_data.arNodeColor[2 + 1 * 3] = {0xFF, 0};
  doc.m_data.arBkColor[3] = 0x123456;
  doc.m_data.arAlign[3] = {6, 4};
  const VyCellDrawInfo info = doc.GetCellDrawInfo(1, 1);
  EXPECT_EQ(info.line, (std::array<int, 4>{2, 3, 0, 2}));
  EXPECT_EQ(info.color[2], 0xFFu);
  EXPECT_EQ(info.back, 0x123456u);
  EXPECT_EQ(info.align, VyIntPair(6, 4));
}

TEST(CellStore, FormatOfTheSelection) {
  CVybbDoc doc;
  doc.m_data = vy::test::Blank(2, 1);
  doc.m_data.arCellText = {"a\x1bGb", "c"};
  VyTextFormat f;
  std::string set;
  doc.m_data.nSelMode = 1;  // characters 0 to 2 of the first cell: bold changes
  doc.m_data.nCharAnchor = 0;
  doc.m_data.nCharEnd = 2;
  doc.GetSelectionFormat(f, set);
  EXPECT_EQ(f.font.weight, 400);
  EXPECT_EQ(set, "\x1bG");
  doc.m_data.nCharAnchor = 1;  // only the bold b
  doc.GetSelectionFormat(f, set);
  EXPECT_EQ(f.font.weight, 700);
  EXPECT_EQ(set, "");
  doc.m_data.nSelMode = 2;  // both cells
  doc.m_data.rectSel = {1, 0, 0, 0};
  doc.GetSelectionFormat(f, set);
  EXPECT_EQ(f.font.weight, 400);
  EXPECT_EQ(set, "\x1bG");
  doc.m_data.nSelMode = 0;
  doc.GetSelectionFormat(f, set);
  EXPECT_EQ(set, "");
}

// A mother-table text is the template's: a sub table can hold no value
// there, and the message pane says so; before that it says what the
// greyed commands wait for.
TEST(CellStore, WhereASubTableValueGoesAndWhatTheMessagePaneSays) {
  struct Case {
    int cols, rows;
    bool sub, inDb;
    int part;
    std::string cell;  // the current cell's text
    bool refused;
    std::string hint;  // a piece of the hint; empty: no hint
  } cases[] = {
      {0, 0, false, false, 0, "", false, "增加行、栏"},
      {2, 2, false, false, 0, "项目", false, "*.BSJ"},
      {2, 2, false, true, 0, "项目", false, "月子表"},
      {2, 2, true, false, 3, "12", true, "母表正文"},
      {2, 2, true, false, 3, "\x1bG,\x01\x01\x01" "5", false, ""},  // a comma alone is blank
      {2, 2, true, false, 3, "", false, ""},
      {2, 2, true, false, 0, "12", false, ""},  // the mother text is edited as such
  };
  for (const Case& c : cases) {
    CVybbDoc doc;
    doc.m_data = vy::test::Blank(c.cols, c.rows);
    if (!doc.m_data.arCellText.empty()) doc.m_data.arCellText[0] = c.cell;
    doc.m_bSubTable = c.sub;
    doc.m_bInDb = c.inDb;
    doc.m_nEditPart = c.part;
    EXPECT_EQ(doc.RefusesSubValue(0, 0), c.refused) << c.cell;
    const std::string hint = doc.StatusHint();
    if (c.hint.empty())
      EXPECT_EQ(hint, "") << c.cell;
    else
      EXPECT_NE(hint.find(c.hint), std::string::npos) << c.cell << " / " << c.part;
  }
}

}  // namespace
