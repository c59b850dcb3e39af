#include "forms/wx/TemplateDesign.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "common/AppAccess.h"
#include "common/StrUtil.h"
#include "common/wx/Clipboard.h"
#include "controls/wx/VyBusyWnd.h"
#include "controls/wx/VyEdit.h"
#include "forms/SaveAsText.h"
#include "forms/VyFormTemplate.h"
#include "forms/wx/VyDoc.h"
#include "forms/wx/VyTemplateList.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "platform/ui/Message.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/VyApp.h"
#include "shell/VyDataType.h"
#include <wx/app.h>

using namespace designid;
namespace ui = vy::ui;

namespace {

int M(int command) { return vyid::ToMenuId(command); }

wxString W(const std::string& gbk) { return vy::ToWx(gbk); }

// The book of the sheet's fonts is Chinese; "STRING NOT " + the bytes.
const char* const kTitleClass = "STRING NOT |[]'/\"\\";
const char* const kBlockClass = "STRING NOT |[]'\"";
const char* const kNoteClass = "STRING NOT |[]'";
const char* const kFileClass = "STRING NOT ?*\"<>|";

void RemoveItems(wxMenu* menu, std::initializer_list<int> commands) {
  for (int c : commands)
    if (wxMenuItem* item = menu->FindItem(M(c))) menu->Destroy(item);
}

void InsertDefaults(wxMenu* menu) {
  const size_t at = std::min<size_t>(1, menu->GetMenuItemCount());
  menu->Insert(at, M(ID_SET_DEFAULTS), W("取默认值(De&f)"));
}

wxSpinCtrl* Spin(wxWindow* parent, int id, int lo, int hi, int value) {
  auto* s = new wxSpinCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(90, -1), wxSP_ARROW_KEYS, lo, hi, value);
  s->SetValue(value);
  return s;
}

CVyEdit* Edit(wxWindow* parent, int id, const std::string& text, const char* cls, int limit) {
  auto* e = new CVyEdit(parent, id, wxString(), wxDefaultPosition, wxSize(260, -1));
  e->SetInputClass(cls, limit);
  e->ChangeValue(W(text));
  return e;
}

void AddRow(wxFlexGridSizer* grid, wxWindow* parent, const char* label, wxWindow* control) {
  grid->Add(new wxStaticText(parent, wxID_ANY, W(label)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  grid->Add(control, 0, wxEXPAND | wxALL, 3);
}

wxFlexGridSizer* Grid() {
  auto* g = new wxFlexGridSizer(2, 2, 2);
  g->AddGrowableCol(1);
  return g;
}

void FinishDialog(wxDialog* dlg, wxSizer* body) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(body, 1, wxEXPAND | wxALL, 6);
  top->Add(dlg->CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
  dlg->SetSizerAndFit(top);
}

// A refused input: its message, the focus on its control.
bool Refuse(wxWindow* dlg, const VyCheckFault& f) {
  if (f.ok()) return true;
  ui::MessageBox(f.message);
  if (wxWindow* w = dlg->FindWindow(f.focus)) w->SetFocus();
  return false;
}

void SelectRows(wxListCtrl* list, long first, long count) {
  const int both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
  for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, both);
  for (long i = first; i >= 0 && i < first + count && i < list->GetItemCount(); ++i) {
    list->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->EnsureVisible(i);
  }
  if (first >= 0 && first < list->GetItemCount()) list->SetItemState(first, both, both);
}

int SelectedCount(const CVyListCtrl* list) { return list->GetSelectedItemCount(); }

const std::vector<std::string> kColumnTitles = {"栏序",     "栏名称",     "栏公式",     "栏类型",
                                                "值类型",   "对齐方式",   "显示宽度",   "编辑宽度",
                                                "至少小数位", "至多小数位", "放缩因子", "合计栏"};

}  // namespace

// --- Column list -----------------------------------------------------------------

CVyColumnList::CVyColumnList(wxWindow* parent, CVyPublicSheet* sheet)
    : CVyListCtrl(parent, IDC_COLUMN_LIST, wxDefaultPosition, wxSize(620, 300), wxLC_REPORT | wxLC_HRULES | wxLC_VRULES),
      m_pSheet(sheet) {
  InitList();
  EnableCheckBoxes(true);
  InsertColumns(std::vector<int>(kColumnTitles.size(), 70), kColumnTitles);
  Bind(wxEVT_LIST_ITEM_CHECKED, &CVyColumnList::HandleCheck, this);
  Bind(wxEVT_LIST_ITEM_UNCHECKED, &CVyColumnList::HandleCheck, this);
  for (int id : {ID_SET_DEFAULTS, M(ID_SET_DEFAULTS)}) Bind(wxEVT_MENU, [this](wxCommandEvent&) { SetDefaults(); }, id);
}

void CVyColumnList::Fill(long select) {
  m_bFilling = true;
  CVyFormDef& def = m_pSheet->Work();
  DeleteAllItems();
  for (size_t i = 0; i < def.m_Formulas.size(); ++i) {
    CVyFormFormula& f = def.m_Formulas[i];
    const int code = f.nType % 100;
    if (code != 0) {
      const int v = m_pSheet->Doc().GetColumnVisibility(def, int(i));
      if (v == 1) f.nType = code + 100;
      if (v == 0) f.nType = code;
    }
    const long item = AppendItem(ColumnRowTexts(f, int(i) + 1, true));
    SetItemCheck(item, f.nType >= 100);
  }
  m_bFilling = false;
  if (select >= GetItemCount()) select = GetItemCount() - 1;
  if (select >= 0) SelectRows(this, select, 1);
}

void CVyColumnList::HandleCheck(wxListEvent& e) {
  if (m_bFilling) return;
  CVyFormDef& def = m_pSheet->Work();
  const long i = e.GetIndex();
  if (i < 0 || i >= long(def.m_Formulas.size())) return;
  CVyFormFormula& f = def.m_Formulas[size_t(i)];
  const bool checked = IsItemChecked(i);
  if (!ColumnCheckAllowed(f, m_pSheet->Doc().GetColumnVisibility(def, int(i)))) {
    m_bFilling = true;
    CheckItem(i, f.nType >= 100);
    m_bFilling = false;
    wxBell();
    return;
  }
  f.nType = f.nType % 100 + (checked ? 100 : 0);
}

void CVyColumnList::PrepareContextMenu(wxMenu* menu) {
  if (!menu) return;
  RemoveItems(menu, {ID_ITEM_OPEN, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL, ID_ITEM_INVERT});
  InsertDefaults(menu);
}

bool CVyColumnList::AllowCommand(int command) {
  switch (command) {
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE: return false;
    case ID_ITEM_DELETE: {
      const long i = GetFirstSelected();
      const auto& fs = m_pSheet->Work().m_Formulas;
      return SelectedCount(this) == 1 && i >= 0 && i < long(fs.size()) && fs[size_t(i)].nType % 100 == 0;
    }
    case ID_ITEM_MODIFY: return SelectedCount(this) == 1;
    default: return true;
  }
}

bool CVyColumnList::IsCommandEnabled(int command) {
  if (command == ID_ITEM_MODIFY || command == ID_ITEM_DELETE || command == ID_EDIT_CUT || command == ID_EDIT_COPY ||
      command == ID_EDIT_PASTE)
    return AllowCommand(command);
  return command == ID_SET_DEFAULTS || CVyListCtrl::IsCommandEnabled(command);
}

void CVyColumnList::SetDefaults() {
  m_pSheet->Doc().DefineColumns(m_pSheet->Work());
  Fill(0);
}

void CVyColumnList::Edit(bool add) {
  long row = GetFirstSelected();
  if (row < 0) row = 0;
  CVyColumnDlg dlg(m_pSheet->Work(), m_pSheet->Doc(), this, int(row), add);
  if (dlg.ShowModal() == wxID_OK) Fill(dlg.m_nNewPosition - 1);
}

void CVyColumnList::OnItemAdd() { Edit(true); }

void CVyColumnList::OnItemModify() {
  if (AllowCommand(ID_ITEM_MODIFY)) Edit(false);
}

void CVyColumnList::OnItemDelete() {
  if (!AllowCommand(ID_ITEM_DELETE)) {
    wxBell();
    return;
  }
  const long row = GetFirstSelected();
  auto& fs = m_pSheet->Work().m_Formulas;
  fs.erase(fs.begin() + row);
  Fill(row);
}

// --- Block and note lists --------------------------------------------------------

CVyBlockList::CVyBlockList(wxWindow* parent, CVyPublicSheet* sheet, bool notes)
    : CVyListCtrl(parent, notes ? IDC_NOTE_LIST : IDC_BLOCK_LIST, wxDefaultPosition, wxSize(620, 300),
                  wxLC_REPORT | wxLC_HRULES | wxLC_VRULES),
      m_pSheet(sheet),
      m_bNotes(notes) {
  InitList();
  if (notes)
    InsertColumns({100, 75, 50, 40, 50, 75, 50}, {"字域提示", "显示内容", "头或尾", "行次", "栏位置", "编辑框长度", "套打吗"});
  else
    InsertColumns({250, 100, 100}, {"栏名", "左上角(栏,行)", "右下角(栏,行)"});
  for (int id : {ID_SET_DEFAULTS, M(ID_SET_DEFAULTS)}) Bind(wxEVT_MENU, [this](wxCommandEvent&) { SetDefaults(); }, id);
}

void CVyBlockList::Fill(long select, long count) {
  const CVyFormDef& def = m_pSheet->Work();
  DeleteAllItems();
  if (m_bNotes) {
    for (const CVyFormHeadNote& n : def.m_HeadNotes)
      AppendItem({n.sNote, n.sWords, n.bIsTail ? "表尾" : "表头", vy::Format("%d", n.nRow + 1),
                  vy::Format("%d％", n.nColPecent % 100), vy::Format("%d", n.nColPecent / 100),
                  n.bIsUse ? "套打" : "不套打"});
  } else {
    for (const CVyFormTopWord& b : def.m_TopWords)
      AppendItem({b.sWords, vy::Format("(%d,%d)", b.nCol1, b.nRow1), vy::Format("(%d,%d)", b.nCol2, b.nRow2)});
  }
  if (select >= GetItemCount()) select = GetItemCount() - 1;
  if (select >= 0) SelectRows(this, select, count);
}

int CVyBlockList::GetColumnFormat(int column) const {
  if (m_bNotes) return column >= 3 && column <= 5 ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT;
  return column >= 1 ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT;
}

void CVyBlockList::PrepareContextMenu(wxMenu* menu) {
  if (!menu) return;
  RemoveItems(menu, {ID_ITEM_OPEN, ID_EDIT_CUT});
  InsertDefaults(menu);
}

bool CVyBlockList::AllowCommand(int command) {
  switch (command) {
    case ID_EDIT_CUT: return false;
    case ID_ITEM_MODIFY:
    case ID_ITEM_OPEN: return SelectedCount(this) == 1;
    case ID_ITEM_DELETE: {
      if (SelectedCount(this) != 1) return false;
      const long i = GetFirstSelected();
      return !m_bNotes || !m_pSheet->Work().m_HeadNotes[size_t(i)].bIsSystem;
    }
    default: return true;
  }
}

bool CVyBlockList::IsCommandEnabled(int command) {
  if (command == ID_ITEM_MODIFY || command == ID_ITEM_DELETE || command == ID_EDIT_CUT) return AllowCommand(command);
  if (command == ID_EDIT_COPY) return SelectedCount(this) > 0;
  return command == ID_SET_DEFAULTS || command == ID_EDIT_PASTE || CVyListCtrl::IsCommandEnabled(command);
}

void CVyBlockList::SetDefaults() {
  if (m_bNotes)
    m_pSheet->Doc().DefineNotes(m_pSheet->Work());
  else
    m_pSheet->Doc().DefineTopWords(m_pSheet->Work());
  Fill(0);
}

void CVyBlockList::OnItemAdd() {
  CVyFormDef& def = m_pSheet->Work();
  m_pSheet->ReadPage1();
  if (m_bNotes) {
    CVyNoteDlg dlg(def, m_pSheet->Doc(), this, -1, true);
    if (dlg.ShowModal() == wxID_OK) Fill(long(def.m_HeadNotes.size()) - 1);
    return;
  }
  CVyHeaderBlockDlg dlg(def, this, -1, true);
  if (dlg.m_bCanRun && dlg.ShowModal() == wxID_OK) Fill(long(def.m_TopWords.size()) - 1);
}

void CVyBlockList::OnItemModify() {
  if (!AllowCommand(ID_ITEM_MODIFY)) return;
  const long row = GetFirstSelected();
  CVyFormDef& def = m_pSheet->Work();
  m_pSheet->ReadPage1();
  if (m_bNotes) {
    CVyNoteDlg dlg(def, m_pSheet->Doc(), this, int(row), false);
    if (dlg.ShowModal() == wxID_OK) Fill(row);
    return;
  }
  CVyHeaderBlockDlg dlg(def, this, int(row), false);
  if (dlg.ShowModal() == wxID_OK) Fill(row);
}

void CVyBlockList::OnItemDelete() {
  if (!AllowCommand(ID_ITEM_DELETE)) {
    wxBell();
    return;
  }
  const long row = GetFirstSelected();
  CVyFormDef& def = m_pSheet->Work();
  if (m_bNotes)
    def.m_HeadNotes.erase(def.m_HeadNotes.begin() + row);
  else
    def.m_TopWords.erase(def.m_TopWords.begin() + row);
  Fill(row);
}

void CVyBlockList::OnEditCopy() {
  std::vector<long> items;
  GetSelectedItems(items);
  const std::vector<int> rows(items.begin(), items.end());
  const CVyFormDef& def = m_pSheet->Work();
  PutClipboardText(m_bNotes ? NotesToText(def, rows) : BlocksToText(def, rows),
                   m_bNotes ? kNoteClipFormat : kBlockClipFormat, this);
}

void CVyBlockList::OnEditPaste() {
  std::string text;
  if (!GetClipboardText(text, m_bNotes ? kNoteClipFormat : kBlockClipFormat, this)) return;
  CVyFormDef& def = m_pSheet->Work();
  const long first = long(m_bNotes ? def.m_HeadNotes.size() : def.m_TopWords.size());
  const int added = m_bNotes ? PasteNotes(def, text) : PasteBlocks(def, text);
  if (added) Fill(first, added);
}

// --- The sheet -------------------------------------------------------------------

CVyPublicSheet::CVyPublicSheet(CVyDoc& doc, wxWindow* parent, int firstPage) : m_doc(doc) {
  Create(parent, wxID_ANY, W("文档属性"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  SetExtraStyle(GetExtraStyle() | wxDIALOG_EX_CONTEXTHELP);
  LoadWorkingDefinition(doc, m_work);
  CreateButtons(wxOK | wxCANCEL);
  wxBookCtrlBase* book = GetBookCtrl();

  auto* p1 = new wxPanel(book, IDD_PUBLIC_PAGE1);
  auto* g = Grid();
  m_pTitle = Edit(p1, IDC_TITLE, m_work.m_sTitle, kTitleClass, int(TitleLimit(m_work.bPageSum)));
  AddRow(g, p1, "标题名称", m_pTitle);
  m_pKind = new wxTextCtrl(p1, IDC_KIND, wxString::Format("%d", m_work.nFlag), wxDefaultPosition, wxDefaultSize,
                           wxTE_READONLY);
  AddRow(g, p1, "模 板 号", m_pKind);
  m_pForm = new wxTextCtrl(p1, IDC_FORM, wxString::Format("%d", m_work.nForm));
  const CVyFormTemplate* tpl = FindDocTemplate(doc.m_nModuleIndex, doc.m_nDocKind);
  m_pForm->Enable(tpl && tpl->m_bExtendable);
  AddRow(g, p1, "序    号", m_pForm);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_pTopNum = new wxTextCtrl(p1, IDC_TOPNUM, wxString::Format("%d", m_work.nTopNum));
  m_pTopSpin = new wxSpinButton(p1, IDC_TOPNUM_SPIN);
  m_pTopSpin->SetRange(1, 10);
  m_pTopSpin->SetValue(std::clamp(m_work.nTopNum, 1, 10));
  m_pTopSpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) { m_pTopNum->ChangeValue(wxString::Format("%d", e.GetPosition())); });
  row->Add(m_pTopNum, 1);
  row->Add(m_pTopSpin);
  g->Add(new wxStaticText(p1, wxID_ANY, W("栏头行数")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  g->Add(row, 0, wxEXPAND | wxALL, 3);
  m_pPageSum = new wxCheckBox(p1, IDC_PAGESUM, W("打印输出时单页求和"));
  m_pPageSum->SetValue(m_work.bPageSum);
  // The stored title carries a tab for the page sum: one byte less.
  m_pPageSum->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    const int limit = int(TitleLimit(m_pPageSum->GetValue()));
    const std::string title = m_pTitle->CurrentText();
    if (title.size() > size_t(limit)) m_pTitle->ChangeValue(W(vy::GbkLeft(title, size_t(limit))));
    m_pTitle->SetInputClass(kTitleClass, limit);
  });
  g->Add(new wxStaticText(p1, wxID_ANY, wxString()));
  g->Add(m_pPageSum, 0, wxALL, 3);
  p1->SetSizer(g);
  book->AddPage(p1, W("综合设置"));

  auto page = [&](int id, const char* caption, wxWindow*& list, auto make) {
    auto* p = new wxPanel(book, id);
    list = make(p);
    auto* s = new wxBoxSizer(wxVERTICAL);
    s->Add(list, 1, wxEXPAND | wxALL, 4);
    p->SetSizer(s);
    book->AddPage(p, W(caption));
  };
  wxWindow* w = nullptr;
  page(IDD_PUBLIC_PAGE2, "栏 属 性  ", w, [this](wxWindow* p) { return m_pColumns = new CVyColumnList(p, this); });
  page(IDD_PUBLIC_PAGE3, "栏头属性", w, [this](wxWindow* p) { return m_pBlocks = new CVyBlockList(p, this, false); });
  page(IDD_PUBLIC_PAGE4, "表头表尾属性", w, [this](wxWindow* p) { return m_pNotes = new CVyBlockList(p, this, true); });
  m_pColumns->Fill();
  m_pBlocks->Fill();
  m_pNotes->Fill();

  book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, [this](wxBookCtrlEvent& e) {
    if (e.GetOldSelection() == 0) ReadPage1();
    e.Skip();
  });
  book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
    if (e.GetSelection() == 0) ShowPage1();
    e.Skip();
  });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  LayoutDialog();
  if (firstPage > 0 && size_t(firstPage) < book->GetPageCount()) book->SetSelection(size_t(firstPage));
  ShowPage1();
}

void CVyPublicSheet::ShowPage1() {
  m_pTopSpin->SetRange(HighestHeaderRow(m_work), 10);
  m_pTopSpin->SetValue(std::clamp(m_work.nTopNum, HighestHeaderRow(m_work), 10));
  m_pTopNum->ChangeValue(wxString::Format("%d", m_work.nTopNum));
}

void CVyPublicSheet::ReadPage1() {
  m_work.m_sTitle = vy::TrimRight(m_pTitle->CurrentText());
  m_work.bPageSum = m_pPageSum->GetValue();
  m_work.nForm = StrToInt(vy::FromWx(m_pForm->GetValue()));
  const int top = StrToInt(vy::FromWx(m_pTopNum->GetValue()));
  if (top >= m_pTopSpin->GetMin() && top <= m_pTopSpin->GetMax()) m_work.nTopNum = top;
}

void CVyPublicSheet::OnOK() {
  ReadPage1();
  if (m_work.m_sTitle.empty()) {
    ui::MessageBox("标题名称不能为空，返回修改。");
    return;
  }
  const int top = StrToInt(vy::FromWx(m_pTopNum->GetValue()));
  if (top < m_pTopSpin->GetMin() || top > m_pTopSpin->GetMax()) {
    ui::MessageBox("栏头行数不合适，返回修改。");
    return;
  }
  int bad = -1;
  const VyBlockFault fault = CheckHeaderBlocks(m_work, ShownColumnCount(m_work), &bad);
  if (fault != VyBlockFault::None &&
      ui::MessageBox(HeaderBlockQuestion(m_work, fault, bad), ui::Buttons::YesNo, ui::Icon::Question) !=
          ui::Answer::Yes)
    return;
  const int from = m_doc.m_Entry.nForm;
  if (m_work.nForm != from) {
    CVyFormEntry entry;
    const bool known = ::FindForm(m_doc.m_nModuleIndex, &entry, m_doc.m_nDocKind, m_work.nForm) != nullptr;
    if (TemplateNumberInUse(m_doc, m_work.nForm, known)) {
      ui::MessageBox("文档模板的序号已被使用，返回修改！", ui::Buttons::Ok, ui::Icon::Stop);
      m_pForm->SetFocus();
      return;
    }
  }
  const bool titled = m_work.m_sTitle != m_doc.m_FormDef.m_sTitle;
  const bool changed = !(m_work == m_doc.m_FormDef) || m_work.nForm != from;
  if (changed) {
    if (!SaveWorkingDefinition(m_doc, m_work, GetLocalDb())) return;
    // The views show the stored template at once, whichever view is open
    // (a document opened only for its design has none and ends next).
    if (!m_doc.GetViewsVector().empty()) {
      RebuildDocumentForm(m_doc, m_work.nForm);
      m_doc.UpdateAllViews();
    }
  }
  if (m_work.nForm != from || titled) {
    if (CVyDataType* module = GetModule(m_doc.m_nModuleIndex))
      if (auto* list = dynamic_cast<CVyTemplateList*>(module->GetPage())) {
        list->Refill();
        list->SelectRow(::GetFormIndex(m_doc.m_nModuleIndex, m_doc.m_nDocKind, m_work.nForm));
      }
  }
  EndModal(wxID_OK);
}

bool RunPublicSheet(CVyDoc& doc, wxWindow* parent) {
  CVyPublicSheet sheet(doc, parent ? parent : wxTheApp->GetTopWindow());
  return sheet.ShowModal() == wxID_OK;
}

// --- Column dialog ---------------------------------------------------------------

CVyColumnDlg::CVyColumnDlg(CVyFormDef& def, CVyDocData& doc, wxWindow* parent, int index, bool add)
    : CVyItemDlg(IDD_COLUMN, parent, 128, W("栏属性修改")), m_def(def), m_nIndex(index), m_bAdd(add) {
  CVyFormDef defaults = def;
  doc.DefineColumns(defaults);
  m_ranges = ColumnRangesOf(def, defaults, index, add);
  const bool known = index >= 0 && index < int(def.m_Formulas.size());
  const VyColumnInput in = add || !known ? NewColumnInput(std::max(1, index + 1))
                                         : ColumnInputOf(def.m_Formulas[size_t(index)], index + 1);
  auto* g = Grid();
  m_pPosition = Spin(this, 1010, 1, m_ranges.positionMax, in.position);
  AddRow(g, this, "栏  序", m_pPosition);
  m_pKind = new wxChoice(this, 1019);
  if (m_ranges.fixed) {
    m_pKind->Append(W("固定栏"));
  } else {
    m_pKind->Append(W("公式栏"));
    m_pKind->Append(W("运算栏"));
  }
  m_pKind->SetSelection(std::clamp(in.kindChoice, 0, int(m_pKind->GetCount()) - 1));
  AddRow(g, this, "栏类型", m_pKind);
  m_pTitle = Edit(this, 1014, in.title, "MDBSTRING", 50);
  AddRow(g, this, "栏名称", m_pTitle);
  m_pFormula = Edit(this, 1018, in.formula, "MDBSTRING", 180);
  AddRow(g, this, "栏公式", m_pFormula);
  auto* types = new wxBoxSizer(wxHORIZONTAL);
  m_pNumber = new wxRadioButton(this, 1012, W("数值"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_pText = new wxRadioButton(this, 1013, W("文字"));
  (in.number ? m_pNumber : m_pText)->SetValue(true);
  types->Add(m_pNumber);
  types->Add(m_pText);
  g->Add(new wxStaticText(this, wxID_ANY, W("值类型")), 0, wxALL, 3);
  g->Add(types, 0, wxALL, 3);
  auto* aligns = new wxBoxSizer(wxHORIZONTAL);
  m_pLeft = new wxRadioButton(this, 1015, W("居左"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_pMid = new wxRadioButton(this, 1016, W("居中"));
  m_pRight = new wxRadioButton(this, 1017, W("居右"));
  (in.align == 0 ? m_pLeft : in.align == 1 ? m_pMid : m_pRight)->SetValue(true);
  for (auto* r : {m_pLeft, m_pMid, m_pRight}) aligns->Add(r);
  g->Add(new wxStaticText(this, wxID_ANY, W("对齐方式")), 0, wxALL, 3);
  g->Add(aligns, 0, wxALL, 3);
  m_pScale = new wxChoice(this, 1028);
  for (int e = -6; e <= 6; ++e) m_pScale->Append(W(ScaleLabel(e)));
  m_pScale->SetSelection(in.scaleChoice);
  AddRow(g, this, "数值放缩因子", m_pScale);
  m_pTotal = new wxChoice(this, 1030);
  for (int t = 0; t < 3; ++t) m_pTotal->Append(W(TotalLabel(t, false)));
  m_pTotal->SetSelection(std::clamp(in.total, 0, 2));
  AddRow(g, this, "栏合计", m_pTotal);
  m_pWidth = Spin(this, 1020, 1, m_ranges.widthMax, in.width);
  AddRow(g, this, "显示宽度", m_pWidth);
  m_pEdit = Spin(this, 1022, 1, m_ranges.editMax, in.editWidth);
  AddRow(g, this, "编辑框宽度", m_pEdit);
  m_pLess = Spin(this, 1024, 0, 4, in.less);
  AddRow(g, this, "至少保留", m_pLess);
  m_pMore = Spin(this, 1026, 0, 4, in.more);
  AddRow(g, this, "最多保留", m_pMore);
  FinishDialog(this, g);

  if (m_ranges.fixed) {
    m_pFormula->Disable();
    m_pKind->Disable();
    m_pNumber->Disable();
    m_pText->Disable();
  }
  m_pNumber->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { TypeChanged(false); });
  m_pText->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { TypeChanged(true); });
  m_pLess->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    m_pMore->SetRange(m_pLess->GetValue(), 4);
    if (m_pMore->GetValue() < m_pLess->GetValue()) m_pMore->SetValue(m_pLess->GetValue());
    e.Skip();
  });
  m_pMore->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    m_pLess->SetRange(0, m_pMore->GetValue());
    e.Skip();
  });
  if (!in.number) TypeChanged(true);
}

void CVyColumnDlg::TypeChanged(bool toText) {
  for (wxWindow* w : std::initializer_list<wxWindow*>{m_pLess, m_pMore, m_pScale, m_pTotal}) w->Enable(!toText);
  if (!toText) m_pTotal->SetSelection(0);
}

bool CVyColumnDlg::ValidateData() {
  VyColumnInput in;
  in.position = m_pPosition->GetValue();
  in.kindChoice = m_pKind->GetSelection();
  in.title = m_pTitle->CurrentText();
  in.formula = m_pFormula->CurrentText();
  in.number = m_pNumber->GetValue();
  in.align = m_pLeft->GetValue() ? 0 : m_pMid->GetValue() ? 1 : 2;
  in.scaleChoice = m_pScale->GetSelection();
  in.total = std::max(0, m_pTotal->GetSelection());
  in.width = m_pWidth->GetValue();
  in.editWidth = m_pEdit->GetValue();
  in.less = m_pLess->GetValue();
  in.more = m_pMore->GetValue();
  if (!Refuse(this, ApplyColumnInput(m_def, m_nIndex, m_bAdd, in, m_ranges))) return false;
  m_nNewPosition = std::min(in.position, int(m_def.m_Formulas.size()));
  return true;
}

// --- Header block dialog ---------------------------------------------------------

CVyHeaderBlockDlg::CVyHeaderBlockDlg(CVyFormDef& def, wxWindow* parent, int index, bool add)
    : CVyItemDlg(IDD_BLOCK, parent, 128, W("修改栏名、栏头单元块坐标")),
      m_def(def),
      m_nIndex(index),
      m_bAdd(add),
      m_nShown(ShownColumnCount(def)) {
  CVyFormTopWord b;
  if (add) {
    int col = 0, row = 0;
    if (!FirstFreeCell(def, m_nShown, &col, &row)) {
      ui::MessageBox("栏头单元块已被定义完毕！");
      m_bCanRun = false;
    }
    b = CVyFormTopWord(col, row, col, row, "");
  } else if (index >= 0 && index < int(def.m_TopWords.size())) {
    b = def.m_TopWords[size_t(index)];
  }
  auto* g = Grid();
  m_pName = Edit(this, 1028, b.sWords, kBlockClass, 50);
  AddRow(g, this, "栏名称", m_pName);
  // The spins admit any number; OK tells what is out of range.
  m_pCol1 = Spin(this, 1029, 0, 999, b.nCol1);
  AddRow(g, this, "左上角 栏", m_pCol1);
  m_pRow1 = Spin(this, 1031, 0, 999, b.nRow1);
  AddRow(g, this, "左上角 行", m_pRow1);
  m_pCol2 = Spin(this, 1033, 0, 999, b.nCol2);
  AddRow(g, this, "右下角 栏", m_pCol2);
  m_pRow2 = Spin(this, 1035, 0, 999, b.nRow2);
  AddRow(g, this, "右下角 行", m_pRow2);
  if (def.nTopNum == 1) {
    m_pRow1->Disable();
    m_pRow2->Disable();
  }
  FinishDialog(this, g);
}

bool CVyHeaderBlockDlg::ValidateData() {
  const CVyFormTopWord b(m_pCol1->GetValue(), m_pRow1->GetValue(), m_pCol2->GetValue(), m_pRow2->GetValue(),
                         m_pName->CurrentText());
  bool unchanged = false;
  if (!Refuse(this, CheckHeaderBlockInput(m_def, m_nShown, m_nIndex, m_bAdd, b, &unchanged))) return false;
  if (unchanged) {
    EndDialogWith(wxID_CANCEL);
    return false;
  }
  CVyFormTopWord stored = b;
  stored.sWords = vy::TrimRight(b.sWords);
  if (m_bAdd)
    m_def.m_TopWords.push_back(stored);
  else
    m_def.m_TopWords[size_t(m_nIndex)] = stored;
  return true;
}

// --- Note dialog -----------------------------------------------------------------

CVyNoteDlg::CVyNoteDlg(CVyFormDef& def, CVyDocData& doc, wxWindow* parent, int index, bool add)
    : CVyItemDlg(IDD_NOTE, parent, 128, W("表头表尾属性修改")), m_def(def), m_nIndex(index), m_bAdd(add) {
  CVyFormDef defaults = def;
  doc.DefineNotes(defaults);
  m_ranges = NoteRangesOf(def, defaults, index, add);
  VyNoteInput in;
  if (!add && index >= 0 && index < int(def.m_HeadNotes.size())) in = NoteInputOf(def.m_HeadNotes[size_t(index)]);
  auto* g = Grid();
  m_pNote = Edit(this, 1047, in.note, kNoteClass, int(kNotePromptMax));
  AddRow(g, this, "字域提示", m_pNote);
  m_pWords = Edit(this, 1048, in.words, kNoteClass, int(kNoteWordsMax));
  AddRow(g, this, "显示内容", m_pWords);
  m_pRow = Spin(this, 1039, 0, 99, in.row);
  AddRow(g, this, "显示行次", m_pRow);
  auto* parts = new wxBoxSizer(wxHORIZONTAL);
  m_pHead = new wxRadioButton(this, 1037, W("表头"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_pTail = new wxRadioButton(this, 1038, W("表尾"));
  (in.tail ? m_pTail : m_pHead)->SetValue(true);
  parts->Add(m_pHead);
  parts->Add(m_pTail);
  g->Add(new wxStaticText(this, wxID_ANY, wxString()));
  g->Add(parts, 0, wxALL, 3);
  m_pPercent = Spin(this, 1041, 0, 999, in.percent);
  AddRow(g, this, "栏位置在表宽的 %处", m_pPercent);
  auto* uses = new wxBoxSizer(wxHORIZONTAL);
  m_pUse = new wxRadioButton(this, 1043, W("套打"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_pNoUse = new wxRadioButton(this, 1044, W("不套打"));
  (in.use ? m_pUse : m_pNoUse)->SetValue(true);
  uses->Add(m_pUse);
  uses->Add(m_pNoUse);
  g->Add(new wxStaticText(this, wxID_ANY, wxString()));
  g->Add(uses, 0, wxALL, 3);
  m_pLength = Spin(this, 1045, 0, 99, in.editLength);
  AddRow(g, this, "编辑框的长度为 个字符", m_pLength);
  m_pLength->Enable(m_ranges.editLength);
  if (m_ranges.system) {
    m_pNote->Disable();
    m_pWords->Disable();
  }
  FinishDialog(this, g);
}

bool CVyNoteDlg::ValidateData() {
  VyNoteInput in;
  in.note = m_pNote->CurrentText();
  in.words = m_pWords->CurrentText();
  in.row = m_pRow->GetValue();
  in.percent = m_pPercent->GetValue();
  in.editLength = m_pLength->GetValue();
  in.tail = m_pTail->GetValue();
  in.use = m_pUse->GetValue();
  return Refuse(this, ApplyNoteInput(m_def, m_nIndex, m_bAdd, in, m_ranges));
}

// --- Installation ----------------------------------------------------------------

void InstallTemplateDesign() {
  SetDocPropertySheet([](CVyDoc& doc) { RunPublicSheet(doc); });
  SetSaveAsTextSheet([](CVyDoc& doc) { RunSaveAsText(doc); });
}
