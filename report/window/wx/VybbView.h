// The panes of a report window: each pane (CVybbView) paints the sheet of
// its document from its own first column and row, with the header strips,
// the cells' backgrounds, rich text, lines and merged blocks, and the
// current cell. The splitter holds up to 2 x 2 panes; the panes of one pane
// row share their rows and the panes of one pane column their columns,
// through one scroll bar each.
#pragma once
#include <wx/font.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "report/sheet/VybbRuns.h"
#include "report/window/VybbDoc.h"

class CVybbWxDoc;
class CVybbSplitter;
class CVybbChildFrm;
struct CVyPrintInfo;
class wxUpdateUIEvent;
class wxDC;
class wxMenu;
class wxScrollBar;

// A rectangle as the painters compute it: right and bottom excluded.
struct VyPixRect {
  int l = 0, t = 0, r = 0, b = 0;
  int Width() const { return r - l; }
  int Height() const { return b - t; }
  bool Empty() const { return r <= l || b <= t; }
  VyPixRect Intersect(const VyPixRect& o) const;
  VyPixRect Inset(int dx, int dy) const { return {l + dx, t + dy, r - dx, b - dy}; }
};

class CVybbView : public wxWindow {
 public:
  CVybbView(CVybbSplitter* parent, CVybbWxDoc* doc, int paneRow, int paneCol);

  CVybbWxDoc* GetDocument() const { return m_doc; }
  int PaneRow() const { return m_paneRow; }
  int PaneCol() const { return m_paneCol; }
  // Pane row x pane columns + pane column; 0 while the window is not split.
  int GetPaneIndex() const;

  // --- Geometry (sheet pixels at the sheet's zoom) ---
  int ColumnPixels(int col) const;
  int RowPixels(int row) const;
  // Sum of the pixel sizes before a column / row (64 bits: received sizes
  // may be anything).
  int64_t ColumnStart(int col) const;
  int64_t RowStart(int row) const;
  // The row-number strip's width and the column-letter strip's height in
  // this pane (0 where the pane has no such strip).
  wxSize GetHeaderSize() const;
  // The cell's rectangle in this pane's client pixels (clamped far
  // outside), from the first column and row shown.
  VyPixRect GetCellRect(int col, int row) const;
  VyPixRect GetDataRect() const;
  int FirstCol() const { return m_firstCol; }
  int FirstRow() const { return m_firstRow; }
  // The column / row whose span holds a scroll position; pos becomes its
  // start.
  int ColumnAtScrollPos(int64_t& pos) const;
  int RowAtScrollPos(int64_t& pos) const;
  // The first column / row after a scroll request (the scroll bar's
  // event type), or the current one when nothing moves.
  int ScrollColumnTarget(wxEventType type, int64_t thumb) const;
  int ScrollRowTarget(wxEventType type, int64_t thumb) const;
  // Moves the pane's first column / row (clamped to the sheet).
  void SetFirstCol(int col);
  void SetFirstRow(int row);

  // --- Painting ---
  // Paints headers and cells of a client area of this size into dc.
  void OnDraw(wxDC& dc, const wxSize& client);
  void DrawHeaders(wxDC& dc, const wxSize& client);
  void DrawHeaderCell(wxDC& dc, int col, int row, const VyPixRect& r);
  void DrawCells(wxDC& dc, const wxSize& client);
  void DrawCell(wxDC& dc, int col, int row, const VyPixRect* rect, bool current);
  void DrawCellContent(wxDC& dc, int col, int row, VyPixRect rect, uint32_t back, const VyCellDrawInfo& info,
                       std::string text);
  void DrawSpanText(wxDC& dc, int col, int row, VyPixRect rect, uint32_t back, const VyCellDrawInfo& info);
  // The rich-text renderer. Without a pen it only measures. first / last:
  // the visible characters to draw (last -1: to the end). Returns width
  // and greatest height.
  wxSize DrawTextRuns(wxDC& dc, int col, int row, wxPoint* pen, VyPixRect* clip, std::string& text, uint32_t back,
                      int gap, int first = 0, int last = -1);
  wxSize DrawRun(wxDC& dc, wxPoint* pen, const VyPixRect* clip, const std::string& run, const VyLogFont& font,
                 uint32_t color, uint32_t back);
  void DrawCellLines(wxDC& dc, int col, int row, const VyPixRect& r, int limitCol, int limitRow,
                     const VyCellDrawInfo& info);
  void DrawLine(wxDC& dc, int col, int row, wxPoint a, wxPoint b, int limitCol, int limitRow, int style,
                uint32_t color, int side);
  void RedrawLinesAround(wxDC& dc, int col, int row, const VyCellDrawInfo& info);

  // The current cell: drawn as current in every pane, with the caret in
  // the pane that has the focus.
  void SetCurrentCell(int col, int row, int mode);
  // --- Format commands: report bar, fonts, rows and columns, alignment,
  // number formats, lines (their handlers check the sheet and the
  // read-only flag: accelerators and the bar fire greyed commands) ---
  // The report bar's lists (the first pane of a window fills them).
  void FillReportBarBoxes();
  // The report bar and the document's format state follow the selection.
  void UpdateFormatState();
  void SetStatusText(int pane, const std::string& text);
  void ShowCellPosition();
  class wxComboBox* GetFontNameBox() const;
  class wxComboBox* GetFontSizeBox() const;
  class wxComboBox* GetZoomBox() const;
  void OnReportBarSelEndOk() { m_bBoxChoice = true; }
  void OnZoomCloseUp();
  void OnFontNameCloseUp();
  void OnFontSizeCloseUp();
  void OnFormatFont();
  void OnBold() { ToggleStyle('G'); }
  void OnItalic() { ToggleStyle('A'); }
  void OnUnderline() { ToggleStyle('C'); }
  // Enables a format command: the sheet has cells, the document is not
  // read-only.
  void OnUpdateFormat(wxUpdateUIEvent& e) const;
  void OnUpdateInsertRowsColumns(wxUpdateUIEvent& e) const;
  void OnInsertRowsColumns() { RowsColumns(true); }
  void OnDeleteRowsColumns() { RowsColumns(false); }
  // -1 the layout dialog; 0 to 7 horizontal codes; 10 and above vertical.
  void ApplyAlignment(int k);
  void OnNumberFormat();
  // -1 the lines dialog; 0 to 8 the presets.
  void ApplyLineStyle(int preset);
  void ToggleStyle(char on);
  void RowsColumns(bool insert);
  bool m_bBoxChoice = false;
  // The format commands of a report frame (menu, bars, accelerators) and
  // their update: true when the command is one of them.
  static bool HandleFormatCommand(class CVybbChildFrm* frame, wxCommandEvent& e);
  static bool UpdateFormatCommand(CVybbChildFrm* frame, wxUpdateUIEvent& e);
  // The caret's place in the current cell (x from the cell's left) and
  // its size.
  wxSize PlaceCaret(wxDC& dc, int col, int row, const VyPixRect& r, wxPoint* caret);

  // --- Selection, mouse and keyboard (client pixels of this pane) ---
  // Hit kinds.
  static constexpr int kHitNone = 0, kHitHeader = 1, kHitBorder = 2, kHitHiddenBorder = 3, kHitCell = 10,
                       kHitCurrent = 11;
  // The cell under a point: 0, 10 or 11 (sets the cursor).
  int HitTestCell(wxPoint p, int& col, int& row);
  // The header under a point: 0 to 3; for a border band the track
  // position and offset (sets the cursor).
  int HitTestHeader(wxPoint p, int& col, int& row);
  void ClickSelect(wxPoint p);
  void DragSelect(wxPoint p);
  // Phase 0 start, 1 move, 2 end.
  void TrackBorder(wxPoint p, int phase);
  void TrackBorderInPane(wxPoint p, int phase);
  void DrawTrackLine(wxDC& dc, const wxSize& client);
  void ApplyBorderTrack();
  void PrepareKeyMove(int key);
  void MoveVertical(int key);
  void MoveHorizontal(int key);
  void MovePage(int key);
  void MoveHomeEnd(int key);
  bool NextRow(int key, int& col, int& row) const;
  bool NextColumn(int key, int& col, int& row) const;
  bool PageRows(int key, int& col, int& row) const;
  bool CaretLeft();
  bool CaretRight();
  // Scrolls until the cell (the current one when col < 0) shows.
  void EnsureCellVisible(bool redraw, int col = -1, int row = -1);
  void RedrawAllPanes(bool reset);
  // A scroll request of this pane (the scroll bar's event type; for thumb
  // tracking a position in pixels); the panes sharing its columns / rows
  // follow.
  void ScrollColumnsAllPanes(wxEventType code, int64_t pos);
  void ScrollRowsAllPanes(wxEventType code, int64_t pos);
  // Backspace or Delete in the current cell.
  void DeleteKey(int key);
  // Typed text (GBK bytes of one character).
  void TypeText(const std::string& gbk);
  void ApplyFont(const VyTextFormat& f, const std::string& codes);
  // The current cell at a point: mode 0 puts the caret there, mode 1
  // moves the character selection's end there.
  void SetCurrentCellByPoint(wxPoint p, int mode);
  // The visible position of the character boundary nearest to x in the
  // current cell.
  int CaretAtX(int x);
  // Context menu 305 with its items enabled for the present state.
  wxMenu* BuildContextMenu() const;
  // --- Row heights and column widths, page setup and printing
  // (VybbSizeDlg.cpp, VybbPageSetupDlg.cpp, VybbPrint.cpp) ---
  // The size being dragged in the first status pane; phase 2 clears it.
  void ShowTrackSize(int phase);
  // 43305: dialog 829 over the selection, one undo step.
  void OnRowHeightsColumnWidths();
  // 57605: dialog 831 on the sheet's print settings.
  void OnFilePageSetup();
  // 57607 and 57609: the print dialog or the preview.
  bool OnFilePrint(bool preview);
  // The pages as printed, into a PDF file (GBK path) without a dialog.
  bool PrintToPdf(const std::string& path);
  bool OnPreparePrinting(CVyPrintInfo& info);
  void OnBeginPrinting(wxDC& dc, CVyPrintInfo& info);
  void OnPrint(wxDC& dc, CVyPrintInfo& info);
  // The printable rectangle in printer dots.
  bool GetPrintArea(VyPixRect& area) const;
  VyPixRect GetDrawArea(bool printing) const;
  // Dots (printing) or pixels of columns c0 .. c1 - 1 and rows r0 .. r1 - 1,
  // each truncated by itself.
  wxSize SumDeviceSizes(int c0, int r0, int c1, int r1, bool printing) const;
  wxPoint GetCellOffset(int col, int row, bool printing) const;
  void PrintBlock(int c0, int r0, int c1, int r1, wxDC& dc, bool lastCols, bool lastRows);
  // Printing state the painters follow: printer dots, no selection, the
  // page fields filled, lines to the page's last column and row.
  bool m_bPrinting = false;
  int m_nPageNo = 0, m_nPageCount = 0;
  int m_nPrintUnit = 1;
  // Added to the sheet offsets of the block being printed.
  wxPoint m_printShift;
  int DeviceScale() const { return m_bPrinting ? m_nPrintUnit : 1; }
  wxFont PrintFont(wxDC& dc, const VyLogFont& f) const;
  wxSize DrawPrintRun(wxDC& dc, wxPoint* pen, const VyPixRect* clip, const std::string& run, const VyLogFont& font,
                      uint32_t color, uint32_t back);

  // --- Clipboard and undo ---
  bool CanCopy() const;
  bool CanCut() const;
  bool CanPaste() const;
  bool CanUndo() const;
  bool CanRedo() const;
  bool OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnEditUndo() { UndoRedo(true); }
  void OnEditRedo() { UndoRedo(false); }
  void DeleteSelection();
  void UndoRedo(bool undo);
  void UndoCellText(const VyUndoStep& s, bool undo);
  void UndoCellBlock(const VyUndoStep& s, bool undo);
  void UndoSizes(const VyUndoStep& s, bool undo);
  void UndoAlignment(const VyUndoStep& s, bool undo);
  void UndoLines(const VyUndoStep& s, bool undo);
  void UndoNumberFormats(const VyUndoStep& s, bool undo);
  void UndoSheet(const VyUndoStep& s, bool undo);
  // The text the program shares between report windows (the block last
  // copied with its format codes).
  static std::string& ModuleClipboard();
  // The system clipboard's text as GBK; false without text.
  // convertible: false when a character has no GBK form.
  static bool ReadClipboardText(std::string& gbk, bool& convertible);
  static bool WriteClipboardText(const std::string& gbk);

  // --- Edit states, print order and the report-engine commands ---
  // Each handler checks its own condition again (accelerators fire greyed
  // commands); the Can... tests are the update handlers' conditions.
  void OnEditPart(int part);
  bool CanEditPart(int part) const;
  void OnRowByRowPrint();
  void OnColumnByColumnPrint();
  // F5 (notPart 2) and F7 (notPart 1): a sub table that can be written.
  bool CanRunOnSubTable(int notPart) const;
  bool CanSummarise() const;
  // Variables and passwords: a sheet with cells that is not read-only.
  bool CanChangeSettings() const { return Editable(); }
  void OnCalculate();
  void OnAudit();
  void OnSummarise();
  void OnVariables();
  void OnPasswords();
  void OnCalculator();
  // What the calculation and the audit get of the open report.
  VybbSheetParts MakeSheetParts() const;
  // After a confirmed run: the differing cells against the copy as one
  // undo step of the kind.
  void RecordRunStep(const CVybbData& copy, int kind);

  // The drag state (tests read it).
  int m_hitCol = 0, m_hitRow = 0;
  int m_nHitKind = 0;
  bool m_bButtonDown = false;
  int m_trackPos = 0, m_trackOffset = 0;
  wxPoint m_lastMouse;
  wxTimer m_timer;

  // Measures of the last paint (benchmarks): fonts made, cells painted.
  static int64_t s_fontsMade;
  // Forgets the measured and painted runs (a cold paint).
  static void ClearPaintCaches();
  int m_nCellsPainted = 0;

 private:
  void OnPaint(wxPaintEvent& e);
  void OnSize(wxSizeEvent& e);
  void OnWheel(wxMouseEvent& e);
  void OnFocus(wxFocusEvent& e);
  void OnKey(wxKeyEvent& e);
  void OnLeftDown(wxMouseEvent& e);
  void OnLeftUp(wxMouseEvent& e);
  void OnMotion(wxMouseEvent& e);
  void OnCaptureLost(wxMouseCaptureLostEvent& e);
  void OnTimer(wxTimerEvent& e);
  void OnKeyDown(wxKeyEvent& e);
  void OnKeyUp(wxKeyEvent& e);
  void OnChar(wxKeyEvent& e);
  void OnContextMenu(wxContextMenuEvent& e);
  void OnPopupCommand(wxCommandEvent& e);
  bool HasCells() const;
  bool Editable() const;
  // The sub-table state on a cell with a mother-table text: the edit would
  // be dropped, so it is refused with the reason. True when refused.
  bool RefuseSubValue();
  void SetCursorId(int id);
  // Every pane of this pane row / column (row: the same rows).
  std::vector<CVybbView*> PanesSharing(bool rows) const;
  bool Selected(int col, int row) const;
  // A block's rectangle: columns from..to, rows from..to.
  VyPixRect BlockRect(int c0, int r0, int c1, int r1) const;
  void Fill(wxDC& dc, const VyPixRect& r, uint32_t color);

  CVybbSplitter* m_splitter;
  CVybbWxDoc* m_doc;
  int m_paneRow, m_paneCol;
  int m_firstCol = 0, m_firstRow = 0;
  // The scroll offsets of the first column and row, taken at each paint.
  int64_t m_sx = 0, m_sy = 0;
  wxPoint m_caretPos{-100, -100};
  // Modifier state of the event being handled.
  bool m_bShift = false, m_bCtrl = false;
  int m_cursorId = -1;
  // The border drag's line, shown over the painted pane.
  bool m_bTrackShown = false;
  bool m_bPainting = false;
  wxSize m_paintSize;
};

class CVybbSplitter : public wxWindow {
 public:
  CVybbSplitter(wxWindow* parent, CVybbWxDoc* doc);
  // Splits at a pixel position of the client (0: no split in that
  // direction). A pane row / column keeps its rows / columns.
  void SplitAt(int x, int y);
  int PaneRows() const { return m_rows; }
  int PaneCols() const { return m_cols; }
  CVybbView* GetPane(int row, int col) const;
  // Scrolls every pane of a pane column to a first column, of a pane row
  // to a first row, and updates the shared scroll bar.
  void ScrollPaneColumn(int paneCol, int firstCol);
  void ScrollPaneRow(int paneRow, int firstRow);
  // Every pane painted again (with new scroll sizes when reset).
  void RedrawAllPanes(bool reset);
  // Paints every pane again at the next chance (another window changed
  // the report).
  void RefreshPanes();
  void UpdateScrollBars();
  static constexpr int kSplitBox = 7;

 private:
  void Relayout();
  void OnSize(wxSizeEvent& e);
  void OnScroll(wxScrollEvent& e);
  void OnMouse(wxMouseEvent& e);
  void OnPaint(wxPaintEvent& e);

  CVybbWxDoc* m_doc;
  CVybbView* m_panes[2][2] = {};
  wxScrollBar* m_hbar[2] = {};
  wxScrollBar* m_vbar[2] = {};
  int m_rows = 1, m_cols = 1;
  int m_splitX = 0, m_splitY = 0;
  // A split being dragged: 1 vertical split line, 2 horizontal, 3 both.
  int m_drag = 0;
};

// The font of a cell font description, in an installed face where the
// stored one is missing (kept by description).
const wxFont& ReportFont(const VyLogFont& f);

// F1: the word at the caret of a formula (or "#"); empty for the finder.
std::string GetHelpKeyword(const std::string& plain, int caret);
// Where F1 hands its keyword (empty: the help finder).
void SetReportHelpHook(std::function<void(const std::string& keyword)> f);
void ShowReportHelp(const std::string& keyword);

// The frame's size, page-setup and print commands: true when id is one of
// them (handled, or its state set).
bool OnSizePrintCommand(CVybbChildFrm& frame, int id);
bool OnSizePrintUpdate(CVybbChildFrm& frame, wxUpdateUIEvent& e, int id);
