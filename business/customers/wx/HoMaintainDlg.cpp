/*
 * Shows a summary of the customer numbers in a read-only box and renumbers the customers from a
 * number the user types. The constructor builds the controls, and OnInitDialog sets the input rule
 * and fills the summary. OnRenumber hands the typed text over and then reads the summary again, so
 * the box shows the state after the run.
 */
#include "business/customers/wx/HoMaintainDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "business/customers/HoMaintain.h"
#include "business/model/DlModules.h"
#include "business/model/DlRecBase.h"
#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/wx/WxText.h"

namespace {
constexpr int kInfo = 1242, kFirst = 1243, kRenumber = 1244;
}

CHoMaintainDlg::CHoMaintainDlg(CVyDatabase* db, wxWindow* parent)
    : CVyDlg(861, parent, 128, vy::ToWx("户号维护")), m_pDb(db) {
  m_info = new wxTextCtrl(this, kInfo, wxString(), wxDefaultPosition, wxSize(260, 150),
                          wxTE_MULTILINE | wxTE_READONLY);
  m_first = new CVyEdit(this, kFirst, wxString(), wxDefaultPosition, wxSize(110, -1));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&T.首户户号移至：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  row->Add(m_first);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(m_info, 1, wxEXPAND | wxBOTTOM, 8);
  left->Add(row);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->Add(new wxButton(this, kRenumber, vy::ToWx("&S.消除空\n号及移位")), 0, wxEXPAND | wxBOTTOM, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.关闭")), 0, wxEXPAND);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(left, 1, wxEXPAND | wxALL, 12);
  top->Add(buttons, 0, wxALL, 12);
  SetSizerAndFit(top);
  // The close button needs no handler here: wxDialog itself ends a modal dialog on wxID_CANCEL.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRenumber(); }, kRenumber);
}

void CHoMaintainDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_first->SetInputClass("STRING 0123456789", DlIntParam(6), -1);
  ShowNumberInfo();
}

void CHoMaintainDlg::ShowNumberInfo() {
  CVyBusyWnd busy;
  CustomerNumberInfo info;
  const bool any = LoadCustomerNumberInfo(m_pDb, info);
  // When nothing was loaded, info holds no result, so the text function gets a null pointer.
  // ChangeValue sets the text without sending a text event.
  m_info->ChangeValue(vy::ToWx(CustomerNumberInfoText(any ? &info : nullptr)));
}

void CHoMaintainDlg::OnRenumber() {
  RenumberCustomers(m_first->CurrentText(), m_pDb);
  ShowNumberInfo();
}

void InstallCustomerNumberMaintenance() {
  SetDlSetupAction(44368, [] {
    // The session database is fetched each time the command runs, not at installation.
    CHoMaintainDlg dlg(DlSessionDb(), nullptr);
    dlg.ShowModal();
  });
}
