/*
 * Builds the report module's dialogs and connects them to CBbDataType. The dialogs hold their data
 * in form objects or plain strings, and the rules for accepting it sit in those forms and in the
 * password check functions, so the code here is mostly layout and the moving of text. Where
 * TransferDataFromWindow is overridden, it must run before ValidateData, which tests the stored
 * copy and not the edits. The two password-setting dialogs work as a pair: the first opens the
 * second through a callback while it decides its outcome. InstallReportModuleWindows hands the
 * page factory, the page commands and the file chooser to the module.
 */
#include "report/sheet/wx/VybbDialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "common/AppAccess.h"
#include "common/VyDatabase.h"
#include "platform/text/wx/WxText.h"
#include "report/sheet/BbDataType.h"
#include "report/sheet/wx/VybbTree.h"

namespace {

constexpr int kReadOnlyBox = 1089;

CVyEdit* Edit(wxWindow* parent, int id, bool masked) {
  return new CVyEdit(parent, id, wxString(), wxDefaultPosition, wxSize(180, -1), masked ? wxTE_PASSWORD : 0);
}

// Adds two cells, so the grid must have two columns for a label and its edit to share a row. An
// ampersand in the label marks the access key.
void AddRow(wxFlexGridSizer* grid, wxWindow* parent, const char* label, wxWindow* edit) {
  grid->Add(new wxStaticText(parent, wxID_ANY, vy::ToWx(label)), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(edit, 1, wxEXPAND);
}

// The accepting button's id is a parameter because CVybbSetPsdDlg needs one other than wxID_OK to
// run its own confirm step. okButton, when given, receives the button so the caller can bind to
// it.
wxSizer* Buttons(wxWindow* parent, int okId, const char* ok, const char* cancel, wxButton** okButton = nullptr) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* b = new wxButton(parent, okId, vy::ToWx(ok));
  if (okButton) *okButton = b;
  row->Add(b, 0, wxRIGHT, 8);
  row->Add(new wxButton(parent, wxID_CANCEL, vy::ToWx(cancel)));
  return row;
}

void PreparePasswordEdit(CVyEdit* e) {
  e->SetInputClass(kReportPasswordClass, -1, -1);
  e->SetMaxLength(kReportPasswordMax);
}

// An id that matches no child window leaves the focus where it is.
void Focus(wxWindow* dlg, int id) {
  if (wxWindow* w = dlg->FindWindow(id)) w->SetFocus();
}

}  // namespace

// --- CVybbSaveDlg -----------------------------------------------------------------

CVybbSaveDlg::CVybbSaveDlg(int mode, int nNo, const std::string& subNo, wxWindow* parent, vy::sql::Connection* db)
    : CVyDlg(vybbid::IDD_SAVE, parent, 128, vy::ToWx("文件保存")), m_form(mode, nNo, subNo),
      m_pDb(db ? db : static_cast<vy::sql::Connection*>(GetSessionDb())) {
  using namespace vybbid;
  // The index order is shared: 0 to 2 are the main table's number, name and reporting number, 3 to
  // 5 the sub-table's. OnInitDialog and both transfer methods rely on it, so a change here must be
  // made there too.
  const int ids[6] = {IDC_MOTHER_NO, IDC_MOTHER_NAME, IDC_MOTHER_RPT, IDC_SUB_NO, IDC_SUB_NAME, IDC_SUB_RPT};
  const char* labels[6] = {"&1.表    号：", "&2.表    名：", "&3.上报表号：", "&A.表    号：", "&B.表    名：", "&C.上报表号："};
  auto* top = new wxBoxSizer(wxVERTICAL);
  for (int g = 0; g < 2; ++g) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, vy::ToWx(g == 0 ? "母表" : "子表"));
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    // Group 0 takes indexes 0 to 2 and group 1 takes 3 to 5.
    for (int i = g * 3; i < g * 3 + 3; ++i) {
      m_edits[i] = Edit(box->GetStaticBox(), ids[i], false);
      AddRow(grid, box->GetStaticBox(), labels[i], m_edits[i]);
    }
    box->Add(grid, 1, wxEXPAND | wxALL, 6);
    top->Add(box, 0, wxEXPAND | wxALL, 8);
  }
  top->Add(Buttons(this, wxID_OK, "&S.确认", "&X.取消"), 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(top);
}

// Init must come before TransferDataToWindow, since the edits show what the form holds after it.
// The enabling of each half is likewise asked of the form only once it is initialised.
void CVybbSaveDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_edits[0]->SetInputClass("STRING DIGIT", 4, -1);
  m_edits[1]->SetInputClass("MDBSTRING", 60, -1);
  m_edits[2]->SetInputClass("MDBSTRING", 20, -1);
  m_edits[3]->SetInputClass("STRING 0123456789\\", 15, -1);
  m_edits[4]->SetInputClass("MDBSTRING", 60, -1);
  m_edits[5]->SetInputClass("STRING 0123456789\\", 15, -1);
  SetTitle(vy::ToWx(CVybbSaveForm::Caption(m_form.m_nMode)));
  m_form.Init(m_pDb);
  TransferDataToWindow();
  for (int i = 0; i < 3; ++i) m_edits[i]->Enable(m_form.MotherEditable());
  for (int i = 3; i < 6; ++i) m_edits[i]->Enable(m_form.SubEditable());
  CentreOnParent();
}

bool CVybbSaveDlg::TransferDataToWindow() {
  const std::string texts[6] = {m_form.m_sMotherNo, m_form.m_mother.sNa, m_form.m_mother.srptNo,
                                m_form.m_sub.sSubNo, m_form.m_sub.sNa,   m_form.m_sub.srptNo};
  // ChangeValue, unlike SetValue, sends no text event, so filling the edits does not look like
  // typing.
  for (int i = 0; i < 6; ++i) m_edits[i]->ChangeValue(vy::ToWx(texts[i]));
  return true;
}

// Disabled edits are read as well; their text is what TransferDataToWindow put there, so those
// fields come back as they were shown.
bool CVybbSaveDlg::TransferDataFromWindow() {
  m_form.m_sMotherNo = m_edits[0]->CurrentText();
  m_form.m_mother.sNa = m_edits[1]->CurrentText();
  m_form.m_mother.srptNo = m_edits[2]->CurrentText();
  m_form.m_sub.sSubNo = m_edits[3]->CurrentText();
  m_form.m_sub.sNa = m_edits[4]->CurrentText();
  m_form.m_sub.srptNo = m_edits[5]->CurrentText();
  return true;
}

// The form reports the control to correct through focus. When it stays 0 no control was named and
// the focus is not moved.
bool CVybbSaveDlg::ValidateData() {
  int focus = 0;
  if (m_form.Validate(m_pDb, &focus)) return true;
  if (focus) Focus(this, focus);
  return false;
}

// --- CVybbPsdDlg ------------------------------------------------------------------

CVybbPsdDlg::CVybbPsdDlg(const std::string& reportName, const std::string& stored, wxWindow* parent)
    : CVyDlg(vybbid::IDD_PASSWORD, parent, 128, vy::ToWx("密码")), m_sPrompt("“" + reportName + "”有密码保护"),
      m_sStored(stored) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, vybbid::IDC_PROMPT, vy::ToWx(m_sPrompt)), 0, wxALL, 10);
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  m_edit = Edit(this, vybbid::IDC_PASSWORD, true);
  AddRow(grid, this, "密码(&P):", m_edit);
  top->Add(grid, 0, wxLEFT | wxRIGHT, 10);
  top->Add(Buttons(this, wxID_OK, "确认", "取消"), 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(top);
}

void CVybbPsdDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  PreparePasswordEdit(m_edit);
  m_edit->SetFocus();
  CentreOnParent();
}

bool CVybbPsdDlg::TransferDataFromWindow() {
  m_sEntered = m_edit->CurrentText();
  return true;
}

// Tests m_sEntered, not the edit, so TransferDataFromWindow must have run. A wrong entry keeps the
// dialog open with the focus back in the edit.
bool CVybbPsdDlg::ValidateData() {
  if (CheckPasswordEntry(m_sStored, m_sEntered)) return true;
  m_edit->SetFocus();
  return false;
}

// --- CVybbSetPsdDlg ----------------------------------------------------------------

CVybbSetPsdDlg::CVybbSetPsdDlg(const std::string& title, const std::string& readPsd, const std::string& writePsd,
                               wxWindow* parent)
    : CVyDlg(vybbid::IDD_SET_PASSWORD, parent, 128, vy::ToWx("密码设置")), m_form(title, readPsd, writePsd) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("设置密码可以确保文件的所有权")), 0, wxALL, 10);
  auto* file = new wxBoxSizer(wxHORIZONTAL);
  file->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("文件:")), 0, wxRIGHT, 6);
  file->Add(new wxStaticText(this, vybbid::IDC_PROMPT, vy::ToWx(title)));
  top->Add(file, 0, wxLEFT | wxRIGHT, 10);
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  m_write = Edit(this, vybbid::IDC_PASSWORD, true);
  m_read = Edit(this, vybbid::IDC_READ_PASSWORD, true);
  AddRow(grid, this, "&M.修改权限密码:", m_write);
  AddRow(grid, this, "&R.只读权限密码:", m_read);
  top->Add(grid, 0, wxALL, 10);
  top->Add(Buttons(this, vybbid::IDC_SET_CONFIRM, "确认", "取消", &m_confirm), 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(top);
  // The confirm button bypasses wxID_OK; OnConfirm alone decides whether and how the dialog ends.
  m_confirm->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnConfirm(); });
  m_write->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { m_nLastFocus = 1, e.Skip(); });
  m_read->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { m_nLastFocus = 2, e.Skip(); });
  // These flags let the form tell an edit left alone from one that was emptied: type "a" and
  // delete it, and the text is empty but the flag is true.
  m_write->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { m_bWriteTouched = true, e.Skip(); });
  m_read->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { m_bReadTouched = true, e.Skip(); });
  // The char hook reaches the dialog before the focused edit handles the key, which is what lets
  // HandleEnter take Enter first.
  Bind(wxEVT_CHAR_HOOK, &CVybbSetPsdDlg::HandleEnter, this);
}

void CVybbSetPsdDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  PreparePasswordEdit(m_write);
  PreparePasswordEdit(m_read);
  // A stored password (a hash) never reaches an edit: both start empty.
  m_write->SetFocus();
  CentreOnParent();
}

// Enter walks from the write password to the read password and on to the confirm button. With the
// button focused, or with a modifier held, the event is skipped so that normal handling applies
// and the button can be pressed.
void CVybbSetPsdDlg::HandleEnter(wxKeyEvent& e) {
  const int key = e.GetKeyCode();
  wxWindow* focus = wxWindow::FindFocus();
  if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || e.HasAnyModifiers() || focus == m_confirm) {
    e.Skip();
    return;
  }
  // Enter moves on and never closes the dialog.
  if (focus != m_write) m_confirm->SetDefault();
  // Navigate needs a focused window inside this dialog; without one the walk starts again at the
  // first edit.
  if (focus && IsDescendant(focus))
    focus->Navigate(wxNavigationKeyEvent::IsForward);
  else
    m_write->SetFocus();
}

void CVybbSetPsdDlg::OnConfirm() {
  int focus = 0;
  // Runs only if the form asks for the passwords to be repeated. Its argument order is read, then
  // write, the same as in CVybbConfirmPsdDlg's constructor.
  auto confirm = [this](const std::string& read, const std::string& write) {
    CVybbConfirmPsdDlg dlg(read, write, this);
    return dlg.ShowModal() == wxID_OK;
  };
  const auto outcome =
      m_form.Confirm(m_read->CurrentText(), m_bReadTouched, m_write->CurrentText(), m_bWriteTouched, confirm, &focus);
  if (outcome == CVybbSetPsdForm::Outcome::StayOpen) {
    if (focus) Focus(this, focus);
    return;
  }
  EndDialogWith(outcome == CVybbSetPsdForm::Outcome::Ok ? wxID_OK : wxID_CANCEL);
}

// --- CVybbConfirmPsdDlg ---------------------------------------------------------------

CVybbConfirmPsdDlg::CVybbConfirmPsdDlg(const std::string& readPsd, const std::string& writePsd, wxWindow* parent)
    : CVyDlg(vybbid::IDD_CONFIRM_PASSWORD, parent, 128, vy::ToWx("确认密码")), m_sRead(readPsd), m_sWrite(writePsd) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  m_write = Edit(this, vybbid::IDC_PASSWORD, true);
  m_read = Edit(this, vybbid::IDC_CONFIRM_READ, true);
  AddRow(grid, this, "&M.确认修改权限密码:", m_write);
  AddRow(grid, this, "&R.确认只读权限密码:", m_read);
  top->Add(grid, 0, wxALL, 10);
  auto* warning = new wxStaticText(this, wxID_ANY,
                                   vy::ToWx("    警告：设置了密码之后，必须保存文件一次，以便使所设置的密码有效。"
                                            "并且要牢牢记住密码，一旦忘记了密码，将永远无法打开这个文件。"));
  warning->Wrap(320);
  top->Add(warning, 0, wxLEFT | wxRIGHT, 10);
  top->Add(Buttons(this, wxID_OK, "确认", "取消"), 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(top);
}

void CVybbConfirmPsdDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  PreparePasswordEdit(m_write);
  PreparePasswordEdit(m_read);
  // An empty password needs no repeating, so its edit is disabled; ValidateData depends on this
  // state.
  m_read->Enable(!m_sRead.empty());
  m_write->Enable(!m_sWrite.empty());
  CentreOnParent();
}

bool CVybbConfirmPsdDlg::ValidateData() {
  int focus = 0;
  // A disabled edit counts as empty text. With read "" and write "abc", only the write edit is
  // open, and the check gets "" for read and the typed text for write.
  if (CheckPasswordConfirmation(m_sRead, m_sWrite, m_read->IsEnabled() ? m_read->CurrentText() : std::string(),
                                m_write->IsEnabled() ? m_write->CurrentText() : std::string(), &focus))
    return true;
  Focus(this, focus);
  return false;
}

// --- CVybbFileDialog ------------------------------------------------------------------

namespace {

// The read-only box below the dialog's own controls.
class ReadOnlyPanel : public wxPanel {
 public:
  explicit ReadOnlyPanel(wxWindow* parent) : wxPanel(parent) {
    box = new wxCheckBox(this, kReadOnlyBox, vy::ToWx("以只读方式打开"));
    auto* s = new wxBoxSizer(wxHORIZONTAL);
    s->Add(box, 0, wxALL, 4);
    SetSizerAndFit(s);
  }
  wxCheckBox* box;
};

// The extra control creator is a plain function without a user argument, so the dialog's state
// travels through this pointer. It is set only while CVybbFileDialog::ShowModal runs.
int* g_readOnlyState = nullptr;

wxWindow* CreateReadOnlyPanel(wxWindow* parent) {
  auto* p = new ReadOnlyPanel(parent);
  if (g_readOnlyState) p->box->SetValue(*g_readOnlyState != 0);
  return p;
}

}  // namespace

CVybbFileDialog::CVybbFileDialog(wxWindow* parent)
    : wxFileDialog(parent, vy::ToWx("打开报表文件"), wxString(), wxString(),
                   vy::ToWx("岱湖帆报表文件(*.BSJ;*.QVT)|*.BSJ;*.QVT|岱湖帆报表子表文件(*.BSJ)|*.BSJ|"
                            "岱湖帆报表文件(*.QVT)|*.QVT"),
                   wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE) {
  SetFilterIndex(0);
}

// The creator and the state pointer must be in place before the base call, which builds the panel.
// The box is read back only after OK, so a cancel keeps the earlier m_bReadOnly; so does a dialog
// that has no such panel.
int CVybbFileDialog::ShowModal() {
  g_readOnlyState = &m_bReadOnly;
  SetExtraControlCreator(&CreateReadOnlyPanel);
  const int r = wxFileDialog::ShowModal();
  if (r == wxID_OK)
    if (auto* panel = dynamic_cast<ReadOnlyPanel*>(GetExtraControl())) m_bReadOnly = panel->box->GetValue() ? 1 : 0;
  g_readOnlyState = nullptr;
  return r;
}

// The dialog allows several files, so GetPaths is used; GetPath is meant for single selection.
std::vector<std::string> CVybbFileDialog::GetChosenPaths() const {
  wxArrayString paths;
  GetPaths(paths);
  std::vector<std::string> out;
  for (const wxString& p : paths) out.push_back(vy::FromWx(p));
  return out;
}

// --- Installation ------------------------------------------------------------------------

void InstallReportModuleWindows() {
  // The connection argument is null here, whereas CBbExChangeTree passes its dialog's year file.
  CBbDataType::SetPageFactory([](CBbDataType& module, wxWindow* box) -> wxWindow* {
    return new CVybbTree(box, nullptr, &module);
  });
  // Command 0 refills the tree and other numbers go to RunCommand. A page that is not a CVybbTree
  // is ignored.
  CBbDataType::SetPageCommand([](wxWindow* page, int command) {
    auto* tree = dynamic_cast<CVybbTree*>(page);
    if (!tree) return;
    if (command == 0)
      tree->FillTree();
    else
      tree->RunCommand(command);
  });
  // On cancel the function returns false and leaves choice untouched.
  CBbDataType::SetFileChooser([](VyReportFileChoice* choice) {
    CVybbFileDialog dlg(static_cast<wxWindow*>(GetMainWindowHandle()));
    if (dlg.ShowModal() != wxID_OK) return false;
    choice->paths = dlg.GetChosenPaths();
    choice->readOnly = dlg.m_bReadOnly != 0;
    return true;
  });
}
