/*
 * Maps a row, held as lists of whole numbers, doubles and texts, to a table whose columns a
 * derived class names. GetColumnLayout reads the marks in those names, BuildWhere and BuildOrderBy
 * turn them and the current values into SQL, and FindRows loads the first match into the same
 * lists. CanDelete uses such searches to judge a row's place in the code hierarchy. CZwSubt
 * supplies columns, references and rules for the tables Subt and XM.
 */
#include "common/VyData.h"

#include <cmath>

#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

namespace {

VyKeyColumnsProvider& Provider() {
  static VyKeyColumnsProvider p;
  return p;
}

// Number of '-'-separated parts of a code.
int CountParts(const std::string& code) {
  // With 0 for the empty code, 1001 counts 1 and 1001-01 counts 2, matching the levels BuildWhere
  // compares with.
  if (code.empty()) return 0;
  int n = 1;
  for (size_t i = 0; i < code.size(); i += vy::GbkCharLen(code, i))
    if (code[i] == '-') ++n;
  return n;
}

// The code up to its last '-'; empty for a top-level code.
std::string ParentCode(const std::string& code) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < code.size(); i += vy::GbkCharLen(code, i))
    if (code[i] == '-') last = i;
  return last == std::string::npos ? std::string() : code.substr(0, last);
}

}  // namespace

void SetKeyColumnsProvider(VyKeyColumnsProvider provider) { Provider() = std::move(provider); }

// Without a provider both lists stay as they are.
void GetKeyColumns(const std::string& kind, std::vector<std::string>& tables, std::vector<std::string>& columns) {
  if (Provider()) Provider()(kind, tables, columns);
}

void CVyFieldDef::Set(const std::string& caption, const std::string& inputType, int length, int checkParam,
                      int mayBeEmpty) {
  m_sCaption = caption;
  m_sInputType = inputType;
  m_nLength = length;
  m_nCheckParam = checkParam;
  m_bMayBeEmpty = mayBeEmpty;
}

void CVyData::ClearValues() {
  for (auto& v : m_nValues) v = 0;
  for (auto& v : m_dValues) v = 0;
  for (auto& v : m_sValues) v.clear();
}

// Includes m_nExtra, so a copy of a CZwSubt row addresses the same table.
void CVyData::CopyFrom(const CVyData& o) {
  m_nValues = o.m_nValues;
  m_dValues = o.m_dValues;
  m_sValues = o.m_sValues;
  m_nExtra = o.m_nExtra;
}

void CVyData::GetTableInfo(std::string&, std::vector<std::string>&) const {}
void CVyData::GetReferenceList(std::vector<std::string>&) const {}
void CVyData::RenameReferences(vy::sql::Connection*, const CVyData&) {}
void CVyData::DefineFields(std::vector<CVyFieldDef>&) const {}
int CVyData::CheckRow(vy::sql::Connection*, CVyData&, const CVyData&) { return 0; }

// Columns are numbered through whole numbers, doubles, then texts. A leading # marks a key, #sep#
// the hierarchical code, ? the name and | the level. For CZwSubt, #-#KNO at index 3 becomes key
// KNO with separator - and nCodeCol 0, because nCodeCol counts within the texts.
void CVyData::GetColumnLayout(std::string& table, Layout& layout, std::string& sep, std::vector<std::string>& names,
                              std::vector<bool>& keys) {
  InitFields();
  layout = Layout();
  layout.nInt = static_cast<int>(m_nValues.size());
  layout.nDouble = static_cast<int>(m_dValues.size());
  layout.nStr = static_cast<int>(m_sValues.size());
  sep.clear();
  const int total = layout.nInt + layout.nDouble + layout.nStr;
  names.assign(total, std::string());
  keys.assign(total, false);
  GetTableInfo(table, names);
  // GetTableInfo may have replaced the list with one of another length; the loop needs total
  // entries.
  names.resize(total);
  const int firstStr = layout.nInt + layout.nDouble;
  for (int i = 0; i < total; ++i) {
    std::string n = vy::Trim(names[i]);
    const bool isStr = i >= firstStr;
    if (!n.empty() && n[0] == '#') {
      keys[i] = true;
      n.erase(0, 1);
      const size_t second = n.find('#');
      if (second != std::string::npos) {
        if (layout.nCodeCol < 0 && isStr) {
          sep = n.substr(0, second);
          layout.nCodeCol = i - firstStr;
        }
        n.erase(0, second + 1);
      }
    } else if (layout.nNameCol < 0 && !n.empty() && n[0] == '?') {
      n.erase(0, 1);
      if (isStr) layout.nNameCol = i - firstStr;
    } else if (layout.nLevelCol < 0 && !n.empty() && n[0] == '|') {
      n.erase(0, 1);
      if (i < layout.nInt) layout.nLevelCol = i;
    }
    names[i] = n;
  }
}

std::string CVyData::JoinColumnNames(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += ",";
    out += names[i];
  }
  return out;
}

// Joins one condition per key column with And. The mode affects only the code column: exact code,
// code and everything below, or direct children. Without conditions the text is empty and the
// query covers the whole table.
std::string CVyData::BuildWhere(const Layout& layout, const std::string& sep, const std::vector<std::string>& names,
                                const std::vector<bool>& keys, int mode) const {
  std::vector<std::string> conds;
  const int firstDouble = layout.nInt, firstStr = layout.nInt + layout.nDouble;
  const int total = firstStr + layout.nStr;
  for (int i = 0; i < total && i < static_cast<int>(names.size()); ++i) {
    if (!keys[i]) continue;
    const char* col = names[i].c_str();
    if (i < firstDouble) {
      conds.push_back(vy::Format("%s=%d", col, m_nValues[i]));
    } else if (i < firstStr) {
      conds.push_back(vy::Format("%s=%lf", col, m_dValues[i - firstDouble]));
    } else if (i - firstStr != layout.nCodeCol || mode == kVyExactKey) {
      conds.push_back(vy::Format("%s='%s'", col, SqlQuote(m_sValues[i - firstStr]).c_str()));
    } else {
      const std::string code = SqlQuote(m_sValues[i - firstStr]);
      const std::string s = SqlQuote(sep);
      // An empty code stands for the root: its children are the top-level codes, while
      // code-and-below adds no condition.
      if (code.empty()) {
        if (mode == kVyChildren) {
          if (layout.nLevelCol >= 0)
            conds.push_back(vy::Format("%s=1", names[layout.nLevelCol].c_str()));
          else if (!sep.empty())
            conds.push_back(vy::Format("%s Not Like '%%%s%%'", col, s.c_str()));
        }
      } else if (mode == kVyCodeAndBelow) {
        // The separator belongs to the pattern, so 1001 matches 1001-01 but not 10011.
        conds.push_back(vy::Format("(%s='%s' Or %s Like '%s%s%%')", col, code.c_str(), col, code.c_str(), s.c_str()));
      } else if (layout.nLevelCol < 0) {
        // Without a level column a further separator rules out deeper codes: under 1001, 1001-01
        // fits and 1001-01-02 does not.
        conds.push_back(vy::Format("%s Like '%s%s%%' And %s Not Like '%s%s%%%s%%'", col, code.c_str(), s.c_str(), col,
                                   code.c_str(), s.c_str(), s.c_str()));
      } else {
        // For 1001-01, with two parts, this asks for 1001-01-% at level 3.
        conds.push_back(vy::Format("%s Like '%s%s%%' And  %s=%d", col, code.c_str(), s.c_str(),
                                   names[layout.nLevelCol].c_str(), CountParts(m_sValues[i - firstStr]) + 1));
      }
    }
  }
  if (conds.empty()) return std::string();
  std::string out = "Where ";
  for (size_t i = 0; i < conds.size(); ++i) {
    if (i) out += " And ";
    out += conds[i];
  }
  return out;
}

// Children sort by their last part as a number, 1001-2 before 1001-10. For code 1001, cut is 4 + 1
// = 5, so stuff removes 1001- before the cast, which needs a numeric rest.
std::string CVyData::BuildOrderBy(const Layout& layout, const std::string& sep,
                                  const std::vector<std::string>& names, int mode) const {
  if (mode == kVyExactKey || layout.nCodeCol < 0) return std::string();
  const std::string& col = names[layout.nInt + layout.nDouble + layout.nCodeCol];
  if (mode == kVyChildren && !sep.empty()) {
    const std::string& code = m_sValues[layout.nCodeCol];
    const int cut = code.empty() ? 0 : static_cast<int>(code.size() + sep.size());
    return vy::Format("Order By Cast(stuff(%s,1,%d,'') As INT)", col.c_str(), cut);
  }
  return "Order By " + col;
}

// Returns the number of matches but loads only the first. With no match the values stay; otherwise
// they are overwritten, key included, so callers that still need theirs search through a copy.
int CVyData::FindRows(vy::sql::Connection* db, int mode, bool order) {
  std::string table, sep;
  Layout layout;
  std::vector<std::string> names;
  std::vector<bool> keys;
  GetColumnLayout(table, layout, sep, names, keys);
  const std::string where = BuildWhere(layout, sep, names, keys, mode);
  std::string sql = "Select " + JoinColumnNames(names) + " From " + table + " " + where + " ";
  if (order) sql += BuildOrderBy(layout, sep, names, mode);
  CVyDbRd rd(layout.nInt, layout.nDouble, layout.nStr, db);
  if (!rd.OpenSql(sql) || rd.IsEOF()) return 0;
  m_nValues = rd.m_nValues;
  m_dValues = rd.m_dValues;
  m_sValues = rd.m_sValues;
  rd.Close();
  return GetSqlInt(db, "Select Count(*) From " + table + " " + where);
}

bool CVyData::IsReferenced(vy::sql::Connection* db) {
  std::vector<std::string> tails;
  GetReferenceList(tails);
  for (const std::string& t : tails)
    if (GetSqlInt(db, "Select Count(*) From " + t) > 0) return true;
  return false;
}

// Gives 1 when nothing refers to the row. A referenced row gives 2 if it is its parent's only
// child, or the only top-level code with codes below it, else 0. message is set for 2 as well as
// 0.
int CVyData::CanDelete(vy::sql::Connection* db, std::string& message) {
  if (!IsReferenced(db)) return 1;
  std::string table, sep;
  Layout layout;
  std::vector<std::string> names;
  std::vector<bool> keys;
  GetColumnLayout(table, layout, sep, names, keys);
  const std::string code = layout.nCodeCol >= 0 ? m_sValues[layout.nCodeCol] : std::string();
  message = "“" + code + "”已被引用，不能删除！";
  if (layout.nCodeCol < 0) return 0;
  std::unique_ptr<CVyData> parent = CreateObject();
  parent->CopyFrom(*this);
  const std::string parentCode = ParentCode(code);
  parent->m_sValues[layout.nCodeCol] = parentCode;
  // The count includes this row, so 1 means no siblings and 0 that the row is gone.
  const int children = parent->FindRows(db, kVyChildren, true);
  if (children == 0) {
    message = "“" + code + "”已不存在！";
    return 0;
  }
  if (children > 1) return 0;
  if (!parentCode.empty()) return 2;
  std::unique_ptr<CVyData> self = CreateObject();
  self->CopyFrom(*this);
  return self->FindRows(db, kVyCodeAndBelow, false) > 1 ? 2 : 0;
}

// GetColumnLayout sizes this row's lists but not other's, so a key value that other lacks counts
// as a difference.
bool CVyData::IsSameKey(const CVyData& other) {
  std::string table, sep;
  Layout layout;
  std::vector<std::string> names;
  std::vector<bool> keys;
  GetColumnLayout(table, layout, sep, names, keys);
  const int firstDouble = layout.nInt, firstStr = layout.nInt + layout.nDouble;
  for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
    if (!keys[i]) continue;
    if (i < firstDouble) {
      if (i >= static_cast<int>(other.m_nValues.size()) || m_nValues[i] != other.m_nValues[i]) return false;
    } else if (i < firstStr) {
      const int k = i - firstDouble;
      if (k >= static_cast<int>(other.m_dValues.size()) || std::fabs(m_dValues[k] - other.m_dValues[k]) >= 1e-7)
        return false;
    } else {
      const int k = i - firstStr;
      if (k >= static_cast<int>(other.m_sValues.size()) || m_sValues[k] != other.m_sValues[k]) return false;
    }
  }
  return true;
}

// ---- the ledger account list ----

CZwSubt::CZwSubt(int table) {
  m_nExtra.assign(1, table);
  InitFields();
}

std::unique_ptr<CVyData> CZwSubt::CreateObject() const { return std::make_unique<CZwSubt>(m_nExtra[0]); }

// The 3 + 0 + 9 columns must match the names in GetTableInfo. resize keeps existing values, so
// GetColumnLayout can call this on a loaded row.
void CZwSubt::InitFields() {
  m_nValues.resize(3, 0);
  m_dValues.resize(0);
  m_sValues.resize(9);
  if (m_nExtra.empty()) m_nExtra.assign(1, 1);
}

void CZwSubt::GetTableInfo(std::string& table, std::vector<std::string>& names) const {
  table = IsSubt() ? "Subt" : "XM";
  // The first three names belong to the whole numbers, so KNO is m_sValues[0] and FZ is
  // m_sValues[3].
  names = {"|CLAS", "DLF", "DLW", "#-#KNO", "?NA", "OP", "FZ", "FZN", "DL", "K0", "K1", "DW"};
}

// Codes below this one count as references too, except in PM and AST, where only the exact code
// does.
void CZwSubt::GetReferenceList(std::vector<std::string>& tails) const {
  const std::string code = SqlQuote(m_sValues[0]);
  const char* c = code.c_str();
  tails.push_back(vy::Format("%s Where KNO='%s' Or KNO Like '%s-%%'", IsSubt() ? "P0" : "PX", c, c));
  tails.push_back(vy::Format("Wbt Where HO='%s' Or HO Like '%s-%%'", c, c));
  // Searches the account table itself: this row or one below it with OP other than 0 counts.
  tails.push_back(vy::Format("%s Where OP<>'0' And (KNO='%s' Or KNO Like '%s-%%')", IsSubt() ? "Subt" : "XM", c, c));
  if (IsSubt()) {
    tails.push_back(vy::Format("PM Where KNO='%s'", c));
    tails.push_back(vy::Format("AST Where KNO='%s'", c));
    tails.push_back(vy::Format("AST Where MO='%s'", c));
    tails.push_back(vy::Format("AST Where ZO='%s'", c));
  }
  std::vector<std::string> tables, columns;
  GetKeyColumns("SUBT", tables, columns);
  for (size_t i = 0; i < tables.size() && i < columns.size(); ++i) {
    const char* t = tables[i].c_str();
    const char* col = columns[i].c_str();
    tails.push_back(vy::Format("%s where %s='%s' Or %s Like '%s-%%'", t, col, c, col, c));
  }
}

// before holds the old code, this row the new one. Only the front part is replaced, so renaming
// 1001 to 1002 turns 1001-01 into 1002-01.
void CZwSubt::RenameReferences(vy::sql::Connection* db, const CVyData& before) {
  const std::string oldCode = SqlQuote(before.m_sValues.empty() ? std::string() : before.m_sValues[0]);
  const std::string newCode = SqlQuote(m_sValues[0]);
  // Measured before quoting, because stuff works on the stored text and SqlQuote may lengthen the
  // code.
  const int oldLen = static_cast<int>(before.m_sValues.empty() ? 0 : before.m_sValues[0].size());
  const char* o = oldCode.c_str();
  const char* n = newCode.c_str();
  auto stuffUpdate = [&](const std::string& table, const std::string& column) {
    const char* t = table.c_str();
    const char* col = column.c_str();
    ExecSqlOn(db, vy::Format("Update %s Set %s=stuff(%s,1,%d,'%s') Where %s='%s' Or %s Like '%s-%%'", t, col, col,
                             oldLen, n, col, o, col, o));
  };
  stuffUpdate(IsSubt() ? "P0" : "PX", "KNO");
  stuffUpdate("Wbt", "HO");
  if (IsSubt()) {
    stuffUpdate("PzMakerKno", "ZWNO");
    const char* targets[][2] = {{"PM", "KNO"}, {"AST", "KNO"}, {"AST", "MO"}, {"AST", "ZO"}};
    // New code plus remainder: for an old length of 4 the remainder starts at character 5 and
    // keeps up to 30 characters.
    for (const auto& tc : targets)
      ExecSqlOn(db, vy::Format("Update %s Set %s='%s'+substring(%s,%d,30) Where %s='%s' Or %s Like '%s-%%'", tc[0],
                               tc[1], n, tc[1], oldLen + 1, tc[1], o, tc[1], o));
  }
  std::vector<std::string> tables, columns;
  GetKeyColumns("SUBT", tables, columns);
  for (size_t i = 0; i < tables.size() && i < columns.size(); ++i) stuffUpdate(tables[i], columns[i]);
}

void CZwSubt::DefineFields(std::vector<CVyFieldDef>& defs) const {
  // Entries follow the column order of GetTableInfo; a longer list keeps its further entries.
  if (defs.size() < 5) defs.resize(5);
  defs[0].Set("级次", "NUMBER 1 13", 2, 0, 1);
  defs[1].Set("多栏式子目栏方向", "NUMBER -1 1", 1, 0, 1);
  defs[2].Set("多栏式子目栏的栏宽", "NUMBER 0 99", 2, 0, 1);
  defs[3].Set("账户代码", "CLASSNOSTRING", 13, 25, 0);
  defs[4].Set("账户名称", "MDBSTRING", 30, 0, 0);
}

// A new FZ other than 1 gives 1 at once, and a change from 0 to 1 gives 0. Otherwise the stored
// rows decide: with codes below, newRow's FZ goes back to 0 and the result is 1; a row alone gives
// 1, a code not found 0.
int CZwSubt::CheckRow(vy::sql::Connection* db, CVyData& newRow, const CVyData& oldRow) {
  auto fz = [](const CVyData& r) { return r.m_sValues.size() > 3 ? r.m_sValues[3] : std::string(); };
  if (fz(newRow) != "1") return 1;
  if (fz(oldRow) == "0") return 0;
  // FindRows loads into the copy, so newRow keeps the values being checked.
  std::unique_ptr<CVyData> probe = newRow.CreateObject();
  probe->CopyFrom(newRow);
  const int n = probe->FindRows(db, kVyCodeAndBelow, false);
  if (n > 1) {
    newRow.m_sValues[3] = "0";
    return 1;
  }
  return n == 1 ? 1 : 0;
}
