/*
 * Opens a dialog where it was last left, or beside a reference window when its placement code asks
 * for that. On opening, OnInitDialog looks the dialog id up in the current layout store and then
 * checks the corner against the main window; on closing, OnOK and OnCancel write the screen
 * rectangle back under the same id. The store is reached through one shared slot, so an object
 * given to SetDialogLayouts must stay alive until it is replaced.
 */
#include "controls/wx/VyItemDlg.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/settings.h>

#include "common/AppAccess.h"
#include "common/VyWndLayout.h"

namespace {
CVyWndLayout& OwnLayouts() {
  static CVyWndLayout own;
  return own;
}
// Handing out a reference lets SetDialogLayouts replace the pointer; it starts at the built-in
// store and is never null.
CVyWndLayout*& LayoutsSlot() {
  static CVyWndLayout* current = &OwnLayouts();
  return current;
}

CVyWndLayout::Rect ToRect(const wxRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

wxWindow* MainWindow(wxWindow* besides) {
  auto* main = static_cast<wxWindow*>(GetMainWindowHandle());
  if (!main && wxTheApp) main = wxTheApp->GetTopWindow();
  // A window is never its own reference: for the main window itself the result is null.
  return main == besides ? nullptr : main;
}

int Metric(wxSystemMetric m, wxWindow* w) {
  const int v = wxSystemSettings::GetMetric(m, w);
  return v > 0 ? v : 0;
}
}  // namespace

CVyWndLayout* GetDialogLayouts() { return LayoutsSlot(); }
void SetDialogLayouts(CVyWndLayout* layouts) { LayoutsSlot() = layouts ? layouts : &OwnLayouts(); }

bool RestoreWindowPosition(int id, wxWindow* window) {
  CVyWndLayout::Rect r;
  if (!window || GetDialogLayouts()->Find(id, r) < 0) return false;
  window->Move(r.left, r.top);
  window->Refresh();
  return true;
}

void RememberWindowPosition(int id, wxWindow* window) {
  if (window) GetDialogLayouts()->Remember(id, ToRect(window->GetScreenRect()));
}

bool PlaceWindowPosition(int id, wxWindow* window, int code, bool passOverMain, wxWindow* reference) {
  if (!window) return false;
  // Code 0 asks for no placement, so the result is true even when no position was stored.
  if (RestoreWindowPosition(id, window) || code == 0) return true;
  wxWindow* ref = reference;
  if (!ref && !passOverMain) ref = MainWindow(window);
  if (!ref) ref = window->GetParent();
  if (!ref) return false;
  CVyWndLayout::Rect r = ToRect(window->GetScreenRect());
  const int display = wxDisplay::GetFromWindow(ref);
  const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetGeometry();
  CVyWndLayout::Place(code, r, ToRect(ref->GetScreenRect()), Metric(wxSYS_FRAMESIZE_X, window),
                      Metric(wxSYS_FRAMESIZE_Y, window), Metric(wxSYS_CAPTION_Y, window), screen.height);
  window->Move(r.left, r.top);
  window->Refresh();
  return true;
}

void CVyItemDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  if (m_nPlacement == 0)
    RestoreWindowPosition(GetDialogId(), this);
  else
    PlaceWindowPosition(GetDialogId(), this, m_nPlacement);
  // A dialog whose corner lies off the main window comes back onto it.
  if (wxWindow* main = MainWindow(this)) {
    const wxRect mr = main->GetScreenRect();
    if (!mr.Contains(GetScreenPosition())) Move(mr.width / 2, mr.height / 2);
  }
}

void CVyItemDlg::OnOK() {
  // A refused OK ends here, before the position is stored.
  if (!Validate() || !TransferDataFromWindow()) return;
  if (!ValidateData()) return;
  RememberWindowPosition(GetDialogId(), this);
  EndDialogWith(wxID_OK);
}

void CVyItemDlg::OnCancel() {
  if (m_bSavePosOnCancel) RememberWindowPosition(GetDialogId(), this);
  EndDialogWith(wxID_CANCEL);
}
