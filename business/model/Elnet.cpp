/*
 * Keeps a three-level tree in which a node's place is encoded in its code, so finding a subtree is
 * a prefix match and moving one is a prefix replacement. Reads go through BuildWhere, whose mode
 * picks the node, its subtree or its children. Insert, Modify and Delete each open a transaction,
 * change the rows, then carry the code change into the referring tables. PasteCopy wraps repeated
 * calls of Insert in an outer transaction. RecodeSubtree and RenameReferences rely on their caller
 * to roll back when they fail.
 */
#include "business/model/Elnet.h"

#include <set>

#include "business/model/DlModules.h"
#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyCode.h"

using vy::Format;
using Conn = vy::sql::Connection;

namespace {

constexpr size_t kNameWidth = 30;  // Elnet.NA
const char kCopyPrefix[] = "复件：";

std::string Q(const std::string& s) { return SqlQuote(s); }

void Tell(bool show, const std::string& text) {
  if (show) vy::ui::MessageBox(text);
}

bool IsDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The reading order must match GetColumnList: RONL is the one integer, and the seven strings
// follow in column order. GetValueList depends on the same order.
void ReadRow(CVyDbRd& rd, CElnet& r) {
  r.RONL = rd.m_nValues[0];
  r.T = rd.m_sValues[0];
  r.KNO = rd.m_sValues[1];
  r.NA = rd.m_sValues[2];
  r.ADR = rd.m_sValues[3];
  r.SPE = rd.m_sValues[4];
  r.SCC = rd.m_sValues[5];
  r.T0 = rd.m_sValues[6];
}

}  // namespace

void CElnet::CopyFields(const CElnet& o, bool keys) {
  if (keys) {
    T = o.T;
    KNO = o.KNO;
    return;
  }
  NA = o.NA, ADR = o.ADR, T0 = o.T0, RONL = o.RONL, SPE = o.SPE, SCC = o.SCC;
}

// The doubled percent signs survive until IsReferenced passes each tail through Format, which
// leaves the single LIKE wildcard.
void CElnet::GetReferenceList(std::vector<std::string>& tails) {
  tails = {"UserInfo Where WO Like '%s%%'", "Dlrpt2 Where KNO Like '%s%%'"};
}

// The prefix match also finds references to nodes below this one, so a node counts as referenced
// when only a descendant is.
bool CElnet::IsReferenced(Conn* db) const {
  std::vector<std::string> tails;
  GetReferenceList(tails);
  for (const std::string& t : tails)
    if (GetSqlInt(db, "Select Count(*) From " + Format(t.c_str(), Q(KNO).c_str())) > 0) return true;
  return false;
}

void CElnet::DefineFields(std::vector<CVyFieldDef>& defs) const {
  defs.assign(2, CVyFieldDef());
  defs[0].m_sName = "KNO";
  defs[0].Set("代码", "STRING DIGIT", MaxCodeLength(), 0, 0);
  defs[1].m_sName = "NA";
  defs[1].Set("名称", "MDBSTRING", 40, 0, 0);
}

std::string CElnet::BuildWhere(int mode) const {
  const std::string t = Q(T), k = Q(KNO);
  switch (mode) {
    case 0: return Format("Where T='%s' And KNO='%s'", t.c_str(), k.c_str());
    case 1: return Format("Where (T='%s' And KNO LIKE '%s%%')", t.c_str(), k.c_str());
    // Children are told from deeper nodes by code length. With widths 2, 3 and 3, an empty KNO
    // looks for length 2, "01" for length 5 and "01002" for length 8. A full-length code leaves
    // next at -1, which matches no row.
    default: {
      const int n = static_cast<int>(KNO.size());
      int next = -1;
      if (KNO.empty())
        next = Width(0);
      else if (n <= Width(0))
        next = Width(0) + Width(1);
      else if (n <= Width(0) + Width(1))
        next = MaxCodeLength();
      return Format("Where T='%s' And KNO LIKE '%s%%' And Len(KNO)=%d", t.c_str(), k.c_str(), next);
    }
  }
}

std::string CElnet::GetValueList() const {
  return Format("%d,'%s','%s','%s','%s','%s','%s','%s'", RONL, Q(T).c_str(), Q(KNO).c_str(), Q(NA).c_str(),
                Q(ADR).c_str(), Q(SPE).c_str(), Q(SCC).c_str(), Q(T0).c_str());
}

// Returns the number of matching rows but loads only the first, overwriting this record. With no
// match the fields stay as they were. A failed query also answers 0, so callers cannot tell it
// from a missing row; that is why the message is shown here.
int CElnet::Select(Conn* db, int mode) {
  const std::string sql = "Select " + GetColumnList() + " From Elnet " + BuildWhere(mode) + " " + GetOrderBy();
  CVyDbRd rd(1, 0, 7, db);
  if (!db || !rd.OpenSql(sql)) {
    vy::ui::MessageBox("错误1：\n" + sql, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return 0;
  }
  int n = 0;
  for (; !rd.IsEOF(); rd.MoveNext())
    if (n++ == 0) ReadRow(rd, *this);
  return n;
}

int CElnet::SelectAll(Conn* db, std::vector<CElnet>& rows, int mode, const std::string& where,
                      const std::string& order) const {
  const std::string sql = "Select " + GetColumnList() + " From Elnet " + (where.empty() ? BuildWhere(mode) : where) +
                          " " + (order.empty() ? GetOrderBy() : order);
  CVyDbRd rd(1, 0, 7, db);
  if (!db || !rd.OpenSql(sql)) {
    vy::ui::MessageBox("错误2：\n" + sql, vy::ui::Buttons::Ok, vy::ui::Icon::Stop);
    return 0;
  }
  int n = 0;
  for (; !rd.IsEOF(); rd.MoveNext(), ++n) {
    // Rows are appended without clearing the list, so a caller that reuses one gets the old rows
    // as well.
    rows.emplace_back();
    ReadRow(rd, rows.back());
  }
  return n;
}

int CElnet::Width(int level) { return DlIntParam(1 + level); }

int CElnet::LevelOf(const std::string& code) {
  const int n = static_cast<int>(code.size());
  if (n <= Width(0)) return 0;
  return n <= Width(0) + Width(1) ? 1 : 2;
}

// Cuts by length alone, without asking the database. With widths 2, 3 and 3, "01002003" gives
// "01002", "01002" gives "01", and "01" gives an empty string, meaning the top.
std::string CElnet::GetParentCode(const std::string& code) {
  const size_t l1 = size_t(Width(0)), l12 = size_t(Width(0) + Width(1));
  if (code.size() > l12) return code.substr(0, l12);
  if (code.size() > l1) return code.substr(0, l1);
  return std::string();
}

int CElnet::SplitLevels(std::vector<std::string>& codes, const std::string& code) {
  codes.clear();
  if (code.empty()) return 0;
  // Only complete levels are listed, topmost first. With widths 2, 3 and 3, "01002" gives "01" and
  // "01002", while a code shorter than the first width gives none.
  for (int end : {Width(0), Width(0) + Width(1), MaxCodeLength()})
    if (code.size() >= size_t(end)) codes.push_back(code.substr(0, size_t(end)));
  return static_cast<int>(codes.size());
}

// Only exact level lengths have children; a code that ends inside a level gets 0, as a full-length
// one does.
int CElnet::ChildWidth(const std::string& code) {
  const int n = static_cast<int>(code.size());
  if (n == 0) return Width(0);
  if (n == Width(0)) return Width(1);
  if (n == Width(0) + Width(1)) return Width(2);
  return 0;
}

// Proposes the highest existing child segment plus one. The segment starts just after KNO, hence
// the size plus one in the one-based SQL substring.
std::string CElnet::GetNextChildCode(Conn* db) const {
  const int width = ChildWidth(KNO);
  CVyDbRd rd(2, 0, 0, db);
  int count = 0, max = 0;
  if (rd.OpenSql(Format("Select Count(*),Max(cast(substring(RTrim(KNO),%d,20) As INT)) From Elnet ",
                        static_cast<int>(KNO.size()) + 1) +
                 BuildWhere(2)) &&
      !rd.IsEOF()) {
    count = rd.m_nValues[0];
    max = rd.m_nValues[1];
  }
  // With no children Max has no value to give, so numbering starts from 0 and the first proposal
  // is 1.
  if (count < 1) max = 0;
  long long next = max + 1LL;
  std::string text;
  if (width > 0 && std::to_string(next).size() > size_t(width)) {
    // The largest segment is taken: the smallest free one instead, so the
    // proposal never wraps round to a segment of zeros.
    std::vector<CElnet> rows;
    SelectAll(db, rows, 2);
    std::set<long long> used;
    for (const CElnet& r : rows) used.insert(StrToInt(r.KNO.substr(KNO.size())));
    // With width 2 and segments 01 and 99 in use, 99 + 1 has three digits, so the search starts at
    // 1 and settles on 2.
    next = 1;
    while (used.count(next)) ++next;
    // Every segment of this width is taken. The bare KNO comes back, so a caller can recognise
    // this case by comparing the result with KNO.
    if (std::to_string(next).size() > size_t(width)) return KNO;
  }
  FormatCode(next, text, width, true);
  return KNO + text;
}

// The subtree includes the node itself, so a leaf answers with the length of its own code.
int CElnet::GetMaxCodeLength(Conn* db) const {
  return GetSqlInt(db, "Select Max(Len(KNO)) From Elnet " + BuildWhere(1));
}

bool CElnet::Validate(bool showMessages) const {
  std::vector<CVyFieldDef> defs;
  DefineFields(defs);
  // Trailing blanks are removed for the check only; the record keeps its own text.
  defs[0].m_sValue = vy::TrimRight(KNO);
  defs[1].m_sValue = vy::TrimRight(NA);
  for (const CVyFieldDef& f : defs) {
    if (f.m_sValue.empty() && !f.m_bMayBeEmpty) {
      Tell(showMessages, "“" + f.m_sCaption + "”不能为空！");
      return false;
    }
    if (!CheckCellValue(f.m_sValue, std::string(), 0, f.m_sInputType, f.m_nLength, 0)) {
      Tell(showMessages, f.m_sCaption + " ：“" + f.m_sValue + "”不合适！");
      return false;
    }
  }
  return true;
}

int CElnet::InsertRow(Conn* db) {
  if (!ExecSqlOn(db, "Insert Into Elnet(" + GetColumnList() + ") Values (" + GetValueList() + ")")) return 0;
  // The key is read back into a copy so that this record keeps its values. A count above 1 means
  // the code was already there, and Insert and Modify then roll back.
  CElnet check = *this;
  return check.Select(db, 0);
}

bool CElnet::Insert(Conn* db, bool showMessages) {
  if (!Validate(showMessages)) return false;
  CDlTrans t(db);
  if (!t.IsOpen()) {
    ShowDlWriteFailed();
    return false;
  }
  const int n = InsertRow(db);
  if (n != 1) {
    t.Rollback();
    Tell(showMessages, n > 1 ? "产生重码，不能插入！" : "插入失败，可能是某些字段不合要求！");
    return false;
  }
  const std::string parent = GetParentCode(KNO);
  if (!parent.empty()) {
    CElnet children = *this;
    children.KNO = parent;
    // The new row is already in the table, so exactly one child means that it is the first. With
    // more children the parent was no leaf before, and its references stay where they are.
    if (children.Select(db, 2) == 1) {
      // The parent was a leaf: what was attached to it moves to its first
      // child, in the same transaction.
      CElnet old = *this;
      old.KNO = parent;
      // Loads the parent's row, though RenameReferences takes only the code from it; the start
      // month comes from this record.
      old.Select(db, 0);
      if (!RenameReferences(db, old)) {
        t.Rollback();
        ShowDlWriteFailed();
        return false;
      }
    }
  }
  if (!t.Commit()) {
    ShowDlWriteFailed();
    return false;
  }
  return true;
}

// Replaces the old row by deleting it and inserting this record, and carries a changed key through
// the subtree and the references. Everything from the second read on happens in one transaction,
// and each refusal rolls it back.
bool CElnet::Modify(Conn* db, const CElnet& old, bool showMessages) {
  if (!Validate(showMessages)) return false;
  CElnet before = old;
  if (before.Select(db, 0) == 0) {
    Tell(showMessages, "源对象“" + old.KNO + "”已不存在，不能修改！");
    return false;
  }
  // The deepest code below the node grows by the same amount as the node's own. With a limit of 8,
  // changing "01" to "01002" above an 8-digit code would need 8 + 5 - 2 = 11 digits and is
  // refused.
  if (before.GetMaxCodeLength(db) + static_cast<int>(KNO.size()) - static_cast<int>(old.KNO.size()) >
      MaxCodeLength()) {
    Tell(showMessages, "源对象“" + old.KNO + "”修改成“" + KNO + "”后代码超长，不能修改！");
    return false;
  }
  const bool recode = !IsSameKey(old);
  CDlTrans t(db);
  if (!t.IsOpen()) {
    ShowDlWriteFailed();
    return false;
  }
  // Read again inside the transaction: another workstation may have moved
  // or deleted the node since, and its old data must not come back.
  CElnet still = old;
  if (still.Select(db, 0) == 0) {
    t.Rollback();
    Tell(showMessages, "源对象“" + old.KNO + "”已不存在，不能修改！");
    return false;
  }
  // The old row goes first, so that an edit with an unchanged key does not find itself as a
  // duplicate in the next check.
  if (!before.DeleteRows(db, 0)) {
    t.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  CElnet taken = *this;
  if (taken.Select(db, 0) > 0) {
    t.Rollback();
    Tell(showMessages, "目标代码“" + KNO + "”产生重码，不能修改！");
    return false;
  }
  // The subtree below the old node is re-coded before the new row exists,
  // so a new code that begins with the old one is not re-coded twice.
  if (recode && !RecodeSubtree(db, old, 1)) {
    t.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  const int n = InsertRow(db);
  if (n != 1) {
    t.Rollback();
    Tell(showMessages, n > 1 ? "目标代码“" + KNO + "”产生重码，不能修改！" : "修改失败，可能是某些字段不合要求！");
    return false;
  }
  // One prefix replacement covers the node and its descendants, because references to them begin
  // with the old code too.
  if (recode && !RenameReferences(db, old)) {
    t.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  if (!t.Commit()) {
    ShowDlWriteFailed();
    return false;
  }
  return true;
}

bool CElnet::DeleteRows(Conn* db, int mode) const { return ExecSqlOn(db, "Delete From Elnet " + BuildWhere(mode)); }

// An unreferenced node may go with all that is below it. A referenced one may go only if its
// references have somewhere to move: to the parent when it is the sole child, or, for a sole top
// node, into the codes of its own subtree.
int CElnet::CanDelete(Conn* db, std::string& message) const {
  if (!IsReferenced(db)) return 1;
  message = "“" + KNO + "”已被引用，不能删除！";
  const std::string parent = GetParentCode(KNO);
  CElnet siblings = *this;
  siblings.KNO = parent;
  // The count includes the node itself, so 0 means that it has been deleted meanwhile and 1 that
  // it has no siblings.
  const int n = siblings.Select(db, 2);
  if (n < 1) {
    message = "“" + KNO + "”已不存在！";
    return 0;
  }
  // With siblings present, the subtree moved up could collide with their codes.
  if (n > 1) return 0;
  if (!parent.empty()) return 2;
  CElnet subtree = *this;
  // The count includes the node, so more than 1 means there is something below it to take its
  // place.
  return subtree.Select(db, 1) > 1 ? 2 : 0;
}

bool CElnet::Delete(Conn* db, bool showMessages) {
  std::string message;
  const int how = CanDelete(db, message);
  if (how == 0) {
    Tell(showMessages, message);
    return false;
  }
  CDlTrans t(db);
  // Case 1 removes the whole subtree by prefix, case 2 only the node's own row.
  if (!t.IsOpen() || !DeleteRows(db, how == 1 ? 1 : 0)) {
    t.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  if (how == 2) {
    // The subtree takes the deleted node's place: its own segment is
    // dropped from every code below it and from every reference.
    const CElnet old = *this;
    // RecodeSubtree and RenameReferences take the new prefix from this record, so KNO must change
    // first. It is put back if either fails, and stays the parent's code after success.
    KNO = GetParentCode(old.KNO);
    if (!RecodeSubtree(db, old, 1) || !RenameReferences(db, old)) {
      t.Rollback();
      KNO = old.KNO;
      ShowDlWriteFailed();
      return false;
    }
  }
  if (!t.Commit()) {
    ShowDlWriteFailed();
    return false;
  }
  return true;
}

// Keeps what follows the old code and puts this record's code before it. From "01002" to "01005",
// the row "01002003" keeps "003" from position 6 and becomes "01005003". Mode 1 would match the
// old node as well, so Modify and Delete remove its row beforehand.
bool CElnet::RecodeSubtree(Conn* db, const CElnet& old, int mode) const {
  return ExecSqlOn(db, Format("Update Elnet Set KNO='%s'+Substring(KNO,%d,30)", Q(KNO).c_str(),
                              static_cast<int>(old.KNO.size()) + 1) +
                           " " + old.BuildWhere(mode));
}

// Each statement swaps the prefix as RecodeSubtree does. Charge records change only from month T
// on, and customers only when their T0 is empty or not before T, so earlier periods keep the old
// code. Dlrpt2 has no such limit. The first failure stops the run, and the caller must roll back
// what was already changed.
bool CElnet::RenameReferences(Conn* db, const CElnet& old) const {
  std::shared_ptr<void> busy = ShowDlBusy();
  const std::string n = Q(KNO), o = Q(old.KNO), m = Q(T);
  const int from = static_cast<int>(old.KNO.size()) + 1;
  const std::string statements[] = {
      Format("Update Dlrpt2 Set KNO='%s'+Substring(KNO,%d,30) Where KNO Like '%s%%'", n.c_str(), from, o.c_str()),
      Format("Update UserInfo Set WO='%s'+Substring(WO,%d,30) Where WO Like '%s%%' \t\tAnd (T0>='%s' Or T0='')",
             n.c_str(), from, o.c_str(), m.c_str()),
      Format("Update DLDF Set WO='%s'+Substring(WO,%d,30) Where MT>='%s' And WO Like '%s%%'", n.c_str(), from,
             m.c_str(), o.c_str()),
      Format("Update DLDFPer Set WO='%s'+Substring(WO,%d,30) Where MT>='%s' And WO Like '%s%%'", n.c_str(), from,
             m.c_str(), o.c_str()),
  };
  for (const std::string& s : statements)
    if (!ExecSqlPerCardBook(s, db)) return false;
  return true;
}

bool CElnet::PasteCopy(Conn* targetDb, Conn* sourceDb, const CElnet& source, bool showMessages) {
  std::vector<CElnet> rows;
  if (source.SelectAll(sourceDb, rows, 1) == 0) {
    vy::ui::MessageBox("源对象“" + source.KNO + "”已不存在，不能粘贴！");
    return false;
  }
  // The rows come in code order, so the node precedes its descendants and each parent is inserted
  // before its children.
  const CElnet& top = rows.front();
  CElnet probe = *this;
  // A free target code is kept as given and takes only the other fields from the source.
  if (probe.Select(targetDb, 0) == 0) {
    CopyFields(top, false);
  } else {
    // An occupied target is accepted only when it is the source itself, which needs the same
    // database, compared without regard to case, and the same month and code.
    const bool sameDb = vy::GbkUpper(targetDb->GetDatabaseName()) == vy::GbkUpper(sourceDb->GetDatabaseName());
    if (!sameDb || !IsSameKey(top)) {
      Tell(showMessages, "目标对象“" + KNO + "”已存在，不能覆盖！");
      return false;
    }
    // A copy onto itself: a sibling with the next free code.
    CElnet parent = *this;
    parent.KNO = GetParentCode(KNO);
    KNO = parent.GetNextChildCode(targetDb);
    CopyFields(top, false);
    if (NA.compare(0, 6, kCopyPrefix) != 0) NA = vy::GbkLeft(kCopyPrefix + NA, kNameWidth);
  }
  // The loop below reuses this record for each row, so the top node is saved here as the base for
  // new codes and restored on the way out.
  const CElnet root = *this;
  CDlTrans t(targetDb);
  if (!t.IsOpen()) {
    ShowDlWriteFailed();
    return false;
  }
  if (!Insert(targetDb, showMessages)) {
    t.Rollback();
    *this = root;
    return false;
  }
  for (size_t i = 1; i < rows.size(); ++i) {
    CopyFields(rows[i], false);
    // The part below the source node is put after the new top code: copying "01002" to "01005"
    // turns "01002003" into "01005003".
    KNO = root.KNO + rows[i].KNO.substr(top.KNO.size());
    if (!Insert(targetDb, showMessages)) {
      // One row refused: nothing of the subtree is kept.
      t.Rollback();
      *this = root;
      ShowDlWriteFailed();
      return false;
    }
  }
  *this = root;
  if (!t.Commit()) {
    ShowDlWriteFailed();
    return false;
  }
  return true;
}

// Loads the node into this record and builds its path from the top down. Returns 0 with an empty
// path if the code has no complete level or the row is missing.
int CElnet::GetPath(Conn* db, std::string& pathText, std::vector<std::string>& codes,
                    std::vector<std::string>& names) {
  pathText.clear();
  codes.clear();
  names.clear();
  if (SplitLevels(codes, KNO) == 0) return 0;
  const int n = Select(db, 0);
  if (n == 0) return 0;
  names.assign(codes.size(), std::string());
  names.back() = NA;
  if (codes.size() == 1) {
    pathText = NA;
    return n;
  }
  std::string where = "Where T='" + Q(T) + "' And (";
  // Stops before the last code, which is the node itself and already read.
  for (size_t i = 0; i + 1 < codes.size(); ++i) where += (i ? " Or KNO='" : "KNO='") + Q(codes[i]) + "'";
  where += ")";
  std::vector<CElnet> rows;
  SelectAll(db, rows, 0, where);
  // Each ancestor by its own code: a missing level stays empty.
  for (const CElnet& r : rows)
    for (size_t i = 0; i + 1 < codes.size(); ++i)
      if (r.KNO == codes[i]) names[i] = r.NA;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) pathText += "/";
    pathText += names[i];
  }
  return n;
}

// Every line before the last must be a code, so a heading line left in would fail the digit test,
// as would an empty line. Both results are cleared at the start and filled only after all checks
// pass, so a refusal never leaves half a list.
bool ParseElnetClipboard(const std::vector<std::string>& lines, std::vector<std::string>& codes,
                         std::string& month) {
  codes.clear();
  month.clear();
  if (lines.size() < 2) return false;
  const std::string& m = lines.back();
  if (m.size() != 6 || !IsDigits(m)) return false;
  std::vector<std::string> taken(lines.begin(), lines.end() - 1);
  for (const std::string& c : taken)
    if (!IsDigits(c) || c.size() > size_t(CElnet::MaxCodeLength())) return false;
  codes = std::move(taken);
  month = m;
  return true;
}
