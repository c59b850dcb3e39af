#include "controls/wx/PdfPrint.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <wx/defs.h>  // before dcgraph.h, which tests wxUSE_GRAPHICS_CONTEXT
#include <wx/dcgraph.h>
#include <wx/gdicmn.h>
#include <wx/graphics.h>
#include <wx/prntbase.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"

namespace {

// A tenth of a millimetre in PDF points.
constexpr double kPointsPerTenth = 72.0 / 254.0;

// The resolution at which text comes out in the context's user space: pango
// lays text out at 96 dots per inch, and wx scales every font it draws
// through cairo by the desktop's font resolution over 96 (GTK's font
// scaling). The DC reports this, so a font sized through GetPPI for a
// height in dots is that height on the page.
int TextPPI() {
  using GetScreen = void* (*)();
  using GetResolution = double (*)(void*);
  // GDK is loaded with wx; looked up so that no GTK headers are needed.
  auto getScreen = reinterpret_cast<GetScreen>(dlsym(RTLD_DEFAULT, "gdk_screen_get_default"));
  auto getResolution = reinterpret_cast<GetResolution>(dlsym(RTLD_DEFAULT, "gdk_screen_get_resolution"));
  void* screen = getScreen ? getScreen() : nullptr;
  const double resolution = screen && getResolution ? getResolution(screen) : -1;
  return resolution > 0 ? int(std::lround(resolution)) : 96;
}

// A graphics DC over a native cairo context knows neither its size nor its
// page; this one reports the page as the printout sees it, so the layout's
// own scaling and the clipping boxes work in page dots.
class PdfPageDCImpl : public wxGCDCImpl {
 public:
  PdfPageDCImpl(wxDC* owner, wxGraphicsContext* gc, wxSize pixels, wxSize mm)
      : wxGCDCImpl(owner, gc), pixels_(pixels), mm_(mm), ppi_(TextPPI()) {}

  wxSize GetPPI() const override { return wxSize(ppi_, ppi_); }

 protected:
  void DoGetSize(int* w, int* h) const override {
    if (w) *w = pixels_.x;
    if (h) *h = pixels_.y;
  }
  void DoGetSizeMM(int* w, int* h) const override {
    if (w) *w = mm_.x;
    if (h) *h = mm_.y;
  }

 private:
  wxSize pixels_, mm_;
  int ppi_;
};

class PdfPageDC : public wxDC {
 public:
  PdfPageDC(wxGraphicsContext* gc, wxSize pixels, wxSize mm) : wxDC(new PdfPageDCImpl(this, gc, pixels, mm)) {}
};

void RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(vy::NativePath(path), ec);
}

void ShowStartFailure() { vy::ui::MessageBox("无法启动打印作业！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop); }

// Draws the printout's pages on the context; the count of pages printed, or
// -1 when the document did not begin.
int DrawPages(wxPrintout& printout, cairo_t* cr, wxSize pixels, wxSize mm) {
  wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
  wxGraphicsContext* gc = renderer ? renderer->CreateContextFromNativeContext(cr) : nullptr;
  if (!gc) return -1;
  PdfPageDC dc(gc, pixels, mm);  // owns gc
  printout.SetDC(&dc);
  const wxSize screen = wxGetDisplayPPI();
  printout.SetPPIScreen(screen.x > 0 ? screen.x : 96, screen.y > 0 ? screen.y : 96);
  printout.SetPPIPrinter(kPdfDotsPerMM * 254 / 10, kPdfDotsPerMM * 254 / 10);
  printout.SetPageSizePixels(pixels.x, pixels.y);
  printout.SetPageSizeMM(mm.x, mm.y);
  printout.SetPaperRectPixels(wxRect(wxPoint(0, 0), pixels));

  printout.OnPreparePrinting();
  int minPage = 1, maxPage = 1, fromPage = 1, toPage = 1;
  printout.GetPageInfo(&minPage, &maxPage, &fromPage, &toPage);
  fromPage = std::clamp(fromPage, minPage, std::max(minPage, maxPage));
  toPage = std::clamp(toPage, minPage, std::max(minPage, maxPage));

  int printed = -1;
  printout.OnBeginPrinting();
  if (printout.OnBeginDocument(fromPage, toPage)) {
    printed = 0;
    for (int page = fromPage; page <= toPage && printout.HasPage(page); ++page) {
      if (!printout.OnPrintPage(page)) break;
      cairo_show_page(cr);
      ++printed;
    }
    printout.OnEndDocument();
  }
  printout.OnEndPrinting();
  printout.SetDC(nullptr);
  return printed;
}

}  // namespace

bool PrintoutToPdf(wxPrintout& printout, const std::string& path, int paperWidth, int paperHeight) {
  if (path.empty() || paperWidth <= 0 || paperHeight <= 0) {
    ShowStartFailure();
    return false;
  }
  // Whole millimetres at kPdfDotsPerMM: a tenth of a millimetre is one dot
  // exactly; a paper of broken millimetres gets its last part of a
  // millimetre rounded in what the printout is told.
  const wxSize mm((paperWidth + 5) / 10, (paperHeight + 5) / 10);
  const wxSize pixels(mm.x * kPdfDotsPerMM, mm.y * kPdfDotsPerMM);
  const std::string native = vy::NativePath(path);
  cairo_surface_t* surface =
      cairo_pdf_surface_create(native.c_str(), paperWidth * kPointsPerTenth, paperHeight * kPointsPerTenth);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    ShowStartFailure();
    return false;
  }
  // PDF 1.4 keeps the page objects outside compressed object streams, and
  // every reader takes it.
  cairo_pdf_surface_restrict_to_version(surface, CAIRO_PDF_VERSION_1_4);
  const wxString titleText = printout.GetTitle();
  const wxScopedCharBuffer title = titleText.utf8_str();  // points into titleText
  if (title.length() > 0) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.data());

  cairo_t* cr = cairo_create(surface);
  // User space in the printout's dots.
  const double pointsPerDot = kPointsPerTenth * 10.0 / kPdfDotsPerMM;
  cairo_scale(cr, pointsPerDot, pointsPerDot);
  const int printed = DrawPages(printout, cr, pixels, mm);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);

  if (printed < 0) {
    RemoveFile(path);
    ShowStartFailure();
    return false;
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    RemoveFile(path);
    vy::ui::MessageBox(vy::Format("写入%s时出现意外错误。", path.c_str()), vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return false;
  }
  if (printed == 0) {
    // The layout stopped before its first page: there is no document.
    RemoveFile(path);
    return false;
  }
  return true;
}
