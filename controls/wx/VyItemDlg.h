// The base of the small add and modify dialogs: it reopens where the
// operator last left it and keeps itself on the main window.
#pragma once
#include "controls/wx/VyDlg.h"

class CVyWndLayout;

// The application's store of remembered dialog positions (the shell loads
// and saves it); by default one owned here.
CVyWndLayout* GetDialogLayouts();
void SetDialogLayouts(CVyWndLayout* layouts);

// The window positions of CVyWndLayout on real windows.
bool RestoreWindowPosition(int id, wxWindow* window);
void RememberWindowPosition(int id, wxWindow* window);
// Restore, else place by code (10, 11) beside the reference (none: the
// main window unless passed over, else the window's parent).
bool PlaceWindowPosition(int id, wxWindow* window, int code, bool passOverMain = false, wxWindow* reference = nullptr);

class CVyItemDlg : public CVyDlg {
 public:
  CVyItemDlg(int dialogId, wxWindow* parent, int iconId = 128, const wxString& caption = wxString(),
             long style = wxDEFAULT_DIALOG_STYLE)
      : CVyDlg(dialogId, parent, iconId, caption, style) {}

  int m_nPlacement = 0;          // 0: the remembered position only
  bool m_bSavePosOnCancel = true;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
};
