/*
 * Lets the user pick a colour from cells painted directly on the dialog. PopupCells fills m_cells
 * in the constructor, and painting, hit testing and CellCentreOnScreen share those rectangles, so
 * what is drawn is what can be clicked. A cell and the keep button both end with wxID_OK, so a
 * caller must look at m_bPicked before using m_crPicked.
 */
#include "controls/wx/VyColorPopup.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/text/wx/WxText.h"

namespace {
constexpr int kKeep = 1008;
// A colour reference has red in its low byte: 0x0000FF is red and 0xFF0000 is blue.
wxColour ToColour(unsigned long c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

wxBitmap SeeColorBitmap() {
  wxImage img(20, 14);
  const unsigned long cols[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF};
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 20; ++x) {
      // Four 10 by 7 blocks: x = 12, y = 9 gives 1 + 2 * 1 = 3, the yellow one.
      const unsigned long c = cols[(x / 10) + 2 * (y / 7)];
      img.SetRGB(x, y, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
  return wxBitmap(img);
}

CVyColorPopup::CVyColorPopup(long colour, int x, int y, int anchorHeight, wxWindow* parent)
    : wxDialog(parent, 827, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE),
      m_crPicked(colour < 0 ? 0 : (unsigned long)colour),
      m_nHighlight(PopupColourIndex(colour)),
      m_x(x),
      m_y(y),
      m_nAnchor(anchorHeight) {
  // The cells are painted on the dialog itself inside the area's rectangle;
  // the labels sit beside them.
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_area = new wxPanel(this, 1002, wxDefaultPosition, wxSize(164, 168));
  m_area->Hide();
  auto* grid = new wxFlexGridSizer(8, 4, 0, 0);
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 2; ++col) {
      // Room for the cells that PopupCells places beside the labels.
      grid->Add(col == 0 ? 46 : 40, 20);
      // Labels run down the columns, so row 2 of the second column is number 2 + 8 = 10.
      auto* label = new wxStaticText(this, wxID_ANY, vy::ToWx(PopupColourLabel(row + 8 * col)));
      label->SetMinSize(wxSize(38, -1));
      grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
    }
  top->Add(grid, 0, wxALL, 4);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, kKeep, vy::ToWx("保持原状")), 0, wxALL, 2);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("取消选择")), 0, wxALL, 2);
  top->Add(buttons, 0, wxALIGN_CENTER);
  SetSizerAndFit(top);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_bPicked = false;
    EndModal(wxID_OK);
  }, kKeep);
  Bind(wxEVT_SHOW, &CVyColorPopup::HandleShow, this);
  Bind(wxEVT_PAINT, &CVyColorPopup::HandlePaint, this);
  Bind(wxEVT_MOTION, &CVyColorPopup::HandleMotion, this);
  Bind(wxEVT_LEFT_DOWN, &CVyColorPopup::HandleDown, this);
  Layout2();
}

void CVyColorPopup::Layout2() {
  // The cell area spans the grid rows: 4 + 8 rows of 20, 164 wide.
  PopupCells(4, 0, 4 + 164, 168, m_cells);
}

// The index is not checked: it must be from 0 to kPopupColours - 1.
wxPoint CVyColorPopup::CellCentreOnScreen(int i) const {
  const VyColorCell& c = m_cells[i];
  return ClientToScreen(wxPoint((c.left + c.right) / 2, (c.top + c.bottom) / 2));
}

void CVyColorPopup::HandleShow(wxShowEvent& e) {
  if (e.IsShown()) {
    const int screenHeight = wxGetDisplaySize().y;
    // PopupTop needs the popup's height, which is settled by the time the window is shown.
    Move(m_x, PopupTop(m_y, m_nAnchor, GetClientSize().y, screenHeight));
  }
  e.Skip();
}

void CVyColorPopup::HandlePaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxColour inactive = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER);
  for (int i = 0; i < kPopupColours; ++i) {
    const VyColorCell& c = m_cells[i];
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(i == m_nHighlight ? *wxBLACK : inactive));
    // The outline is a filled rectangle 2 pixels larger on each side, and the colour then covers
    // its middle. Cells that are not highlighted get one too, which paints over an earlier black
    // outline.
    dc.DrawRectangle(c.left - 2, c.top - 2, c.right - c.left + 4, c.bottom - c.top + 4);
    dc.SetBrush(wxBrush(ToColour(PopupColour(i))));
    dc.DrawRectangle(c.left, c.top, c.right - c.left, c.bottom - c.top);
  }
}

int CVyColorPopup::HitCell(const wxPoint& pt) const {
  for (int i = 0; i < kPopupColours; ++i)
    if (m_cells[i].Contains(pt.x, pt.y)) return i;
  return -1;
}

void CVyColorPopup::HandleMotion(wxMouseEvent& e) {
  const int i = HitCell(e.GetPosition());
  // Moving off the cells keeps the last highlight, and moving within one cell causes no repaint.
  if (i >= 0 && i != m_nHighlight) {
    m_nHighlight = i;
    Refresh();
  }
}

void CVyColorPopup::HandleDown(wxMouseEvent& e) {
  const int i = HitCell(e.GetPosition());
  // A click beside the cells leaves the popup open.
  if (i < 0) return;
  m_crPicked = PopupColour(i);
  m_bPicked = true;
  EndModal(wxID_OK);
}
