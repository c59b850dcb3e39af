// The operation log of one customer (974) and the month from which an
// archived or moved version starts (995).
#pragma once
#include <string>

#include "controls/wx/VyDlg.h"
#include "controls/wx/VyListCtrl.h"

class wxChoice;

class CUserLogListCtrl : public CVyListCtrl {
 public:
  CUserLogListCtrl(wxWindow* parent, wxWindowID id);
  void FillLog(const std::string& ho);
  void PrepareContextMenu(wxMenu* menu) override;
  void GetIcons(std::vector<wxBitmap>& icons) override;
  std::string GetListName() const override;
  bool GetPrintInfo(int* printId, std::string* title) const override;
};

class CUserLogDlg : public CVyDlg {
 public:
  CUserLogDlg(const std::string& ho, wxWindow* parent);
  // OK never closes it: Esc or the close box do.
  bool ValidateData() override { return false; }

  std::string m_sHo;
  CUserLogListCtrl* m_list = nullptr;  // 1149

 protected:
  void OnInitDialog() override;
};

class CStartMonthDlg : public CVyDlg {
 public:
  CStartMonthDlg(const std::string& month, wxWindow* parent);
  bool ValidateData() override;

  std::string m_sMonth;
  int m_nIndex = -1;
  wxChoice* m_list = nullptr;  // 1230

 protected:
  void OnInitDialog() override;
};
