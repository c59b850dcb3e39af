// The calculator window (dialog 800) over the expression calculator.
#pragma once
#include <string>

#include "controls/wx/VyDlg.h"

class wxTextCtrl;
class wxButton;

class CVyCalcDlg : public CVyDlg {
 public:
  // sendResult: "送数" closes with wxID_OK and the caller reads m_strResult.
  CVyCalcDlg(bool sendResult, const std::string& expression, wxWindow* parent);

  std::string m_strExpression;
  std::string m_strResult;

 protected:
  void OnInitDialog() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

 private:
  bool Compute();

  bool m_bSendResult;
  wxTextCtrl* m_expr = nullptr;
  wxTextCtrl* m_result = nullptr;
  wxButton* m_send = nullptr;
};
