// The grid views of form documents, in levels that talk only through
// virtual operations: CVyFormView (page areas, geometry, drawing, the
// current cell, keys, mouse, clipboard and undo), CSecondView (the form
// definition, the page head, find and replace, fill and blank rows,
// overprinting), CThirdView (printing, notes, keys and context menu).
// CForthView (forms/wx/ForthView.h) connects them to the document. The
// grid is one custom-drawn window; its rules are in forms/GridRules.h.
#pragma once
#include <wx/docview.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/VyPageSet.h"
#include "controls/wx/VyPrintLayout.h"
#include "forms/GridRules.h"
#include "forms/VyFormDef.h"

class CVyDatabase;
class wxMenu;
class wxWindow;
class CVyFormView;

// The page-setup dialog of the grid (edits a copy of the page set for the
// document kind and the product); while none is installed 57605 is greyed.
using VyGridPageSetup = std::function<bool(CVyPageSet& set, int kind, int product, wxWindow* parent)>;
void SetGridPageSetupDialog(VyGridPageSetup dialog);

struct VyGridCellPos {
  int caret = 0, row = 0, col = 0;
  std::string area = "TEXT";
  bool SameCell(const VyGridCellPos& o) const { return row == o.row && col == o.col && area == o.area; }
};

class CVyFormView : public wxView {
 public:
  CVyFormView();
  ~CVyFormView() override;

  // --- Platform view ---
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC* dc) override;
  // The first update is the initial one (rows are there by then).
  void OnUpdate(wxView* sender, wxObject* hint) override;
  bool OnClose(bool deleteWindow) override;
  virtual void OnInitialUpdate();
  wxWindow* GetGridWindow() const { return m_pWnd; }

  // --- Virtual operations ---
  virtual void InitLayout();
  virtual void ChangeRowCount(int count) { (void)count; }
  virtual void DrawFoot(wxDC& dc) { (void)dc; }
  virtual void DrawCell(wxDC& dc, int row, int col, const std::string& area) { (void)dc, (void)row, (void)col, (void)area; }
  virtual void GetCellText(int row, int col, const std::string& area, std::string& text, std::string& type, int& width,
                           int& decimals);
  virtual void SetCellText(int row, int col, const std::string& area, const std::string& text) {
    (void)row, (void)col, (void)area, (void)text;
  }
  virtual bool CanEditCell(int row, int col, const std::string& area) {
    (void)row, (void)col, (void)area;
    return true;
  }
  virtual void OnLeaveCell(const std::string& text, int row, int col, const std::string& area) {
    (void)text, (void)row, (void)col, (void)area;
  }
  virtual void InsertRows(int row, int lastRow, int count) { (void)row, (void)lastRow, (void)count; }
  virtual void OnEnterCell(int row, int col, const std::string& area) { (void)row, (void)col, (void)area; }
  virtual void OnCellChanging(int row, int col, const std::string& area) { (void)row, (void)col, (void)area; }
  virtual int GetRowsPerPage(bool printing);
  virtual int GetColumnX(int col, bool printing, const std::string& area, int row, bool useCellPosition);
  virtual int GetCellX(int col, bool printing, const std::string& area, int row);
  virtual int GetRowY(int row, const std::string& area);
  virtual void DrawBody(wxDC& dc);
  virtual void DrawGrid(wxDC& dc);
  virtual void DrawRowText(int row, wxDC& dc, const std::string& text, const std::string& align,
                           const std::string& area);
  // Where the title and the page notes are laid out: the table's width, and
  // on screen, of a table wider than the window, the part of it in view.
  void GetHeadLineSpan(int* left, int* width);
  virtual void DrawNoteText(int row, int colOrPos, wxDC& dc, const std::string& text, const std::string& placement,
                            const std::string& area, int yOffset) {
    (void)row, (void)colOrPos, (void)dc, (void)text, (void)placement, (void)area, (void)yOffset;
  }
  virtual void ResetView();
  // What the texts of the columns need on the device (cells, heads,
  // totals), in device units, measured in the fonts they are drawn with.
  virtual void CollectColumnNeeds(bool printing, std::vector<vygrid::ColumnNeed>& needs);
  // True while the columns keep the widths the form sets (an overprint
  // lands in the boxes of the stationery).
  virtual bool KeepsColumnWidths(bool printing) { (void)printing; return false; }
  virtual void FreeBuffers();
  virtual void AppendRowIfFilled();
  virtual bool CanInsertRows() { return true; }
  virtual void OnPrintScale() {}
  // Keys of each level; true when handled.
  virtual bool OnKeyDown(int key, bool shift, bool ctrl, bool alt);
  virtual void OnContextMenu(const wxPoint& point);
  virtual bool OnPreparePrinting(CVyPrintInfo& info);
  virtual void OnPrepareDC(wxDC& dc, CVyPrintInfo& info);
  virtual void OnPrint(wxDC& dc, CVyPrintInfo& info);
  // Whether a command is enabled at this level (menus and context menu).
  virtual bool IsCommandEnabled(int command);
  virtual bool RunCommand(int command);

  // --- Layout ---
  void SetAreaRows(int text, int formHead, int formFoot, int head, int foot);
  void SetColumns(const std::vector<int>& widths);
  void SetAreaCells(const std::string& area, int row, const std::vector<std::pair<int, int>>& cells);
  void ClearAreas();
  void ApplyColumnWidths();
  int GetCellCount(int row, const std::string& area) const;
  int GetMaxCells(const std::string& area) const;
  int GetTableWidth(bool printing);
  int GetCellWidth(int col, const std::string& area, int row);
  wxRect GetCellRect(int row, int col, const std::string& area);
  int GetRowTop(int row, const std::string& area);
  int GetPageCount(bool printing);
  int GetScrollOffsetY() const { return IsPrinting() ? m_nPrintFirstRow : m_nFirstRow; }
  int GetLineSpacing(bool printing) const;
  wxFont GetAreaFont(const std::string& area);
  wxColour GetAreaColor(const std::string& area) const;
  int GetTextWidth(wxDC& dc, const std::string& text);
  void UpdateScrollSizes(bool repaint);
  // The texts changed: the columns are measured again before they are next
  // laid out.
  void InvalidateFit();
  bool IsPrinting() const { return m_bPrinting; }
  // What the window shows: the page, the current cell with its caret and a
  // boundary being dragged.
  void PaintScreen(wxDC& dc);
  // The geometry of the screen or of the paper.
  vygrid::Metrics ComputeMetrics(bool printing);
  const vygrid::Metrics& Geometry(bool printing);
  // DrawGrid's pen width (device pixels per 0.25 mm on paper).
  int GridPenWidth() const;

  // --- Editing ---
  bool MoveToCell(int row, int col, int caret, const std::string& area, int x = 0, int y = 0, bool select = true);
  void EnsureCellVisible();
  void LoadCurrentCell();
  // A block of cells: the anchor in another cell of the current area.
  bool HasBlock() const { return m_anchor.area == m_cur.area && !m_anchor.SameCell(m_cur); }
  bool HasSelection() const {
    return m_anchor.area == m_cur.area && (!m_anchor.SameCell(m_cur) || m_anchor.caret != m_cur.caret);
  }
  bool TextRowShown(int row);
  // Typed text (GBK bytes of one character).
  bool TypeText(const std::string& gbk);
  // One typed character; false (nothing stored) when GBK has no code for it.
  bool TypeChar(wxUniChar ch);
  void SelectRowColumnAll(const std::string& hit, int row, int col);
  // Hit test of a point of the window (scroll position included).
  std::string HitTest(const wxPoint& point, int* row, int* col);
  void ScrollToRow(int first);
  void ScrollToX(int x);

  // --- Clipboard, delete, undo ---
  bool Copy();
  void Cut();
  void Paste();
  void Delete();
  void DeleteInCell();
  void Undo() { UndoRedo(m_undo.undo, m_undo.redo); }
  void Redo() { UndoRedo(m_undo.redo, m_undo.undo); }
  void Calculator();
  void PushUndo(const vygrid::CellUndoRecord& before);
  vygrid::CellUndoRecord CurrentState();
  static vygrid::BlockSize GetTextBlockSize(const std::string& text) { return vygrid::GetTextBlockSize(text); }
  static std::string GetBlockCell(const std::string& text, int row, int col) {
    return vygrid::GetBlockCell(text, row, col);
  }
  // Records that rows were inserted or moved (undo follows the rows).
  void NoteRowsInserted(int at, int count) { m_undo.RowsInserted(at, count); }

  // --- State ---
  CVyPageSet m_PageSet;
  int m_nDocKind = 0;
  CVyDatabase* m_pDb = nullptr;
  int m_nProductNo = 0;
  std::vector<int> m_Widths;
  int m_nTextRows = 1, m_nFormHeadRows = 0, m_nFormFootRows = 0, m_nHeadRows = 0, m_nFootRows = 0;
  std::vector<std::vector<std::pair<int, int>>> m_HeadCells, m_FootCells;
  int m_nLeft = 10, m_nTop = 10, m_nRight = 10, m_nBottom = 20;
  bool m_bVertLines = true;
  double m_fScaleX = 0.7085, m_fScaleY = 0.7085, m_fScreenLine = 0.2, m_fFontScale = 1.8;
  wxMenu* m_pContextMenu = nullptr;

  bool m_bEditing = false;
  bool m_bModified = false;
  VyGridCellPos m_cur, m_anchor;
  struct Entered {
    int row = -1, col = -1;
    std::string area, text, type;
    int width = 0, decimals = 0;
  } m_entered;
  bool m_bFocus = false;
  int m_nMouseMode = 0;
  bool m_bWholeSelect = false;
  vygrid::CVyUndoLists m_undo;
  // The boundary drag.
  std::string m_sDragKind;
  int m_nDragCol = 0, m_nDragStartX = 0, m_nDragStartY = 0, m_nDragX = -1, m_nDragY = -1;

  int m_nFirstRow = 0;  // first TEXT row on the screen
  int m_nScrollX = 0;   // horizontal scroll in pixels
  bool m_bPrinting = false;
  int m_nPrintFirstRow = 0;
  int m_nPrintPage = 1;
  wxSize m_printPpi{254, 254};

 protected:
  void UndoRedo(std::vector<vygrid::CellUndoRecord>& from, std::vector<vygrid::CellUndoRecord>& to);
  bool CellExists(int row, int col, const std::string& area) const;
  void PaintEditCell(wxDC& dc);
  void DrawCellFrame(wxDC& dc);
  // The part of the current text shown in the cell: its first byte.
  size_t ShownStart(wxDC& dc, const std::string& text, size_t caret, int width);
  void CaretFromX(wxDC& dc, int x);
  void PlaceCaret();
  void MoveLeft(bool tab);
  void MoveRight(int key);
  void MoveUp();
  void MoveDown();
  void HomeEnd(bool home, bool ctrl);
  bool MoveCaret(int key);
  void DeleteChar(bool back);
  void BindWindow();
  void BindCommands();
  void HandleMouse(wxMouseEvent& e);
  void HandleScroll(wxScrollWinEvent& e);
  int ClientWidth() const;
  int ClientHeight() const;
  // The font cache of the screen (rebuilt when the page set changes).
  wxFont MakeAreaFont(int index, bool printing, wxDC* dc);
  int FontIndex(const std::string& area) const;
  // Fonts made once per size and device resolution (a cell draws with one).
  struct CachedFont {
    int height = 0, ppi = 0, weight = 0;
    bool italic = false, underline = false;
    std::string face;
    wxFont font;
  };
  CachedFont m_fonts[2][4];
  // The width of a text in an area's font on the device.
  int TextExtent(int fontIndex, bool printing, const std::string& text);
  bool m_bFitValid[2] = {false, false};
  std::vector<vygrid::ColumnNeed> m_fitNeeds[2];
  bool m_bCacheValid = false;
  vygrid::Metrics m_cache;
  std::vector<int> m_cacheXs;
  bool m_bShift = false;
  bool m_bInitialDone = false;
  wxWindow* m_pWnd = nullptr;
  bool m_bDrawSelected = false;
  int m_nCaretX = 0, m_nCaretY = 0;
  bool m_bUseMouseX = false;
  int m_nMouseX = 0;

  wxDECLARE_DYNAMIC_CLASS(CVyFormView);
};

class CSecondView : public CVyFormView {
 public:
  // --- Virtual operations of this level ---
  virtual void DrawHeadArea(wxDC& dc);
  virtual void DrawPageHead(wxDC& dc) { DrawHeadArea(dc); }
  virtual void GetNoteValue(CVyFormHeadNote& note) { (void)note; }
  virtual void InitialUpdateHook1() {}
  virtual void InitialUpdateHook2() {}
  virtual wxColour GetCellColor(int col, int row, const std::string& area) {
    (void)col, (void)row;
    return GetAreaColor(area);
  }

  void InitLayout() override;
  int GetRowsPerPage(bool printing) override;
  void DrawBody(wxDC& dc) override;
  // The cells and the blocks of the column head.
  void CollectColumnNeeds(bool printing, std::vector<vygrid::ColumnNeed>& needs) override;
  bool KeepsColumnWidths(bool printing) override { return printing && m_bOverprint; }
  // The form whose column head is drawn.
  virtual const CVyFormDef& HeadForm() const { return m_FormDef; }
  void DrawNoteText(int row, int colOrPos, wxDC& dc, const std::string& text, const std::string& placement,
                    const std::string& area, int yOffset) override;
  void ResetView() override;
  void OnInitialUpdate() override;
  void OnDraw(wxDC* dc) override;
  bool OnKeyDown(int key, bool shift, bool ctrl, bool alt) override;
  bool IsCommandEnabled(int command) override;
  bool RunCommand(int command) override;

  void ApplyFormDef();
  void DrawFormHead(wxDC& dc, const CVyFormDef& def);
  void DrawBlockText(wxDC& dc, const wxRect& rect, const std::string& text, int fontHeight, const std::string& align);
  // The selected block, else the whole table (false).
  bool GetSelectedRange(vygrid::CellRange& range) const;
  std::string GetSelectedText();
  void Overprint();
  void PasteIntoCells();
  void FillColumn();
  // Find with the dialog, find next, replace with the dialog.
  void Find();
  bool FindNext(bool afterBlock = false);
  void Replace();
  // What the dialog leaves: the replace runs over the remembered range.
  int ReplaceAll();
  void InsertBlankRow(bool after);

  CVyFormDef m_FormDef;
  bool m_bPageHead = false;
  bool m_bEnterDown = false;
  bool m_bDirectPrint = false;
  bool m_bOverprint = false;
  std::string m_sFind, m_sReplaceFind, m_sReplaceWith;
  bool m_bWholeCell = false;
  vygrid::CellRange m_findRange;
  // The find dialog (its answer false: cancelled); tests put their own.
  std::function<bool(CSecondView& view, bool findOnly)> m_findDialog;

  wxDECLARE_DYNAMIC_CLASS(CSecondView);
};

// The cells of one HEAD or FOOT row: (position in thousandths, width in
// characters).
class CRowCellList {
 public:
  std::vector<std::pair<int, int>> m_cells;
  bool operator==(const CRowCellList&) const = default;
};

class CThirdView : public CSecondView {
 public:
  virtual void DrawAreaCellText(int row, wxDC& dc, const std::string& text, const std::string& align,
                                const std::string& area) {
    CVyFormView::DrawRowText(row, dc, text, align, area);
  }
  virtual void DrawAreaNoteText(int row, int pos, wxDC& dc, const std::string& text, const std::string& kind,
                                const std::string& area, int reserved) {
    DrawNoteText(row, pos, dc, text, kind, area, reserved);
  }
  virtual void AddContextCommands(wxMenu* menu) { (void)menu; }
  virtual bool UpdateContextCommands(int command) {
    (void)command;
    return true;
  }
  virtual const CVyFormDef* GetFormDef() { return nullptr; }
  virtual bool OnEnterKey() { return false; }
  virtual void FillSystemNote(CVyFormHeadNote& note);
  virtual void GetPageNumberText(CVyFormHeadNote& note);
  virtual void DrawNotes(wxDC& dc);

  void InitLayout() override;
  void DrawFoot(wxDC& dc) override;
  void ResetView() override;
  void DrawPageHead(wxDC& dc) override;
  const CVyFormDef& HeadForm() const override { return m_ViewDef; }
  void OnInitialUpdate() override;
  void OnPrepareDC(wxDC& dc, CVyPrintInfo& info) override;
  bool OnKeyDown(int key, bool shift, bool ctrl, bool alt) override;
  void OnContextMenu(const wxPoint& point) override;
  bool IsCommandEnabled(int command) override;
  bool RunCommand(int command) override;

  void SetRowCells(const std::string& area, int row, const CRowCellList& cells);
  void SetColumnWidths(const std::vector<int>& widths);
  // The print command (dialog, then the pages) and the PDF path of tests
  // and the program's print to file.
  bool FilePrint(bool direct = false);
  bool PrintToPdf(const std::string& path);
  bool RenderPage(wxDC& dc, int page, const wxSize& pixels, const wxSize& mm);
  // The layout that prints this view.
  virtual std::unique_ptr<CVyPrintLayout> MakePrintLayout();

  int m_nOddEven = 0;
  bool m_bLayoutReady = false;
  CVyFormDef m_ViewDef;
  std::string m_sFieldMode = "0";

  wxDECLARE_DYNAMIC_CLASS(CThirdView);
};

// The context popup of a grid view with its items' states (the caller owns
// and shows it).
wxMenu* BuildGridContextMenu(CThirdView& view);
