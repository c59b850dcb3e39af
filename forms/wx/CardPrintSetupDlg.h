// The print setup dialog of a card (970): title, paper, orientation,
// margins, the screen size the card is laid out for and the two fonts, kept
// per workstation under the card's key.
#pragma once
#include <functional>
#include <string>

#include "controls/VyFont.h"
#include "controls/wx/VyDlg.h"
#include "forms/CardPrintSettings.h"

class wxComboBox;
class wxRadioButton;
class CVyEdit;

namespace vy::localdb {
class Database;
}

class CVyCardPrintSetupDlg : public CVyDlg {
 public:
  // Before ShowModal the caller sets the record's title, screen size and
  // card key, and the settings file (null: the application's).
  explicit CVyCardPrintSetupDlg(wxWindow* parent);

  // The title font (or the body font) through the font dialog.
  void ChooseFont(bool title);
  // How a font is asked (the system's font dialog); true on OK.
  std::function<bool(VyFontChoice& font, uint32_t& colour)> m_chooseFont;

  CVyCardPrintSettings m_settings;
  vy::localdb::Database* m_pLocal = nullptr;

  CVyEdit* m_title = nullptr;
  wxComboBox* m_paper = nullptr;
  wxRadioButton* m_portrait = nullptr;
  wxRadioButton* m_landscape = nullptr;
  CVyEdit* m_margins[4] = {};  // left, top, right, bottom
  CVyEdit* m_screen[2] = {};   // width, height

 protected:
  void OnInitDialog() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

 private:
  std::string m_strPaper;
};
