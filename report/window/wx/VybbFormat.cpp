// The format commands of a report pane: the report bar's boxes and style
// buttons, the font dialog, rows and columns, alignment, number formats
// and lines. Each change is one undo step; the rules are in
// report/window/VybbFormatOps.
#include <wx/combobox.h>
#include <wx/fontenum.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <memory>
#include <set>

#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "controls/wx/VyFontDlg.h"
#include "platform/text/Gbk.h"
#include "platform/text/wx/WxText.h"
#include "report/window/VybbFormatOps.h"
#include "report/window/wx/VybbFormatDlgs.h"
#include "report/window/wx/VybbIds.h"
#include "report/window/wx/VybbView.h"
#include "report/window/wx/VybbWindow.h"
#include "res/ControlIds.h"

using namespace rptid;

namespace {

// The search starts at the parent, so w itself is not tested, and it climbs however many windows
// lie between a pane and its frame. A null w, or one outside such a frame, gives null, which
// callers must test.
CVybbChildFrm* FrameOf(const wxWindow* w) {
  for (wxWindow* p = w ? w->GetParent() : nullptr; p; p = p->GetParent())
    if (auto* f = dynamic_cast<CVybbChildFrm*>(p)) return f;
  return nullptr;
}

// The pane a frame command acts in: the one with the focus, else the first.
CVybbView* ActivePane(CVybbChildFrm* f) {
  // FindFocus may give null or another control, such as a box of the report bar; the cast then
  // gives null and the frame's own pane is used. The document test turns down a focused pane that
  // shows another report.
  auto* pane = dynamic_cast<CVybbView*>(wxWindow::FindFocus());
  if (pane && pane->GetDocument() == f->m_pDoc) return pane;
  return f->Pane();
}

// Selects the entry equal to text (ignoring case), or nothing.
void SelectEntry(wxComboBox* box, const std::string& gbk) {
  if (!box) return;
  // An empty text means no single value to show, so it is not looked up.
  const int i = gbk.empty() ? wxNOT_FOUND : box->FindString(vy::ToWx(gbk), false);
  box->SetSelection(i);
  // Dropping the selection can leave old text in the edit field of an editable box, so that is
  // emptied too. ChangeValue does it without sending a text event.
  if (i == wxNOT_FOUND && !(box->GetWindowStyle() & wxCB_READONLY)) box->ChangeValue(wxString());
}

// The box's chosen entry as GBK; false when there is none.
bool ChosenEntry(wxComboBox* box, std::string& gbk) {
  if (!box || box->GetSelection() == wxNOT_FOUND) return false;
  gbk = vy::FromWx(box->GetString(unsigned(box->GetSelection())));
  return true;
}

// A face a cell text can hold: its GBK form fits the 31 bytes of a font
// description.
bool StorableFace(const wxString& face, std::string& gbk) {
  // A Chinese character takes two bytes in GBK, so 15 of them (30 bytes) fit and 16 (32 bytes) do
  // not. A face with a character outside GBK fails the conversion and is refused.
  return vy::Utf8ToGbk(face.utf8_string(), gbk) && !gbk.empty() && gbk.size() <= 31;
}

// The box events of a report bar go to the frame's acting pane. A choice
// is applied when the list closes; a choice made while the list is not
// open (the keyboard) is applied at once.
void BindReportBar(CVybbChildFrm* frame) {
  CVyReportBar* bar = frame->m_pReportBar;
  using CloseUp = void (CVybbView::*)();
  const std::pair<wxComboBox*, CloseUp> boxes[] = {{bar->m_pFontName, &CVybbView::OnFontNameCloseUp},
                                                   {bar->m_pFontSize, &CVybbView::OnFontSizeCloseUp},
                                                   {bar->m_pZoom, &CVybbView::OnZoomCloseUp}};
  for (auto [box, closeUp] : boxes) {
    // The three handlers of one box share this flag and outlive the call, so each holds a shared
    // pointer to it. Every box gets a flag of its own.
    auto dropped = std::make_shared<bool>(false);
    box->Bind(wxEVT_COMBOBOX_DROPDOWN, [dropped](wxCommandEvent& e) {
      *dropped = true;
      e.Skip();
    });
    // The capture is written closeUp = closeUp because C++17 does not let a lambda capture a
    // structured binding by its plain name.
    box->Bind(wxEVT_COMBOBOX, [frame, dropped, closeUp = closeUp](wxCommandEvent&) {
      CVybbView* pane = ActivePane(frame);
      if (!pane) return;
      // This must come before the close-up handler, which does nothing but take the focus unless
      // m_bBoxChoice is set.
      pane->OnReportBarSelEndOk();
      if (!*dropped) (pane->*closeUp)();
    });
    // The flag drops before the handler runs. If the selection event arrives only after the list
    // has closed, the handler above finds false and applies the choice at once, so either order of
    // the two events works.
    box->Bind(wxEVT_COMBOBOX_CLOSEUP, [frame, dropped, closeUp = closeUp](wxCommandEvent& e) {
      *dropped = false;
      e.Skip();
      if (CVybbView* pane = ActivePane(frame)) (pane->*closeUp)();
    });
  }
}

}  // namespace

// --- Report bar --------------------------------------------------------------------------

wxComboBox* CVybbView::GetFontNameBox() const {
  CVybbChildFrm* f = FrameOf(this);
  return f && f->m_pReportBar ? f->m_pReportBar->m_pFontName : nullptr;
}

wxComboBox* CVybbView::GetFontSizeBox() const {
  CVybbChildFrm* f = FrameOf(this);
  return f && f->m_pReportBar ? f->m_pReportBar->m_pFontSize : nullptr;
}

wxComboBox* CVybbView::GetZoomBox() const {
  CVybbChildFrm* f = FrameOf(this);
  return f && f->m_pReportBar ? f->m_pReportBar->m_pZoom : nullptr;
}

// Fills the three boxes on the first call and afterwards only brings the zoom box in line with the
// document. A choice still pending from earlier is dropped first. Without a complete report bar
// nothing is filled.
void CVybbView::FillReportBarBoxes() {
  m_bBoxChoice = false;
  wxComboBox *names = GetFontNameBox(), *sizes = GetFontSizeBox(), *zoom = GetZoomBox();
  if (!names || !sizes || !zoom) return;
  auto selectZoom = [&] {
    const int i = ReportZoomIndex(m_doc->m_data.nScrFact);
    // The count is cast to int so that an index of -1 compares as negative and passes through as
    // no selection. While the zoom list is still empty, an index of 0 or more also becomes no
    // selection.
    zoom->SetSelection(i < int(zoom->GetCount()) ? i : wxNOT_FOUND);
  };
  // The boxes belong to the frame, so another of its panes may have filled them already.
  if (!names->IsListEmpty()) {
    selectZoom();
    return;
  }
  // The set sorts the faces and drops names that the system lists twice.
  std::set<wxString> faces;
  for (const wxString& face : wxFontEnumerator::GetFacenames()) {
    std::string gbk;
    if (StorableFace(face, gbk)) faces.insert(face);
  }
  wxArrayString list;
  for (const wxString& face : faces) list.Add(face);
  if (!list.empty()) names->Append(list);
  names->SetSelection(wxNOT_FOUND);
  // Tested apart from the names: if no face could be stored, the name list stays empty and each
  // later call comes down here again. This test then keeps the sizes, the zoom labels and the
  // event handlers from being added twice.
  if (sizes->IsListEmpty()) {
    sizes->Clear();
    for (const std::string& s : ReportFontSizes()) sizes->Append(vy::ToWx(s));
    for (const std::string& z : ReportZoomLabels()) zoom->Append(vy::ToWx(z));
    if (CVybbChildFrm* f = FrameOf(this)) BindReportBar(f);
  }
  sizes->SetSelection(wxNOT_FOUND);
  // Only now does the zoom list have its entries, so the index can be selected.
  selectZoom();
}

// Brings the report bar and the status bar in line with the selection. A face or size that comes
// back empty, or that is not in its list, leaves the box without a choice.
void CVybbView::UpdateFormatState() {
  if (!HasCells()) return;
  const VyFormatBarState s = UpdateDocFormatState(*m_doc);
  SelectEntry(GetFontNameBox(), s.face);
  SelectEntry(GetFontSizeBox(), s.size);
  ShowCellPosition();
}

// A field number outside the status bar is ignored here, because wx asserts on one.
void CVybbView::SetStatusText(int pane, const std::string& text) {
  if (!HasCells()) return;
  CVybbChildFrm* f = FrameOf(this);
  if (f && f->m_pStatusBar && pane >= 0 && pane < f->m_pStatusBar->GetFieldsCount())
    f->m_pStatusBar->SetStatusText(vy::ToWx(text), pane);
}

void CVybbView::ShowCellPosition() {
  const CVybbData& d = m_doc->m_data;
  // Rows count from 0 inside and from 1 on screen: nCurRow 0 shows as row 1. Field 2 is the third
  // one of the status bar.
  SetStatusText(2, vy::Format("%s栏,%d行", ColumnLetters(d.nCurCol).c_str(), d.nCurRow + 1));
}

// The focus goes back to the pane even when the list closed without a choice, so that typing
// reaches the cells again. There is no Editable test here, unlike in the two font handlers.
void CVybbView::OnZoomCloseUp() {
  if (!HasCells()) return;
  SetFocus();
  if (!m_bBoxChoice) return;
  // Cleared before the work, so that a second close-up event cannot apply the same choice again.
  m_bBoxChoice = false;
  wxComboBox* box = GetZoomBox();
  if (!box || !SetReportZoom(*m_doc, box->GetSelection())) return;
  RedrawAllPanes(true);
  // At the new scale the current cell may lie outside the window.
  EnsureCellVisible(true);
}

// Reads the whole format of the selection, replaces the face alone and hands it to ApplyFont with
// the code for a face, ESC O. The size handler below works the same way with ESC P.
void CVybbView::OnFontNameCloseUp() {
  if (!HasCells()) return;
  SetFocus();
  if (!m_bBoxChoice) return;
  m_bBoxChoice = false;
  std::string face;
  // The pending choice is already cleared here, so one refused because the report is not editable
  // does not come back later.
  if (!Editable() || !ChosenEntry(GetFontNameBox(), face)) return;
  VyTextFormat f;
  std::string mixed;
  m_doc->GetSelectionFormat(f, mixed);
  f.font.faceName = face;
  ApplyFont(f, std::string{CVybbDoc::kEsc, 'O'});
}

void CVybbView::OnFontSizeCloseUp() {
  if (!HasCells()) return;
  SetFocus();
  if (!m_bBoxChoice) return;
  m_bBoxChoice = false;
  std::string size;
  if (!Editable() || !ChosenEntry(GetFontSizeBox(), size)) return;
  VyTextFormat f;
  std::string mixed;
  m_doc->GetSelectionFormat(f, mixed);
  // The entry's text gives the height, not its place in the list: the entry "12" sets 12.
  f.font.height = StrToInt(size);
  ApplyFont(f, std::string{CVybbDoc::kEsc, 'P'});
}

// --- Fonts -------------------------------------------------------------------------------

void CVybbView::OnFormatFont() {
  if (!Editable()) return;
  VyTextFormat f;
  std::string mixed;
  m_doc->GetSelectionFormat(f, mixed);
  // The dialog starts from the selection's present format. Its answers go back into f field by
  // field, so whatever else f holds stays as it was read. Cancel leaves before anything is
  // applied.
  VyFontChoice choice;
  choice.face = f.font.faceName;
  choice.height = f.font.height;
  choice.weight = f.font.weight;
  choice.italic = f.font.italic;
  choice.underline = f.font.underline;
  choice.strikeOut = f.font.strikeOut;
  CVyFontDlg dlg(choice, f.color, mixed, this);
  if (dlg.ShowModal() != wxID_OK) return;
  VyColorRef colour = f.color;
  std::string codes;
  dlg.GetLogFont(choice, colour, codes);
  f.font.faceName = choice.face;
  f.font.height = choice.height;
  f.font.weight = choice.weight;
  f.font.italic = choice.italic;
  f.font.underline = choice.underline;
  f.font.strikeOut = choice.strikeOut;
  f.color = colour;
  ApplyFont(f, codes);
}

void CVybbView::ToggleStyle(char on) {
  if (!Editable()) return;
  SetFocus();
  VyTextFormat f;
  std::string mixed;
  m_doc->GetSelectionFormat(f, mixed);
  // The codes that the boxes and the font dialog supply elsewhere come from ToggleFontStyle here,
  // which also gets mixed, the selection's differing attributes.
  ApplyFont(f, ToggleFontStyle(*m_doc, f, mixed, on));
}

// This and the next handler use the same tests as RowsColumns, so an enabled command is not then
// refused there.
void CVybbView::OnUpdateFormat(wxUpdateUIEvent& e) const { e.Enable(CanFormat(*m_doc)); }

void CVybbView::OnUpdateInsertRowsColumns(wxUpdateUIEvent& e) const { e.Enable(CanInsertRowsColumns(*m_doc)); }

// --- Rows and columns --------------------------------------------------------------------

void CVybbView::RowsColumns(bool insert) {
  // Inserting and deleting have different conditions, and they are tested before the dialog opens.
  if (!(insert ? CanInsertRowsColumns(*m_doc) : CanFormat(*m_doc))) return;
  const CVybbData& d = m_doc->m_data;
  CVybbRowColDlg dlg(insert, d.nRowNum, d.nColNum, d.nCurRow, d.nCurCol, this);
  if (dlg.ShowModal() != wxID_OK) return;
  ApplyRowColChange(*m_doc, dlg.m_form);
  // Passes true, as the zoom does, because the layout of the grid changes; the cell formats below
  // pass false.
  RedrawAllPanes(true);
}

// --- Alignment ---------------------------------------------------------------------------

void CVybbView::ApplyAlignment(int k) {
  // -1 asks for the dialog and 0 or more is applied directly. Anything lower, such as the -2 that
  // AlignCode gives for a foreign id, does nothing.
  if (k < -1 || !Editable()) return;
  if (k == -1) {
    VyIntPair codes, same;
    int several = 0;
    // In both pairs the first value is horizontal and the second vertical, the order in which the
    // dialog takes them.
    m_doc->GetSelectionAlign(codes, same, several);
    CVybbAlignDlg dlg(codes.first, codes.second, same.first != 0, same.second != 0, several != 0, this);
    if (dlg.ShowModal() != wxID_OK) return;
    if (ApplyAlignmentCode(*m_doc, -1, &dlg.m_form)) RedrawAllPanes(false);
    return;
  }
  if (ApplyAlignmentCode(*m_doc, k)) RedrawAllPanes(false);
}

// --- Number formats ----------------------------------------------------------------------

void CVybbView::OnNumberFormat() {
  if (!Editable()) return;
  VyIntPair pair;
  bool same = true;
  m_doc->GetBlockNumberFormat(pair, same);
  CVybbNumFmtDlg dlg(pair.first, pair.second, same, this);
  if (dlg.ShowModal() != wxID_OK) return;
  int fewest = 0, most = 0;
  // The && fixes the order: GetFormat must fill both numbers before ApplyNumberFormat reads them,
  // and when it returns false the cells are left alone.
  if (dlg.GetFormat(fewest, most) && ApplyNumberFormat(*m_doc, fewest, most)) RedrawAllPanes(false);
}

// --- Lines -------------------------------------------------------------------------------

void CVybbView::ApplyLineStyle(int preset) {
  // A negative preset lets the user edit the block's lines in the dialog; any other changes the
  // same set by rule. Both ways end in ApplyLineSet, and there is a redraw only if that reports a
  // change.
  if (!Editable()) return;
  CVybbDoc::BlockLines set;
  if (!m_doc->GetBlockLines(set)) return;
  if (preset < 0) {
    CVybbLineDlg dlg(set, this);
    if (dlg.ShowModal() != wxID_OK) return;
    set = dlg.GetResults();
  } else {
    ApplyLinePreset(set, preset);
  }
  if (ApplyLineSet(*m_doc, set)) RedrawAllPanes(false);
}

// --- The frame's dispatch ----------------------------------------------------------------

namespace {

// Alignment command codes of the twelve report-bar buttons.
int AlignCode(int id) {
  // Codes 0 to 7 are horizontal. From 10 on they are vertical, and the last digit is the value
  // kept in m_nVAlign, so 14 stands for 4.
  switch (id) {
    case ID_ALIGN_LEFT: return 0;
    case ID_ALIGN_RIGHT: return 1;
    case ID_ALIGN_CENTER: return 2;
    case ID_ALIGN_SPREAD: return 3;
    case ID_SPAN_LEFT: return 4;
    case ID_SPAN_RIGHT: return 5;
    case ID_SPAN_CENTER: return 6;
    case ID_SPAN_SPREAD: return 7;
    case ID_VCENTER: return 10;
    case ID_ROWS_BOTTOM: return 11;
    case ID_ROWS_TOP: return 12;
    case ID_ROWS_CENTER: return 14;
    // Not -1, which would open the alignment dialog.
    default: return -2;
  }
}

// Line presets 0 to 8 of their commands.
int LinePreset(int id) {
  switch (id) {
    case ID_FRAME_THICK_GRID_THIN: return 0;
    case ID_FRAME_THICK_NO_GRID: return 1;
    case ID_ALL_THIN: return 2;
    case ID_FRAME_THICK: return 3;
    case ID_FRAME_THIN: return 4;
    case ID_GRID_THICK: return 5;
    case ID_GRID_THIN: return 6;
    case ID_GRID_NONE: return 7;
    case ID_FRAME_NONE: return 8;
    // ApplyLineStyle takes a negative preset as a request for its dialog, so callers must test for
    // 0 or more first.
    default: return -1;
  }
}

}  // namespace

// Returns true for each command handled here, even when there is no pane to act in, and false for
// the rest so that the caller can try elsewhere.
bool CVybbView::HandleFormatCommand(CVybbChildFrm* frame, wxCommandEvent& e) {
  const int id = vyid::FromMenuId(e.GetId());
  const int align = AlignCode(id), preset = LinePreset(id);
  const bool ours = align >= 0 || preset >= 0 || id == ID_FORMAT_FONT || id == ID_BOLD || id == ID_ITALIC ||
                    id == ID_UNDERLINE || id == ID_INSERT_ROWS || id == ID_DELETE_ROWS || id == ID_FORMAT_LAYOUT ||
                    id == ID_FORMAT_NUMBER || id == ID_FORMAT_LINES;
  if (!ours) return false;
  CVybbView* pane = ActivePane(frame);
  if (!pane) return true;
  if (align >= 0) {
    pane->ApplyAlignment(align);
  } else if (preset >= 0) {
    pane->ApplyLineStyle(preset);
  } else {
    switch (id) {
      case ID_FORMAT_FONT: pane->OnFormatFont(); break;
      case ID_BOLD: pane->OnBold(); break;
      case ID_ITALIC: pane->OnItalic(); break;
      case ID_UNDERLINE: pane->OnUnderline(); break;
      case ID_INSERT_ROWS: pane->OnInsertRowsColumns(); break;
      case ID_DELETE_ROWS: pane->OnDeleteRowsColumns(); break;
      // -1 opens the dialog, here and for the lines below.
      case ID_FORMAT_LAYOUT: pane->ApplyAlignment(-1); break;
      case ID_FORMAT_NUMBER: pane->OnNumberFormat(); break;
      case ID_FORMAT_LINES: pane->ApplyLineStyle(-1); break;
      default: break;
    }
  }
  return true;
}

// The checks come from the document and the enabling from the frame's own pane, not from the
// focused one as in HandleFormatCommand. False means the id is not one of these.
bool CVybbView::UpdateFormatCommand(CVybbChildFrm* frame, wxUpdateUIEvent& e) {
  const int id = vyid::FromMenuId(e.GetId());
  const int align = AlignCode(id), preset = LinePreset(id);
  CVybbView* pane = frame->Pane();
  const CVybbDoc* doc = frame->m_pDoc;
  // A vertical code is compared by its last digit: 12 is checked when m_nVAlign is 2. Without a
  // document nothing is checked.
  if (align >= 0) {
    // The buttons only show the state; they are always enabled.
    const int state = align >= 10 ? doc && doc->m_nVAlign == align % 10 : doc && doc->m_nHAlign == align;
    e.Check(state != 0);
    return true;
  }
  switch (id) {
    case ID_BOLD: e.Check(doc && doc->m_bBold); return true;
    case ID_ITALIC: e.Check(doc && doc->m_bItalic); return true;
    case ID_UNDERLINE: e.Check(doc && doc->m_bUnderline); return true;
    case ID_INSERT_ROWS:
      if (pane)
        pane->OnUpdateInsertRowsColumns(e);
      else
        e.Enable(false);
      return true;
    case ID_FORMAT_FONT:
    case ID_FORMAT_LINES:
    case ID_FORMAT_LAYOUT:
    case ID_DELETE_ROWS:
    case ID_FORMAT_NUMBER: break;
    default:
      // The line presets have no cases of their own; they fall through to the enabling test that
      // the format commands share.
      if (preset < 0) return false;
  }
  if (pane)
    pane->OnUpdateFormat(e);
  else
    e.Enable(false);
  return true;
}
