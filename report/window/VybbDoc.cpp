// The document's cell parts, opening and saving of mother tables and sub
// tables, and carrying row and column changes into the sub tables.
#include "report/window/VybbDoc.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/AppAccess.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "report/sheet/BbInfoRec.h"
#include "report/sheet/OwnTransaction.h"

namespace {

// The hooks are function-local statics, built on first use, so a setter may run at any time during
// start-up. One copy serves every document; setting a hook again replaces it for all of them.
CVybbDoc::PasswordCheck& PasswordHook() {
  static CVybbDoc::PasswordCheck f;
  return f;
}
CVybbDoc::ProgressText& ProgressHook() {
  static CVybbDoc::ProgressText f;
  return f;
}
CVybbDoc::AfterSave& AfterSaveHook() {
  static CVybbDoc::AfterSave f;
  return f;
}
CVybbDoc::OpenDocs& OpenDocsHook() {
  static CVybbDoc::OpenDocs f;
  return f;
}

constexpr char kSep = CVybbData::kPartSeparator;

// Part p of a cell text (empty when the text has fewer parts).
std::string PartOf(const std::string& text, int p) {
  // With / standing for the separator, part 1 of "a/b/c" skips one separator to b = 2, finds the
  // next at e = 3 and gives "b". Part 3 runs out of separators and gives an empty string, so a
  // caller cannot tell a missing part from an empty one.
  size_t b = 0;
  for (int i = 0; i < p; ++i) {
    size_t s = text.find(kSep, b);
    if (s == std::string::npos) return {};
    b = s + 1;
  }
  size_t e = text.find(kSep, b);
  return text.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

// Counts separators plus one, so an empty text still has one part.
int CountParts(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), kSep)) + 1; }

}  // namespace


void CVybbDoc::SetPasswordCheck(PasswordCheck f) { PasswordHook() = std::move(f); }
void CVybbDoc::SetProgressText(ProgressText f) { ProgressHook() = std::move(f); }
void CVybbDoc::SetAfterDatabaseSave(AfterSave f) { AfterSaveHook() = std::move(f); }
void CVybbDoc::SetOpenDocuments(OpenDocs f) { OpenDocsHook() = std::move(f); }

CVybbDoc::CVybbDoc() = default;

// A connection set with SetDb wins over the session's, so one document can work on another
// database.
vy::sql::Connection* CVybbDoc::Db() const { return m_pDb ? m_pDb : GetSessionDb(); }

int CVybbDoc::ScreenFactor() const { return m_data.nScrFact > 0 ? m_data.nScrFact : 100; }
int CVybbDoc::PrintFactor() const { return m_data.nLpFact > 0 ? m_data.nLpFact : 100; }

bool CVybbDoc::CheckPassword(const std::string& stored, const std::string& what) const {
  const auto& f = PasswordHook();
  return f && f(stored, what);
}

// --- Cell parts ---------------------------------------------------------------

std::string CVybbDoc::StripCodes(const std::string& text) const {
  std::string t = text;
  // The byte length is an upper bound for the visible characters, so asking for that many covers
  // the whole text.
  int n = static_cast<int>(text.size());
  m_data.util.StripFormatCodes(&t, &n);
  return t;
}

std::string CVybbDoc::FormatPrefix(const std::string& text) const {
  std::string t = text;
  // Asking for no visible characters makes the returned raw count the length of the leading codes
  // alone. The call works on the copy t, so the prefix is cut from the untouched original.
  int n = 0;
  const int raw = m_data.util.StripFormatCodes(&t, &n);
  return text.substr(0, static_cast<size_t>(raw));
}

// Takes only the leading codes of a, none of its visible text.
std::string CVybbDoc::ApplyTextPrefix(const std::string& a, const std::string& b) const {
  return FormatPrefix(a) + b;
}

// An empty or missing part falls back to part 0, which is how a sub table shows the mother text in
// cells without a value of their own. With keepCodes, a part above 0 is given the leading codes of
// part 0, because SetCellPart stores such parts without any.
std::string CVybbDoc::GetPartForEditState(const std::string& text, int part, bool keepCodes) const {
  const std::string t0 = PartOf(text, 0);
  const std::string te = part > 0 ? PartOf(text, part) : t0;
  if (keepCodes) {
    if (part > 0 && !te.empty()) return ApplyTextPrefix(t0, te);
    return t0;
  }
  if (part > 0 && !te.empty()) return te;
  return StripCodes(t0);
}

// Cells are stored row by row: with 5 columns, column 2 of row 3 is entry 2 + 3 * 5 = 17. Outside
// the grid, or past the end of a text list shorter than the grid, the shared empty string is
// returned. The reference into arCellText must not be kept across a resize of that list.
static const std::string& CellAt(const CVybbData& d, int col, int row) {
  static const std::string empty;
  if (col < 0 || row < 0 || col >= d.nColNum || row >= d.nRowNum) return empty;
  const size_t i = static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(d.nColNum);
  return i < d.arCellText.size() ? d.arCellText[i] : empty;
}

std::string CVybbDoc::GetCellPart(int col, int row, int part) const {
  const std::string& text = CellAt(m_data, col, row);
  const std::string t0 = PartOf(text, 0);
  if (part == 0) return t0;
  // Unlike GetPartForEditState, an empty part does not fall back to the mother text here; the
  // result is then just the codes of part 0.
  return FormatPrefix(t0) + PartOf(text, part);
}

std::string CVybbDoc::GetCellShownText(int col, int row, bool keepCodes, bool numFormat) const {
  std::string t = GetPartForEditState(CellAt(m_data, col, row), m_nEditPart, keepCodes);
  if (!numFormat) return t;
  const size_t i = static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(m_data.nColNum);
  if (col < 0 || row < 0 || i >= m_data.arNumFmt.size()) return t;
  const VyIntPair f = m_data.arNumFmt[i];
  // A negative first number means the cell has no number format, and the text is shown as typed.
  if (f.first < 0) return t;
  // The codes are split off so that the numeric test and the conversion see only the number, then
  // put back in front of the formatted result.
  const std::string prefix = FormatPrefix(t);
  const std::string body = t.substr(prefix.size());
  if (body.empty() || !IsNumeric(body, 0, 0)) return t;
  return prefix + NumToStr(std::atof(body.c_str()), 0, f.first, f.second);
}

// Writes into the part now being edited, so the same call changes the mother text in state 0 and
// the sub-table value in state 3. Cells outside the grid are ignored; a text list that is too
// short grows to reach the cell.
void CVybbDoc::SetCellText(int col, int row, const std::string& value) {
  if (col < 0 || row < 0 || col >= m_data.nColNum || row >= m_data.nRowNum) return;
  const size_t i = static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(m_data.nColNum);
  if (i >= m_data.arCellText.size()) m_data.arCellText.resize(i + 1);
  SetCellPart(m_data.arCellText[i], value, m_nEditPart);
}

// Replaces one part and keeps the others in place. It also keeps the rule that a cell with a
// mother text holds no sub-table value, so a value passed for part 3 may be dropped without
// notice; callers that must tell the user ask HoldsMotherText first.
void CVybbDoc::SetCellPart(std::string& text, std::string value, int part) const {
  std::string old = text;
  if (part == 0 || part == 3) {
    const std::string p0 = PartOf(text, 0);
    // A part 0 made up only of format codes and commas counts as blank, so a cell that carries
    // nothing but a font can still take a sub-table value.
    const bool blank = RemoveChars(StripCodes(p0), ",").empty();
    if (!blank && part == 3) value.clear();
    // In a text of four parts the last separator opens part 3, so cutting there removes the
    // sub-table value: "a/b/c/9" becomes "a/b/c".
    if (!blank && part == 0 && CountParts(old) > 3) old.erase(old.rfind(kSep));
  }
  // Format codes live in part 0 only; the other parts are stored plain and borrow its prefix when
  // shown.
  if (part > 0) value = StripCodes(value);
  std::string out;
  // Missing parts in front are filled with empty ones: setting part 2 of "a" to "x" gives "a//x".
  // Without the padding the value would land in an earlier part.
  for (int i = 0; i < part; ++i) {
    out += PartOf(old, i);
    out += kSep;
  }
  out += value;
  // The rest of old from the separator after its part p.
  size_t b = 0;
  bool found = true;
  for (int i = 0; i <= part; ++i) {
    size_t s = old.find(kSep, b);
    if (s == std::string::npos) {
      found = false;
      break;
    }
    b = s + 1;
  }
  // b - 1 is the separator itself, so it is copied along with what follows. Setting part 1 of
  // "a/b/c" to "x" builds "a/x", then adds "/c" from position 3.
  if (found) out += old.substr(b - 1);
  text = std::move(out);
}

bool CVybbDoc::HoldsMotherText(int col, int row) const {
  // Must stay the same blank test as in SetCellPart. If the two differed, a cell could accept
  // typing and then lose the value when it is stored.
  return !RemoveChars(StripCodes(PartOf(CellAt(m_data, col, row), 0)), ",").empty();
}

const char* CVybbDoc::SubValueRefusal() {
  return "该单元格是母表正文，子表中不能输入数值！\n\n母表正文属于表样，在子表的公式中按0计算。\n"
         "子表数值请输入在母表正文为空的单元格中；要改表样，请按F2到母表正文编辑状态。";
}

const char* CVybbDoc::SubValuesRefused() {
  return "有%d个数值落在母表正文单元格上，没有粘贴！\n\n母表正文属于表样，子表数值只能放在母表正文为空的单元格中。";
}

std::string CVybbDoc::StatusHint() const {
  // The first case that applies wins, from the whole report down to the current cell. An empty
  // result means there is nothing to tell.
  if (m_data.nRowNum <= 0 || m_data.nColNum <= 0)
    return "新报表没有行、栏：请先用“格式”菜单的“增加行、栏 ...”建立表格。";
  if (!m_bSubTable) {
    if (m_bInDb)
      return "母表(表样)：报表计算、审核、汇总只对子表进行，请先在报表目录中产生并打开本表的子表(如月子表)。";
    return "母表(表样)：报表计算、审核只对子表进行，请先打开本表的子表文件(*.BSJ)。";
  }
  if (m_nEditPart == 3 && HoldsMotherText(m_data.nCurCol, m_data.nCurRow))
    return "本单元格是母表正文(表样)，不是子表数值：子表公式中按0计算，子表中不能输入。";
  return std::string();
}

std::string CVybbDoc::GetPartPlain(const std::string& text, int part) const {
  if (CountParts(text) <= part) return {};
  return StripCodes(PartOf(text, part));
}

void CVybbDoc::GetCellParts(std::vector<std::string>& out, int part) const {
  // Multiplied in 64 bits, since the product of two int counts could overflow. The result has one
  // entry per cell even when the text list is shorter; a negative product leaves out as it was.
  const long long n = static_cast<long long>(m_data.nRowNum) * m_data.nColNum;
  if (n < 0) return;
  out.assign(static_cast<size_t>(n), std::string());
  for (size_t i = 0; i < out.size() && i < m_data.arCellText.size(); ++i) out[i] = GetPartPlain(m_data.arCellText[i], part);
}

void CVybbDoc::SetCellParts(const std::vector<std::string>& values, int part) {
  // The values must fit the grid exactly, in the row-by-row order GetCellParts delivers; otherwise
  // nothing is changed.
  if (static_cast<long long>(values.size()) != static_cast<long long>(m_data.nRowNum) * m_data.nColNum) return;
  m_data.arCellText.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    // GetCellParts hands out texts without codes, so a text written back to part 0 gets the
    // leading codes of the cell again. Codes further inside the old text are not restored.
    std::string v = part == 0 ? ApplyTextPrefix(m_data.arCellText[i], values[i]) : values[i];
    SetCellPart(m_data.arCellText[i], v, part);
  }
}

VyCellDrawInfo CVybbDoc::GetCellDrawInfo(int col, int row) const {
  VyCellDrawInfo info;
  const CVybbData& d = m_data;
  if (col < 0 || row < 0 || col >= d.nColNum || row >= d.nRowNum) return info;
  // Lines are kept at the grid's corner points, one more per row than there are columns. Each
  // point holds the line going down from it (first) and the one going right (second).
  const int w = d.nColNum + 1;
  auto node = [&](const std::vector<VyIntPair>& v, int c, int r) {
    const size_t i = size_t(c + r * w);
    return i < v.size() ? v[i] : VyIntPair{0, 0};
  };
  // A cell owns its left and top lines and reads right and bottom from its neighbours' points, so
  // adjoining cells share one stored line. With 4 columns (w = 5), cell (1, 2) takes left and top
  // from point 11, right from the first of point 12 and bottom from the second of point 16.
  info.line = {node(d.arNodeLine, col, row).first, node(d.arNodeLine, col, row).second,
               node(d.arNodeLine, col + 1, row).first, node(d.arNodeLine, col, row + 1).second};
  info.color = {uint32_t(node(d.arNodeColor, col, row).first), uint32_t(node(d.arNodeColor, col, row).second),
                uint32_t(node(d.arNodeColor, col + 1, row).first), uint32_t(node(d.arNodeColor, col, row + 1).second)};
  const size_t i = size_t(col + row * d.nColNum);
  if (i < d.arBkColor.size()) info.back = d.arBkColor[i];
  if (i < d.arAlign.size()) info.align = d.arAlign[i];
  if (i < d.arSpanFrom.size()) info.from = d.arSpanFrom[i];
  if (i < d.arSpanTo.size()) info.to = d.arSpanTo[i];
  return info;
}

// --- Opening ------------------------------------------------------------------

void CVybbDoc::ClearChangeState() {
  // The row and column change list is not part of this; OpenReportData clears it once opening has
  // succeeded.
  m_nChange.fill(0);
  m_bBold = m_bItalic = m_bUnderline = false;
  m_nHAlign = m_nVAlign = 0;
}

void CVybbDoc::ResetNewReport() {
  m_nEditPart = 0;
  m_bSubTable = false;
  m_data.varTable.m_nSoft = 3;
  m_data.varTable.m_nNo = m_nNo;
  m_data.varTable.m_items.clear();
  m_data.varTable.SetDefaults();
  ClearChangeState();
}

bool CVybbDoc::OpenReportData(const std::string& path) {
  const bool ok = m_bInDb ? OpenFromDatabase() : OpenFromFile(path);
  // Changes recorded for the report shown before must not be replayed on the sub tables of the new
  // one. After a failed opening the list is left alone.
  if (ok) m_changes.clear();
  return ok;
}

bool CVybbDoc::OpenFromDatabase() {
  // The presence of a sub-table number decides the kind of report, and with it which cell part is
  // edited: 3 for sub-table values, 0 for the mother text.
  m_bSubTable = !m_sSubNo.empty();
  m_nEditPart = m_bSubTable ? 3 : 0;
  if (!m_data.LoadReportFromDb("", m_nNo, m_sSubNo, false, Db())) return false;
  // The passwords are stored with the report, so it is loaded before they can be checked. When
  // false comes back from here on, m_data has already been replaced; only the result tells whether
  // the report is open.
  if (!m_bReadOnly && !m_data.sWritePsd.empty()) {
    if (!CheckPassword(m_data.sWritePsd, m_data.sNa)) {
      // Failing the write password is not final: the user may go on read-only, and must then pass
      // the read password if there is one.
      if (vy::ui::MessageBox("你想以只读方式打开此报表吗？", vy::ui::Buttons::YesNo, vy::ui::Icon::Question) !=
          vy::ui::Answer::Yes)
        return false;
      m_bReadOnly = true;
      if (!m_data.sReadPsd.empty() && !CheckPassword(m_data.sReadPsd, m_data.sNa)) return false;
    }
  } else if (m_bReadOnly && !m_data.sReadPsd.empty()) {
    if (!CheckPassword(m_data.sReadPsd, m_data.sNa)) return false;
  }
  ClearChangeState();
  return true;
}

static bool FileExists(const std::string& path) {
  // The error_code form does not throw; a path that cannot be examined counts as not existing, and
  // so does a folder.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool CVybbDoc::OpenFromFile(const std::string& path) {
  const std::string ext = m_data.util.GetFileExt(path);
  if (ext == "QVT") {
    m_sMotherPath = path;
    m_bSubTable = false;
    m_nEditPart = 0;
    // A mother path without a file is how a new report begins: the state is reset and nothing is
    // read.
    if (!FileExists(path)) {
      ResetNewReport();
      return true;
    }
  } else if (ext == "BSJ") {
    m_sSubPath = path;
    m_sMotherPath = m_data.util.FindTemplateFile(path);
    if (m_sMotherPath.empty()) {
      vy::ui::MessageBox(path + "\n\n无母表文件!");
      return false;
    }
    m_bSubTable = true;
    m_nEditPart = 3;
  } else {
    vy::ui::MessageBox(path + "\n\n该文件名无效!");
    return false;
  }
  {
    // Read into a scratch sheet first, so that a refused password leaves m_data untouched. Unlike
    // the database path, a wrong write password here ends the opening without offering read-only.
    CVybbData header;
    if (!header.ReadReportFile(m_sMotherPath, true)) return false;
    const std::string& psd = m_bReadOnly ? header.sReadPsd : header.sWritePsd;
    if (!psd.empty() && !CheckPassword(psd, m_sMotherPath)) return false;
  }
  if (!m_data.ReadReportFile(m_sMotherPath, false)) return false;
  ClearChangeState();
  if (!m_bSubTable) return true;
  // A new sub table starts empty; a report opened read-only stays so.
  if (!FileExists(m_sSubPath)) return true;
  CVybbData sub;
  if (!sub.ReadReportFile(m_sSubPath, false)) return false;
  if (sub.nColNum != m_data.nColNum || sub.nRowNum != m_data.nRowNum) {
    const std::string q = m_sMotherPath + vy::Format(":%d栏,%d行\n", m_data.nColNum, m_data.nRowNum) + m_sSubPath +
                          vy::Format(":%d栏,%d行\n\n", sub.nColNum, sub.nRowNum) + "该表和母表的栏、行数目不相等,打开吗?";
    if (vy::ui::MessageBox(q, vy::ui::Buttons::YesNo, vy::ui::Icon::Question) != vy::ui::Answer::Yes) return false;
  }
  // Only the area both sheets have is taken over. With a mother of 5 columns and 10 rows and a sub
  // table of 4 columns and 12 rows, 4 columns and 10 rows are copied. Each side is indexed with
  // its own column count, which keeps rows from sliding when the widths differ.
  const int rows = std::min(sub.nRowNum, m_data.nRowNum), cols = std::min(sub.nColNum, m_data.nColNum);
  // The loop below writes by index without a bounds check, so there must be an entry for each
  // cell. SetCellPart drops the values that fall on mother texts.
  m_data.arCellText.resize(static_cast<size_t>(m_data.CellCount()));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      SetCellPart(m_data.arCellText[static_cast<size_t>(c + r * m_data.nColNum)], CellAt(sub, c, r), 3);
  return true;
}

// --- Saving -------------------------------------------------------------------

bool CVybbDoc::WriteReportFiles(bool writeMother) {
  // Counts as success, so that callers can go on; nothing is written and the change state stays.
  if (m_bReadOnly) return true;
  bool ok = true;
  if (m_bSubTable) {
    // A sub-table file carries just the grid size and the part 3 values, each as a whole cell
    // text. OpenFromFile relies on this when it puts the entire text back as part 3.
    CVybbData sub;
    sub.nRowNum = m_data.nRowNum;
    sub.nColNum = m_data.nColNum;
    sub.arCellText.reserve(m_data.arCellText.size());
    for (const std::string& t : m_data.arCellText) sub.arCellText.push_back(PartOf(t, 3));
    sub.arCellText.resize(static_cast<size_t>(std::max(0, m_data.CellCount())));
    ok = sub.WriteReportFile(m_sSubPath);
    RenewTitle();
  }
  if (ok && (!m_bSubTable || writeMother)) {
    // The mother file must not contain sub-table values: "///9" goes out as "///". The full texts
    // are set aside and put back whether or not the write succeeded, so the window keeps its
    // values.
    std::vector<std::string> kept = m_data.arCellText;
    for (std::string& t : m_data.arCellText) SetCellPart(t, std::string(), 3);
    ok = m_data.WriteReportFile(m_sMotherPath);
    m_data.arCellText = std::move(kept);
    if (!m_bSubTable) RenewTitle();
  }
  // The writer keeps the old file on failure: the changes stay unsaved.
  if (ok) {
    m_nChange.fill(0);
    m_changes.clear();
  }
  return ok;
}

std::string CVybbDoc::WindowName() const {
  if (m_bInDb) {
    if (m_bSubTable) return vy::Format("(%d)%s\\%s", m_nNo, m_data.sNa.c_str(), m_sSubNo.c_str());
    return vy::Format("(%d)%s", m_nNo, m_data.sNa.c_str());
  }
  return m_bSubTable ? m_sSubPath : m_sMotherPath;
}

bool CVybbDoc::CheckOpenReports() {
  // True means a conflict that blocks the save; without the hook no other window is known and the
  // save goes on.
  if (!OpenDocsHook()) return false;
  std::string text = "    请关闭下列已打开的报表后，\n才可以将当前的报表存盘！\n";
  int n = 0;
  for (CVybbDoc* d : OpenDocsHook()()) {
    if (!d || d == this || d->m_bInDb != m_bInDb) continue;
    // A number of -1 means not yet numbered, so two new reports do not count as the same one.
    // Files are compared by mother path, so a mother table and each of its open sub tables belong
    // together.
    const bool same = m_bInDb ? (m_nNo != -1 && d->m_nNo == m_nNo)
                              : (!m_sMotherPath.empty() && d->m_sMotherPath == m_sMotherPath);
    if (!same) continue;
    text += "\n    " + d->WindowName();
    ++n;
  }
  if (n == 0) return false;
  vy::ui::MessageBox(text, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
  return true;
}

void CVybbDoc::ShowSubTableError(const std::string& title, int code) {
  const char* tail = nullptr;
  // The codes come from ApplyRowColumnChanges, except -1, which UpdateSubTableFile reports for an
  // unreadable file. Any other code shows nothing.
  switch (code) {
    case -1: tail = "\n\n无法读出该表的数据！"; break;
    case -2: tail = "\n\n行栏增减数目不合理，修改失败！"; break;
    case -3: tail = "\n\n行、栏起始坐标不合理，修改失败！"; break;
    case -4: tail = "\n\n删除区域过大，修改失败！"; break;
    case -5: tail = "\n\n该表和母表的栏、行数目不相等，修改失败！"; break;
    default: return;
  }
  vy::ui::MessageBox(title + tail, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
}

// Replays the recorded changes on the texts of one sub table. On failure the sheet may already be
// partly reshaped, so callers must discard it.
bool CVybbDoc::ApplyRowColumnChanges(const std::string& title, CVybbData& sheet) {
  if (ProgressHook()) ProgressHook()("处理:" + title);
  // While CollectSubTables runs, failures are gathered for one question at the end; otherwise each
  // is shown at once.
  auto fail = [&](int code) {
    if (m_pFailed)
      m_pFailed->push_back({title, code});
    else
      ShowSubTableError(title, code);
    return false;
  };
  std::vector<std::string>& t = sheet.arCellText;
  // The inserts and erases below compute positions from the grid size, so the list must have
  // exactly that many entries.
  t.resize(static_cast<size_t>(std::max(0, sheet.CellCount())));
  // The order matters, because each position refers to the grid as the earlier changes left it.
  // The entry is copied since its signs are flipped below and the list is replayed for the next
  // sub table.
  for (VyRowColChange e : m_changes) {
    if ((e.dx > 0 && e.dy < 0) || (e.dx < 0 && e.dy > 0)) return fail(-2);
    if (e.x < 0 || e.y < 0) return fail(-3);
    // Mixed signs were refused above, so the sign of the sum tells insertion from deletion.
    const bool insert = e.dx + e.dy >= 0;
    if (!insert) {
      e.dx = -e.dx;
      e.dy = -e.dy;
    }
    // A position equal to the count is allowed: it means inserting after the last row or column.
    if (e.x > sheet.nColNum || e.y > sheet.nRowNum) return fail(-3);
    if (!insert) {
      if (e.x == sheet.nColNum && e.y == sheet.nRowNum) return fail(-3);
      if (e.x + e.dx > sheet.nColNum || e.y + e.dy > sheet.nRowNum) return fail(-4);
    }
    if (e.dy > 0) {
      // Rows lie one after another, so a block of rows is a single run of entries. With 4 columns,
      // 2 rows at y = 3 are the 8 entries starting at 12.
      const size_t n = static_cast<size_t>(sheet.nColNum), at = n * static_cast<size_t>(e.y);
      const size_t cnt = n * static_cast<size_t>(e.dy);
      if (insert) {
        t.insert(t.begin() + static_cast<long>(at), cnt, std::string());
        sheet.nRowNum += e.dy;
      } else {
        t.erase(t.begin() + static_cast<long>(at), t.begin() + static_cast<long>(at + cnt));
        sheet.nRowNum -= e.dy;
      }
    }
    if (e.dx > 0) {
      if (insert) {
        // The count is raised before the loop because the rows already handled have the new width.
        // Inserting 1 column at x = 1 into 3 columns and 2 rows puts entries at 1 and then at 1 +
        // 4 = 5.
        sheet.nColNum += e.dx;
        for (int i = 0; i < sheet.nRowNum; ++i)
          t.insert(t.begin() + (e.x + i * sheet.nColNum), static_cast<size_t>(e.dx), std::string());
      } else {
        // Lowered first for the same reason: taking column 1 out of 4 erases entry 1, then entry 1
        // + 3 = 4, where the second row has moved up.
        sheet.nColNum -= e.dx;
        for (int i = 0; i < sheet.nRowNum; ++i) {
          auto b = t.begin() + (e.x + i * sheet.nColNum);
          t.erase(b, b + e.dx);
        }
      }
    }
  }
  // m_data already has the new shape, so a sub table that differed in size from its mother before
  // the changes is caught here.
  if (sheet.nColNum != m_data.nColNum || sheet.nRowNum != m_data.nRowNum) return fail(-5);
  return true;
}

void CVybbDoc::UpdateSubTableFile(const std::string& path) {
  CVybbData sheet;
  if (!sheet.ReadReportFile(path, false)) {
    if (m_pFailed)
      m_pFailed->push_back({path, -1});
    else
      ShowSubTableError(path, -1);
    return;
  }
  // Nothing is written here. The reshaped sheet waits in the pending list, and outside a
  // collecting pass it is dropped.
  if (ApplyRowColumnChanges(path, sheet) && m_pPending) m_pPending->push_back({path, std::move(sheet)});
}

void CVybbDoc::UpdateSubTableFolder(const std::string& pattern, std::string folder) {
  // A folder of just "/" becomes empty here and is refused below, so the search does not start at
  // the root.
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  if (folder.empty() || pattern.find_first_of(" #%;/\\") != std::string::npos) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  // Directory order is unspecified, so names are gathered and sorted to make the order of
  // processing and of messages repeatable. Matching ignores case, so "*.BSJ" also finds "a.bsj". A
  // folder that cannot be read ends the loop without a failure entry.
  std::vector<std::string> files, folders;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == "." || name == "..") continue;
    if (it->is_directory(ec))
      folders.push_back(it->path().string());
    else if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
      files.push_back(it->path().string());
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const std::string& f : files) UpdateSubTableFile(f);
  for (const std::string& f : folders) UpdateSubTableFolder(pattern, f);
}

void CVybbDoc::UpdateDatabaseSubTables() {
  // Loaded afresh because m_data already has the changed grid, while the stored sub tables still
  // have the shape of the stored mother table. The changes are then applied to that old shape.
  CVybbData mother;
  if (!mother.LoadReportFromDb("", m_nNo, "", false, Db())) return;
  const int cols = mother.nColNum, rows = mother.nRowNum;
  std::vector<std::string> subs;
  {
    // The block ends the reader's life before the loads below use the same connection.
    CVyDbRd rd(0, 0, 1, Db());
    if (!rd.OpenSql(vy::Format("Select distinct rtrim(sSubNo) From bbInfo6 Where nNo=%d", m_nNo))) return;
    for (; !rd.IsEOF(); rd.MoveNext()) subs.push_back(rd.m_sValues[0]);
  }
  for (const std::string& sub : subs) {
    // Each sub table starts from a fresh copy of the mother, so values of one do not carry over
    // into the next.
    CVybbData sheet = mother;
    sheet.nColNum = cols;
    sheet.nRowNum = rows;
    sheet.LoadSubTableFromDb("", m_nNo, sub, true, Db());
    const std::string title = vy::Format("(%d)%s\\%s", m_nNo, mother.sNa.c_str(), sub.c_str());
    if (ApplyRowColumnChanges(title, sheet) && m_pPending) m_pPending->push_back({sub, std::move(sheet)});
  }
}

void CVybbDoc::CollectSubTables(std::vector<PendingTable>& pending, std::vector<SubTableFailure>& failed) {
  // Cleared on entry because a database save may run this pass twice with the same lists.
  pending.clear();
  failed.clear();
  m_pPending = &pending;
  m_pFailed = &failed;
  if (m_bInDb) {
    UpdateDatabaseSubTables();
  } else {
    const std::string dir = m_data.util.GetFileDir(m_sMotherPath);
    // Files are looked for in a folder beside the mother file, named by GetFileTitle of its path,
    // and in the folders below it.
    UpdateSubTableFolder("*.BSJ", (dir.empty() ? std::string() : dir + "/") + m_data.util.GetFileTitle(m_sMotherPath));
  }
  // Both pointers refer to the caller's lists and must not outlive this pass; while they are null,
  // the update methods show errors directly.
  m_pPending = nullptr;
  m_pFailed = nullptr;
}

// Shows why each table cannot follow and asks whether to save all the same.
static bool AskSaveAnyway(const std::vector<CVybbDoc::SubTableFailure>& failed) {
  // Gives the reason for each table first, then asks one question for all. Any answer but Yes
  // cancels the save.
  for (const auto& f : failed) CVybbDoc::ShowSubTableError(f.title, f.code);
  std::string q = "下列子表不能随母表增删行栏，将保持原样：\n";
  for (const auto& f : failed) q += "\n    " + f.title;
  q += "\n\n仍然存盘吗？";
  return vy::ui::MessageBox(q, vy::ui::Buttons::YesNo, vy::ui::Icon::Question) == vy::ui::Answer::Yes;
}

bool CVybbDoc::SaveWithSubTables() {
  if (m_bReadOnly) return true;
  const bool exist = m_bInDb ? ReportHasSubTableData(m_nNo, Db()) : m_data.util.FindDataFile(m_sMotherPath);
  if (exist && CheckOpenReports()) return false;
  std::vector<PendingTable> pending;
  std::vector<SubTableFailure> failed;
  if (m_bInDb) {
    // The sub tables are read, reshaped and stored with the report in one
    // transaction, so no other workstation's save comes between. The
    // question is asked outside it; after Yes the pass runs again.
    vy::sql::Connection* db = Db();
    // Two passes at most: the first stops to ask when tables failed, the second saves whatever its
    // outcome. Failed tables are not in the pending list, so this loop does not rewrite them.
    for (int attempt = 0;; ++attempt) {
      CVyOwnTransaction tx(db);
      if (!tx.ok()) return false;
      if (exist) CollectSubTables(pending, failed);
      if (!failed.empty() && attempt == 0) {
        tx.Finish(false);
        if (!AskSaveAnyway(failed)) return false;
        continue;
      }
      bool ok = true;
      for (const PendingTable& p : pending)
        if (ok) ok = p.sheet.SaveSubTableToDb("", m_nNo, p.key, true, db);
      // Comes after the pending tables, so with a sub table open the window's report is stored
      // last, over the copy reshaped from the database.
      if (ok) ok = m_data.SaveReportToDb("", m_nNo, m_bSubTable ? m_sSubNo : std::string(), false, db);
      // The change list is emptied only after this succeeds; a failed save keeps it for another
      // attempt.
      if (!tx.Finish(ok)) return false;
      AfterDatabaseSave();
      return true;
    }
  }
  if (exist) {
    // The sub tables are read and reshaped in memory before any file is written, so answering No
    // leaves the files as they were.
    CollectSubTables(pending, failed);
    if (!failed.empty() && !AskSaveAnyway(failed)) return false;
  }
  // The mother file first: when it cannot be written nothing has changed
  // and the change list stays for the next save. A sub-table file that then
  // cannot be written keeps its old shape, as one that could not follow.
  if (!WriteReportFiles(true)) return false;
  for (PendingTable& p : pending) {
    // The comparison asks whether both paths lead to the same file, not whether they are spelled
    // alike. If it fails, it gives false and the table is written like the others.
    std::error_code ec;
    // The open sub table was written from the window's values.
    if (m_bSubTable && std::filesystem::equivalent(p.key, m_sSubPath, ec)) continue;
    p.sheet.WriteReportFile(p.key);
  }
  return true;
}

void CVybbDoc::AfterDatabaseSave() {
  // The hook runs before the counters are cleared, so it still sees the document as changed.
  if (AfterSaveHook()) AfterSaveHook()(*this);
  m_nChange.fill(0);
  m_changes.clear();
  RenewTitle();
}

bool CVybbDoc::IsModified() const {
  if (m_data.nRowNum <= 0 || m_data.nColNum <= 0 || m_bReadOnly) return false;
  // A report never stored, with no number or no mother path, counts as modified even without an
  // edit, so it is not closed unsaved.
  if (m_bInDb ? m_nNo < 0 : m_sMotherPath.empty()) return true;
  if (!m_changes.empty()) return true;
  // Tests for non-zero, not for positive: a counter below zero also means a difference from the
  // stored state.
  return std::any_of(m_nChange.begin(), m_nChange.end(), [](int c) { return c != 0; });
}
