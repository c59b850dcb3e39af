/*
 * Paints the list images of the formula dialogs with plain drawing calls, so they need no image
 * files, and edits the popup menus of their lists by command instead of by position. FormulaIcon
 * picks a drawing by number and returns the finished bitmap. FormulaMenuInsertBefore relies on
 * FormulaMenuPosition to find its anchor item.
 */
#include "shell/formulas/wx/FormulaIcons.h"

#include <wx/dcmemory.h>

namespace {

void Cross(wxDC& dc, bool dotted) {
  dc.SetPen(wxPen(*wxRED, 4, dotted ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID));
  dc.DrawLine(6, 6, 26, 26);
  dc.DrawLine(26, 6, 6, 26);
}

}  // namespace

wxBitmap FormulaIcon(int resource) {
  wxBitmap bmp(32, 32, 24);
  wxMemoryDC dc(bmp);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  switch (resource) {
    case 621:  // light bulb
      dc.SetPen(wxPen(wxColour(128, 128, 0), 2));
      dc.SetBrush(wxBrush(wxColour(255, 255, 0)));
      dc.DrawCircle(16, 12, 9);
      dc.SetBrush(wxBrush(wxColour(160, 160, 160)));
      dc.DrawRectangle(12, 21, 8, 7);
      break;
    case 622:  // a hand over a page of lines
      dc.SetPen(*wxBLACK_PEN);
      dc.SetBrush(*wxWHITE_BRUSH);
      dc.DrawRectangle(4, 2, 20, 28);
      for (int y = 7; y < 28; y += 4) dc.DrawLine(7, y, 21, y);
      dc.SetBrush(wxBrush(wxColour(255, 200, 150)));
      dc.DrawRoundedRectangle(16, 14, 13, 15, 4);
      break;
    case 700: Cross(dc, false); break;
    case 702: Cross(dc, true); break;
    case 701:  // check mark
      dc.SetPen(wxPen(*wxRED, 4));
      dc.DrawLine(5, 16, 13, 25);
      dc.DrawLine(13, 25, 27, 6);
      break;
    default:  // 703: an eye
      dc.SetPen(*wxBLACK_PEN);
      dc.SetBrush(*wxWHITE_BRUSH);
      dc.DrawEllipse(3, 9, 26, 14);
      dc.SetBrush(*wxBLUE_BRUSH);
      dc.DrawCircle(16, 16, 5);
      break;
  }
  // The bitmap must leave the device context before it is returned, since wxWidgets wants a bitmap
  // deselected from its memory DC before it is used elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bmp;
}

// --- Menus of the formula lists ------------------------------------------------

#include <wx/menu.h>

#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "shell/formulas/wx/FormulaIds.h"

int FormulaMenuPosition(wxMenu* menu, int command) {
  int pos = 0;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    // Separators count as positions but are not compared with the command: in a menu of Open,
    // separator, Cut the answer for Cut is 2.
    if (!item->IsSeparator() && vyid::FromMenuId(item->GetId()) == command) return pos;
    ++pos;
  }
  return -1;
}

void FormulaMenuInsertBefore(wxMenu* menu, int before, int command, const char* text) {
  int pos = FormulaMenuPosition(menu, before);
  // The item count is a valid insert position and appends.
  if (pos < 0) pos = static_cast<int>(menu->GetMenuItemCount());
  if (!text || !*text)
    menu->InsertSeparator(static_cast<size_t>(pos));
  else
    menu->Insert(static_cast<size_t>(pos), vyid::ToMenuId(command), vy::ToWx(text));
}
