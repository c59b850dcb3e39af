// The sixteen-colour popup of the font dialog's colour button (dialog
// 827): a click on a cell picks its colour, "保持原状" picks keep, "取消选择"
// cancels.
#pragma once
#include <wx/dialog.h>

#include "controls/VyColor.h"

class wxBitmap;

// The picture of the buttons that open the popup ("SEECOLOR"): a small
// palette.
wxBitmap SeeColorBitmap();

class CVyColorPopup : public wxDialog {
 public:
  // colour: a colour reference or -1; (x, y) the screen point under the
  // anchor; anchorHeight the anchor's height.
  CVyColorPopup(long colour, int x, int y, int anchorHeight, wxWindow* parent);

  bool m_bPicked = false;
  unsigned long m_crPicked;
  int m_nHighlight;

  // The cell rectangles in client coordinates (for hit tests and tests).
  const VyColorCell* Cells() const { return m_cells; }
  wxPoint CellCentreOnScreen(int index) const;

 private:
  void HandleShow(wxShowEvent& e);
  void HandlePaint(wxPaintEvent& e);
  void HandleMotion(wxMouseEvent& e);
  void HandleDown(wxMouseEvent& e);
  void Layout2();
  int HitCell(const wxPoint& pt) const;

  int m_x, m_y, m_nAnchor;
  wxWindow* m_area;
  VyColorCell m_cells[kPopupColours];
};
