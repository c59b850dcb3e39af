// The page setup dialog of a form (850): paper, row spacing, margins and
// orientation, the font and colour of the four page areas and the colours
// of the table and frame lines, edited on a working copy of the form's
// page settings record.
#pragma once
#include <cstdint>
#include <functional>

#include "common/VyPageSet.h"
#include "controls/VyFont.h"
#include "controls/wx/VyDlg.h"
#include "forms/PageSetupRules.h"

class wxTextCtrl;
class wxRadioButton;
class wxPanel;
class wxButton;
class CVyPageFontList;

class CVyPageSetupDlg : public CVyDlg {
 public:
  // The dialog edits the record in place (also before OK): pass a copy and
  // keep it only when the dialog ends with wxID_OK.
  CVyPageSetupDlg(CVyPageSet* set, int nFlag, wxWindow* parent);

  // The font of the selected area through the font dialog; the colour of
  // the table lines (表线) or of the frame lines (框线) through the colour
  // dialog.
  void EditFont();
  void EditLineColour(bool frame);
  // A click on a field's spin button; false when it was refused.
  bool Spin(int field, bool up);
  // 取默认值.
  void SetDefaults();

  // How the two choices are asked (the system's font dialog and the
  // toolkit's colour dialog); true on OK.
  std::function<bool(VyFontChoice& font, uint32_t& colour)> m_chooseFont;
  std::function<bool(uint32_t& colour)> m_chooseColour;

  CVyPageSet* m_pSet;
  int m_nFlag;
  double m_Values[kPageFieldCount] = {};
  wxTextCtrl* m_fields[kPageFieldCount] = {};
  wxRadioButton* m_portrait = nullptr;
  wxRadioButton* m_landscape = nullptr;
  CVyPageFontList* m_list = nullptr;

 protected:
  void OnInitDialog() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

 private:
  void ReadField(int field);
  void FillFontList();
  void EnableButtons(bool enable);
  void PaintSwatch(wxPanel* swatch, uint32_t colour);

  std::string m_texts[kPageFieldCount];
  wxPanel* m_formLineSwatch = nullptr;
  wxPanel* m_outBoxSwatch = nullptr;
};

// The system's font dialog on one font: true on OK, with the choice.
bool ChooseFontDialog(VyFontChoice& font, uint32_t& colour, wxWindow* parent);

// What the form view's page setup command runs: dialog 850 on a working copy
// of the record of document kind nFlag; on OK the copy becomes the record
// and the result is true. The caller stores it (CVyPageSet::Save under its
// page-settings key) and recalculates its layout.
bool OpenPageSetupDialog(CVyPageSet& set, int nFlag, wxWindow* parent);

// Makes dialog 850 the grid view's page setup (57605), which stays greyed
// until this has run.
void InstallFormPageSetup();
