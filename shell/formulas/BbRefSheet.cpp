/*
 * Holds one report sheet as a name, a size and a flat row-by-row vector of cell texts. Load and
 * Attach give the sheet a vector of its own, while copying and AttachSheet share it by pointer.
 * Every change therefore has to go through MutableCells or MutableCellsWith, which separate the
 * sheet from other holders first. Loading or attaching leaves the context date as it was.
 */
#include "shell/formulas/BbRefSheet.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "common/AppAccess.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "common/VyUtil.h"
#include "platform/paths/Paths.h"
#include "shell/formulas/ReportSheets.h"

namespace {

// The cells of every empty cache: shared, so a write copies them first.
const std::shared_ptr<std::vector<std::string>>& NoCells() {
  // This static keeps a reference itself, so the use count is at least two for any sheet holding
  // it, and MutableCells never writes into the shared empty vector.
  static const auto none = std::make_shared<std::vector<std::string>>();
  return none;
}

}  // namespace

CBbRefSheet::CBbRefSheet() : m_cells(NoCells()) {
  // Every nested evaluation makes two of these: the local time is looked
  // up once a second, not once a sheet.
  thread_local std::time_t last = -1;
  thread_local std::tm tm{};
  const std::time_t now = std::time(nullptr);
  if (now != last) {
    localtime_r(&now, &tm);
    last = now;
  }
  m_nYear = tm.tm_year + 1900;
  m_nMonth = tm.tm_mon + 1;
  m_nDay = tm.tm_mday;
}

std::vector<std::string>& CBbRefSheet::MutableCells() {
  if (m_cells.use_count() > 1) m_cells = std::make_shared<std::vector<std::string>>(*m_cells);
  return *m_cells;
}

std::string CBbRefSheet::GetCell(int row, int col) const {
  if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols) return std::string();
  const size_t i = static_cast<size_t>(row) * static_cast<size_t>(m_nCols) + static_cast<size_t>(col);
  return i < m_cells->size() ? (*m_cells)[i] : std::string();
}

// The result refers to a static empty string, to the stored cell or to *scratch. It must be used
// before the sheet or scratch changes.
const std::string& CBbRefSheet::CellText(int row, int col, std::string* scratch) const {
  static const std::string none;
  if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols) return none;
  const size_t i = static_cast<size_t>(row) * static_cast<size_t>(m_nCols) + static_cast<size_t>(col);
  if (i >= m_cells->size()) return none;
  if (!HasFormatCodes()) return (*m_cells)[i];
  *scratch = (*m_cells)[i];
  CleanCellText(scratch);
  return *scratch;
}

bool CBbRefSheet::HasFormatCodes() const {
  return m_strName.find('.') != std::string::npos && CVyUtil().GetFileExt(m_strName) == "QVT";
}

bool CBbRefSheet::Load(const std::string& name) {
  CVyUtil util;
  const std::string ext = util.GetFileExt(name);
  VyReportCells sheet;
  if (ext == "QVT" || ext == "BSJ") {
    struct stat st;
    if (::stat(vy::NativePath(name).c_str(), &st) != 0) return false;
  } else if (!ext.empty()) {
    return false;
  }
  if (!ReadReportSheet(name, GetSessionDb(), &sheet) || sheet.rows < 0 || sheet.cols < 0) return false;
  // Padding to rows x cols gives each position inside the sheet a string, even when the reader
  // delivered fewer.
  sheet.cells.resize(static_cast<size_t>(sheet.rows) * static_cast<size_t>(sheet.cols));
  m_bLoaded = true;
  m_strName = name;
  m_nRows = sheet.rows;
  m_nCols = sheet.cols;
  m_cells = std::make_shared<std::vector<std::string>>(std::move(sheet.cells));
  return true;
}

void CBbRefSheet::Attach(const std::string& name, int rows, int cols, const std::vector<std::string>& cells) {
  m_bLoaded = true;
  m_strName = name;
  m_nRows = rows;
  m_nCols = cols;
  m_cells = std::make_shared<std::vector<std::string>>(cells);
}

void CBbRefSheet::AttachSheet(const CBbRefSheet& other) {
  if (&other == this) {
    m_bLoaded = true;
    return;
  }
  m_bLoaded = true;
  // Fetches attach the sheet again and again: the same one costs nothing.
  if (m_strName != other.m_strName) m_strName = other.m_strName;
  m_nRows = other.m_nRows;
  m_nCols = other.m_nCols;
  if (m_cells != other.m_cells) m_cells = other.m_cells;
}

std::vector<std::string>& CBbRefSheet::MutableCellsWith(CBbRefSheet& other) {
  // A count of two with equal pointers means that these two sheets are the only holders, so
  // writing in place is seen by both. In the other case the assignment resets other completely,
  // name, size and date included, and a third holder still makes MutableCells copy.
  if (other.m_cells == m_cells && m_cells.use_count() == 2) return *m_cells;
  other = CBbRefSheet();
  return MutableCells();
}

void CBbRefSheet::CleanCellText(std::string* text) const {
  if (!HasFormatCodes()) return;
  const size_t cut = text->find('\x01');
  if (cut != std::string::npos) text->resize(cut);
  int len = static_cast<int>(text->size());
  CVyUtil().StripFormatCodes(text, &len);
}

void CBbRefSheet::AddSheet(const CBbRefSheet& source, const std::vector<std::pair<int, int>>& pairs, int scale,
                           int decimals) {
  const int rows = std::min(m_nRows, source.m_nRows);
  const int cols = std::min(m_nCols, source.m_nCols);
  const double factor = std::pow(10.0, -scale);
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < cols; ++k) {
      // The index uses this sheet's width, also for pairs. Positions beyond the end of pairs count
      // as not excluded.
      const size_t at = static_cast<size_t>(r) * static_cast<size_t>(m_nCols) + static_cast<size_t>(k);
      if (at < pairs.size() && pairs[at].first < 0) continue;
      const std::string src = source.GetCell(r, k);
      const std::string dst = GetCell(r, k);
      if (!IsNumeric(src, 0, 0) || !IsNumeric(dst, 0, 0)) continue;
      double s = 0, t = 0;
      std::sscanf(src.c_str(), "%lf", &s);
      std::sscanf(dst.c_str(), "%lf", &t);
      std::vector<std::string>& cells = MutableCells();
      if (at >= cells.size()) continue;
      // With scale 3, a source of 1500 and a target of 2 give 1500 x 0.001 + 2 = 3.5. Commas are
      // removed because %lf would stop at one when a later call adds to this cell.
      cells[at] = StrReplace(NumToStr(s * factor + t, 0, 0, decimals), ",", "");
    }
}
