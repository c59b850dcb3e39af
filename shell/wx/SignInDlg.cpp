/*
 * Shows the sign-in dialog and the ODBC source dialog, leaving the decisions to CSignInLogic and
 * ValidateOdbcSource. Initialising the sign-in dialog first gets a server connection, asking for a
 * data source when the stored one fails, and then fills the tree. A tree selection passes its path
 * to m_logic, which supplies the operators for the combo box; choosing one moves on to the
 * password, and OK ends in m_logic.Validate. Controls and logic meet in the two transfer methods,
 * so typed text has to be transferred before the logic uses it.
 */
#include "shell/wx/SignInDlg.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/AppAccess.h"
#include "controls/wx/VyBusyWnd.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"
#include "shell/wx/AccountSetDlg.h"

namespace {
constexpr const char* kPasswordClass = "STRING 0123456789abcdefghijklmnopqrstuvwxyz";

// The cast is not checked at run time, so the handle has to be a wxWindow. A null handle stays
// null and leaves the dialog without a parent.
wxWindow* MainWindow() { return static_cast<wxWindow*>(GetMainWindowHandle()); }
}  // namespace

// --- COdbcSourceDlg -------------------------------------------------------------

COdbcSourceDlg::COdbcSourceDlg(wxWindow* parent) : CVyDlg(IDD_ODBC_SOURCE, parent, 128, vy::ToWx("打开ODBC数据源")) {
  // Two columns, so each call of add below fills one row with a label and its field. The order of
  // the calls is also the tab order.
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  auto add = [&](int id, const char* label, long style) {
    grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx(label)), 0, wxALIGN_CENTER_VERTICAL);
    auto* e = new CVyEdit(this, id, wxString(), wxDefaultPosition, wxSize(180, -1), style);
    grid->Add(e, 1, wxEXPAND);
    return e;
  };
  m_dsn = add(IDC_ODBC_DSN, "&Y.数 据 源:", 0);
  m_uid = add(IDC_ODBC_UID, "&U.用 户 名:", 0);
  m_pwd = add(IDC_ODBC_PWD, "&P.用户口令:", wxTE_PASSWORD);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxALL | wxEXPAND, 12);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
  SetSizerAndFit(top);
}

void COdbcSourceDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  // Overrides the database name the caller passed in. The snapshot in m_incoming is taken after
  // this, so both copies start with "master" and differ later only by what the dialog changes.
  m_info.m_sDatabase = "master";
  m_incoming = m_info;
  TransferDataToWindow();
  CentreOnParent();
}

bool COdbcSourceDlg::TransferDataToWindow() {
  // ChangeValue, unlike SetValue, sends no text-changed event, so filling the fields does not look
  // like typing.
  m_dsn->ChangeValue(vy::ToWx(m_info.m_sDataSource));
  m_uid->ChangeValue(vy::ToWx(m_info.m_sUserName));
  m_pwd->ChangeValue(vy::ToWx(m_info.m_sPassword));
  return true;
}

bool COdbcSourceDlg::TransferDataFromWindow() {
  m_info.m_sDataSource = m_dsn->CurrentText();
  m_info.m_sUserName = m_uid->CurrentText();
  m_info.m_sPassword = m_pwd->CurrentText();
  return true;
}

// Checks m_info and not the controls, so TransferDataFromWindow has to run first. On failure the
// check can name a control id through focus; 0 belongs to none of the three fields and leaves the
// focus alone. On success the fields are rewritten from m_info, so they show what will be handed
// back.
bool COdbcSourceDlg::ValidateData() {
  int focus = 0;
  if (!ValidateOdbcSource(m_info, m_incoming, m_pConnection, &focus)) {
    if (wxWindow* w = FindWindow(focus)) w->SetFocus();
    return false;
  }
  TransferDataToWindow();
  return true;
}

// --- COpenDataFileDlg -----------------------------------------------------------

COpenDataFileDlg::COpenDataFileDlg(CVyApp& app, wxWindow* parent)
    : CVyDlg(IDD_OPEN_DATA_FILE, parent, 128, vy::ToWx("打开岱湖帆数据文件")), m_app(app), m_logic(app) {
  m_tree = new CBookDirTree(this, IDC_SIGNIN_TREE, wxDefaultPosition, wxSize(260, 280));
  // The tree calls back through CBookDirTreeOwner, for example to press Open or delete a year
  // file.
  m_tree->m_pOwner = this;
  m_combo = new wxComboBox(this, IDC_SIGNIN_OPERATOR, wxString(), wxDefaultPosition, wxSize(170, -1), 0, nullptr,
                           wxCB_READONLY | wxCB_DROPDOWN);
  m_password = new CVyEdit(this, IDC_SIGNIN_PASSWORD, wxString(), wxDefaultPosition, wxSize(170, -1), wxTE_PASSWORD);
  auto* side = new wxBoxSizer(wxVERTICAL);
  side->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&C.操作员：")), 0, wxBOTTOM, 4);
  side->Add(m_combo, 0, wxEXPAND | wxBOTTOM, 10);
  side->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&K.口令：")), 0, wxBOTTOM, 4);
  side->Add(m_password, 0, wxEXPAND | wxBOTTOM, 18);
  side->AddStretchSpacer();
  side->Add(new wxButton(this, wxID_OK, vy::ToWx("&O.打开")), 0, wxEXPAND | wxBOTTOM, 6);
  side->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&X.取消")), 0, wxEXPAND | wxBOTTOM, 6);
  side->Add(new wxButton(this, IDC_SIGNIN_DATA_SOURCE, vy::ToWx("&S.数据源")), 0, wxEXPAND | wxBOTTOM, 6);
  side->Add(new wxButton(this, IDC_SIGNIN_NEW, vy::ToWx("&N.新建")), 0, wxEXPAND);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(m_tree, 1, wxALL | wxEXPAND, 10);
  top->Add(side, 0, wxTOP | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
  SetSizerAndFit(top);

  m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &COpenDataFileDlg::OnTreeSelChanged, this);
  m_combo->Bind(wxEVT_COMBOBOX_CLOSEUP, &COpenDataFileDlg::OnOperatorCloseUp, this);
  // The close-up event covers a list closed on the entry it already had, the selection event a
  // change made without dropping the list. One pick can raise both, so the handler has to tolerate
  // running twice for the same operator.
  m_combo->Bind(wxEVT_COMBOBOX, &COpenDataFileDlg::OnOperatorCloseUp, this);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseDataSource(); }, IDC_SIGNIN_DATA_SOURCE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { NewAccountSet(); }, IDC_SIGNIN_NEW);
  // The logic reports long work through this callback, and the busy window exists as long as
  // m_busy holds it. Capturing this is sound because m_logic is a member and goes away with the
  // dialog.
  m_logic.m_onBusy = [this](bool show) {
    if (show)
      m_busy = std::make_unique<CVyBusyWnd>();
    else
      m_busy.reset();
  };
}

// Defined here because the header only declares CVyBusyWnd; destroying the unique_ptr needs the
// complete type.
COpenDataFileDlg::~COpenDataFileDlg() = default;

bool COpenDataFileDlg::IsSessionOpen() const { return m_app.m_session.IsSignedIn(); }

void COpenDataFileDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_password->SetInputClass(kPasswordClass, 10, -1);
  m_password->SetMaxLength(10);
  // When Begin fails, the user is asked for another source, with the logic's own connection lent
  // to that dialog. BeginWith runs only after OK; a cancel or a second failure ends the sign-in.
  if (!m_logic.Begin()) {
    COdbcSourceDlg odbc(this);
    odbc.m_info = m_logic.m_info;
    odbc.m_pConnection = &m_logic.m_master;
    if (odbc.ShowModal() != wxID_OK || !m_logic.BeginWith(odbc.m_info)) {
      // Queued so that the dialog is closed from the event loop, after this initialisation has
      // returned. The tree is left unfilled on this path.
      CallAfter([this] { EndDialogWith(wxID_CANCEL); });
      return;
    }
  }
  m_logic.FinishBegin();
  CentreOnScreen();
  // The tree borrows the connection and the connect info from m_logic, so later changes there are
  // visible to it without being set again. All three fields are set before the tree is built.
  m_tree->m_pDb = &m_logic.m_master;
  m_tree->m_pInfo = &m_logic.m_info;
  m_tree->m_sPrefix = m_app.m_sDbPrefix;
  m_tree->InitTree();
  m_tree->FillTree();
  if (!m_app.m_connect.m_sDatabase.empty()) {
    SelectDatabase(m_app.m_connect.m_sDatabase);
    m_password->SetFocus();
  }
}

bool COpenDataFileDlg::TransferDataToWindow() {
  m_password->ChangeValue(vy::ToWx(m_logic.m_sPassword));
  return true;
}

bool COpenDataFileDlg::TransferDataFromWindow() {
  m_logic.m_sPassword = m_password->CurrentText();
  return true;
}

// Cuts the name at fixed places: characters 3 to 6 select the account set, 7 to 10 the year.
// "dld00012024" looks for a set whose label has "0001" after its first character, then a child
// starting with "2024". Names under 11 characters are ignored, and without a match the selection
// stays as it was.
void COpenDataFileDlg::SelectDatabase(const std::string& name) {
  const wxTreeItemId root = m_tree->GetRootItem();
  if (!root.IsOk() || name.size() < 11) return;
  m_tree->Expand(root);
  wxTreeItemIdValue cookie;
  for (wxTreeItemId set = m_tree->GetFirstChild(root, cookie); set.IsOk(); set = m_tree->GetNextChild(root, cookie)) {
    const std::string text = m_tree->GetLabel(set);
    if (text.size() < 5 || text.compare(1, 4, name, 3, 4) != 0) continue;
    m_tree->SetItemImage(set, 2);
    m_tree->Expand(set);
    // The inner loop needs a cookie of its own; sharing the outer one would lose the place among
    // the sets.
    wxTreeItemIdValue c2;
    for (wxTreeItemId y = m_tree->GetFirstChild(set, c2); y.IsOk(); y = m_tree->GetNextChild(set, c2))
      if (m_tree->GetLabel(y).compare(0, 4, name, 7, 4) == 0) m_tree->SelectItem(y);
  }
}

void COpenDataFileDlg::OnTreeSelChanged(wxTreeEvent& e) {
  std::vector<std::string> parts;
  m_tree->GetSelectedPath(parts);
  // FillOperators works from m_logic, so the new path has to reach it first.
  m_logic.SetSelectedPath(parts);
  FillOperators();
  e.Skip();
}

void COpenDataFileDlg::FillOperators() {
  m_combo->Clear();
  // Cleared on each tree selection, so a password typed for one data file is not carried over to
  // the next.
  m_logic.m_sPassword.clear();
  TransferDataToWindow();
  if (m_logic.m_info.m_sDatabase.empty()) return;
  int selected = -1;
  const std::vector<std::string> entries = m_logic.ReadOperators(&selected);
  // While this is set, OnOperatorCloseUp drops events, so filling the box does not count as the
  // user choosing an operator.
  m_bFilling = true;
  for (const std::string& entry : entries) m_combo->Append(vy::ToWx(entry));
  if (selected >= 0) m_combo->SetSelection(selected);
  m_bFilling = false;
}

void COpenDataFileDlg::OnOperatorCloseUp(wxCommandEvent&) {
  if (m_bFilling) return;
  const int sel = m_combo->GetSelection();
  // The list can close with nothing selected, which gives -1 and must not reach GetString.
  if (sel < 0) return;
  if (m_logic.ChooseOperator(vy::FromWx(m_combo->GetString(unsigned(sel))))) {
    TransferDataToWindow();
    m_password->SetFocus();
  }
}

void COpenDataFileDlg::ApplyFocus() {
  switch (m_logic.m_focus) {
    case VySignInFocus::Tree: m_tree->SetFocus(); break;
    case VySignInFocus::Operator: m_combo->SetFocus(); break;
    case VySignInFocus::Password: m_password->SetFocus(); break;
    // Leaves the focus where it is when the logic asks for no particular control.
    case VySignInFocus::None: break;
  }
}

bool COpenDataFileDlg::ValidateData() {
  if (m_logic.Validate()) return true;
  ApplyFocus();
  return false;
}

void COpenDataFileDlg::PressOpen() { OnOK(); }

void COpenDataFileDlg::DeleteYearFile() {
  // Brings the typed password into m_logic before the deletion is decided. Focus is applied
  // whatever the result, but the tree is reloaded only after a real deletion.
  TransferDataFromWindow();
  const CSignInLogic::DeleteResult r = m_logic.DeleteYearFile();
  ApplyFocus();
  if (r == CSignInLogic::DeleteResult::Deleted) m_tree->Reload();
}

void COpenDataFileDlg::NewAccountSet() {
  TransferDataFromWindow();
  std::vector<std::string> parts;
  const int n = m_tree->GetSelectedPath(parts);
  // Empty with nothing selected, the first path part for a set, both parts joined for a year: "A"
  // and "B" give "AB".
  std::string key;
  if (n >= 1) key = parts[0];
  if (n == 2) key += parts[1];
  CAccountSetDlg dlg(m_app, true, key, this);
  dlg.Logic().m_info = m_logic.m_info;
  if (dlg.ShowModal() != wxID_OK) return;
  m_logic.m_info = dlg.Logic().m_info;
  // Copied before the reload, because a selection change in the tree hands m_logic a new path
  // while the name is still needed to find the entry again.
  const std::string name = m_logic.m_info.m_sDatabase;
  m_tree->Reload();
  SelectDatabase(name);
}

void COpenDataFileDlg::RenumberAccountSet() {
  TransferDataFromWindow();
  if (vy::ui::MessageBox("    修改账套号时应确保他人不在该账套下\n的任何一个年度数据文件中工作，否则会造\n成修改失败或修改不彻底！"
                         "\n\n    继续吗？",
                         vy::ui::Buttons::YesNo, vy::ui::Icon::Question) != vy::ui::Answer::Yes)
    return;
  std::vector<std::string> parts;
  const int n = m_tree->GetSelectedPath(parts);
  // Unlike NewAccountSet, this needs a selected set or year; with any other path it stops without
  // a message, even after the user said yes.
  if (n != 1 && n != 2) return;
  std::string key = parts[0];
  if (n == 2) key += parts[1];
  CAccountSetDlg dlg(m_app, false, key, this);
  dlg.Logic().m_info = m_logic.m_info;
  if (dlg.ShowModal() != wxID_OK) return;
  m_logic.m_info = dlg.Logic().m_info;
  const std::string name = m_logic.m_info.m_sDatabase;
  m_tree->Reload();
  SelectDatabase(name);
}

void COpenDataFileDlg::ChooseDataSource() {
  COdbcSourceDlg odbc(this);
  odbc.m_info = m_logic.m_info;
  odbc.m_pConnection = &m_logic.m_master;
  if (odbc.ShowModal() != wxID_OK) return;
  // Only a result of 1 reloads the tree; otherwise it keeps its current contents. The new info
  // goes through ChangeDataSource and is not assigned to m_logic.m_info here.
  if (m_logic.ChangeDataSource(odbc.m_info) == 1) {
    m_tree->Reload();
    m_tree->SetFocus();
  }
}

void InstallSignInDialogs() {
  // A new dialog is built for each sign-in, so no password or selection lingers from the last.
  // Anything but OK reports false.
  SetSignInDialog([](CVyApp& app) {
    COpenDataFileDlg dlg(app, MainWindow());
    return dlg.ShowModal() == wxID_OK;
  });
}
