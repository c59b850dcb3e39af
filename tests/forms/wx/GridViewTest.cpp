/*
 * Exercises the form grid from key strokes and mouse events down to printed PDF pages, using a
 * small editable meter list whose cell values follow from the row number. The fixture starts a
 * fresh application for each test, and Open activates the one list entry and returns its grid view
 * at a fixed size. Tests then send events to the grid window or call the view directly, and
 * compare cell texts, cursor position, totals or page contents. Two globals choose the number of
 * rows and the view class. They are read while the application starts or the form opens, so they
 * must be set before that.
 */
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/mdi.h>
#include <wx/listctrl.h>
#include <wx/prntbase.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "common/wx/Clipboard.h"
#include "forms/FindHistory.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/SignIn.h"
#include "forms/wx/FormChildFrm.h"
#include "forms/wx/FormDataType.h"
#include "forms/wx/PageSetupDlg.h"
#include "forms/wx/ForthView.h"
#include "controls/wx/VyPrintLayout.h"
#include "forms/wx/VyDoc.h"
#include "forms/wx/VyDocTemplate.h"
#include "forms/wx/VyFindDlg.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "shell/wx/StandInModules.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "tests/support/PdfWords.h"
#include "shell/wx/VyTemplateBox.h"
#include "tests/forms/wx/DialogSteps.h"
#include "tests/forms/wx/FormTestApp.h"
#include "tests/support/TestSupport.h"

namespace {

// Read by CGridTestDoc::Requery, so a test that needs another count sets it before Open. SetUp
// puts it back to 30.
int g_rows = 30;

// A business view that records what the grid reports and refuses column 2.
class CRecordingView : public CForthView {
 public:
  void OnLeaveCell(const std::string& text, int row, int col, const std::string& area) override {
    // Entries read as area, row, column and text: leaving row 1, column 0 with "0001Y" gives "TEXT
    // 1 0 0001Y".
    left.push_back(vy::Format("%s %d %d ", area.c_str(), row, col) + text);
  }
  void OnEnterCell(int row, int col, const std::string& area) override {
    entered.push_back(vy::Format("%s %d %d", area.c_str(), row, col));
  }
  bool CanEditCell(int row, int col, const std::string& area) override {
    (void)row, (void)area;
    // Column 2 is the charge. Typing and deleting are both tested against this refusal.
    return col != 2;
  }
  std::vector<std::string> left, entered;
  wxDECLARE_DYNAMIC_CLASS(CRecordingView);
};
wxIMPLEMENT_DYNAMIC_CLASS(CRecordingView, CForthView);
// Null stands for the plain CForthView. CGridModule::Initialize reads this while the application
// starts, so a change made inside a test body comes too late.
wxClassInfo* g_viewClass = nullptr;

// A meter list: number, energy and charge, two header rows, a page-number
// note in the head and the operator in the tail; editable.
class CGridTestDoc : public CVyDoc {
 public:
  void DefineForm(CVyFormDef& def) override {
    def.m_sTitle = "电费明细表";
    def.nTopNum = 2;
    def.bPageSum = false;
  }
  void DefineColumns(CVyFormDef& def) override {
    def.m_Formulas = {{101, 1010, 0, 0, "户号/MDBSTRING/LEFT"},
                      {102, 1212, 0, 2, "电量/NUMBER/RIGHT"},
                      {103, 1212, 2, 2, "电费/NUMBER/RIGHT"}};
    ApplyColumnVisibility(def);
  }
  void DefineNotes(CVyFormDef& def) override {
    // The "抄表员" note is the one that becomes a cell to type into in the head; the other two print
    // a page number and the operator.
    def.m_HeadNotes = {{0, 0, 70, 1, 0, "页码", ""}, {1, 0, 10, 1, 0, "操作员", ""}, {0, 0, 830, 0, 1, "抄表员", ""}};
  }
  void DefineTopWords(CVyFormDef& def) override {
    // The four numbers are first column, first row, last column and last row, counted from 1. "户号"
    // thus covers both header rows of column 1, and "本月" lies across columns 2 and 3 above their
    // own heads.
    def.m_TopWords = {{1, 1, 1, 2, "户号"}, {2, 1, 3, 1, "本月"}, {2, 2, 2, 2, "电量"}, {3, 2, 3, 2, "电\\费"}};
  }
  bool IsReadOnly() override { return false; }
  void Requery() override {
    for (int i = 0; i < g_rows; ++i) {
      AddBlankRow();
      // Row 3 becomes "0003", "3", "4.5" and row 29 becomes "0029", "29", "43.5". The expected
      // texts and totals in the tests rest on this pattern.
      m_Rows.back() = {vy::Format("%04d", i), vy::Format("%d", i), vy::Format("%.1f", i * 1.5)};
    }
  }
  wxDECLARE_DYNAMIC_CLASS(CGridTestDoc);
};
wxIMPLEMENT_DYNAMIC_CLASS(CGridTestDoc, CVyDoc);

class CGridModule : public CFormDataType {
 public:
  void Initialize() override {
    m_nModuleIndex = 12;
    m_nResourceId = 316;
    m_sTabLabel = "表单";
    wxClassInfo* view = g_viewClass ? g_viewClass : CLASSINFO(CForthView);
    auto* t = new CVyDocTemplate(316, CLASSINFO(CGridTestDoc), nullptr, view, 183, true);
    t->AddForm(0, "电费明细表", "电费明细", 1, "0911", 683, 0);
    AddDocTemplate(t);
    CFormDataType::Initialize();
  }
};

using TestApp = formtest::TestApp<CGridModule>;

using formtest::Flush;

// Reads in binary mode, so PDF bytes come through unchanged. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts page objects by their type entry. "/Type /Page" is also the start of "/Type /Pages", the
// page tree node, so twelve characters are compared to leave that one out.
int CountPages(const std::string& pdf) {
  int n = 0;
  for (size_t p = pdf.find("/Type /Page"); p != std::string::npos; p = pdf.find("/Type /Page", p + 1))
    if (pdf.compare(p, 12, "/Type /Pages") != 0) ++n;
  return n;
}

class GridView : public testing::Test {
 protected:
  void SetUp() override {
    // Both globals outlive a test, and some tests raise the row count to 120 or 200, so they are
    // reset here rather than trusted.
    g_rows = 30;
    g_viewClass = nullptr;
    // The view class has to be known before InitInstance, when the test body has not yet run.
    // Hence it is picked by the test's name: rfind with position 0 matches just at the start. A
    // test that needs CRecordingView must begin with "BusinessView".
    if (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()).rfind("BusinessView", 0) == 0)
      g_viewClass = CLASSINFO(CRecordingView);
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    app_ = std::make_unique<TestApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    app_->m_pWindows = windows_.get();
    ASSERT_TRUE(app_->InitInstance());
    Flush();
    module_ = dynamic_cast<CFormDataType*>(app_->GetModule(12));
    ASSERT_TRUE(module_);
    module_->RefreshPage();
    frame()->GetTemplateBox()->SelectModule(4);
    Flush();
  }
  void TearDown() override {
    // The frame is closed and the queued events run while the application still exists; its
    // windows object and the temporary directory are released after ExitInstance.
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    dir_.reset();
    vy::reg::Reload();
  }
  CVyMainFrm* frame() const { return windows_->GetMainFrame(); }
  // Opens the form and gives its grid view.
  CForthView* Open() {
    CVyTemplateList* list = module_->GetTemplateList();
    const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    list->SetItemState(0, both, both);
    wxListEvent e(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    e.SetEventObject(list);
    e.m_itemIndex = 0;
    list->GetEventHandler()->ProcessEvent(e);
    Flush();
    const auto docs = GetVyDocManager()->GetDocumentsVector();
    // Anything but exactly one open document counts as a failure to open, and callers check for
    // null.
    if (docs.size() != 1) return nullptr;
    auto* view = dynamic_cast<CForthView*>(docs[0]->GetFirstView());
    if (view && view->GetGridWindow()) {
      // The size is fixed so that rows per page and column positions do not depend on the window
      // manager. Scroll sizes must be worked out again afterwards, because they follow from the
      // window's size.
      view->GetGridWindow()->GetParent()->SetSize(900, 700);
      view->GetGridWindow()->SetSize(900, 700);
      view->UpdateScrollSizes(true);
      Flush();
    }
    return view;
  }
  // Gives the text of a body cell and drops the type, width and decimals that GetCellText also
  // returns.
  static std::string Cell(CForthView* v, int row, int col) {
    std::string t, type;
    int w = 0, d = 0;
    v->GetCellText(row, col, "TEXT", t, type, w, d);
    return t;
  }
  // Bit 1 of modifiers is Ctrl and bit 2 is Shift, so Key(v, 'Z', 1) is Ctrl+Z. The event is
  // processed before the call returns, and no flush is needed to see its effect.
  static void Key(CForthView* v, int code, int modifiers = 0) {
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.m_keyCode = code;
    e.SetControlDown(modifiers & 1);
    e.SetShiftDown(modifiers & 2);
    e.SetEventObject(v->GetGridWindow());
    v->GetGridWindow()->GetEventHandler()->ProcessEvent(e);
  }
  static void Char(CForthView* v, wchar_t ch) {
    wxKeyEvent e(wxEVT_CHAR);
    // Characters beyond ASCII have no key code of their own and travel in m_uniChar alone, as with
    // input from an input method.
    e.m_keyCode = ch < 128 ? int(ch) : WXK_NONE;
    e.m_uniChar = ch;
    e.SetEventObject(v->GetGridWindow());
    v->GetGridWindow()->GetEventHandler()->ProcessEvent(e);
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<TestApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
  CFormDataType* module_ = nullptr;
};

TEST_F(GridView, OpensInARuledGridLaidOutFromTheForm) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  auto* child = dynamic_cast<CFormChildFrm*>(v->GetFrame());
  ASSERT_TRUE(child);
  EXPECT_EQ(v->GetGridWindow()->GetParent(), child->GetClientArea());
  EXPECT_TRUE(v->m_bEditing);
  EXPECT_EQ(v->m_nTextRows, 30);
  EXPECT_EQ(v->m_Widths, (std::vector<int>{10, 12, 12}));
  EXPECT_EQ(v->m_nFormHeadRows, 2);
  // The expected rows come from the document: nTopNum gives the two header rows.
  EXPECT_EQ(v->m_nFormFootRows, 1);  // summed columns: a totals row
  EXPECT_EQ(v->m_nHeadRows, 1);
  EXPECT_EQ(v->m_nFootRows, 1);
  EXPECT_EQ(v->m_PageSet.m_sFieldMode, "0");
  EXPECT_GT(v->GetRowsPerPage(false), 0);
  // The table stretches to the window: the last boundary near its right.
  const int right = v->GetColumnX(3, false, "TEXT", 0, true);
  // The window was made 900 pixels wide by Open, so a last boundary beyond 800 means the columns
  // were stretched to fill it.
  EXPECT_GT(right, 800);
  EXPECT_EQ(v->GetColumnX(1, false, "FORMFOOT", 0, true), v->GetColumnX(1, false, "TEXT", 0, true));
  EXPECT_EQ(v->GetRowY(0, "TAIL"), v->GetRowY(0, "FOOT"));
  // Drawn once through the window without trouble, and on a bitmap.
  v->GetGridWindow()->Refresh();
  v->GetGridWindow()->Update();
  v->MoveToCell(1, 1, 1, "TEXT");
  v->m_bFocus = true;
  wxBitmap bmp(900, 700);
  {
    // The DC lives in its own block so that the bitmap is no longer selected into it when SaveFile
    // reads the bitmap.
    wxMemoryDC dc(bmp);
    v->PaintScreen(dc);
  }
  if (const char* keep = std::getenv("VY_KEEP_GRID_PNG")) bmp.SaveFile(keep, wxBITMAP_TYPE_PNG);
  // No page setup dialog installed yet: 57605 stays greyed.
  EXPECT_FALSE(v->IsCommandEnabled(ID_FILE_PAGE_SETUP));
}

TEST_F(GridView, TypingChineseDeletingAndUndoStepOverWholeCharacters) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  // The third argument is the caret. Position 4 is the end of "0002", so typing appends.
  ASSERT_TRUE(v->MoveToCell(2, 0, 4, "TEXT"));
  Char(v, L'中');
  EXPECT_EQ(Cell(v, 2, 0), "0002中");
  // The caret counts bytes: four digits and the two bytes of one GBK character make 6.
  EXPECT_EQ(v->m_cur.caret, 6);
  // An extension character with a trail byte below 0x80 (丂 = 81 40).
  Char(v, L'丂');
  EXPECT_EQ(Cell(v, 2, 0), "0002中\x81\x40");
  Char(v, wchar_t(0x1F600));  // no GBK code: refused, never "?"
  EXPECT_EQ(Cell(v, 2, 0), "0002中\x81\x40");
  Key(v, WXK_LEFT);
  // The caret was at 8. One step left passes the two bytes 81 40 together; stopping at 7 would
  // split the character.
  EXPECT_EQ(v->m_cur.caret, 6);
  Key(v, WXK_LEFT);
  EXPECT_EQ(v->m_cur.caret, 4);
  Key(v, WXK_DELETE);  // 删除 at the caret: the whole character
  EXPECT_EQ(Cell(v, 2, 0), "0002\x81\x40");
  Key(v, WXK_END);
  Key(v, WXK_BACK);
  EXPECT_EQ(Cell(v, 2, 0), "0002");
  EXPECT_TRUE(v->m_bModified);
  // Undo walks back through every change; redo forward again.
  Key(v, 'Z', 1);
  // The two undo steps take back the Backspace and then the Delete. The redo that follows repeats
  // the Delete, so "中" disappears again.
  EXPECT_EQ(Cell(v, 2, 0), "0002\x81\x40");
  Key(v, 'Z', 1);
  EXPECT_EQ(Cell(v, 2, 0), "0002中\x81\x40");
  Key(v, 'Y', 1);
  EXPECT_EQ(Cell(v, 2, 0), "0002\x81\x40");
  // A NUMBER cell takes "。" as the decimal point, and refuses letters.
  ASSERT_TRUE(v->MoveToCell(3, 1, 1, "TEXT"));
  Char(v, L'。');
  Char(v, L'5');
  Char(v, L'x');
  EXPECT_EQ(Cell(v, 3, 1), "3.5");
  // Tab and Enter walk the row and on to the next.
  Key(v, WXK_TAB);
  EXPECT_EQ(v->m_cur.col, 2);
  // Column 2 is the last one, so Enter goes on to column 0 of the next row.
  Key(v, WXK_RETURN);
  EXPECT_EQ(v->m_cur.row, 4);
  EXPECT_EQ(v->m_cur.col, 0);
}

TEST_F(GridView, BlocksCopyPasteAsRowsAndUndoFollowsTheMovedRows) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  // A change in row 5 that undo will later find in row 7.
  ASSERT_TRUE(v->MoveToCell(5, 0, 4, "TEXT"));
  v->TypeText("X");
  EXPECT_EQ(Cell(v, 5, 0), "0005X");
  // Rows 0 and 1, whole.
  v->MoveToCell(1, 0, 0, "TEXT", 0, 0, false);
  // While m_bWholeSelect is set, a move stretches the block from the cell set before it to the new
  // one. Here it runs upwards from row 1, column 0 to row 0, column 2. The flag is cleared again
  // at once, or later moves would go on stretching the block.
  v->m_bWholeSelect = true;
  v->MoveToCell(0, 2, 0, "TEXT");
  v->m_bWholeSelect = false;
  ASSERT_TRUE(v->HasBlock());
  Key(v, 'C', 1);
  std::string clip;
  ASSERT_TRUE(GetClipboardText(clip, kClipboardPlainText));
  // Columns are separated by tabs and each row ends with a newline, the last one too.
  EXPECT_EQ(clip, "0000\t0\t0\n0001\t1\t1.5\n");
  // Pasted at column 0 of row 3: two rows inserted before it.
  v->MoveToCell(3, 0, 0, "TEXT", 0, 0, false);
  Key(v, 'V', 1);
  EXPECT_EQ(v->m_nTextRows, 32);
  EXPECT_EQ(v->GetDoc()->GetRowCount(), 32);
  EXPECT_EQ(Cell(v, 3, 0), "0000");
  EXPECT_EQ(Cell(v, 4, 2), "1.5");
  EXPECT_EQ(Cell(v, 5, 0), "0003");
  // The cursor stays with its row: two rows came in before row 3, so that row is now row 5.
  EXPECT_EQ(v->m_cur.row, 5);
  // Undo writes into the row that moved, not into row 5.
  v->Undo();
  EXPECT_EQ(Cell(v, 7, 0), "0005");
  EXPECT_EQ(Cell(v, 5, 0), "0003");
  v->Redo();
  EXPECT_EQ(Cell(v, 7, 0), "0005X");
  // The same block at column 1 overwrites; what lies beyond the table goes.
  v->MoveToCell(10, 1, 0, "TEXT", 0, 0, false);
  // The clipboard still holds three columns. Starting at column 1, the first two land in columns 1
  // and 2 and the third has no place. Column 0 keeps "0008", which was row 8 before the two rows
  // came in.
  v->Paste();
  EXPECT_EQ(v->m_nTextRows, 32);
  EXPECT_EQ(Cell(v, 10, 1), "0000");
  EXPECT_EQ(Cell(v, 10, 2), "0");
  EXPECT_EQ(Cell(v, 11, 1), "0001");
  EXPECT_EQ(Cell(v, 10, 0), "0008");
  // Deleting the two inserted rows brings the table back; undo still
  // finds its row.
  v->MoveToCell(3, 0, 0, "TEXT", 0, 0, false);
  v->m_bWholeSelect = true;
  v->MoveToCell(4, 2, 0, "TEXT");
  v->m_bWholeSelect = false;
  // The block covers all three columns, so its rows are removed rather than emptied, and 32 rows
  // become 30. The "X" brought back by the redo is in row 5 again.
  Key(v, WXK_DELETE);
  EXPECT_EQ(v->m_nTextRows, 30);
  EXPECT_EQ(Cell(v, 3, 0), "0003");
  EXPECT_EQ(Cell(v, 5, 0), "0005X");
  v->Undo();
  EXPECT_EQ(Cell(v, 5, 0), "0005");
  // Deleting every row leaves one.
  v->SelectRowColumnAll("FORMHEADL", 0, 0);
  v->Delete();
  EXPECT_EQ(v->m_nTextRows, 1);
  // The view and the document must agree on the row count here as well; both keep a single row.
  EXPECT_EQ(v->GetDoc()->GetRowCount(), 1);
  // A single word pastes as one value at the caret.
  ASSERT_TRUE(PutClipboardText("77", kClipboardPlainText));
  v->MoveToCell(0, 1, 0, "TEXT", 0, 0, false);
  v->Paste();
  EXPECT_EQ(Cell(v, 0, 1), "77");
}

TEST_F(GridView, FindWrapsInsideTheBlockAndReplaceKeepsToIt) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  // Stands in for the modal dialog. It fills in the texts the dialog would have stored, by mode,
  // and returns true as if it had been confirmed.
  v->m_findDialog = [](CSecondView& view, bool findOnly) {
    if (findOnly)
      view.m_sFind = "1";
    else
      view.m_sReplaceFind = "00", view.m_sReplaceWith = "AA";
    return true;
  };
  // Block rows 10..12, columns 0..1: "0010" is its first match, found by
  // wrapping from the block's end.
  v->MoveToCell(10, 0, 0, "TEXT", 0, 0, false);
  v->m_bWholeSelect = true;
  v->MoveToCell(12, 1, 0, "TEXT");
  v->m_bWholeSelect = false;
  // The six cells of the block hold 0010, 10, 0011, 11, 0012 and 12, and each contains "1". The
  // search reads row by row, so seven searches in all bring it round to the first cell again.
  Key(v, 'F', 1);
  EXPECT_EQ(v->m_cur.row, 10);
  EXPECT_EQ(v->m_cur.col, 0);
  Key(v, WXK_F3);
  EXPECT_EQ(v->m_cur.row, 10);
  EXPECT_EQ(v->m_cur.col, 1);  // "10"
  Key(v, WXK_F3);
  EXPECT_EQ(v->m_cur.row, 11);
  Key(v, WXK_F3);
  Key(v, WXK_F3);
  Key(v, WXK_F3);
  Key(v, WXK_F3);
  EXPECT_EQ(v->m_cur.row, 10);  // back to the block's first cell
  EXPECT_EQ(v->m_cur.col, 0);
  // Replace over a block of column 0.
  v->MoveToCell(20, 0, 0, "TEXT", 0, 0, false);
  v->m_bWholeSelect = true;
  v->MoveToCell(21, 0, 0, "TEXT");
  v->m_bWholeSelect = false;
  // "00" becomes "AA", so "0020" turns into "AA20". Row 22 also holds "00" but lies outside the
  // block and must not change.
  Key(v, 'H', 1);
  EXPECT_EQ(Cell(v, 20, 0), "AA20");
  EXPECT_EQ(Cell(v, 21, 0), "AA21");
  EXPECT_EQ(Cell(v, 22, 0), "0022");
  // Whole-cell replace changes only equal cells.
  v->m_bWholeCell = true;
  v->m_sReplaceFind = "AA20";
  v->m_sReplaceWith = "Z";
  // The range is given as left column, top row, right column and bottom row: the whole table of 3
  // columns and 30 rows. One cell equals "AA20" exactly, hence the count of 1.
  vygrid::CellRange all{0, 0, 2, 29};
  v->m_findRange = all;
  EXPECT_EQ(v->ReplaceAll(), 1);
  EXPECT_EQ(Cell(v, 20, 0), "Z");
  EXPECT_EQ(Cell(v, 21, 0), "AA21");
}

TEST_F(GridView, FindDialogStoresItsTextsAndHistories) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  v->MoveToCell(4, 0, 0, "TEXT", 0, 0, false);
  {
    vyform::CVyFindDlg dlg(v, true, v->GetGridWindow());
    // The dialog is never shown, so the transfers that wxWidgets makes on opening and on OK are
    // called by hand.
    dlg.TransferDataToWindow();
    EXPECT_EQ(vy::FromWx(dlg.m_find->GetValue()), "0004");  // the current cell's text
    EXPECT_FALSE(dlg.m_replace->IsShown());
    dlg.m_find->SetValue(wxString());
    EXPECT_FALSE(dlg.TransferDataFromWindow());  // empty: stays open
    // A refused input must leave no trace in the history either.
    EXPECT_TRUE(vyfind::LoadHistory(v->m_pDb, VyCs::kFindTarget).empty());
    dlg.m_find->SetValue("0007");
    dlg.m_whole->SetValue(true);
    EXPECT_TRUE(dlg.TransferDataFromWindow());
  }
  EXPECT_EQ(v->m_sFind, "0007");
  EXPECT_TRUE(v->m_bWholeCell);
  EXPECT_EQ(vyfind::LoadHistory(v->m_pDb, VyCs::kFindTarget), (std::vector<std::string>{"0007"}));
  {
    vyform::CVyFindDlg dlg(v, false, v->GetGridWindow());
    EXPECT_EQ(vy::FromWx(dlg.GetTitle()), "替换");
    // The whole-cell choice is shared by both modes, unlike the search text: it was ticked in the
    // find dialog and shows up ticked here.
    EXPECT_TRUE(dlg.m_whole->GetValue());
    dlg.m_find->SetValue("0004");
    dlg.m_replace->SetValue("x");
    EXPECT_TRUE(dlg.TransferDataFromWindow());
  }
  EXPECT_EQ(v->m_sFind, "0007");  // the find mode's text is its own
  EXPECT_EQ(v->m_sReplaceFind, "0004");
  EXPECT_EQ(v->m_sReplaceWith, "x");
  EXPECT_EQ(vyfind::LoadHistory(v->m_pDb, VyCs::kReplaceTarget), (std::vector<std::string>{"0004"}));
  EXPECT_EQ(vyfind::LoadHistory(v->m_pDb, VyCs::kFindReplacement), (std::vector<std::string>{"x"}));
}

TEST_F(GridView, TotalsFollowTheEdits) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  std::vector<std::string> t = v->ComputeTotals();
  ASSERT_EQ(t.size(), 3u);
  // The charge is 1.5 times the energy in each row, so its total is 435 * 1.5 = 652.5.
  EXPECT_EQ(t[1], "435");  // 0 + 1 + ... + 29
  EXPECT_EQ(t[2], "652.5");
  ASSERT_TRUE(v->MoveToCell(0, 1, 1, "TEXT"));
  v->TypeText("0");  // "0" -> "00": no change
  v->MoveToCell(1, 1, 1, "TEXT");
  v->TypeText("0");  // 1 -> 10
  // Row 1 went from 1 to 10, which adds 9 to 435. Row 0 now reads "00" and still counts as zero.
  EXPECT_EQ(v->ComputeTotals()[1], "444");
  v->InsertBlankRow(true);
  EXPECT_EQ(v->m_nTextRows, 31);
  EXPECT_EQ(v->m_cur.row, 2);
  EXPECT_EQ(Cell(v, 2, 0), "");
  EXPECT_EQ(v->ComputeTotals()[1], "444");
}

TEST_F(GridView, PrintsToPdfWithPageSumsOddPagesAndAPageRendered) {
  // Set before Open, because the rows are made when the form is fetched. The energy column then
  // runs from 0 to 119 and adds up to 7140.
  g_rows = 120;
  CForthView* v = Open();
  ASSERT_TRUE(v);
  const std::string pdf = vy::test::TempDir() + "/grid.pdf";
  ASSERT_TRUE(v->PrintToPdf(pdf));
  const std::string all = ReadFile(pdf);
  ASSERT_EQ(all.compare(0, 4, "%PDF"), 0);
  // Rows per page differ between screen and paper. The flag is set by hand to ask for the printed
  // layout and cleared at once, so that later calls see the screen again.
  v->m_bPrinting = true;
  const int perPage = v->GetRowsPerPage(true);
  v->m_bPrinting = false;
  ASSERT_GT(perPage, 0);
  // This is a division rounded up: with 50 rows a page, 119 / 50 + 1 gives 3 pages. Of 3 pages, (3
  // + 1) / 2 = 2 are odd and 3 / 2 = 1 is even.
  const int pages = (120 - 1) / perPage + 1;
  EXPECT_EQ(CountPages(all), pages);
  if (const char* keep = std::getenv("VY_KEEP_GRID_PDF")) std::rename(pdf.c_str(), keep);
  // Odd pages only; choosing it twice prints everything again.
  v->RunCommand(43412);
  ASSERT_TRUE(v->PrintToPdf(pdf));
  EXPECT_EQ(CountPages(ReadFile(pdf)), (pages + 1) / 2);
  // Choosing even pages replaces the odd-page choice; the two do not add up. Choosing the same one
  // a second time sets m_nOddEven back to 0.
  v->RunCommand(43413);
  ASSERT_TRUE(v->PrintToPdf(pdf));
  EXPECT_EQ(CountPages(ReadFile(pdf)), pages / 2);
  v->RunCommand(43413);
  EXPECT_EQ(v->m_nOddEven, 0);
  // A page as a picture: the second page's totals are the running total.
  wxBitmap bmp(2100 / 4, 2970 / 4);
  wxMemoryDC dc(bmp);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  ASSERT_TRUE(v->RenderPage(dc, 2, wxSize(2100 / 4, 2970 / 4), wxSize(210, 297)));
  v->m_bPrinting = true;
  const int rendered = v->GetRowsPerPage(true);
  // RenderPage leaves the page's first row behind, and ComputeTotals relies on it while
  // m_bPrinting is set. Page 2 starts at row `rendered`, as rows count from 0.
  EXPECT_EQ(v->m_nPrintFirstRow, rendered);
  const std::vector<std::string> running = v->ComputeTotals();
  v->m_bPrinting = false;
  double expect = 0;
  // The running total covers pages 1 and 2, cut off at the 120 rows there are. With 50 rows a page
  // that is 0 to 99, or 4950.
  for (int i = 0; i < std::min(120, 2 * rendered); ++i) expect += i;
  EXPECT_EQ(running[1], vy::Format("%.0f", expect));
  // With page sums the page's own rows only.
  v->GetDoc()->m_Entry.m_bPageSum = 1;
  v->m_bPrinting = true;
  const std::vector<std::string> page = v->ComputeTotals();
  v->m_bPrinting = false;
  double own = 0;
  // Just the rows of page 2 this time: with 50 rows a page, 50 to 99, or 3725.
  for (int i = rendered; i < std::min(120, 2 * rendered); ++i) own += i;
  EXPECT_EQ(page[1], vy::Format("%.0f", own));
  // On the screen every row, whatever the flag.
  EXPECT_EQ(v->ComputeTotals()[1], "7140");
}

TEST_F(GridView, ContextMenuAndPreviewRestoreTheBars) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  std::unique_ptr<wxMenu> menu(BuildGridContextMenu(*v));
  std::vector<std::string> labels;
  for (wxMenuItem* item : menu->GetMenuItems())
    labels.push_back(item->IsSeparator() ? "-" : vy::FromWx(item->GetItemLabel().BeforeFirst('\t')));
  EXPECT_EQ(labels, (std::vector<std::string>{"打印奇数页", "打印偶数页", "剪切(&T)", "复制(&C)", "粘贴(&P)",
                                              "在多个单元格内粘贴(&B)", "将此单元格内容在整栏粘贴",
                                              "在当前行处加一空行", "在当前行后加一空行", "删除(D)", "全选(&L)", "-",
                                              "查找(&F)...", "查找下一个(&I)", "替换(&E)"}));
  // Open leaves a current cell but no block, so there is nothing to copy, and no search has been
  // made that could be repeated.
  EXPECT_FALSE(menu->FindItem(vyid::ToMenuId(ID_EDIT_COPY))->IsEnabled());  // nothing selected
  EXPECT_FALSE(menu->FindItem(vyid::ToMenuId(ID_EDIT_REPEAT))->IsEnabled());
  EXPECT_TRUE(menu->FindItem(vyid::ToMenuId(43403))->IsEnabled());
  // The preview hides the frame's bars and brings them back.
  auto* child = dynamic_cast<CFormChildFrm*>(v->GetFrame());
  ASSERT_TRUE(child->GetFrameToolBar()->IsShown());
  bool hiddenDuring = false;
  // Queued before the command, because the check after RunCommand needs it to have run while the
  // preview was up. It notes whether the toolbar was hidden and then closes the preview frame. The
  // captures are references to locals, which is sound as long as it runs before the test ends.
  wxTheApp->CallAfter([&] {
    hiddenDuring = !child->GetFrameToolBar()->IsShown();
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* p = wxDynamicCast(w, wxPreviewFrame)) p->Close(true);
  });
  v->RunCommand(57609);
  EXPECT_TRUE(hiddenDuring);
  EXPECT_TRUE(child->GetFrameToolBar()->IsShown());
  EXPECT_TRUE(child->GetFrameStatusBar()->IsShown());
}

TEST_F(GridView, NewOnAFetchOnlyEntryClosesAndOpenAsksAgain) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  CForthView::ReopenForm(v, true);
  Flush();
  ASSERT_EQ(GetVyDocManager()->GetDocumentsVector().size(), 1u);
  // Reopening replaces the view, so the old pointer is dropped and the new one is taken from the
  // document manager.
  v = dynamic_cast<CForthView*>(GetVyDocManager()->GetDocumentsVector()[0]->GetFirstView());
  ASSERT_TRUE(v);
  // With false the form is closed and a new document asked for. This entry can only fetch, so no
  // document is left open.
  CForthView::ReopenForm(v, false);
  Flush();
  EXPECT_TRUE(GetVyDocManager()->GetDocumentsVector().empty());
}

}  // namespace

namespace {

TEST_F(GridView, FillPasteIntoCellsAndBlankRowsFromTheKeys) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  // A blank row in the middle: the fill leaves it empty.
  v->MoveToCell(4, 0, 0, "TEXT", 0, 0, false);
  Key(v, WXK_RETURN, 1);  // Ctrl+Enter: a blank row after row 4, made current
  EXPECT_EQ(v->m_nTextRows, 31);
  EXPECT_EQ(v->m_cur.row, 5);
  v->MoveToCell(0, 0, 0, "TEXT", 0, 0, false);
  // This moves everything down by one: the blank row made at 5 is now row 6, and row 2 holds what
  // was row 1, with the value "1".
  Key(v, WXK_RETURN, 2);  // Shift+Enter on row 0: a blank first row, row 0 stays
  EXPECT_EQ(v->m_nTextRows, 32);
  EXPECT_EQ(v->m_cur.row, 0);
  EXPECT_EQ(Cell(v, 1, 0), "0000");
  v->MoveToCell(2, 1, 0, "TEXT", 0, 0, false);
  Key(v, 'L', 1);  // the value of row 2 into every filled row of the column
  EXPECT_EQ(Cell(v, 3, 1), "1");
  EXPECT_EQ(Cell(v, 31, 1), "1");
  EXPECT_EQ(Cell(v, 0, 1), "");  // empty rows stay empty
  EXPECT_EQ(Cell(v, 6, 1), "");
  // One value into a block; a value the column refuses is skipped.
  ASSERT_TRUE(PutClipboardText("9\n", kClipboardPlainText));
  // The block is rows 10 and 11 of columns 1 and 2. The newline after the "9" does not become part
  // of the value.
  v->MoveToCell(10, 1, 0, "TEXT", 0, 0, false);
  v->m_bWholeSelect = true;
  v->MoveToCell(11, 2, 0, "TEXT");
  v->m_bWholeSelect = false;
  Key(v, 'B', 1);
  EXPECT_EQ(Cell(v, 10, 1), "9");
  EXPECT_EQ(Cell(v, 11, 2), "9");
  EXPECT_EQ(Cell(v, 12, 1), "1");
  ASSERT_TRUE(PutClipboardText("abc", kClipboardPlainText));
  // The block is still selected. Both of its columns are numbers and refuse "abc", so the "9"
  // stays.
  v->PasteIntoCells();
  EXPECT_EQ(Cell(v, 10, 1), "9");
}

TEST_F(GridView, ColumnBoundaryDragsWithTheMouse) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  wxWindow* w = v->GetGridWindow();
  // x lies on the boundary between columns 0 and 1, and y is two pixels inside row 3.
  const int x = v->GetCellX(1, false, "TEXT", 0), y = v->GetRowY(3, "TEXT") + 2;
  int row = 0, col = 0;
  EXPECT_EQ(v->HitTest(wxPoint(x, y), &row, &col), "TEXTH");
  // The boundary is reported under the column to its right, although dragging it changes the width
  // of column 0.
  EXPECT_EQ(col, 1);
  EXPECT_EQ(v->HitTest(wxPoint(x + 20, y), &row, &col), "TEXT");
  EXPECT_EQ(row, 3);
  EXPECT_EQ(v->HitTest(wxPoint(2, y), &row, &col), "TEXTL");
  const int before = v->m_Widths[0];
  const int d = v->Geometry(false).dBody;
  auto mouse = [w](wxEventType t, int px, int py) {
    wxMouseEvent e(t);
    e.m_x = px, e.m_y = py;
    // The button counts as held during press and motion, and as up in the release, as in a real
    // drag.
    e.m_leftDown = t != wxEVT_LEFT_UP;
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  };
  mouse(wxEVT_LEFT_DOWN, x, y);
  // dBody is the width in pixels of one unit of column width. Three of them to the left take 3 off
  // the column, so 10 becomes 7.
  mouse(wxEVT_MOTION, x - 3 * d, y);
  mouse(wxEVT_LEFT_UP, x - 3 * d, y);
  EXPECT_EQ(v->m_Widths[0], before - 3);
  EXPECT_EQ(v->m_nMouseMode, 0);
  // A click in a cell makes it current.
  mouse(wxEVT_LEFT_DOWN, v->GetCellX(2, false, "TEXT", 0) + 5, v->GetRowY(6, "TEXT") + 2);
  mouse(wxEVT_LEFT_UP, v->GetCellX(2, false, "TEXT", 0) + 5, v->GetRowY(6, "TEXT") + 2);
  EXPECT_EQ(v->m_cur.row, 6);
  EXPECT_EQ(v->m_cur.col, 2);
}

TEST_F(GridView, AReadOnlyViewMovesButChangesNothing) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  // The document allows editing, so the view opens editable; the flag is switched off afterwards
  // to test the view's own guard.
  v->m_bEditing = false;
  v->MoveToCell(2, 0, 0, "TEXT", 0, 0, false);
  Char(v, L'9');
  Key(v, WXK_DELETE);
  Key(v, 'V', 1);
  EXPECT_EQ(Cell(v, 2, 0), "0002");
  Key(v, WXK_DOWN);
  EXPECT_EQ(v->m_cur.row, 3);
  // While editing, End puts the caret behind the cell's text, as the typing test uses it. Here it
  // changes the column instead.
  Key(v, WXK_END);  // not editing: the last cell of the row
  EXPECT_EQ(v->m_cur.col, 2);
  EXPECT_FALSE(v->m_bModified);
}

TEST_F(GridView, DownFromTheLastRowAddsARowOnlyWhenItIsFilled) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  v->MoveToCell(29, 0, 0, "TEXT", 0, 0, false);
  Key(v, WXK_DOWN);  // the last row holds values: a blank row follows
  EXPECT_EQ(v->m_nTextRows, 31);
  EXPECT_EQ(v->m_cur.row, 30);
  Key(v, WXK_DOWN);  // the new last row is empty: no further row
  EXPECT_EQ(v->m_nTextRows, 31);
  v->TypeText("5");
  Key(v, WXK_DOWN);
  EXPECT_EQ(v->m_nTextRows, 32);
  EXPECT_EQ(v->GetDoc()->GetRowCount(), 32);
  // The document's rows change behind the view: the view follows them.
  v->GetDoc()->ChangeRowCount(-10);
  v->GetDoc()->UpdateAllViews();
  EXPECT_EQ(v->m_nTextRows, 22);
  EXPECT_LT(v->m_cur.row, 22);
}

}  // namespace

namespace {

TEST_F(GridView, PrintWarnsOfSmallMarginsAndRefusesWhenNoRowFits) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  const std::string pdf = vy::test::TempDir() + "/margins.pdf";
  // Left and top are each set one below their minimum, yet a single message is expected, the one
  // about the top margin.
  SetPrinterMinMargins(50, 60);
  v->m_PageSet.PageLeft = 49;
  v->m_PageSet.PageTop = 59;
  vy::test::Messages().Clear();
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_TRUE(v->PrintToPdf(pdf));  // a warning: printing goes on
  EXPECT_EQ(vy::test::Messages().Texts(), (std::vector<std::string>{"上边纸边距太小！"}));
  // The minimum margins are not part of the view, so they are set back to zero before the next
  // check and for the tests that follow.
  SetPrinterMinMargins(0, 0);
  vy::test::Messages().Clear();
  v->m_PageSet.PageRow = 3000;  // 30 cm a row
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(v->PrintToPdf(pdf));
  EXPECT_EQ(vy::test::Messages().Texts(), (std::vector<std::string>{"行距太大，或纸张太小！"}));
}

}  // namespace

namespace {

// Dark pixels of a page picture within rows [top, bottom).
int DarkPixels(const wxBitmap& bmp, int top, int bottom) {
  // A pixel counts when red, green and blue are all below 128, which leaves out white paper and
  // light tints. Rows outside the picture are clipped, so an empty or reversed range gives 0.
  const wxImage img = bmp.ConvertToImage();
  int n = 0;
  for (int y = std::max(0, top); y < std::min(img.GetHeight(), bottom); ++y)
    for (int x = 0; x < img.GetWidth(); ++x)
      if (img.GetRed(x, y) < 128 && img.GetGreen(x, y) < 128 && img.GetBlue(x, y) < 128) ++n;
  return n;
}

TEST_F(GridView, OverprintLeavesOutGridTitleAndHeaderBlocks) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  const wxSize pixels(2100 / 4, 2970 / 4), mm(210, 297);
  auto render = [&](bool overprint) {
    wxBitmap bmp(pixels);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    v->m_bOverprint = overprint;
    // EXPECT and not ASSERT, because the lambda returns a bitmap and a fatal assertion needs a
    // function returning void.
    EXPECT_TRUE(v->RenderPage(dc, 1, pixels, mm));
    v->m_bOverprint = false;
    // The bitmap is detached from the DC before it is returned, since its pixels are read
    // afterwards.
    dc.SelectObject(wxNullBitmap);
    return bmp;
  };
  const wxBitmap normal = render(false), over = render(true);
  // The title band (above the table) is empty in the overprint.
  v->m_bPrinting = true;
  // Asked for in printing mode, so the position refers to the rendered page and not to the window.
  const int tableTop = v->GetRowTop(0, "FORMHEAD");
  v->m_bPrinting = false;
  EXPECT_GT(DarkPixels(normal, 0, tableTop), 0);
  EXPECT_EQ(DarkPixels(over, 0, tableTop), 0);
  // The cells are still there, the lines are not.
  const int all = DarkPixels(normal, 0, pixels.y), cells = DarkPixels(over, 0, pixels.y);
  EXPECT_GT(cells, 0);
  // Cell text alone must make up less than half of the normal page's ink; the rest is lines, title
  // and heads.
  EXPECT_LT(cells * 2, all);
}

}  // namespace

namespace {

TEST_F(GridView, ScrollingKeepsTheFirstRowWithinTheTable) {
  g_rows = 200;
  CForthView* v = Open();
  ASSERT_TRUE(v);
  wxWindow* w = v->GetGridWindow();
  const int p = v->GetRowsPerPage(false);
  ASSERT_GT(p, 3);
  // Sends a vertical scroll event to the grid window; pos matters for the thumb event alone.
  auto scroll = [w](wxEventType t, int pos = 0) {
    wxScrollWinEvent e(t, pos, wxVERTICAL);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  };
  scroll(wxEVT_SCROLLWIN_PAGEDOWN);
  EXPECT_EQ(v->m_nFirstRow, p);
  scroll(wxEVT_SCROLLWIN_LINEUP);
  EXPECT_EQ(v->m_nFirstRow, p - 1);
  scroll(wxEVT_SCROLLWIN_BOTTOM);
  // The last page is full: with 25 rows shown, the first row stops at 175. The line step and the
  // thumb position 5000 after it are held to the same limit.
  EXPECT_EQ(v->m_nFirstRow, 200 - p);
  scroll(wxEVT_SCROLLWIN_LINEDOWN);
  EXPECT_EQ(v->m_nFirstRow, 200 - p);
  scroll(wxEVT_SCROLLWIN_THUMBTRACK, 5000);
  EXPECT_EQ(v->m_nFirstRow, 200 - p);
  scroll(wxEVT_SCROLLWIN_TOP);
  EXPECT_EQ(v->m_nFirstRow, 0);
  // Moving out of the shown rows scrolls the current row into view.
  Key(v, WXK_END, 1);
  EXPECT_EQ(v->m_cur.row, 199);
  EXPECT_TRUE(v->TextRowShown(199));
  Key(v, WXK_HOME, 1);
  EXPECT_EQ(v->m_cur.row, 0);
  EXPECT_EQ(v->m_nFirstRow, 0);
  // Page Down moves the current row by a whole page, from 0 to p, which is just past the rows
  // shown before. The view has to scroll to keep it visible.
  Key(v, WXK_PAGEDOWN);
  EXPECT_EQ(v->m_cur.row, p);
  EXPECT_TRUE(v->TextRowShown(p));
}

}  // namespace

namespace {

TEST_F(GridView, BusinessViewLearnsOfLeftCellsAndRefusesItsColumn) {
  // The cast succeeds because SetUp recognised the start of this test's name and chose the
  // recording view.
  auto* v = dynamic_cast<CRecordingView*>(Open());
  ASSERT_TRUE(v);
  v->MoveToCell(1, 0, 4, "TEXT");
  v->TypeText("Y");
  EXPECT_TRUE(v->left.empty());  // still in the cell
  Key(v, WXK_DOWN);
  EXPECT_EQ(v->left, (std::vector<std::string>{"TEXT 1 0 0001Y"}));
  EXPECT_EQ(v->entered.back(), "TEXT 2 0");
  Key(v, WXK_DOWN);  // an unchanged cell left: nothing reported
  EXPECT_EQ(v->left.size(), 1u);
  // The refused column takes no typing and keeps its cells in a block delete.
  v->MoveToCell(3, 2, 0, "TEXT");
  EXPECT_FALSE(v->TypeText("1"));
  v->MoveToCell(3, 1, 0, "TEXT", 0, 0, false);
  v->m_bWholeSelect = true;
  v->MoveToCell(4, 2, 0, "TEXT");
  v->m_bWholeSelect = false;
  // Emptied so that the list compared below holds just what the delete reports.
  v->left.clear();
  v->Delete();
  EXPECT_EQ(Cell(v, 3, 1), "");
  EXPECT_EQ(Cell(v, 3, 2), "4.5");
  // Both cells of column 1 are reported with their new, empty text. Column 2 was refused, so it
  // keeps 3 * 1.5 = "4.5" and is not reported.
  EXPECT_EQ(v->left, (std::vector<std::string>{"TEXT 3 1 ", "TEXT 4 1 "}));
  // Whole rows whose refused cells stay are kept, not dropped.
  v->SelectRowColumnAll("TEXTL", 5, 0);
  v->Delete();
  EXPECT_EQ(v->m_nTextRows, 30);
  EXPECT_EQ(Cell(v, 5, 0), "");
  EXPECT_EQ(Cell(v, 5, 2), "7.5");
}

}  // namespace

namespace {

TEST_F(GridView, HeadFieldsAreCellsToTypeIntoAndWalkTo) {
  CForthView* v = Open();
  ASSERT_TRUE(v);
  ASSERT_EQ(v->GetCellCount(0, "HEAD"), 1);
  EXPECT_EQ(v->m_HeadCells[0][0], std::make_pair(300, 8));
  v->MoveToCell(0, 1, 0, "TEXT", 0, 0, false);
  Key(v, WXK_UP);  // from the first TEXT row into the head field
  EXPECT_EQ(v->m_cur.area, "HEAD");
  // The cursor came from column 1, but the head row has a single cell, so it lands on column 0.
  EXPECT_EQ(v->m_cur.col, 0);
  Char(v, L'李');
  Char(v, L'四');
  std::string text, type;
  int w = 0, d = 0;
  v->GetCellText(0, 0, "HEAD", text, type, w, d);
  EXPECT_EQ(text, "李四");
  // Typing reaches the document's head values directly, without leaving the cell first.
  EXPECT_EQ(v->GetDoc()->m_Head.values[0][0], "李四");
  Key(v, WXK_DOWN);
  EXPECT_EQ(v->m_cur.area, "TEXT");
  EXPECT_EQ(v->m_cur.row, 0);
  // Its note is not for overprinting: the field is printed only normally.
  const wxSize pixels(2100 / 4, 2970 / 4), mm(210, 297);
  auto headInk = [&](bool overprint) {
    wxBitmap bmp(pixels);
    {
      // The DC ends with this block, so the bitmap is free when DarkPixels converts it.
      wxMemoryDC dc(bmp);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      v->m_bOverprint = overprint;
      v->RenderPage(dc, 1, pixels, mm);
      v->m_bOverprint = false;
    }
    v->m_bPrinting = true;
    // The strip between the top of the head and the top of the column heads holds the head field
    // and nothing of the table.
    const int top = v->GetRowTop(0, "HEAD"), bottom = v->GetRowTop(0, "FORMHEAD");
    v->m_bPrinting = false;
    return DarkPixels(bmp, top, bottom);
  };
  EXPECT_GT(headInk(false), 0);
  EXPECT_EQ(headInk(true), 0);
}

}  // namespace

namespace {

using vy::test::PdfWord;

// The words of the first page with their boxes in points.
std::vector<PdfWord> PageWords(const std::string& pdf) { return vy::test::PdfPageWords(pdf); }

// Null when the word is not on the page. Callers keep the word list in a named variable for as
// long as they use the result.
const PdfWord* FindWord(const std::vector<PdfWord>& words, const std::string& text) {
  return vy::test::FindPdfWord(words, text);
}

// The first page's size in points.
bool MediaBox(const std::string& pdf, double& width, double& height) {
  const std::string all = ReadFile(pdf);
  const size_t p = all.find("/MediaBox");
  double x0 = 0, y0 = 0;
  // Reads the first MediaBox in the file and expects four numbers in brackets. The third and
  // fourth are taken as width and height, and the corner read before them is dropped.
  return p != std::string::npos &&
         std::sscanf(all.c_str() + p, "/MediaBox [%lf %lf %lf %lf]", &x0, &y0, &width, &height) == 4;
}

// A point is 1/72 inch and an inch is 25.4 mm, so 297 mm come to about 841.9 points.
constexpr double kPointsPerMm = 72 / 25.4;

TEST_F(GridView, PageSetupTurnsThePageLandscapeAndKeepsItAfterReopening) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
  InstallFormPageSetup();
  struct Uninstall {
    // The dialog hook is global, and another test expects the page setup command to be greyed. A
    // destructor takes the hook out even when an ASSERT leaves this test early.
    ~Uninstall() { SetGridPageSetupDialog(nullptr); }
  } uninstall;
  CForthView* v = Open();
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->IsCommandEnabled(ID_FILE_PAGE_SETUP));
  // The title's size on the default page, to compare with.
  const std::string pdf = vy::test::TempDir() + "/setup.pdf";
  ASSERT_TRUE(v->PrintToPdf(pdf));
  const std::vector<PdfWord> before = PageWords(pdf);
  const PdfWord* oldTitle = FindWord(before, "电费明细表");
  ASSERT_TRUE(oldTitle);
  // Kept as a number, because the same PDF path is written again later and the new title is
  // measured against the old one.
  const double oldTitleHeight = oldTitle->yMax - oldTitle->yMin;

  // 57605 from the form window: A4 landscape, new margins, a large bold
  // title font, OK.
  bool opened = false;
  std::string caption;
  formtest::Steps s;
  s.steps = {[&] {
    CVyPageSetupDlg* d = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* p = dynamic_cast<CVyPageSetupDlg*>(w); p && p->IsModal()) d = p;
    // The dialog may not be up at the first tick. Returning false makes Steps try again at the
    // next one.
    if (!d) return false;
    opened = true;
    caption = vy::FromWx(d->GetTitle());
    // ChangeValue sets a field without sending a text event, unlike SetValue. The size is entered
    // as portrait and the landscape box then turns it, so the stored width is 2970 and the length
    // 2100. The fields are in millimetres and the stored values in tenths: 15.0 becomes 150.
    d->m_fields[kPageWidth]->ChangeValue("210.0");
    d->m_fields[kPageLength]->ChangeValue("297.0");
    d->m_landscape->SetValue(true);
    d->m_fields[kPageTop]->ChangeValue("15.0");
    d->m_fields[kPageBottom]->ChangeValue("12.0");
    d->m_fields[kPageLeft]->ChangeValue("30.0");
    d->m_fields[kPageRight]->ChangeValue("20.0");
    // Replaces the font chooser, which would open a second modal dialog inside this step.
    d->m_chooseFont = [](VyFontChoice& f, uint32_t&) {
      f.face = "黑体";
      f.height = 40;
      f.weight = 700;
      return true;
    };
    auto* list = static_cast<wxListCtrl*>(d->FindWindow(pagesetupid::IDC_FONT_LIST));
    // EditFont works on the selected row. Row 0 is the title, found again as m_Fonts[0] in
    // expectSetup.
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);  // 标题
    d->EditFont();
    formtest::Press(d, wxID_OK);
    return true;
  }};
  // The timer has to run before the command is sent, because ProcessEvent does not return until
  // the modal dialog is closed. The step runs inside the dialog's own event loop.
  s.Start(50);
  auto* child = dynamic_cast<CFormChildFrm*>(v->GetFrame());
  ASSERT_TRUE(child);
  wxCommandEvent setup(wxEVT_MENU, vyid::ToMenuId(ID_FILE_PAGE_SETUP));
  child->GetEventHandler()->ProcessEvent(setup);
  s.Stop();
  ASSERT_TRUE(opened);
  EXPECT_EQ(caption, "岱湖帆软件－页面设置");
  auto expectSetup = [](const CVyPageSet& set) {
    EXPECT_EQ(set.PageCopies, 0);  // landscape
    EXPECT_EQ(set.PageWidth, 2970);
    EXPECT_EQ(set.PageLength, 2100);
    EXPECT_EQ(set.PageTop, 150);
    EXPECT_EQ(set.PageBottom, 120);
    EXPECT_EQ(set.PageLeft, 300);
    EXPECT_EQ(set.PageRight, 200);
    EXPECT_EQ(set.m_Fonts[0].faceName, "黑体");
    EXPECT_EQ(set.m_Fonts[0].weight, 700);
  };
  expectSetup(v->m_PageSet);

  // The next print: a landscape A4 page with the table between the new
  // margins and the title in the larger font.
  auto checkPrint = [&](CForthView* view) {
    ASSERT_TRUE(view->PrintToPdf(pdf));
    double width = 0, height = 0;
    ASSERT_TRUE(MediaBox(pdf, width, height));
    EXPECT_NEAR(width, 297 * kPointsPerMm, 1);
    EXPECT_NEAR(height, 210 * kPointsPerMm, 1);
    const std::vector<PdfWord> words = PageWords(pdf);
    ASSERT_FALSE(words.empty());
    const PdfWord* title = FindWord(words, "电费明细表");
    ASSERT_TRUE(title);
    EXPECT_GE(title->yMin, 15 * kPointsPerMm - 1);
    // The middle between the margins is 30 + 247 / 2 = 153.5 mm, about 435 points. The 40 points
    // of tolerance allow for a title that is not set exactly in the centre.
    EXPECT_NEAR((title->xMin + title->xMax) / 2, (30 + (297 - 30 - 20) / 2.0) * kPointsPerMm, 40);
    EXPECT_GT(title->yMax - title->yMin, oldTitleHeight * 1.3);
    double left = 1e9, right = 0, bottom = 0;
    for (const PdfWord& w : words) {
      // The outermost edges of all words on the page stand for the printed area, and each is
      // compared with its margin below.
      left = std::min(left, w.xMin);
      right = std::max(right, w.xMax);
      bottom = std::max(bottom, w.yMax);
    }
    EXPECT_GE(left, 30 * kPointsPerMm - 1);
    EXPECT_LT(left, 30 * kPointsPerMm + 15);
    // The last column ends at the right margin, far past a portrait page.
    EXPECT_LE(right, (297 - 20) * kPointsPerMm + 1);
    // The right margin lies at 277 mm, about 785 points, while a portrait A4 page ends at about
    // 595.
    EXPECT_GT(right, (297 - 20) * kPointsPerMm - 30);
    EXPECT_LE(bottom, (210 - 12) * kPointsPerMm + 1);
    const PdfWord* first = FindWord(words, "0000");
    ASSERT_TRUE(first);
    EXPECT_LT(first->xMin, 30 * kPointsPerMm + 15);
  };
  checkPrint(v);
  if (const char* keep = std::getenv("VY_KEEP_SETUP_PDF")) std::rename(pdf.c_str(), keep);

  // Stored: the reopened form has them, and prints the same way.
  CForthView::ReopenForm(v, true);
  Flush();
  const auto docs = GetVyDocManager()->GetDocumentsVector();
  ASSERT_EQ(docs.size(), 1u);
  auto* again = dynamic_cast<CForthView*>(docs[0]->GetFirstView());
  ASSERT_TRUE(again);
  expectSetup(again->m_PageSet);
  checkPrint(again);
}

}  // namespace
