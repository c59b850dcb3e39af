// The split of a customer's energy over tariff classes (dialog 954): one
// row of class, energy share and levy share per price part, made when the
// dialog opens.
#pragma once
#include <vector>

#include "business/customers/CustomerSheet.h"
#include "controls/wx/VyItemDlg.h"

class CVyEdit;
class wxComboBox;

class CUserSplitDlg : public CVyItemDlg {
 public:
  // Writes the price parts of rec at OK only.
  CUserSplitDlg(CUserInfoRec& rec, wxWindow* parent);
  bool TransferDataToWindow() override { return true; }
  bool ValidateData() override;
  void OnClassChanged();

  std::vector<wxComboBox*> m_classes;
  std::vector<CVyEdit*> m_energy, m_levy;

 protected:
  void OnInitDialog() override;

 private:
  CUserInfoRec& m_rec;
};
