// The edit states, the print order and the commands of the menu "填制(R)":
// calculation, audit and summarising write their confirmed results back as
// one undo step; the variables and passwords count as other settings; the
// calculator sends its result into the current cell.
#include "report/window/wx/VybbCommands.h"

#include <wx/toplevel.h>

#include "controls/wx/VyCalcDlg.h"
#include "platform/sqlserver/Connection.h"
#include "report/sheet/wx/VybbDialogs.h"
#include "report/sheet/wx/VybbRunDlgs.h"
#include "report/window/wx/VybbIds.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"
#include "res/CommandIds.h"
#include "res/ControlIds.h"
#include "shell/formulas/wx/VyVarListDlg.h"

using namespace rptid;

namespace {

// Dialogs are parented to the top-level window; a window without one serves as the parent itself.
wxWindow* DialogParent(wxWindow* w) {
  wxWindow* top = wxGetTopLevelParent(w);
  return top ? top : w;
}

// The edit part of a command, -1 for another command.
int EditPartOf(int id) {
  switch (id) {
    case ID_EDIT_MOTHER: return 0;
    case ID_EDIT_FETCH: return 1;
    case ID_EDIT_AUDIT: return 2;
    case ID_EDIT_SUB: return 3;
    default: return -1;
  }
}

// This list decides what the two functions below claim. A command added here also needs a case in
// HandleRunCommand, since otherwise it is reported as handled and does nothing.
bool IsRunCommand(int id) {
  return EditPartOf(id) >= 0 || id == ID_ROW_PRINT || id == ID_COL_PRINT || id == ID_REPORT_CALC ||
         id == ID_REPORT_AUDIT || id == ID_REPORT_SUM || id == ID_REPORT_VARS || id == ID_REPORT_PASSWORD ||
         id == ID_CALCULATOR;
}

// The pane with the focus when it shows this frame's document, else the
// first one.
CVybbView* TargetPane(CVybbChildFrm& frame) {
  CVybbView* pane = dynamic_cast<CVybbView*>(wxWindow::FindFocus());
  if (!pane || pane->GetDocument() != frame.m_pDoc) pane = frame.Pane();
  return pane;
}

}  // namespace

// Menu ids are turned back into command ids first. A command from the list gives true even when
// there is no pane or the handler refuses it, so the caller does not look for another handler.
bool HandleRunCommand(CVybbChildFrm& frame, wxCommandEvent& e) {
  const int id = vyid::FromMenuId(e.GetId());
  if (!IsRunCommand(id)) return false;
  CVybbView* pane = TargetPane(frame);
  if (!pane || !frame.m_pDoc) return true;
  if (const int part = EditPartOf(id); part >= 0) {
    pane->OnEditPart(part);
    return true;
  }
  switch (id) {
    case ID_ROW_PRINT: pane->OnRowByRowPrint(); break;
    case ID_COL_PRINT: pane->OnColumnByColumnPrint(); break;
    case ID_REPORT_CALC: pane->OnCalculate(); break;
    case ID_REPORT_AUDIT: pane->OnAudit(); break;
    case ID_REPORT_SUM: pane->OnSummarise(); break;
    case ID_REPORT_VARS: pane->OnVariables(); break;
    case ID_REPORT_PASSWORD: pane->OnPasswords(); break;
    case ID_CALCULATOR: pane->OnCalculator(); break;
    default: break;
  }
  return true;
}

bool UpdateRunCommand(CVybbChildFrm& frame, wxUpdateUIEvent& e) {
  const int id = vyid::FromMenuId(e.GetId());
  if (!IsRunCommand(id)) return false;
  CVybbView* pane = frame.Pane();
  const CVybbDoc* doc = frame.m_pDoc;
  if (!pane || !doc) {
    e.Enable(false);
    return true;
  }
  if (const int part = EditPartOf(id); part >= 0) {
    // Enabled by the same test that OnEditPart makes, and checked for the document's current part,
    // so the four commands act as a radio group.
    e.Enable(pane->CanEditPart(part));
    e.Check(doc->m_nEditPart == part);
    return true;
  }
  switch (id) {
    case ID_ROW_PRINT:
      e.Enable(true);
      e.Check(doc->m_bRowPrint);
      break;
    case ID_COL_PRINT:
      e.Enable(true);
      e.Check(doc->m_bColPrint);
      break;
    // The argument names the edit part in which the command is refused: calculation is off while
    // audit formulas (2) are edited, audit while fetch formulas (1) are.
    case ID_REPORT_CALC: e.Enable(pane->CanRunOnSubTable(2)); break;
    case ID_REPORT_AUDIT: e.Enable(pane->CanRunOnSubTable(1)); break;
    case ID_REPORT_SUM: e.Enable(pane->CanSummarise()); break;
    case ID_REPORT_VARS:
    case ID_REPORT_PASSWORD: pane->OnUpdateFormat(e); break;
    default: e.Enable(true); break;
  }
  return true;
}

// --- Edit states and print order ------------------------------------------------

bool CVybbView::CanEditPart(int part) const {
  switch (part) {
    case 0: return true;
    case 3: return HasCells() && m_doc->m_bSubTable;
    default: return HasCells();
  }
}

// Choosing the current part again does nothing. The cells show the text of the chosen part, so the
// panes are redrawn, but no undo step is made because no cell changes.
void CVybbView::OnEditPart(int part) {
  if (part < 0 || part > 3 || !CanEditPart(part) || m_doc->m_nEditPart == part) return;
  m_doc->m_nEditPart = part;
  RedrawAllPanes(false);
}

void CVybbView::OnRowByRowPrint() {
  // The two print orders exclude each other: switching one on clears the other. Switching one off
  // leaves both off.
  m_doc->m_bRowPrint = !m_doc->m_bRowPrint;
  if (m_doc->m_bRowPrint) m_doc->m_bColPrint = false;
}

void CVybbView::OnColumnByColumnPrint() {
  m_doc->m_bColPrint = !m_doc->m_bColPrint;
  if (m_doc->m_bColPrint) m_doc->m_bRowPrint = false;
}

// --- Calculation, audit and summarising -------------------------------------------

bool CVybbView::CanRunOnSubTable(int notPart) const {
  const CVybbDoc& d = *m_doc;
  // A sub table outside the database passes without a number. One in the database needs a number
  // above 0 and a sub number, so m_nNo = 3 with an empty m_sSubNo is refused.
  return Editable() && d.m_bSubTable && d.m_nEditPart != notPart &&
         (!d.m_bInDb || (d.m_nNo > 0 && !d.m_sSubNo.empty()));
}

// Stricter than CanRunOnSubTable: the report must be in the database, since its number and sub
// number go into the summing target. The edit part does not matter here.
bool CVybbView::CanSummarise() const {
  const CVybbDoc& d = *m_doc;
  return Editable() && d.m_bSubTable && d.m_bInDb && d.m_nNo > 0 && !d.m_sSubNo.empty();
}

VybbSheetParts CVybbView::MakeSheetParts() const {
  const CVybbDoc& doc = *m_doc;
  const CVybbData& d = doc.m_data;
  VybbSheetParts p;
  // Without a connection the database name in the report name is left empty.
  const vy::sql::Connection* db = doc.Db();
  // Both runs name a database report alike, so dir(), dirn() and the
  // default variables agree in them.
  p.reportName = VybbReportName(doc.m_sSubPath, doc.m_bInDb, db ? db->GetDatabaseName() : std::string(), doc.m_nNo,
                                doc.m_sSubNo);
  p.rows = d.nRowNum;
  p.cols = d.nColNum;
  doc.GetCellParts(p.formulas, 1);
  doc.GetCellParts(p.audits, 2);
  doc.GetCellParts(p.values, 3);
  p.numFmt = d.arNumFmt;
  p.vars = d.varTable;
  p.selMode = d.nSelMode;
  p.curCol = d.nCurCol;
  p.curRow = d.nCurRow;
  p.selRects = d.arSelRect;
  p.sel = d.rectSel;
  return p;
}

// Call it after the new cells are written, with the copy made before. The difference gives the old
// texts and the rectangle that changed; its top left corner is stored as the cell of the step
// because UndoCellBlock puts the block back from there. A run that changed nothing makes no step
// and leaves the redo list alone.
void CVybbView::RecordRunStep(const CVybbData& copy, int kind) {
  RedrawAllPanes(false);
  VyRect4 changed;
  const std::string old = m_doc->m_data.DiffReportCells(copy, &changed);
  if (old.empty()) return;
  VyUndoStep s;
  s.nKind = kind;
  s.nCaret = 0;
  s.nCol = changed.left, s.nRow = changed.top;
  s.sText = old;
  m_doc->PushUndoStep(s, false, true, true);
}

void CVybbView::OnCalculate() {
  SetFocus();
  if (!CanRunOnSubTable(2)) return;
  CVybbCalcDlg dlg(MakeSheetParts(), DialogParent(this));
  // The condition is tested again after the dialog closes, because the document may have changed
  // state while it was open.
  if (dlg.ShowModal() != wxID_OK || !CanRunOnSubTable(2)) return;
  // The copy has to come before the first SetCellParts, as RecordRunStep finds the old texts by
  // comparing with it.
  const CVybbData copy = m_doc->m_data;
  // Set before the step is pushed: PushUndoStep stores this part, and undo returns to it. The
  // values are also written into it.
  m_doc->m_nEditPart = m_doc->m_bSubTable ? 3 : 0;
  m_doc->SetCellParts(dlg.Run().Values(), m_doc->m_nEditPart);
  m_doc->SetCellParts(dlg.Run().Formulas(), 1);
  RecordRunStep(copy, CVybbDoc::kCalc);
}

void CVybbView::OnAudit() {
  SetFocus();
  if (!CanRunOnSubTable(1)) return;
  CVybbAuditDlg dlg(MakeSheetParts(), DialogParent(this));
  if (dlg.ShowModal() != wxID_OK || !CanRunOnSubTable(1)) return;
  const CVybbData copy = m_doc->m_data;
  m_doc->m_nEditPart = m_doc->m_bSubTable ? 3 : 0;
  // The run hands back the audit texts, which go into part 2, while the edit part shown moves to
  // the values.
  m_doc->SetCellParts(dlg.Run().Parts().audits, 2);
  RecordRunStep(copy, CVybbDoc::kAudit);
}

void CVybbView::OnSummarise() {
  SetFocus();
  if (!CanSummarise()) return;
  const CVybbDoc& doc = *m_doc;
  VybbSumTarget t;
  t.sNa = doc.m_data.sNa;
  t.nNo = doc.m_nNo;
  t.subNo = doc.m_sSubNo;
  t.rows = doc.m_data.nRowNum;
  t.cols = doc.m_data.nColNum;
  doc.GetCellParts(t.values, 3);
  t.numFmt = doc.m_data.arNumFmt;
  t.sFmtText = doc.m_data.sFmtText;
  if (const vy::sql::Connection* db = doc.Db()) t.database = db->GetDatabaseName();
  CVybbSumDlg dlg(std::move(t), DialogParent(this));
  // The answer is kept rather than acted on at once, because a changed program has to be stored
  // after Cancel as well.
  const bool ok = dlg.ShowModal() == wxID_OK;
  // The program is kept after Cancel too, when the operator agreed.
  if (dlg.ProgramChanged() && !m_doc->m_bReadOnly) {
    m_doc->m_data.sFmtText = dlg.Run().NewFmtText();
    // A flag and not a count: no undo step belongs to the program, so nothing lowers slot 9 again.
    m_doc->m_nChange[9] = 1;
  }
  if (!ok || !CanSummarise()) return;
  const CVybbData copy = m_doc->m_data;
  m_doc->m_nEditPart = m_doc->m_bSubTable ? 3 : 0;
  m_doc->SetCellParts(dlg.Run().Work().Cells(), m_doc->m_nEditPart);
  RecordRunStep(copy, CVybbDoc::kCellBlock);
}

// --- Variables, passwords and the calculator ----------------------------------------

void CVybbView::OnVariables() {
  SetFocus();
  if (!CanChangeSettings()) return;
  CVyVarListDlg dlg(m_doc->m_data.varTable, DialogParent(this));
  if (dlg.ShowModal() != wxID_OK || !CanChangeSettings()) return;
  // Confirming an unchanged table must not mark the report as changed.
  if (dlg.m_result.IsEqual(m_doc->m_data.varTable)) return;
  m_doc->m_data.varTable = dlg.m_result;
  // Slot 8 counts settings. They have no undo step, so the count just rises.
  ++m_doc->m_nChange[8];
}

void CVybbView::OnPasswords() {
  SetFocus();
  if (!CanChangeSettings()) return;
  CVybbData& d = m_doc->m_data;
  // A database report holds hashes: the dialog shows empty edits and keeps
  // a hash for an edit left alone.
  CVybbSetPsdDlg dlg(m_doc->m_sMotherPath, d.sReadPsd, d.sWritePsd, DialogParent(this));
  if (dlg.ShowModal() != wxID_OK || !CanChangeSettings()) return;
  // Both passwords have to equal the stored ones to count as unchanged; a new value in one of them
  // stores the pair.
  if (dlg.NewReadPassword() == d.sReadPsd && dlg.NewWritePassword() == d.sWritePsd) return;
  d.sReadPsd = dlg.NewReadPassword();
  d.sWritePsd = dlg.NewWritePassword();
  ++m_doc->m_nChange[8];
}

void CVybbView::OnCalculator() {
  SetFocus();
  m_doc->ClampBlock();
  // Decided before the dialog opens, which is told whether it may send. The calculator still opens
  // for a read-only report or a refused cell, but then its result goes nowhere.
  const bool send = Editable() && !m_doc->RefusesSubValue(m_doc->m_data.nCurCol, m_doc->m_data.nCurRow);
  CVyCalcDlg dlg(send, m_doc->BuildSumExpression(), DialogParent(this));
  if (dlg.ShowModal() != wxID_OK || !send || !Editable()) return;
  CVybbData& d = m_doc->m_data;
  // Row by row: column 2 of row 3 in a sheet of 10 columns is 2 + 3 * 10 = 32.
  const size_t at = size_t(d.nCurCol) + size_t(d.nCurRow) * size_t(d.nColNum);
  if (at >= d.arCellText.size()) return;
  VyUndoStep s;
  // As a kTyping step it can be continued: characters typed into the same cell right afterwards
  // join it, and one undo removes both. The old text is saved before SetCellText replaces it.
  s.nKind = CVybbDoc::kTyping;
  s.nCaret = d.nCaret;
  s.nCol = d.nCurCol, s.nRow = d.nCurRow;
  s.sText = d.arCellText[at];
  m_doc->PushUndoStep(s, false, true, true);
  m_doc->SetCellText(d.nCurCol, d.nCurRow, dlg.m_strResult);
  SetCurrentCell(d.nCurCol, d.nCurRow, 1);
}
