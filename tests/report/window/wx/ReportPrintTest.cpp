// Row heights and column widths, page setup and printing of a report
// window under the display; the pages are printed into PDF files and read
// back with pdftotext.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/prntbase.h>
#include <wx/toolbar.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <cstdio>
#include <memory>
#include <regex>

#include "controls/wx/VyEdit.h"
#include "controls/wx/VyPrintLayout.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "report/sheet/BbDataType.h"
#include "report/window/VybbPages.h"
#include "report/window/wx/VybbPageSetupDlg.h"
#include "report/window/wx/VybbSizeDlg.h"
#include "report/window/wx/VybbIds.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"
#include "common/TextUtil.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/wx/StandInModules.h"
#include "shell/wx/VyAppWindows.h"
#include "shell/wx/VyMainFrm.h"
#include "tests/controls/wx/VyDlgTestUtil.h"
#include "tests/report/sheet/SheetSamples.h"
#include "tests/support/TestSupport.h"

namespace {

class TestApp : public CStandInVydlApp {
 public:
  void RegisterModules() override { (new CBbDataType)->Register(); }
  bool SignIn(const std::string&) override { return true; }
};

using vytest::Flush;
using vy::ui::Answer;

// kSizes is the menu command that opens the size dialog; CVybbDoc::kSizes, used below for the kind
// of an undo step, is a separate constant of the same name.
constexpr int kUndo = 57643, kRedo = 57644, kSizes = 43305;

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

// What a window shows on the screen, to VY_SHOT_DIR.
void Shot(wxWindow* w, const std::string& name) {
  const char* dir = std::getenv("VY_SHOT_DIR");
  if (!dir) return;
  w->Raise();
  // About 600 ms of painting and event handling, because the picture is copied from the screen:
  // whatever is not drawn yet, or lies over the window, would end up in it.
  for (int i = 0; i < 30; ++i) {
    w->Update();
    wxYield();
    wxMilliSleep(20);
  }
  wxScreenDC screen;
  const wxRect r = w->GetScreenRect();
  wxBitmap bmp(r.width, r.height, 24);
  {
    // The inner block ends the memory DC before the bitmap is converted, as wx wants a bitmap
    // released from its DC first.
    wxMemoryDC dc(bmp);
    dc.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
  }
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  bmp.ConvertToImage().SaveFile(std::string(dir) + "/" + name, wxBITMAP_TYPE_PNG);
}

// Gives "?" when the id names no CVyEdit, so a wrong id fails the comparison and does not crash.
std::string Box(wxWindow* dlg, int id) {
  auto* e = dynamic_cast<CVyEdit*>(dlg->FindWindow(id));
  return e ? e->CurrentText() : std::string("?");
}
void SetBox(wxWindow* dlg, int id, const char* gbk) { dynamic_cast<CVyEdit*>(dlg->FindWindow(id))->ChangeValue(vy::ToWx(gbk)); }
void Spin(wxWindow* dlg, int id, bool up) {
  wxSpinEvent e(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
  e.SetEventObject(dlg->FindWindow(id));
  dlg->FindWindow(id)->GetEventHandler()->ProcessEvent(e);
}

// --- pdftotext -----------------------------------------------------------------------

bool HavePdfToText() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// Returns what the command wrote to its standard output. The exit status is ignored and a failed
// start gives an empty string, so a tool that fails shows up as missing text in the checks.
// Callers must quote file names for the shell themselves.
std::string Shell(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The text of one page (all at 0), UTF-8.
std::string PdfText(const std::string& path, int page = 0, const char* options = "-layout") {
  std::string cmd = std::string("pdftotext ") + options;
  // Page n is asked for with -f n -l n, and the closing "-" sends the text to standard output,
  // where Shell collects it.
  if (page > 0) cmd += vy::Format(" -f %d -l %d", page, page);
  return Shell(cmd + " '" + vy::NativePath(path) + "' -");
}

int PdfPages(const std::string& path) {
  const std::string info = Shell("pdfinfo '" + vy::NativePath(path) + "'");
  std::smatch m;
  // The match refers into info, so the string must stay in a local while m[1] is read. Output
  // without a page count gives -1, which no expected count equals.
  return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : -1;
}

// Edges as pdftotext -bbox gives them, measured from the top left of the page, so bottom is the
// larger y.
struct WordBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

// Every box of a word on a page, in points.
std::vector<WordBox> FindWords(const std::string& path, int page, const std::string& utf8) {
  const std::string html = PdfText(path, page, "-bbox");
  // Groups 1 to 4 are the edges and 5 the word. The comparison is with the whole word, so "R3"
  // does not find "R30". html and word are locals because the iterator refers to both while it
  // runs.
  const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<WordBox> found;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
    if ((*it)[5] == utf8) found.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  return found;
}

// An inch is 72 points and 254 tenths of a millimetre: 500 tenths become 141.7 points.
double Points(int tenths) { return tenths * 72.0 / 254.0; }

// Whole words of -layout text.
bool HasWord(const std::string& text, const std::string& w) {
  // w goes into the pattern unescaped, so it must be plain letters and digits. The blanks or ends
  // required around it keep "R2" from being found in "R21".
  return std::regex_search(text, std::regex("(^|\\s)" + w + "(\\s|$)"));
}

// The text of a body cell: its column letters and row number.
std::string Token(int col, int row) { return ColumnLetters(col) + std::to_string(row + 1); }

class ReportPrint : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    InstallReportWindows();
    // SetActiveTarget hands back the previous log target, which then belongs to the caller and
    // would leak if it were not deleted.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    app_ = std::make_unique<TestApp>();
    windows_ = std::make_unique<CVyWxAppWindows>();
    app_->m_pWindows = windows_.get();
    ASSERT_TRUE(app_->InitInstance());
    Flush();
    module_ = dynamic_cast<CBbDataType*>(app_->GetModule(CBbDataType::kModuleIndex));
    ASSERT_TRUE(module_);
  }
  void TearDown() override {
    // The forced close lets no changed report ask about saving. The frames are destroyed in Flush,
    // while the app and windows_ still exist.
    if (CVyMainFrm* f = windows_->GetMainFrame()) f->Close(true);
    Flush();
    app_->ExitInstance();
    windows_.reset();
    app_.reset();
    dir_.reset();
    vy::reg::Reload();
  }
  CVybbChildFrm* child() const { return dynamic_cast<CVybbChildFrm*>(windows_->GetMainFrame()->GetActiveChild()); }
  CVybbView* pane() const { return child()->Pane(); }
  // The sheet is written and read back, so the page settings printed are those that survive the
  // file. The result may be null; the tests check it before using it.
  CVybbWxDoc* Open(CVybbData m, bool readOnly = false) {
    const std::string path = vy::test::TempDir() + "/print.qvt";
    EXPECT_TRUE(m.WriteReportFile(path));
    auto* doc = dynamic_cast<CVybbWxDoc*>(module_->OpenReportWindow(path, false, -1, "", readOnly));
    Flush();
    windows_->GetMainFrame()->SetSize(1000, 700);
    Flush();
    return doc;
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<TestApp> app_;
  std::unique_ptr<CVyWxAppWindows> windows_;
  CBbDataType* module_ = nullptr;
};

// 60 rows x 12 columns on A4, margins 20 mm: two fixed top rows (a page
// field line and the column heads), the fixed left column naming the rows,
// a row break after row 21 (index 20).
CVybbData PrintSheet() {
  CVybbData s = vy::test::Blank(12, 60);
  // Sides in tenths of a millimetre: left, top, right, bottom. On 2100 x 2970 paper the margins
  // leave 1700 x 2570.
  s.rectBound = {200, 200, 200, 200};
  // One fixed column on the left and two fixed rows at the top; the body is then 11 columns and 58
  // rows.
  s.rectStatic = {1, 2, 0, 0};
  s.sizePaper = {2100, 2970};
  s.nLpFact = 100;
  s.arRowBreak = {20};
  auto set = [&s](int c, int r, const std::string& t) { s.arCellText[size_t(c + r * 12)] = t; };
  set(0, 0, "第\x14页 共\x15页");
  for (int c = 1; c < 12; ++c) set(c, 1, "H" + ColumnLetters(c));
  for (int r = 2; r < 60; ++r) {
    set(0, r, "R" + std::to_string(r + 1));
    for (int c = 1; c < 12; ++c) set(c, r, Token(c, r));
  }
  return s;
}

TEST_F(ReportPrint, PagesRepeatTheFixedCellsAndFollowTheBreak) {
  CVybbWxDoc* doc = Open(PrintSheet());
  ASSERT_TRUE(doc);
  EXPECT_TRUE(Enabled(child(), ID_FILE_PRINT));
  const std::string pdf = vy::test::TempDir() + "/report.pdf";
  ASSERT_TRUE(pane()->PrintToPdf(pdf));
  // Across, 1700 less the fixed 300 leaves 1400, four columns of 300, so 11 columns take 4, 4 and
  // 3. Down, 2570 less 160 leaves 2410, thirty rows of 80: rows 3 to 21 up to the break, 22 to 51,
  // then 52 to 60.
  const VyIntPair pages = doc->CountPages(doc->m_data.nLpFact);
  ASSERT_EQ(pages, VyIntPair(3, 3)) << "four, four and three body columns; rows to the break, 30, the rest";
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed: the text is not checked";
  ASSERT_EQ(PdfPages(pdf), 9);
  if (const char* dir = std::getenv("VY_SHOT_DIR"))
    std::system(("pdftoppm -png -r 50 -f 1 -l 2 '" + pdf + "' '" + dir + "/report-page'").c_str());
  for (int page = 1; page <= 9; ++page) {
    SCOPED_TRACE(page);
    const std::string text = PdfText(pdf, page);
    // The field codes in A1 have become the page number and the total of 9. The expected text is
    // built in GBK and converted, since pdftotext writes UTF-8.
    EXPECT_NE(text.find(vy::GbkToUtf8(vy::Format("第%d页 共9页", page))), std::string::npos) << text;
    // Down first: pages 1 to 3 are the first column page.
    const VyRect4 r = doc->GetPageRange((page - 1) / 3, (page - 1) % 3);
    EXPECT_TRUE(HasWord(text, "H" + ColumnLetters(r.left))) << "the column heads repeat";
    EXPECT_TRUE(HasWord(text, "R" + std::to_string(r.top + 1))) << "the fixed column repeats";
    EXPECT_TRUE(HasWord(text, Token(r.left, r.top)));
    // right and bottom are exclusive. Page 1 is columns 1 to 4 and rows 2 to 20 by index, so it
    // has B3 and E21 at its corners and neither F3 nor B22.
    EXPECT_TRUE(HasWord(text, Token(r.right - 1, r.bottom - 1)));
    EXPECT_FALSE(HasWord(text, Token(r.right, r.top))) << "the next column page's column";
    EXPECT_FALSE(HasWord(text, Token(r.left, r.bottom))) << "the next row page's row";
  }
  const std::string first = PdfText(pdf, 1), second = PdfText(pdf, 2);
  EXPECT_TRUE(HasWord(first, "R21") && !HasWord(first, "R22")) << "the break ends the page after row 21";
  EXPECT_TRUE(HasWord(second, "R22") && HasWord(second, "R51") && !HasWord(second, "R52"));
  // The first body cell inside the print area, in its cell: x from 20 mm +
  // the 30 mm fixed column, y from 20 mm + two rows of 8 mm.
  const std::vector<WordBox> b3 = FindWords(pdf, 1, "B3");
  ASSERT_EQ(b3.size(), 1u);
  EXPECT_GE(b3[0].left, Points(500));
  EXPECT_LE(b3[0].right, Points(800));
  EXPECT_GE(b3[0].top, Points(360));
  EXPECT_LE(b3[0].bottom, Points(440));
  EXPECT_GE(b3[0].left, Points(200));
  EXPECT_LE(b3[0].right, Points(1900));
}

TEST_F(ReportPrint, ColumnByColumnAndLandscapeAcrossFirst) {
  CVybbWxDoc* doc = Open(PrintSheet());
  ASSERT_TRUE(doc);
  doc->m_bColPrint = true;
  const std::string byColumn = vy::test::TempDir() + "/columns.pdf";
  ASSERT_TRUE(pane()->PrintToPdf(byColumn));
  // A column with its own copy of the fixed one takes 600 of the 1700, so two fit and 11 columns
  // need six pages across.
  EXPECT_EQ(doc->CountPages(100), VyIntPair(6, 3)) << "each column costs 300 and the fixed 300: two a page";
  doc->m_bColPrint = false;
  doc->m_bRowPrint = true;
  const std::string byRow = vy::test::TempDir() + "/rows.pdf";
  ASSERT_TRUE(pane()->PrintToPdf(byRow));
  doc->m_bRowPrint = false;
  // Landscape A4 with 先栏后行: pages go across first.
  doc->m_data.sizePaper = {2970, 2100};
  // 3 adds across-first to the 2 that landscape has in the page setup test.
  doc->m_data.bIsRowFirst = 3;
  const std::string across = vy::test::TempDir() + "/across.pdf";
  ASSERT_TRUE(pane()->PrintToPdf(across));
  const VyIntPair pages = doc->CountPages(100);
  // 2970 less 400 of margins and the fixed 300 leaves 2270, seven columns of 300 with 170 over.
  EXPECT_EQ(pages.first, 2) << "2270 units: seven columns, then four";
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext is not installed: the text is not checked";

  if (const char* dir = std::getenv("VY_SHOT_DIR"))
    for (const auto& [file, name] : {std::pair{byColumn, "columns"}, {byRow, "rows"}, {across, "across"}})
      std::system(("pdftoppm -png -r 50 -f 1 -l 1 '" + file + "' '" + dir + "/" + name + "'").c_str());
  ASSERT_EQ(PdfPages(byColumn), 18);
  // Every body column between its own copy of the fixed column: B at
  // 50 mm, then R3 again at 80 mm and C at 110 mm.
  const std::vector<WordBox> rows = FindWords(byColumn, 1, "R3");
  ASSERT_EQ(rows.size(), 2u);
  // R3 is printed twice, once for B and once for C; the copies lie a fixed and a body column
  // apart, 300 + 300.
  EXPECT_NEAR(rows[1].left - rows[0].left, Points(600), 1.0);
  const std::vector<WordBox> b = FindWords(byColumn, 1, "B3"), c = FindWords(byColumn, 1, "C3");
  ASSERT_EQ(b.size(), 1u);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_NEAR(c[0].left - b[0].left, Points(600), 1.0);
  EXPECT_TRUE(FindWords(byColumn, 1, "D3").empty());
  EXPECT_FALSE(FindWords(byColumn, 2, "R22").empty()) << "down first: page 2 is the second row page";

  // Row by row each body row comes under its own copy of the two fixed
  // rows: ten rows of 80 + 160 on a page.
  EXPECT_EQ(FindWords(byRow, 1, "HB").size(), 10u);
  // A body row under two fixed rows takes 80 + 160 = 240 of the 2570, hence ten on a page.
  // heads[1] is the copy above R4, the second body row, so R4 starts one row height lower.
  const std::vector<WordBox> heads = FindWords(byRow, 1, "HB"), r4 = FindWords(byRow, 1, "R4");
  ASSERT_EQ(r4.size(), 1u);
  EXPECT_NEAR(r4[0].top - heads[1].top, Points(80), 1.0) << "R4 a row below its own head";

  ASSERT_EQ(PdfPages(across), pages.first * pages.second);
  const std::string info = Shell("pdfinfo '" + vy::NativePath(across) + "'");
  EXPECT_NE(info.find("841.89 x 595.276"), std::string::npos) << "the page lies landscape\n" << info;
  for (int page = 1; page <= pages.first * pages.second; ++page) {
    SCOPED_TRACE(page);
    // The page order is turned round from down-first: with two pages across, page 3 is column page
    // 0 and row page 1.
    const VyRect4 r = doc->GetPageRange((page - 1) % pages.first, (page - 1) / pages.first);
    const std::string text = PdfText(across, page);
    EXPECT_TRUE(HasWord(text, Token(r.left, r.top)) && HasWord(text, Token(r.right - 1, r.bottom - 1))) << text;
  }
  // The first column page takes seven columns from B to H, so the second begins with I.
  EXPECT_TRUE(HasWord(PdfText(across, 2), "I3")) << "page 2 is the second column page";
}

TEST_F(ReportPrint, ScaleFromAReceivedFileAndNoBody) {
  CVybbData s = PrintSheet();
  s.nLpFact = 0;
  CVybbWxDoc* doc = Open(s);
  ASSERT_TRUE(doc);
  const std::string pdf = vy::test::TempDir() + "/scale.pdf";
  ASSERT_TRUE(pane()->PrintToPdf(pdf)) << "a scale of 0 prints at 100 %";
  if (HavePdfToText()) {
    EXPECT_EQ(PdfPages(pdf), 9);
    const std::vector<WordBox> b3 = FindWords(pdf, 1, "B3");
    ASSERT_EQ(b3.size(), 1u);
    EXPECT_GE(b3[0].left, Points(500));
    EXPECT_LE(b3[0].right, Points(800));
  }
  // Margins the printer cannot reach are named, and printing goes on.
  SetPrinterMinMargins(250, 210);
  vy::test::Messages().Push(Answer::Ok);
  EXPECT_TRUE(pane()->PrintToPdf(vy::test::TempDir() + "/narrow.pdf"));
  // The setting is not tied to this report or view and would bring the message into later
  // printing.
  SetPrinterMinMargins(0, 0);
  // 250 and 210 are both above the sheet's margins of 200, so the four sides are named in one
  // message.
  EXPECT_EQ(vy::test::Messages().Texts(), (std::vector<std::string>{"左上右下边纸边距太小！"}));
  // No body left by the fixed rows and columns: nothing printed, and said why.
  doc->m_data.rectStatic = {12, 2, 0, 0};
  // All 12 columns are fixed now. The earlier text is cleared so that the count of one below is
  // this message alone.
  vy::test::Messages().Clear();
  vy::test::Messages().Push(Answer::Ok);
  EXPECT_FALSE(pane()->PrintToPdf(vy::test::TempDir() + "/none.pdf"));
  const auto texts = vy::test::Messages().Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].find("报表除固定行、栏外没有表体，无法打印！"), 0u) << texts[0];
}

TEST_F(ReportPrint, SizeDialogStepAndUndo) {
  CVybbData s = vy::test::Blank(4, 3);
  s.arRowHeight = {500, 400, 600};
  CVybbWxDoc* doc = Open(s);
  ASSERT_TRUE(doc);
  CVybbData& d = doc->m_data;
  d.nSelMode = 2;
  d.rectSel = {2, 2, 0, 0};  // selected from the bottom right
  ASSERT_TRUE(Enabled(child(), kSizes));
  // One entry for each time the dialog opens, used in order: widths set, heights set, cancelled.
  // The entries run inside Command, so the driver must outlive the calls below.
  vytest::EachShowing<CVybbSizeDlg> driver({
      [&](CVybbSizeDlg* dlg) {
        Shot(dlg, "size-dialog.png");
        EXPECT_TRUE(dynamic_cast<wxCheckBox*>(dlg->FindWindow(CVybbSizeDlg::IDC_KEEP_HEIGHTS))->GetValue());
        EXPECT_EQ(Box(dlg, CVybbSizeDlg::IDC_HEIGHT), "8.0");
        EXPECT_FALSE(dlg->FindWindow(CVybbSizeDlg::IDC_HEIGHT)->IsEnabled());
        EXPECT_EQ(Box(dlg, CVybbSizeDlg::IDC_START_ROW), "");
        EXPECT_EQ(Box(dlg, CVybbSizeDlg::IDC_START_COL), "A");
        EXPECT_EQ(Box(dlg, CVybbSizeDlg::IDC_END_COL), "C");
        EXPECT_EQ(Box(dlg, CVybbSizeDlg::IDC_WIDTH), "30.0");
        // 500 + 400 + 600 is 1500 tenths of a millimetre, or 15.0 cm.
        EXPECT_EQ(vy::FromWx(dlg->FindWindow(CVybbSizeDlg::IDC_HEIGHT_TOTAL)->GetLabel()), "15.0厘米");
        EXPECT_EQ(vy::FromWx(dlg->FindWindow(CVybbSizeDlg::IDC_COL_COUNT)->GetLabel()), "4 栏");
        // Too wide, refused with the focus in the width box; then 12.36 mm.
        SetBox(dlg, CVybbSizeDlg::IDC_WIDTH, "250");
        vy::test::Messages().Push(Answer::Ok);
        vytest::Press(dlg, wxID_OK);
        EXPECT_TRUE(dlg->IsModal());
        EXPECT_EQ(wxWindow::FindFocus(), dlg->FindWindow(CVybbSizeDlg::IDC_WIDTH));
        SetBox(dlg, CVybbSizeDlg::IDC_WIDTH, "12.36");
        vytest::Press(dlg, wxID_OK);
      },
      [&](CVybbSizeDlg* dlg) {
        // Both parts on: the row part refilled from the selection.
        auto* keep = dynamic_cast<wxCheckBox*>(dlg->FindWindow(CVybbSizeDlg::IDC_KEEP_HEIGHTS));
        keep->SetValue(false);
        // SetValue does not send the click, and it is the click that makes the dialog refill the
        // row part.
        wxCommandEvent click(wxEVT_CHECKBOX, CVybbSizeDlg::IDC_KEEP_HEIGHTS);
        click.SetEventObject(keep);
        keep->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(Box(dlg, CVybbSizeDlg::IDC_START_ROW), "1");
        EXPECT_EQ(Box(dlg, CVybbSizeDlg::IDC_END_ROW), "3");
        // A step is 0.1 mm: 199.9 reaches the limit of 200.0, and the next step leaves the box
        // alone.
        SetBox(dlg, CVybbSizeDlg::IDC_HEIGHT, "199.9");
        Spin(dlg, CVybbSizeDlg::IDC_HEIGHT_SPIN, true);
        EXPECT_EQ(Box(dlg, CVybbSizeDlg::IDC_HEIGHT), "200.0");
        Spin(dlg, CVybbSizeDlg::IDC_HEIGHT_SPIN, true);
        EXPECT_EQ(Box(dlg, CVybbSizeDlg::IDC_HEIGHT), "200.0") << "a step beyond 200 is refused";
        Spin(dlg, CVybbSizeDlg::IDC_END_ROW_SPIN, true);
        EXPECT_EQ(Box(dlg, CVybbSizeDlg::IDC_END_ROW), "3") << "no row beyond the sheet";
        Spin(dlg, CVybbSizeDlg::IDC_END_ROW_SPIN, false);
        EXPECT_EQ(Box(dlg, CVybbSizeDlg::IDC_END_ROW), "2");
        SetBox(dlg, CVybbSizeDlg::IDC_HEIGHT, "7.5");
        vytest::Press(dlg, wxID_OK);
      },
      [&](CVybbSizeDlg* dlg) { vytest::Press(dlg, wxID_CANCEL); },
  });
  Command(child(), kSizes);
  // 12.36 mm is 123.6 tenths, cut and not rounded. The unselected column D keeps 300, and the
  // heights stay because the keep box was on.
  EXPECT_EQ(d.arColWidth, (std::vector<int>{123, 123, 123, 300})) << "12.36 mm is 123 tenths";
  EXPECT_EQ(d.arRowHeight, (std::vector<int>{500, 400, 600}));
  ASSERT_EQ(doc->m_undo.size(), 1u);
  EXPECT_EQ(doc->m_undo.back().nKind, CVybbDoc::kSizes);
  Command(child(), kSizes);
  // 7.5 mm for rows 1 and 2, since the end row was stepped back from 3.
  EXPECT_EQ(d.arRowHeight, (std::vector<int>{75, 75, 600}));
  const size_t steps = doc->m_undo.size();
  Command(child(), kSizes);  // cancelled: no step
  EXPECT_EQ(doc->m_undo.size(), steps);
  EXPECT_EQ(steps, 2u);
  Command(child(), kUndo);
  EXPECT_EQ(d.arRowHeight, (std::vector<int>{500, 400, 600}));
  Command(child(), kUndo);
  EXPECT_EQ(d.arColWidth, (std::vector<int>{300, 300, 300, 300}));
  Command(child(), kRedo);
  EXPECT_EQ(d.arColWidth, (std::vector<int>{123, 123, 123, 300}));
  EXPECT_EQ(vy::test::Messages().Texts(), (std::vector<std::string>{"栏宽不合理！"}));

  // A read-only report takes no size command, even from an accelerator.
  doc->m_bReadOnly = true;
  EXPECT_FALSE(Enabled(child(), kSizes));
  EXPECT_TRUE(Enabled(child(), ID_FILE_PAGE_SETUP)) << "page setup and printing stay";
  Command(child(), kSizes);
  // Still three, so the command fired on the read-only report opened no fourth dialog.
  EXPECT_EQ(driver.Done(), 3u);

  // The size of a row border being dragged, in the first status pane.
  CVybbView* p = pane();
  p->m_hitCol = -1;
  p->m_hitRow = 2;
  p->m_trackPos = p->GetCellRect(0, 2).t + 38;  // 38 / 3.79147 pixels a millimetre
  p->ShowTrackSize(1);
  EXPECT_EQ(vy::FromWx(child()->m_pStatusBar->GetStatusText(0)), "3 行高：10.0毫米");
  p->ShowTrackSize(2);
  EXPECT_EQ(vy::FromWx(child()->m_pStatusBar->GetStatusText(0)), "");
}

TEST_F(ReportPrint, PageSetupShowsThePaperUprightAndChecksOnOk) {
  CVybbData s = PrintSheet();
  s.sizePaper = {2970, 2100};
  s.bIsRowFirst = 2;
  s.nLpFact = 12;
  CVybbWxDoc* doc = Open(s);
  ASSERT_TRUE(doc);
  const int changes = doc->m_nChange[8];
  vytest::EachShowing<CVybbPageSetupDlg> driver({
      [&](CVybbPageSetupDlg* dlg) {
        Shot(dlg, "page-setup.png");
        // The sheet stores 2970 x 2100 as the page lies; the boxes show it upright and the
        // landscape radio carries the turn.
        EXPECT_EQ(Box(dlg, pageid::IDC_PAPER_WIDTH), "210.00");
        EXPECT_EQ(Box(dlg, pageid::IDC_PAPER_LENGTH), "297.00");
        EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dlg->FindWindow(CVybbPageSetupDlg::IDC_LANDSCAPE))->GetValue());
        auto* scale = dynamic_cast<wxChoice*>(dlg->FindWindow(CVybbPageSetupDlg::IDC_SCALE));
        // 12 is not in the list and shows as 10 %.
        EXPECT_EQ(scale->GetSelection(), 0);
        EXPECT_EQ(vy::FromWx(scale->GetString(0)), " 10％");
        EXPECT_EQ(vy::FromWx(scale->GetString(scale->GetCount() - 1)), "400％");
        auto* rows = dynamic_cast<wxListBox*>(dlg->FindWindow(pageid::IDC_ROW_BREAKS));
        EXPECT_TRUE(rows->IsSelected(20)) << "the break of the sheet";
        // Adds index 21 to the 20 already selected, which makes two breaks in neighbouring rows.
        rows->SetSelection(21);
        vy::test::Messages().Push(Answer::Ok);
        vytest::Press(dlg, wxID_OK);
        EXPECT_TRUE(dlg->IsModal()) << "neighbouring breaks are refused";
        EXPECT_EQ(wxWindow::FindFocus(), rows);
        rows->Deselect(21);
        scale->SetSelection(ScaleListIndex(100));
        vytest::Press(dlg, wxID_OK);
      },
      [&](CVybbPageSetupDlg* dlg) {
        EXPECT_EQ(dynamic_cast<wxChoice*>(dlg->FindWindow(CVybbPageSetupDlg::IDC_SCALE))->GetSelection(),
                  ScaleListIndex(100))
            << "a scale of 0 shows as the 100 % it prints at";
        // Portrait again, the margins in centimetres.
        dynamic_cast<wxRadioButton*>(dlg->FindWindow(CVybbPageSetupDlg::IDC_PORTRAIT))->SetValue(true);
        auto* cm = dynamic_cast<wxRadioButton*>(dlg->FindWindow(CVybbPageSetupDlg::IDC_CM));
        cm->SetValue(true);
        // Setting the radio sends no event, so the change of unit has to be reported for the boxes
        // to be converted, here from 20 mm to 2.00 cm.
        wxCommandEvent e(wxEVT_RADIOBUTTON, CVybbPageSetupDlg::IDC_CM);
        e.SetEventObject(cm);
        cm->GetEventHandler()->ProcessEvent(e);
        EXPECT_EQ(Box(dlg, pageid::IDC_MARGIN_LEFT), "2.00");
        SetBox(dlg, pageid::IDC_MARGIN_LEFT, "2.5");
        Spin(dlg, CVybbPageSetupDlg::IDC_FIXED_TOP_SPIN, false);
        EXPECT_EQ(Box(dlg, pageid::IDC_FIXED_TOP), "1");
        vytest::Press(dlg, wxID_OK);
      },
  });
  Command(child(), ID_FILE_PAGE_SETUP);
  EXPECT_EQ(vy::test::Messages().Texts(), (std::vector<std::string>{"行分页线不能连续！"}));
  EXPECT_EQ(doc->m_data.sizePaper, VyIntPair(2970, 2100)) << "stored as the page lies";
  EXPECT_EQ(doc->m_data.nLpFact, 100);
  EXPECT_EQ(doc->m_data.arRowBreak, std::vector<int>{20});
  EXPECT_EQ(doc->m_nChange[8], changes + 1);
  EXPECT_TRUE(doc->m_undo.empty()) << "no undo step";
  // Set before the second opening, whose entry expects 100 % to be shown for it.
  doc->m_data.nLpFact = 0;
  Command(child(), ID_FILE_PAGE_SETUP);
  EXPECT_EQ(driver.Done(), 2u);
  EXPECT_EQ(doc->m_data.sizePaper, VyIntPair(2100, 2970));
  EXPECT_EQ(doc->m_data.bIsRowFirst, 0);
  EXPECT_EQ(doc->m_data.rectBound.left, 250);
  EXPECT_EQ(doc->m_data.rectStatic.top, 1);
}

TEST_F(ReportPrint, PreviewHidesTheToolbarWhileItShows) {
  ASSERT_TRUE(Open(PrintSheet()));
  bool hidden = false, seen = false;
  // The preview keeps Command from returning, so a timer running in its event loop has to look at
  // the windows and close it.
  struct Closer : wxTimer {
    std::function<void()> act;
    void Notify() override { act(); }
  } closer;
  closer.act = [&] {
    // seen makes later ticks do nothing, so the frame is closed once even if it takes a while to
    // go. The toolbar is looked at before the close, which would bring it back.
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* f = dynamic_cast<wxPreviewFrame*>(w); f && f->IsShown() && !seen) {
        seen = true;
        hidden = !child()->m_pToolBar->IsShown();
        Shot(f, "preview.png");
        f->Close();
      }
  };
  closer.Start(100);
  Command(child(), rptid::ID_FILE_PRINT_PREVIEW);
  // The timer must not fire again once the locals it refers to are gone.
  closer.Stop();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(child()->m_pToolBar->IsShown()) << "shown again after the preview";
  EXPECT_FALSE(pane()->m_bPrinting);
}

}  // namespace
