/*
 * Builds a form document's column tables from its definition and keeps the grid rows and note
 * fields that go with them. LoadDocument sets the database, key and query parameters; BuildForm
 * then loads the stored definition or has the virtual methods define one, and derives everything
 * else from it. Two numberings run through the code: definition indexes, which include hidden
 * columns, and shown positions, which m_ShowIndex maps to the former. Rows are laid out by shown
 * position, so they are added only after BuildForm, which clears them.
 */
#include "forms/VyDocData.h"

#include <algorithm>

#include "common/AppAccess.h"
#include "common/StrUtil.h"
#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "platform/localdb/LocalDb.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyCode.h"

void CVyDocData::LoadDocument() {
  m_pDb = GetSessionDb();
  m_FormDef.SetKey(m_pDb, m_nDocKind, m_Entry.nForm);
  m_nExtraCells = 0;
  if (vy::localdb::Database* local = GetLocalDb()) {
    std::vector<std::string> values;
    try {
      CVyCsTab tab;
      // A negative result means no stored list, and then the current parameters stay. Otherwise
      // they are replaced as a whole, in the template's shared array when m_pQueryParams is set.
      if (tab.GetValueList(VyCs::kQueryParams, m_nDocKind, m_Entry.nForm, values, local) >= 0)
        QueryParams() = std::move(values);
    } catch (const vy::localdb::DaoError&) {
      // The template keeps what it had.
    }
  }
  // Runs last so that an override finds the stored values in place.
  InitQueryParams();
}

void CVyDocData::StoreQueryParams() {
  vy::localdb::Database* local = GetLocalDb();
  if (!local) return;
  try {
    CVyCsTab tab;
    // Same key as the read in LoadDocument, kind and form number, so each form has its own
    // parameters.
    tab.ReplaceValueList(VyCs::kQueryParams, m_nDocKind, m_Entry.nForm, QueryParams(), local);
  } catch (const vy::localdb::DaoError&) {
  }
}

void CVyDocData::BuildForm() {
  CVyFormDef& def = m_FormDef;
  def.SetKey(m_pDb, m_nDocKind, m_Entry.nForm);
  m_Head.Clear();
  m_Tail.Clear();
  for (auto* v : {&m_ColType, &m_ColAlign, &m_ColFormula}) v->clear();
  for (auto* v : {&m_ColKind, &m_ColScale, &m_ColTotal, &m_ColEditWidth, &m_ColMaxDec, &m_ColMinDec}) v->clear();
  m_nShowCount = 0;
  m_ShowIndex.clear();
  m_ShowWidth.clear();
  m_Rows.clear();
  m_RowMarks.clear();

  // Decides between the two ways below: a stored form is read and only its column visibility
  // adjusted, while a missing one is defined by the virtual methods.
  m_bNewForm = !def.LoadList();
  if (!m_bNewForm) {
    m_Entry.m_bPageSum = def.bPageSum ? 1 : 0;
    def.LoadFormulas();
    def.LoadTopWords();
    def.LoadHeadNotes();
    ApplyColumnVisibility(def);
  } else {
    def.m_Formulas.clear();
    def.m_TopWords.clear();
    def.m_HeadNotes.clear();
    DefineForm(def);
    DefineColumns(def);
    DefineNotes(def);
  }
  // Called before the shown columns are collected, so an override can still show, hide or add
  // columns.
  OnFormDefined(def);
  // Without columns the build ends here, with the tables empty and m_nShowCount at 0.
  if (def.m_Formulas.empty()) return;

  for (size_t i = 0; i < def.m_Formulas.size(); ++i) {
    const CVyFormFormula& f = def.m_Formulas[i];
    // nType holds the column code, plus 100 when the column is shown: 107 is code 7 shown, 7 is
    // the same column hidden.
    if (f.nType < 100) continue;
    // nFact packs two widths: 1208 means a shown width of 12 and, further down, an edit width of
    // 8.
    m_ShowWidth.push_back(f.nFact / 100);
    m_ShowIndex.push_back(int(i));
  }
  m_nShowCount = int(m_ShowIndex.size());

  // The default header needs m_ShowIndex and m_nShowCount, so it comes after the loop above. Once
  // stored, the definition is loaded by the next build instead of being defined again.
  if (m_bNewForm) {
    DefineTopWords(def);
    def.Store(nullptr, false);
  }
  OnFormBuilt(def);

  // Read after OnFormBuilt, which may change the definition. The tables sized by it have an
  // element for hidden columns too.
  const size_t n = def.m_Formulas.size();
  for (auto* v : {&m_ColType, &m_ColAlign, &m_ColFormula}) v->resize(n);
  for (auto* v : {&m_ColKind, &m_ColScale, &m_ColTotal, &m_ColEditWidth, &m_ColMaxDec, &m_ColMinDec}) v->resize(n);
  for (size_t i = 0; i < n; ++i) {
    const CVyFormFormula& f = def.m_Formulas[i];
    std::string title;
    f.ParseDescriptor(&title, &m_ColType[i], &m_ColAlign[i], &m_ColKind[i], &m_ColFormula[i], &m_ColScale[i],
                      &m_ColTotal[i]);
    m_ColEditWidth[i] = f.nFact % 100;
    m_ColMaxDec[i] = f.nMore;
    m_ColMinDec[i] = f.nLess;
  }

  // "@NN" stands for the formula of column NN (counted from 1).
  for (size_t i = 0; i < n; ++i) {
    // Columns go in ascending order, and after step i no mark of a column up to i is left, unless
    // formulas refer to each other in a circle. If column 5 holds "@03" and column 3 holds "@04",
    // step 3 puts "@04" into column 5 and step 4 resolves it.
    if (m_ColType[i] == "0") continue;
    std::string mark;
    FormatCode(static_cast<long long>(i + 1), mark, 2, true);
    mark = "@" + mark;
    for (size_t j = 0; j < n; ++j)
      if (j != i && m_ColType[j] != "0" && m_ColFormula[j].find(mark) != std::string::npos)
        m_ColFormula[j] = StrReplace(m_ColFormula[j], mark, m_ColFormula[i]);
  }

  for (int tail : {1, 0}) {
    VyNoteFields& fields = tail ? m_Tail : m_Head;
    const int rows = def.CountNoteRows(tail, true);
    // Every note row gets its lists, even without a system note. Within a row the three run in
    // parallel: value k belongs to the note at indexes[k].
    fields.indexes.assign(size_t(rows), {});
    fields.values.assign(size_t(rows), {});
    fields.marks.assign(size_t(rows), std::string());
    for (int r = 0; r < rows; ++r)
      for (size_t k = 0; k < def.m_HeadNotes.size(); ++k) {
        const CVyFormHeadNote& note = def.m_HeadNotes[k];
        if (note.bIsTail != tail || note.nRow != r || !note.bIsSystem) continue;
        fields.indexes[size_t(r)].push_back(int(k));
        fields.values[size_t(r)].emplace_back();
        fields.marks[size_t(r)] += '0';
      }
  }
}

void CVyDocData::ApplyColumnVisibility(CVyFormDef& def) {
  int shown = 0;
  for (size_t i = 0; i < def.m_Formulas.size(); ++i) {
    CVyFormFormula& f = def.m_Formulas[i];
    // Columns of code 0 are not put to GetColumnVisibility and keep their stored state.
    const int code = f.nType % 100;
    if (code != 0) {
      const int v = GetColumnVisibility(def, int(i));
      if (v == 1) f.nType = code + 100;
      if (v == 0) f.nType = code;
    }
    if (f.nType >= 100) ++shown;
  }
  // A grid needs a column to show, so when all are hidden the first one of code 0, or with the
  // verdict 2, is turned on. Columns hidden by an explicit 0 stay hidden.
  if (shown) return;
  for (size_t i = 0; i < def.m_Formulas.size(); ++i) {
    CVyFormFormula& f = def.m_Formulas[i];
    if (f.nType % 100 == 0 || GetColumnVisibility(def, int(i)) == 2) {
      f.nType = f.nType % 100 + 100;
      return;
    }
  }
}

void CVyDocData::DefineTopWords(CVyFormDef& def) {
  // One header cell per shown column, over all nTopNum header rows. Positions count from 1.
  def.m_TopWords.clear();
  for (int p = 0; p < m_nShowCount; ++p)
    def.m_TopWords.emplace_back(p + 1, 1, p + 1, def.nTopNum, def.m_Formulas[size_t(m_ShowIndex[size_t(p)])].GetTitle());
}

void CVyDocData::AddColumnTopWords(CVyFormDef& def, const std::vector<int>& codes) {
  for (int code : codes) {
    // Searches def itself, not m_ShowIndex, which is not filled yet while the form is being
    // defined.
    const int d = FindColumn(code, &def);
    if (d < 0) continue;
    // The d-th shown column of the definition.
    int seen = -1;
    for (const CVyFormFormula& f : def.m_Formulas) {
      // The short circuit keeps hidden columns from advancing seen, so it counts shown columns
      // only.
      if (f.nType < 100 || ++seen != d) continue;
      def.m_TopWords.emplace_back(d + 1, 1, d + 1, def.nTopNum, f.GetTitle());
      break;
    }
  }
}

int CVyDocData::InitBlankRow(std::vector<std::string>& row, std::string& mark) {
  // Extra cells lie behind the shown ones and have no mark: 5 shown and 2 extra columns give 7
  // cells and 5 marks.
  row.assign(size_t(std::max(0, m_nShowCount + m_nExtraCells)), std::string());
  mark.assign(size_t(std::max(0, m_nShowCount)), '0');
  return m_nShowCount;
}

void CVyDocData::AddBlankRow() {
  std::vector<std::string> row;
  std::string mark;
  InitBlankRow(row, mark);
  m_Rows.push_back(std::move(row));
  m_RowMarks.push_back(std::move(mark));
}

void CVyDocData::ChangeRowCount(int n) {
  if (n > 0) {
    for (int i = 0; i < n; ++i) AddBlankRow();
  } else {
    // Negated as long long because the smallest int has no positive counterpart; asking for more
    // rows than exist removes them all.
    const size_t remove = std::min(size_t(-static_cast<long long>(n)), m_Rows.size());
    m_Rows.resize(m_Rows.size() - remove);
    m_RowMarks.resize(m_Rows.size());
  }
  // The grid keeps at least one row, so removing everything leaves a blank one.
  if (m_Rows.empty()) AddBlankRow();
}

void CVyDocData::InsertRows(int target, int position, int count) {
  const int rows = GetRowCount();
  auto blank = [this](int k, int at) {
    std::vector<std::vector<std::string>> r(static_cast<size_t>(k));
    std::vector<std::string> m(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) InitBlankRow(r[size_t(i)], m[size_t(i)]);
    m_Rows.insert(m_Rows.begin() + at, r.begin(), r.end());
    m_RowMarks.insert(m_RowMarks.begin() + at, m.begin(), m.end());
  };
  auto erase = [this](int at, int k) {
    m_Rows.erase(m_Rows.begin() + at, m_Rows.begin() + at + k);
    m_RowMarks.erase(m_RowMarks.begin() + at, m_RowMarks.begin() + at + k);
  };
  if (count > 0) {
    // Callers pass rows that exist; what lies outside the table is not moved.
    if (position + 1 < 0 || position + 1 + count > rows || target < 0 || target > rows - count) return;
    // The row count stays the same, and target counts in the table after the erase. With 10 rows,
    // position 6, count 2 and target 3, rows 7 and 8 go and blank rows appear at 3 and 4.
    erase(position + 1, count);
    blank(count, target);
  } else if (count < 0) {
    const int k = -count;
    if (position + 1 < 0 || position + 1 > rows || target - k < 0 || target > rows + k) return;
    // The reverse move, where target counts in the table after the insert. Position 8, count -2
    // and target 5 put blank rows at 9 and 10, then erase rows 3 and 4.
    blank(k, position + 1);
    erase(target - k, k);
  }
}

void CVyDocData::GetCellText(int row, int col, const std::string& area, std::string& text, std::string& type,
                             int& width, int& decimals, int extra) {
  (void)extra;
  text.clear();
  if (area == "TEXT") {
    if (row >= 0 && row < GetRowCount() && col >= 0 && col < int(m_Rows[size_t(row)].size()))
      text = m_Rows[size_t(row)][size_t(col)];
    // Extra cells return their text only; type, width and decimals keep what the caller passed in.
    if (col >= 0 && col < m_nShowCount) {
      const size_t i = size_t(m_ShowIndex[size_t(col)]);
      type = m_ColType[i];
      width = m_ColEditWidth[i];
      decimals = m_ColMaxDec[i];
    }
    return;
  }
  const VyNoteFields& f = area == "HEAD" ? m_Head : m_Tail;
  type = "STRING";
  decimals = 0;
  width = 0;
  if (row < 0 || row >= int(f.values.size()) || col < 0 || col >= int(f.values[size_t(row)].size())) return;
  text = f.values[size_t(row)][size_t(col)];
  // Fields hold system notes only, so the column has to be mapped back to its index in
  // m_HeadNotes.
  const int note = f.indexes[size_t(row)][size_t(col)];
  width = m_FormDef.m_HeadNotes[size_t(note)].nColPecent / 100;
}

void CVyDocData::SetCellText(int row, int col, const std::string& area, const std::string& text) {
  if (area == "TEXT") {
    if (row >= 0 && row < GetRowCount() && col >= 0 && col < int(m_Rows[size_t(row)].size()))
      m_Rows[size_t(row)][size_t(col)] = text;
    return;
  }
  VyNoteFields& f = area == "HEAD" ? m_Head : m_Tail;
  if (row >= 0 && row < int(f.values.size()) && col >= 0 && col < int(f.values[size_t(row)].size()))
    f.values[size_t(row)][size_t(col)] = text;
}

std::string CVyDocData::GetTextFileName() { return "A:\\" + m_FormDef.m_sTitle + ".TXT"; }

bool CVyDocData::SaveModified() {
  // True lets the document close. A read-only document, or one for which CheckBeforeSave returns
  // false, closes without a question; a failed save keeps it open.
  if (UpdateReadOnly()) return true;
  std::string prompt;
  if (!CheckBeforeSave(prompt)) return true;
  const vy::ui::Answer a = vy::ui::MessageBox(prompt.empty() ? "当前文档已发生了变化，存盘吗？" : prompt,
                                              vy::ui::Buttons::YesNoCancel, vy::ui::Icon::Question);
  if (a == vy::ui::Answer::Cancel) return false;
  if (a == vy::ui::Answer::Yes) return DoFileSave();
  return true;
}

int CVyDocData::FindColumn(int code, const CVyFormDef* def) const {
  if (!def) {
    // Without def the search uses the built tables, otherwise it counts the shown columns of def.
    // Either way codes compare modulo 100, so 7 and 107 find the same column.
    for (int p = 0; p < m_nShowCount; ++p)
      if (m_FormDef.m_Formulas[size_t(m_ShowIndex[size_t(p)])].nType % 100 == code % 100) return p;
    return -1;
  }
  int p = 0;
  for (const CVyFormFormula& f : def->m_Formulas) {
    if (f.nType < 100) continue;
    if (f.nType % 100 == code % 100) return p;
    ++p;
  }
  return -1;
}

bool CVyDocData::FindColumnRun(const CVyFormDef* def, int* first, std::vector<int>& found,
                               const std::vector<int>& codes) const {
  const CVyFormDef& d = def ? *def : m_FormDef;
  *first = -1;
  std::string marks;
  int p = 0;
  for (const CVyFormFormula& f : d.m_Formulas) {
    if (f.nType < 100) continue;
    const int code = f.nType % 100;
    const bool listed = std::any_of(codes.begin(), codes.end(), [code](int c) { return c % 100 == code; });
    if (listed) {
      // Appended in shown order; found is not cleared first.
      found.push_back(code);
      if (*first < 0) *first = p;
    }
    marks += listed ? '1' : '0';
    ++p;
  }
  const size_t one = marks.find('1');
  // True when the listed columns stand side by side, or none is shown: marks "0110" pass with
  // first 1, "0101" fail.
  if (one == std::string::npos) return true;
  const size_t zero = marks.find('0', one);
  return zero == std::string::npos || marks.find('1', zero) == std::string::npos;
}

std::string CVyDocData::TitleOf(const std::string& name) {
  if (name.size() <= 30) return name;
  // The dots are added after the cut, so the result can reach 31 bytes.
  return name.substr(0, vy::GbkSafeCut(name, 28)) + "...";
}
