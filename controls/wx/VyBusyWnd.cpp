#include "controls/wx/VyBusyWnd.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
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
  BusyFrame()
      : wxFrame(nullptr, 802, wxString(), wxDefaultPosition, wxSize(374, 92),
                wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP | wxBORDER_SIMPLE | wxFRAME_TOOL_WINDOW) {
    SetBackgroundColour(wxColour(0, 0, 128));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      dc.SetTextForeground(*wxWHITE);
      dc.SetFont(GetFont().Scaled(1.4f));
      const wxString t = vy::ToWx("正在处理，请稍候……");
      const wxSize e = dc.GetTextExtent(t);
      dc.DrawText(t, (GetClientSize().x - e.x) / 2, (GetClientSize().y - e.y) / 2);
    });
  }
};
}  // namespace

CVyBusyWnd::CVyBusyWnd() {
  static const bool hooked = (vy::ui::WxMessages::SetBeforeShow([] { CVyBusyWnd::HideAll(); }), true);
  (void)hooked;
  wxBeginBusyCursor();
  m_wnd = new BusyFrame;
  if (auto* main = static_cast<wxWindow*>(GetMainWindowHandle())) {
    const wxRect r = main->GetScreenRect();
    m_wnd->Move(r.x + (r.width - 374) / 2, r.y + (r.height - 92) / 2);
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

void CVyBusyWnd::HideAll() {
  for (CVyBusyWnd* b : s_live) b->Hide();
}
