// The account-set dialog (808): a new account set or year file, or a new
// number for an account set. Its decisions are in shell/AccountSet.h.
#pragma once
#include <memory>
#include <string>

#include "controls/wx/VyEdit.h"
#include "controls/wx/VyItemDlg.h"
#include "shell/AccountSet.h"

inline constexpr int IDD_ACCOUNT_SET = 808;
inline constexpr int IDC_ACCOUNT_NUMBER = 1074;
inline constexpr int IDC_ACCOUNT_YEAR = 1075;

class CAccountSetDlg : public CVyItemDlg {
 public:
  // The caller sets Logic().m_info (its connection record) before running
  // it and takes it back on OK.
  CAccountSetDlg(CVyApp& app, bool newMode, const std::string& key, wxWindow* parent);

  ~CAccountSetDlg() override;
  bool ValidateData() override;
  CAccountSet& Logic() { return m_logic; }
  CVyEdit* NumberBox() const { return m_number; }
  CVyEdit* YearBox() const { return m_year; }

 protected:
  void OnInitDialog() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

 private:
  CAccountSet m_logic;
  CVyEdit* m_number;
  CVyEdit* m_year;
  std::unique_ptr<class CVyBusyWnd> m_busy;
};
