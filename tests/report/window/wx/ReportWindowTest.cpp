// The report window under the display: a report opens from the module in
// its own child frame, is painted, saved and closed.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/dcscreen.h>
#include <wx/mdi.h>
#include <wx/aui/framemanager.h>
#include <wx/utils.h>
#include <wx/statusbr.h>

#include <map>
#include <memory>

#include <sys/stat.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>

#include "common/VyDatabase.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "platform/registry/Registry.h"
#include "report/sheet/ReportPassword.h"
#include "report/sheet/ReportForms.h"
#include "report/sheet/wx/VybbDialogs.h"
#include "report/sheet/wx/VybbTree.h"
#include "tests/controls/wx/VyBarScreenshot.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "platform/text/wx/WxText.h"
#include "report/sheet/BbDataType.h"
#include "report/window/wx/VybbIds.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"
#include "controls/wx/VyBar.h"
#include "shell/wx/StandInModules.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "tests/report/sheet/SheetSamples.h"
#include "tests/support/TestSupport.h"

namespace {

using vy::ui::Answer;

class TestApp : public CStandInVydlApp {
 public:
  void RegisterModules() override {
    RegisterStandInFormModules();
    (new CBbDataType)->Register();
  }
  // Report files need no year file.
  bool SignIn(const std::string&) override { return true; }
};

using vytest::Flush;

class ReportWindow : public testing::Test {
 protected:
  // The year file and the report tree, for the database tests.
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
    CVybbData m = vy::test::Blank(3, 2);
    m.sNa = "电费表";
    m.arCellText = {"项目\x01\x01", "", "金额\x01\x01", "电量\x01\x01", "", "合计\x01\x01"};
    m.arNodeLine[5] = {2, 2};  // thick lines at the second row's first cell
    m.arBkColor[4] = 0x00FFFF;
    ASSERT_TRUE(m.WriteReportFile(qvt));
  }
  void TearDown() override {
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    dir_.reset();
    CBbDataType::SetTemplateFactory(nullptr);
    CVybbWxDoc::SetSaveFileChooser(nullptr);
    vy::reg::Reload();
  }
  CVyMainFrm* frame() const { return windows_->GetMainFrame(); }
  CVybbChildFrm* child() const { return dynamic_cast<CVybbChildFrm*>(frame()->GetActiveChild()); }
  CVybbWxDoc* Open(const std::string& path) {
    auto* doc = dynamic_cast<CVybbWxDoc*>(module_->OpenReportWindow(path, false, -1, "", false));
    Flush();
    return doc;
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::string qvt = vy::test::TempDir() + "/R1.QVT";
  std::unique_ptr<TestApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
  CBbDataType* module_ = nullptr;
};

TEST(ReportTitle, LongTitlesAreCutAtACharacterBoundary) {
  EXPECT_EQ(CutReportTitle("short"), "short");
  const std::string thirty(30, 'a');
  EXPECT_EQ(CutReportTitle(thirty), thirty);
  // 27 single bytes and a double-byte character across bytes 28/29.
  const std::string t = std::string(27, 'a') + "电费表";
  EXPECT_EQ(CutReportTitle(t), std::string(27, 'a') + "...");
  const std::string even = std::string(26, 'a') + "电费表";
  EXPECT_EQ(CutReportTitle(even), std::string(26, 'a') + "电...");
}

TEST_F(ReportWindow, AReportFileOpensInItsOwnWindowAndClosingRestoresTheTemplateBox) {
  CVybbWxDoc* doc = Open(qvt);
  ASSERT_TRUE(doc);
  auto* child = dynamic_cast<CVybbChildFrm*>(frame()->GetActiveChild());
  ASSERT_TRUE(child);
  EXPECT_EQ(vy::FromWx(child->GetTitle()), "R1.QVT");
  EXPECT_EQ(child->m_pStatusBar->GetFieldsCount(), CVybbChildFrm::kStatusPanes);
  EXPECT_FALSE(app_->IsTemplateBoxVisible());
  EXPECT_FALSE(doc->IsModified());

  // The painted sheet: white cells, the coloured background, text.
  CVybbView* sheet = child->Pane();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->ColumnStart(3), int64_t(3) * sheet->ColumnPixels(0));
  const wxSize head = sheet->GetHeaderSize();
  EXPECT_EQ(head, wxSize(30, 20));
  wxBitmap bmp(400, 120, 24);
  {
    wxMemoryDC dc(bmp);
    sheet->OnDraw(dc, bmp.GetSize());
  }
  const wxImage img = bmp.ConvertToImage();
  if (const char* out = std::getenv("VY_SCREENSHOT")) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    img.SaveFile(out, wxBITMAP_TYPE_PNG);
  }
  const int x = head.x + sheet->ColumnPixels(0) + sheet->ColumnPixels(1) / 2, y = head.y + sheet->RowPixels(0) + 5;
  EXPECT_EQ(img.GetRed(x, y), 255);
  EXPECT_EQ(img.GetBlue(x, y), 0);  // 0x00FFFF is yellow (BGR)
  bool dark = false;
  for (int i = head.x + 2; i < head.x + sheet->ColumnPixels(0) - 2 && !dark; ++i)
    for (int j = head.y + 2; j < head.y + sheet->RowPixels(0) - 2 && !dark; ++j) dark = img.GetRed(i, j) < 100;
  EXPECT_TRUE(dark) << "the text of A1 is painted";

  // Scrolling is by whole columns and rows, inside the sheet.
  child->m_pSplitter->ScrollPaneColumn(0, 5);
  child->m_pSplitter->ScrollPaneRow(0, 1);
  EXPECT_EQ(sheet->FirstCol(), 2);
  EXPECT_EQ(sheet->FirstRow(), 1);

  child->Close();
  Flush();
  EXPECT_FALSE(frame()->GetActiveChild());
  EXPECT_TRUE(app_->IsTemplateBoxVisible());
}

TEST_F(ReportWindow, AReceivedFileWithoutZoomAndWithHugeSizesPaints) {
  CVybbWxDoc* doc = Open(qvt);
  ASSERT_TRUE(doc);
  auto* child = dynamic_cast<CVybbChildFrm*>(frame()->GetActiveChild());
  ASSERT_TRUE(child);
  CVybbView* sheet = child->Pane();
  ASSERT_TRUE(sheet);
  doc->m_data.nScrFact = 0;
  const int normal = sheet->ColumnPixels(0);
  doc->m_data.nScrFact = 100;
  EXPECT_EQ(normal, sheet->ColumnPixels(0)) << "zoom 0 counts as 100";
  doc->m_data.nScrFact = -5;
  doc->m_data.arColWidth = {2000000000, 2000000000, 2000000000};
  doc->m_data.arRowHeight = {-7, 2000000000};
  EXPECT_GT(sheet->ColumnStart(3), int64_t(0));
  EXPECT_EQ(sheet->RowPixels(0), 0);
  wxBitmap bmp(200, 100, 24);
  wxMemoryDC dc(bmp);
  sheet->OnDraw(dc, bmp.GetSize());
  doc->m_data.nScrFact = 2000000000;  // strips and fonts stay bounded
  sheet->OnDraw(dc, bmp.GetSize());
}

TEST_F(ReportWindow, AFailedSaveKeepsTheWindowModifiedAndTheCloseQuestion) {
  CVybbWxDoc* doc = Open(qvt);
  ASSERT_TRUE(doc);
  doc->SetCellText(0, 0, "改过");
  doc->m_nChange[0] = 1;
  ASSERT_TRUE(doc->IsModified());
  auto& messages = vy::test::Messages();
  messages.Clear();
  messages.Push(Answer::Ok);
  CVybbData::SetWriteFunction([](const void*, size_t, size_t, FILE*) -> size_t { return 0; });
  EXPECT_FALSE(doc->DoFileSave());
  EXPECT_EQ(messages.Pending(), 0u) << "the failed write is shown";
  CVybbData::SetWriteFunction(nullptr);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_NE(doc->m_saved.arCellText[0], doc->m_data.arCellText[0]);

  // The close question: Cancel keeps the window; Yes saves.
  messages.Clear();
  messages.Push({Answer::Cancel, Answer::Yes});
  auto* child = frame()->GetActiveChild();
  child->Close();
  Flush();
  EXPECT_EQ(frame()->GetActiveChild(), child);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_NE(messages.Shown()[0].text.find("已被改变，存盘吗？"), std::string::npos);
  child->Close();
  Flush();
  EXPECT_FALSE(frame()->GetActiveChild());
  CVybbData back;
  ASSERT_TRUE(back.ReadReportFile(qvt, false));
  EXPECT_EQ(back.arCellText[0].substr(0, 4), "改过");
}

TEST_F(ReportWindow, SaveAsTextTakesTheSubTableValueWhereTheMotherTextIsBlank) {
  CVybbWxDoc* doc = Open(qvt);
  ASSERT_TRUE(doc);
  doc->m_data.arCellText[1] = "  \x01\x01\x01" "42";
  const std::string txt = vy::test::TempDir() + "/r.txt";
  ASSERT_TRUE(doc->WriteText(txt));
  const std::vector<uint8_t> bytes = vy::test::ReadBytes(txt);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "项目\t42\t金额\n电量\t\t合计\n");
  EXPECT_FALSE(doc->WriteText(vy::test::TempDir() + "/missing/r.txt"));
}

// A sheet of every kind of cell: rich Chinese text, thick and dotted
// lines, blocks merged over columns and over rows, distributed text.
CVybbData RichSample() {
  CVybbData m = vy::test::Blank(8, 10);
  m.sNa = "售电月报";
  auto at = [&m](int c, int r) { return size_t(c + r * m.nColNum); };
  auto node = [&m](int c, int r) { return size_t(c + r * (m.nColNum + 1)); };
  m.arColWidth[0] = 420;
  // Row 0: a title merged over columns 1 to 5, centred (code 5), large.
  for (int c = 1; c <= 5; ++c) {
    m.arAlign[at(c, 0)] = {6, 0};
    m.arSpanFrom[at(c, 0)] = {1, 0};
    m.arSpanTo[at(c, 0)] = {5, 0};
  }
  m.arRowHeight[0] = 140;
  m.arCellText[at(1, 0)] = "\x1bP24\x1c\x1bG售电\x1bQ255\x1c月报\x1bH\x1bQ0\x1c表\x01\x01";
  // Column 0, rows 2 to 4: one block over rows, a line per row.
  for (int r = 2; r <= 4; ++r) {
    m.arAlign[at(0, r)] = {2, 4};
    m.arSpanFrom[at(0, r)] = {0, 2};
    m.arSpanTo[at(0, r)] = {0, 4};
  }
  m.arCellText[at(0, 2)] = "居民\x01\x01";
  m.arCellText[at(0, 3)] = "\x1b" "A生活\x1b" "B\x01\x01";
  m.arCellText[at(0, 4)] = "用电\x01\x01";
  m.arCellText[at(0, 1)] = "分类\x01\x01";
  m.arAlign[at(0, 1)] = {3, 0};  // distributed
  m.arCellText[at(1, 1)] = "电量 合计\x01\x01";
  m.arAlign[at(1, 1)] = {3, 0};
  m.arCellText[at(2, 1)] = "\x1bQ16711680\x1c蓝色\x1b" "C下划\x01\x01";
  m.arCellText[at(3, 2)] = "1234.5\x01\x01";
  m.arAlign[at(3, 2)] = {1, 0};
  m.arCellText[at(4, 6)] = "选中\x01\x01";
  m.arBkColor[at(2, 3)] = 0x00FFFF;
  // A thick frame around rows 1 to 8, dotted lines inside row 6.
  for (int c = 0; c < 8; ++c) m.arNodeLine[node(c, 1)].second = 2, m.arNodeLine[node(c, 9)].second = 2;
  for (int r = 1; r < 9; ++r) m.arNodeLine[node(0, r)].first = 2, m.arNodeLine[node(8, r)].first = 2;
  for (int c = 1; c < 8; ++c) m.arNodeLine[node(c, 6)].first = 3;
  m.arNodeLine[node(1, 7)].second = 3;
  // No lines inside the merged title.
  for (int c = 2; c <= 5; ++c) m.arNodeLine[node(c, 0)].first = 0;
  return m;
}

void SaveShot(const wxImage& img, const std::string& name) {
  const char* dir = std::getenv("VY_SHOT_DIR");
  if (!dir) return;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  img.SaveFile(std::string(dir) + "/" + name, wxBITMAP_TYPE_PNG);
}

// The whole main window as the screen shows it (only with VY_SHOT_DIR).
void SaveWindowShot(wxWindow* w, const std::string& name) {
  if (!std::getenv("VY_SHOT_DIR")) return;
  w->SetSize(1200, 760);
  for (int i = 0; i < 20; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxMilliSleep(10);
    wxYield();
  }
  w->Update();
  wxScreenDC screen;
  const wxRect r = w->GetScreenRect();
  wxBitmap bmp(r.width, r.height, 24);
  {
    wxMemoryDC dc(bmp);
    dc.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
  }
  SaveShot(bmp.ConvertToImage(), name);
}

wxImage Paint(CVybbView* pane, wxSize size) {
  wxBitmap bmp(size, 24);
  {
    wxMemoryDC dc(bmp);
    pane->OnDraw(dc, size);
  }
  return bmp.ConvertToImage();
}

// Every pane of a splitter at its place (grey between them).
wxImage PaintPanes(CVybbSplitter* split) {
  const wxSize size = split->GetClientSize();
  wxBitmap bmp(size, 24);
  {
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxLIGHT_GREY_BRUSH);
    dc.Clear();
    for (int r = 0; r < split->PaneRows(); ++r)
      for (int c = 0; c < split->PaneCols(); ++c) {
        CVybbView* p = split->GetPane(r, c);
        const wxRect at = p->GetRect();
        wxBitmap part(at.GetSize(), 24);
        {
          wxMemoryDC pdc(part);
          p->OnDraw(pdc, at.GetSize());
        }
        dc.DrawBitmap(part, at.GetPosition());
      }
  }
  return bmp.ConvertToImage();
}

bool Dark(const wxImage& img, int x, int y) { return img.GetRed(x, y) < 90 && img.GetGreen(x, y) < 90; }

TEST_F(ReportWindow, CellsPaintTheirRichTextLinesBlocksAndSelectionAtEachZoom) {
  CVybbData m = RichSample();
  const std::string path = vy::test::TempDir() + "/RICH.QVT";
  for (int zoom : {50, 100, 200}) {
    m.nScrFact = zoom;
    ASSERT_TRUE(m.WriteReportFile(path));
    CVybbWxDoc* doc = Open(path);
    ASSERT_TRUE(doc);
    CVybbView* pane = child()->Pane();
    ASSERT_TRUE(pane);
    // A block selected: columns 4 to 6 of rows 5 to 7.
    doc->m_data.nSelMode = 2;
    doc->m_data.rectSel = {4, 5, 6, 7};
    doc->m_data.nCurCol = 4, doc->m_data.nCurRow = 5;
    const wxImage img = Paint(pane, {9 * zoom + 100, 56 * zoom / 10});
    SaveShot(img, vy::Format("zoom%d.png", zoom));
    if (zoom == 100) SaveWindowShot(frame(), "window100.png");
    const wxSize head = pane->GetHeaderSize();
    EXPECT_EQ(head, wxSize(30 * zoom / 100, 20 * zoom / 100));
    auto rect = [&](int c, int r) { return pane->GetCellRect(c, r); };

    // The selection is inverted: white cells show black.
    const VyPixRect sel = rect(5, 7);
    EXPECT_TRUE(Dark(img, sel.l + 4, sel.t + 4)) << zoom;
    // Inside the merged title no column line is drawn.
    const VyPixRect t2 = rect(3, 0);
    EXPECT_FALSE(Dark(img, t2.l, t2.t + 3)) << zoom;
    // The thick top line of row 1: three pixels at and above the boundary.
    const VyPixRect a2 = rect(3, 1);
    for (int dy : {-2, -1, 0}) EXPECT_TRUE(Dark(img, a2.l + 10, a2.t + dy)) << zoom << " " << dy;
    EXPECT_FALSE(Dark(img, a2.l + 10, a2.t + 2)) << zoom;
    // Dotted lines alternate.
    const VyPixRect d = rect(2, 6);
    int on = 0, off = 0;
    for (int y = d.t + 2; y < d.b - 2; ++y) (Dark(img, d.l, y) ? on : off)++;
    EXPECT_GT(on, 0);
    EXPECT_GT(off, 0);
    // Red characters in the title.
    bool red = false;
    const VyPixRect b = pane->GetCellRect(1, 0);
    for (int x = b.l; x < std::min(img.GetWidth(), b.l + pane->ColumnPixels(1) * 5) && !red; ++x)
      for (int y = b.t; y < b.b && !red; ++y)
        red = img.GetRed(x, y) > 180 && img.GetGreen(x, y) < 90 && img.GetBlue(x, y) < 90;
    EXPECT_TRUE(red) << zoom;
    child()->Close(true);
    Flush();
  }
}

TEST_F(ReportWindow, WideTextsThickLinesAtThePaneEdgeAndTheLastColumn) {
  CVybbData m = vy::test::Blank(4, 3);
  const std::string wide = "电费电费电费电费电费";
  m.arCellText[0] = wide + "\x01\x01";
  m.arAlign[0] = {1, 0};  // right-aligned, wider than the cell
  for (size_t i : {1u, 2u}) {
    m.arAlign[i] = {5, 0};  // merged over two columns, right-aligned
    m.arSpanFrom[i] = {1, 0};
    m.arSpanTo[i] = {2, 0};
  }
  m.arCellText[1] = wide + "\x14" + wide + "\x01\x01";  // a page field shows nothing
  m.arNodeLine[size_t(0 + 1 * 5)].first = 2;  // thick, in the first column shown
  m.arNodeLine[size_t(2 + 1 * 5)].first = 2;  // thick, inside the pane
  m.arNodeLine[size_t(2 + 0 * 5)].first = 0;  // no line inside the block
  const std::string path = vy::test::TempDir() + "/EDGE.QVT";
  ASSERT_TRUE(m.WriteReportFile(path));
  CVybbWxDoc* doc = Open(path);
  ASSERT_TRUE(doc);
  CVybbView* pane = child()->Pane();
  doc->m_data.nCurCol = 3, doc->m_data.nCurRow = 2;  // away from the cells looked at
  const wxImage img = Paint(pane, {600, 200});
  SaveShot(img, "edges.png");
  auto inkColumns = [&img](const VyPixRect& r) {
    int first = -1, last = -1;
    for (int x = r.l; x < r.r; ++x)
      for (int y = r.t + 2; y < r.b - 2; ++y)
        if (Dark(img, x, y)) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    return std::make_pair(first, last);
  };
  // A single right-aligned cell starts its too wide text at the left of
  // its text area and cuts it on the right.
  const VyPixRect a1 = pane->GetCellRect(0, 0);
  const auto ink = inkColumns(a1.Inset(1, 0));
  EXPECT_GE(ink.first, a1.l + 5);
  EXPECT_LE(ink.first, a1.l + 8);
  EXPECT_GE(ink.second, a1.r - 8) << "cut at the right";
  // The merged block ends it at its area's right and cuts it on the left.
  const VyPixRect block{pane->GetCellRect(1, 0).l, a1.t, pane->GetCellRect(2, 0).r, a1.b};
  const auto blockInk = inkColumns(block.Inset(1, 0));
  EXPECT_LE(blockInk.second, block.r - 5);
  EXPECT_GE(blockInk.second, block.r - 9);
  EXPECT_LE(blockInk.first, block.l + 3) << "cut at the left";
  // The thick left line is one pixel in the first column shown, three
  // pixels inside the pane.
  const VyPixRect a2 = pane->GetCellRect(0, 1), c2 = pane->GetCellRect(2, 1);
  const int y = a2.t + a2.Height() / 2;
  EXPECT_TRUE(Dark(img, a2.l, y));
  EXPECT_FALSE(Dark(img, a2.l - 2, y));
  for (int dx : {-2, -1, 0}) EXPECT_TRUE(Dark(img, c2.l + dx, y)) << dx;
  // The last column's right line, and three pixels cleared beyond it.
  const VyPixRect d2 = pane->GetCellRect(3, 1);
  EXPECT_TRUE(Dark(img, d2.r, y));
  EXPECT_EQ(img.GetRed(d2.r + 1, y), 255);
  EXPECT_EQ(img.GetRed(d2.r + 2, y), 255);
}

TEST_F(ReportWindow, TheCurrentCellShowsItsEditPartLeftAlignedAndKeepsTheCaretInside) {
  CVybbData m = vy::test::Blank(3, 2);
  m.arCellText[0] = "1234\x01" "sum(a1:a9)+sum(b1:b9)+sum(c1:c9)\x01";
  m.arAlign[0] = {1, 0};  // right-aligned
  const std::string path = vy::test::TempDir() + "/CUR.QVT";
  ASSERT_TRUE(m.WriteReportFile(path));
  CVybbWxDoc* doc = Open(path);
  ASSERT_TRUE(doc);
  CVybbView* pane = child()->Pane();
  doc->m_nEditPart = 1;
  doc->m_data.nCaret = 0;
  wxBitmap bmp(400, 120, 24);
  const VyPixRect r = pane->GetCellRect(0, 0);
  auto firstInk = [&] {
    {
      wxMemoryDC dc(bmp);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      pane->DrawCell(dc, 0, 0, nullptr, true);
    }
    const wxImage img = bmp.ConvertToImage();
    for (int x = r.l + 3; x < r.r - 3; ++x)
      for (int y = r.t + 3; y < r.b - 3; ++y)
        if (Dark(img, x, y)) return x;
    return -1;
  };
  const int ink = firstInk();
  EXPECT_GE(ink, r.l + 3);
  EXPECT_LE(ink, r.l + 6) << "the formula starts at the left";
  EXPECT_EQ(doc->m_data.nFirstChar, 0);
  // The caret at the end of a formula wider than the cell: the text
  // scrolls so that the caret stays inside.
  doc->m_data.nCaret = 32;
  firstInk();
  EXPECT_GT(doc->m_data.nFirstChar, 0);
  wxMemoryDC dc(bmp);
  wxPoint caret;
  const wxSize size = pane->PlaceCaret(dc, 0, 0, r, &caret);
  EXPECT_LT(caret.x, r.r);
  EXPECT_GT(size.y, 0);
}

TEST_F(ReportWindow, FourPanesKeepRowsAndColumnsInStep) {
  CVybbData m = RichSample();
  m.nRowNum = 40;
  const std::string path = vy::test::TempDir() + "/BIG.QVT";
  CVybbData big = vy::test::Blank(12, 40);
  for (int r = 0; r < 40; ++r) big.arRowHeight[size_t(r)] = 212;  // 80 pixels
  ASSERT_TRUE(big.WriteReportFile(path));
  CVybbWxDoc* doc = Open(path);
  ASSERT_TRUE(doc);
  CVybbSplitter* split = child()->m_pSplitter;
  split->SetSize(800, 600);
  split->SplitAt(300, 250);
  ASSERT_EQ(split->PaneRows(), 2);
  ASSERT_EQ(split->PaneCols(), 2);
  CVybbView* p[2][2] = {{split->GetPane(0, 0), split->GetPane(0, 1)}, {split->GetPane(1, 0), split->GetPane(1, 1)}};
  EXPECT_EQ(p[0][1]->GetHeaderSize(), wxSize(0, 20)) << "no row numbers in the second pane column";
  EXPECT_EQ(p[1][0]->GetHeaderSize(), wxSize(30, 0)) << "no column letters in the second pane row";
  EXPECT_EQ(p[1][1]->GetPaneIndex(), 3);

  split->ScrollPaneRow(1, 7);
  split->ScrollPaneColumn(1, 3);
  EXPECT_EQ(p[1][0]->FirstRow(), 7);
  EXPECT_EQ(p[1][1]->FirstRow(), 7);
  EXPECT_EQ(p[0][0]->FirstRow(), 0);
  EXPECT_EQ(p[0][1]->FirstCol(), 3);
  EXPECT_EQ(p[1][1]->FirstCol(), 3);
  EXPECT_EQ(p[1][0]->FirstCol(), 0);

  // Page down in a data area 300 pixels high with rows of 80: the row
  // that held the old bottom edge comes first.
  p[0][0]->SetSize(400, 320);
  EXPECT_EQ(p[0][0]->ScrollRowTarget(wxEVT_SCROLL_PAGEDOWN, 0), 3);
  // A thumb inside column 4 makes column 4 the first.
  EXPECT_EQ(p[0][0]->ScrollColumnTarget(wxEVT_SCROLL_THUMBTRACK, p[0][0]->ColumnStart(4) + 5), 4);
  EXPECT_EQ(p[0][0]->ScrollRowTarget(wxEVT_SCROLL_BOTTOM, 0), 39);
  // One wheel message, whatever its size, is one row, for the pane row.
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = -360;
  p[1][1]->GetEventHandler()->ProcessEvent(wheel);
  EXPECT_EQ(p[1][0]->FirstRow(), 8);
  EXPECT_EQ(p[0][1]->FirstRow(), 0);

  SaveShot(PaintPanes(split), "four-panes.png");
  split->SplitAt(0, 0);
  EXPECT_EQ(split->PaneRows(), 1);
  EXPECT_EQ(split->GetPane(1, 1), nullptr);
}

TEST(ReportHelp, TheWordAtTheCaretOrTheFinder) {
  const std::string f = "sum(A1:B3)+get(1,2)";
  EXPECT_EQ(GetHelpKeyword(f, 14), "get");
  EXPECT_EQ(GetHelpKeyword(f, 2), "sum");
  EXPECT_EQ(GetHelpKeyword("a+#b", 2), "#");
  EXPECT_EQ(GetHelpKeyword("", 0), "");
  EXPECT_EQ(GetHelpKeyword("12+34", 1), "");
}

TEST_F(ReportWindow, F1HandsTheFormulaWordOrTheFinderToTheHelp) {
  CVybbWxDoc* doc = Open(qvt);
  ASSERT_TRUE(doc);
  std::vector<std::string> asked;
  SetReportHelpHook([&asked](const std::string& k) { asked.push_back(k); });
  doc->SetCellText(0, 0, "x");
  doc->m_nEditPart = 1;
  doc->SetCellText(0, 0, "sum(A1:B3)+get(1,2)");
  doc->m_data.nCurCol = doc->m_data.nCurRow = 0;
  doc->m_data.nCaret = 14;
  CVybbView* pane = child()->Pane();
  vytest::SendKey(pane, wxEVT_CHAR_HOOK, WXK_F1);
  doc->m_data.nSelMode = 2;  // a block: the finder
  vytest::SendKey(pane, wxEVT_CHAR_HOOK, WXK_F1);
  SetReportHelpHook(nullptr);
  EXPECT_EQ(asked, (std::vector<std::string>{"get", ""}));
}

TEST_F(ReportWindow, TheFrameHasItsBarsAndGreysCommandsByTheirRules) {
  ASSERT_TRUE(Open(qvt));
  CVybbChildFrm* f = child();
  ASSERT_TRUE(f->m_pReportBar && f->m_pToolBar && f->GetMenuBar());
  EXPECT_EQ(f->m_pReportBar->GetId(), vyid::ToMenuId(43306));
  ASSERT_TRUE(f->m_pReportBar->m_pFontName && f->m_pReportBar->m_pFontSize && f->m_pReportBar->m_pZoom);
  const unsigned sizes = f->m_pReportBar->m_pFontSize->GetCount();
  auto state = [f](int id) {
    wxUpdateUIEvent e(vyid::ToMenuId(id));
    e.SetEventObject(f);
    f->GetEventHandler()->ProcessEvent(e);
    return std::make_pair(e.GetSetEnabled() ? e.GetEnabled() : true, e.GetSetChecked() && e.GetChecked());
  };
  // Update handling greys commands only: the panes and boxes stay usable.
  f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  Flush();
  EXPECT_TRUE(f->Pane()->IsEnabled());
  EXPECT_TRUE(f->m_pReportBar->m_pZoom->IsEnabled());
  EXPECT_TRUE(f->m_pSplitter->IsEnabled());
  EXPECT_TRUE(state(57603).first);        // save
  EXPECT_FALSE(state(43319).first);       // calculation: no sub table is open
  EXPECT_FALSE(state(57643).first);       // undo
  EXPECT_TRUE(state(43349).second);       // file mode checked
  EXPECT_FALSE(state(32850).second);
  // Hiding the report bar and showing it again keeps the boxes' contents.
  wxCommandEvent toggle(wxEVT_MENU, vyid::ToMenuId(43306));
  f->GetEventHandler()->ProcessEvent(toggle);
  EXPECT_FALSE(f->m_pReportBar->IsShown());
  f->GetEventHandler()->ProcessEvent(toggle);
  EXPECT_TRUE(f->m_pReportBar->IsShown());
  EXPECT_EQ(f->m_pReportBar->m_pFontSize->GetCount(), sizes);
  // Switching the storage mode changes the title only.
  wxCommandEvent db(wxEVT_MENU, vyid::ToMenuId(32850));
  f->GetEventHandler()->ProcessEvent(db);
  EXPECT_EQ(vy::FromWx(f->GetTitle()), "新报表");
  EXPECT_TRUE(state(32850).second);
  wxCommandEvent file(wxEVT_MENU, vyid::ToMenuId(43349));
  f->GetEventHandler()->ProcessEvent(file);
  EXPECT_EQ(vy::FromWx(f->GetTitle()), "R1.QVT");
  EXPECT_EQ(f->m_pStatusBar->GetFieldsCount(), 5);
}

// Both bars show the program's pictures: one of its own per button, none
// a stand-in shared with another, each with its tip.
TEST_F(ReportWindow, EveryButtonOfBothBarsShowsAPictureOfItsOwnWithItsTip) {
  ASSERT_TRUE(Open(qvt));
  CVybbChildFrm* f = child();
  ASSERT_TRUE(f->m_pReportBar && f->m_pToolBar);
  std::map<std::string, int> seen;
  std::map<int, std::string> tips;
  for (wxToolBar* bar : {f->m_pToolBar, static_cast<wxToolBar*>(f->m_pReportBar)}) {
    for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
      const wxToolBarToolBase* tool = bar->GetToolByPos(int(i));
      if (!tool || !tool->IsButton()) continue;
      const int id = vyid::FromMenuId(tool->GetId());
      const wxImage img = tool->GetNormalBitmap(wxSize(16, 16)).ConvertToImage();
      ASSERT_TRUE(img.IsOk()) << id;
      ASSERT_EQ(img.GetSize(), wxSize(16, 16)) << id;
      ASSERT_TRUE(img.HasAlpha()) << id;
      std::string pixels(reinterpret_cast<const char*>(img.GetData()), size_t(16 * 16 * 3));
      pixels.append(reinterpret_cast<const char*>(img.GetAlpha()), size_t(16 * 16));
      const auto [at, fresh] = seen.emplace(pixels, id);
      EXPECT_TRUE(fresh) << id << " shows the picture of " << at->second;
      tips[id] = vy::FromWx(tool->GetShortHelp());
      EXPECT_EQ(tips[id], vy::FromWx(tool->GetLabel())) << id;
    }
  }
  EXPECT_EQ(tips.size(), 46u);
  const std::pair<int, const char*> kept[] = {
      {rptid::ID_EDIT_MOTHER, "母表状态"}, {rptid::ID_REPORT_CALC, "报表计算"}, {ID_FILE_PRINT, "打印"},
      {rptid::ID_FRAME_THICK, "框粗"},     {rptid::ID_BOLD, "字体加粗"},        {rptid::ID_ALIGN_LEFT, "居左"},
      {rptid::ID_SPAN_LEFT, "跨栏居左"},   {rptid::ID_ALL_THIN, "框网皆细"},
  };
  for (const auto& [id, tip] : kept) EXPECT_EQ(tips[id], tip) << id;
  SaveScreenshot("report-window-bars", f);
}

// A frame command's state as the frame's update handling leaves it.
bool Enabled(wxWindow* f, int id) {
  wxUpdateUIEvent e(vyid::ToMenuId(id));
  e.SetEventObject(f);
  f->GetEventHandler()->ProcessEvent(e);
  return e.GetSetEnabled() ? e.GetEnabled() : true;
}
void Command(wxWindow* f, int id) {
  wxCommandEvent e(wxEVT_MENU, vyid::ToMenuId(id));
  e.SetEventObject(f);
  f->GetEventHandler()->ProcessEvent(e);
}

TEST_F(ReportWindow, PrintSetupAboutAndHelpAct) {
  ASSERT_TRUE(Open(qvt));
  CVybbChildFrm* f = child();
  for (int id : {57606, 57648, 57664, 57669}) EXPECT_TRUE(Enabled(f, id)) << id;
  // Print setup is the main frame's, as for the form windows.
  int setups = 0;
  frame()->Bind(wxEVT_MENU, [&setups](wxCommandEvent&) { ++setups; }, vyid::ToMenuId(57606));
  Command(f, 57606);
  EXPECT_EQ(setups, 1);
  // The about box names the program and its version.
  auto& shown = vy::test::Messages();
  shown.Clear();
  shown.Push(Answer::Ok);
  Command(f, 57664);
  ASSERT_EQ(shown.Shown().size(), 1u);
  EXPECT_NE(shown.Shown()[0].text.find(app_->m_sProductTitle), std::string::npos);
  EXPECT_NE(shown.Shown()[0].text.find(app_->m_sEdition), std::string::npos);
  // Context help (Shift+F1, the toolbar's help) goes where F1 goes.
  std::vector<std::string> asked;
  SetReportHelpHook([&asked](const std::string& k) { asked.push_back(k); });
  Command(f, 57669);
  SetReportHelpHook(nullptr);
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(ReportWindow, ANewWindowShowsTheSameReportAndOnlyTheLastOneAsks) {
  CVybbWxDoc* doc = Open(qvt);
  ASSERT_TRUE(doc);
  CVybbChildFrm* first = child();
  Command(first, 57648);
  Flush();
  CVybbChildFrm* second = child();
  ASSERT_TRUE(second);
  ASSERT_NE(second, first);
  EXPECT_EQ(second->m_pDoc, doc);
  EXPECT_EQ(vy::FromWx(first->GetTitle()), "R1.QVT:1");
  EXPECT_EQ(vy::FromWx(second->GetTitle()), "R1.QVT:2");
  // Typed in one window, the report changes in both.
  doc->m_data.nCurCol = 1, doc->m_data.nCurRow = 0;
  second->Pane()->SetFocus();
  second->Pane()->TypeText("9");
  EXPECT_EQ(first->m_pDoc->GetCellPart(1, 0, 0), "9");
  // Closing one of the windows asks nothing and keeps the report.
  auto& shown = vy::test::Messages();
  shown.Clear();
  EXPECT_TRUE(second->Close());
  Flush();
  EXPECT_TRUE(shown.Texts().empty());
  ASSERT_EQ(child(), first);
  EXPECT_EQ(first->m_pDoc, doc);
  EXPECT_EQ(vy::FromWx(first->GetTitle()), "R1.QVT");
  // The last one asks before the report goes.
  shown.Push(Answer::No);
  EXPECT_TRUE(first->Close());
  Flush();
  EXPECT_EQ(shown.Texts().size(), 1u);
  EXPECT_FALSE(frame()->GetActiveChild());
}

TEST_F(ReportWindow, TheBarsDockOnEverySideAndTurnAtTheLeftAndRight) {
  ASSERT_TRUE(Open(qvt));
  frame()->SetSize(1000, 700);
  for (int i = 0; i < 20; ++i) {
    wxYield();
    wxMilliSleep(5);
  }
  Flush();
  CVybbChildFrm* f = child();
  ASSERT_TRUE(f->m_pDock);
  for (wxWindow* bar : {static_cast<wxWindow*>(f->m_pToolBar), static_cast<wxWindow*>(f->m_pReportBar)}) {
    wxAuiPaneInfo& p = f->m_pDock->GetPane(bar);
    ASSERT_TRUE(p.IsOk());
    EXPECT_TRUE(p.IsToolbar());
    EXPECT_TRUE(p.IsTopDockable() && p.IsBottomDockable() && p.IsLeftDockable() && p.IsRightDockable());
    EXPECT_TRUE(p.IsFloatable());
  }
  // The status bar stays below, across the frame.
  EXPECT_GT(f->m_pStatusBar->GetSize().x, f->GetClientSize().x * 9 / 10);
  EXPECT_GT(f->m_pStatusBar->GetPosition().y, f->m_pSplitter->GetPosition().y);
  // Docked at the left the tool bar stands upright; back at the top it lies.
  f->m_pDock->GetPane(f->m_pToolBar).Left();
  f->m_pDock->Update();
  Flush();
  EXPECT_TRUE(f->m_pToolBar->HasFlag(wxTB_VERTICAL));
  const wxSize upright = f->m_pToolBar->GetSize();
  EXPECT_GT(upright.y, upright.x);
  EXPECT_LT(f->m_pToolBar->GetPosition().x, f->m_pSplitter->GetPosition().x);
  f->m_pDock->GetPane(f->m_pToolBar).Top();
  f->m_pDock->Update();
  Flush();
  EXPECT_FALSE(f->m_pToolBar->HasFlag(wxTB_VERTICAL));
  // The view menu still hides and shows a docked bar.
  Command(f, 43306);
  EXPECT_FALSE(f->m_pReportBar->IsShown());
  EXPECT_FALSE(f->m_pDock->GetPane(f->m_pReportBar).IsShown());
  Command(f, 43306);
  EXPECT_TRUE(f->m_pReportBar->IsShown());
}

// A floated bar's frame has a title bar only when it has a title: without
// one it cannot be moved or docked again and stays over the window's tabs.
TEST_F(ReportWindow, AFloatedBarHasATitleToMoveItBy) {
  ASSERT_TRUE(Open(qvt));
  CVybbChildFrm* f = child();
  ASSERT_TRUE(f->m_pDock);
  const std::pair<wxWindow*, const char*> bars[] = {{f->m_pToolBar, "工具栏"}, {f->m_pReportBar, "对话栏"}};
  for (const auto& [bar, title] : bars) {
    f->m_pDock->GetPane(bar).Float();
    f->m_pDock->Update();
    Flush();
    wxAuiPaneInfo& p = f->m_pDock->GetPane(bar);
    ASSERT_TRUE(p.IsFloating()) << title;
    ASSERT_TRUE(p.frame) << title;
    EXPECT_EQ(vy::FromWx(p.frame->GetTitle()), title);
    p.Dock().Top();
    f->m_pDock->Update();
    Flush();
    EXPECT_TRUE(f->m_pDock->GetPane(bar).IsDocked()) << title;
  }
}

TEST_F(ReportWindow, TheMessagePaneSaysWhatToDoFirstAndTheCurrentCellShowsItsText) {
  // A new report: no rows, no columns.
  CVybbWxDoc* doc = Open(vy::test::TempDir() + "/NEW.QVT");
  ASSERT_TRUE(doc);
  auto pane0 = [this] {
    wxIdleEvent idle;
    child()->GetEventHandler()->ProcessEvent(idle);
    return vy::FromWx(child()->m_pStatusBar->GetStatusText(0));
  };
  EXPECT_NE(pane0().find("增加行、栏"), std::string::npos);
  child()->Close();
  Flush();
  // A mother table: calculation waits for a sub table.
  doc = Open(qvt);
  ASSERT_TRUE(doc);
  EXPECT_FALSE(Enabled(child(), 43319));
  EXPECT_NE(pane0().find("子表"), std::string::npos);
  // In the formula state the current cell without a formula shows its
  // text, as it does when it is not current.
  doc->m_nEditPart = 1;
  doc->m_data.nCurCol = doc->m_data.nCurRow = 0;
  CVybbView* pane = child()->Pane();
  const VyPixRect r = pane->GetCellRect(0, 0);
  wxBitmap bmp(400, 120, 24);
  {
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    pane->DrawCell(dc, 0, 0, nullptr, true);
  }
  const wxImage img = bmp.ConvertToImage();
  bool ink = false;
  for (int x = r.l + 3; x < r.r - 3 && !ink; ++x)
    for (int y = r.t + 3; y < r.b - 3 && !ink; ++y) ink = Dark(img, x, y);
  EXPECT_TRUE(ink) << "the current cell shows 项目";
}

TEST_F(ReportWindow, AReadOnlyFileAsksForANewName) {
  CVybbWxDoc* doc = Open(qvt);
  ASSERT_TRUE(doc);
  doc->m_nChange[0] = 1;
  ASSERT_EQ(chmod(qvt.c_str(), 0444), 0);
  const auto before = vy::test::ReadBytes(qvt);
  std::string asked;
  CVybbWxDoc::SetSaveFileChooser([&](const std::string& filter, std::string*) {
    asked = filter;
    return false;
  });
  EXPECT_FALSE(doc->DoFileSave());
  EXPECT_EQ(asked, "岱湖帆报表文件(*.QVT)|*.QVT");
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(vy::test::ReadBytes(qvt), before);
  chmod(qvt.c_str(), 0644);

  // A new name: the report is written there as a mother table.
  const std::string other = vy::test::TempDir() + "/NEW";
  CVybbWxDoc::SetSaveFileChooser([&](const std::string&, std::string* path) {
    *path = other;
    return true;
  });
  ASSERT_EQ(chmod(qvt.c_str(), 0444), 0);
  EXPECT_TRUE(doc->DoFileSave());
  chmod(qvt.c_str(), 0644);
  EXPECT_EQ(doc->m_sMotherPath, other + ".QVT");
  EXPECT_EQ(vy::FromWx(child()->GetTitle()), "NEW.QVT");
  EXPECT_FALSE(doc->IsModified());

  // Save as text says when the file cannot be made.
  CVybbWxDoc::SetSaveFileChooser([&](const std::string& filter, std::string* path) {
    EXPECT_EQ(filter, "文本文档(*.TXT;*.XLS)|*.TXT;*.XLS");
    EXPECT_EQ(path->substr(path->size() - 4), ".txt") << vy::GbkToUtf8(*path);
    *path = vy::test::TempDir() + "/missing/r.TXT";
    return true;
  });
  vy::test::Messages().Push(Answer::Ok);
  doc->OnSaveAsText();
  ASSERT_EQ(vy::test::Messages().Shown().size(), 1u);
  EXPECT_NE(vy::test::Messages().Shown()[0].text.find("不能创建文件"), std::string::npos);
}

// Save as text proposes the documents folder (the home folder without one),
// then the folder last saved in; paths with Chinese names are kept whole.
TEST_F(ReportWindow, SaveAsTextProposesDocumentsThenLastFolder) {
  CVybbWxDoc* doc = Open(qvt);
  ASSERT_TRUE(doc);
  const std::string home = vy::test::TempDir() + "/家";
  ASSERT_TRUE(vy::MakeDirs(home + "/报表"));
  const char* oldHome = getenv("HOME");
  const std::string saved = oldHome ? oldHome : "";
  setenv("HOME", vy::NativePath(home).c_str(), 1);
  std::vector<std::string> proposed;
  CVybbWxDoc::SetSaveFileChooser([&](const std::string&, std::string* path) {
    proposed.push_back(*path);
    *path = home + "/报表/r";
    return true;
  });
  doc->OnSaveAsText();
  doc->OnSaveAsText();
  if (oldHome) setenv("HOME", saved.c_str(), 1);
  else unsetenv("HOME");
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
  ASSERT_EQ(proposed.size(), 2u);
  EXPECT_EQ(vy::GbkToUtf8(proposed[0]), vy::GbkToUtf8(home + "/××表.txt"));
  EXPECT_EQ(vy::GbkToUtf8(proposed[1]), vy::GbkToUtf8(home + "/报表/××表.txt"));
  const std::vector<uint8_t> bytes = vy::test::ReadBytes(vy::NativePath(home + "/报表/r.txt"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "项目\t\t金额\n电量\t\t合计\n");
}

// A signed-in year file with the report tables and the report tree.
class ReportWindowDb : public ReportWindow {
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
    ReportWindow::TearDown();
    CBbDataType::SetPageFactory(nullptr);
    CBbDataType::SetPageCommand(nullptr);
    CBbDataType::SetFileChooser(nullptr);
  }
  CVyDatabase& db() { return app_->m_session.m_db; }
  CVybbTree* tree() { return dynamic_cast<CVybbTree*>(module_->GetPage()); }
};

TEST_F(ReportWindowDb, ANewReportIsRegisteredSavedAndOpensAgainTheSameWithItsSubTable) {
  auto* doc = dynamic_cast<CVybbWxDoc*>(module_->OpenReportWindow("", true, -1, "", false));
  Flush();
  ASSERT_TRUE(doc);
  EXPECT_EQ(vy::FromWx(child()->GetTitle()), "新报表");
  const CVybbData sample = RichSample();
  doc->m_data = sample;
  doc->m_data.sNa.clear();
  ASSERT_TRUE(doc->IsModified());

  // Save finds no catalogue row: the registration dialog; Cancel saves
  // nothing.
  {
    vytest::ModalWatcher w([](wxDialog* d) { d->EndModal(wxID_CANCEL); });
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ(w.Seen(), 1);
  }
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From bbInfo"), 0);
  {
    vytest::ModalWatcher w([](wxDialog* d) {
      EXPECT_EQ(vy::FromWx(d->GetTitle()), "保存母表");
      if (auto* e = dynamic_cast<CVyEdit*>(d->FindWindow(vybbid::IDC_MOTHER_NAME))) e->ChangeValue(vy::ToWx("售电月报"));
      vytest::Press(d, wxID_OK);
    });
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(w.Seen(), 1);
  }
  EXPECT_EQ(doc->m_nNo, 1);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(vy::FromWx(child()->GetTitle()), "(1)售电月报");
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From bbInfo Where nNo=1"), 1);

  // A later save is incremental and asks nothing.
  doc->SetCellText(3, 2, "99");
  doc->m_nChange[0] = 1;
  EXPECT_TRUE(doc->DoFileSave());
  const CVybbData saved = doc->m_data;
  CVybbDoc keep;
  keep.m_data = saved;
  child()->Close();
  Flush();
  EXPECT_FALSE(frame()->GetActiveChild());

  // Opened again from the report tree.
  ASSERT_TRUE(tree());
  tree()->FillTree();
  tree()->m_path = {"1"};
  tree()->SelectByPath(true);
  tree()->OnItemOpen();
  Flush();
  auto* again = child() ? child()->m_pDoc : nullptr;
  ASSERT_TRUE(again);
  EXPECT_EQ(again->m_nNo, 1);
  for (int r = 0; r < saved.nRowNum; ++r)
    for (int c = 0; c < saved.nColNum; ++c)
      for (int part : {0, 1, 2}) EXPECT_EQ(again->GetCellPart(c, r, part), keep.GetCellPart(c, r, part)) << c << r;
  EXPECT_EQ(again->m_data.arAlign, saved.arAlign);
  EXPECT_EQ(again->m_data.arNodeLine, saved.arNodeLine);
  EXPECT_EQ(again->m_data.arColWidth, saved.arColWidth);
  EXPECT_EQ(again->m_data.sNa, "售电月报");
  child()->Close();
  Flush();

  // Its month sub table opens from the tree.
  CVybbData month = vy::test::Blank(8, 10);
  month.sTitle = "1月";
  month.arCellText[size_t(3 + 2 * 8)] = "500";
  ASSERT_TRUE(month.SaveSubTableToDb("", 1, "1", true, &db()));
  ASSERT_TRUE(tree());
  tree()->FillTree();
  tree()->m_path = {"1", "1"};
  tree()->SelectByPath(true);
  tree()->OnItemOpen();
  Flush();
  auto* sub = dynamic_cast<CVybbWxDoc*>(child() ? child()->m_pDoc : nullptr);
  ASSERT_TRUE(sub);
  EXPECT_TRUE(sub->m_bSubTable);
  EXPECT_EQ(vy::FromWx(child()->GetTitle()), "(1)售电月报\\1");
  EXPECT_EQ(sub->GetCellPart(3, 2, 3), "500");
  const wxImage img = Paint(child()->Pane(), {700, 400});
  SaveShot(img, "subtable.png");
  child()->m_pSplitter->SetSize(1000, 560);
  child()->m_pSplitter->SplitAt(420, 260);
  child()->m_pSplitter->ScrollPaneRow(1, 4);
  child()->m_pSplitter->ScrollPaneColumn(1, 3);
  SaveShot(PaintPanes(child()->m_pSplitter), "subtable-four-panes.png");

  // The catalogue row deleted meanwhile: Save registers the sub table anew.
  ASSERT_TRUE(db().ExecSQL("Delete From bbInfo Where nNo=1"));
  {
    std::string title;
    vytest::ModalWatcher w([&title](wxDialog* d) {
      title = vy::FromWx(d->GetTitle());
      d->EndModal(wxID_CANCEL);
    });
    EXPECT_FALSE(sub->DoFileSave());
    EXPECT_EQ(w.Seen(), 1);
    EXPECT_EQ(title, "新增子表");
  }
}

TEST_F(ReportWindowDb, ADatabaseReportGoesToAFileOnlyWithThePasswordsGivenForIt) {
  CVybbData m = RichSample();
  m.sWritePsd = StoredReportPassword("secret1");
  ASSERT_TRUE(m.SaveReportToDb("", 4, "", false, &db()));
  // The modify password asked on opening (dialog 835): Cancel and No to
  // the read-only offer open nothing; the right password opens it.
  {
    vytest::ModalWatcher w([](wxDialog* d) { d->EndModal(wxID_CANCEL); });
    vy::test::Messages().Push(Answer::No);
    EXPECT_FALSE(module_->OpenReportWindow("", true, 4, "", false));
    EXPECT_EQ(w.Seen(), 1);
  }
  Flush();
  EXPECT_FALSE(frame()->GetActiveChild());
  CVybbWxDoc* doc = nullptr;
  {
    vytest::ModalWatcher w([](wxDialog* d) {
      dynamic_cast<CVyEdit*>(d->FindWindow(vybbid::IDC_PASSWORD))->ChangeValue("secret1");
      vytest::Press(d, wxID_OK);
    });
    doc = dynamic_cast<CVybbWxDoc*>(module_->OpenReportWindow("", true, 4, "", false));
    EXPECT_EQ(w.Seen(), 1);
  }
  Flush();
  ASSERT_TRUE(doc);
  EXPECT_FALSE(doc->m_bReadOnly);
  ASSERT_TRUE(IsReportPasswordHash(doc->m_data.sWritePsd));
  doc->SetStorageMode(false);
  const std::string path = vy::test::TempDir() + "/FROMDB.QVT";
  CVybbWxDoc::SetSaveFileChooser([&](const std::string&, std::string* p) {
    *p = path;
    return true;
  });
  // Cancel writes nothing.
  {
    vytest::ModalWatcher w([](wxDialog* d) { d->EndModal(wxID_CANCEL); });
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ(w.Seen(), 1);
  }
  struct stat st {};
  EXPECT_NE(stat(path.c_str(), &st), 0);
  // The file gets what the operator gave: here no password at all, and
  // never the hash.
  {
    vytest::ModalWatcher w([](wxDialog* d) {
      // The operator empties the modify password.
      auto* e = dynamic_cast<CVyEdit*>(d->FindWindow(vybbid::IDC_PASSWORD));
      e->SetValue("x");
      e->SetValue("");
      vytest::Press(d, vybbid::IDC_SET_CONFIRM);
    });
    EXPECT_TRUE(doc->DoFileSave());
  }
  CVybbData back;
  ASSERT_TRUE(back.ReadReportFile(path, false));
  EXPECT_EQ(back.sWritePsd, "");
  EXPECT_EQ(back.sReadPsd, "");
  ASSERT_EQ(back.arCellText.size(), m.arCellText.size());
  auto text = [](const std::string& t) { return t.substr(0, t.find('\x01')); };
  for (size_t i = 0; i < m.arCellText.size(); ++i) EXPECT_EQ(text(back.arCellText[i]), text(m.arCellText[i])) << i;
}

}  // namespace
