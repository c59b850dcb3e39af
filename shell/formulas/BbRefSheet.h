// One report sheet as formulas read it: its name, its size and the texts of
// its cells, read from a report file, from the report tables, or taken
// over from a sheet already open. The formula evaluator holds two; the
// report summarising holds one for the total report.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CBbRefSheet {
 public:
  // An empty cache whose context date is today.
  CBbRefSheet();
  virtual ~CBbRefSheet() = default;
  CBbRefSheet(const CBbRefSheet&) = default;
  CBbRefSheet& operator=(const CBbRefSheet&) = default;

  // Reads the named report: a .QVT or .BSJ file, or (no extension) a report
  // of the report tables. False, the cache unchanged, when it cannot.
  bool Load(const std::string& name);
  // Holds a sheet that is already in memory (the cells are copied).
  void Attach(const std::string& name, int rows, int cols, const std::vector<std::string>& cells);
  // Attach with other's name, size and cells (shared until changed); the
  // context date stays this cache's.
  void AttachSheet(const CBbRefSheet& other);
  // A cell string of this sheet as the cell's display text: for a report
  // file, the text before the first 0x01 without its format codes.
  void CleanCellText(std::string* text) const;
  // Adds the numbers of source into this sheet (source x 10^-scale), cell
  // by cell over the rows and columns both have; cells whose attribute pair
  // starts negative, or where either text is no number, stay as they are.
  void AddSheet(const CBbRefSheet& source, const std::vector<std::pair<int, int>>& pairs, int scale, int decimals);

  // The cell strings, row by row (row r, column k at r x m_nCols + k). The
  // strings are shared between copies until one of them changes them, so
  // the copies the evaluator makes for nested evaluations stay cheap.
  const std::vector<std::string>& Cells() const { return *m_cells; }
  std::vector<std::string>& MutableCells();
  // MutableCells for a sheet that other (a cache of it) may hold: when
  // only the two hold the cells, other is attached to this sheet and both
  // see the change; otherwise other lets go, so nothing is copied.
  std::vector<std::string>& MutableCellsWith(CBbRefSheet& other);
  // The cell (row, col) from 0; empty outside the sheet.
  std::string GetCell(int row, int col) const;
  // GetCell and CleanCellText in one, copying the cell into *scratch only
  // when there is something to clean.
  const std::string& CellText(int row, int col, std::string* scratch) const;
  // Whether CleanCellText changes texts of this sheet (a report file's).
  bool HasFormatCodes() const;

  bool m_bLoaded = false;
  int m_nYear = 0;
  int m_nMonth = 0;
  int m_nDay = 0;
  std::string m_strName;
  int m_nRows = 0;
  int m_nCols = 0;

 private:
  std::shared_ptr<std::vector<std::string>> m_cells;
};
