/*
 * Keeps a docking panel and wxAUI's view of it in step. Requests such as DockAt, ShowBar or an
 * edge drag change the pane's settings, call Update on the manager so that they take effect, and
 * then run UpdateState. UpdateState goes the other way: it reads the dock side and size back from
 * the pane into m_nDockBarId and m_sizes, which painting, hit tests and the next docking rely on.
 * The flags m_bTracking, m_bSetting and m_bGuard hold back parts of that work. The frame needs its
 * CVyDockBar before Create is called, and whatever reaches the pane needs a Create that succeeded.
 */
#include "controls/wx/VyBar.h"

#include <wx/aui/dockart.h>
#include <wx/aui/floatpane.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/mdi.h>
#include <wx/settings.h>

#include <algorithm>

#include "controls/wx/VyButton.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"

namespace {
wxString PaneName(int id) { return wxString::Format("vybar%d", id); }

int DirToId(int dir) {
  switch (dir) {
    case wxAUI_DOCK_TOP: return AFX_IDW_DOCKBAR_TOP;
    case wxAUI_DOCK_BOTTOM: return AFX_IDW_DOCKBAR_BOTTOM;
    case wxAUI_DOCK_LEFT: return AFX_IDW_DOCKBAR_LEFT;
    case wxAUI_DOCK_RIGHT: return AFX_IDW_DOCKBAR_RIGHT;
    default: return kBarFloatingId;
  }
}
int IdToDir(int id) {
  switch (id) {
    case AFX_IDW_DOCKBAR_TOP: return wxAUI_DOCK_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM: return wxAUI_DOCK_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT: return wxAUI_DOCK_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return wxAUI_DOCK_RIGHT;
    default: return wxAUI_DOCK_NONE;
  }
}
// DrawLine leaves out its end point, so the bottom line runs to GetRight() + 1: with x 0 and width
// 10 it ends at 10 and paints 0 to 9. Swapping the two colours makes the frame look sunken.
void Draw3dRect(wxDC& dc, const wxRect& r, const wxColour& tl, const wxColour& br) {
  dc.SetPen(wxPen(tl));
  dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetRight(), r.GetTop());
  dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetLeft(), r.GetBottom());
  dc.SetPen(wxPen(br));
  dc.DrawLine(r.GetLeft(), r.GetBottom(), r.GetRight() + 1, r.GetBottom());
  dc.DrawLine(r.GetRight(), r.GetTop(), r.GetRight(), r.GetBottom());
}
wxRect ToWxRect(const VyBarRect& r) { return wxRect(r.left, r.top, r.Width(), r.Height()); }
}  // namespace

// --- CVyDockBar ---

CVyDockBar::CVyDockBar(wxFrame* frame, wxWindow* centre) : wxAuiManager(frame, wxAUI_MGR_DEFAULT) {
  // The bars draw their own sizing edge; no second sash beside it.
  GetArtProvider()->SetMetric(wxAUI_DOCKART_SASH_SIZE, 0);
  GetArtProvider()->SetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE, 0);
  // A bar may take any part of the frame (the manager would stop at a third).
  SetDockSizeConstraint(1.0, 1.0);
  if (!centre) {
    if (auto* mdi = wxDynamicCast(frame, wxMDIParentFrame)) centre = mdi->GetClientWindow();
  }
  if (centre) AddPane(centre, wxAuiPaneInfo().Name("centre").CenterPane().PaneBorder(false));
  Update();
}

CVyDockBar::~CVyDockBar() { UnInit(); }

CVyDockBar* CVyDockBar::Of(wxWindow* frame) { return dynamic_cast<CVyDockBar*>(wxAuiManager::GetManager(frame)); }

// Finds the dock by direction, layer and row, which together identify it, and only stores the
// size: nothing moves until the caller runs Update. An unmanaged or floating pane is ignored.
void CVyDockBar::SetDockExtent(wxWindow* pane, int extent) {
  wxAuiPaneInfo& p = GetPane(pane);
  if (!p.IsOk() || p.IsFloating()) return;
  for (size_t i = 0; i < m_docks.GetCount(); ++i) {
    wxAuiDockInfo& d = m_docks.Item(i);
    if (d.dock_direction == p.dock_direction && d.dock_layer == p.dock_layer && d.dock_row == p.dock_row)
      d.size = extent;
  }
}

// --- CVyBar ---

CVyBar::CVyBar() = default;

CVyBar::~CVyBar() = default;

bool CVyBar::Create(wxFrame* frame, int id, const std::string& title, wxSize size, long style) {
  (void)style;
  m_frame = frame;
  m_dock = CVyDockBar::Of(frame);
  if (!m_dock) return false;
  m_sizes.SetAll({size.x, size.y});
  m_nBarId = id;
  // Window ids stop at 32767; the bar's control id is kept beside it.
  if (!wxPanel::Create(frame, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE,
                       vy::ToWx(title)))
    return false;
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  // m_bHasButtons and the image list must be set before Create: the hide button gets its icon here
  // and nowhere else, while UpdateState picks the other button's.
  if (m_bHasButtons) {
    m_hide = new CVyButton(this, wxID_ANY);
    m_min = new CVyButton(this, wxID_ANY);
    m_hide->m_bFlat = m_min->m_bFlat = false;
    m_hide->SetToolTip("Hide Docked Window");
    m_min->SetToolTip("Minimize Docked Window");
    if (m_images && m_images->GetImageCount() > 0) m_hide->SetIcon(m_images->GetBitmap(0), 13, 13);
  }
  // The bar draws its own gripper and buttons, so wxAUI's caption, border and close button are
  // off. DestroyOnClose(false) keeps the window alive so that ShowBar can bring it back.
  wxAuiPaneInfo info;
  info.Name(PaneName(id)).Caption(vy::ToWx(title)).CaptionVisible(false).PaneBorder(false).CloseButton(false)
      .Top().BestSize(size).MinSize(wxSize(m_sizes.minimum.cx, m_sizes.minimum.cy))
      .FloatingSize(size).Dockable(true).Floatable(true).Movable(true).Resizable(true).DestroyOnClose(false);
  if (!m_dock->AddPane(this, info)) return false;
  m_dock->Update();
  Bind(wxEVT_PAINT, &CVyBar::HandlePaint, this);
  Bind(wxEVT_SIZE, &CVyBar::HandleSize, this);
  Bind(wxEVT_IDLE, &CVyBar::HandleIdle, this);
  Bind(wxEVT_LEFT_DOWN, &CVyBar::HandleLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CVyBar::HandleLeftUp, this);
  Bind(wxEVT_MOTION, &CVyBar::HandleMotion, this);
  Bind(wxEVT_LEFT_DCLICK, &CVyBar::HandleDClick, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CVyBar::HandleCaptureLost, this);
  Bind(wxEVT_CONTEXT_MENU, &CVyBar::HandleContextMenu, this);
  if (m_hide) m_hide->Bind(wxEVT_BUTTON, &CVyBar::HandleHide, this);
  if (m_min) m_min->Bind(wxEVT_BUTTON, &CVyBar::HandleToggle, this);
  // The commands also come as menu commands to the bar.
  Bind(wxEVT_MENU, &CVyBar::HandleHide, this, vyid::ToMenuId(ID_BAR_HIDE));
  Bind(wxEVT_MENU, &CVyBar::HandleToggle, this, vyid::ToMenuId(ID_BAR_FLOAT));
  UpdateState();
  return true;
}

wxImageList* CVyBar::SetImageList(wxImageList* list) {
  wxImageList* old = m_images;
  m_images = list;
  return old;
}

wxAuiPaneInfo& CVyBar::Pane() const { return m_dock->GetPane(const_cast<CVyBar*>(this)); }

void CVyBar::DockAt(int dockBarId) {
  wxAuiPaneInfo& p = Pane();
  if (!p.IsOk()) return;
  if (BarIsFloating(dockBarId)) {
    p.FloatingSize(wxSize(m_sizes.floating.cx, m_sizes.floating.cy)).Float();
  } else {
    // One BestSize serves all four sides: the width matters at the left or right, the height at
    // the top or bottom.
    p.Direction(IdToDir(dockBarId)).Layer(0).Row(0).Position(0)
        .BestSize(wxSize(m_sizes.vert.cx, m_sizes.horz.cy)).Dock();
  }
  m_dock->Update();
  // A dock keeps the extent it had: give it the bar's own.
  if (!BarIsFloating(dockBarId)) ApplyExtent(dockBarId, m_sizes.DockedExtent(dockBarId));
  UpdateState();
}

// Sets the extent, measures what the bar really got and corrects once by the difference: if a
// wanted 100 comes out as 96, the dock is set to 104.
void CVyBar::ApplyExtent(int dockBarId, int extent) {
  // The size is being set, not read back, until this returns.
  m_bSetting = true;
  m_dock->SetDockExtent(this, extent);
  m_dock->Update();
  // The dock's extent includes the manager's own borders: make up for them.
  const wxSize s = GetSize();
  const int actual = BarIsHorzDocked(dockBarId) ? s.y : s.x;
  if (actual > 0 && actual != extent) {
    m_dock->SetDockExtent(this, extent + (extent - actual));
    m_dock->Update();
  }
  m_bSetting = false;
}

void CVyBar::ToggleDocking() {
  if (IsFloating()) {
    // Back where the pane was last docked.
    wxAuiPaneInfo& p = Pane();
    // wxAUI keeps dock_direction while a pane floats, so a bar floated from the left returns to
    // the left; without a direction it goes to the top.
    DockAt(DirToId(p.dock_direction == wxAUI_DOCK_NONE ? wxAUI_DOCK_TOP : p.dock_direction));
  } else {
    DockAt(kBarFloatingId);
  }
}

void CVyBar::ShowBar(bool show) {
  Pane().Show(show);
  m_dock->Update();
  UpdateState();
}

bool CVyBar::IsBarShown() const { return Pane().IsShown(); }

// Applies no limits itself; the edge drags pass it what BarTrackedExtent returned. The closing
// UpdateState reads the real size back unless a drag is running.
void CVyBar::SetDockedExtent(int extent) {
  if (IsFloating()) return;
  if (IsHorzDocked())
    m_sizes.horz.cy = extent;
  else
    m_sizes.vert.cx = extent;
  Pane().BestSize(wxSize(m_sizes.vert.cx, m_sizes.horz.cy));
  ApplyExtent(m_nDockBarId, extent);
  UpdateState();
}

void CVyBar::TrackEdge(int start, int end, bool accept) {
  if (!accept || IsFloating()) return;
  const wxSize client = m_frame->GetClientSize();
  SetDockedExtent(BarTrackedExtent(m_nDockBarId, m_sizes, start, end, {client.x, client.y}));
}

// For a top-docked bar of 200 x 100 with insets of 2 on each side the rectangle is (2, 2) 196 x
// 96, and the gripper turns it into (20, 2) 178 x 96.
wxRect CVyBar::GetContentRect() const {
  const wxSize s = GetClientSize();
  const VyBarRect in = BarClientInsets(m_nDockBarId, m_nEdge);
  wxRect r(in.left, in.top, s.x - in.left - in.right, s.y - in.top - in.bottom);
  if (!IsFloating() && m_bShowGripper) {
    // Leave the gripper and the caption buttons free.
    if (IsHorzDocked())
      r.x += 18, r.width -= 18;
    else
      r.y += 18, r.height -= 18;
  }
  return r;
}

void CVyBar::UpdateState() {
  wxAuiPaneInfo& p = Pane();
  if (!p.IsOk()) return;
  const int id = p.IsFloating() ? kBarFloatingId : DirToId(p.dock_direction);
  const bool changed = id != m_nDockBarId;
  m_nDockBarId = id;
  if (IsFloating() && p.frame) {
    const wxSize fs = p.frame->GetSize();
    m_sizes.floating = {fs.x, fs.y};
    p.FloatingSize(fs);
  } else if (!IsFloating() && !m_bTracking && !m_bSetting) {
    // Reading while an extent is being set or dragged would replace the wanted size by one from
    // the middle of the layout.
    const wxSize s = GetSize();
    if (IsHorzDocked() && s.y > 0) m_sizes.horz.cy = s.y;
    if (IsVertDocked() && s.x > 0) m_sizes.vert.cx = s.x;
  }
  // Placing children below can cause another size event. The nested call has already stored the
  // sizes above and stops here, so the layout does not run recursively.
  if (m_bGuard) return;
  m_bGuard = true;
  if (m_bHasButtons && m_hide && m_min) {
    VyBarRect h, m;
    int icon = 0;
    if (!BarCaptionButtons(m_nDockBarId, GetClientSize().x, &h, &m, &icon)) {
      m_hide->Hide();
      m_min->Hide();
    } else {
      m_hide->SetSize(ToWxRect(h));
      m_min->SetSize(ToWxRect(m));
      m_hide->Show();
      m_min->Show();
      if (m_images && icon < m_images->GetImageCount()) m_min->SetIcon(m_images->GetBitmap(icon), 13, 13);
    }
  }
  (void)changed;
  OnWindowPosChanged();
  Refresh();
  m_bGuard = false;
}

void CVyBar::OnWindowPosChanged() {}

void CVyBar::HandlePaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (IsFloating()) return;
  const wxColour hi = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  const wxColour sh = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  const wxSize s = GetClientSize();
  const VyBarRect edge = BarEdgeRect(m_nDockBarId, s.x, s.y, m_nEdge);
  if (edge.Width() > 0) Draw3dRect(dc, ToWxRect(edge), hi, sh);
  if (m_bShowGripper) {
    wxRect g = ToWxRect(BarGripperRect(m_nDockBarId, s.x, s.y, m_bHasButtons));
    Draw3dRect(dc, g, hi, sh);
    const VyBarSize step = BarGripperStep(m_nDockBarId);
    g.Offset(step.cx, step.cy);
    Draw3dRect(dc, g, hi, sh);
  }
}

void CVyBar::HandleSize(wxSizeEvent& e) {
  UpdateState();
  e.Skip();
}

void CVyBar::HandleIdle(wxIdleEvent& e) {
  // A drag by the docking manager changes the state without telling us.
  wxAuiPaneInfo& p = Pane();
  if (p.IsOk()) {
    // UpdateState repaints, so it runs only when the side really differs, not on each idle event.
    const int id = p.IsFloating() ? kBarFloatingId : DirToId(p.dock_direction);
    if (id != m_nDockBarId) UpdateState();
  }
  e.Skip();
}

bool CVyBar::InEdge(const wxPoint& pt) const {
  const wxSize s = GetClientSize();
  return ToWxRect(BarEdgeRect(m_nDockBarId, s.x, s.y, m_nEdge)).Contains(pt);
}

// Frame coordinates, because the bar's own origin can move while its edge is dragged.
int CVyBar::AxisPos(const wxPoint& screen) const {
  const wxPoint f = m_frame->ScreenToClient(screen);
  return IsHorzDocked() ? f.y : f.x;
}

void CVyBar::HandleLeftDown(wxMouseEvent& e) {
  if (IsFloating()) {
    e.Skip();
    return;
  }
  if (InEdge(e.GetPosition())) {
    m_bTracking = true;
    m_nTrackStart = AxisPos(ClientToScreen(e.GetPosition()));
    m_nExtentBefore = m_sizes.DockedExtent(m_nDockBarId);
    CaptureMouse();
    return;
  }
  // A press in the bar's own area starts moving it.
  m_bDragPending = true;
  // Only remembered here: HandleMotion floats the bar once the mouse has moved far enough, so a
  // plain click leaves it docked.
  m_dragStart = e.GetPosition();
  CaptureMouse();
}

void CVyBar::HandleMotion(wxMouseEvent& e) {
  if (m_bTracking) {
    // No inverted tracker on this desktop: the edge follows the mouse.
    const int pos = AxisPos(ClientToScreen(e.GetPosition()));
    const wxSize client = m_frame->GetClientSize();
    const int extent = BarTrackedExtent(m_nDockBarId, m_sizes, m_nTrackStart, pos, {client.x, client.y});
    if (extent != m_sizes.DockedExtent(m_nDockBarId)) {
      SetDockedExtent(extent);
      // m_sizes now holds the new extent, so the next step must be measured from here. With the
      // start left at 50 after a move to 53 took the bar from 100 to 103, a move to 55 would add 5
      // instead of 2.
      m_nTrackStart = pos;
    }
    return;
  }
  // More than 3 pixels on either axis start the move; a shake of 3 during a click or double click
  // does not.
  if (m_bDragPending && e.Dragging() &&
      (std::abs(e.GetPosition().x - m_dragStart.x) > 3 || std::abs(e.GetPosition().y - m_dragStart.y) > 3)) {
    m_bDragPending = false;
    // The manager takes the mouse itself in StartPaneDrag, so the bar lets go first.
    if (HasCapture()) ReleaseMouse();
    const wxPoint screen = ClientToScreen(e.GetPosition());
    // Keeps the grabbed point under the pointer: grabbed at (10, 5) with the pointer at (300, 200)
    // on the screen, the window goes to (290, 195).
    Pane().FloatingPosition(screen - m_dragStart);
    DockAt(kBarFloatingId);
    m_dock->StartPaneDrag(this, m_dragStart);
    return;
  }
  if (!IsFloating()) SetCursor(InEdge(e.GetPosition()) ? wxCursor(IsHorzDocked() ? wxCURSOR_SIZENS : wxCURSOR_SIZEWE)
                                                        : wxNullCursor);
  e.Skip();
}

void CVyBar::HandleLeftUp(wxMouseEvent& e) {
  if (m_bTracking) {
    // Cleared before UpdateState, which otherwise would not read the final size back.
    m_bTracking = false;
    if (HasCapture()) ReleaseMouse();
    UpdateState();
    return;
  }
  if (m_bDragPending) {
    m_bDragPending = false;
    if (HasCapture()) ReleaseMouse();
  }
  e.Skip();
}

// wxWidgets requires a window that captures the mouse to handle this event. There is no
// ReleaseMouse here because the capture is already gone.
void CVyBar::HandleCaptureLost(wxMouseCaptureLostEvent&) {
  // Losing the mouse ends a drag without its size.
  if (m_bTracking) {
    m_bTracking = false;
    SetDockedExtent(m_nExtentBefore);
  }
  m_bDragPending = false;
}

void CVyBar::HandleDClick(wxMouseEvent& e) {
  if (IsFloating()) {
    e.Skip();
    return;
  }
  ToggleDocking();
}

void CVyBar::HandleHide(wxCommandEvent&) { ShowBar(false); }

void CVyBar::HandleToggle(wxCommandEvent&) { ToggleDocking(); }
