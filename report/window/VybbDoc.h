// The report document without its windows: the main sheet and its saved
// copy, the cell parts, opening and saving of mother tables and sub tables,
// carrying inserted and deleted rows and columns into every sub table, undo
// and redo, row and column geometry, alignment and lines over the selection
// and the rich-text operations on GBK cell texts. The report window's
// document builds on it; what needs a window (the password dialog, the
// frame's status text, the report tree) goes through the hooks below.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/VyUtil.h"
#include "report/sheet/VybbData.h"

namespace vy::sql {
class Connection;
}

// One step of the undo history.
struct VyUndoStep {
  int nCaret = 0;
  int nCol = 0;
  int nRow = 0;
  int nEditPart = 0;
  int nKind = 0;
  std::string sText;
};

// An insertion (positive counts) or deletion (negative counts) of rows or
// columns not yet carried into the sub tables.
struct VyRowColChange {
  int x = 0, y = 0, dx = 0, dy = 0;
  bool operator==(const VyRowColChange&) const = default;
};

// What the painter needs of one cell: its four borders (left, top, right,
// bottom) with their colours, background, alignment and merged block.
struct VyCellDrawInfo {
  std::array<int, 4> line{};
  std::array<uint32_t, 4> color{};
  uint32_t back = 0xFFFFFF;
  VyIntPair align{0, 0}, from{0, 0}, to{0, 0};
};

// A font with its text colour: the format in effect at a place of a text.
struct VyTextFormat {
  VyLogFont font;
  uint32_t color = 0;
};

class CVybbDoc {
 public:
  // Undo kinds.
  static constexpr int kCellText = 0;
  static constexpr int kTyping = 1;
  static constexpr int kCellBlock = 2;
  static constexpr int kSizes = 3;
  static constexpr int kAlign = 4;
  static constexpr int kLines = 5;
  static constexpr int kNumFmt = 6;
  static constexpr int kRowsCols = 10;
  static constexpr int kCalc = 102;
  static constexpr int kAudit = 103;
  static constexpr size_t kMaxUndo = 20;

  static constexpr uint32_t kWindowTextColor = 0x000000;
  static constexpr uint32_t kWindowColor = 0xFFFFFF;
  static constexpr uint32_t kSilver = 0xC0C0C0;
  static constexpr char kEsc = 27;
  static constexpr char kFs = 28;

  // --- Hooks the report window fills (unset in tests until set) ---
  // Dialog 835: true when the operator typed the stored password; what
  // names the report (its name or its file). Unset: refused.
  using PasswordCheck = std::function<bool(const std::string& stored, const std::string& what)>;
  static void SetPasswordCheck(PasswordCheck f);
  // The report frame's status text while sub tables are processed.
  using ProgressText = std::function<void(const std::string& text)>;
  static void SetProgressText(ProgressText f);
  // The report tree's refill after a database save (the saved report
  // selected).
  using AfterSave = std::function<void(CVybbDoc& doc)>;
  static void SetAfterDatabaseSave(AfterSave f);
  // The other open report documents (for the save with sub tables).
  using OpenDocs = std::function<std::vector<CVybbDoc*>()>;
  static void SetOpenDocuments(OpenDocs f);

  CVybbDoc();
  virtual ~CVybbDoc() = default;

  // The year database (the signed-in one unless set).
  vy::sql::Connection* Db() const;
  void SetDb(vy::sql::Connection* db) { m_pDb = db; }

  // --- Cell store ---
  std::string GetCellPart(int col, int row, int part) const;
  std::string GetCellShownText(int col, int row, bool keepCodes, bool numFormat) const;
  std::string GetPartForEditState(const std::string& text, int part, bool keepCodes) const;
  void SetCellText(int col, int row, const std::string& value);
  void SetCellPart(std::string& text, std::string value, int part) const;
  std::string StripCodes(const std::string& text) const;
  std::string GetPartPlain(const std::string& text, int part) const;
  void GetCellParts(std::vector<std::string>& out, int part) const;
  std::string ApplyTextPrefix(const std::string& a, const std::string& b) const;
  void SetCellParts(const std::vector<std::string>& values, int part);
  VyCellDrawInfo GetCellDrawInfo(int col, int row) const;
  // The format codes before the first visible character.
  std::string FormatPrefix(const std::string& text) const;
  // The cell carries a mother-table text (part 0 not blank): such a cell
  // holds no sub-table value, so the sub-table state cannot type into it.
  bool HoldsMotherText(int col, int row) const;
  bool RefusesSubValue(int col, int row) const { return m_nEditPart == 3 && HoldsMotherText(col, row); }
  static const char* SubValueRefusal();
  // The same for a pasted block: a format with the count of values left out.
  static const char* SubValuesRefused();
  // What the message pane tells about the open report and its current
  // cell: how to reach what is greyed, and where a shown value comes from.
  std::string StatusHint() const;

  // --- Opening and saving ---
  bool OpenReportData(const std::string& path);
  bool OpenFromDatabase();
  bool OpenFromFile(const std::string& path);
  // The mother file and, for a sub table, its file. True when written (or
  // read-only, nothing written).
  bool WriteReportFiles(bool writeMother);
  bool SaveWithSubTables();
  void ResetNewReport();
  void ClearChangeState();
  void UpdateSubTableFolder(const std::string& pattern, std::string folder);
  void UpdateDatabaseSubTables();
  void UpdateSubTableFile(const std::string& path);
  // Applies the row/column change list to a sub table's sheet; false after
  // showing why.
  bool ApplyRowColumnChanges(const std::string& title, CVybbData& sheet);
  static void ShowSubTableError(const std::string& title, int code);
  // A sub table that cannot follow the change list, with the error code of
  // ShowSubTableError.
  struct SubTableFailure {
    std::string title;
    int code = 0;
  };
  // True (after naming them) when other windows show this report.
  bool CheckOpenReports();
  // The window name of the report: "(n)name[\sub]" or its file.
  std::string WindowName() const;
  void AfterDatabaseSave();
  bool IsModified() const;

  // --- Undo ---
  void PushUndoStep(VyUndoStep step, bool useCurrentCell, bool toUndo, bool clearRedo);
  bool PopUndoStep(VyUndoStep& step, bool fromUndo);
  void CloseTypingStep();
  void CountChange(bool up, int part, int kind);
  bool MakeSizeStep(const std::vector<int>& widths, const std::vector<int>& heights, VyUndoStep& step) const;
  void ApplySizeStep(const VyUndoStep& step);
  bool MakeAlignStep(const std::vector<VyIntPair>& align, const std::vector<VyIntPair>& from,
                     const std::vector<VyIntPair>& to, VyUndoStep& step) const;
  void ApplyAlignStep(const VyUndoStep& step);
  bool MakeLineStep(const std::vector<VyIntPair>& lines, const std::vector<VyIntPair>& colors,
                    const std::vector<uint32_t>& backs, VyUndoStep& step) const;
  void ApplyLineStep(const VyUndoStep& step);

  // --- Rows and columns ---
  void SetColumnWidthPixels(int col, int pixels);
  void SetRowHeightPixels(int row, int pixels);
  void ResizeSelectedByDrag(int col, int row, int pixels);
  void GetSelectionSizes(VyRect4& rect, VyIntPair& size, VyIntPair& same) const;
  void SetSizes(VyRect4 rect, int width, int height, bool setWidth, bool setHeight);
  void InsertRows(int pos, int count);
  void InsertColumns(int pos, int count);
  void DeleteRowsColumns(int x, int y, int dx, int dy);
  void AdjustPointAfterDelete(VyIntPair& point, int x, int y, int dx, int dy) const;

  // --- Selection ---
  bool IsCellSelected(int col, int row) const;
  bool IsCellInBlock(const VyRect4& block, int col, int row) const;
  bool UpdateBlockList(int hitCol, int hitRow, bool shift, bool ctrl);
  void ClampBlock();
  // The current block, left <= right and top <= bottom.
  VyRect4 CurrentBlock() const;
  // Every block of the selection (the earlier ones, then the current one),
  // or the current cell outside block mode.
  std::vector<VyRect4> SelectionBlocks() const;

  // --- Alignment and lines ---
  void GetSelectionAlign(VyIntPair& codes, VyIntPair& same, int& severalBlocks);
  bool ApplyAlign(int h, int v, bool setH, bool setV);
  void ClearSpansInBlock(const VyRect4& r, bool setH, bool setV);
  void ClearSpan(int col, int row, bool setH, bool setV);
  void SetAlignBlock(int h, int v, const VyRect4& r, bool setH, bool setV);
  // Styles and colours in the order left, top, right, bottom.
  struct BlockLines {
    std::array<int, 4> style{};
    std::array<bool, 4> setStyle{};
    std::array<uint32_t, 4> color{};
    std::array<bool, 4> setColor{};
    int inner = 1;
    bool setInner = false;
    uint32_t innerColor = kSilver;
    bool setInnerColor = false;
    uint32_t back = kWindowColor;
    bool setBack = false;
  };
  // Out: the set flags are the "same" flags.
  bool GetBlockLines(BlockLines& out) const;
  void SetBlockLines(const BlockLines& in);

  // --- Rich text ---
  int VisibleToRaw(std::string& text, int& count) const;
  void InsertText(std::string& text, const std::string& inserted, int& caret) const;
  void DeleteChars(std::string& text, int& caret, int count) const;
  std::string CutRange(std::string& text, int start, int end) const;
  VyTextFormat ParseCodes(const std::string& text, int count, const VyTextFormat* start = nullptr) const;
  std::string BuildCodes(const VyTextFormat& a, const VyTextFormat& b) const;
  std::string NormalizeCodes(const std::string& text) const;
  std::string FillCodeValues(const VyTextFormat& f, const std::string& set) const;
  std::string RemoveCodes(const std::string& text, const std::string& set) const;
  bool CodeInSet(const std::string& code, const std::string& set) const;
  std::string ApplyCodesToRange(const std::string& text, int start, int end, const VyTextFormat& f,
                                const std::string& set) const;
  void SaveFormatUndoStep();
  bool ApplyFontToSelection(const VyTextFormat& f, const std::string& set);
  void GetSelectionFormat(VyTextFormat& f, std::string& set) const;
  void CollectChangingCodes(const std::string& text, int start, int end, const VyTextFormat& f,
                            std::string& set) const;
  void AddCodesToSet(std::string& set, const std::string& codes) const;
  int InsertGapMarkers(std::string& text) const;
  void GetBlockNumberFormat(VyIntPair& pair, bool& uniform) const;
  std::string SetBlockNumberFormat(int minDec, int maxDec, bool apply);
  std::string ApplyNumberFormatStep(const std::string& undo);
  std::string BuildSumExpression() const;
  VyTextFormat DefaultFormat() const;

  // --- Pagination (VybbPages.cpp) ---
  // Widths of columns c0 .. c1 - 1 and heights of rows r0 .. r1 - 1.
  VyIntPair SumSizes(int c0, int r0, int c1, int r1) const;
  // The cells between the fixed rows and columns (ends excluded); false
  // when none are left.
  bool GetBodyRange(VyRect4& body) const;
  // The room for body cells on a page at a scale, in sheet units.
  bool GetPageArea(int scale, int& width, int& height) const;
  // (column pages, row pages); (0, 0) without room or body.
  VyIntPair CountPages(int scale) const;
  // The body cells of one page (ends excluded); all 0 without pages.
  VyRect4 GetPageRange(int colPage, int rowPage) const;
  bool IsColumnBreak(int col) const;
  bool IsRowBreak(int row) const;
  // (column page, row page) of a printed page number (1-based) in the
  // sheet's page order, from the counts kept when printing was prepared.
  VyIntPair PageOfNumber(int page) const;

  // Zoom and print scale as divisors: a stored value of 0 or less counts
  // as 100.
  int ScreenFactor() const;
  int PrintFactor() const;

  // --- Fields ---
  CVybbData m_data;      // the main sheet
  CVybbData m_saved;     // as last opened or saved
  bool m_bIncremental = true;
  bool m_bRowPrint = false, m_bColPrint = false;
  bool m_bBold = false, m_bItalic = false, m_bUnderline = false;
  VyTextFormat m_caretFormat;
  int m_nHAlign = 0, m_nVAlign = 0;
  double m_fScrX = 0.379147, m_fScrY = 0.379147;
  double m_fPrtX = 0, m_fPrtY = 0;
  int m_nEditPart = 0;
  std::array<int, 10> m_nChange{};
  std::string m_sMotherPath;
  std::string m_sSubPath;
  bool m_bSubTable = false;
  bool m_bReadOnly = false;
  bool m_bInDb = false;
  int m_nNo = -1;
  std::string m_sSubNo;
  int m_nColPages = 0, m_nRowPages = 0;
  int m_nFirstColPage = 0, m_nFirstRowPage = 0, m_nLastColPage = 0, m_nLastRowPage = 0;
  std::deque<VyUndoStep> m_undo, m_redo;
  std::deque<CVybbData> m_undoSheets, m_redoSheets;
  std::vector<VyRowColChange> m_changes;

 protected:
  // The path and title follow from the fields; the window document shows
  // them.
  virtual void RenewTitle() {}
  bool CheckPassword(const std::string& stored, const std::string& what) const;

  vy::sql::Connection* m_pDb = nullptr;

 private:
  // A sub table reshaped by the update passes of one save, waiting to be
  // stored: its file or its sub-table number.
  struct PendingTable {
    std::string key;
    CVybbData sheet;
  };
  std::vector<PendingTable>* m_pPending = nullptr;
  std::vector<SubTableFailure>* m_pFailed = nullptr;
  // Reshapes every sub table of the report by the change list.
  void CollectSubTables(std::vector<PendingTable>& pending, std::vector<SubTableFailure>& failed);
};

// Swaps a and b when a is greater.
void OrderPair(int& a, int& b);
