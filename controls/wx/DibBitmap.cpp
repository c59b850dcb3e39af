/*
 * Converts a CDib through a wxImage; the memcpy needs ToRgb to deliver no more than w * h * 3
 * bytes.
 */
#include "controls/wx/DibBitmap.h"

#include <wx/image.h>

#include <cstring>

wxBitmap CreateDibBitmap(const CDib& dib, wxSize* size) {
  if (size) *size = wxSize(0, 0);
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  if (!dib.ToRgb(rgb, w, h)) return wxBitmap();
  wxImage img(w, h, false);
  std::memcpy(img.GetData(), rgb.data(), rgb.size());
  if (size) *size = wxSize(w, h);
  return wxBitmap(img);
}
