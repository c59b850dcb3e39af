/*
 * Shows the signed-in year file and lets four details of its unit be edited. The constructor
 * builds the controls, then OnInitDialog sets their input rules and loads the stored details. Each
 * edit passes through OnChange, where CanSaveUnitInfo decides whether the OK button is enabled,
 * and ValidateData asks it again before saving. The session pointer is dereferenced from the
 * constructor on, so it must not be null.
 */
#include "shell/admin/wx/YearInfoDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "controls/wx/VyEdit.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "shell/VySession.h"

CYearInfoDlg::CYearInfoDlg(CVySession* session, wxWindow* parent)
    : CVyDlg(816, parent, 128, vy::ToWx("年度文件信息")), m_pSession(session) {
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  auto label = [&](const char* text) { grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx(text)), 0, wxALIGN_CENTER_VERTICAL); };
  label("文件");
  grid->Add(new wxStaticText(this, IDC_FILE, vy::ToWx(session->GetDatabaseName())), 0, wxEXPAND);
  label("年度");
  grid->Add(new wxStaticText(this, IDC_YEAR, vy::ToWx(vy::Format("%d", session->GetYear()))), 0, wxEXPAND);
  auto edit = [&](const char* text, int id) {
    label(text);
    auto* e = new CVyEdit(this, id, wxString(), wxDefaultPosition, wxSize(240, -1));
    grid->Add(e, 1, wxEXPAND);
    e->Bind(wxEVT_TEXT, [this](wxCommandEvent& ev) {
      ev.Skip();
      OnChange();
    });
    return e;
  };
  m_unit = edit("单位名称", IDC_NA);
  m_representative = edit("法人代表", IDC_T1);
  m_supervisor = edit("业务主管", IDC_KJ);
  m_ident = edit("标识码", IDC_AN);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxEXPAND | wxALL, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  m_ok = new wxButton(this, wxID_OK, vy::ToWx("&S.确认"));
  buttons->Add(m_ok, 0, wxALL, 4);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")), 0, wxALL, 4);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
  SetSizerAndFit(top);
}

void CYearInfoDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_unit->SetInputClass("MDBSTRING", 40, -1);
  m_representative->SetInputClass("MDBSTRING", 8, -1);
  m_supervisor->SetInputClass("MDBSTRING", 8, -1);
  m_ident->SetInputClass("MDBSTRING", 10, -1);
  LoadValues();
}

void CYearInfoDlg::LoadValues() {
  const VyUnitInfo info = GetUnitInfo(*m_pSession);
  m_unit->ChangeValue(vy::ToWx(info.unitName));
  m_representative->ChangeValue(vy::ToWx(info.representative));
  m_supervisor->ChangeValue(vy::ToWx(info.supervisor));
  m_ident->ChangeValue(vy::ToWx(info.identCode));
  // ChangeValue raises no text event, so the button state has to be worked out here after loading.
  OnChange();
}

VyUnitInfo CYearInfoDlg::Values() const {
  // Filled by position: the order follows the members of VyUnitInfo, not the rows on the screen.
  // Swapping two entries would still compile and store the values in the wrong fields.
  return {m_unit->CurrentText(), m_supervisor->CurrentText(), m_ident->CurrentText(), m_representative->CurrentText()};
}

void CYearInfoDlg::OnChange() {
  // The edits and their handlers exist before the button does, hence the null test.
  if (m_ok) m_ok->Enable(CanSaveUnitInfo(Values(), *m_pSession));
}

bool CYearInfoDlg::ValidateData() {
  const VyUnitInfo info = Values();
  if (!CanSaveUnitInfo(info, *m_pSession)) return false;
  SaveUnitInfo(info, *m_pSession);
  return true;
}
