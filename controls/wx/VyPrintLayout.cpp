/*
 * Sends one page layout to a print dialog, the print service, a PDF file, a preview window or a
 * single page on a given DC. Each route first calls OnPreparePrinting, which selects the paper and
 * settles the page range, and then the same begin, prepare, print and end hooks, through
 * LayoutPrintout except in RenderPage. A CVyPrintInfo carries page range, page size and resolution
 * to the hooks. The print data behind VyPrintData is shared by all jobs, so a paper or printer
 * chosen once stays in force for the next one.
 */
#include "controls/wx/VyPrintLayout.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/paper.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/toplevel.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/AppAccess.h"
#include "common/PrintService.h"
#include "common/StrUtil.h"
#include "controls/wx/PdfPrint.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

namespace {

int g_minMarginX = 0, g_minMarginY = 0;

// Can return null when there is neither a main window handle nor an application object, so callers
// test the result.
wxWindow* MainWindow() {
  auto* main = static_cast<wxWindow*>(GetMainWindowHandle());
  return main ? main : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

// The job's document name: the main window's caption, at most 31 bytes.
wxString DocumentName() {
  auto* tlw = wxDynamicCast(MainWindow(), wxTopLevelWindow);
  std::string caption = tlw ? vy::FromWx(tlw->GetTitle()) : std::string();
  // Cutting at 31 bytes can split a two-byte character: sixteen of them take 32 bytes, and the cut
  // leaves half of the last one, which must go before the text is converted back.
  if (caption.size() > 31) caption = TrimPartialChar(caption.substr(0, 31));
  return vy::ToWx(caption);
}

// Hands the toolkit's printing steps to the layout.
class LayoutPrintout : public wxPrintout {
 public:
  // Layout and info are held by reference, so both must outlive the printout.
  LayoutPrintout(CVyPrintLayout& layout, CVyPrintInfo& info) : wxPrintout(DocumentName()), layout_(layout), info_(info) {}

  void GetPageInfo(int* minPage, int* maxPage, int* fromPage, int* toPage) override {
    *minPage = info_.minPage;
    *maxPage = info_.maxPage;
    *fromPage = info_.fromPage;
    *toPage = info_.toPage;
  }
  bool HasPage(int page) override {
    // A hook can end the job early by clearing continuePrinting; from then on no further page is
    // reported as present.
    return info_.continuePrinting && page >= info_.minPage && page <= info_.maxPage;
  }
  void OnBeginPrinting() override {
    // The page measures must be filled in before the hook runs, so that a layout can compute its
    // sizes from them.
    FillInfo();
    layout_.OnBeginPrinting(*GetDC(), info_);
  }
  bool OnPrintPage(int page) override {
    wxDC& dc = *GetDC();
    FillInfo();
    // The preview draws into a smaller picture: keep device dots of the
    // printer as the units.
    const wxSize size = dc.GetSize();
    // For a printer page of 2480 by 3508 dots shown in a picture of 620 by 877, the scale is 0.25
    // and a point at x 1000 lands at 250. The test for positive sizes also guards the division.
    if (info_.pagePixels.x > 0 && info_.pagePixels.y > 0 && size != info_.pagePixels)
      dc.SetUserScale(double(size.x) / info_.pagePixels.x, double(size.y) / info_.pagePixels.y);
    // Set before OnPrepareDC so that the hook can judge the page and clear continuePrinting.
    // Returning false then makes the toolkit cancel the job.
    info_.currentPage = page;
    layout_.OnPrepareDC(dc, info_);
    if (!info_.continuePrinting) return false;
    info_.drawRect = wxRect(wxPoint(0, 0), info_.pagePixels);
    layout_.OnPrint(dc, info_);
    return true;
  }
  void OnEndPrinting() override { layout_.OnEndPrinting(*GetDC(), info_); }

 private:
  void FillInfo() {
    int w = 0, h = 0;
    GetPageSizePixels(&w, &h);
    info_.pagePixels = wxSize(w, h);
    GetPageSizeMM(&w, &h);
    info_.pageMM = wxSize(w, h);
    // The printer's resolution is used even in a preview, so that it fits pagePixels, which is
    // also in printer dots.
    GetPPIPrinter(&w, &h);
    info_.ppi = wxSize(w, h);
  }

  CVyPrintLayout& layout_;
  CVyPrintInfo& info_;
};

// Must follow OnPreparePrinting, which sets both the range copied here and the paper in the shared
// print data. The choice of pages is offered only when there is more than one.
wxPrintDialogData DialogData(const CVyPrintInfo& info) {
  wxPrintDialogData data(VyPrintData());
  data.SetMinPage(info.minPage);
  data.SetMaxPage(info.maxPage);
  data.SetFromPage(info.fromPage);
  data.SetToPage(info.toPage);
  data.EnablePageNumbers(info.maxPage > info.minPage);
  return data;
}

// A print without the print dialog: the pages go into a PDF file that is
// handed to the printer through the print service, every step of it with a
// time limit, so that a missing, refusing or hung printer ends the print
// with a message instead of holding the program.
bool PrintDirect(wxPrintout& printout, int paperWidth, int paperHeight) {
  CVyDirectPrinter printer(VyPrintData().GetPrinterName().utf8_string());
  // Tested before any page is drawn, so an unusable printer is reported without first building the
  // PDF.
  if (!printer.Ready()) {
    vy::ui::MessageBox(printer.Message(), vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  std::error_code ec;
  std::string path = (std::filesystem::temp_directory_path(ec) / "vydl-printXXXXXX").string();
  // mkstemp creates the file and writes the unique name into path in place. The descriptor is
  // closed at once because the later steps work with the file by name.
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    vy::ui::MessageBox("无法启动打印作业！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  close(fd);
  // PrintoutToPdf takes the path in the program's text encoding, while Send and remove use the
  // native one. If the PDF fails, Send is skipped.
  bool ok = PrintoutToPdf(printout, vy::FromNativePath(path), paperWidth, paperHeight);
  if (ok && !printer.Send(path, printout.GetTitle().utf8_string())) {
    vy::ui::MessageBox(printer.Message(), vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    ok = false;
  }
  // Removed whether or not sending worked, so Send must have finished with the file by the time it
  // returns.
  std::remove(path.c_str());
  return ok;
}

}  // namespace

wxPrintData& VyPrintData() {
  // Created on first use, and handed out by reference so that changes reach later jobs.
  static wxPrintData data;
  return data;
}

// Width and height are in tenths of a millimetre. If the application finds no matching printer
// paper, the paper database below is tried; an unknown size is still accepted as custom paper, but
// zero or negative sizes fail there.
bool SelectPrinterPaper(int width, int height) {
  // In the program the application chooses from the printer's own papers;
  // without an installed printer (print to a file) the paper database does.
  if (HasAppPaperChoice()) {
    int resolution[2] = {0, 0};
    if (SelectAppPrinterPaper(width, height, resolution)) return true;
  }
  wxPrintData& data = VyPrintData();
  if (!data.IsOk() || width <= 0 || height <= 0) return false;
  const wxPaperSize id = wxThePrintPaperDatabase ? wxThePrintPaperDatabase->GetSize(wxSize(width, height)) : wxPAPER_NONE;
  if (id != wxPAPER_NONE) {
    data.SetPaperId(id);
  } else {
    data.SetPaperId(wxPAPER_NONE);
    // The custom size is given in whole millimetres, so 2415 by 2800 becomes 242 by 280. It counts
    // only while the paper id is wxPAPER_NONE.
    data.SetPaperSize(wxSize(int(std::lround(width / 10.0)), int(std::lround(height / 10.0))));
  }
  return true;
}

void SetPrinterOrientation(bool landscape) { VyPrintData().SetOrientation(landscape ? wxLANDSCAPE : wxPORTRAIT); }

void SetPrinterMinMargins(int x, int y) { g_minMarginX = x, g_minMarginY = y; }
void GetPrinterMinMargins(int* x, int* y) { *x = g_minMarginX, *y = g_minMarginY; }

void ShowPrinterSetup(wxWindow* parent) {
  // The dialog works on a copy, so cancelling leaves the shared print data unchanged.
  wxPageSetupDialogData data(VyPrintData());
  wxPageSetupDialog dlg(parent, &data);
  if (dlg.ShowModal() == wxID_OK) VyPrintData() = dlg.GetPageSetupDialogData().GetPrintData();
}

// Turns a height in dots into points: 100 dots at 600 dots per inch give 12 points. The sign of
// the height is ignored, a weight of zero or less means 400, and the size is kept at 0.1 point or
// more.
wxFont MakePrintFont(const wxDC& dc, int heightDots, int weight, bool italic, bool underline,
                     const std::string& faceName) {
  const int ppi = dc.GetPPI().y > 0 ? dc.GetPPI().y : 72;
  wxFont font(wxFontInfo(10).FaceName(vy::ToWx(faceName)).Italic(italic).Underlined(underline));
  font.SetNumericWeight(std::clamp(weight <= 0 ? 400 : weight, 1, 1000));
  const double points = std::abs(heightDots) * 72.0 / ppi;
  font.SetFractionalPointSize(points > 0.1 ? points : 0.1);
  return font;
}

bool CVyPrintLayout::OnPreparePrinting(CVyPrintInfo& info) {
  if (!SelectPrinterPaper(m_nPaperWidth, m_nPaperHeight)) {
    vy::ui::MessageBox("未安装打印机！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  // An override with more pages has to set its own maxPage before calling DoPreparePrinting, which
  // derives the range from it.
  info.minPage = info.maxPage = 1;
  return DoPreparePrinting(info);
}

// The print dialog itself is shown by the print job (with the page range
// set here), so preparing only settles the range.
bool CVyPrintLayout::DoPreparePrinting(CVyPrintInfo& info) {
  // An empty range such as 1 to 0 becomes one page, so m_nPages is at least 1.
  if (info.maxPage < info.minPage) info.maxPage = info.minPage;
  info.fromPage = info.minPage;
  info.toPage = info.maxPage;
  m_nPages = info.maxPage - info.minPage + 1;
  return true;
}

bool CVyPrintLayout::Print(int command) {
  CVyPrintInfo info;
  // Set before OnPreparePrinting so that an override can tell a direct print from one with a
  // dialog.
  info.direct = command == vyid::ID_FILE_PRINT_DIRECT;
  if (!OnPreparePrinting(info)) return false;
  if (info.direct) {
    LayoutPrintout printout(*this, info);
    return PrintDirect(printout, m_nPaperWidth, m_nPaperHeight);
  }
  wxPrintDialogData data = DialogData(info);
  wxPrinter printer(&data);
  LayoutPrintout printout(*this, info);
  wxWindow* main = MainWindow();
  // The main window takes no input while the job runs, and is enabled again before any message is
  // shown.
  if (main) main->Disable();
  const bool ok = printer.Print(main, &printout, true);
  if (main) main->Enable();
  if (ok) {
    // Keeps the printer and options picked in the dialog for the next job. A cancelled dialog is
    // not an error and ends silently.
    VyPrintData() = printer.GetPrintDialogData().GetPrintData();
  } else if (wxPrinter::GetLastError() == wxPRINTER_ERROR) {
    vy::ui::MessageBox("无法启动打印作业！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
  }
  return ok;
}

bool CVyPrintLayout::PrintToPdf(const std::string& path) {
  CVyPrintInfo info;
  info.direct = true;
  if (!OnPreparePrinting(info)) return false;
  LayoutPrintout printout(*this, info);
  return PrintoutToPdf(printout, path, m_nPaperWidth, m_nPaperHeight);
}

bool CVyPrintLayout::Preview(wxWindow* parent) {
  CVyPrintInfo info;
  info.direct = true;
  if (!OnPreparePrinting(info)) return false;
  wxPrintDialogData data = DialogData(info);
  // The preview needs one printout for the screen and one for printing. Each gets its own info
  // because drawing changes the current page and the continue flag. The preview owns both
  // printouts, so deleting it frees them.
  CVyPrintInfo info2 = info;
  auto* preview = new wxPrintPreview(new LayoutPrintout(*this, info), new LayoutPrintout(*this, info2), &data);
  if (!preview->IsOk()) {
    delete preview;
    vy::ui::MessageBox("无法启动打印作业！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  auto* frame = new wxPreviewFrame(preview, parent ? parent : MainWindow(), DocumentName(), wxDefaultPosition,
                                   wxSize(800, 900));
  frame->InitializeWithModality(wxPreviewFrame_AppModal);
  // The printouts use this layout: wait until the window is gone.
  wxGUIEventLoop loop;
  frame->Bind(wxEVT_CLOSE_WINDOW, [&loop](wxCloseEvent& e) {
    loop.Exit();
    // Skip lets the frame's own close handling run and destroy the window; the loop exit only
    // releases the wait below.
    e.Skip();
  });
  frame->Show();
  loop.Run();
  return true;
}

bool CVyPrintLayout::RenderPage(wxDC& dc, int page, const wxSize& pagePixels, const wxSize& pageMM) {
  CVyPrintInfo info;
  info.direct = true;
  if (!OnPreparePrinting(info)) return false;
  info.pagePixels = pagePixels;
  info.pageMM = pageMM;
  // Resolution follows from the given sizes: 2100 pixels over 210 mm give 254 dots per inch. A
  // zero size in millimetres falls back to 96.
  info.ppi = wxSize(pageMM.x > 0 ? int(pagePixels.x * 25.4 / pageMM.x) : 96,
                    pageMM.y > 0 ? int(pagePixels.y * 25.4 / pageMM.y) : 96);
  OnBeginPrinting(dc, info);
  info.currentPage = page;
  OnPrepareDC(dc, info);
  if (info.continuePrinting) {
    info.drawRect = wxRect(wxPoint(0, 0), pagePixels);
    OnPrint(dc, info);
  }
  // Runs even when OnPrepareDC stopped the page, so that each OnBeginPrinting is matched by an end
  // call. The result is true in that case too.
  OnEndPrinting(dc, info);
  return true;
}

// Returns the field's index in m_fields, which holds only as long as earlier fields are not
// removed or reordered.
int CVyPrintLayout::AddField(const CVyPrintField& field) {
  m_fields.push_back(field);
  return int(m_fields.size()) - 1;
}

bool CVyPrintLayout::LoadPaperSize(int printItem, vy::sql::Connection* db) {
  return LoadPaperSizeRow(printItem, db, &m_nPaperWidth, &m_nPaperHeight);
}

bool CVyPrintLayout::SavePaperSize(int printItem, vy::sql::Connection* db) {
  return SavePaperSizeRow(printItem, db, m_nPaperWidth, m_nPaperHeight);
}

void CVyPrintLayout::OnPrint(wxDC& dc, CVyPrintInfo& info) {
  // Fields are drawn in stored order, so a later one covers an earlier one where they overlap.
  for (const CVyPrintField& f : m_fields) DrawField(dc, info, f);
}

void CVyPrintLayout::DrawField(wxDC& dc, const CVyPrintInfo& info, const CVyPrintField& field) {
  const double fx = info.DotsPerTenthX(), fy = info.DotsPerTenthY();
  const wxFont old = dc.GetFont();
  dc.SetFont(MakePrintFont(dc, int(field.fontHeight * CVyPrintField::kFontUnit * fy), field.weight,
                           field.italic != 0, field.underline != 0, field.faceName));
  const int x = int(field.x * fx), y = int(field.y * fy);
  // Measured after the font is set, and from one fixed letter, so that empty lines take the same
  // height as the others.
  const int lineHeight = dc.GetTextExtent("A").y;
  const std::vector<std::string> lines = field.SplitText();
  const std::vector<int> tops = PrintLineTops(y, int(lines.size()), lineHeight);
  for (size_t i = 0; i < lines.size(); ++i) dc.DrawText(vy::ToWx(lines[i]), x, tops[i]);
  if (old.IsOk()) dc.SetFont(old);
}

int LoadPrintFields(int printItem, CVyPrintLayout& layout, vy::sql::Connection* db) {
  return LoadPrintFieldRows(printItem, layout.m_fields, db);
}
