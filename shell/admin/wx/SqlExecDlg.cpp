/*
 * Lets an operator load, edit, save and run SQL text on one database. The text box holds the
 * working text and m_strSql receives a copy of it before saving or running. Both file commands get
 * their path through m_chooseFile, so a replaced chooser also changes where they read and write.
 * Running goes through ValidateData, which hands the text to ExecuteSqlBatch and answers its
 * commit question from AskCommit.
 */
#include "shell/admin/wx/SqlExecDlg.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "platform/text/wx/WxText.h"
#include "shell/VyApp.h"
#include "shell/admin/SqlExec.h"

CSqlExecDlg::CSqlExecDlg(CVyDatabase* db, wxWindow* parent)
    : CVyDlg(795, parent, 128, vy::ToWx("SQL语言数据维护"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER), m_pDb(db) {
  m_bEnterMovesOn = false;
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_edit = new wxTextCtrl(this, IDC_SQL, wxString(), wxDefaultPosition, wxSize(520, 300),
                          wxTE_MULTILINE | wxVSCROLL);
  top->Add(m_edit, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* read = new wxButton(this, IDC_READ, vy::ToWx("&R.读取SQL"));
  auto* save = new wxButton(this, IDC_SAVE, vy::ToWx("&W.保存SQL"));
  auto* run = new wxButton(this, wxID_OK, vy::ToWx("&E.执行SQL"));
  for (wxButton* b : {read, save, run, new wxButton(this, wxID_CANCEL, vy::ToWx("&X.关闭"))}) buttons->Add(b, 0, wxALL, 4);
  run->SetDefault();
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
  SetSizerAndFit(top);
  read->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReadSql(); });
  save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveSql(); });
  m_chooseFile = [this](bool saving, std::string& path) {
    const CVyApp* app = GetApp();
    wxFileDialog dlg(this, wxString(), wxString(), vy::ToWx(app ? app->m_session.GetUnitName() : std::string()),
                     vy::ToWx("SQL语句(*.sql)|*.sql"),
                     saving ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN);
    if (dlg.ShowModal() != wxID_OK) return false;
    path = vy::FromWx(dlg.GetPath());
    // Only a dot after the last slash counts as an extension: "/a.b/run" becomes "/a.b/run.sql".
    // Without a slash, npos + 1 wraps to 0 and the whole path is searched.
    if (saving && path.find('.', path.rfind('/') + 1) == std::string::npos) path += ".sql";
    return true;
  };
}

void CSqlExecDlg::OnReadSql() {
  std::string path, text;
  if (!m_chooseFile || !m_chooseFile(false, path)) return;
  if (!ReadSqlFile(path, text)) return;
  m_strSql = text;
  // Reached only after a successful read, so a cancelled or failed load leaves the typed text
  // alone.
  m_edit->ChangeValue(vy::ToWx(m_strSql));
  m_edit->SetFocus();
}

void CSqlExecDlg::OnSaveSql() {
  m_strSql = vy::FromWx(m_edit->GetValue());
  if (m_strSql.empty()) return;
  std::string path;
  if (!m_chooseFile || !m_chooseFile(true, path)) return;
  WriteSqlFile(path, m_strSql);
  m_edit->SetFocus();
}

bool CSqlExecDlg::ValidateData() {
  m_strSql = vy::FromWx(m_edit->GetValue());
  wxBeginBusyCursor();
  ExecuteSqlBatch(m_pDb, m_strSql, [](int count) {
    // The busy cursor is lifted while the question waits for an answer, then set again. Begin and
    // end calls must stay paired, because wxWidgets counts them.
    wxEndBusyCursor();
    bool yes = AskCommit(count);
    wxBeginBusyCursor();
    return yes;
  });
  wxEndBusyCursor();
  return false;
}
