/*
 * Builds the box that shows one module page at a time above a tab strip, a plain list box, and the
 * dialog that renames a module. The module's position in the application is also its tab index and
 * its icon index, so all three must be filled in the same order. Create makes the pages and tabs;
 * after that a click goes from the strip through HandleSelChange to SelectModule, which switches
 * the page and the settings popup. Renaming goes through the dialog to ApplyModuleName. Both boxes
 * place their children in OnWindowPosChanged, which does nothing further until those children
 * exist.
 */
#include "shell/wx/VyTemplateBox.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/wx/VyIcons.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "res/ShellIds.h"
#include "shell/VyApp.h"
#include "shell/wx/VyTabStrip.h"

namespace {

// The tab icon of a module's resource.
wxBitmap ModuleIcon(int resourceId) {
  // A resource without a case here gets the general form icon, so its tab still has a picture.
  switch (resourceId) {
    case shellid::IDR_MODULE_CUSTOMERS: return VyIcon("module-customers");
    case shellid::IDR_MODULE_CHARGES: return VyIcon("module-charges");
    case shellid::IDR_MODULE_COLLECTION: return VyIcon("module-collection");
    case shellid::IDR_MODULE_REPORTS: return VyIcon("module-reports");
    default: return VyIcon("form");
  }
}

}  // namespace

// --- CVyTemplateBox -----------------------------------------------------------

CVyTemplateBox::~CVyTemplateBox() = default;

bool CVyTemplateBox::Create(wxFrame* frame, int id, const std::string& title, wxSize size, long style) {
  if (!CVyBar::Create(frame, id, title, size, style)) return false;
  m_tabs = new CVyTabStrip(this, shellid::IDC_MODULE_TABS);
  CVyApp* app = GetApp();
  const int count = app ? app->GetModuleCount() : 0;
  m_tabImages.Create(16, 16, true, count);
  // One icon per module, in module order, because AddModulePage passes the module's position as
  // the image index.
  for (int i = 0; i < count; ++i) m_tabImages.Add(ModuleIcon(app->GetModuleAt(i)->m_nResourceId));
  m_tabs->SetImageList(&m_tabImages);
  for (int i = 0; i < count; ++i) {
    // One failing page fails the whole Create; the tabs and pages of earlier modules are already
    // made by then.
    if (!app->GetModuleAt(i)->CreatePage(this)) return false;
    AddModulePage(i);
  }
  m_tabs->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  m_tabs->SetOnChange([this](int index) { HandleSelChange(index); });
  Bind(wxEVT_MENU, &CVyTemplateBox::HandleRename, this, vyid::ToMenuId(shellid::ID_RENAME_MODULE));
  // Comes after SetFont, since the strip's height is taken from its character height.
  OnWindowPosChanged();
  return true;
}

int CVyTemplateBox::GetTabCount() const { return m_tabs ? m_tabs->GetCount() : 0; }

std::string CVyTemplateBox::GetTabText(int index) const {
  return m_tabs ? vy::FromWx(m_tabs->GetTabText(index)) : std::string();
}

void CVyTemplateBox::AddModulePage(int position) {
  CVyDataType* m = GetApp()->GetModuleAt(position);
  // A module without a page of its own still gets its tab.
  if (!m->GetPage()) m->m_pPage = new wxWindow(this, wxID_ANY);
  wxWindow* page = m->GetPage();
  // The page must be a child of the box, as OnWindowPosChanged gives its position in the box's
  // coordinates.
  if (page->GetParent() != this) page->Reparent(this);
  m_tabs->AddTab(vy::ToWx(m->m_sTabLabel), position);
  // The first page stays visible, matching the initial m_nSelected of 0 and the tab that AddTab
  // selects by itself. The settings popup is not inserted here; SelectModule does that.
  if (position == 0) {
    m_pCurrentPage = page;
  } else {
    page->Enable(false);
    page->Hide();
  }
}

void CVyTemplateBox::OnWindowPosChanged() {
  CVyBar::OnWindowPosChanged();
  if (!m_tabs) return;
  // The tabs along the bottom, each page above them.
  const wxRect r = GetContentRect();
  const int tabHeight = m_tabs->GetBestSize().y;
  // GetBottom is the last row inside the rectangle, hence the + 1. With content at y 20, 300 high,
  // and a strip of 24, the strip starts at 296 and the page fills rows 20 to 295.
  m_tabs->SetSize(r.x, r.GetBottom() + 1 - tabHeight, r.width, tabHeight);
  // A box lower than the strip gives pages of height 0, not a negative one.
  const wxRect page(r.x, r.y, r.width, std::max(0, r.height - tabHeight));
  // Hidden pages are sized too, so SelectModule can show one without a new layout.
  if (CVyApp* app = GetApp())
    for (int i = 0; i < app->GetModuleCount(); ++i)
      if (wxWindow* p = app->GetModuleAt(i)->GetPage()) p->SetSize(page);
}

void CVyTemplateBox::SelectModule(int index) {
  CVyApp* app = GetApp();
  if (!app || !m_tabs) return;
  // Hides and disables the other pages before the chosen one appears, so two never show together.
  for (int i = 0; i < app->GetModuleCount(); ++i) {
    wxWindow* p = app->GetModuleAt(i)->GetPage();
    if (i == index || !p) continue;
    if (p->IsShown()) p->Hide();
    if (p->IsEnabled()) p->Enable(false);
  }
  m_nSelected = index;
  // Does not call the listener, so a selection that began with a click does not come back here.
  m_tabs->SetSelection(index);
  if (CVyDataType* m = app->GetModuleAt(index); m && m->GetPage()) {
    m_pCurrentPage = m->GetPage();
    if (!m_pCurrentPage->IsShown()) m_pCurrentPage->Show();
    if (!m_pCurrentPage->IsEnabled()) m_pCurrentPage->Enable(true);
  }
  // The settings popup of the selected module stands second in the menu
  // bar; the popup belongs to the module, so it is detached, never deleted.
  auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame);
  wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
  if (!bar) return;
  // Five menus are taken to mean that a popup already stands at index 1. A bar of four grows to
  // five on insertion, and the next selection takes it back to four before inserting again;
  // without this the popups would pile up.
  if (bar->GetMenuCount() == 5) bar->Remove(1);
  // While a document window is open the old popup is still taken out, but none is put in.
  if (!IsDocumentWindowOpen())
    if (CVyDataType* m = GetCurrentModule())
      if (wxMenu* popup = m->GetSetupMenu()) bar->Insert(1, popup, vy::ToWx("设置(&S)"));
  bar->Refresh();
}

void CVyTemplateBox::HandleSelChange(int index) { SelectModule(index); }

void CVyTemplateBox::HandleRename(wxCommandEvent&) { RenameModule(); }

void CVyTemplateBox::RenameModule() {
  CVyDataType* m = GetCurrentModule();
  if (!m) return;
  CModuleNameDlg dlg(wxGetTopLevelParent(this), m->m_sTabLabel);
  if (dlg.ShowModal() != wxID_OK) return;
  ApplyModuleName(dlg.GetModuleName());
}

void CVyTemplateBox::ApplyModuleName(const std::string& label) {
  CVyDataType* m = GetCurrentModule();
  if (!m) return;
  // The label is set before SaveTabLabel, which is not given the text. The strip needs no layout
  // call, as it measures the new text when it repaints.
  m->m_sTabLabel = label;
  m_tabs->SetTabText(m_nSelected, vy::ToWx(label));
  m->SaveTabLabel();
}

// --- COutBox -------------------------------------------------------------------

bool COutBox::Create(wxFrame* frame, int id, const std::string& title, wxSize size, long style) {
  if (!CVyBar::Create(frame, id, title, size, style)) return false;
  m_list = new wxListBox(this, shellid::IDC_OUT_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                         wxLB_MULTIPLE | wxLB_HSCROLL);
  // Column width 360: the longest line is scrolled to, never wrapped.
  m_list->SetMinClientSize(wxSize(360, -1));
  OnWindowPosChanged();
  return true;
}

void COutBox::OnWindowPosChanged() {
  CVyBar::OnWindowPosChanged();
  // The list fills the whole content area; before Create has made it there is nothing to place.
  if (m_list) m_list->SetSize(GetContentRect());
}

// --- CModuleNameDlg ------------------------------------------------------------

CModuleNameDlg::CModuleNameDlg(wxWindow* parent, const std::string& name)
    : CVyDlg(shellid::IDD_MODULE_NAME, parent, shellid::IDR_MAINFRAME, vy::ToWx("修改软件模块名称")),
      m_sName(name) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("软件模块名称：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_edit = new wxTextCtrl(this, shellid::IDC_MODULE_NAME, vy::ToWx(name), wxDefaultPosition, wxSize(200, -1));
  // Proportion 1 gives the entry whatever width the label leaves.
  row->Add(m_edit, 1, wxEXPAND);
  top->Add(row, 0, wxEXPAND | wxALL, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  SetDefaultId(wxID_OK);
}

void CModuleNameDlg::OnOK() {
  // Only OK copies the entry into m_sName, so after a cancel GetModuleName still returns the name
  // the dialog was opened with.
  m_sName = vy::FromWx(m_edit->GetValue());
  CVyDlg::OnOK();
}
