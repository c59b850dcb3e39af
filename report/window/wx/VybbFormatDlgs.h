// The dialogs of the report window's format commands: rows and columns
// (825), alignment (826), lines and background (828) and number formats
// (833). Their rules live in the forms of report/window/VybbFormatOps.h.
#pragma once
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/tglbtn.h>

#include <array>

#include "controls/wx/VyDlg.h"
#include "controls/wx/VyEdit.h"
#include "report/window/VybbFormatOps.h"

class wxCheckBox;
class wxStaticText;
class wxTextCtrl;
class wxBitmapButton;

class CVybbRowColDlg : public CVyDlg {
 public:
  CVybbRowColDlg(bool insert, int rowCount, int colCount, int curRow, int curCol, wxWindow* parent);
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  // One spin step of a box (the spin's arrow); false after a beep.
  bool SpinBox(int box, bool up);

  CVybbRowColForm m_form;
  std::array<CVyEdit*, 4> m_edits{};
  std::array<wxSpinButton*, 4> m_spins{};

 protected:
  void OnInitDialog() override;
  bool ValidateData() override;
};

class CVybbAlignDlg : public CVyDlg {
 public:
  CVybbAlignDlg(int h, int v, bool fh, bool fv, bool several, wxWindow* parent);
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override { return true; }
  void ClickRadio(int radio);

  CVybbAlignForm m_form;
  std::array<wxRadioButton*, CVybbAlignForm::kRadios> m_radios{};
  std::array<wxRadioButton*, 2> m_none{};  // hidden: set while a group has no choice

 protected:
  void OnInitDialog() override;
  bool ValidateData() override;
};

class CVybbNumFmtDlg : public CVyDlg {
 public:
  CVybbNumFmtDlg(int fewest, int most, bool same, wxWindow* parent);
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override { return true; }
  // The pair to write; false while keep is on.
  bool GetFormat(int& fewest, int& most) const { return m_form.Accept(fewest, most); }
  bool SpinBox(bool most, bool up);
  void ToggleKeep();
  void ChooseType(bool numeric);

  CVybbNumFmtForm m_form;
  wxCheckBox* m_keep = nullptr;
  wxRadioButton* m_numeric = nullptr;
  wxRadioButton* m_text = nullptr;
  wxTextCtrl* m_fewest = nullptr;
  wxTextCtrl* m_most = nullptr;
  wxSpinButton* m_fewestSpin = nullptr;
  wxSpinButton* m_mostSpin = nullptr;
  wxPanel* m_preview = nullptr;

 protected:
  void OnInitDialog() override;

 private:
  void DrawPreview(wxPaintEvent& e);
  void Refill();
};

class CVybbLineDlg : public CVyDlg {
 public:
  CVybbLineDlg(const CVybbDoc::BlockLines& set, wxWindow* parent);
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override { return true; }
  CVybbDoc::BlockLines GetResults() const { return m_form.Results(); }
  void ChooseKind(int kind);
  void ChooseStyle(int choice);
  // The colour buttons: the popup at the swatch's lower left corner.
  void OnColourButton(bool back);

  CVybbLineForm m_form;
  std::array<wxToggleButton*, 5> m_kinds{};   // top, bottom, left, right, inner
  std::array<wxRadioButton*, 5> m_styles{};   // none, thin, thick, dotted, keep
  wxPanel* m_lineSwatch = nullptr;
  wxPanel* m_backSwatch = nullptr;
  wxPanel* m_preview = nullptr;

 protected:
  void OnInitDialog() override;

 private:
  void PaintSwatch(wxPanel* swatch, bool back);
  void PaintPreview();
};
