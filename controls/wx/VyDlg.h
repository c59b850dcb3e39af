// The base of every dialog of the system: the program's icon, a background
// picture the user can change per dialog, a context menu with help, the
// calculator and change background, Enter that moves to the next control,
// and a validation hook that decides whether OK may close the dialog.
#pragma once
#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include <string>

#include "controls/BackPicture.h"

class wxMenu;
class wxWindow;

// Makes every combo box, choice list and masked edit under `top` that a
// sizer places at least as wide as the widest value it can show (its items,
// its text, the longest value of its input class, in its own font), then
// lets the window grow to what its sizer asks. Never shrinks anything; true
// when something grew. Free text scrolls in its box and is left as it is.
bool FitControlsToValues(wxWindow* top);

class CVyDlg : public wxDialog {
 public:
  // dialogId: the dialog's number (picture name, remembered position).
  CVyDlg(int dialogId, wxWindow* parent, int iconId = 128, const wxString& caption = wxString(),
         long style = wxDEFAULT_DIALOG_STYLE);
  ~CVyDlg() override;

  int GetDialogId() const { return m_nDialogId; }

  // True when the data just transferred from the controls may be accepted;
  // false keeps the dialog open (the override shows its own message).
  virtual bool ValidateData() { return true; }
  // Receives the context menu before it is shown; its items carry menu ids
  // (vyid::ToMenuId of the command).
  virtual void PrepareContextMenu(wxMenu* menu) { (void)menu; }
  // False greys the item of the context menu.
  virtual bool IsCommandEnabled(int command) { (void)command; return true; }

  // Loads a .bmp file as the picture, stretched over the client area; a file
  // that cannot be read leaves the dialog without a picture, silently.
  void SetBackgroundPicture(const std::string& gbkPath);
  bool HasBackgroundPicture() const { return m_dib.HasPicture() && m_image.IsOk(); }
  // Copies the chosen file over the dialog's own picture and shows it; what
  // "改变背景图案..." does after its file dialog.
  void ChangeBackgroundTo(const std::string& gbkPath);

  // The context menu (menu 301) as it would be shown: prepared, and its
  // items enabled by IsCommandEnabled. The caller owns it. Item ids are
  // menu ids (vyid::ToMenuId).
  wxMenu* CreateContextMenu();

  // Enter on anything but a push button moves to the next control.
  bool m_bEnterMovesOn = true;

 protected:
  // Runs when the dialog is about to be shown, after the controls exist.
  virtual void OnInitDialog();
  // OK: transfer the data, then ValidateData; only then close with wxID_OK.
  virtual void OnOK();
  virtual void OnCancel();
  // The button Enter presses when it does not move on (ID_DLG_ENTER: none).
  void SetDefaultId(int id) { m_nDefaultId = id; }
  int GetDefaultId() const { return m_nDefaultId; }

  void EndDialogWith(int code);

 private:
  void HandleInitDialog(wxInitDialogEvent& e);
  void HandleCharHook(wxKeyEvent& e);
  void HandleContextMenu(wxContextMenuEvent& e);
  void HandlePaint(wxPaintEvent& e);
  void HandleSize(wxSizeEvent& e);
  void HandleCalculator(wxCommandEvent& e);
  void HandleChangeBackground(wxCommandEvent& e);
  void ApplyPictureColours();
  void PressButton(wxWindow* button);

  int m_nDialogId;
  int m_nDefaultId;
  bool m_bInitialised = false;
  CVyDlgDib m_dib;
  wxImage m_image;
  wxBitmap m_scaled;  // the picture at the client size last painted
};
