/*
 * Walks the selected areas of a sheet and evaluates one formula per cell, either to fill in values
 * or to check them. The constructor pads the cell parts, clips the areas and prepares the
 * evaluator; Run and Next then alternate between moving on, handing the position to the evaluator
 * and calling the virtual Evaluate. The calculation overrides the moving as well: it repeats an
 * area in passes, one per case number, before it goes to the next. Computed values go into the
 * evaluator's own sheet, so later formulas can read them. The audit writes result rows instead.
 */
#include "report/sheet/VybbRuns.h"

#include <algorithm>

#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

std::string VybbReportName(const std::string& subPath, bool fromDb, const std::string& database, int nNo,
                           const std::string& subNo) {
  if (!fromDb) return subPath;
  return vy::Format("%s\\%d\\%s", database.c_str(), nNo, subNo.c_str());
}

// Mode 0 takes the whole sheet, 1 the current cell, and other modes the stored rectangles followed
// by the latest one. Overlaps are not merged, so a cell in two areas is walked twice.
std::vector<VyRect4> VybbAreas(const VybbSheetParts& p) {
  std::vector<VyRect4> raw;
  if (p.selMode == 0)
    raw.push_back({0, 0, p.cols - 1, p.rows - 1});
  else if (p.selMode == 1)
    raw.push_back({p.curCol, p.curRow, p.curCol, p.curRow});
  else {
    raw = p.selRects;
    raw.push_back(p.sel);
  }
  std::vector<VyRect4> out;
  for (VyRect4 r : raw) {
    // A selection may run backwards; the edges are put in order before clipping.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    // A stored selection may reach past a sheet that shrank since.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, p.cols - 1);
    r.bottom = std::min(r.bottom, p.rows - 1);
    // Drops what lies outside. A sheet without columns gives left 0 and right -1, swapped to -1
    // and 0, clipped to 0 and -1, and is dropped here.
    if (r.left <= r.right && r.top <= r.bottom) out.push_back(r);
  }
  return out;
}

std::string VybbAreaText(const std::vector<VyRect4>& areas, int rows, int cols) {
  if (areas.size() > 1) return vy::Format("多区域：共 %d 个区域", static_cast<int>(areas.size()));
  if (areas.empty()) return std::string();
  const VyRect4& a = areas[0];
  // Tested before the whole sheet, so a sheet of one cell is described as a cell. Rows count from
  // 0 inside and from 1 in the text.
  if (a.left == a.right && a.top == a.bottom)
    return vy::Format("单元格：%s%d", ColumnLetters(a.left).c_str(), a.top + 1);
  const bool whole = a.left == 0 && a.top == 0 && a.right == cols - 1 && a.bottom == rows - 1;
  return vy::Format("%s：%s%d 至 %s%d", whole ? "全部" : "单区域", ColumnLetters(a.left).c_str(), a.top + 1,
                    ColumnLetters(a.right).c_str(), a.bottom + 1);
}

// Padding the three parts to rows x cols keeps Index() in range for any cell of a clipped area.
// numFmt is not padded, so its reader checks the size.
CVybbAreaRun::CVybbAreaRun(VybbSheetParts parts) : m_parts(std::move(parts)) {
  const size_t n = static_cast<size_t>(std::max(m_parts.rows, 0)) * static_cast<size_t>(std::max(m_parts.cols, 0));
  m_parts.formulas.resize(n);
  m_parts.audits.resize(n);
  m_parts.values.resize(n);
  m_areas = VybbAreas(m_parts);
  m_eval.m_defSheet.Attach(m_parts.reportName, m_parts.rows, m_parts.cols, m_parts.values);
  m_eval.m_vars = m_parts.vars;
  m_eval.m_bPreprocess = true;
  m_eval.Prepare();
  StartArea(0);
}

void CVybbAreaRun::StartArea(int area) {
  m_nArea = area;
  // Past the last area, column and row keep their values, so the last cell stays on show.
  if (IsFinished()) return;
  m_nCol = m_areas[area].left;
  m_nRow = m_areas[area].top;
}

// Judged by position alone: a pause on the very first cell still counts as the start.
bool CVybbAreaRun::AtStart() const {
  return !m_areas.empty() && m_nArea == 0 && m_nCol == m_areas[0].left && m_nRow == m_areas[0].top;
}

std::string CVybbAreaRun::ButtonText() const {
  if (IsFinished()) return "&S.确认";
  return AtStart() ? "&B.开始" : "&C.继续";
}

std::string CVybbAreaRun::CellName() const { return vy::Format("%s%d", ColumnLetters(m_nCol).c_str(), m_nRow + 1); }

void CVybbAreaRun::Load() {
  m_eval.m_nCurCol = m_nCol;
  m_eval.m_nCurRow = m_nRow;
}

// For B2 to C3 the order is B2, C2, B3, C3; the next call returns false with C3 still current.
bool CVybbAreaRun::StepInArea() {
  const VyRect4& a = m_areas[m_nArea];
  if (++m_nCol <= a.right) return true;
  m_nCol = a.left;
  if (++m_nRow <= a.bottom) return true;
  // Past the area: the last cell stays the one shown.
  m_nCol = a.right;
  m_nRow = a.bottom;
  return false;
}

bool CVybbAreaRun::Advance() {
  if (IsFinished()) return false;
  if (!StepInArea()) StartArea(m_nArea + 1);
  return !IsFinished();
}

void CVybbAreaRun::Run() {
  while (!IsFinished()) {
    Load();
    // Returns before Advance, so the failing cell is evaluated again when Run is next called.
    // Without pause the failure is passed over.
    if (!Evaluate() && m_bPause) return;
    Advance();
  }
}

void CVybbAreaRun::Next() {
  if (IsFinished()) return;
  // After the last cell the run is finished and there is nothing to evaluate.
  if (!Advance()) return;
  Load();
  Evaluate();
}

// --- Calculation ---

namespace {

// The case prefix a formula carries ("1:..."), 0 without one.
int CaseOf(const std::string& formula) {
  // The prefix stands first once comments, notes and blanks are gone: a
  // formula that starts with anything else has none.
  const size_t first = formula.find_first_not_of(" \t\n\v\f\r");
  if (first == std::string::npos) return 0;
  const char c = formula[first];
  // A quick refusal that saves building an evaluator. Besides a digit, the text may open with a
  // comment or a note that stands before the prefix.
  if (!(c >= '0' && c <= '9') && c != '/' && c != '{') return 0;
  CCaculate reader;
  reader.m_bPreprocess = true;
  reader.m_bFilterCase = true;
  reader.m_nWantedCase = -1;  // read the prefix only, evaluate nothing
  std::string v;
  int t = 0;
  reader.Calculate(v, &t, formula);
  return reader.m_nCaseNumber;
}

// Just spaces count as blank here; a tab makes the formula one to evaluate.
bool IsBlankFormula(const std::string& f) { return f.find_first_not_of(' ') == std::string::npos; }

}  // namespace

CVybbCalcRun::CVybbCalcRun(VybbSheetParts parts) : CVybbAreaRun(std::move(parts)) {
  m_eval.m_bFilterCase = true;
  StartPasses();
}

// Sets up the passes of the current area, so m_nArea must be set first. The highest case is found
// in advance because it bounds the passes.
void CVybbCalcRun::StartPasses() {
  m_nPass = 0;
  m_nDone = 0;
  m_nMaxCase = 0;
  m_eval.m_nWantedCase = 0;
  m_counted.clear();
  if (IsFinished()) return;
  const VyRect4& a = m_areas[m_nArea];
  m_counted.assign(static_cast<size_t>(a.right - a.left + 1) * (a.bottom - a.top + 1), 0);
  for (int r = a.top; r <= a.bottom; ++r)
    for (int k = a.left; k <= a.right; ++k) {
      const std::string& f = m_parts.formulas[k + r * m_parts.cols];
      if (!IsBlankFormula(f)) m_nMaxCase = std::max(m_nMaxCase, CaseOf(f));
    }
}

const std::string& CVybbCalcRun::Formula() const {
  // Static, so the returned reference stays valid on a sheet without cells.
  static const std::string none;
  const int i = Index();
  return i >= 0 && i < static_cast<int>(m_parts.formulas.size()) ? m_parts.formulas[i] : none;
}

void CVybbCalcRun::StoreFormula(const std::string& formula) {
  if (!IsFinished()) m_parts.formulas[Index()] = formula;
}

bool CVybbCalcRun::Evaluate() {
  // Cleared so that the number of the cell before is not taken for this one's.
  m_eval.m_nCaseNumber = 0;
  m_sResult.clear();
  m_sOutcome.clear();
  const std::string& formula = m_parts.formulas[Index()];
  const VyRect4& a = m_areas[m_nArea];
  // Indexed within the area: in B2 to C3, cell C3 is (2 - 1) + (2 - 1) x 2 = 3.
  char& counted = m_counted[(m_nCol - a.left) + (m_nRow - a.top) * static_cast<size_t>(a.right - a.left + 1)];
  // Counted once per pass, also when calculated again after a pause:
  // counting it twice would end the passes before the later cases ran.
  auto count = [&](int caseNo) {
    if (caseNo == m_nPass && !counted) {
      counted = 1;
      ++m_nDone;
    }
  };
  if (IsBlankFormula(formula)) {
    m_sOutcome = "无公式!";
    // A blank cell belongs to pass 0, otherwise the area would seem to have cases left.
    count(0);
    return true;
  }
  std::string value;
  int type = CCaculate::kNumber;
  double number = 0;
  const bool ok = m_eval.Calculate(value, &type, formula, &number);
  const int caseNo = m_eval.m_nCaseNumber;
  // Counted before the result is looked at, so a failing formula does not keep the passes going.
  count(caseNo);
  if (!ok) {
    int code = 0, pos = 0;
    std::string text;
    m_eval.GetError(&code, &text, &pos);
    m_sOutcome = text.empty() ? "错误!" : text;
    return false;
  }
  if (caseNo != m_nPass) return true;  // another pass's formula
  m_sOutcome = "正确!";
  if (type == CCaculate::kNumber) {
    const VyIntPair fmt = Index() < static_cast<int>(m_parts.numFmt.size()) ? m_parts.numFmt[Index()] : VyIntPair{0, 6};
    // Negative digits become 0 and the maximum is raised to the minimum: {2, 1} writes two
    // decimals.
    const int fewest = std::max(fmt.first, 0), most = std::max(fmt.second, fewest);
    CCaculate::WriteDecimals(number, fewest, most, value);
  }
  // The cache holds the working cells too when a formula read this report:
  // it shares the write, or lets go, so the write does not copy the whole sheet.
  if (m_eval.m_refSheet.m_strName == m_eval.m_defSheet.m_strName)
    m_eval.m_defSheet.MutableCellsWith(m_eval.m_refSheet)[Index()] = value;
  else
    m_eval.m_defSheet.MutableCells()[Index()] = value;
  m_sResult = std::move(value);
  return true;
}

bool CVybbCalcRun::Advance() {
  if (IsFinished()) return false;
  if (StepInArea()) return true;
  const VyRect4& a = m_areas[m_nArea];
  const int cells = (a.right - a.left + 1) * (a.bottom - a.top + 1);
  // Passes run from case 0 up to the highest case the area holds, so the
  // run always ends.
  if (m_nDone < cells && m_nPass < m_nMaxCase) {
    ++m_nPass;
    m_eval.m_nWantedCase = m_nPass;
    std::fill(m_counted.begin(), m_counted.end(), 0);
    StartArea(m_nArea);
    return true;
  }
  StartArea(m_nArea + 1);
  // Must follow StartArea, whose area it scans.
  StartPasses();
  return !IsFinished();
}

// --- Audit ---

CVybbAuditRun::CVybbAuditRun(VybbSheetParts parts) : CVybbAreaRun(std::move(parts)) {}

bool CVybbAuditRun::Evaluate() {
  const std::string& formula = m_parts.audits[Index()];
  if (!CCaculate::IsNotBlank(formula)) return true;
  m_eval.m_nCaseNumber = 0;
  double value = 0;
  const bool ok = m_eval.CalcDouble(&value, formula);
  // A formula of another case than 0 leaves no row and does not pause the run, even if it failed.
  if (m_eval.m_nCaseNumber != 0) return true;
  Row row;
  row.cell = CellName();
  row.note = m_eval.GetNote();
  row.formula = formula;
  if (ok) {
    // The value is cut to a whole number first, so 0.5 counts as 0 and the check as not met.
    row.outcome = static_cast<long long>(value) != 0 ? "正确!" : "错误!";
  } else {
    int code = 0, pos = 0;
    std::string text;
    m_eval.GetError(&code, &text, &pos);
    row.outcome = "公式错误：" + text;
  }
  // A cell evaluated again, after a pause or in an overlapping area, replaces its row instead of
  // adding one.
  auto same = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.cell == row.cell; });
  if (same != m_rows.end()) {
    *same = std::move(row);
    m_nLastRow = static_cast<int>(same - m_rows.begin());
  } else {
    m_rows.push_back(std::move(row));
    m_nLastRow = static_cast<int>(m_rows.size()) - 1;
  }
  // Reports whether the formula worked, not whether the check was met: an unmet check does not
  // pause the run.
  return ok;
}
