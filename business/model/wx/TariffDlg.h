// The tariff editor (965): one row per tariff class with the kind and
// price text of the shown sheet, on the frame of the parameter-table
// editors, and its row editor on template 971.
#pragma once
#include <string>

#include "business/model/DlTariff.h"
#include "business/model/wx/ParamTableDlg.h"

class CElPriceList : public CParamTableList {
 public:
  CElPriceList(CDlParamSheet& sheet, wxWindow* parent);
  void OnItemModify() override;
};

class CElPriceDlg : public CParamTableDlg {
 public:
  explicit CElPriceDlg(wxWindow* parent);
};

class CElPriceItemDlg : public CVyItemDlg {
 public:
  // The row as the list showed it, in the sheet of month t.
  CElPriceItemDlg(const std::string& t, const CElPriceRec& row, wxWindow* parent);

  // Cleans the price text in the edit and checks its segmented form; the
  // message shown and the offending break point selected when it fails.
  bool CheckSegmentText();
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

  std::string m_sT;
  CElPriceRec m_old;
  std::string m_sPrice;
  int m_nKind = -1;
  wxComboBox* m_kind = nullptr;
  CVyEdit* m_price = nullptr;

 protected:
  void OnInitDialog() override;

 private:
  void Refuse(const DlTariffCheck& c);
};

// Makes the five entries of the 电量电费 tab open their editors.
void InstallParamTableEditors();
