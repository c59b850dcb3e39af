// Working in a report window under the display: selecting with the mouse
// and the keyboard, dragging borders, typing, the clipboard and undo, all
// through the window's events.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mdi.h>
#include <wx/utils.h>

#include <climits>
#include <sys/stat.h>
#include <memory>

#include "common/VyDatabase.h"
#include "controls/wx/VyEdit.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "report/sheet/BbDataType.h"
#include "res/ControlIds.h"
#include "report/sheet/ReportForms.h"
#include "report/sheet/wx/VybbDialogs.h"
#include "report/sheet/wx/VybbTree.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"
#include "shell/wx/StandInModules.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/report/sheet/SheetSamples.h"
#include "tests/report/window/DocTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

class TestApp : public CStandInVydlApp {
 public:
  void RegisterModules() override {
    RegisterStandInFormModules();
    (new CBbDataType)->Register();
  }
  bool SignIn(const std::string&) override { return true; }
};

using vy::ui::Answer;
using vytest::Flush;

// Runs the event loop for a while (timers fire); the milliseconds it
// really took (a loaded machine may hold one turn far longer).
int RunFor(int ms) {
  const wxLongLong start = wxGetLocalTimeMillis(), end = start + ms;
  while (wxGetLocalTimeMillis() < end) {
    wxYield();
    wxMilliSleep(5);
  }
  return static_cast<int>((wxGetLocalTimeMillis() - start).GetValue());
}

void SaveShot(const wxImage& img, const std::string& name) {
  const char* dir = std::getenv("VY_SHOT_DIR");
  if (!dir) return;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  img.SaveFile(std::string(dir) + "/" + name, wxBITMAP_TYPE_PNG);
}

wxImage Paint(CVybbView* pane) {
  const wxSize size = pane->GetClientSize();
  wxBitmap bmp(size, 24);
  {
    wxMemoryDC dc(bmp);
    pane->OnDraw(dc, size);
  }
  return bmp.ConvertToImage();
}

void Mouse(CVybbView* p, wxEventType type, wxPoint at, int mods = 0) {
  wxMouseEvent e(type);
  e.m_x = at.x, e.m_y = at.y;
  e.m_controlDown = (mods & wxMOD_CONTROL) != 0;
  e.m_shiftDown = (mods & wxMOD_SHIFT) != 0;
  e.m_leftDown = type != wxEVT_LEFT_UP;
  e.SetEventObject(p);
  p->GetEventHandler()->ProcessEvent(e);
}
void Click(CVybbView* p, wxPoint at, int mods = 0) {
  Mouse(p, wxEVT_LEFT_DOWN, at, mods);
  Mouse(p, wxEVT_LEFT_UP, at, mods);
}
void Key(CVybbView* p, int key, int mods = 0) {
  vytest::SendKey(p, wxEVT_KEY_DOWN, key, mods);
  vytest::SendKey(p, wxEVT_KEY_UP, key, mods);
}
void Type(CVybbView* p, const wxString& s) {
  for (wxUniChar c : s) vytest::SendKey(p, wxEVT_CHAR, 0, 0, nullptr, wxChar(c.GetValue()));
}
// A frame command as its menu or accelerator sends it.
void Command(wxWindow* f, int id) {
  wxCommandEvent e(wxEVT_MENU, vyid::ToMenuId(id));
  e.SetEventObject(f);
  f->GetEventHandler()->ProcessEvent(e);
}
bool Enabled(wxWindow* f, int id) {
  wxUpdateUIEvent e(vyid::ToMenuId(id));
  e.SetEventObject(f);
  f->GetEventHandler()->ProcessEvent(e);
  return e.GetSetEnabled() ? e.GetEnabled() : true;
}

constexpr int kUndo = 57643, kRedo = 57644, kCopy = 57634, kCut = 57635, kPaste = 57637;

class ReportEdit : public testing::Test {
 protected:
  virtual void PrepareApp() {}
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    InstallReportWindows();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    app_ = std::make_unique<TestApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    app_->m_pWindows = windows_.get();
    PrepareApp();
    ASSERT_TRUE(app_->InitInstance());
    Flush();
    module_ = dynamic_cast<CBbDataType*>(app_->GetModule(CBbDataType::kModuleIndex));
    ASSERT_TRUE(module_);
  }
  void TearDown() override {
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    dir_.reset();
    CBbDataType::SetTemplateFactory(nullptr);
    vy::reg::Reload();
  }
  CVyMainFrm* frame() const { return windows_->GetMainFrame(); }
  CVybbChildFrm* child() const { return dynamic_cast<CVybbChildFrm*>(frame()->GetActiveChild()); }
  // A sheet of cols x rows written to a report file and opened, its frame
  // 1000 x 700.
  CVybbWxDoc* OpenSheet(CVybbData m, const std::string& name, bool readOnly = false) {
    const std::string path = vy::test::TempDir() + "/" + name;
    EXPECT_TRUE(m.WriteReportFile(path));
    auto* doc = dynamic_cast<CVybbWxDoc*>(module_->OpenReportWindow(path, false, -1, "", readOnly));
    Flush();
    if (doc) Size();
    return doc;
  }
  // The frame at a fixed size, its layout settled.
  void Size() {
    frame()->SetSize(1000, 700);
    RunFor(150);
    Flush();
  }
  CVybbView* pane() const { return child()->Pane(); }
  // The centre of a cell in the first pane.
  wxPoint At(int col, int row) const {
    const VyPixRect r = pane()->GetCellRect(col, row);
    return {(r.l + r.r) / 2, (r.t + r.b) / 2};
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<TestApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
  CBbDataType* module_ = nullptr;
};

class ReportEditDb : public ReportEdit {
 protected:
  void PrepareApp() override {
    InstallReportModuleWindows();
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012005"));
    master.Close();
    ASSERT_TRUE(app_->m_session.m_db.OpenEx("DSN=MQIS;DATABASE=dld00012005"));
    app_->m_session.m_nYear = 2005;
    app_->CreateSystemTables(&app_->m_session.m_db);
    ASSERT_TRUE(CBbDataType::CreateReportTables(&app_->m_session.m_db));
  }
  void TearDown() override {
    ReportEdit::TearDown();
    CBbDataType::SetPageFactory(nullptr);
    CBbDataType::SetPageCommand(nullptr);
    CBbDataType::SetFileChooser(nullptr);
  }
  CVybbTree* tree() { return dynamic_cast<CVybbTree*>(module_->GetPage()); }
  // A database report registered as number 1 and opened from the tree.
  CVybbWxDoc* OpenFromTree(const CVybbData& sheet) {
    auto* doc = dynamic_cast<CVybbWxDoc*>(module_->OpenReportWindow("", true, -1, "", false));
    Flush();
    if (!doc) return nullptr;
    doc->m_data = sheet;
    {
      vytest::ModalWatcher w([](wxDialog* d) {
        if (auto* e = dynamic_cast<CVyEdit*>(d->FindWindow(vybbid::IDC_MOTHER_NAME))) e->ChangeValue(vy::ToWx("电费表"));
        vytest::Press(d, wxID_OK);
      });
      EXPECT_TRUE(doc->DoFileSave());
    }
    child()->Close();
    Flush();
    if (!tree()) return nullptr;
    tree()->FillTree();
    tree()->m_path = {"1"};
    tree()->SelectByPath(true);
    tree()->OnItemOpen();
    Flush();
    if (!child()) return nullptr;
    Size();
    return child()->m_pDoc;
  }
};

CVybbData Sheet(int cols, int rows) {
  CVybbData m = vy::test::Blank(cols, rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) m.arCellText[size_t(c + r * cols)] = vy::Format("%c%d", 'A' + c, r + 1);
  return m;
}

TEST_F(ReportEditDb, HeadersCtrlBlocksDragScrollingAndBorderDragsInAReportFromTheTree) {
  CVybbWxDoc* doc = OpenFromTree(Sheet(8, 60));
  ASSERT_TRUE(doc);
  CVybbView* p = pane();
  CVybbData& d = doc->m_data;
  const wxSize head = p->GetHeaderSize();

  // The row header of row 5: the whole row, (0, 4) current, the header inverted.
  Click(p, {head.x / 2, p->GetCellRect(0, 4).t + 10});
  EXPECT_EQ(d.nSelMode, 2);
  EXPECT_EQ(d.rectSel, (VyRect4{0, 4, 7, 4}));
  EXPECT_EQ(d.nCurCol, 0);
  EXPECT_EQ(d.nCurRow, 4);
  EXPECT_TRUE(doc->IsCellSelected(-1, 4));
  EXPECT_FALSE(doc->IsCellSelected(3, -1));
  wxImage img = Paint(p);
  auto rgb = [&img](int x, int y) { return img.GetRed(x, y) << 16 | img.GetGreen(x, y) << 8 | img.GetBlue(x, y); };
  EXPECT_NE(rgb(2, p->GetCellRect(0, 4).t + 2), rgb(2, p->GetCellRect(0, 3).t + 2)) << "row header inverted";
  EXPECT_EQ(rgb(2, p->GetCellRect(0, 5).t + 2), rgb(2, p->GetCellRect(0, 3).t + 2));
  SaveShot(img, "row-header.png");
  // The corner: the whole sheet.
  Click(p, {2, 2});
  EXPECT_EQ(d.rectSel, (VyRect4{0, 0, 7, 59}));
  EXPECT_TRUE(doc->IsCellSelected(-1, -1));
  EXPECT_TRUE(Enabled(child(), kCopy));

  // Two blocks with Ctrl: Copy and Cut greyed.
  Click(p, At(1, 1));
  EXPECT_EQ(d.nSelMode, 0);
  EXPECT_EQ(d.nCurCol, 1);
  Click(p, At(3, 3), wxMOD_CONTROL);
  EXPECT_EQ(d.arSelRect.size(), 1u);
  EXPECT_TRUE(doc->IsCellSelected(1, 1));
  EXPECT_TRUE(doc->IsCellSelected(3, 3));
  EXPECT_FALSE(doc->IsCellSelected(2, 2));
  EXPECT_FALSE(Enabled(child(), kCopy));
  EXPECT_FALSE(Enabled(child(), kCut));
  SaveShot(Paint(p), "ctrl-blocks.png");

  // B2 dragged to D4 and back onto B2: character mode, block collapsed.
  Mouse(p, wxEVT_LEFT_DOWN, At(1, 1));
  EXPECT_TRUE(d.arSelRect.empty());
  Mouse(p, wxEVT_MOTION, At(3, 3));
  EXPECT_EQ(d.nSelMode, 2);
  EXPECT_EQ(d.rectSel, (VyRect4{1, 1, 3, 3}));
  Mouse(p, wxEVT_MOTION, At(1, 1));
  EXPECT_EQ(d.nSelMode, 1);
  EXPECT_EQ(d.rectSel, (VyRect4{1, 1, 1, 1}));
  // Below the window: one row more every 100 ms while the button is held
  // (the block end first reaches the last row shown).
  const int height = p->GetClientSize().y;
  const int lastShown = p->GetDataRect().Height() / p->RowPixels(0) - 1;
  Mouse(p, wxEVT_MOTION, At(1, lastShown));
  EXPECT_EQ(d.rectSel.bottom, lastShown);
  EXPECT_EQ(p->FirstRow(), 0);
  Mouse(p, wxEVT_MOTION, {At(1, 1).x, height + 40});
  const int first = p->FirstRow(), end = d.rectSel.bottom;
  EXPECT_TRUE(p->m_timer.IsRunning());
  const int took = RunFor(520);
  const int scrolled = p->FirstRow() - first;
  EXPECT_GE(scrolled, 2) << "about one row per 100 ms (a loaded machine may miss a tick)";
  EXPECT_LE(scrolled, took / 100 + 1) << "never more than one row per tick";
  EXPECT_EQ(d.rectSel.bottom - end, scrolled) << "the block end follows each row";
  Mouse(p, wxEVT_LEFT_UP, {At(1, 1).x, height + 40});
  EXPECT_FALSE(p->m_timer.IsRunning());
  EXPECT_FALSE(p->HasCapture());
  RunFor(250);
  EXPECT_EQ(p->FirstRow() - first, scrolled) << "no scrolling after the release";
  SaveShot(Paint(p), "drag-below.png");

  // The right border of the third column dragged 20 pixels left.
  Key(p, WXK_HOME, wxMOD_CONTROL);
  EXPECT_EQ(p->FirstRow(), 0);
  const int old = p->ColumnPixels(2);
  const int edge = p->GetCellRect(2, 0).r;
  Mouse(p, wxEVT_MOTION, {edge, head.y / 2});
  Mouse(p, wxEVT_LEFT_DOWN, {edge, head.y / 2});
  EXPECT_EQ(p->m_nHitKind, CVybbView::kHitBorder);
  Mouse(p, wxEVT_MOTION, {edge - 20, head.y / 2});
  {
    // The tracking line on the screen, over the cells of the column.
    RunFor(60);
    wxScreenDC screen;
    const wxRect r = p->GetScreenRect();
    wxBitmap bmp(r.width, r.height, 24);
    {
      wxMemoryDC dc(bmp);
      dc.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    }
    const wxImage shot = bmp.ConvertToImage();
    SaveShot(shot, "track-line.png");
    int dark = 0, samples = 0, beside = 0;
    for (int y = head.y + 40; y < r.height - 10; y += 7, ++samples) {
      if (shot.GetRed(edge - 20, y) < 90 && shot.GetGreen(edge - 20, y) < 90) ++dark;
      if (shot.GetRed(edge - 24, y) < 90 && shot.GetGreen(edge - 24, y) < 90) ++beside;
    }
    EXPECT_EQ(dark, samples) << "the line across the pane";
    EXPECT_LT(beside, samples / 3);
  }
  Mouse(p, wxEVT_LEFT_UP, {edge - 20, head.y / 2});
  EXPECT_EQ(d.arColWidth[2], int((old - 20) / 0.379147));
  // Past its left edge: the column goes to 0 and the second column takes
  // the line.
  const int line = p->GetCellRect(1, 0).l + 40;
  const int e2 = p->GetCellRect(2, 0).r;
  Mouse(p, wxEVT_LEFT_DOWN, {e2, head.y / 2});
  Mouse(p, wxEVT_MOTION, {line, head.y / 2});
  Mouse(p, wxEVT_LEFT_UP, {line, head.y / 2});
  EXPECT_EQ(d.arColWidth[2], 0);
  EXPECT_EQ(d.arColWidth[1], int(40 / 0.379147));
  SaveShot(Paint(p), "border-drag.png");
  // Undo twice brings both widths back; redo the last.
  const int widthB = d.arColWidth[1];
  Command(child(), kUndo);
  EXPECT_EQ(d.arColWidth[2], int((old - 20) / 0.379147));
  EXPECT_EQ(d.arColWidth[1], 300);
  Command(child(), kUndo);
  EXPECT_EQ(d.arColWidth[2], 300);
  Command(child(), kRedo);
  Command(child(), kRedo);
  EXPECT_EQ(d.arColWidth[1], widthB);
  EXPECT_EQ(d.arColWidth[2], 0);
}

TEST_F(ReportEdit, KeysMoveTheCurrentCellTheCaretAndTheBlock) {
  CVybbData m = Sheet(12, 40);
  m.arColWidth[3] = 0;  // a hidden column is passed over
  CVybbWxDoc* doc = OpenSheet(m, "KEYS.QVT");
  ASSERT_TRUE(doc);
  CVybbView* p = pane();
  CVybbData& d = doc->m_data;
  Click(p, At(1, 0));
  Click(p, At(0, 0));
  EXPECT_EQ(d.nCaret, 2) << "the caret at the clicked place: after the text";
  Key(p, WXK_HOME);
  EXPECT_EQ(d.nCaret, 0);
  // Right inside the text moves the caret; at its end, the next column.
  Key(p, WXK_RIGHT);
  EXPECT_EQ(d.nCaret, 1);
  EXPECT_EQ(d.nCurCol, 0);
  Key(p, WXK_RIGHT);
  Key(p, WXK_RIGHT);
  EXPECT_EQ(d.nCurCol, 1);
  Key(p, WXK_TAB);
  EXPECT_EQ(d.nCurCol, 2);
  Key(p, WXK_TAB);
  EXPECT_EQ(d.nCurCol, 4) << "the hidden column is passed over";
  Key(p, WXK_LEFT);
  EXPECT_EQ(d.nCurCol, 2);
  // End puts the caret after the text, Home before it; Shift+Home selects.
  Key(p, WXK_END);
  EXPECT_EQ(d.nCaret, 2);
  Key(p, WXK_HOME, wxMOD_SHIFT);
  EXPECT_EQ(d.nSelMode, 1);
  EXPECT_EQ(std::min(d.nCharAnchor, d.nCharEnd), 0);
  EXPECT_EQ(std::max(d.nCharAnchor, d.nCharEnd), 2);
  // Enter moves down with the caret at 0; Down and Up.
  Key(p, WXK_RETURN);
  EXPECT_EQ(d.nSelMode, 0);
  EXPECT_EQ(d.nCurRow, 1);
  EXPECT_EQ(d.nCaret, 0);
  Key(p, WXK_DOWN);
  EXPECT_EQ(d.nCurRow, 2);
  Key(p, WXK_UP);
  EXPECT_EQ(d.nCurRow, 1);
  // Shift+Down extends a block from the current cell.
  Key(p, WXK_DOWN, wxMOD_SHIFT);
  Key(p, WXK_DOWN, wxMOD_SHIFT);
  EXPECT_EQ(d.nSelMode, 2);
  EXPECT_EQ(d.rectSel, (VyRect4{2, 1, 2, 3}));
  EXPECT_EQ(d.nCurRow, 1);
  Key(p, WXK_ESCAPE);
  EXPECT_EQ(d.nSelMode, 0);
  EXPECT_EQ(d.rectSel, (VyRect4{2, 1, 2, 1}));
  // PageDown: one data area of rows further, the pane scrolled.
  const int rowsShown = p->GetDataRect().Height() / p->RowPixels(0);
  Key(p, WXK_PAGEDOWN);
  EXPECT_GE(d.nCurRow, 1 + rowsShown);
  EXPECT_LE(d.nCurRow, 2 + rowsShown);
  EXPECT_GT(p->FirstRow(), 0);
  // Enter at the last row does nothing; Ctrl+Home goes to A1.
  Key(p, WXK_DOWN, wxMOD_CONTROL);
  EXPECT_EQ(d.nCurRow, 39);
  Key(p, WXK_RETURN);
  EXPECT_EQ(d.nCurRow, 39);
  // Ctrl+Right to the last column scrolls the columns; Ctrl+Home back to A1.
  Key(p, WXK_RIGHT, wxMOD_CONTROL);
  EXPECT_EQ(d.nCurCol, 11);
  EXPECT_GT(p->FirstCol(), 0);
  EXPECT_GE(p->GetCellRect(11, d.nCurRow).l, p->GetDataRect().l);
  Key(p, WXK_HOME, wxMOD_CONTROL);
  EXPECT_EQ(d.nCurRow, 0);
  EXPECT_EQ(d.nCurCol, 0);
  EXPECT_EQ(p->FirstRow(), 0);
  EXPECT_EQ(p->FirstCol(), 0);
  // Down at the bottom of the area scrolls one row.
  const int last = p->GetDataRect().Height() / p->RowPixels(0) - 1;
  for (int i = 0; i < last; ++i) Key(p, WXK_DOWN);
  EXPECT_EQ(p->FirstRow(), 0);
  Key(p, WXK_DOWN);
  Key(p, WXK_DOWN);
  EXPECT_GE(p->FirstRow(), 1);
  EXPECT_EQ(d.nCurRow, last + 2);
}

TEST_F(ReportEdit, HeaderStripsHitCellsBordersAndTheBandNextToAHiddenRowOrColumn) {
  CVybbData m = Sheet(6, 6);
  m.arColWidth[2] = 0;
  m.arRowHeight[3] = 0;
  ASSERT_TRUE(OpenSheet(m, "HIT.QVT"));
  CVybbView* p = pane();
  const wxSize head = p->GetHeaderSize();
  const int e0 = p->GetCellRect(0, 0).r, e1 = p->GetCellRect(1, 0).r, r0 = p->GetCellRect(0, 0).b,
            r2 = p->GetCellRect(0, 2).b;
  struct Case {
    wxPoint at;
    int kind, col, row;
  } cases[] = {
      {{2, 2}, CVybbView::kHitHeader, -1, -1},
      {{e0 - 10, 5}, CVybbView::kHitHeader, 0, -1},
      {{e0 - 3, 5}, CVybbView::kHitBorder, 0, -1},
      {{e0 + 3, 5}, CVybbView::kHitBorder, 0, -1},
      {{e1 - 2, 5}, CVybbView::kHitBorder, 1, -1},       // left of the hidden column's edge
      {{e1 + 2, 5}, CVybbView::kHitHiddenBorder, 2, -1},  // at or right of it: the hidden column
      {{5, r0 - 8}, CVybbView::kHitHeader, -1, 0},
      {{5, r0 + 2}, CVybbView::kHitBorder, -1, 0},
      {{5, r2 + 1}, CVybbView::kHitHiddenBorder, -1, 3},
      {{head.x + 5, head.y + 5}, CVybbView::kHitNone, 0, 0},  // a cell: no header
  };
  for (const Case& c : cases) {
    int col = 0, row = 0;
    EXPECT_EQ(p->HitTestHeader(c.at, col, row), c.kind) << c.at.x << "," << c.at.y;
    if (c.kind == CVybbView::kHitNone) continue;
    EXPECT_EQ(col, c.col) << c.at.x << "," << c.at.y;
    EXPECT_EQ(row, c.row) << c.at.x << "," << c.at.y;
  }
  // Dragging the hidden column's band brings the column back.
  Mouse(p, wxEVT_LEFT_DOWN, {e1 + 2, 5});
  Mouse(p, wxEVT_MOTION, {e1 + 52, 5});
  Mouse(p, wxEVT_LEFT_UP, {e1 + 52, 5});
  EXPECT_EQ(child()->m_pDoc->m_data.arColWidth[2], int(50 / 0.379147));
  EXPECT_EQ(child()->m_pDoc->m_data.arColWidth[1], 300);
}

TEST_F(ReportEdit, TypingIsOneUndoStepPerRunAndBackspaceStepsOverWholeCharacters) {
  CVybbWxDoc* doc = OpenSheet(vy::test::Blank(4, 4), "TYPE.QVT");
  ASSERT_TRUE(doc);
  CVybbView* p = pane();
  CVybbData& d = doc->m_data;
  Click(p, At(1, 1));
  Type(p, vy::ToWx("电费abc"));
  EXPECT_EQ(doc->GetCellPart(1, 1, 0), "电费abc");
  EXPECT_EQ(d.nCaret, 7);
  EXPECT_TRUE(doc->IsModified());
  SaveShot(Paint(p), "typed.png");
  Command(child(), kUndo);
  EXPECT_EQ(doc->GetCellPart(1, 1, 0), "");
  Command(child(), kRedo);
  EXPECT_EQ(doc->GetCellPart(1, 1, 0), "电费abc");
  // A click between two runs makes two steps.
  Click(p, At(2, 2));
  Type(p, "a");
  Click(p, At(2, 2));
  Key(p, WXK_END);
  Type(p, "b");
  EXPECT_EQ(doc->GetCellPart(2, 2, 0), "ab");
  Command(child(), kUndo);
  EXPECT_EQ(doc->GetCellPart(2, 2, 0), "a");
  Command(child(), kUndo);
  EXPECT_EQ(doc->GetCellPart(2, 2, 0), "");
  // A character GBK cannot hold is refused; the cell stays.
  Type(p, wxString::FromUTF8("\xF0\x9F\x98\x80"));
  EXPECT_EQ(doc->GetCellPart(2, 2, 0), "");
  // With a block selected, typing only collapses it.
  Key(p, WXK_RIGHT, wxMOD_SHIFT);
  EXPECT_EQ(d.nSelMode, 2);
  Type(p, "x");
  EXPECT_EQ(d.nSelMode, 0);
  EXPECT_EQ(doc->GetCellPart(2, 2, 0), "");

  // "a丂" (trail byte 0x40): Left and Backspace step over the whole character.
  Click(p, At(0, 0));
  Type(p, vy::ToWx("a\x81\x40"));
  EXPECT_EQ(doc->GetCellPart(0, 0, 0), "a\x81\x40");
  Key(p, WXK_LEFT);
  EXPECT_EQ(d.nCaret, 1);
  Key(p, WXK_END);
  Key(p, WXK_BACK);
  EXPECT_EQ(doc->GetCellPart(0, 0, 0), "a");
  EXPECT_EQ(d.nCaret, 1);
  Command(child(), kUndo);
  EXPECT_EQ(doc->GetCellPart(0, 0, 0), "a\x81\x40");
  // Delete after the caret.
  Key(p, WXK_HOME);
  Key(p, WXK_DELETE);
  EXPECT_EQ(doc->GetCellPart(0, 0, 0), "\x81\x40");
}

TEST_F(ReportEdit, AReadOnlyReportTakesNoEditingEvenFromAccelerators) {
  CVybbData m = Sheet(3, 3);
  CVybbWxDoc* doc = OpenSheet(m, "RO.QVT", true);
  ASSERT_TRUE(doc);
  ASSERT_TRUE(doc->m_bReadOnly);
  CVybbView* p = pane();
  Click(p, At(1, 1));
  Type(p, "zz");
  Key(p, WXK_BACK);
  Key(p, WXK_DELETE);
  ASSERT_TRUE(CVybbView::WriteClipboardText("q"));
  Command(child(), kPaste);
  Command(child(), kUndo);
  Command(child(), kCut);
  EXPECT_FALSE(Enabled(child(), kPaste));
  EXPECT_FALSE(Enabled(child(), kUndo));
  EXPECT_EQ(doc->GetCellPart(1, 1, 0), "B2");
  EXPECT_FALSE(doc->IsModified());
  // The context menu: editing items greyed, the format items there.
  {
    std::unique_ptr<wxMenu> menu(p->BuildContextMenu());
    ASSERT_EQ(menu->GetMenuItemCount(), 13u);
    const char* labels[] = {"撤消(&U)\tCtrl+Z", "恢复撤消(&R)\tCtrl+Y", "", "剪切(&T)\tCtrl+X", "复制(&C)\tCtrl+C",
                            "粘贴(&P)\tCtrl+V", "", "报表计算...\tF5", "", "字体 ...", "表线、背景色 ...",
                            "单元格版面 ...", "单元格数值格式..."};
    const bool enabled[] = {false, false, true, false, false, false, true, false, true, true, true, true, true};
    for (size_t i = 0; i < 13; ++i) {
      wxMenuItem* item = menu->FindItemByPosition(i);
      EXPECT_EQ(item->IsSeparator(), !*labels[i]) << i;
      if (item->IsSeparator()) continue;
      EXPECT_EQ(vy::FromWx(item->GetItemLabel()), labels[i]) << i;
      EXPECT_EQ(item->IsEnabled(), enabled[i]) << i;
    }
  }
  // Left and Right still move between cells.
  Key(p, WXK_RIGHT);
  EXPECT_EQ(doc->m_data.nCurCol, 2);
}

TEST_F(ReportEdit, BlocksCopyWithTheirFormatsBetweenWindowsAndPasteInsideTheSheet) {
  CVybbData m = Sheet(5, 5);
  m.arCellText[size_t(1 + 1 * 5)] = "\x1b" "G" "B2\x01\x01";  // bold
  CVybbWxDoc* first = OpenSheet(m, "SRC.QVT");
  ASSERT_TRUE(first);
  CVybbView* p = pane();
  // A1:B2 selected by a drag and copied.
  Mouse(p, wxEVT_LEFT_DOWN, At(0, 0));
  Mouse(p, wxEVT_MOTION, At(1, 1));
  Mouse(p, wxEVT_LEFT_UP, At(1, 1));
  EXPECT_TRUE(Enabled(child(), kCopy));
  Command(child(), kCopy);
  std::string text;
  bool convertible = false;
  ASSERT_TRUE(CVybbView::ReadClipboardText(text, convertible));
  EXPECT_EQ(text, "A1\tB1\nA2\tB2\n");

  // Pasted into a second window at C3: C3:D4 filled, D4 bold again.
  CVybbWxDoc* second = OpenSheet(vy::test::Blank(5, 5), "DST.QVT");
  ASSERT_TRUE(second && second != first);
  p = pane();
  Click(p, At(2, 2));
  Command(child(), kPaste);
  EXPECT_EQ(second->GetCellPart(2, 2, 0), "A1");
  EXPECT_EQ(second->GetCellPart(3, 3, 0), "\x1b" "G" "B2");
  SaveShot(Paint(p), "pasted-bold.png");
  Command(child(), kUndo);
  EXPECT_EQ(second->GetCellPart(3, 3, 0), "");
  EXPECT_EQ(second->GetCellPart(2, 2, 0), "");

  // Another program's text (not the copied block) is pasted plain; a 3 x 3
  // text at the second-to-last row and column fills 2 x 2.
  ASSERT_TRUE(CVybbView::WriteClipboardText("1\t2\t3\n4\t5\t6\n7\t8\t9\n"));
  Click(p, At(3, 3));
  Command(child(), kPaste);
  EXPECT_EQ(second->GetCellPart(3, 3, 0), "1");
  EXPECT_EQ(second->GetCellPart(4, 3, 0), "2");
  EXPECT_EQ(second->GetCellPart(3, 4, 0), "4");
  EXPECT_EQ(second->GetCellPart(4, 4, 0), "5");
  EXPECT_TRUE(CVybbView::ModuleClipboard().empty());
  // One word at the caret, in the cell's text.
  ASSERT_TRUE(CVybbView::WriteClipboardText("电"));
  Click(p, At(3, 3));
  Key(p, WXK_END);
  Command(child(), kPaste);
  EXPECT_EQ(second->GetCellPart(3, 3, 0), "1电");
  // A text with a character GBK has no form for changes nothing.
  {
    wxClipboardLocker lock;
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8("x\xF0\x9F\x98\x80")));
  }
  Command(child(), kPaste);
  EXPECT_EQ(second->GetCellPart(3, 3, 0), "1电");

  // Cut of a character selection, then undo brings the whole text back.
  Key(p, WXK_HOME, wxMOD_SHIFT);
  Command(child(), kCut);
  EXPECT_EQ(second->GetCellPart(3, 3, 0), "");
  ASSERT_TRUE(CVybbView::ReadClipboardText(text, convertible));
  EXPECT_EQ(text, "1电");
  Command(child(), kUndo);
  EXPECT_EQ(second->GetCellPart(3, 3, 0), "1电");
  // Delete of a block empties it; undo refills.
  Mouse(p, wxEVT_LEFT_DOWN, At(3, 3));
  Mouse(p, wxEVT_MOTION, At(4, 4));
  Mouse(p, wxEVT_LEFT_UP, At(4, 4));
  Key(p, WXK_DELETE);
  EXPECT_EQ(second->GetCellPart(4, 4, 0), "");
  Command(child(), kUndo);
  EXPECT_EQ(second->GetCellPart(4, 4, 0), "5");
  // In the fetch-formula part, Delete empties only the formulas.
  second->SetCellText(4, 4, "5");
  second->m_nEditPart = 1;
  second->SetCellText(4, 4, "get(1)");
  Mouse(p, wxEVT_LEFT_DOWN, At(3, 3));
  Mouse(p, wxEVT_MOTION, At(4, 4));
  Mouse(p, wxEVT_LEFT_UP, At(4, 4));
  Key(p, WXK_DELETE);
  EXPECT_EQ(second->GetCellPart(4, 4, 1), "");
  EXPECT_EQ(second->GetCellPart(4, 4, 0), "5");
}

TEST_F(ReportEdit, UndoAndRedoAcrossARowInsertionAndABorderDrag) {
  CVybbWxDoc* doc = OpenSheet(Sheet(4, 6), "ROWS.QVT");
  ASSERT_TRUE(doc);
  CVybbView* p = pane();
  CVybbData& d = doc->m_data;
  Click(p, At(0, 2));
  Key(p, WXK_HOME);
  Type(p, "x");
  // Two rows inserted before row 3 through the document.
  vy::test::RecordRowsCols(*doc, 0, 2, 0, 2);
  p->RedrawAllPanes(true);
  ASSERT_EQ(d.nRowNum, 8);
  // The row border under row 1 dragged 10 pixels down.
  const wxSize head = p->GetHeaderSize();
  const int edge = p->GetCellRect(0, 0).b;
  const int before = d.arRowHeight[0];
  Mouse(p, wxEVT_LEFT_DOWN, {head.x / 2, edge});
  Mouse(p, wxEVT_MOTION, {head.x / 2, edge + 10});
  Mouse(p, wxEVT_LEFT_UP, {head.x / 2, edge + 10});
  EXPECT_GT(d.arRowHeight[0], before);
  const int dragged = d.arRowHeight[0];

  Command(child(), kUndo);
  EXPECT_EQ(d.arRowHeight[0], before);
  EXPECT_EQ(d.nRowNum, 8);
  Command(child(), kUndo);
  EXPECT_EQ(d.nRowNum, 6);
  EXPECT_EQ(doc->GetCellPart(0, 2, 0), "xA3");
  EXPECT_TRUE(doc->m_changes.empty());
  Command(child(), kUndo);
  EXPECT_EQ(doc->GetCellPart(0, 2, 0), "A3");
  EXPECT_FALSE(Enabled(child(), kUndo));
  Command(child(), kRedo);
  Command(child(), kRedo);
  EXPECT_EQ(d.nRowNum, 8);
  EXPECT_EQ(doc->m_changes.size(), 1u);
  EXPECT_EQ(doc->GetCellPart(0, 4, 0), "xA3");
  Command(child(), kRedo);
  EXPECT_EQ(d.arRowHeight[0], dragged);
  EXPECT_FALSE(Enabled(child(), kRedo));
  // A step made in another edit part switches the document back to it.
  doc->m_nEditPart = 2;
  Click(p, At(1, 1));
  Type(p, "y");
  doc->m_nEditPart = 0;
  Command(child(), kUndo);
  EXPECT_EQ(doc->m_nEditPart, 2);
  EXPECT_EQ(doc->GetCellPart(1, 1, 2), "");
  EXPECT_EQ(doc->GetCellPart(1, 1, 0), "B2");
}


TEST_F(ReportEdit, ASubTableStoresWhatIsTypedAndRefusesCellsWithAMotherText) {
  // "12" was typed in the mother table: it is the template's, not a value.
  CVybbData m = vy::test::Blank(3, 3);
  m.arCellText[0] = "项目\x01\x01";
  m.arCellText[3] = "12\x01\x01";
  const std::string top = vy::test::TempDir();
  ASSERT_TRUE(m.WriteReportFile(top + "/SUBR.QVT"));
  mkdir((top + "/SUBR").c_str(), 0755);
  const std::string bsj = top + "/SUBR/1.BSJ";
  auto* doc = dynamic_cast<CVybbWxDoc*>(module_->OpenReportWindow(bsj, false, -1, "", false));
  Flush();
  ASSERT_TRUE(doc);
  Size();
  ASSERT_TRUE(doc->m_bSubTable);
  CVybbView* p = pane();
  auto& shown = vy::test::Messages();
  shown.Clear();
  Click(p, At(1, 0));
  Type(p, "5");
  EXPECT_EQ(doc->GetPartPlain(doc->m_data.arCellText[1], 3), "5");
  EXPECT_TRUE(shown.Texts().empty());
  const size_t steps = doc->m_undo.size();
  const std::string before = doc->m_data.arCellText[3];
  // Typing, Backspace and a one-cell paste on the mother text are refused
  // with the reason, and leave no step behind.
  Click(p, At(0, 1));
  shown.Push({Answer::Ok, Answer::Ok, Answer::Ok});
  Type(p, "7");
  Key(p, WXK_BACK);
  ASSERT_TRUE(CVybbView::WriteClipboardText("8"));
  Command(child(), kPaste);
  EXPECT_EQ(shown.Texts(), std::vector<std::string>(3, CVybbDoc::SubValueRefusal()));
  EXPECT_EQ(doc->m_data.arCellText[3], before);
  EXPECT_EQ(doc->m_undo.size(), steps);
  // A pasted block takes the free cells and names what it left out.
  shown.Clear();
  shown.Push(Answer::Ok);
  ASSERT_TRUE(CVybbView::WriteClipboardText("1\t2\n3\t4\n"));
  Command(child(), kPaste);
  EXPECT_EQ(shown.Texts(), std::vector<std::string>{vy::Format(CVybbDoc::SubValuesRefused(), 1)});
  EXPECT_EQ(doc->GetCellPart(0, 1, 0), "12");
  EXPECT_EQ(doc->GetPartPlain(doc->m_data.arCellText[3], 3), "");
  EXPECT_EQ(doc->GetPartPlain(doc->m_data.arCellText[4], 3), "2");
  EXPECT_EQ(doc->GetPartPlain(doc->m_data.arCellText[7], 3), "4");
  Command(child(), kUndo);
  EXPECT_EQ(doc->GetPartPlain(doc->m_data.arCellText[4], 3), "");
  // The message pane says where the shown 12 comes from.
  wxIdleEvent idle;
  child()->GetEventHandler()->ProcessEvent(idle);
  EXPECT_NE(vy::FromWx(child()->m_pStatusBar->GetStatusText(0)).find("母表正文"), std::string::npos);

  EXPECT_TRUE(doc->DoFileSave());
  CVybbData back;
  ASSERT_TRUE(back.ReadReportFile(bsj, false));
  ASSERT_EQ(back.arCellText.size(), 9u);
  EXPECT_EQ(back.arCellText[1], "5");
  EXPECT_EQ(back.arCellText[3], "");
}

}  // namespace
