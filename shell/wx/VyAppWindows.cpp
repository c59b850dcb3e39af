/*
 * Connects the application object to its wx windows: the splash, the main frame and the template
 * box inside it. Menu events arrive at HandleCommand and go on to RunCommand, which tests the
 * rule, runs some commands itself and looks the rest up among the handlers given to
 * SetCommandHandler. m_frame is null before CreateMainFrame succeeds and again once the frame is
 * destroyed, so the methods test it before use.
 */
#include "shell/wx/VyAppWindows.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/statbmp.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "controls/wx/VyCalcDlg.h"
#include "controls/wx/VyPrintLayout.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "res/ShellIds.h"
#include "shell/VyApp.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"

using namespace shellid;

namespace {

// The application commands: the menu items the application object handles.
const int kAppCommands[] = {ID_SIGN_IN,         ID_CHANGE_PASSWORD, ID_FILE_NEW,         ID_FILE_OPEN,
                            ID_CALCULATOR,      ID_RELATION_CHECK,  ID_FILE_PRINT_SETUP, ID_SPECIAL_PRINT,
                            ID_YEAR_FILE_INFO,  ID_CARRY_OVER,      ID_BUSINESS_MONTHS,  ID_OPERATORS,
                            ID_BACKUP,          ID_RESTORE,         ID_INTERFACE_EXPORT, ID_INTERFACE_IMPORT,
                            ID_SQL_MAINTENANCE, ID_APP_EXIT};

// The commands with an update handler (the others are always enabled).
bool HasUpdateHandler(int id) {
  // A new command that can be greyed has to be added here as well as to kAppCommands; otherwise
  // its menu item stays enabled although RunCommand may refuse it.
  switch (id) {
    case ID_SIGN_IN: case ID_RELATION_CHECK: case ID_SPECIAL_PRINT: case ID_YEAR_FILE_INFO:
    case ID_CARRY_OVER: case ID_BUSINESS_MONTHS: case ID_OPERATORS: case ID_BACKUP: case ID_RESTORE:
    case ID_INTERFACE_EXPORT: case ID_INTERFACE_IMPORT: case ID_SQL_MAINTENANCE:
      return true;
    default:
      return false;
  }
}

// The splash picture: the product title on a plain ground.
wxBitmap SplashPicture(const std::string& title) {
  wxBitmap bmp(348, 266);
  wxMemoryDC dc(bmp);
  dc.GradientFillLinear(wxRect(0, 0, 348, 266), wxColour(40, 80, 150), wxColour(150, 190, 235), wxSOUTH);
  dc.SetTextForeground(*wxWHITE);
  wxFont font(wxFontInfo(16).Bold());
  dc.SetFont(font);
  const wxString text = vy::ToWx(title);
  const wxSize ext = dc.GetTextExtent(text);
  // Centres the text in the 348 by 266 picture: a title 200 wide starts at (348 - 200) / 2 = 74.
  dc.DrawText(text, (348 - ext.x) / 2, (266 - ext.y) / 2);
  // The bitmap has to be released from the DC before it is returned and used elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bmp;
}

}  // namespace

CVyWxAppWindows::CVyWxAppWindows(std::vector<std::string> args) : m_args(std::move(args)) {
  for (int id : kAppCommands) {
    // Bound under the menu id; the handlers turn it back with FromMenuId, so the rest of the code
    // sees command ids only.
    Bind(wxEVT_MENU, &CVyWxAppWindows::HandleCommand, this, vyid::ToMenuId(id));
    if (HasUpdateHandler(id)) Bind(wxEVT_UPDATE_UI, &CVyWxAppWindows::HandleUpdate, this, vyid::ToMenuId(id));
  }
}

CVyWxAppWindows::~CVyWxAppWindows() {
  // The frame can outlive this object, so both of its links back here are cut; otherwise its next
  // event would call into freed memory.
  if (m_frame) {
    m_frame->SetAppHandler(nullptr);
    m_frame->Unbind(wxEVT_DESTROY, &CVyWxAppWindows::HandleFrameDestroyed, this);
  }
  if (m_splash) m_splash->Destroy();
}

// --- Start-up windows -----------------------------------------------------------

void CVyWxAppWindows::ShowSplash(bool show) {
  if (!show) {
    if (m_splash) m_splash->Destroy();
    m_splash = nullptr;
    return;
  }
  if (m_splash) return;
  CVyApp* app = GetApp();
  m_splash = new wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                         wxFRAME_NO_TASKBAR | wxBORDER_SIMPLE | wxSTAY_ON_TOP);
  auto* picture = new wxStaticBitmap(m_splash, shellid::IDB_BAR_CAPTION,
                                     SplashPicture(app ? app->m_sProductTitle : std::string()));
  m_splash->SetClientSize(picture->GetSize());
  m_splash->Centre(wxBOTH);
  m_splash->Show();
  // Paints at once, since start-up work may keep the event loop from running for a while.
  m_splash->Update();
}

bool CVyWxAppWindows::CreateMainFrame() {
  CVyApp* app = GetApp();
  auto* frame = new CVyMainFrm;
  if (!frame->CreateFrame(vy::ToWx(app ? app->m_sProductTitle : std::string()))) {
    frame->Destroy();
    return false;
  }
  // Stored only after CreateFrame has succeeded, so a failed frame is never seen by the other
  // methods.
  m_frame = frame;
  m_frame->SetAppHandler(this);
  m_frame->Bind(wxEVT_DESTROY, &CVyWxAppWindows::HandleFrameDestroyed, this);
  if (wxTheApp) wxTheApp->SetTopWindow(m_frame);
  return true;
}

void CVyWxAppWindows::HandleFrameDestroyed(wxWindowDestroyEvent& e) {
  e.Skip();
  // Destroy events of child windows propagate up to the frame too, so only the frame's own event
  // may clear the pointer.
  if (e.GetEventObject() == m_frame) m_frame = nullptr;
}

void CVyWxAppWindows::ShowMainFrameMaximized() {
  if (!m_frame) return;
  m_frame->Maximize(true);
  m_frame->Show();
  // A window manager maximises the frame later: the stored template box
  // size is checked against the final client area, so wait for it.
  const wxLongLong end = wxGetLocalTimeMillis() + 400;
  // Gives up after 400 ms, so a window manager that never maximises the frame cannot hang
  // start-up. The argument true lets a nested Yield return quietly.
  while (!m_frame->IsMaximized() && wxGetLocalTimeMillis() < end) {
    wxTheApp->Yield(true);
    wxMilliSleep(10);
  }
  // Handles events still pending, also when the loop above did not run because the frame was
  // already maximised.
  wxTheApp->Yield(true);
  m_frame->Update();
}

void CVyWxAppWindows::GetMainClientSize(int* width, int* height) {
  *width = *height = 0;
  if (m_frame) m_frame->GetClientSize(width, height);
}

void CVyWxAppWindows::DockTemplateBox(int width, int height, int dockBar) {
  if (!m_frame || !m_frame->GetTemplateBox()) return;
  CVyTemplateBox* box = m_frame->GetTemplateBox();
  // Set before docking and again at the end, so the given width and height stand whatever docking
  // does to the stored sizes.
  box->m_sizes.SetAll({width, height});
  // An id of no dock bar (a floating box's) docks at the first side tried.
  if (dockBar < AFX_IDW_DOCKBAR_TOP || dockBar > AFX_IDW_DOCKBAR_BOTTOM) dockBar = AFX_IDW_DOCKBAR_TOP;
  // The extent set next is the size across the dock: for 200 by 500 it is 200 at the left or right
  // side and 500 at the top or bottom.
  box->DockAt(dockBar);
  // Docking at the side it is on keeps the dock's extent: set it too.
  box->SetDockedExtent(box->IsVertDocked() ? width : height);
  box->m_sizes.SetAll({width, height});
}

void CVyWxAppWindows::ShowTemplateBox(bool show) {
  if (m_frame && m_frame->GetTemplateBox()) m_frame->GetTemplateBox()->ShowBar(show);
}

bool CVyWxAppWindows::IsTemplateBoxVisible() {
  return m_frame && m_frame->GetTemplateBox() && m_frame->GetTemplateBox()->IsBarShown();
}

int CVyWxAppWindows::GetSelectedModuleTab() {
  // -1 also covers a box without tabs, so callers must test for it before using the result as an
  // index.
  if (!m_frame || !m_frame->GetTemplateBox() || m_frame->GetTemplateBox()->GetTabCount() == 0) return -1;
  return m_frame->GetTemplateBox()->GetSelectedIndex();
}

int CVyWxAppWindows::GetModuleTabCount() {
  return m_frame && m_frame->GetTemplateBox() ? m_frame->GetTemplateBox()->GetTabCount() : 0;
}

void CVyWxAppWindows::SelectModuleTab(int index) {
  if (m_frame && m_frame->GetTemplateBox()) m_frame->GetTemplateBox()->SelectModule(index);
}

bool CVyWxAppWindows::IsDocumentWindowOpen() { return m_frame && m_frame->IsDocumentWindowOpen(); }

void CVyWxAppWindows::UpdateFrameTitle() {
  if (m_frame) m_frame->UpdateFrameTitle();
}

void* CVyWxAppWindows::GetMainWindow() { return m_frame; }

// --- Commands ---------------------------------------------------------------------

void CVyWxAppWindows::HandleUpdate(wxUpdateUIEvent& e) {
  CVyApp* app = GetApp();
  // Without an application object the command is greyed.
  e.Enable(app && app->IsCommandEnabled(vyid::FromMenuId(e.GetId())));
}

void CVyWxAppWindows::HandleCommand(wxCommandEvent& e) { RunCommand(vyid::FromMenuId(e.GetId())); }

// False means the command was refused. True means it was allowed, not that anything happened: a
// command with no registered handler also returns true.
bool CVyWxAppWindows::RunCommand(int command) {
  CVyApp* app = GetApp();
  // Update handlers run at idle time and accelerators reach greyed
  // commands: the rule is tested again here.
  if (!app || !app->IsCommandEnabled(command)) return false;
  switch (command) {
    case ID_SIGN_IN:
      // The result is not looked at; the title is refreshed after a failed or cancelled sign-in
      // too.
      app->SignIn(std::string());
      UpdateFrameTitle();
      break;
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
      // With the template box hidden, New and Open only bring it back; the command has to be given
      // again to reach the current module. With no current module nothing happens.
      if (!app->IsTemplateBoxVisible()) {
        app->ShowTemplateBox(true);
      } else if (CVyDataType* m = app->GetCurrentModule()) {
        if (command == ID_FILE_NEW)
          m->NewDocument();
        else
          m->OpenDocument();
      }
      break;
    case ID_CALCULATOR: {
      CVyCalcDlg dlg(false, std::string(), m_frame);
      dlg.ShowModal();
      break;
    }
    case ID_FILE_PRINT_SETUP:
      ShowPrinterSetup(m_frame);
      break;
    case ID_APP_EXIT:
      // Asks the frame to close, which its close handler can veto, so the program may still be
      // running afterwards.
      if (m_frame) m_frame->Close();
      break;
    default:
      if (auto h = m_handlers.find(command); h != m_handlers.end()) h->second();
      break;
  }
  return true;
}

// A second handler for a command replaces the first. Commands with their own case in RunCommand
// never reach this table, and an empty function must not be stored, since calling it throws
// std::bad_function_call.
void CVyWxAppWindows::SetCommandHandler(int command, std::function<void()> handler) {
  m_handlers[command] = std::move(handler);
}
