// Computed columns and the scaling of number columns after a fetch.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/Caculate.h"
#include "common/StrUtil.h"
#include "forms/FormulaText.h"
#include "forms/VyDocData.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/formulas/CaculateChild.h"

namespace {

// Tests only the first six characters, so a longer type text such as "NUMBER(12,2)" counts as a
// number too. A text shorter than that does not match.
bool IsNumberType(const std::string& type) { return type.compare(0, 6, "NUMBER") == 0; }

// The digits stay text, so the caller can also use their length to find where the rest of the
// formula starts.
std::string LeadingDigits(const std::string& s) {
  size_t n = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
  return s.substr(0, n);
}

// The expression text of a cell as the variable of its column.
std::string CellExpression(const std::string& cell, bool number) {
  // Grouping commas would not read as part of a number, so "1,234" becomes 1234. Text is put in
  // quotes to make it a string constant of the formula language.
  return number ? StrReplace(cell, ",", "") : "\"" + cell + "\"";
}

}  // namespace

// Turns each column range into a sum in brackets: "#c2:5*2" has left "#c2" and right "5*2", the
// loop adds columns 2 to 4, and the result is "(#c2+#c3+#c4+#c5)*2". The end of a range is a bare
// number without "#c". With equal ends, "#c5:5" gives "(#c5)".
std::string CVyDocData::ExpandColumnRanges(const std::string& formula) {
  std::string text = formula;
  for (size_t colon = text.find(':'); colon != std::string::npos; colon = text.find(':')) {
    const std::string left = text.substr(0, colon);
    const std::string right = text.substr(colon + 1);
    const size_t hash = left.rfind('#');
    const size_t c = left.rfind('c');
    // The last "c" before the colon must directly follow the last "#", with at least one character
    // after it. The first colon that does not fit ends the work, and ranges expanded before it
    // stay expanded.
    if (hash == std::string::npos || c != hash + 1 || left.size() < 3 || right.empty()) return text;
    const int from = std::atoi(left.c_str() + c + 1);
    const std::string toText = LeadingDigits(right);
    const int to = std::atoi(toText.c_str());
    std::string out = left.substr(0, hash) + "(#c";
    for (int i = from; i < to; ++i) out += vy::Format("%d+#c", i);
    out += toText + ")";
    out += right.substr(toText.size());
    // Each pass replaces one colon and adds none, so the search for the next colon comes to an
    // end.
    text = std::move(out);
  }
  return text;
}

// Collects the shown columns of kind 2 and readies the evaluator for CalcRowFormulas. The
// positions and formulas are parallel lists. False means that there is nothing to calculate or
// that a formula was refused with a message; the evaluator has not been set up then.
bool CVyDocData::PrepareFormulas(CCaculateChild* eval, std::vector<int>& positions,
                                 std::vector<std::string>& formulas) {
  positions.clear();
  formulas.clear();
  for (int p = 0; p < m_nShowCount; ++p) {
    const size_t i = size_t(m_ShowIndex[size_t(p)]);
    if (i < m_ColKind.size() && m_ColKind[i] == 2) {
      // The lists keep the shown position p, which is the index into the cells of a row. The
      // formula itself is found by the column index i.
      positions.push_back(p);
      formulas.push_back(m_ColFormula[i]);
    }
  }
  if (positions.empty() || m_Rows.empty()) return false;

  std::vector<int> order(formulas.size());
  for (size_t k = 0; k < formulas.size(); ++k) {
    std::string text = formulas[k];
    if (!vy::forms::StripLineComments(text) || !vy::forms::StripBlockComments(text, 0) ||
        !vy::forms::StripBlockComments(text, 1)) {
      // The entry still holds the text as it was defined, because the stripped and expanded text
      // replaces it only after this check.
      vy::ui::MessageBox("栏公式：“" + formulas[k] + "”出错！", vy::ui::Buttons::Ok);
      return false;
    }
    order[k] = vy::forms::ReadCaseNumber(text);
    formulas[k] = ExpandColumnRanges(text);
  }
  // Sorts by ascending case number, so that a formula can use the result of one with a lower
  // number. All three lists are swapped together to stay parallel. Equal numbers may change their
  // order: A, B, C with numbers 2, 2, 1 end up as C, B, A.
  for (size_t j = 0; j < formulas.size(); ++j)
    for (size_t k = j + 1; k < formulas.size(); ++k)
      if (order[k] < order[j]) {
        std::swap(order[k], order[j]);
        std::swap(formulas[k], formulas[j]);
        std::swap(positions[k], positions[j]);
      }

  // Every shown column gets a variable, not just the computed ones, and in shown order.
  // CalcRowFormulas relies on variable p belonging to cell p. The names count from 1, so position
  // 0 is "#c1".
  eval->m_vars.RemoveAll();
  for (int p = 0; p < m_nShowCount; ++p) {
    const bool number = IsNumberType(m_ColType[size_t(m_ShowIndex[size_t(p)])]);
    eval->m_vars.Add(CVyVarItem(vy::Format("#c%d", p + 1), std::string(),
                                number ? CVyVarItem::kNumber : CVyVarItem::kString, std::string()));
  }
  eval->Prepare();
  eval->m_bPreprocess = true;
  return true;
}

// Needs an evaluator and lists made by PrepareFormulas. It loads the cells of the row into the
// variables, then runs the formulas in list order. A row outside the document is ignored.
void CVyDocData::CalcRowFormulas(CCaculateChild* eval, const std::vector<int>& positions,
                                 const std::vector<std::string>& formulas, int row) {
  if (row < 0 || row >= GetRowCount()) return;
  std::vector<std::string>& cells = m_Rows[size_t(row)];
  std::vector<CVyVarItem>& vars = eval->m_vars.m_items;
  const size_t n = std::min(vars.size(), cells.size());
  for (size_t p = 0; p < n; ++p) vars[p].m_strExp = CellExpression(cells[p], vars[p].m_nType == CVyVarItem::kNumber);
  std::string result;
  for (size_t k = 0; k < formulas.size(); ++k) {
    int type = CCaculate::kNumber;
    // A formula that fails leaves its cell empty and does not stop the ones after it.
    if (!eval->Calculate(result, &type, formulas[k])) result.clear();
    const size_t p = size_t(positions[k]);
    if (p >= cells.size()) continue;
    cells[p] = result;
    // The result also goes back into the variable, since later formulas read the variables and not
    // the cells. If column 3 has just become 20, a later formula sees 20 in "#c3".
    if (p < vars.size())
      vars[p].m_strExp = vars[p].m_nType == CVyVarItem::kNumber ? result : "\"" + result + "\"";
  }
}

// The formulas are prepared once and the same evaluator serves all rows; only the variable values
// change from row to row.
void CVyDocData::CalcFormulas() {
  CCaculateChild eval;
  std::vector<int> positions;
  std::vector<std::string> formulas;
  if (!PrepareFormulas(&eval, positions, formulas)) return;
  for (int r = 0; r < GetRowCount(); ++r) CalcRowFormulas(&eval, positions, formulas, r);
}

namespace {

// A cell that already is a plain decimal number ("-0012.50") with at most
// maxDec decimals and 15 digits needs no conversion at scale 0: what the
// number formatting would give is its text without leading and trailing
// zeros. False for anything else.
bool PlainNumberText(const std::string& cell, int maxDec, std::string& out) {
  const size_t n = cell.size();
  size_t i = 0;
  const bool minus = n > 0 && cell[0] == '-';
  if (minus) ++i;
  const size_t intStart = i;
  while (i < n && cell[i] >= '0' && cell[i] <= '9') ++i;
  const size_t intEnd = i;
  // At least one digit must stand before the point, so ".5" takes the way through the number
  // conversion.
  if (intEnd == intStart) return false;
  size_t fracEnd = i;
  if (i < n && cell[i] == '.') {
    ++i;
    while (i < n && cell[i] >= '0' && cell[i] <= '9') ++i;
    fracEnd = i;
    // More decimals than allowed need rounding, which cutting text cannot do.
    if (fracEnd - intEnd - 1 > size_t(std::max(maxDec, 0))) return false;
  }
  // Anything left over, such as a comma or a blank, is refused here. The 15 digits include leading
  // zeros but not the point.
  if (i != n || intEnd - intStart + (fracEnd > intEnd ? fracEnd - intEnd - 1 : 0) > 15) return false;
  // Stops at the last integer digit, so "0.50" keeps its zero and becomes "0.5".
  size_t lead = intStart;
  while (lead + 1 < intEnd && cell[lead] == '0') ++lead;
  size_t last = fracEnd;
  if (fracEnd > intEnd) {
    while (last > intEnd + 1 && cell[last - 1] == '0') --last;
    if (last == intEnd + 1) last = intEnd;  // no decimals left: no point
  }
  // Zero is handled apart so that "-0.00" gives "0" without a sign.
  const bool zero = lead + 1 == intEnd && cell[lead] == '0' && last == intEnd;
  if (zero) {
    out.assign(1, '0');
    return true;
  }
  out.clear();
  if (minus) out.push_back('-');
  out.append(cell, lead, last - lead);
  return true;
}

}  // namespace

// Multiplies by ten to the power of scale: "1,234.5" with scale -3 is read as 1234.5 and formatted
// from 1.2345. The result has no grouping commas.
std::string CVyDocData::ScaleCellText(const std::string& cell, int scale, int maxDec) {
  std::string out;
  if (scale == 0 && PlainNumberText(cell, maxDec, out)) return out;
  const double read = cell.find(',') == std::string::npos ? StrToDouble(cell) : StrToDouble(StrReplace(cell, ",", ""));
  out = NumToStr(read * std::pow(10.0, scale), 0, 0, maxDec);
  if (out.find(',') != std::string::npos) out = StrReplace(out, ",", "");
  // The number text of zero is empty; a scaled cell always shows a number.
  if (out.empty()) out.push_back('0');
  return out;
}

// Type, scale and decimals are found by column index, the cell by shown position. Another call on
// the same rows applies the scale again. The return value is the number of shown columns, not of
// scaled ones.
int CVyDocData::ScaleNumberColumns() {
  for (int p = 0; p < m_nShowCount; ++p) {
    const size_t i = size_t(m_ShowIndex[size_t(p)]);
    if (!IsNumberType(m_ColType[i])) continue;
    for (std::vector<std::string>& cells : m_Rows)
      if (size_t(p) < cells.size()) cells[size_t(p)] = ScaleCellText(cells[size_t(p)], m_ColScale[i], m_ColMaxDec[i]);
  }
  return m_nShowCount;
}
