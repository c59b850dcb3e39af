// A CDib picture as a bitmap for drawing.
#pragma once
#include <wx/bitmap.h>

#include "controls/Dib.h"

// The picture as a bitmap; its size goes to *size ((0, 0) and an invalid
// bitmap without a picture).
wxBitmap CreateDibBitmap(const CDib& dib, wxSize* size = nullptr);
