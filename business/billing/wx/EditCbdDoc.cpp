/*
 * Joins the meter-reading sheet held in the document's m_sheet to a grid view and to the main
 * window's info box. The document fetches rows through two dialogs and, after a save that stored
 * something, refreshes the status bar and the info box. The view asks the sheet which cells are
 * readings, and from that decides editing, colour and the next cell for Enter and Right. Columns
 * are found by code rather than position, because the form definition decides which are shown.
 * Entering a cell lists its customer in the info box.
 */
#include "business/billing/wx/EditCbdDoc.h"

#include <wx/menu.h>
#include <wx/statusbr.h>

#include <memory>

#include "business/billing/BillingUi.h"
#include "business/billing/wx/BookDlgs.h"
#include "business/model/wx/DlDataType.h"
#include "common/AppAccess.h"
#include "controls/wx/VyBusyWnd.h"
#include "forms/wx/FormChildFrm.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/wx/VyMainFrm.h"
#include "shell/wx/VyTemplateBox.h"

wxIMPLEMENT_DYNAMIC_CLASS(CEditCbdDoc, CVyDoc);
wxIMPLEMENT_DYNAMIC_CLASS(CEditCbdView, CForthView);

namespace bill = vy::billing;

namespace {

wxWindow* MainWindow() { return static_cast<wxWindow*>(GetMainWindowHandle()); }

COutBox* InfoBox() {
  auto* main = dynamic_cast<CVyMainFrm*>(MainWindow());
  return main ? main->GetOutBox() : nullptr;
}

}  // namespace

// Null when the main window is not a CVyMainFrm or has no box, so callers test the result before
// use.
wxListBox* GetInfoList() {
  COutBox* box = InfoBox();
  return box ? box->GetList() : nullptr;
}

// --- CEditCbdDoc -------------------------------------------------------------------

bool CEditCbdDoc::FetchRows(bool fetch) {
  (void)fetch;
  // The sheet keeps the callback after this method returns, so the window's holder is shared with
  // it. A shared pointer is used because std::function needs a copyable lambda and a unique_ptr is
  // not copyable.
  auto busy = std::make_shared<std::unique_ptr<CVyBusyWnd>>();
  m_sheet.m_onBusy = [busy](bool show) {
    // A second show keeps the window already open, and one hide closes it however many shows came
    // before.
    if (show && !*busy) *busy = std::make_unique<CVyBusyWnd>();
    if (!show) busy->reset();
  };
  return m_sheet.FetchRows(
      [](BookListState& state) {
        CBookListDlg dlg(state, MainWindow());
        return dlg.ShowModal() == wxID_OK;
      },
      [](BookEntryValues& values) {
        CBookEntryDlg dlg(values, MainWindow());
        return dlg.ShowModal() == wxID_OK;
      });
}

bool CEditCbdDoc::CheckBeforeSave(std::string& prompt) {
  prompt.clear();
  UpdateReadOnly();
  return HasViewEdits();
}

bool CEditCbdDoc::SaveData(bool saveAs) {
  if (!TReadingSheetDoc<CVyDoc>::SaveData(saveAs)) return false;
  // A save can succeed without storing anything; then the saved message is not shown.
  if (!m_sheet.m_bStored) return true;
  for (wxView* v : GetViewsVector()) {
    if (auto* frame = dynamic_cast<CFormChildFrm*>(v->GetFrame()))
      if (wxStatusBar* bar = frame->GetFrameStatusBar()) bar->SetStatusText(vy::ToWx("已保存"), 0);
    // The customer lines are built again from the rows as they stand after the save.
    if (auto* view = dynamic_cast<CEditCbdView*>(v)) view->ShowCustomerInfo(view->m_cur.row);
  }
  return true;
}

bool CEditCbdDoc::OnCloseDocument() {
  // The box belongs to the main window and would otherwise stay open after the sheet is closed.
  if (COutBox* box = InfoBox(); box && box->IsBarShown()) box->ShowBar(false);
  return TReadingSheetDoc<CVyDoc>::OnCloseDocument();
}

// --- CEditCbdView --------------------------------------------------------------------

CEditCbdDoc* CEditCbdView::GetSheetDoc() const { return wxDynamicCast(GetDocument(), CEditCbdDoc); }

CReadingSheet* CEditCbdView::GetSheet() const {
  CEditCbdDoc* doc = GetSheetDoc();
  return doc ? &doc->m_sheet : nullptr;
}

// Maps a shown column to its definition through m_ShowIndex and keeps the last two digits of the
// type, so 1214 gives 14. A column out of range gives 0.
int CEditCbdView::CodeAt(int col) const {
  CEditCbdDoc* doc = GetSheetDoc();
  if (!doc || col < 0 || col >= doc->m_nShowCount) return 0;
  return doc->m_FormDef.m_Formulas[size_t(doc->m_ShowIndex[size_t(col)])].nType % 100;
}

void CEditCbdView::InitLayout() {
  CForthView::InitLayout();
  // Cleared first, because ShowCustomerInfo returns without touching the list when there is no
  // such row.
  if (wxListBox* list = GetInfoList()) list->Clear();
  m_nFormFootRows = 1;
  if (CEditCbdDoc* doc = GetSheetDoc()) {
    const int col = doc->FindColumn(cbd::EndCode(0));
    // The cursor starts on the first end-reading column if that is shown; the anchor moves along
    // so that both mark the same cell.
    if (col >= 0 && m_cur.area == "TEXT") m_cur.col = col, m_anchor = m_cur;
  }
  // The cell the sheet opens on is entered without a move: its customer is
  // shown as a moved-to one is.
  if (m_cur.area == "TEXT") ShowCustomerInfo(m_cur.row);
}

void CEditCbdView::GetCellText(int row, int col, const std::string& area, std::string& text, std::string& type,
                               int& width, int& decimals) {
  CForthView::GetCellText(row, col, area, text, type, width, decimals);
  if (area != "TEXT") return;
  switch (CodeAt(col)) {
    // These codes are shown as numbers of width 7 with 3 decimals, whatever the base class took
    // from the form.
    case 11: case 12: case 14: case 15: case 17: case 18:
      type = "NUMBER", width = 7, decimals = 3;
      break;
    default: break;
  }
}

bool CEditCbdView::CanEditCell(int row, int col, const std::string& area) {
  CEditCbdDoc* doc = GetSheetDoc();
  return area == "TEXT" && doc && !doc->m_bReadOnly && doc->m_sheet.IsReadingCell(row, col);
}

void CEditCbdView::OnLeaveCell(const std::string& text, int row, int col, const std::string& area) {
  CForthView::OnLeaveCell(text, row, col, area);
  // Redrawn after the base class has handled the text left in the cell, so the foot is drawn from
  // the sheet's state after the edit.
  RedrawFormFoot();
}

void CEditCbdView::OnEnterCell(int row, int col, const std::string& area) {
  CForthView::OnEnterCell(row, col, area);
  if (area == "TEXT") ShowCustomerInfo(row);
}

void CEditCbdView::ShowCustomerInfo(int row) {
  CEditCbdDoc* doc = GetSheetDoc();
  wxListBox* list = GetInfoList();
  // A row out of range leaves the previous customer's lines in place.
  if (!doc || !list || row < 0 || row >= doc->GetRowCount()) return;
  list->Clear();
  const auto& cells = doc->m_Rows[size_t(row)];
  auto cell = [&](int code) {
    const int p = doc->FindColumn(code);
    return p >= 0 && p < int(cells.size()) ? cells[size_t(p)] : std::string();
  };
  auto add = [list](const std::string& line) { list->Append(vy::ToWx(line)); };
  if (doc->FindColumn(cbd::kHo) >= 0) add("户号：" + cell(cbd::kHo));
  const bool name = doc->FindColumn(cbd::kName) >= 0;
  // Without a name column the name is taken from the row's last cell, which DrawCustomCell also
  // relies on.
  add("户名：" + (name ? cell(cbd::kName) : cells.empty() ? std::string() : cells.back()));
  if (doc->FindColumn(cbd::kAddress) >= 0) add("地址：" + cell(cbd::kAddress));
  add(vy::Format("表数：%d 只", doc->m_sheet.MeterCount(row)));
}

void CEditCbdView::GetNoteValue(CVyFormHeadNote& note) {
  if (note.bIsSystem) return;
  if (CReadingSheet* s = GetSheet()) {
    const std::string value = s->NoteValue(note.sNote);
    // An empty value means the sheet has nothing for this note, and its own words stay.
    if (!value.empty()) note.sWords = value;
  }
}

// Column comes before row here, the reverse of IsReadingCell. Cells that are not readings are
// blue; readings keep the base colour, even when the document is read-only.
wxColour CEditCbdView::GetCellColor(int col, int row, const std::string& area) {
  if (area != "TEXT") return CForthView::GetCellColor(col, row, area);
  CReadingSheet* s = GetSheet();
  if (s && s->IsReadingCell(row, col)) return CForthView::GetCellColor(col, row, area);
  return wxColour(0, 0, 255);
}

bool CEditCbdView::DrawCustomCell(wxDC& dc, int row, int col, const std::string& area) {
  CEditCbdDoc* doc = GetSheetDoc();
  if (area != "TEXT" || !doc) return false;
  // Returns true with nothing drawn, so a cell outside the data stays blank.
  if (row < 0 || row >= doc->GetRowCount() || col < 0 || col >= doc->m_nShowCount) return true;
  const auto& cells = doc->m_Rows[size_t(row)];
  std::string text = col < int(cells.size()) ? cells[size_t(col)] : std::string();
  // With no name column, the customer number's column shows the name from the extra last cell.
  // With 8 shown columns and 9 cells, that is cells[8].
  if (CodeAt(col) == cbd::kHo && doc->FindColumn(cbd::kName) < 0 && int(cells.size()) > doc->m_nShowCount)
    text = cells.back();
  DrawAreaNoteText(row, col, dc, text, doc->m_ColAlign[size_t(doc->m_ShowIndex[size_t(col)])], "TEXT", 0);
  return true;
}

void CEditCbdView::AddContextCommands(wxMenu* menu) {
  size_t at = 0;
  menu->FindChildItem(vyid::ToMenuId(ID_EDIT_CUT), &at);
  // The position advances with each insert, so the items keep this order and end up ahead of Cut.
  menu->Insert(at++, vyid::ToMenuId(ID_PREVIOUS_BOOK), vy::ToWx("上一本\tCtrl+PaUp"));
  menu->Insert(at++, vyid::ToMenuId(ID_NEXT_BOOK), vy::ToWx("下一本\tCtrl+PaDn"));
  menu->InsertSeparator(at++);
  menu->Insert(at++, vyid::ToMenuId(ID_CHECK_READINGS), vy::ToWx("数据合理性检查"));
  menu->Insert(at++, vyid::ToMenuId(ID_COMPARE_LAST_MONTH), vy::ToWx("与上月用电量比较"));
  menu->InsertSeparator(at++);
}

bool CEditCbdView::UpdateContextCommands(int command) {
  if (command == ID_PREVIOUS_BOOK || command == ID_NEXT_BOOK) {
    CReadingSheet* s = GetSheet();
    // Stepping between books is open only when the sheet holds several.
    return s && s->m_bSeveral;
  }
  return true;
}

bool CEditCbdView::IsCommandEnabled(int command) {
  switch (command) {
    case ID_PREVIOUS_BOOK:
    case ID_NEXT_BOOK: return UpdateContextCommands(command);
    case ID_CHECK_READINGS:
    case ID_COMPARE_LAST_MONTH: return true;
    default: return CForthView::IsCommandEnabled(command);
  }
}

bool CEditCbdView::RunCommand(int command) {
  switch (command) {
    case ID_PREVIOUS_BOOK:
      // Checked again because OnKeyDown calls this directly. A disabled step still returns true
      // and counts as handled.
      if (IsCommandEnabled(command)) StepBook(0);
      return true;
    case ID_NEXT_BOOK:
      if (IsCommandEnabled(command)) StepBook(1);
      return true;
    case ID_CHECK_READINGS: OnCheckReadings(); return true;
    case ID_COMPARE_LAST_MONTH: OnCompareLastMonth(); return true;
    default: return CForthView::RunCommand(command);
  }
}

void CEditCbdView::StepBook(int direction) {
  CEditCbdDoc* doc = GetSheetDoc();
  // When no other book is loaded, the view and its cursor stay as they were.
  if (!doc || !doc->m_sheet.ReloadBook(direction)) return;
  InitLayout();
  // The layout is set up first, since it picks the column; then the row goes back to the top and
  // the anchor follows.
  m_cur.row = 0;
  m_anchor = m_cur;
  OnUpdate(nullptr, nullptr);
  EnsureCellVisible();
  UpdateScrollSizes(true);
  // Emptied last, because InitLayout may have listed a customer for the row held before the reset.
  if (wxListBox* list = GetInfoList()) list->Clear();
}

void CEditCbdView::OnCheckReadings() {
  CReadingSheet* s = GetSheet();
  if (!s) return;
  std::string text;
  if (s->CheckEndReadings(text))
    bill::Info("检测结果正确！");
  else
    bill::Error(text);
}

void CEditCbdView::OnCompareLastMonth() {
  CReadingSheet* s = GetSheet();
  if (!s) return;
  bool error = false;
  const std::string text = s->CompareLastMonth(error);
  // The text is filled for both outcomes, so the flag alone picks the message box.
  if (error)
    bill::Error(text);
  else
    bill::Info(text);
}

bool CEditCbdView::OnKeyDown(int key, bool shift, bool ctrl, bool alt) {
  if (GetRowsPerPage(false) <= 0) return true;
  if (ctrl && !shift && !alt && (key == WXK_PAGEUP || key == WXK_PAGEDOWN)) {
    RunCommand(key == WXK_PAGEUP ? ID_PREVIOUS_BOOK : ID_NEXT_BOOK);
    return true;
  }
  const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
  // Only plain Enter and Right follow the reading order; other keys and modified ones go to the
  // base class.
  if ((!enter && key != WXK_RIGHT) || shift || ctrl || alt) return CForthView::OnKeyDown(key, shift, ctrl, alt);
  if (m_cur.area != "TEXT") return true;
  CEditCbdDoc* doc = GetSheetDoc();
  if (!doc) return CForthView::OnKeyDown(key, shift, ctrl, alt);
  if (m_bEditing && key == WXK_RIGHT) {
    std::string text, type;
    int w = 0, d = 0;
    GetCellText(m_cur.row, m_cur.col, m_cur.area, text, type, w, d);
    // While editing, Right moves the caret inside the text until it reaches the end; only then
    // does it leave the cell. Enter skips this test.
    if (m_cur.caret < int(text.size())) return CForthView::OnKeyDown(key, shift, ctrl, alt);
  }
  int target = 0;
  bool nextRow = false;
  const bool last = m_cur.row >= doc->GetRowCount() - 1;
  // The sheet picks the next reading from the current code, the customer's meter count and whether
  // this is the last row. It answers with a column code in target and sets nextRow when the move
  // goes down a row.
  switch (CReadingSheet::EndReadingMove(CodeAt(m_cur.col), doc->m_sheet.MeterCount(m_cur.row), last, target,
                                        nextRow)) {
    case CReadingSheet::KeyMove::Framework: return CForthView::OnKeyDown(key, shift, ctrl, alt);
    case CReadingSheet::KeyMove::Stay: return true;
    case CReadingSheet::KeyMove::Move: break;
  }
  const int col = doc->FindColumn(target);
  // The target code may not be among the shown columns; then the base class handles the key.
  if (col < 0) return CForthView::OnKeyDown(key, shift, ctrl, alt);
  const int from = m_cur.col;
  MoveToCell(m_cur.row + (nextRow ? 1 : 0), col, 0, "TEXT");
  EnsureCellVisible();
  // A step to the neighbouring column needs no scroll update, but a jump does: from column 5 to 7
  // the difference is 2.
  if (nextRow || col - from > 1) UpdateScrollSizes(true);
  return true;
}

void InstallReadingSheet() {
  SetDlDocumentClasses(DlDocument::ReadingSheet, {CLASSINFO(CEditCbdDoc), {}, CLASSINFO(CEditCbdView)});
}
