// The find and replace dialog of the grid views: the text to find (and the
// replacement), the texts used before from the year database's histories,
// and the whole-cell option; it leaves the texts in the view.
#pragma once
#include <string>

#include "controls/wx/VyDlg.h"

class CSecondView;
class wxCheckBox;
class wxComboBox;
class wxStaticText;

inline constexpr int IDD_FIND = 851;

// In its own namespace: the list views have a find dialog of that name.
namespace vyform {

class CVyFindDlg : public CVyDlg {
 public:
  CVyFindDlg(CSecondView* view, bool findOnly, wxWindow* parent);

  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  wxComboBox* m_find = nullptr;
  wxComboBox* m_replace = nullptr;
  wxStaticText* m_replaceLabel = nullptr;
  wxCheckBox* m_whole = nullptr;
  std::string m_sFind, m_sReplace;

 private:
  void Fill(wxComboBox* box, int cs, const std::string& initial);
  CSecondView* m_pView;
  bool m_bFindOnly;
};

}  // namespace vyform
