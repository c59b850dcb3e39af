// The dialogs of the energy-and-charge window: the search (975, also opened
// by the statistics reports), the adjustment of one record (976, also an
// energy calculator), the first invoice number of an overprint run (991)
// and the collection date (860). Their checks live in DlDfWindow.h.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "business/model/DlCodes.h"
#include "business/model/DlDfRec.h"
#include "business/model/UserInfoRec.h"
#include "controls/wx/VyDlg.h"
#include "controls/wx/VyItemDlg.h"

class CVyEdit;
class wxButton;
class wxChoice;
class wxStaticText;

inline constexpr int IDD_FIND_USER = 975;
inline constexpr int IDD_DLDF_ADJUST = 976;
inline constexpr int IDD_INVOICE_NO = 991;
inline constexpr int IDD_COLLECT_DATE = 860;

class CFindUserDlg : public CVyDlg {
 public:
  enum { IDC_KIND = 1137, IDC_VALUE = 1136, IDC_MONTH = 1144, IDC_BROWSE = 1147 };
  explicit CFindUserDlg(wxWindow* parent);
  bool TransferDataFromWindow() override;
  bool ValidateData() override;
  void OnKindChange();
  void OnBrowse();

  int m_nKind = 0;
  std::string m_sValue;
  std::string m_sMonth;  // two digits or empty
  // The code pickers (kind; the value to start from and to take the code);
  // tests answer them.
  std::function<bool(int kind, std::string& code)> m_pickCode;

  wxChoice* m_kind;
  CVyEdit* m_value;
  wxChoice* m_month;
  wxButton* m_browse;

 protected:
  void OnInitDialog() override;
};

class CDlDfAdjustDlg : public CVyDlg {
 public:
  enum { IDC_ENERGY0 = 1173, IDC_ENERGY1 = 1175, IDC_CHARGE = 1177, IDC_TRIAL = 1178 };
  explicit CDlDfAdjustDlg(wxWindow* parent);
  bool TransferDataFromWindow() override;
  bool ValidateData() override;
  void OnTrial();
  // The record copy into the edits.
  void ShowRecord();

  bool m_bCalculator = false;
  CDlDfRec m_rec;
  CUserInfoRec m_user;
  const std::vector<CDnbRec>* m_pModels = nullptr;

  // [kind][meter]: the meter number and the start and end readings.
  wxStaticText* m_number[2][3];
  CVyEdit* m_reading[2][3][2];
  CVyEdit* m_energy[2];
  CVyEdit* m_charge;
  wxButton* m_trial;

 protected:
  void OnInitDialog() override;

 private:
  const std::vector<CDnbRec>& Models() const;
  std::vector<CDnbRec> m_noModels;
  int m_decimals[2][3] = {};
};

class CInvoiceNoDlg : public CVyItemDlg {
 public:
  explicit CInvoiceNoDlg(wxWindow* parent);
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

  std::string m_sNumber;
  CVyEdit* m_number;

 protected:
  void OnInitDialog() override;
};

class CCollectDateDlg : public CVyDlg {
 public:
  CCollectDateDlg(const std::string& date, wxWindow* parent);
  bool TransferDataFromWindow() override;
  bool ValidateData() override;

  std::string m_sYear, m_sMonth, m_sDay;
  std::string m_sDate;  // YYYYMMDD
  CVyEdit* m_year;
  CVyEdit* m_monthEdit;
  CVyEdit* m_day;

 protected:
  void OnInitDialog() override;
};
