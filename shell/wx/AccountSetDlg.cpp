/*
 * Asks for the number and year of an account set and leaves the decisions to the CAccountSet it
 * holds. The typed text goes from the boxes into that object, which validates it and names the box
 * to correct. Begin must succeed before the boxes are set up.
 */
#include "shell/wx/AccountSetDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "controls/wx/VyBusyWnd.h"
#include "platform/text/wx/WxText.h"

CAccountSetDlg::CAccountSetDlg(CVyApp& app, bool newMode, const std::string& key, wxWindow* parent)
    : CVyItemDlg(IDD_ACCOUNT_SET, parent, 128, vy::ToWx("建立新账套")), m_logic(app, newMode, key) {
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("序号：")), 0, wxALIGN_CENTER_VERTICAL);
  m_number = new CVyEdit(this, IDC_ACCOUNT_NUMBER, wxString(), wxDefaultPosition, wxSize(120, -1));
  grid->Add(m_number);
  grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("年度：")), 0, wxALIGN_CENTER_VERTICAL);
  m_year = new CVyEdit(this, IDC_ACCOUNT_YEAR, wxString(), wxDefaultPosition, wxSize(120, -1));
  grid->Add(m_year);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxALL, 14);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
  // The busy window is shown by existing: creating it opens it, and resetting the pointer removes
  // it.
  m_logic.m_onBusy = [this](bool show) {
    if (show)
      m_busy = std::make_unique<CVyBusyWnd>();
    else
      m_busy.reset();
  };
}

// Defined here because the header only declares CVyBusyWnd, and unique_ptr needs the complete type
// to delete it.
CAccountSetDlg::~CAccountSetDlg() = default;

void CAccountSetDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  if (!m_logic.Begin(m_logic.m_info)) {
    // The closing is queued, so it happens after the initialisation has returned, not in the
    // middle of it.
    CallAfter([this] { EndDialogWith(wxID_CANCEL); });
    return;
  }
  m_number->SetInputClass("STRING DIGIT", 4, -1);
  m_year->SetInputClass("STRING DIGIT", 4, -1);
  m_number->SetMaxLength(4);
  m_year->SetMaxLength(4);
  // An existing account set keeps its year; only its number can be typed.
  if (!m_logic.m_bNewMode) m_year->Disable();
  TransferDataToWindow();
}

bool CAccountSetDlg::TransferDataToWindow() {
  m_number->ChangeValue(vy::ToWx(m_logic.m_sNumber));
  m_year->ChangeValue(vy::ToWx(m_logic.m_sYear));
  return true;
}

bool CAccountSetDlg::TransferDataFromWindow() {
  m_logic.m_sNumber = m_number->CurrentText();
  m_logic.m_sYear = m_year->CurrentText();
  return true;
}

bool CAccountSetDlg::ValidateData() {
  int focus = 0;
  const bool ok = m_logic.Validate(&focus);
  TransferDataToWindow();  // the number as four digits
  // A focus of 0 means that Validate named no box.
  if (!ok && focus)
    if (wxWindow* w = FindWindow(focus)) w->SetFocus();
  return ok;
}
