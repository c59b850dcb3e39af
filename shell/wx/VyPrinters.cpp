// The printers as the print system (CUPS) lists them, and the application's
// print settings (the wx print data the printing code uses).
#include <cups/cups.h>

#include <wx/cmndata.h>
#include <wx/paper.h>

#include <cstring>

#include "common/PrintService.h"
#include "controls/wx/VyPrintLayout.h"
#include "platform/text/wx/WxText.h"
#include "shell/wx/VyAppWindows.h"

namespace {

// One destination of the print system with its details; empty when the
// printer is unknown or the print service does not answer in time.
class CupsDest {
 public:
  explicit CupsDest(const std::string& name) {
    if (!service_.Http()) return;
    n_ = cupsGetDests2(service_.Http(), &dests_);
    dest_ = cupsGetDest(name.empty() ? nullptr : name.c_str(), nullptr, n_, dests_);
    if (dest_ && !service_.TimedOut()) info_ = cupsCopyDestInfo(service_.Http(), dest_);
    if (service_.TimedOut()) dest_ = nullptr;
  }
  ~CupsDest() {
    if (info_) cupsFreeDestInfo(info_);
    cupsFreeDests(n_, dests_);
  }
  CupsDest(const CupsDest&) = delete;
  CupsDest& operator=(const CupsDest&) = delete;

  bool ok() const { return dest_ && info_; }
  cups_dest_t* dest() const { return dest_; }
  cups_dinfo_t* info() const { return info_; }
  http_t* http() const { return service_.Http(); }

 private:
  CVyPrintService service_;
  int n_ = 0;
  cups_dest_t* dests_ = nullptr;
  cups_dest_t* dest_ = nullptr;
  cups_dinfo_t* info_ = nullptr;
};

// The wx paper of a size in tenths of a millimetre, or none.
int PaperNumber(int width, int height) {
  if (!wxThePrintPaperDatabase) return 0;
  const wxPaperSize id = wxThePrintPaperDatabase->GetSize(wxSize(width, height));
  return id == wxPAPER_NONE ? 0 : static_cast<int>(id);
}

}  // namespace

bool CVyWxAppWindows::GetDefaultPrinterBlock(VyPrinterBlock* block) {
  CupsDest d{std::string()};
  if (!d.dest()) return false;
  *block = VyPrinterBlock();
  block->printer = d.dest()->name;
  cups_size_t size;
  if (d.info() && cupsGetDestMediaDefault(d.http(), d.dest(), d.info(), CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
    block->paperWidth = size.width / 10;
    block->paperHeight = size.length / 10;
    block->paperNumber = PaperNumber(block->paperWidth, block->paperHeight);
  }
  return true;
}

bool CVyWxAppWindows::GetPrinterBlock(VyPrinterBlock* block) {
  const wxPrintData& data = VyPrintData();
  if (data.GetPrinterName().empty()) return false;
  *block = VyPrinterBlock();
  block->printer = data.GetPrinterName().utf8_string();
  wxSize size = data.GetPaperSize() * 10;
  if (data.GetPaperId() != wxPAPER_NONE && wxThePrintPaperDatabase)
    if (wxPrintPaperType* t = wxThePrintPaperDatabase->FindPaperType(data.GetPaperId())) size = t->GetSize();
  block->paperNumber = data.GetPaperId() == wxPAPER_NONE ? kUserDefinedPaper : data.GetPaperId();
  block->paperWidth = size.x;
  block->paperHeight = size.y;
  block->landscape = data.GetOrientation() == wxLANDSCAPE;
  return true;
}

void CVyWxAppWindows::SetPrinterBlock(const VyPrinterBlock& block) {
  wxPrintData& data = VyPrintData();
  data.SetPrinterName(wxString::FromUTF8(block.printer));
  if (block.paperSet) {
    if (block.paperNumber > 0 && block.paperNumber != kUserDefinedPaper && block.paperNumber < 1000) {
      data.SetPaperId(static_cast<wxPaperSize>(block.paperNumber));
    } else {
      data.SetPaperId(wxPAPER_NONE);
      data.SetPaperSize(wxSize(block.paperWidth / 10, block.paperHeight / 10));
    }
  }
  if (block.orientationSet) data.SetOrientation(block.landscape ? wxLANDSCAPE : wxPORTRAIT);
}

std::vector<VyPaper> CVyWxAppWindows::GetPrinterPapers(const std::string& printer) {
  std::vector<VyPaper> papers;
  CupsDest d(printer);
  if (!d.ok()) return papers;
  const int count = cupsGetDestMediaCount(d.http(), d.dest(), d.info(), CUPS_MEDIA_FLAGS_DEFAULT);
  for (int i = 0; i < count; ++i) {
    cups_size_t size;
    if (!cupsGetDestMediaByIndex(d.http(), d.dest(), d.info(), i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
      continue;
    VyPaper p;
    p.width = size.width / 10;
    p.height = size.length / 10;
    p.number = PaperNumber(p.width, p.height);
    if (p.number == 0) p.number = 1000 + i;  // a paper of this printer only
    papers.push_back(p);
  }
  // A printer that takes sizes of its own lists the user-defined paper last.
  if (ipp_attribute_t* media = cupsFindDestSupported(d.http(), d.dest(), d.info(), CUPS_MEDIA))
    for (int i = 0; i < ippGetCount(media); ++i)
      if (const char* s = ippGetString(media, i, nullptr); s && std::strncmp(s, "custom_min_", 11) == 0) {
        papers.push_back({kUserDefinedPaper, 0, 0});
        break;
      }
  return papers;
}

bool CVyWxAppWindows::GetPrinterCaps(const VyPrinterBlock& block, VyPrinterCaps* caps) {
  CupsDest d(block.printer);
  if (!d.ok()) return false;
  cups_size_t size;
  if (!cupsGetDestMediaBySize(d.http(), d.dest(), d.info(), block.paperWidth * 10, block.paperHeight * 10,
                              CUPS_MEDIA_FLAGS_DEFAULT, &size))
    return false;
  caps->printableWidthMm = (size.width - size.left - size.right) / 100;
  caps->printableHeightMm = (size.length - size.top - size.bottom) / 100;
  // The resolution the printer device context will report: the print
  // quality in dots per inch, or the quality level's (high 1200 ... draft
  // 150).
  const int quality = VyPrintData().GetQuality();
  const int dpi = quality > 0 ? quality : (quality >= -4 ? (1 << (quality + 4)) * 150 : 600);
  caps->dpiX = caps->dpiY = dpi;
  return true;
}

void CVyWxAppWindows::SetPrinterMargins(int x, int y) { SetPrinterMinMargins(x, y); }
