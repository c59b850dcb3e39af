// The system's font dialog (dialog 830 "字体"): face, size, colour and the
// four effects, each of which can be kept as it is, so that one dialog
// changes some attributes of many objects. The toolkit's font dialog has no
// keep state, so this is our own.
#pragma once
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>

#include "controls/VyFont.h"
#include "controls/wx/VyDlg.h"

class wxPanel;
class wxBitmapButton;

class CVyFontDlg : public CVyDlg {
 public:
  CVyFontDlg(const VyFontChoice& font, VyColorRef colour, const std::string& mixed, wxWindow* parent);

  // After OK: writes the attributes that were set into font and colour and
  // lists their codes in result.
  void GetLogFont(VyFontChoice& font, VyColorRef& colour, std::string& result) const {
    m_state.GetLogFont(font, colour, result);
  }

  CVyFontState m_state;
  wxListBox* m_faces = nullptr;
  wxListBox* m_sizes = nullptr;
  wxNotebook* m_tabs = nullptr;
  wxRadioButton* m_on = nullptr;
  wxRadioButton* m_off = nullptr;
  wxRadioButton* m_keep = nullptr;
  wxBitmapButton* m_colourButton = nullptr;
  wxPanel* m_sample = nullptr;
  wxPanel* m_preview = nullptr;

  // Opens the colour popup (the colour button); a test may act on it.
  void OnColourButton();

 protected:
  void OnInitDialog() override;
  bool ValidateData() override;

 private:
  void ShowEffect();
  void PaintSample(wxPaintEvent& e);
  void PaintPreview(wxPaintEvent& e);
};
