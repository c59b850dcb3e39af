/*
 * Evaluates an expression with CalcResultText and shows the result, optionally handing it to the
 * caller. The two public strings hold the state and the text boxes mirror them: Compute reads the
 * boxes, evaluates, then writes both back. The send button closes the dialog only when Compute
 * succeeds, and the caller then reads m_strResult.
 */
#include "controls/wx/VyCalcDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/VyCalcDlg.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"

using namespace vyid;

CVyCalcDlg::CVyCalcDlg(bool sendResult, const std::string& expression, wxWindow* parent)
    : CVyDlg(IDD_CALCULATOR, parent, IDR_MAINFRAME, vy::ToWx("岱湖帆计算器")),
      m_strExpression(expression),
      m_bSendResult(sendResult) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* frame = new wxBoxSizer(wxVERTICAL);
  // Without wxTE_PROCESS_ENTER this multi-line box leaves Enter to the dialog's default button.
  m_expr = new wxTextCtrl(this, IDC_CALC_EXPR, wxString(), wxDefaultPosition, wxSize(320, 80),
                          wxTE_MULTILINE | wxBORDER_SUNKEN);
  frame->Add(m_expr, 1, wxEXPAND);
  top->Add(frame, 1, wxEXPAND | wxALL, 8);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_STATIC, vy::ToWx("计算结果：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  m_result = new wxTextCtrl(this, IDC_CALC_RESULT, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  row->Add(m_result, 1, wxEXPAND);
  top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_CALC_CLEAR, vy::ToWx("&C.清空")), 0, wxRIGHT, 4);
  buttons->Add(new wxButton(this, IDC_CALC_COMPUTE, vy::ToWx("&D.计算")), 0, wxRIGHT, 4);
  m_send = new wxButton(this, IDC_CALC_SEND, vy::ToWx("&S.送数"));
  buttons->Add(m_send, 0, wxRIGHT, 4);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(top);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Compute(); }, IDC_CALC_COMPUTE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_strExpression.clear();
    m_strResult.clear();
    TransferDataToWindow();
    m_expr->SetFocus();
  }, IDC_CALC_CLEAR);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // A failed calculation keeps the window open, with the expression still there to be corrected.
    if (Compute()) EndDialogWith(wxID_OK);
  }, IDC_CALC_SEND);
}

void CVyCalcDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_send->Enable(m_bSendResult);
  // HandleCharHook in CVyDlg presses this button on Enter, so the id must name an enabled one: the
  // compute button when sending is off.
  SetDefaultId(m_bSendResult ? IDC_CALC_SEND : IDC_CALC_COMPUTE);
  if (auto* def = wxDynamicCast(FindWindow(GetDefaultId()), wxButton)) def->SetDefault();
  TransferDataToWindow();
  m_expr->SetFocus();
}

bool CVyCalcDlg::TransferDataToWindow() {
  // ChangeValue raises no text event, unlike SetValue.
  m_expr->ChangeValue(vy::ToWx(m_strExpression));
  m_result->ChangeValue(vy::ToWx(m_strResult));
  return true;
}

bool CVyCalcDlg::TransferDataFromWindow() {
  m_strExpression = vy::FromWx(m_expr->GetValue());
  m_strResult = vy::FromWx(m_result->GetValue());
  return true;
}

bool CVyCalcDlg::Compute() {
  // The strings may be older than what was typed, so they are refreshed before evaluating.
  TransferDataFromWindow();
  const bool ok = CalcResultText(m_strExpression, &m_strResult);
  TransferDataToWindow();
  m_expr->SetFocus();
  return ok;
}
