// The format commands' rules on sheets in memory: the dialog forms' checks,
// spins and previews, the presets, and the sheet changes with their steps.
#include <gtest/gtest.h>

#include "report/window/VybbFormatOps.h"
#include "tests/report/window/DocTestSupport.h"

namespace {

using vy::test::Blank;
using vy::test::Cell;

struct FormatOps : testing::Test {
  CVybbDoc doc;
  void Sheet(int cols, int rows) {
    doc.m_data = Blank(cols, rows);
    for (int i = 0; i < cols * rows; ++i) doc.m_data.arCellText[size_t(i)] = vy::Format("t%d", i);
    doc.m_sMotherPath = "/x.QVT";
  }
  void Select(int c1, int r1, int c2, int r2) {
    doc.m_data.nSelMode = 2;
    doc.m_data.rectSel = {c1, r1, c2, r2};
    doc.m_data.nCurCol = c1, doc.m_data.nCurRow = r1;
  }
};

TEST(RowColForm, ChecksInOrderWithTheirMessagesAndBoxes) {
  struct Case {
    bool insert;
    int rows, cols;
    std::array<const char*, 4> texts;  // start row, start column, rows, columns
    int box;
    const char* message;
  } cases[] = {
      {true, 10, 5, {"11", "F", "0", "0"}, -1, ""},  // one past the end appends
      {true, 10, 5, {"12", "A", "0", "0"}, 0, "开始行不合理！"},
      {true, 10, 5, {"", "A", "0", "0"}, 0, "开始行不合理！"},
      {true, 10, 5, {"1", "G", "0", "0"}, 1, "开始栏不合理！"},
      {true, 10, 5, {"1", "", "0", "0"}, 1, "开始栏不合理！"},
      {true, 10, 5, {"1", "c", "890", "55"}, -1, ""},  // lower case reads as the letters
      {true, 10, 5, {"1", "A", "891", "0"}, 2, "企图增加的行数太多！"},
      {true, 10, 5, {"1", "A", "0", "56"}, 3, "企图增加的栏数太多！"},
      {true, 10, 5, {"99", "Z", "9999", "99"}, 0, "开始行不合理！"},  // the first failure only
      {false, 10, 5, {"4", "C", "7", "3"}, -1, ""},
      {false, 10, 5, {"4", "C", "8", "0"}, 2, "企图删除的行数太多！"},
      {false, 10, 5, {"4", "C", "0", "4"}, 3, "企图删除的栏数太多！"},
      {false, 10, 5, {"4", "C", "-1", "0"}, 2, "企图删除的行数太多！"},
      {true, 0, 0, {"1", "A", "5", "3"}, -1, ""},  // an empty sheet
  };
  for (const Case& c : cases) {
    CVybbRowColForm f(c.insert, c.rows, c.cols, 0, 0);
    for (size_t i = 0; i < 4; ++i) f.m_text[i] = c.texts[i];
    std::string message;
    EXPECT_EQ(f.Validate(message), c.box) << c.texts[0] << " " << c.texts[1] << " " << c.texts[2];
    EXPECT_EQ(message, c.message) << c.texts[0] << " " << c.texts[1];
  }
}

TEST(RowColForm, OpensAtTheCurrentCellAndSpinsWithinTheLimits) {
  CVybbRowColForm f(true, 10, 5, 3, 27);
  EXPECT_EQ(f.m_text, (std::array<std::string, 4>{"4", "AB", "0", "0"}));
  EXPECT_EQ(f.RowLabel() + f.ColLabel(), "行处开始增加栏处开始增加");
  EXPECT_EQ(CVybbRowColForm(false, 1, 1, 0, 0).RowLabel(), "行处开始删除");
  struct Case {
    int box;
    const char* from;
    bool up;
    const char* to;  // nullptr: a beep, unchanged
  } cases[] = {
      {0, "9", true, "10"}, {0, "10", true, nullptr}, {0, "1", false, nullptr}, {0, "2", false, "1"},
      {1, "D", true, "E"},  {1, "E", true, nullptr},  {1, "A", false, nullptr}, {1, "", true, "A"},
      {2, "889", true, "890"}, {2, "890", true, nullptr}, {2, "0", false, nullptr},
      {3, "54", true, "55"}, {3, "55", true, nullptr},
  };
  for (const Case& c : cases) {
    // The counts' limits are the same in delete mode.
    for (bool insert : {true, false}) {
      CVybbRowColForm g(insert, 10, 5, 0, 0);
      g.m_text[size_t(c.box)] = c.from;
      EXPECT_EQ(g.Spin(c.box, c.up), c.to != nullptr) << c.box << c.from;
      EXPECT_EQ(g.m_text[size_t(c.box)], c.to ? c.to : c.from) << c.box << c.from;
    }
  }
}

TEST_F(FormatOps, RowsAndColumnsKeepTheSheetForUndo) {
  // An empty sheet takes 5 rows and 3 columns with the default sizes.
  doc.m_data = Blank(0, 0);
  EXPECT_TRUE(CanInsertRowsColumns(doc));
  EXPECT_FALSE(CanFormat(doc));
  CVybbRowColForm f(true, 0, 0, 0, 0);
  f.m_text = {"1", "A", "5", "3"};
  std::string message;
  ASSERT_EQ(f.Validate(message), -1);
  ApplyRowColChange(doc, f);
  EXPECT_EQ(doc.m_data.nRowNum, 5);
  EXPECT_EQ(doc.m_data.nColNum, 3);
  EXPECT_EQ(doc.m_data.arRowHeight, std::vector<int>(5, 70));
  EXPECT_EQ(doc.m_data.arColWidth, std::vector<int>(3, 300));
  ASSERT_EQ(doc.m_undo.size(), 1u);
  EXPECT_EQ(doc.m_undo.back().nKind, CVybbDoc::kRowsCols);
  EXPECT_EQ(doc.m_undo.back().sText, "0 0 3 5 ");
  EXPECT_EQ(doc.m_undoSheets.size(), 1u);
  EXPECT_EQ(doc.m_changes, (std::vector<VyRowColChange>{{0, 0, 3, 5}}));

  // Deleting rows 4 to 6 of ten: negative counts in the step and the list.
  Sheet(2, 10);
  doc.m_undo.clear(), doc.m_undoSheets.clear(), doc.m_changes.clear();
  CVybbRowColForm d(false, 10, 2, 0, 0);
  d.m_text = {"4", "A", "3", "0"};
  ASSERT_EQ(d.Validate(message), -1);
  ApplyRowColChange(doc, d);
  EXPECT_EQ(doc.m_data.nRowNum, 7);
  EXPECT_EQ(doc.m_data.arCellText[Cell(doc, 0, 3)], "t12");
  EXPECT_EQ(doc.m_undo.back().sText, "0 3 0 -3 ");
  EXPECT_EQ(doc.m_changes, (std::vector<VyRowColChange>{{0, 3, 0, -3}}));
  ASSERT_TRUE(vy::test::UndoOrRedo(doc, true));
  EXPECT_EQ(doc.m_data.nRowNum, 10);
  EXPECT_EQ(doc.m_data.arCellText[Cell(doc, 0, 3)], "t6");

  // Counts 0 and 0: the sheet stays, the report counts as changed.
  Sheet(2, 10);
  doc.m_undo.clear(), doc.m_undoSheets.clear(), doc.m_redo.clear(), doc.m_redoSheets.clear(), doc.m_changes.clear();
  EXPECT_FALSE(doc.IsModified());
  CVybbRowColForm z(true, 10, 2, 0, 0);
  ASSERT_EQ(z.Validate(message), -1);
  const CVybbData before = doc.m_data;
  ApplyRowColChange(doc, z);
  EXPECT_EQ(doc.m_data.arCellText, before.arCellText);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.m_undo.size(), 1u);

  // From 900 rows or 60 columns on, nothing can be added.
  doc.m_data = Blank(1, CVybbData::kMaxRows);
  EXPECT_FALSE(CanInsertRowsColumns(doc));
  doc.m_data = Blank(CVybbData::kMaxCols - 1, 1);
  EXPECT_TRUE(CanInsertRowsColumns(doc));
  doc.m_bReadOnly = true;
  EXPECT_FALSE(CanInsertRowsColumns(doc));
}

TEST(AlignForm, OpensFromTheSelectionAndAppliesWhatWasChosen) {
  struct Case {
    int h, v;
    bool fh, fv, several;
    std::vector<int> checked;
    std::vector<int> disabled;
  } cases[] = {
      {1, 2, true, true, false, {1, 10}, {}},
      {6, 4, true, true, false, {6, 11}, {}},
      {7, 0, true, false, false, {7}, {}},
      {3, 1, false, true, false, {9}, {}},
      {0, 0, false, false, true, {}, {4, 5, 6, 7, 11}},
  };
  for (const Case& c : cases) {
    CVybbAlignForm f(c.h, c.v, c.fh, c.fv, c.several);
    std::vector<int> checked, disabled;
    for (int i = 0; i < CVybbAlignForm::kRadios; ++i) {
      if (f.m_checked[size_t(i)]) checked.push_back(i);
      if (!f.Enabled(i)) disabled.push_back(i);
    }
    EXPECT_EQ(checked, c.checked) << c.h << "," << c.v;
    EXPECT_EQ(disabled, c.disabled) << c.h << "," << c.v;
  }
  // Mixed horizontal codes: OK without a choice leaves them alone.
  CVybbAlignForm mixed(2, 1, false, true, false);
  mixed.Click(10);
  mixed.Accept();
  EXPECT_FALSE(mixed.m_fh);
  EXPECT_EQ(mixed.m_v, 2);
  // A click clears its own group only.
  mixed.Click(5);
  mixed.Click(3);
  mixed.Accept();
  EXPECT_TRUE(mixed.m_fh);
  EXPECT_EQ(mixed.m_h, 3);
  EXPECT_TRUE(mixed.m_checked[10]);
  EXPECT_FALSE(mixed.m_checked[5]);
}

TEST_F(FormatOps, AlignmentCommandsRecordOneStepWhenACellChanges) {
  Sheet(4, 4);
  // "居左" on a left-aligned block: nothing, no step.
  Select(0, 0, 2, 1);
  EXPECT_FALSE(ApplyAlignmentCode(doc, 0));
  EXPECT_TRUE(doc.m_undo.empty());
  // On a mixed block: all left, one step.
  doc.m_data.arAlign[Cell(doc, 1, 1)] = {2, 0};
  EXPECT_TRUE(ApplyAlignmentCode(doc, 0));
  EXPECT_EQ(doc.m_data.arAlign[Cell(doc, 1, 1)], VyIntPair(0, 0));
  ASSERT_EQ(doc.m_undo.size(), 1u);
  EXPECT_EQ(doc.m_undo.back().nKind, CVybbDoc::kAlign);
  // "跨栏居中" on 3 x 2 cells: one block across columns 0 to 2 (no rows
  // spanned); undo restores codes and corners.
  EXPECT_TRUE(ApplyAlignmentCode(doc, 6));
  EXPECT_EQ(doc.m_nHAlign, 6);
  for (int r = 0; r <= 1; ++r)
    for (int c = 0; c <= 2; ++c) {
      EXPECT_EQ(doc.m_data.arAlign[Cell(doc, c, r)].first, 6);
      EXPECT_EQ(doc.m_data.arSpanFrom[Cell(doc, c, r)], VyIntPair(0, 0));
      EXPECT_EQ(doc.m_data.arSpanTo[Cell(doc, c, r)], VyIntPair(2, 0));
    }
  ASSERT_TRUE(vy::test::UndoOrRedo(doc, true));
  EXPECT_EQ(doc.m_data.arAlign[Cell(doc, 2, 1)], VyIntPair(0, 0));
  EXPECT_EQ(doc.m_data.arSpanTo[Cell(doc, 1, 1)], VyIntPair(0, 0));
  // "跨行居中" and "跨行靠下": vertical codes 4 and 1 and the state.
  EXPECT_TRUE(ApplyAlignmentCode(doc, 14));
  EXPECT_EQ(doc.m_nVAlign, 4);
  EXPECT_EQ(doc.m_data.arAlign[Cell(doc, 0, 0)].second, 4);
  EXPECT_TRUE(ApplyAlignmentCode(doc, 11));
  EXPECT_EQ(doc.m_data.arAlign[Cell(doc, 1, 0)].second, 1);
  // The dialog's result: only the flagged code is written.
  CVybbAlignForm f(0, 1, false, true, false);
  f.Click(10);
  f.Accept();
  EXPECT_TRUE(ApplyAlignmentCode(doc, -1, &f));
  EXPECT_EQ(doc.m_data.arAlign[Cell(doc, 1, 1)], VyIntPair(0, 2));
  EXPECT_FALSE(ApplyAlignmentCode(doc, -1));  // no dialog, nothing
  EXPECT_FALSE(ApplyAlignmentCode(doc, -2));
}

TEST(NumFmtForm, PreviewLinesOfEachRangeShape) {
  struct Case {
    int f, m;
    std::vector<std::string> lines;
  } cases[] = {
      {2, 2, {"123 --> 123.00", "123.12-->123.12", "123.123-->123.12"}},
      {0, 0, {"123 --> 123", "123.1 --> 123"}},
      {1, 3, {"123 --> 123.0", "123.1-->123.1", "123.12-->123.12", "123.123-->123.123", "123.1234-->123.123"}},
      {1, 2, {"123 --> 123.0", "123.1-->123.1", "123.12-->123.12", "123.123-->123.12"}},
      {0, 2, {"123 --> 123", "123.12-->123.12", "123.123-->123.12"}},
      {6, 6, {"123 --> 123.000000", "123.123456-->123.123456", "123.1234567-->123.123457"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CVybbNumFmtForm(c.f, c.m, true).PreviewLines(), c.lines) << c.f << c.m;
  CVybbNumFmtForm text(-1, 0, true);
  EXPECT_EQ(text.PreviewLines(), std::vector<std::string>{"岱湖帆软件公司"});
}

TEST(NumFmtForm, OpeningSpinsKeepAndType) {
  // A text cell alone: text type, both boxes 0 位小数, spins off.
  CVybbNumFmtForm text(-1, 0, true);
  EXPECT_FALSE(text.m_bNumeric);
  EXPECT_EQ(text.m_fewestText + "|" + text.m_mostText, "0 位小数|0 位小数");
  EXPECT_FALSE(text.SpinsEnabled());
  EXPECT_FALSE(text.m_bKeep);
  int f = 9, m = 9;
  ASSERT_TRUE(text.Accept(f, m));
  EXPECT_EQ(VyIntPair(f, m), VyIntPair(-1, 0));

  // Mixed formats: empty boxes, keep on, spins off; OK gives the current
  // cell's pair for every selected cell.
  CVybbNumFmtForm mixed(2, 4, false);
  EXPECT_EQ(mixed.m_fewestText + mixed.m_mostText, "");
  EXPECT_TRUE(mixed.m_bKeep);
  EXPECT_FALSE(mixed.SpinsEnabled());
  ASSERT_TRUE(mixed.Accept(f, m));
  EXPECT_EQ(VyIntPair(f, m), VyIntPair(2, 4));
  mixed.ToggleKeep();
  EXPECT_TRUE(mixed.SpinsEnabled());
  EXPECT_EQ(mixed.m_fewestText + "|" + mixed.m_mostText, "2 位小数|4 位小数");
  ASSERT_TRUE(mixed.Accept(f, m));
  EXPECT_EQ(VyIntPair(f, m), VyIntPair(2, 4));
  mixed.SetNumeric(false);
  EXPECT_FALSE(mixed.SpinsEnabled());

  // The spins never leave 0 to 6 nor cross.
  struct Step {
    bool most, up, ok;
    int f, m;
  } steps[] = {{false, true, true, 1, 1},  {false, true, false, 1, 1}, {true, false, false, 1, 1},
               {true, true, true, 1, 2},   {false, false, true, 0, 2}, {false, false, false, 0, 2},
               {true, true, true, 0, 3},   {true, true, true, 0, 4},   {true, true, true, 0, 5},
               {true, true, true, 0, 6},   {true, true, false, 0, 6}};
  CVybbNumFmtForm n(0, 1, true);
  for (const Step& s : steps) {
    EXPECT_EQ(n.Spin(s.most, s.up), s.ok);
    EXPECT_EQ(VyIntPair(n.m_f, n.m_m), VyIntPair(s.f, s.m));
  }
  EXPECT_EQ(n.m_mostText, "6 位小数");
}

TEST_F(FormatOps, NumberFormatsOneStepOnlyWhenACellChanges) {
  Sheet(3, 3);
  Select(0, 0, 1, 1);
  EXPECT_FALSE(ApplyNumberFormat(doc, 2, 2));
  EXPECT_TRUE(doc.m_undo.empty());
  EXPECT_TRUE(ApplyNumberFormat(doc, -1, 0));
  EXPECT_EQ(doc.m_data.arNumFmt[Cell(doc, 1, 1)], VyIntPair(-1, 0));
  EXPECT_EQ(doc.m_data.arNumFmt[Cell(doc, 2, 2)], VyIntPair(2, 2));
  ASSERT_EQ(doc.m_undo.size(), 1u);
  EXPECT_EQ(doc.m_undo.back().nKind, CVybbDoc::kNumFmt);
}

TEST(LinePresets, StylesFlagsAndColoursOfEachPreset) {
  struct Case {
    int p;
    int outer;  // -1 kept
    bool outerColours;
    int inner;  // -1 kept
  } cases[] = {{0, 2, true, 1}, {1, 2, true, 0},  {2, 1, true, 1},  {3, 2, true, -1}, {4, 1, true, -1},
               {5, -1, false, 2}, {6, -1, false, 1}, {7, -1, false, 0}, {8, 0, false, 0}};
  for (const Case& c : cases) {
    CVybbDoc::BlockLines s;
    s.style = {3, 3, 3, 3};
    s.inner = 3;
    s.color = {5, 5, 5, 5};
    s.setBack = true;
    ApplyLinePreset(s, c.p);
    EXPECT_FALSE(s.setBack) << c.p;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(s.setStyle[i], c.outer >= 0) << c.p;
      EXPECT_EQ(s.style[i], c.outer >= 0 ? c.outer : 3) << c.p;
      EXPECT_EQ(s.setColor[i], c.outerColours) << c.p;
      EXPECT_EQ(s.color[i], 0u) << c.p;
    }
    EXPECT_EQ(s.setInner, c.inner >= 0) << c.p;
    EXPECT_EQ(s.setInnerColor, c.inner >= 0) << c.p;
    EXPECT_EQ(s.inner, c.inner >= 0 ? c.inner : 3) << c.p;
    EXPECT_EQ(s.innerColor, 0u) << c.p;
  }
}

TEST_F(FormatOps, PresetsOnBlocksAndTheLinesForm) {
  Sheet(4, 4);
  const int w = 5;  // nodes per row
  auto node = [&](int c, int r) { return doc.m_data.arNodeLine[size_t(c + r * w)]; };
  // "框粗网细" on 3 x 3: thick outside, thin inside; one step back.
  Select(0, 0, 2, 2);
  const CVybbData before = doc.m_data;
  ASSERT_TRUE(ApplyLinePresetToSelection(doc, 0));
  EXPECT_EQ(node(0, 1).first, 2);   // left edge going down
  EXPECT_EQ(node(1, 0).second, 2);  // top edge going right
  EXPECT_EQ(node(1, 1).first, 1);
  EXPECT_EQ(node(1, 1).second, 1);
  EXPECT_EQ(doc.m_undo.back().nKind, CVybbDoc::kLines);
  ASSERT_TRUE(vy::test::UndoOrRedo(doc, true));
  EXPECT_EQ(doc.m_data.arNodeLine, before.arNodeLine);
  EXPECT_EQ(doc.m_data.arNodeColor, before.arNodeColor);
  // "网粗" on one cell: no inner lines, no step.
  doc.m_undo.clear();
  doc.m_data.nSelMode = 0;
  EXPECT_FALSE(ApplyLinePresetToSelection(doc, 5));
  EXPECT_TRUE(doc.m_undo.empty());
  // Several rectangles take no lines.
  Select(0, 0, 1, 1);
  doc.m_data.arSelRect = {{3, 3, 3, 3}};
  EXPECT_FALSE(ApplyLinePresetToSelection(doc, 0));
  doc.m_data.arSelRect.clear();

  // The form: top thick everywhere, bottom mixed; keep leaves the bottom.
  Select(0, 0, 2, 2);
  for (int c = 0; c < 3; ++c) doc.m_data.arNodeLine[size_t(c)].second = 2;
  doc.m_data.arNodeLine[size_t(1 + 3 * w)].second = 2;
  CVybbDoc::BlockLines set;
  ASSERT_TRUE(doc.GetBlockLines(set));
  CVybbLineForm form(set);
  EXPECT_EQ(form.m_choice, (std::array<int, 5>{2, CVybbLineForm::kKeep, 1, 1, 1}));
  form.SetKind(4);
  form.SetStyle(0);
  form.SetKind(2);
  EXPECT_EQ(form.PopupColour(false), 0L);
  form.PopupResult(false, true, 0x0000FF);
  EXPECT_EQ(form.PopupColour(true), long(CVybbDoc::kWindowColor));
  form.PopupResult(true, true, 0x00FFFF);
  const CVybbDoc::BlockLines out = form.Results();
  EXPECT_TRUE(out.setStyle[1] && out.style[1] == 2);
  EXPECT_FALSE(out.setStyle[3]);
  EXPECT_TRUE(out.setInner && out.inner == 0);
  EXPECT_EQ(out.color[0], 0x0000FFu);
  ASSERT_TRUE(ApplyLineSet(doc, out));
  EXPECT_EQ(doc.m_data.arNodeLine[size_t(1 + 3 * w)].second, 2);  // the bottom kept as it was
  EXPECT_EQ(doc.m_data.arNodeLine[size_t(0 + 3 * w)].second, 1);
  EXPECT_EQ(node(1, 1).first, 0);
  EXPECT_EQ(doc.m_data.arNodeColor[size_t(0 + 1 * w)].first, 0x0000FF);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(doc.m_data.arBkColor[Cell(doc, c, r)], 0x00FFFFu);
  EXPECT_EQ(doc.m_data.arBkColor[Cell(doc, 3, 3)], CVybbDoc::kWindowColor);
  // The popup's keep: the flag goes, the colour is kept.
  form.PopupResult(true, false, 0);
  EXPECT_FALSE(form.Results().setBack);
  EXPECT_EQ(form.PopupColour(true), -1L);
}

TEST_F(FormatOps, ReportBarListsStylesAndZoom) {
  EXPECT_EQ(ReportFontSizes().size(), 16u);
  EXPECT_EQ(ReportZoomLabels().front(), " 25%");
  EXPECT_EQ(ReportZoomIndex(175), 6);
  EXPECT_EQ(ReportZoomIndex(100), 3);
  EXPECT_EQ(ReportZoomIndex(0), -1);
  EXPECT_EQ(ReportZoomIndex(400), -1);
  Sheet(2, 2);
  EXPECT_FALSE(SetReportZoom(doc, 3));  // already 100
  EXPECT_EQ(doc.m_nChange[8], 0);
  EXPECT_TRUE(SetReportZoom(doc, 1));
  EXPECT_EQ(doc.m_data.nScrFact, 50);
  EXPECT_EQ(doc.m_nChange[8], 1);
  EXPECT_TRUE(doc.m_undo.empty());

  // Bold over a partly bold selection: all bold, then all normal.
  doc.m_data.arCellText[0] = "\x1bGa";
  Select(0, 0, 1, 0);
  VyTextFormat f;
  std::string mixed;
  doc.GetSelectionFormat(f, mixed);
  EXPECT_EQ(ToggleFontStyle(doc, f, mixed, 'G'), "\x1bG");
  EXPECT_EQ(f.font.weight, 700);
  EXPECT_TRUE(doc.ApplyFontToSelection(f, "\x1bG"));
  doc.GetSelectionFormat(f, mixed);
  EXPECT_EQ(UpdateDocFormatState(doc).face, f.font.faceName);
  EXPECT_TRUE(doc.m_bBold);
  EXPECT_EQ(ToggleFontStyle(doc, f, mixed, 'G'), "\x1bH");
  EXPECT_EQ(f.font.weight, 400);
  EXPECT_FALSE(doc.m_bBold);
  // Two faces, a height out of the list: the face box empty, the height as
  // it is (the box then shows nothing).
  doc.m_data.arCellText[0] = "\x1bOArial\x1c\x1bP15\x1cx";
  doc.m_data.arCellText[1] = "\x1bP15\x1cy";
  const VyFormatBarState s = UpdateDocFormatState(doc);
  EXPECT_EQ(s.face, "");
  EXPECT_EQ(s.size, "15");
  EXPECT_FALSE(doc.m_bBold);
  EXPECT_EQ(doc.m_nHAlign, 0);
}

}  // namespace
