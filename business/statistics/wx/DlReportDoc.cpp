/*
 * Lets the user choose the month and business office for the report over the pre-summed tables.
 * FetchRows opens the dialog with the report's current values, ValidateData writes the choices
 * back to the dialog's two strings, and the report receives both together after OK. The office can
 * be typed or taken from the department code table.
 */
#include "business/statistics/wx/DlReportDoc.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "business/model/wx/CodeTableDlg.h"
#include "controls/wx/VyEdit.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"

wxIMPLEMENT_DYNAMIC_CLASS(CDlReportDoc, CVyDoc);

CDlReportOpenDlg::CDlReportOpenDlg(const std::string& month, const std::string& office, wxWindow* parent)
    : CVyDlg(994, parent, 128, vy::ToWx("打开报表")), m_sMonth(month), m_sOffice(office) {
  m_month = new wxComboBox(this, IDC_MONTH, wxString(), wxDefaultPosition, wxSize(100, -1), 0, nullptr, wxCB_READONLY);
  m_office = new CVyEdit(this, IDC_OFFICE, wxString(), wxDefaultPosition, wxSize(120, -1));
  auto* pick = new wxButton(this, IDC_PICK, ">>", wxDefaultPosition, wxSize(40, -1));
  auto* grid = new wxFlexGridSizer(3, 6, 6);
  grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&1.月    份：")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_month);
  // Keeps the month row at three columns, so that the office label starts the next row.
  grid->AddSpacer(0);
  grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&2.营业机构：")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_office);
  grid->Add(pick);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_OK, vy::ToWx("&O.打开"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxALL, 4);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")), 0, wxALL, 4);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxALL, 10);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
  SetSizerAndFit(top);
  pick->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPick(); });
}

void CDlReportOpenDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_office->SetInputClass("MDBSTRING", 10);
  m_office->ChangeValue(vy::ToWx(m_sOffice));
  m_month->Clear();
  for (int m = 1; m <= 12; ++m) {
    const std::string item = vy::Format("%02d 月", m);
    m_month->Append(vy::ToWx(item));
    // Compares the two leading digits: "07" selects "07 月" at index 6. A month in another form
    // selects nothing, so the user has to choose one.
    if (item.compare(0, 2, m_sMonth) == 0 && m_sMonth.size() == 2) m_month->SetSelection(m - 1);
  }
}

void CDlReportOpenDlg::OnPick() {
  CCodeTableDlg dlg(DlCodeTableKind::Depart, 1, this);
  // The first cell of the chosen row replaces the typed office; cancelling or choosing no row
  // keeps the text.
  if (dlg.ShowModal() == wxID_OK && !dlg.m_row.empty()) m_office->ChangeValue(vy::ToWx(dlg.m_row[0]));
}

bool CDlReportOpenDlg::ValidateData() {
  const int m = m_month->GetSelection();
  if (m == wxNOT_FOUND) {
    vy::ui::Stop("未选择有效月份！");
    m_month->SetFocus();
    return false;
  }
  // The selection counts from 0, so index 6 becomes "07". Both strings are written only after the
  // month check has passed.
  m_sMonth = vy::Format("%02d", m + 1);
  m_sOffice = m_office->CurrentText();
  return true;
}

bool CDlReportDoc::FetchRows(bool) {
  CDlReportOpenDlg dlg(m_report.Month(), m_report.Office(), wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
  // On cancel the report keeps its earlier month and office.
  if (dlg.ShowModal() != wxID_OK) return false;
  m_report.SetMonthAndOffice(dlg.m_sMonth, dlg.m_sOffice);
  return true;
}
