/*
 * Supplies the behaviour dialogs share: one-time initialisation, Enter handling, a context menu
 * and a background picture. The init event moves data to the controls, runs OnInitDialog once, and
 * then widens controls that are too narrow for their values. OnOK and OnCancel are the closing
 * paths, and both go through EndDialogWith. The picture is kept decoded in m_image and stretched
 * to the client area in m_scaled; SetBackgroundPicture resets both.
 */
#include "controls/wx/VyDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/AppAccess.h"
#include "controls/VyDlg.h"
#include "controls/VyEdit.h"
#include "controls/wx/VyEdit.h"
#include "controls/wx/VyCalcDlg.h"
#include "controls/wx/VyMenuEnable.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"

CVyDlg::CVyDlg(int dialogId, wxWindow* parent, int iconId, const wxString& caption, long style)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, style),
      m_nDialogId(dialogId),
      m_nDefaultId(vyid::ID_DLG_ENTER) {
  (void)iconId;  // the program has one icon: the main window's
  // With no main window yet, the dialog simply keeps the default icon.
  if (auto* main = static_cast<wxWindow*>(GetMainWindowHandle())) {
    if (auto* tlw = wxDynamicCast(main, wxTopLevelWindow)) SetIcons(tlw->GetIcons());
  }
  Bind(wxEVT_INIT_DIALOG, &CVyDlg::HandleInitDialog, this);
  Bind(wxEVT_CHAR_HOOK, &CVyDlg::HandleCharHook, this);
  Bind(wxEVT_CONTEXT_MENU, &CVyDlg::HandleContextMenu, this);
  Bind(wxEVT_PAINT, &CVyDlg::HandlePaint, this);
  Bind(wxEVT_SIZE, &CVyDlg::HandleSize, this);
  // Commands come from menu items (shifted ids) and as commands sent.
  for (int id : {ID_CALCULATOR, vyid::ToMenuId(ID_CALCULATOR)}) Bind(wxEVT_MENU, &CVyDlg::HandleCalculator, this, id);
  for (int id : {vyid::ID_DLG_BACKGROUND, vyid::ToMenuId(vyid::ID_DLG_BACKGROUND)})
    Bind(wxEVT_MENU, &CVyDlg::HandleChangeBackground, this, id);
  for (int id : {ID_HELP, vyid::ToMenuId(ID_HELP)}) Bind(wxEVT_MENU, [](wxCommandEvent&) {}, id);  // no help file
  // These handlers do not skip the event, so wxDialog's own closing does not run and the virtual
  // OnOK and OnCancel decide.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
}

CVyDlg::~CVyDlg() = default;

void CVyDlg::HandleInitDialog(wxInitDialogEvent&) {
  TransferDataToWindow();
  UpdateWindowUI(wxUPDATE_UI_RECURSE);
  // A later init event still refreshes the controls but goes no further. The flag is set before
  // OnInitDialog, so a nested event cannot run that hook twice.
  if (m_bInitialised) return;
  m_bInitialised = true;
  OnInitDialog();
  // The sizes were set for other fonts: a value shown must be readable.
  FitControlsToValues(this);
}

namespace {

// The widest text the control may show, in its own font; 0 when it is not
// one of those fitted.
int WidestValue(wxWindow* w) {
  int widest = 0;
  auto measure = [&](const wxString& s) {
    if (!s.empty()) widest = std::max(widest, w->GetTextExtent(s).x);
  };
  if (auto* combo = wxDynamicCast(w, wxComboBox)) {
    for (unsigned i = 0; i < combo->GetCount(); ++i) measure(combo->GetString(i));
    // The text of a combo box may have been typed and need not be among its entries.
    measure(combo->GetValue());
  } else if (auto* choice = wxDynamicCast(w, wxChoice)) {
    for (unsigned i = 0; i < choice->GetCount(); ++i) measure(choice->GetString(i));
  } else if (auto* edit = dynamic_cast<CVyEdit*>(w)) {
    const std::vector<std::string> samples =
        EditWidestSamples(edit->GetInputClass(), edit->GetLimit1(), edit->GetLimit2());
    for (const std::string& t : samples) measure(vy::ToWx(t));
    // Without samples the edit box counts as not fitted and the result stays 0, however long its
    // value is.
    if (!samples.empty()) measure(edit->GetValue());
  }
  return widest;
}

// Raises the minimum width of controls too narrow for their text, deepest children first, and
// tells whether any changed. Nested top-level windows are skipped, as they have their own layout.
bool FitChildren(wxWindow* parent) {
  bool grew = false;
  for (wxWindow* w : parent->GetChildren()) {
    if (w->IsTopLevel()) continue;
    grew |= FitChildren(w);
    auto* control = wxDynamicCast(w, wxControl);
    // A minimum size has an effect only through a sizer, so controls placed by hand are left
    // alone.
    if (!control || !w->GetContainingSizer()) continue;
    const int widest = WidestValue(w);
    if (widest <= 0) continue;
    const int need = control->GetSizeFromTextSize(widest).x;
    const wxSize min = w->GetMinSize();
    // Controls never shrink: with a need of 104, one 80 wide gets a minimum of 104 and one 120
    // wide is untouched.
    if (need <= std::max(min.x, w->GetSize().x)) continue;
    w->SetMinSize(wxSize(need, min.y));
    grew = true;
  }
  return grew;
}

}  // namespace

bool FitControlsToValues(wxWindow* top) {
  if (!top || !FitChildren(top)) return false;
  if (wxSizer* sizer = top->GetSizer()) {
    const wxSize fit = sizer->ComputeFittingWindowSize(top), now = top->GetSize();
    // Each direction grows separately: a 400 by 300 window with a fitting size of 450 by 280
    // becomes 450 by 300.
    if (fit.x > now.x || fit.y > now.y) top->SetSize(std::max(fit.x, now.x), std::max(fit.y, now.y));
    const wxSize min = top->GetMinSize();
    // An existing minimum is raised so the user cannot shrink the window below the fitted size; a
    // window without one stays without.
    if (min.x > 0 || min.y > 0) top->SetMinSize(wxSize(std::max(min.x, fit.x), std::max(min.y, fit.y)));
  }
  // Needed even if the window kept its size, since then no size event would place the widened
  // controls.
  top->Layout();
  return true;
}

// An override must call this version to get the stored background picture.
void CVyDlg::OnInitDialog() {
  const std::string picture = FindDialogPicture(GetExePath(), m_nDialogId);
  if (!picture.empty()) SetBackgroundPicture(picture);
}

void CVyDlg::EndDialogWith(int code) {
  // EndModal is valid only while a modal loop runs. A modeless dialog is just hidden, so the
  // object stays alive with its return code.
  if (IsModal())
    EndModal(code);
  else
    Hide(), SetReturnCode(code);
}

void CVyDlg::OnOK() {
  // The order matters: ValidateData runs after the transfer, so it can check the members with
  // their new values. Any step that returns false keeps the dialog open.
  if (!Validate() || !TransferDataFromWindow()) return;
  if (!ValidateData()) return;
  EndDialogWith(wxID_OK);
}

void CVyDlg::OnCancel() { EndDialogWith(wxID_CANCEL); }

void CVyDlg::PressButton(wxWindow* button) {
  // A command event climbs from the button to its parents, so handlers bound on the dialog by
  // button id run as for a real click.
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// Enter is offered in turn to a multi-line box that wants it, a focused button other than OK, the
// default button, the move to the next control, and last OnOK. The first that applies ends the
// search.
void CVyDlg::HandleCharHook(wxKeyEvent& e) {
  const int key = e.GetKeyCode();
  if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || e.HasAnyModifiers()) {
    e.Skip();
    return;
  }
  // The key's window is the one with the focus.
  wxWindow* focus = wxDynamicCast(e.GetEventObject(), wxWindow);
  if (!focus || focus == this) focus = wxWindow::FindFocus();
  // A multi-line box that wants Enter keeps it.
  if (auto* text = wxDynamicCast(focus, wxTextCtrl); text && text->IsMultiLine() && text->HasFlag(wxTE_PROCESS_ENTER)) {
    e.Skip();
    return;
  }
  auto* button = wxDynamicCast(focus, wxButton);
  if (button && button->GetId() != wxID_OK) {
    PressButton(button);
    return;
  }
  // ID_DLG_ENTER, set in the constructor, means no default button was chosen. If one was chosen
  // but is missing or disabled, Enter does nothing.
  if (m_nDefaultId != vyid::ID_DLG_ENTER) {
    // Enter presses the default button of this dialog.
    if (wxWindow* def = FindWindow(m_nDefaultId); def && def->IsEnabled()) PressButton(def);
    return;
  }
  // On the OK button itself Enter confirms, even in dialogs where it otherwise moves on.
  if (m_bEnterMovesOn && !(button && button->GetId() == wxID_OK)) {
    // From the key's window: the toolkit moves on from the one it holds
    // as focused.
    if (focus && focus != this && IsDescendant(focus)) {
      if (wxWindow::FindFocus() != focus) focus->SetFocus();
      focus->Navigate(wxNavigationKeyEvent::IsForward);
    } else {
      Navigate(wxNavigationKeyEvent::IsForward);
    }
    return;
  }
  OnOK();
}

// The caller owns the returned menu. Derived dialogs add their entries before the enabling pass,
// so IsCommandEnabled is asked about those as well.
wxMenu* CVyDlg::CreateContextMenu() {
  auto* menu = new wxMenu;
  menu->Append(vyid::ToMenuId(ID_HELP), vy::ToWx("帮助(&H)\tF1"));
  menu->Append(vyid::ToMenuId(ID_CALCULATOR), vy::ToWx("计算器\tF12"));
  menu->Append(vyid::ToMenuId(vyid::ID_DLG_BACKGROUND), vy::ToWx("改变背景图案..."));
  PrepareContextMenu(menu);
  EnableMenuCommands(menu, [this](int command) { return IsCommandEnabled(command); });
  return menu;
}

void CVyDlg::HandleContextMenu(wxContextMenuEvent& e) {
  const wxPoint screen = e.GetPosition();
  // The keyboard's request has no point; the platform handles it.
  if (screen == wxDefaultPosition || !GetClientRect().Contains(ScreenToClient(screen))) {
    e.Skip();
    return;
  }
  // PopupMenu does not take ownership, so the menu is freed here once it has closed.
  std::unique_ptr<wxMenu> menu(CreateContextMenu());
  PopupMenu(menu.get(), ScreenToClient(screen));
}

void CVyDlg::HandleCalculator(wxCommandEvent&) {
  CVyCalcDlg calc(false, std::string(), nullptr);
  calc.ShowModal();
}

void CVyDlg::HandleChangeBackground(wxCommandEvent&) {
  const std::string target = DialogPictureTarget(GetExePath(), m_nDialogId);
  if (target.empty()) return;
  wxFileDialog dlg(this, vy::ToWx("选择对话框背景图案"), wxString(), vy::ToWx(target),
                   vy::ToWx("位图文件(*.bmp)|*.bmp"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  // A target of "/a/b/7.bmp" opens the chooser in "/a/b" with "7.bmp" as the name.
  const size_t slash = target.find_last_of('/');
  if (slash != std::string::npos) {
    dlg.SetDirectory(vy::ToWx(target.substr(0, slash)));
    dlg.SetFilename(vy::ToWx(target.substr(slash + 1)));
  }
  if (dlg.ShowModal() != wxID_OK) return;
  ChangeBackgroundTo(vy::FromWx(dlg.GetPath()));
}

void CVyDlg::ChangeBackgroundTo(const std::string& chosen) {
  const std::string target = DialogPictureTarget(GetExePath(), m_nDialogId);
  if (target.empty()) return;
  switch (CopyDialogPicture(chosen, target)) {
    case PictureChange::Unchanged:
      return;
    case PictureChange::CopyFailed:
      vy::ui::MessageBox("拷贝文件失败！", vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
      return;
    case PictureChange::Copied:
      SetBackgroundPicture(target);
      Refresh();
      return;
  }
}

void CVyDlg::SetBackgroundPicture(const std::string& gbkPath) {
  // Both images are dropped first, so a file that fails to load leaves the dialog with no picture
  // instead of the old one.
  m_image = wxImage();
  m_scaled = wxBitmap();
  if (m_dib.LoadFile(gbkPath)) {
    // The headers are checked; the decoding is the toolkit's.
    wxMemoryInputStream in(m_dib.Bytes().data(), m_dib.Bytes().size());
    wxImage img;
    // If decoding fails, m_dib is cleared as well, so it does not hold a picture that cannot be
    // drawn.
    if (img.LoadFile(in, wxBITMAP_TYPE_BMP) && img.IsOk()) m_image = img;
    else m_dib.Clear();
  }
  // The paint style keeps the system from erasing the background first, which would flicker under
  // the picture.
  SetBackgroundStyle(HasBackgroundPicture() ? wxBG_STYLE_PAINT : wxBG_STYLE_SYSTEM);
  ApplyPictureColours();
  Refresh();
}

void CVyDlg::HandleSize(wxSizeEvent& e) {
  // Skipping lets wxDialog lay out its sizer as usual.
  e.Skip();
  if (HasBackgroundPicture()) {
    ApplyPictureColours();
    Refresh();
  }
}

void CVyDlg::HandlePaint(wxPaintEvent& e) {
  if (!HasBackgroundPicture()) {
    e.Skip();
    return;
  }
  wxPaintDC dc(this);
  const wxSize client = GetClientSize();
  if (client.x <= 0 || client.y <= 0) return;
  // Scaling is costly, so the bitmap is reused until the client size changes.
  if (!m_scaled.IsOk() || m_scaled.GetSize() != client)
    m_scaled = wxBitmap(m_image.Scale(client.x, client.y, wxIMAGE_QUALITY_NORMAL));
  dc.DrawBitmap(m_scaled, 0, 0);
}

// Labels without an id of their own show the picture through (the toolkit
// draws them on the dialog's background); read-only boxes and labels with
// an id get the colour of the picture under them.
void CVyDlg::ApplyPictureColours() {
  if (!HasBackgroundPicture()) return;
  const wxSize client = GetClientSize();
  if (client.x <= 1 || client.y <= 1) return;
  for (wxWindow* child : GetChildren()) {
    auto* text = wxDynamicCast(child, wxTextCtrl);
    const bool readOnlyBox = text && !text->IsEditable();
    // Ids that wxWidgets assigns itself are negative, so this accepts only labels given an id
    // explicitly.
    const bool idLabel = wxDynamicCast(child, wxStaticText) && child->GetId() != wxID_STATIC && child->GetId() >= 0;
    if (!readOnlyBox && !idLabel) continue;
    const wxPoint p = child->GetPosition() + wxPoint(1, 1);
    // Maps the child's corner from client to picture pixels: x = 101 in a client 400 wide gives
    // 202 in a picture 800 wide. The product is taken in long long so it cannot overflow, and the
    // clamp covers children lying outside the client area.
    const int x = std::clamp(int((long long)p.x * m_image.GetWidth() / client.x), 0, m_image.GetWidth() - 1);
    const int y = std::clamp(int((long long)p.y * m_image.GetHeight() / client.y), 0, m_image.GetHeight() - 1);
    child->SetBackgroundColour(wxColour(m_image.GetRed(x, y), m_image.GetGreen(x, y), m_image.GetBlue(x, y)));
  }
}
