/*
 * Lets the user type a folder or pick one in a directory tree, with the text box as the one place
 * both meet. The path given to the constructor enters the box in OnInitDialog, and tree selections
 * overwrite it there. On OK the base dialog calls TransferDataFromWindow, then ValidateData, which
 * checks the path just stored.
 */
#include "controls/wx/VyFolderDlg.h"

#include <wx/button.h>
#include <wx/dirctrl.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/mimetype.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "controls/VyFilePath.h"
#include "platform/text/wx/WxText.h"

CVyFolderDlg::CVyFolderDlg(const std::string& folder, wxWindow* parent)
    : CVyDlg(804, parent, 128, vy::ToWx("文件夹浏览"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_strPath(folder) {
  m_bEnterMovesOn = false;
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_edit = new wxTextCtrl(this, 1013, wxString());
  top->Add(m_edit, 0, wxEXPAND | wxALL, 6);
  m_tree = new wxGenericDirCtrl(this, 1014, wxGetHomeDir(), wxDefaultPosition, wxSize(320, 300),
                                wxDIRCTRL_DIR_ONLY | wxDIRCTRL_3D_INTERNAL);
  top->Add(m_tree, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, vy::ToWx("&S.确认"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxALL, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")), 0, wxALL, 6);
  top->Add(buttons, 0, wxALIGN_RIGHT);
  SetSizerAndFit(top);

  // A picked folder becomes the path.
  m_tree->Bind(wxEVT_DIRCTRL_SELECTIONCHANGED, [this](wxTreeEvent&) {
    const wxString p = m_tree->GetPath();
    // An empty tree path leaves typed text alone.
    if (!p.empty()) m_edit->SetValue(p);
  });
  // In place of the shell's item menu: open the folder in the file manager.
  m_tree->GetTreeCtrl()->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, [this](wxTreeEvent& e) {
    // GetPath reads the selection, so the clicked item must be selected first, or the menu would
    // act on the folder selected before.
    m_tree->GetTreeCtrl()->SelectItem(e.GetItem());
    const wxString p = m_tree->GetPath();
    if (p.empty()) return;
    wxMenu menu;
    const int open = 1;
    menu.Append(open, vy::ToWx("打开文件夹"));
    if (GetPopupMenuSelectionFromUser(menu) == open) wxLaunchDefaultApplication(p);
  });
}

void CVyFolderDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  // The tree starts at the home folder; the path stays what was given.
  m_edit->SetValue(vy::ToWx(m_strPath));
}

// The stored path is replaced before it is checked, so GetFolder is meaningful only after the
// dialog ended with wxID_OK.
bool CVyFolderDlg::TransferDataFromWindow() {
  m_strPath = vy::FromWx(m_edit->GetValue());
  return true;
}

bool CVyFolderDlg::ValidateData() {
  if (!ValidateFolderPath(m_strPath)) {
    m_edit->SetFocus();
    return false;
  }
  return true;
}
