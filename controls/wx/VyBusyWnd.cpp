/*
 * Shows a popup with a wait cursor from constructor to destructor and lists each live object in
 * s_live, so that the hook run before a message box can hide them all. While the covered work
 * keeps the event loop from running, a stop click is noticed only when that work calls Stopped,
 * which lets events through at intervals and reports the flag set by the button.
 */
#include "controls/wx/VyBusyWnd.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <algorithm>

#include "common/AppAccess.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/wx/WxMessages.h"

std::vector<CVyBusyWnd*> CVyBusyWnd::s_live;

namespace {
// The picture: a 374 x 92 panel with the please-wait text.
class BusyFrame : public wxFrame {
 public:
  explicit BusyFrame(int height)
      : wxFrame(nullptr, 802, wxString(), wxDefaultPosition, wxSize(374, height),
                wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP | wxBORDER_SIMPLE | wxFRAME_TOOL_WINDOW) {
    SetBackgroundColour(wxColour(0, 0, 128));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      dc.SetTextForeground(*wxWHITE);
      dc.SetFont(GetFont().Scaled(1.4f));
      const wxString t = vy::ToWx("正在处理，请稍候……");
      const wxSize e = dc.GetTextExtent(t);
      dc.DrawText(t, (GetClientSize().x - e.x) / 2, (92 - e.y) / 2);
    });
  }
};
}  // namespace

CVyBusyWnd::CVyBusyWnd(bool stoppable) : m_stoppable(stoppable) {
  // The static makes the hook register once, with the first busy window; the comma expression only
  // supplies its value.
  static const bool hooked = (vy::ui::WxMessages::SetBeforeShow([] { CVyBusyWnd::HideAll(); }), true);
  (void)hooked;
  wxBeginBusyCursor();
  const int height = stoppable ? 92 + 40 : 92;
  m_wnd = new BusyFrame(height);
  if (stoppable) {
    auto* stop = new wxButton(m_wnd, wxID_STOP, vy::ToWx("停止(&S)"));
    stop->SetCursor(*wxSTANDARD_CURSOR);
    stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_stopped = true; });
    // Below the picture's text; a sizer, so the frame does not stretch its
    // only child over the picture.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Keeps the 92 pixels of the picture free; the button gets the 40 by which the frame was made
    // taller.
    sizer->AddSpacer(92);
    sizer->Add(stop, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 8);
    m_wnd->SetSizer(sizer);
    m_wnd->Layout();
  }
  if (auto* main = static_cast<wxWindow*>(GetMainWindowHandle())) {
    const wxRect r = main->GetScreenRect();
    m_wnd->Move(r.x + (r.width - 374) / 2, r.y + (r.height - height) / 2);
  } else {
    m_wnd->Centre();
  }
  s_live.push_back(this);
  Show();
}

CVyBusyWnd::~CVyBusyWnd() {
  s_live.erase(std::remove(s_live.begin(), s_live.end(), this), s_live.end());
  m_wnd->Destroy();
  wxEndBusyCursor();
}

void CVyBusyWnd::Hide() {
  m_wnd->Hide();
  m_wnd->Update();
}

void CVyBusyWnd::Show() {
  m_wnd->Show();
  m_wnd->Raise();
  m_wnd->Update();
}

bool CVyBusyWnd::IsShown() const { return m_wnd->IsShown(); }

bool CVyBusyWnd::Stopped() {
  if (vy::IsEndRequested()) return true;
  if (m_stoppable && !m_stopped) {
    // Every tenth of a second: often enough for a click, seldom enough to
    // cost the step nothing.
    const long long now = wxGetLocalTimeMillis().GetValue();
    // m_lastYield starts at 0, so the first call lets events through at once.
    if (now - m_lastYield >= 100) {
      m_lastYield = now;
      wxSafeYield(m_wnd, true);
    }
  }
  // The yield can have changed either answer, so both are asked again.
  return m_stopped || vy::IsEndRequested();
}

void CVyBusyWnd::HideAll() {
  // Nothing here shows them again; the code that owns a window calls Show.
  for (CVyBusyWnd* b : s_live) b->Hide();
}
