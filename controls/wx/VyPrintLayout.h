// A printable page that is not a view: it owns the paper size and a list of
// print fields, and runs its own print job through the toolkit's printing
// (the GTK print dialog, every CUPS printer, print to a PDF file), calling
// overridable steps for preparing, converting and drawing. Positions are in
// tenths of a millimetre and are converted with the page's real size in
// millimetres, so a field lands at the same place whatever the resolution.
#pragma once
#include <wx/cmndata.h>
#include <wx/dc.h>

#include <string>
#include <vector>

#include "controls/VyPrintField.h"
#include "controls/VyPrintLayout.h"

namespace vy::sql {
class Connection;
}

// The print information of one job.
struct CVyPrintInfo {
  int minPage = 1, maxPage = 1;
  int fromPage = 1, toPage = 1;
  int currentPage = 1;
  bool continuePrinting = true;
  bool direct = false;  // no print dialog: the default printer
  wxRect drawRect;      // the whole page, device units
  wxSize pagePixels;    // the page in device dots
  wxSize pageMM;        // the page in millimetres
  wxSize ppi;           // device dots per inch
  // Device dots per tenth of a millimetre.
  double DotsPerTenthX() const { return pageMM.x > 0 ? pagePixels.x * 0.1 / pageMM.x : 1.0; }
  double DotsPerTenthY() const { return pageMM.y > 0 ? pagePixels.y * 0.1 / pageMM.y : 1.0; }
};

// The application's printer settings (printer, paper, orientation).
wxPrintData& VyPrintData();
// Selects the paper for a portrait width and height in tenths of a
// millimetre: a known paper of that size, else a custom one.
bool SelectPrinterPaper(int width, int height);
void SetPrinterOrientation(bool landscape);
// The printer's unprintable margins in tenths of a millimetre, as the
// application keeps them (0 unless it sets them).
void SetPrinterMinMargins(int x, int y);
void GetPrinterMinMargins(int* x, int* y);
// The standard printer setup.
void ShowPrinterSetup(wxWindow* parent);

class CVyPrintLayout {
 public:
  CVyPrintLayout() = default;
  virtual ~CVyPrintLayout() = default;

  // ID_FILE_PRINT: with the print dialog; vyid::ID_FILE_PRINT_DIRECT: on the
  // default printer. True when the job was printed.
  virtual bool Print(int command);
  virtual bool OnPreparePrinting(CVyPrintInfo& info);
  virtual bool DoPreparePrinting(CVyPrintInfo& info);
  virtual void OnPrepareDC(wxDC& dc, CVyPrintInfo& info) { (void)dc, (void)info; }
  virtual void OnBeginPrinting(wxDC& dc, CVyPrintInfo& info) { (void)dc, (void)info; }
  virtual void OnPrint(wxDC& dc, CVyPrintInfo& info);
  virtual void OnEndPrinting(wxDC& dc, CVyPrintInfo& info) { (void)dc, (void)info; }

  // The job without a print dialog or a print service: its pages go into
  // the PDF file `path` (GBK), each the size of the paper as printed. True
  // when the file was written.
  bool PrintToPdf(const std::string& path);
  // The job's pages in a preview window; returns when it is closed.
  bool Preview(wxWindow* parent);
  // Prepares the job as a direct one and draws the page onto dc, whose
  // page is pagePixels dots and pageMM millimetres (pictures of pages).
  bool RenderPage(wxDC& dc, int page, const wxSize& pagePixels, const wxSize& pageMM);
  // Page count of the prepared job (after RenderPage or Print).
  int GetPageCount() const { return m_nPages; }

  int AddField(const CVyPrintField& field);
  bool LoadPaperSize(int printItem, vy::sql::Connection* db);
  bool SavePaperSize(int printItem, vy::sql::Connection* db);
  // Draws one field at its place (the base OnPrint draws them all).
  void DrawField(wxDC& dc, const CVyPrintInfo& info, const CVyPrintField& field);

  int m_nPaperWidth = 2100;
  int m_nPaperHeight = 2970;
  std::vector<CVyPrintField> m_fields;

 protected:
  int m_nPages = 1;
};

// Appends the fields of the print item to the layout; its field count.
int LoadPrintFields(int printItem, CVyPrintLayout& layout, vy::sql::Connection* db);
// A font of the given height in device dots.
wxFont MakePrintFont(const wxDC& dc, int heightDots, int weight, bool italic, bool underline,
                     const std::string& faceName);
