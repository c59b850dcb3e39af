// The small progress popup of a paste (dialog 801): a bar with the
// percentage, one step per item.
#pragma once
#include <wx/dialog.h>

class wxPanel;

class CVyProgressWnd : public wxDialog {
 public:
  explicit CVyProgressWnd(wxWindow* parent);
  // Builds the popup for that many steps; centred on the main window near
  // its bottom.
  bool Create(int range, wxWindow* parent);
  virtual void Step();
  virtual void Paint(wxDC& dc);
  virtual void ShowProgress();
  virtual void HideProgress();

  int m_nRange = 100;
  int m_nPos = 1;
  unsigned long m_crBar = 0x800000;  // dark blue, as 0x00BBGGRR
  wxPanel* m_bar = nullptr;
};
