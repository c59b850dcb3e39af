/*
 * Lists the card books of one business office and lets the user maintain or pick them, depending
 * on the mode. The office is whatever the combo box has selected; the list asks for it through
 * m_dlg whenever it fills or needs it for a command. After a change the list is read again and
 * rows are found by book number, since their positions may have moved. CKBookItemDlg edits a
 * single book, with the office part of the number fixed and the ledger part open, and hands the
 * stored number back in m_rec.
 */
#include "business/model/wx/KBookDlg.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include "business/model/DlKBook.h"
#include "business/model/DlModules.h"
#include "business/model/DlRecBase.h"
#include "common/AppAccess.h"
#include "common/VyDatabase.h"
#include "controls/VyCodeList.h"
#include "controls/wx/VyIcons.h"
#include "platform/text/wx/WxText.h"
#include "res/ControlIds.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"

// --- CKBookListCtrl ---------------------------------------------------------------

CKBookListCtrl::CKBookListCtrl(CKBookDlg* dlg, wxWindow* parent, long style)
    : CVyListCtrl(parent, IDC_KBOOK_LIST, wxDefaultPosition, wxSize(330, 260),
                  wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | style),
      m_dlg(dlg) {}

std::string CKBookListCtrl::GetListName() const {
  CVyDatabase* db = DlSessionDb();
  return db ? db->GetDatabaseName() : std::string();
}

// The office code is taken from the text of the selected combo entry. Without a selection the
// result is empty, which makes FillList show nothing and stops adding and modifying.
std::string CKBookListCtrl::GetDepartCode() const {
  const int i = m_dlg->m_combo->GetSelection();
  if (i == wxNOT_FOUND) return std::string();
  return KBookDepartCode(vy::FromWx(m_dlg->m_combo->GetString(unsigned(i))));
}

void CKBookListCtrl::FillList() {
  DeleteAllItems();
  const std::string office = GetDepartCode();
  if (office.empty()) return;
  std::vector<CKBookRec> books;
  CKBookRec::LoadByPrefix(office, books);
  // The number must stay in column 0: modify, delete and ValidateData read it from there.
  for (const auto& b : books) AppendItem({b.KNO, b.NA}, 0);
}

void CKBookListCtrl::GetIcons(std::vector<wxBitmap>& icons) { icons = {VyIcon("cardbook")}; }

void CKBookListCtrl::PrepareContextMenu(wxMenu* menu) {
  // Cut and paste stay: they move books between account sets.
  for (int id : {ID_EDIT_COPY, ID_EDIT_SELECT_ALL})
    if (menu->FindItem(vyid::ToMenuId(id))) menu->Destroy(vyid::ToMenuId(id));
}

// Collects what the decision depends on: mode, number of selected rows and two permissions. Add,
// modify, delete and paste each ask again here before they act.
bool CKBookListCtrl::AllowCommand(int command) {
  return KBookListAllows(m_dlg->m_nMode, command, GetSelectedItemCount(), HasPermission("0054"),
                         HasPermission("0065"));
}

void CKBookListCtrl::OnItemAdd() {
  const std::string office = GetDepartCode();
  if (office.empty() || !AllowCommand(ID_ITEM_ADD)) return;
  // Shown again after each book with the next number and the name entered
  // last, as the other code tables are.
  std::string name;
  for (;;) {
    // A new dialog for each round, so that its OnInitDialog fetches the next free number again
    // after the last book was stored.
    CKBookItemDlg dlg(1, office, std::string(), wxGetTopLevelParent(this));
    // Set before ShowModal: for a new book OnInitDialog fills in only the number, so the name
    // given here reaches the edit.
    dlg.m_rec.NA = name;
    if (dlg.ShowModal() != wxID_OK) break;
    name = dlg.m_rec.NA;
    FillList();
    SelectItemByText(dlg.m_rec.KNO);
  }
}

void CKBookListCtrl::OnItemModify() {
  const std::string office = GetDepartCode();
  if (office.empty() || GetSelectedItemCount() != 1 || !AllowCommand(ID_ITEM_MODIFY)) return;
  CKBookItemDlg dlg(0, office, GetItemString(GetFirstSelected(), 0), wxGetTopLevelParent(this));
  if (dlg.ShowModal() != wxID_OK) return;
  FillList();
  // The number itself can be changed in the dialog, so the row is looked up by the stored number
  // and not by the old one.
  SelectItemByText(dlg.m_rec.KNO);
}

// Opening a row means modifying it in mode 0. In the picking modes it sends the dialog an OK
// click, so that the pick takes the same way as the button.
void CKBookListCtrl::OnItemOpen() {
  if (m_dlg->m_nMode == 0) {
    OnItemModify();
    return;
  }
  wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
  m_dlg->ProcessWindowEvent(ok);
}

void CKBookListCtrl::OnItemDelete() {
  if (GetSelectedItemCount() != 1 || !AllowCommand(ID_ITEM_DELETE)) return;
  // The position is noted before FillList empties the list. It serves afterwards to choose a
  // neighbouring row, with a negative result meaning that there is none to select.
  const long i = GetFirstSelected();
  if (!CKBookRec::Delete(GetItemString(i, 0))) {
    vy::ui::Stop("该卡本已被引用，不能删除！");
    return;
  }
  FillList();
  const int item = CodeDeleteReselect(int(i), GetItemCount());
  if (item < 0) return;
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  SetItemState(item, both, both);
  EnsureVisible(item);
}

// ReadClipboard fills in the numbers and whether they were cut; zero numbers end the command. The
// list is refilled only after PasteKBooks reports success, and the pasted books are then selected.
void CKBookListCtrl::OnEditPaste() {
  if (!AllowCommand(ID_EDIT_PASTE)) return;
  std::vector<std::string> numbers;
  bool cut = false;
  if (ReadClipboard(numbers, &cut) == 0) return;
  if (!PasteKBooks(m_strSourceName, cut, numbers, GetDepartCode())) return;
  FillList();
  SelectItemsByTexts(numbers);
}

// --- CKBookDlg --------------------------------------------------------------------

CKBookDlg::CKBookDlg(int templateId, int mode, wxWindow* parent)
    : CVyDlg(templateId, parent, 128, vy::ToWx("卡本表")), m_nMode(mode) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&Y.营业机构：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_combo = new wxComboBox(this, IDC_KBOOK_DEPART, wxString(), wxDefaultPosition, wxSize(260, -1), 0, nullptr,
                           wxCB_READONLY | wxCB_DROPDOWN);
  row->Add(m_combo, 1);
  // Only the picker of template 992 takes one book; 963 and 993 take several.
  m_list = new CKBookListCtrl(this, this, templateId == 992 ? wxLC_SINGLE_SEL : 0);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  // In mode 0 the OK button reads "modify" because ValidateData uses it to edit the selected book
  // and keeps the table open.
  auto* ok = new wxButton(this, wxID_OK, vy::ToWx(mode == 0 ? "&M.修改" : "&O.打开"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx(mode == 0 ? "&X.关闭" : "&X.取消")));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(row, 0, wxALL | wxEXPAND, 10);
  top->Add(m_list, 1, wxLEFT | wxRIGHT | wxEXPAND, 10);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(top);
  // A new office's books, also when chosen by key without the drop-down.
  m_combo->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent&) { m_list->FillList(); });
  // One choice can raise both events and fill the list twice. The result is the same, since
  // FillList starts by deleting all rows.
  m_combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { m_list->FillList(); });
}

void CKBookDlg::OnInitDialog() {
  CVyDlg::OnInitDialog();
  m_list->InitList();
  m_list->InsertColumns({100, 200}, {"代码", "名称"});
  DlComboItems offices;
  CDepartRec::FillComboBox(offices);
  if (offices.empty()) {
    ShowDlError("尚未录入营业机构表！");
    // The close is queued, so that it runs after the initialisation has returned and not in the
    // middle of it.
    CallAfter([this] { EndDialogWith(wxID_CANCEL); });
    return;
  }
  for (const auto& o : offices) m_combo->Append(vy::ToWx(o));
  const std::string office = KBookDepartCode(m_rec.KNO);
  int pick = 0;
  // Looks for the office of the preset book by the beginning of the entry: code "02" picks index 1
  // in a list whose entries start with "01" and "02". Without a preset book, or when its office is
  // not found, the first office is taken.
  for (size_t i = 0; !office.empty() && i < offices.size(); ++i)
    if (offices[i].compare(0, office.size(), office) == 0) {
      pick = int(i);
      break;
    }
  m_combo->SetSelection(pick);
  // SetSelection raises no event, so the list has to be filled by hand.
  m_list->FillList();
  if (!m_rec.KNO.empty()) m_list->SelectItemByText(m_rec.KNO);
}

// In mode 0 OK edits the selected book and the result is false, so the table ends only through
// Cancel. Mode 1 wants exactly one row, other modes at least one: three selected rows pass in mode
// 2 and are refused in mode 1. m_rec receives just the first selected book; further ones have to
// be read from m_list.
bool CKBookDlg::ValidateData() {
  if (m_nMode == 0) {
    m_list->OnItemModify();
    return false;
  }
  const int n = m_list->GetSelectedItemCount();
  if (m_nMode == 1 ? n != 1 : n < 1) return false;
  return m_rec.Load(m_list->GetItemString(m_list->GetFirstSelected(), 0));
}

// --- CKBookItemDlg ----------------------------------------------------------------

CKBookItemDlg::CKBookItemDlg(int mode, const std::string& office, const std::string& oldNumber, wxWindow* parent)
    : CVyItemDlg(IDD_KBOOK_ITEM, parent, 128, vy::ToWx(mode == 1 ? "增加卡本" : "修改卡本")),
      m_nMode(mode), m_sOffice(office), m_sOldNumber(oldNumber) {
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&D.代       码：")), 0, wxALIGN_CENTER_VERTICAL);
  auto* code = new wxBoxSizer(wxHORIZONTAL);
  // The office is plain text beside the edit, so only the ledger part of the number can be typed.
  code->Add(new wxStaticText(this, IDC_KBOOK_DEPART, vy::ToWx(office), wxDefaultPosition, wxSize(40, -1),
                             wxALIGN_RIGHT),
            0, wxALIGN_CENTER_VERTICAL);
  m_ledger = new CVyEdit(this, 1065, wxString(), wxDefaultPosition, wxSize(66, -1));
  code->Add(m_ledger);
  grid->Add(code);
  grid->Add(new wxStaticText(this, wxID_ANY, vy::ToWx("&M.名       称：")), 0, wxALIGN_CENTER_VERTICAL);
  m_name = new CVyEdit(this, 1066, wxString(), wxDefaultPosition, wxSize(160, -1));
  grid->Add(m_name);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->Add(new wxButton(this, wxID_OK, vy::ToWx("&S.确认")), 0, wxBOTTOM, 6);
  buttons->Add(new wxButton(this, wxID_CANCEL, vy::ToWx("&x.取消")));
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(grid, 1, wxALL, 12);
  top->Add(buttons, 0, wxALL, 12);
  SetSizerAndFit(top);
}

void CKBookItemDlg::OnInitDialog() {
  CVyItemDlg::OnInitDialog();
  m_ledger->SetInputClass("STRING DIGIT", DlIntParam(7));
  m_name->SetInputClass("MDBSTRING", 30);
  if (m_nMode == 1) {
    m_rec.KNO = CKBookRec::GetNextCode(m_sOffice);
  } else {
    m_rec.Load(m_sOldNumber);
  }
  // The edit shows the ledger part and not the whole number, so it must be split off before
  // TransferDataToWindow. This holds for a proposed number and a loaded one alike.
  m_sLedger = KBookLedger(m_rec.KNO);
  TransferDataToWindow();
  m_ledger->SetFocus();
  m_ledger->SelectAll();
}

bool CKBookItemDlg::TransferDataToWindow() {
  m_ledger->ChangeValue(vy::ToWx(m_sLedger));
  m_name->ChangeValue(vy::ToWx(m_rec.NA));
  return true;
}

bool CKBookItemDlg::TransferDataFromWindow() {
  m_sLedger = m_ledger->CurrentText();
  m_rec.NA = m_name->CurrentText();
  return true;
}

// Works on m_sLedger and m_rec.NA and not on the edits, so TransferDataFromWindow must have run
// before. The full number comes back in a separate variable and enters m_rec only on success;
// until then m_rec.KNO keeps the number the dialog started with.
bool CKBookItemDlg::ValidateData() {
  std::string number;
  const DlCodeRefusal r = StoreKBookItem(m_nMode == 1, m_sOffice, m_sLedger, m_rec.NA, m_sOldNumber, number);
  if (r.ok()) {
    m_rec.KNO = number;
    return true;
  }
  // The edit is set to the ledger text as it stands after the check. Box 1 of the refusal is the
  // name, any other value sends the focus to the ledger.
  m_ledger->ChangeValue(vy::ToWx(m_sLedger));
  vy::ui::Stop(r.message);
  (r.box == 1 ? m_name : m_ledger)->SetFocus();
  return false;
}

void InstallKBookDialog() {
  // Each call builds a new dialog in mode 0. Its result is ignored, because books are stored while
  // it is open.
  SetDlSetupAction(44304, [] {
    CKBookDlg dlg(IDD_KBOOK, 0, nullptr);
    dlg.ShowModal();
  });
}
