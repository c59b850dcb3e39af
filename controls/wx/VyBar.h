// The resizable docking window of the main frame (template box and
// information box): docks on any side of its frame or floats, keeps its own
// size for each docking state, has a sizing edge on the side that faces the
// client area, a double gripper line, and two caption buttons: hide (43020)
// and dock/float (43021). The frame's docking is a CVyDockBar (wxAUI).
#pragma once
#include <wx/aui/framemanager.h>
#include <wx/imaglist.h>
#include <wx/panel.h>

#include <string>

#include "controls/VyBar.h"

class CVyButton;
class wxFrame;

// The docking layout of a frame; the MDI client (or the frame's given
// window) is the centre. Created before the frame's bars; delete it before
// the frame is destroyed.
class CVyDockBar : public wxAuiManager {
 public:
  CVyDockBar(wxFrame* frame, wxWindow* centre);
  ~CVyDockBar() override;
  // Sets the extent of the dock that holds the pane (width of a left or
  // right dock, height of a top or bottom one).
  void SetDockExtent(wxWindow* pane, int extent);
  static CVyDockBar* Of(wxWindow* frame);
};

class CVyBar : public wxPanel {
 public:
  CVyBar();
  ~CVyBar() override;

  // Creates the bar as a docked pane of the frame's CVyDockBar (docked at
  // the top until DockAt says otherwise) with the same size for every state.
  virtual bool Create(wxFrame* frame, int id, const std::string& title, wxSize size, long style = 0);
  // The caption icons (0 hide, 1 minimize left/right, 2 minimize
  // top/bottom); not owned. Returns the previous list.
  wxImageList* SetImageList(wxImageList* list);

  int GetBarId() const { return m_nBarId; }
  int GetDockBarId() const { return m_nDockBarId; }
  bool IsHorzDocked() const { return BarIsHorzDocked(m_nDockBarId); }
  bool IsVertDocked() const { return BarIsVertDocked(m_nDockBarId); }
  virtual bool IsFloating() const { return BarIsFloating(m_nDockBarId); }

  // Docks at the side of a dock bar id (59419 top ... 59422 bottom); any
  // other id floats the bar.
  void DockAt(int dockBarId);
  // 43021: docked <-> floating, each at its own remembered size.
  void ToggleDocking();
  // 43020 and the frame's show command.
  void ShowBar(bool show);
  bool IsBarShown() const;

  // Sets the extent of a docked bar as a drag of the edge would.
  void SetDockedExtent(int extent);
  // Ends a drag of the sizing edge from start to end (frame coordinates
  // along the bar's axis); accept false leaves the size.
  void TrackEdge(int start, int end, bool accept);

  // The rectangle inside the bar where derived bars put their children.
  wxRect GetContentRect() const;
  CVyButton* GetHideButton() const { return m_hide; }
  CVyButton* GetMinimizeButton() const { return m_min; }

  VyBarSizes m_sizes;
  bool m_bShowGripper = true;
  bool m_bHasButtons = true;
  int m_nEdge = kBarEdgeWidth;

 protected:
  // After every change of docking state or size (the derived bars lay out
  // their children here; call the base first).
  virtual void OnWindowPosChanged();
  wxAuiPaneInfo& Pane() const;

 private:
  void HandlePaint(wxPaintEvent& e);
  void HandleSize(wxSizeEvent& e);
  void HandleIdle(wxIdleEvent& e);
  void HandleLeftDown(wxMouseEvent& e);
  void HandleLeftUp(wxMouseEvent& e);
  void HandleMotion(wxMouseEvent& e);
  void HandleDClick(wxMouseEvent& e);
  void HandleCaptureLost(wxMouseCaptureLostEvent& e);
  void HandleHide(wxCommandEvent& e);
  void HandleToggle(wxCommandEvent& e);
  void HandleContextMenu(wxContextMenuEvent&) {}
  void UpdateState();
  void ApplyExtent(int dockBarId, int extent);
  int AxisPos(const wxPoint& screen) const;
  bool InEdge(const wxPoint& client) const;

  wxFrame* m_frame = nullptr;
  CVyDockBar* m_dock = nullptr;
  wxImageList* m_images = nullptr;
  CVyButton* m_hide = nullptr;
  CVyButton* m_min = nullptr;
  int m_nBarId = 0;
  int m_nDockBarId = AFX_IDW_DOCKBAR_TOP;
  bool m_bTracking = false;
  bool m_bSetting = false;
  bool m_bDragPending = false;
  wxPoint m_dragStart;
  int m_nTrackStart = 0;
  int m_nExtentBefore = 0;
  bool m_bGuard = false;
};
