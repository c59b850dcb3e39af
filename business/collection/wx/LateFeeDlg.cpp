/*
 * Takes late fees one after another in a window that stays open. The month and number boxes are
 * wired crosswise: typing in one normalizes the other, leaving a box normalizes that box itself,
 * and either way the name is looked up again. The confirm button goes through OnOK to
 * ValidateData, which passes the texts to late_fee::Store and empties the form for the next
 * customer.
 */
#include "business/collection/wx/LateFeeDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "business/collection/LateFee.h"
#include "business/model/DlModules.h"
#include "business/model/DlRecBase.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "shell/VyCode.h"

namespace {

constexpr int kMonth = 1238, kNumber = 1239, kFee = 1240, kName = 1243;

wxStaticText* Label(wxWindow* parent, const char* text) { return new wxStaticText(parent, wxID_ANY, vy::ToWx(text)); }

}  // namespace

CLateFeeDlg::CLateFeeDlg(wxWindow* parent) : CVyDlg(999, parent, 128, vy::ToWx("输入违约金")) {
  m_month = new CVyEdit(this, kMonth, wxString(), wxDefaultPosition, wxSize(90, -1));
  m_number = new CVyEdit(this, kNumber, wxString(), wxDefaultPosition, wxSize(130, -1));
  m_name = new CVyEdit(this, kName, wxString(), wxDefaultPosition, wxSize(200, -1), wxTE_READONLY);
  m_fee = new CVyEdit(this, kFee, wxString(), wxDefaultPosition, wxSize(130, -1));
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  auto* month = new wxBoxSizer(wxHORIZONTAL);
  month->Add(m_month);
  month->Add(Label(this, "(yyyymm)"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
  grid->Add(Label(this, "&T.月  份："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(month);
  grid->Add(Label(this, "&H.户  号："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_number);
  grid->Add(Label(this, "  户  名："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_name);
  grid->Add(Label(this, "&J.违约金："), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_fee);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(grid, 1, wxALL, 12);
  top->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxALL, 12);
  SetSizerAndFit(top);

  m_month->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    NormalizeMonth();
    // Without Skip the control would miss its own focus handling.
    e.Skip();
  });
  m_number->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    NormalizeNumber();
    e.Skip();
  });
  // A change of one completes the other and looks the name up again.
  m_month->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
    // The box being typed in is left alone, as completing a half-typed value would disturb the
    // typing. NormalizeNumber writes with ChangeValue, which raises no text event, so the two
    // handlers cannot set each other off.
    NormalizeNumber();
    e.Skip();
  });
  m_number->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
    NormalizeMonth();
    e.Skip();
  });
}

CLateFeeDlg::~CLateFeeDlg() = default;

void CLateFeeDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_month->SetInputClass("STRING DIGIT", 6);
  m_number->SetInputClass("STRING DIGIT", DlIntParam(6));
  m_fee->SetInputClass("NUMBER", 12, 2);
  m_month->SetFocus();
}

void CLateFeeDlg::NormalizeMonth() {
  const std::string m = m_month->CurrentText();
  const std::string n = late_fee::NormalizeMonth(m, DlSessionYear());
  // Written only when it differs, which keeps the cursor in place for a value already complete.
  if (n != m) m_month->ChangeValue(vy::ToWx(n));
  LookUpName();
}

void CLateFeeDlg::NormalizeNumber() {
  std::string ho = m_number->CurrentText();
  // An empty number stays empty instead of being completed to a code.
  if (!ho.empty()) {
    const std::string typed = ho;
    // Changes ho in place, so the typed text is kept for the comparison.
    NormalizeCode(ho, DlIntParam(6), true);
    if (ho != typed) m_number->ChangeValue(vy::ToWx(ho));
  }
  LookUpName();
}

void CLateFeeDlg::LookUpName() {
  m_name->ChangeValue(vy::ToWx(late_fee::LookUpName(m_month->CurrentText(), m_number->CurrentText())));
}

void CLateFeeDlg::OnOK() {
  if (!Validate() || !TransferDataFromWindow()) return;
  // The result is ignored and the dialog is not ended here, so it stays open after success and
  // failure alike.
  ValidateData();
}

bool CLateFeeDlg::ValidateData() {
  // Confirming by key may come without a box losing the focus, so both values are completed once
  // more before storing.
  NormalizeMonth();
  NormalizeNumber();
  const late_fee::Outcome out =
      late_fee::Store(m_month->CurrentText(), m_number->CurrentText(), m_fee->CurrentText());
  if (!out.stored) {
    vy::ui::Stop(out.message);
    (out.focus == late_fee::Field::Month ? m_month : m_number)->SetFocus();
    return false;
  }
  // The month is kept, since the next fee is often for the same one.
  m_number->ChangeValue(wxString());
  m_name->ChangeValue(wxString());
  m_fee->ChangeValue(wxString());
  m_number->SetFocus();
  // False after a successful store too, so the dialog is not closed.
  return false;
}

void InstallLateFeeEntry() {
  SetDlEditor(207, 0, [] {
    CLateFeeDlg dlg(nullptr);
    dlg.ShowModal();
  });
}
