// The report sheet: a grid of cells, each holding its text, fetch formula
// and audit formula (parts joined by the byte 0x01), with cell formats,
// grid lines, sizes, page settings and the report's formula variables.
// Kept in report files (.QVT whole, .BSJ cell values only) and in the
// report tables of the year database.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/VyUtil.h"
#include "shell/formulas/VyVarTable.h"

namespace vy::sql {
class Connection;
}
class CVyArchiveReader;
class CVyArchiveWriter;

struct VyRect4 {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const VyRect4&) const = default;
};
using VyIntPair = std::pair<int, int>;

class CVybbData {
 public:
  static constexpr const char* kSignature = "Vybb-> 1.0";
  static constexpr char kPartSeparator = '\x01';
  // The most rows and columns a sheet holds: the commands that add rows or
  // columns are offered only below these.
  static constexpr int kMaxRows = 900;
  static constexpr int kMaxCols = 60;
  // A cell of a text block that is left as it is.
  static constexpr char kUnchanged = '\x03';

  CVybbData() { InitDefaults(); }
  // A copy has no variables of its own: the report's variables live with
  // the report, not with the copies made for undo and calculation.
  CVybbData(const CVybbData& other) { CopyFrom(other); }
  // An assignment keeps the target's variables.
  CVybbData& operator=(const CVybbData& other) {
    CopyFrom(other);
    return *this;
  }
  // Moving hands over everything, the variables too.
  CVybbData(CVybbData&&) = default;
  virtual ~CVybbData() = default;

  void InitDefaults();
  // Every field but the variables and the utility object.
  void CopyFrom(const CVybbData& other);

  // --- Text blocks (cells separated by tabs, rows ended by line feeds) ---
  // Writes block into the cells with its top-left cell at (col, row); a
  // cell of the single byte kUnchanged is left alone, cells outside the
  // sheet are skipped. Returns the texts replaced, kUnchanged where a cell
  // kept its text, clipped to the sheet, for the reverse step.
  std::string ReplaceCellBlock(const std::string& block, int col, int row);
  // other's texts for the cells (over the common top-left area) whose texts
  // differ from this sheet's, kUnchanged elsewhere, in the bounding
  // rectangle *rect (left, top, right, bottom) of those cells. "" when none
  // differs (*rect then (w-1, h-1, 0, 0)) or when the area is empty (*rect
  // untouched).
  std::string DiffReportCells(const CVybbData& other, VyRect4* rect) const;

  int CellCount() const { return nRowNum * nColNum; }
  int NodeCount() const { return (nRowNum + 1) * (nColNum + 1); }

  // --- Report files ---
  // (VybbFile.cpp) Reads a .QVT report file or a .BSJ sub-table file (by
  // the extension, without regard to case); headerOnly reads the signature
  // and passwords alone. False after showing why (nothing shown for an
  // empty file).
  bool ReadReportFile(const std::string& path, bool headerOnly);
  // Writes the sheet as a .QVT or .BSJ file (another extension: an empty
  // file). The bytes go to a temporary file beside it that takes the old
  // file's place only once complete, so a failed write leaves the old file
  // as it was. False after showing why.
  bool WriteReportFile(const std::string& path);
  // The writes of WriteReportFile go through this (fwrite by default), so
  // that a test can make the disk run full; nullptr restores fwrite.
  using WriteFn = size_t (*)(const void* data, size_t size, size_t count, FILE* f);
  static void SetWriteFunction(WriteFn fn);
  // The parts of a report file (false: the reader ran out or a check
  // failed, which LoadHeader and LoadCells have shown).
  bool Load(CVyArchiveReader& ar);
  bool LoadHeader(CVyArchiveReader& ar);
  bool LoadCells(CVyArchiveReader& ar);
  void Store(CVyArchiveWriter& ar) const;
  void StoreHeader(CVyArchiveWriter& ar) const;
  void StoreCells(CVyArchiveWriter& ar) const;

  // --- Report tables ---
  // A report named in a formula: "[database\]report[\sub\sub...]". Reads
  // its header and the sub table's values alone into the cells. False,
  // nothing read, when the reference is no database reference or names a
  // database that is not a year database of the server.
  bool LoadByName(const std::string& reference, vy::sql::Connection* db);
  // The bbInfo row; false (sheet unchanged) when there is none.
  bool LoadInfo(const std::string& prefix, int nNo, vy::sql::Connection* db);
  void LoadSubTableFromDb(const std::string& prefix, int nNo, const std::string& subNo, bool plain,
                          vy::sql::Connection* db);
  void LoadSubTableNames(const std::string& prefix, int nNo, const std::string& subNo, vy::sql::Connection* db);

  // --- Fields ---
  std::string sTitle;
  std::string srptNo;
  std::string sFmtText;
  std::string sNa;
  std::string sCopyRight;
  std::string sWritePsd;
  std::string sReadPsd;
  int nRowNum = 0;
  int nColNum = 0;
  std::vector<int> arRowHeight;
  std::vector<int> arColWidth;
  std::vector<VyIntPair> arNodeLine;
  std::vector<VyIntPair> arNodeColor;
  std::vector<uint32_t> arBkColor;
  std::vector<VyIntPair> arAlign;
  std::vector<VyIntPair> arSpanFrom;
  std::vector<VyIntPair> arSpanTo;
  std::vector<VyIntPair> arNumFmt;
  std::vector<std::string> arCellText;
  VyRect4 rectBound;
  VyRect4 rectStatic;
  VyIntPair sizePaper;  // (width, height), turned while landscape
  std::vector<int> arColBreak;
  std::vector<int> arRowBreak;
  int bIsRowFirst = 0;
  int nScrFact = 100;
  int nLpFact = 100;
  int nCurCol = 0, nCurRow = 0;
  int nFirstChar = 0, nCaret = 0;
  int nSelMode = 0;
  std::vector<VyRect4> arSelRect;
  VyRect4 rectSel;
  int nCharAnchor = 0, nCharEnd = 0;
  CVyVarTable varTable;
  CVyUtil util;
};
