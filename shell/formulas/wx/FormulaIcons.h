// The list images of the formula dialogs, drawn at 32 x 32: the variable
// list's light bulb (621), the print field list's hand over a page (622)
// and the check statuses: red cross (700), red check mark (701), dotted
// red cross (702) and the eye of a topic not yet tested (703).
#pragma once
#include <wx/bitmap.h>

wxBitmap FormulaIcon(int resource);
