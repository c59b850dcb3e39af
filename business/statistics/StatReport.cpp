/*
 * Turns report dates, amounts and counts into text, fills a form's columns, notes and header
 * blocks from tables, and keeps a report's parameters and rows in the document it was given. Query
 * values live as text in the document's parameter list: InitQueryParams sizes it, Param reads and
 * writes single entries, and the period methods translate between those entries and a dialog's
 * values. A requery goes through ClearRows, then NewRow, SetCell and AppendRow for each result.
 */
#include "business/statistics/StatReport.h"

#include <algorithm>
#include <ctime>

#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

using vy::Format;

std::string StatDefaultDate(int year) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // Year 2024 on March 5 gives (2024 * 100 + 3) * 100 + 5 = 20240305; only month and day come from
  // the clock.
  return Format("%d", (year * 100 + t.tm_mon + 1) * 100 + t.tm_mday);
}

std::string StatDate(int year, const std::string& monthDay) { return Format("%d%s", year, monthDay.c_str()); }

std::string StatMonthDay(const std::string& date) { return date.size() > 4 ? date.substr(date.size() - 4) : date; }

namespace {

// substr throws when the start lies past the end, so a short or empty date yields empty parts
// instead.
std::string Part(const std::string& s, size_t at, size_t n) { return s.size() > at ? s.substr(at, n) : std::string(); }

}  // namespace

std::string StatPeriodLine(const std::string& first, const std::string& last) {
  if (first == last)
    return Format("%s年%s月%s日", Part(first, 0, 4).c_str(), Part(first, 4, 2).c_str(), Part(first, 6, 2).c_str());
  // The second date is written without its year, so both dates are expected to lie in the same
  // one.
  return Format("%s年%s月%s日 至 %s月%s日", Part(first, 0, 4).c_str(), Part(first, 4, 2).c_str(),
                Part(first, 6, 2).c_str(), Part(last, 4, 2).c_str(), Part(last, 6, 2).c_str());
}

std::string StatMonthLine(int year, const std::string& month) { return Format("%d年%s月", year, month.c_str()); }

std::string StatAmount(double value) { return RemoveChars(NumToStr(value, 0, 2, 2), ","); }

std::string StatCount(int value) { return Format("%d", value); }

void StatSetColumns(CVyFormDef& def, const std::vector<StatColumn>& columns) {
  // Resizing also drops surplus entries of an earlier definition, which keeps column i equal to
  // table row i.
  def.m_Formulas.resize(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    const StatColumn& c = columns[i];
    def.m_Formulas[i].Set(c.code, c.width, c.less, c.more, c.descriptor);
  }
}

void StatSetNotes(CVyFormDef& def, const std::vector<StatNote>& notes) {
  def.m_HeadNotes.resize(notes.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    const StatNote& n = notes[i];
    def.m_HeadNotes[i].Set(n.tail, 0, n.position, n.overlay, 0, n.prompt, n.words);
  }
}

std::vector<StatNote> StatCollectionNotes() {
  // GetPeriodNote recognises 报表时间, 复核员 and 录入员 by their exact text, so a prompt changed here must
  // change there too.
  return {{0, 2045, 1, "报表时间", "系统生成"},  {1, 50, 0, "复核员前导", "复核："}, {1, 55, 1, "复核员", "系统生成"},
          {1, 70, 0, "录入员前导", "操作："}, {1, 75, 1, "录入员", "系统生成"},   {0, 85, 1, "页码", "第 #pp 页"},
          {0, 89, 1, "套打页码", "#pp"}};
}

// Only appends; TStatDoc::DefineTopWords empties the list before a report adds its blocks.
void StatAddBlock(CVyFormDef& def, int c1, int r1, int c2, int r2, const std::string& text) {
  def.m_TopWords.emplace_back(c1, r1, c2, r2, text);
}

// The result stays parallel to codes: a column that is not shown keeps its negative entry, so
// callers can still match entry i to code i.
std::vector<int> StatShownPositions(const CVyDocData& doc, const CVyFormDef& def, const std::vector<int>& codes,
                                    bool* run) {
  std::vector<int> at;
  for (int code : codes) at.push_back(doc.FindColumn(code, &def));
  if (run) {
    std::vector<int> shown;
    for (int p : at)
      if (p >= 0) shown.push_back(p);
    // Codes may come in another order than their columns. Positions 4, 2, 3 sort to 2..4, and 4 -
    // 2 + 1 = 3 equals their number, so they form a run; 2 and 4 span 3 but number 2, so they do
    // not.
    std::sort(shown.begin(), shown.end());
    *run = !shown.empty() && shown.back() - shown.front() + 1 == int(shown.size());
  }
  return at;
}

bool StatSpan(const std::vector<int>& positions, int* first, int* last) {
  *first = -1, *last = -1;
  for (int p : positions) {
    if (p < 0) continue;
    // A negative *first means nothing has been found yet. Positions 5, -1, 3 give first 3 and last
    // 5.
    if (*first < 0 || p < *first) *first = p;
    if (p > *last) *last = p;
  }
  return *first >= 0;
}

// --- CStatReport ---

void CStatReport::InitQueryParams() {
  std::vector<std::string>& p = m_doc.QueryParams();
  const std::vector<std::string> defaults = DefaultParams();
  // Only the number of entries is compared, so existing values survive when it matches; otherwise
  // the whole list is replaced, not just padded.
  if (p.size() != defaults.size()) p = defaults;
}

int CStatReport::GetColumnVisibility(const CVyFormDef& def, int column) const {
  if (column < 0 || size_t(column) >= def.m_Formulas.size()) return 2;
  // The remainder removes the 100 that marks a column as shown by default: 105 and 5 both give
  // code 5.
  const int code = def.m_Formulas[size_t(column)].nType % 100;
  const std::vector<int> mandatory = MandatoryCodes();
  return std::find(mandatory.begin(), mandatory.end(), code) != mandatory.end() ? 1 : 2;
}

// Writing may lengthen the list, which invalidates references obtained earlier. An index beyond
// the defaults also changes the count, making the next InitQueryParams restore them all.
std::string& CStatReport::Param(size_t i) {
  std::vector<std::string>& p = m_doc.QueryParams();
  if (p.size() <= i) p.resize(i + 1);
  return p[i];
}

const std::string& CStatReport::Param(size_t i) const {
  // Static, because the returned reference must outlive the call; reading a missing entry leaves
  // the list as it is.
  static const std::string empty;
  const std::vector<std::string>& p = const_cast<CVyDocData&>(m_doc).QueryParams();
  return i < p.size() ? p[i] : empty;
}

int CStatReport::IntParam(size_t i) const { return StrToInt(Param(i)); }

StatPeriodQuery CStatReport::GetPeriodQuery(const PeriodEntries& e) const {
  StatPeriodQuery q;
  q.first = StatMonthDay(Param(e.first));
  q.last = StatMonthDay(Param(e.last));
  q.collector = Param(e.collector);
  q.reviewer = Param(e.reviewer);
  // The entry is stored one lower than the dialog's index: -1 (all) becomes 0, and 0 becomes 1.
  // SetPeriodQuery subtracts the 1 again.
  q.modeIndex = IntParam(e.mode) + 1;
  q.bank = Param(e.bank);
  return q;
}

// GetPeriodQuery drops the year of both dates, so the one passed here replaces whatever was
// stored: 2024 and "0305" give "20240305".
void CStatReport::SetPeriodQuery(const PeriodEntries& e, const StatPeriodQuery& q, int year) {
  Param(e.first) = StatDate(year, q.first);
  Param(e.last) = StatDate(year, q.last);
  Param(e.collector) = q.collector;
  Param(e.reviewer) = q.reviewer;
  Param(e.bank) = q.bank;
  Param(e.mode) = Format("%d", q.modeIndex - 1);
}

bool CStatReport::GetPeriodNote(const PeriodEntries& e, CVyFormHeadNote& note) const {
  if (note.sNote == "报表时间")
    note.sWords = StatPeriodLine(Param(e.first), Param(e.last));
  else if (note.sNote == "复核员")
    note.sWords = Param(e.reviewer);
  else if (note.sNote == "录入员")
    note.sWords = Param(e.collector);
  else
    return false;
  return true;
}

// Rows and marks are matched by index, so they are emptied together here and extended together in
// AppendRow.
void CStatReport::ClearRows() {
  m_doc.m_Rows.clear();
  m_doc.m_RowMarks.clear();
}

// The row is not yet part of the document; it and its mark must be handed to AppendRow once the
// cells are filled.
std::vector<std::string> CStatReport::NewRow(std::string& mark) {
  std::vector<std::string> row;
  m_doc.InitBlankRow(row, mark);
  return row;
}

void CStatReport::AppendRow(std::vector<std::string> row, std::string mark) {
  m_doc.m_Rows.push_back(std::move(row));
  m_doc.m_RowMarks.push_back(std::move(mark));
}

void CStatReport::SetCell(std::vector<std::string>& row, int position, const std::string& text) {
  // A position past the end is ignored as well, so a row keeps the length InitBlankRow gave it.
  if (position >= 0 && size_t(position) < row.size()) row[size_t(position)] = text;
}
