// Printing into a PDF file without a print dialog and without a print
// service: the pages of a printout are drawn through a graphics DC onto a
// cairo PDF surface, one PDF page each, in the same steps as a print job.
#pragma once
#include <string>

class wxPrintout;

// The printout sees a page of whole millimetres at this many dots per
// millimetre, so one dot is exactly one tenth of a millimetre.
inline constexpr int kPdfDotsPerMM = 10;

// Runs the printout's job into the PDF file `path` (a GBK path; an existing
// file is replaced). Each PDF page is paperWidth x paperHeight tenths of a
// millimetre. Pages from the printout's from-page to its to-page (held
// within its minimum and maximum) are printed while it has them; a page it
// declines to print ends the job there. On failure the message is shown,
// no file is left behind and the result is false.
bool PrintoutToPdf(wxPrintout& printout, const std::string& path, int paperWidth, int paperHeight);
