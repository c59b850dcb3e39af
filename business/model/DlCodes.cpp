/*
 * Reads and maintains the code tables of the electricity business and carries a changed code into
 * the tables that refer to it. Each record class builds its SQL and hands it to RunInsert,
 * RunUpdate or RunDelete, which write first, test the result inside the open transaction and
 * commit only when the tests hold. An update may also rewrite referring rows, either by whole code
 * or by leading part, because office and card-book codes are prefixes of longer numbers. When the
 * new code is already taken, some tables offer to merge the two entries after the first attempt is
 * rolled back. NextCode proposes codes for new rows, and LoadRows and LoadOne fill records through
 * small fill functions. All of it works on the session's connection unless a caller passes
 * another.
 */
#include "business/model/DlCodes.h"

#include <strings.h>

#include <cmath>
#include <functional>
#include <set>

#include "business/model/DlModules.h"
#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"
#include "shell/VyCode.h"

using vy::Format;

namespace {

using Conn = vy::sql::Connection;
using Check = std::function<bool(Conn*)>;
using Recode = std::function<bool(Conn*)>;

// Short form for text values placed between single quotes in the SQL built below.
std::string Q(const std::string& s) { return SqlQuote(s); }

// Run after a write, inside its transaction: 1 means the code is unique, 2 means that another row
// already had it.
std::string CountSql(const char* table, const std::string& code) {
  return Format("Select Count(*) From %s Where KNO='%s'", table, Q(code).c_str());
}

// Runs the insert; the code must then be once in its table and the
// member's own check hold, else nothing is kept.
bool RunInsert(const std::string& sql, const std::string& countSql, const Check& extra = nullptr) {
  Conn* db = DlSessionDb();
  if (!db) return false;
  CDlTrans t(db);
  if (!t.IsOpen() || !ExecSqlOn(db, sql)) {
    // The rollback comes before the message, so no transaction stays open while the message waits
    // for an answer.
    t.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  // The new row is already counted, so an existing code gives 2 and the insert is refused. This
  // path and the next return without commit or message; the caller words the refusal, as
  // StoreDlCodeRow does through DlCodeRuleBroken.
  if (GetSqlInt(db, countSql) != 1) return false;
  if (extra && !extra(db)) return false;
  if (!t.Commit()) {
    ShowDlWriteFailed();
    return false;
  }
  return true;
}

struct RefCount {
  std::string sql;
  const char* message;  // shown when the code is in use; null: none
};

// The row is deleted first and the references are counted afterwards in the same transaction; the
// first count above zero undoes the delete. The order of refs therefore decides which message is
// shown.
bool RunDelete(const std::string& sql, const std::vector<RefCount>& refs) {
  Conn* db = DlSessionDb();
  if (!db) return false;
  CDlTrans t(db);
  if (!t.IsOpen() || !ExecSqlOn(db, sql)) {
    t.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  for (const RefCount& r : refs)
    if (GetSqlInt(db, r.sql) > 0) {
      // Rolled back before the message for the same reason as above: the data is not held while
      // the user reads. A null message leaves the wording to the caller.
      t.Rollback();
      if (r.message) ShowDlError(r.message);
      return false;
    }
  if (!t.Commit()) {
    ShowDlWriteFailed();
    return false;
  }
  return true;
}

// What RunUpdate needs to know about one table. deleteOldSql is used only for a merge, and recode
// only when changed is set, so an edit of the name alone leaves the referring tables untouched.
struct UpdateSpec {
  std::string updateSql, countSql;
  Check extra;
  std::string mergeQuestion;  // empty: no merge, a taken code is refused
  std::string deleteOldSql;
  bool changed = false;
  Recode recode;
};

// The code change and the carrying of the new code into the referring
// tables form one transaction: a refused statement undoes all of it.
bool RunUpdate(const UpdateSpec& u) {
  // The update is tried first and judged by its result. Changing "05" to "07" while "07" exists
  // leaves two rows under "07", so the count is 2 and the attempt is rolled back. Without a merge
  // question that is the end; with one, a yes starts a second transaction.
  Conn* db = DlSessionDb();
  if (!db) return false;
  CDlTrans t(db);
  if (!t.IsOpen() || !ExecSqlOn(db, u.updateSql)) {
    t.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  // The extra check runs only when the count is 1, and it sees the row as already updated.
  const bool single = GetSqlInt(db, u.countSql) == 1 && (!u.extra || u.extra(db));
  if (!single) {
    t.Rollback();
    if (u.mergeQuestion.empty()) return false;
    // Asked with no transaction open, so the year file is not held.
    if (vy::ui::MessageBox(u.mergeQuestion, vy::ui::Buttons::YesNo, vy::ui::Icon::Question) != vy::ui::Answer::Yes)
      return false;
    // After the rollback the row is back under its old code. The merge deletes it and moves its
    // references to the new code; the row already there stays as it is, so the name typed in the
    // dialog is not written.
    CDlTrans m(db);
    // The steps run left to right and stop at the first failure, with the commit last, so the old
    // entry disappears only together with the move of its references.
    if (!m.IsOpen() || !ExecSqlOn(db, u.deleteOldSql) || (u.changed && u.recode && !u.recode(db)) || !m.Commit()) {
      m.Rollback();
      ShowDlWriteFailed();
      return false;
    }
    return true;
  }
  // Still in the transaction of the update, so a referring table that cannot be rewritten also
  // takes back the new code.
  if (u.changed && u.recode && !u.recode(db)) {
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

// Stops at the first refused statement and does not roll back itself; RunUpdate, which owns the
// transaction, does that.
bool RunAll(Conn* db, const std::vector<std::string>& statements) {
  for (const std::string& s : statements)
    if (!ExecSqlOn(db, s)) return false;
  return true;
}

// "<new>"+Substring(col,<old length + 1>,50) for the rows under the old code.
std::string PrefixSql(const std::string& head, const char* col, const std::string& newCode,
                      const std::string& oldCode) {
  // Going from "01" to "02" writes '02' plus the text from position 3, so "010005" becomes
  // "020005". The start position comes from the old code's length, so the new code may be shorter
  // or longer. At most 50 characters after the old code are kept.
  return Format("%s Set %s='%s'+Substring(%s,%d,50) Where %s Like '%s%%'", head.c_str(), col, Q(newCode).c_str(),
                col, static_cast<int>(oldCode.size()) + 1, col, Q(oldCode).c_str());
}

// Everything under a business office (or every office of a branch
// company) from the card books on; books: the card-book numbers before.
bool RecodeOffice(Conn* db, const std::string& n, const std::string& o, const std::vector<std::string>& books) {
  // KBook changes first, so from here on the table holds the new card-book numbers.
  if (!ExecSqlOn(db, PrefixSql("Update KBook", "KNO", n, o))) return false;
  // These tables are updated per card book, and the list passed in was read before KBook changed;
  // reading the numbers again now would give the new ones.
  for (const char* t : {"UserInfo", "DLDF", "DLDFPer"})
    if (!ExecSqlPerCardBook(PrefixSql(std::string("Update ") + t, "KO", n, o), db, &books)) return false;
  if (!ExecSqlOn(db, PrefixSql("Update CBBook", "BKO", n, o))) return false;
  // Dlrpt0 holds the office code in KNO as well as in KO, so it is updated here and again in the
  // loop below.
  if (!ExecSqlOn(db, PrefixSql("Update Dlrpt0", "KNO", n, o))) return false;
  for (int i = 0; i < 4; ++i)
    if (!ExecSqlOn(db, PrefixSql(Format("Update Dlrpt%d", i), "KO", n, o))) return false;
  return true;
}

// For columns that hold the whole code. Columns where the code is only the beginning of a longer
// number need PrefixSql instead.
std::string SetWhere(const char* table, const char* col, const std::string& n, const std::string& o) {
  return Format("Update %s Set %s='%s' Where %s='%s'", table, col, Q(n).c_str(), col, Q(o).c_str());
}

// Ten to the power of width, the first number that no longer fits: width 2 gives 100. It stops at
// 18 digits so that the result stays within long long.
long long Limit(int width) {
  long long l = 1;
  for (int i = 0; i < width && i < 18; ++i) l *= 10;
  return l;
}

// The next code after the largest; when that no longer fits the width,
// the smallest free one; empty when the width is full.
std::string NextCode(const std::string& table, int width, const std::string& where = std::string()) {
  // where narrows the rows to one prefix, and width then counts only the digits after it; the
  // result lacks the prefix, which the caller puts in front.
  Conn* db = DlSessionDb();
  if (!db || width < 1) return std::string();
  const long long base = Limit(width);
  long long n = 0;
  {
    // The count is tested before the maximum is used, because an empty table has no maximum; n
    // then stays 0 and the first code is 1. The block ends this reader before another is opened on
    // the same connection.
    CVyDbRd rd(2, 0, 0, db);
    if (rd.OpenSql("Select Count(*),Cast(Max(KNO) As INT) From " + table + where) && !rd.IsEOF() &&
        rd.m_nValues[0] >= 1)
      n = rd.m_nValues[1];
  }
  // The remainder drops the prefix digits: under "01" with width 2 the largest code "0107" reads
  // as 107, leaves 7, and gives 8 as the next number.
  long long next = (n < 0 ? 0 : n % base) + 1;
  // Reached when the highest number is in use, for example 99 with width 2. The search then starts
  // at 1 and takes the first gap; 0 is not proposed.
  if (next >= base) {
    std::set<long long> used;
    CVyDbRd rd(1, 0, 0, db);
    if (rd.OpenSql("Select Cast(KNO As INT) From " + table + where))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) used.insert(rd.m_nValues[0] % base);
    next = 0;
    for (long long v = 1; v < base; ++v)
      if (!used.count(v)) {
        next = v;
        break;
      }
    // Every number from 1 up to the limit is taken, and the empty text tells the caller that there
    // is nothing to propose.
    if (!next) return std::string();
  }
  std::string text;
  FormatCode(next, text, width, false);
  return text;
}

template <class Rec, class Fill>
int LoadRows(const std::string& sql, int nInt, int nStr, std::vector<Rec>& list, Fill fill,
             Conn* db = nullptr) {
  // nInt and nStr must match the columns of the select, as fill reads integers and texts by
  // position. Rows are appended to the list, and the result is the size of the whole list,
  // including what the caller had in it before. No session or a failed query gives 0.
  if (!db) db = DlSessionDb();
  if (!db) return 0;
  CVyDbRd rd(nInt, 0, nStr, db);
  if (!rd.OpenSql(sql)) return 0;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    Rec r;
    fill(r, rd);
    list.push_back(r);
  }
  return static_cast<int>(list.size());
}

template <class Rec, class Fill>
bool LoadOne(const std::string& sql, int nInt, int nStr, Rec& rec, Fill fill) {
  // Reads into a list of its own, so rec is left as it was when no row is found.
  std::vector<Rec> rows;
  if (LoadRows(sql, nInt, nStr, rows, fill) < 1) return false;
  rec = rows[0];
  return true;
}

template <class Rec>
int FillItems(const std::vector<Rec>& rows, DlComboItems& items) {
  // Each item reads as code, blank, name. The old items are dropped first, so an empty table gives
  // an empty box.
  items.clear();
  for (const Rec& r : rows) items.push_back(r.KNO + " " + r.NA);
  return static_cast<int>(rows.size());
}

// For the records that have just KNO and NA, in the column order of their selects.
const auto kFill2 = [](auto& r, CVyDbRd& rd) {
  r.KNO = rd.m_sValues[0];
  r.NA = rd.m_sValues[1];
};

// A question built here is what allows a merge, because RunUpdate takes an empty one as a refusal.
// It names the old code first and the one that remains second.
std::string MergeText(const char* what, const std::string& o, const std::string& n) {
  return Format("要将%s<%s>与<%s>合并吗？", what, o.c_str(), n.c_str());
}

// Parameter 26 is the length of a branch code, so with 2 the office "0103" is looked up as "01".
// The lower bound of 0 keeps a negative parameter from turning into a huge length that would take
// the whole office code.
bool BranchExists(Conn* db, const std::string& office) {
  const std::string branch = office.substr(0, std::max(0, DlIntParam(26)));
  return GetSqlInt(db, Format("Select Count(*) From Dlco Where KNO='%s'", Q(branch).c_str())) == 1;
}

}  // namespace

// --- Branch companies --------------------------------------------------------

bool CDlcoRec::Load(const std::string& code) {
  return LoadOne(Format("Select KNO,NA From Dlco Where KNO='%s'", Q(code).c_str()), 0, 2, *this, kFill2);
}
// Appends to the list without clearing it, so callers pass an empty one.
int CDlcoRec::LoadAll(std::vector<CDlcoRec>& list) {
  return LoadRows("Select KNO,NA From Dlco Order By KNO", 0, 2, list, kFill2);
}
std::string CDlcoRec::GetNextCode() { return NextCode("Dlco", DlIntParam(26)); }
bool CDlcoRec::Insert() const {
  return RunInsert(Format("Insert Into Dlco(KNO,NA) Values('%s','%s')", Q(KNO).c_str(), Q(NA).c_str()),
                   CountSql("Dlco", KNO), [](Conn* db) {
                     // Runs after the insert, so a count of 1 means that the new row is the only
                     // one. Under another application prefix several are accepted.
                     CVyApp* app = GetApp();
                     // The electricity application keeps one branch company.
                     if (app && strcasecmp(app->m_sDbPrefix.c_str(), "dld") == 0)
                       return GetSqlInt(db, "Select Count(*) From Dlco") == 1;
                     return true;
                   });
}
bool CDlcoRec::Update(const std::string& o) const {
  // Read before the update starts, because the recoding needs the card-book numbers as they were.
  // No merge question is set here, so a branch code already in use is refused.
  std::vector<std::string> books;
  CKBookRec::LoadCodes(books);
  UpdateSpec u;
  u.updateSql = Format("Update Dlco Set KNO='%s',NA='%s' Where KNO='%s'", Q(KNO).c_str(), Q(NA).c_str(),
                       Q(o).c_str());
  u.countSql = CountSql("Dlco", KNO);
  u.changed = KNO != o;
  const std::string n = KNO;
  // Values are captured by copy, and the function runs only when the code changed. The offices are
  // renamed here because RecodeOffice begins at the card books.
  u.recode = [n, o, books](Conn* db) {
    return ExecSqlOn(db, PrefixSql("Update Depart", "KNO", n, o)) && RecodeOffice(db, n, o, books);
  };
  return RunUpdate(u);
}
// Offices carry the branch code as their prefix, so one office under it is enough to keep the
// branch company.
bool CDlcoRec::Delete(std::string code) {
  return RunDelete(Format("Delete From Dlco Where KNO='%s'", Q(code).c_str()),
                   {{Format("Select Count(*) From Depart Where KNO Like '%s%%'", Q(code).c_str()), nullptr}});
}

// --- Business offices ---------------------------------------------------------

namespace {
const auto kFillDepart = [](CDepartRec& r, CVyDbRd& rd) {
  r.KNO = rd.m_sValues[0];
  r.NA = rd.m_sValues[1];
  r.ADR = rd.m_sValues[2];
};
}  // namespace

bool CDepartRec::Load(const std::string& code) {
  return LoadOne(Format("Select KNO,NA,ADR From Depart Where KNO='%s'", Q(code).c_str()), 0, 3, *this, kFillDepart);
}
int CDepartRec::LoadAll(std::vector<CDepartRec>& list) {
  return LoadRows("Select KNO,NA,ADR From Depart Order By KNO", 0, 3, list, kFillDepart);
}
int CDepartRec::FillComboBox(DlComboItems& items) {
  std::vector<CDepartRec> rows;
  LoadAll(rows);
  return FillItems(rows, items);
}
std::string CDepartRec::GetNextCode() {
  // An office's code begins with its branch company's code: the next office
  // under the branch company, a code that can be stored.
  const int width = DlIntParam(4);
  Conn* db = DlSessionDb();
  const std::string branch = db ? GetSqlString(db, "Select Min(RTrim(KNO)) From Dlco") : std::string();
  // Without a branch company, or when its code leaves no digit for the office, the proposal is
  // numbered over the whole width.
  if (branch.empty() || int(branch.size()) >= width) return NextCode("Depart", width);
  // With width 4 and branch "01", two digits remain: after "0107" NextCode returns "08" and the
  // proposal is "0108".
  const std::string office =
      NextCode("Depart", width - int(branch.size()), Format(" Where KNO Like '%s%%'", Q(branch).c_str()));
  return office.empty() ? std::string() : branch + office;
}
// Besides being unique, the office code must begin with the code of an existing branch company;
// otherwise the insert is not committed.
bool CDepartRec::Insert() const {
  const std::string code = KNO;
  return RunInsert(Format("Insert Into Depart(KNO,NA,ADR) Values('%s','%s','%s')", Q(KNO).c_str(), Q(NA).c_str(),
                          Q(ADR).c_str()),
                   CountSql("Depart", KNO), [code](Conn* db) { return BranchExists(db, code); });
}
bool CDepartRec::Update(const std::string& o) const {
  std::vector<std::string> books;
  // Collected before the transaction, as for the branch companies, for the per-card-book updates
  // after KBook has changed.
  CKBookRec::LoadCodes(books);
  UpdateSpec u;
  u.updateSql = Format("Update Depart Set KNO='%s',NA='%s',ADR='%s' Where KNO='%s'", Q(KNO).c_str(),
                       Q(NA).c_str(), Q(ADR).c_str(), Q(o).c_str());
  u.countSql = CountSql("Depart", KNO);
  const std::string n = KNO;
  // Tested even when only the name or address changes. There is no merge question, so a missing
  // branch company ends in a rollback without a message here.
  u.extra = [n](Conn* db) { return BranchExists(db, n); };
  u.changed = n != o;
  // Depart is not part of the recoding, since the update itself has already renamed the one row
  // concerned.
  u.recode = [n, o, books](Conn* db) { return RecodeOffice(db, n, o, books); };
  return RunUpdate(u);
}
// Card books, reports and consumers hold the office code as the beginning of their own numbers, so
// they are counted by prefix, across all four report tables.
bool CDepartRec::Delete(std::string code) {
  const std::string c = Q(code);
  std::vector<RefCount> refs = {{Format("Select Count(*) From KBook Where KNO Like '%s%%'", c.c_str()), nullptr}};
  for (int i = 0; i < 4; ++i)
    refs.push_back({Format("Select Count(*) From Dlrpt%d Where KO Like '%s%%'", i, c.c_str()), nullptr});
  refs.push_back({Format("Select Count(*) From UserInfo Where KO Like '%s%%'", c.c_str()), nullptr});
  return RunDelete(Format("Delete From Depart Where KNO='%s'", c.c_str()), refs);
}

// --- Consumer trades --------------------------------------------------------------

bool CUserClassRec::Load(const std::string& code) {
  return LoadOne(Format("Select KNO,NA From UserClass Where KNO='%s'", Q(code).c_str()), 0, 2, *this, kFill2);
}
int CUserClassRec::LoadAll(std::vector<CUserClassRec>& list) {
  return LoadRows("Select KNO,NA From UserClass Order By KNO", 0, 2, list, kFill2);
}
int CUserClassRec::FillComboBox(DlComboItems& items) {
  std::vector<CUserClassRec> rows;
  LoadAll(rows);
  return FillItems(rows, items);
}
std::string CUserClassRec::GetNextCode() { return NextCode("UserClass", DlIntParam(9)); }
bool CUserClassRec::Insert() const {
  return RunInsert(Format("Insert Into UserClass(KNO,NA) Values('%s','%s')", Q(KNO).c_str(), Q(NA).c_str()),
                   CountSql("UserClass", KNO));
}
bool CUserClassRec::Update(const std::string& o) const {
  UpdateSpec u;
  u.updateSql = Format("Update UserClass Set KNO='%s',NA='%s' Where KNO='%s'", Q(KNO).c_str(), Q(NA).c_str(),
                       Q(o).c_str());
  u.countSql = CountSql("UserClass", KNO);
  // Merging is allowed for trades, so two trades can become one and the consumers of the old one
  // follow to the new code.
  u.mergeQuestion = MergeText("用电类别", o, KNO);
  u.deleteOldSql = Format("Delete From UserClass Where KNO='%s'", Q(o).c_str());
  const std::string n = KNO;
  u.changed = n != o;
  // The trade is stored as a whole code in these columns, so exact comparison is enough and no
  // other trade is touched.
  u.recode = [n, o](Conn* db) {
    return RunAll(db, {SetWhere("UserInfo", "UO", n, o), SetWhere("DLDF", "UO", n, o), SetWhere("DLDFPer", "UO", n, o),
                       SetWhere("Dlrpt1", "KNO", n, o)});
  };
  return RunUpdate(u);
}
bool CUserClassRec::Delete(std::string code) {
  const std::string c = Q(code);
  return RunDelete(Format("Delete From UserClass Where KNO='%s'", c.c_str()),
                   {{Format("Select Count(*) From UserInfo Where UO='%s'", c.c_str()), nullptr},
                    {Format("Select Count(*) From Dlrpt1 Where KNO='%s'", c.c_str()), nullptr}});
}

// --- Card books ---------------------------------------------------------------------

bool CKBookRec::Load(const std::string& code) {
  return LoadOne(Format("Select KNO,NA From KBook Where KNO='%s'", Q(code).c_str()), 0, 2, *this, kFill2);
}
// Finds the card books of an office, whose code is the beginning of theirs. Rows are appended, and
// the returned number is the size of the whole list.
int CKBookRec::LoadByPrefix(const std::string& prefix, std::vector<CKBookRec>& list) {
  LoadRows(Format("Select KNO,NA From KBook Where KNO Like '%s%%' Order By KNO", Q(prefix).c_str()), 0, 2, list,
           kFill2);
  return static_cast<int>(list.size());
}
// Unlike the loaders built on LoadRows, it empties the list first, even when no session exists.
// Another connection may be passed; null means that of the session.
int CKBookRec::LoadCodes(std::vector<std::string>& codes, vy::sql::Connection* db) {
  codes.clear();
  if (!db) db = DlSessionDb();
  if (!db) return 0;
  CVyDbRd rd(0, 0, 1, db);
  if (!rd.OpenSql("Select KNO From KBook")) return 0;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) codes.push_back(rd.m_sValues[0]);
  return static_cast<int>(codes.size());
}
std::string CKBookRec::GetNextCode(const std::string& office) {
  // Parameter 7 gives the digits after the office code. With 3 of them, "0103012" leaves 12, so
  // office "0103" gets "013" and the whole proposal is "0103013".
  const std::string ledger =
      NextCode("KBook", DlIntParam(7), Format(" Where KNO Like '%s%%'", Q(office).c_str()));
  return ledger.empty() ? std::string() : office + ledger;
}
bool CKBookRec::Insert() const {
  return RunInsert(Format("Insert Into KBook(KNO,NA) Values('%s','%s')", Q(KNO).c_str(), Q(NA).c_str()),
                   CountSql("KBook", KNO));
}
// No merge question is set, so a card-book number that is taken is refused without a message from
// here.
bool CKBookRec::Update(const std::string& o) const {
  UpdateSpec u;
  u.updateSql =
      Format("Update KBook Set KNO='%s',NA='%s' Where KNO='%s'", Q(KNO).c_str(), Q(NA).c_str(), Q(o).c_str());
  u.countSql = CountSql("KBook", KNO);
  const std::string n = KNO;
  u.changed = n != o;
  u.recode = [n, o](Conn* db) {
    std::vector<std::string> s;
    // stuff replaces as many leading characters as the old number has: going from "0103012" to
    // "0103013" turns "01030120005" into "01030130005". Only rows that begin with the old number
    // are touched, and the rest of the number is kept in full.
    for (auto [t, c] : {std::pair{"UserInfo", "KO"}, {"DLDF", "KO"}, {"DLDFPer", "KO"}, {"CBBook", "BKO"}})
      s.push_back(Format("Update %s Set %s=stuff(%s,1,%d,'%s') Where %s Like '%s%%'", t, c, c,
                         static_cast<int>(o.size()), Q(n).c_str(), c, Q(o).c_str()));
    return RunAll(db, s);
  };
  return RunUpdate(u);
}
bool CKBookRec::Delete(std::string code) {
  const std::string c = Q(code);
  // These references bring their own messages, which RunDelete shows after its rollback, so the
  // caller learns only that the delete did not happen.
  return RunDelete(Format("Delete From KBook Where KNO='%s'", c.c_str()),
                   {{Format("Select Count(*) From UserInfo Where KO Like '%s%%'", c.c_str()), "已有此卡本的用户信息！"},
                    {Format("Select Count(*) From CBBook Where BKO Like '%s%%'", c.c_str()), "已有此卡本的抄表单！"}});
}

// --- Banks -----------------------------------------------------------------------------

namespace {
const auto kFillBank = [](CGlBankRec& r, CVyDbRd& rd) {
  r.KNO = rd.m_sValues[0];
  r.NA = rd.m_sValues[1];
  r.ADR = rd.m_sValues[2];
  r.TELNO = rd.m_sValues[3];
};
}  // namespace

bool CGlBankRec::Load(const std::string& code) {
  return LoadOne(Format("Select KNO,NA,ADR,TELNO From GlBank Where KNO='%s'", Q(code).c_str()), 0, 4, *this,
                 kFillBank);
}
int CGlBankRec::LoadAll(std::vector<CGlBankRec>& list) {
  return LoadRows("Select KNO,NA,ADR,TELNO From GlBank Order By KNO", 0, 4, list, kFillBank);
}
int CGlBankRec::FillComboBox(DlComboItems& items) {
  std::vector<CGlBankRec> rows;
  LoadAll(rows);
  return FillItems(rows, items);
}
std::string CGlBankRec::FindName(const std::string& code, const std::vector<CGlBankRec>& banks) {
  // Searches a list the caller has already loaded, which saves a query for each name. An empty or
  // unknown code gives an empty name.
  if (code.empty()) return std::string();
  for (const CGlBankRec& b : banks)
    if (b.KNO == code) return b.NA;
  return std::string();
}
std::string CGlBankRec::GetNextCode() { return NextCode("GlBank", DlIntParam(5)); }
bool CGlBankRec::Insert() const {
  return RunInsert(Format("Insert Into GlBank(KNO,NA,ADR,TELNO) Values('%s','%s','%s','%s')", Q(KNO).c_str(),
                          Q(NA).c_str(), Q(ADR).c_str(), Q(TELNO).c_str()),
                   CountSql("GlBank", KNO));
}
bool CGlBankRec::Update(const std::string& o) const {
  UpdateSpec u;
  u.updateSql = Format("Update GlBank Set KNO='%s',NA='%s',ADR='%s',TELNO='%s' Where KNO='%s'", Q(KNO).c_str(),
                       Q(NA).c_str(), Q(ADR).c_str(), Q(TELNO).c_str(), Q(o).c_str());
  u.countSql = CountSql("GlBank", KNO);
  u.mergeQuestion = MergeText("关联银行", o, KNO);
  u.deleteOldSql = Format("Delete From GlBank Where KNO='%s'", Q(o).c_str());
  const std::string n = KNO;
  u.changed = n != o;
  // UserInfo is the one table rewritten for a bank. In a merge the same statement moves the
  // consumers of the old bank to the remaining one.
  u.recode = [n, o](Conn* db) { return ExecSqlOn(db, SetWhere("UserInfo", "TSBank", n, o)); };
  return RunUpdate(u);
}
bool CGlBankRec::Delete(std::string code) {
  const std::string c = Q(code);
  return RunDelete(Format("Delete From GlBank Where KNO='%s'", c.c_str()),
                   {{Format("Select Count(*) From UserInfo Where TSBank='%s'", c.c_str()), nullptr}});
}

// --- Tariff classes ---------------------------------------------------------------------

bool CElPriceClRec::Load(const std::string& code) {
  return LoadOne(Format("Select KNO,NA From ElPriceCl Where KNO='%s'", Q(code).c_str()), 0, 2, *this, kFill2);
}
int CElPriceClRec::LoadAll(std::vector<CElPriceClRec>& list) {
  return LoadRows("Select KNO,NA From ElPriceCl Order By KNO", 0, 2, list, kFill2);
}
// One query serves several boxes, for instance one for each part of a consumer. Null entries are
// skipped, and the result counts the tariff classes, not the boxes.
int CElPriceClRec::FillComboBoxes(std::vector<DlComboItems*>& boxes) {
  std::vector<CElPriceClRec> rows;
  LoadAll(rows);
  for (DlComboItems* b : boxes)
    if (b) FillItems(rows, *b);
  return static_cast<int>(rows.size());
}
// The width is fixed at 2 and must agree with the limit of the code box in the tariff-class entry
// of DlCodeTables.
std::string CElPriceClRec::GetNextCode() { return NextCode("ElPriceCl", 2); }
bool CElPriceClRec::Insert() const {
  return RunInsert(Format("Insert Into ElPriceCl(KNO,NA) Values('%s','%s')", Q(KNO).c_str(), Q(NA).c_str()),
                   CountSql("ElPriceCl", KNO));
}
bool CElPriceClRec::Update(const std::string& o) const {
  UpdateSpec u;
  u.updateSql = Format("Update ElPriceCl Set KNO='%s',NA='%s' Where KNO='%s'", Q(KNO).c_str(), Q(NA).c_str(),
                       Q(o).c_str());
  u.countSql = CountSql("ElPriceCl", KNO);
  u.mergeQuestion = MergeText("电价类别", o, KNO);
  u.deleteOldSql = Format("Delete From ElPriceCl Where KNO='%s'", Q(o).c_str());
  const std::string n = KNO;
  u.changed = n != o;
  u.recode = [n, o](Conn* db) {
    // The tariff class is held as a whole code in prices, in monthly amounts and in the third
    // report. Card-book numbers do not change here, so the per-card-book calls need no list of
    // earlier numbers.
    if (!ExecSqlOn(db, SetWhere("ElPrice", "KNO", n, o))) return false;
    if (!ExecSqlPerCardBook(SetWhere("DLDFPer", "DJCL", n, o), db)) return false;
    if (!ExecSqlOn(db, SetWhere("Dlrpt3", "KNO", n, o))) return false;
    // A consumer has one tariff column for each part, DJCL0 upwards. Each is updated on its own,
    // because a consumer may hold the old class in one part and a different class in another.
    for (int i = 0; i < DlPartCount(); ++i)
      if (!ExecSqlPerCardBook(Format("Update UserInfo Set DJCL%d='%s' Where DJCL%d='%s'", i, Q(n).c_str(), i,
                                     Q(o).c_str()),
                              db))
        return false;
    return true;
  };
  return RunUpdate(u);
}
bool CElPriceClRec::Delete(std::string code) {
  const std::string c = Q(code);
  std::vector<RefCount> refs = {{Format("Select Count(*) From ElPrice Where KNO='%s'", c.c_str()), nullptr},
                                {Format("Select Count(*) From dlrpt3 Where KNO='%s'", c.c_str()), nullptr}};
  // Walks the same columns as the recoding in Update. A part left out here would let a class be
  // deleted while consumers still refer to it.
  for (int i = 0; i < DlPartCount(); ++i)
    refs.push_back({Format("Select Count(*) From UserInfo Where DJCL%d='%s'", i, c.c_str()), nullptr});
  return RunDelete(Format("Delete From ElPriceCl Where KNO='%s'", c.c_str()), refs);
}

// --- Power-factor bands ---------------------------------------------------------------------

int CLLiDirRec::Load(double value) {
  // The band is found by equality, with the value written to six decimals just as Insert writes
  // it. Dci is set only when the band exists, and the result is 1 or 0.
  Conn* db = DlSessionDb();
  if (!db || GetSqlInt(db, Format("Select Count(*) From LLiDir Where Dci=%lf", value)) <= 0) return 0;
  Dci = value;
  return 1;
}
// Bands come in rising order and are appended to what the list already holds.
int CLLiDirRec::LoadAll(std::vector<double>& list) {
  Conn* db = DlSessionDb();
  if (!db) return 0;
  CVyDbRd rd(0, 1, 0, db);
  if (!rd.OpenSql("Select Dci From LLiDir Order By Dci")) return 0;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) list.push_back(rd.m_dValues[0]);
  return static_cast<int>(list.size());
}
int CLLiDirRec::FillComboBox(DlComboItems& items) {
  std::vector<double> bands;
  LoadAll(bands);
  items.clear();
  // The text is also the key that the list hands back, and it is read again as a number, so the
  // thousands separators are removed.
  for (double d : bands) items.push_back(StrReplace(NumToStr(d, 0, 0, 6), ",", ""));
  return static_cast<int>(bands.size());
}
bool CLLiDirRec::Insert() const {
  return RunInsert(Format("Insert Into LLiDir(Dci) Values(%lf)", Dci),
                   Format("Select Count(*) From LLiDir Where Dci=%lf", Dci));
}
bool CLLiDirRec::Update(double o) const {
  UpdateSpec u;
  u.updateSql = Format("Update LLiDir Set Dci=%lf Where Dci=%lf", Dci, o);
  u.countSql = Format("Select Count(*) From LLiDir Where Dci=%lf", Dci);
  // The values are compared with a tolerance because they come from text and are written with six
  // decimals; a smaller difference would reach the database as no change.
  u.changed = std::fabs(Dci - o) >= 0.000001;
  const double n = Dci;
  u.recode = [n, o](Conn* db) {
    // Only consumers with LLQH '1' take part, the same condition by which Delete counts
    // references; the level of the others is left alone. No merge is offered for bands.
    return RunAll(db, {Format("Update UserInfo Set LLLevel=%lf Where LLQH='1' And LLLevel=%lf", n, o),
                       Format("Update LLiPercent Set Dci=%lf Where Dci=%lf", n, o)});
  };
  return RunUpdate(u);
}
bool CLLiDirRec::Delete(double value) {
  // A consumer whose LLQH is not '1' does not hold the band, even when its level has the same
  // value.
  return RunDelete(Format("Delete From LLiDir Where Dci=%lf", value),
                   {{Format("Select Count(*) From UserInfo Where LLQH='1' And LLLevel=%lf", value), nullptr}});
}

// --- Transformer models ------------------------------------------------------------------------

bool CByqRec::Load(const std::string& code) {
  return LoadOne(Format("Select KNO,NA From Byq Where KNO='%s'", Q(code).c_str()), 0, 2, *this, kFill2);
}
int CByqRec::LoadAll(std::vector<CByqRec>& list) {
  return LoadRows("Select KNO,NA From Byq Order By KNO", 0, 2, list, kFill2);
}
int CByqRec::FillComboBox(DlComboItems& items) {
  std::vector<CByqRec> rows;
  LoadAll(rows);
  return FillItems(rows, items);
}
std::string CByqRec::GetNextCode() { return NextCode("Byq", DlIntParam(11)); }
bool CByqRec::Insert() const {
  return RunInsert(Format("Insert Into Byq(KNO,NA) Values('%s','%s')", Q(KNO).c_str(), Q(NA).c_str()),
                   CountSql("Byq", KNO));
}
bool CByqRec::Update(const std::string& o) const {
  UpdateSpec u;
  u.updateSql =
      Format("Update Byq Set KNO='%s',NA='%s' Where KNO='%s'", Q(KNO).c_str(), Q(NA).c_str(), Q(o).c_str());
  u.countSql = CountSql("Byq", KNO);
  u.mergeQuestion = MergeText("变压器型号", o, KNO);
  u.deleteOldSql = Format("Delete From Byq Where KNO='%s'", Q(o).c_str());
  const std::string n = KNO;
  u.changed = n != o;
  // Transformer models are referred to from Elnet, not from the consumers, so this one statement
  // carries both a changed code and a merge.
  u.recode = [n, o](Conn* db) { return ExecSqlOn(db, SetWhere("Elnet", "SPE", n, o)); };
  return RunUpdate(u);
}
bool CByqRec::Delete(std::string code) {
  return RunDelete(Format("Delete From Byq Where KNO='%s'", Q(code).c_str()),
                   {{Format("Select Count(*) From Elnet Where SPE='%s'", Q(code).c_str()), nullptr}});
}

// --- Meter models ------------------------------------------------------------------------------------

namespace {
// Integers and texts are numbered separately, each from 0, so KNO is text 0 although it is the
// fifth column. A change to the select in Load or LoadAll has to be matched here.
const auto kFillDnb = [](CDnbRec& r, CVyDbRd& rd) {
  r.ZL = rd.m_nValues[0];
  r.XL = rd.m_nValues[1];
  r.L0 = rd.m_nValues[2];
  r.L1 = rd.m_nValues[3];
  r.KNO = rd.m_sValues[0];
  r.NA = rd.m_sValues[1];
};
}  // namespace

bool CDnbRec::Load(const std::string& code) {
  return LoadOne(Format("Select ZL,XL,L0,L1,KNO,NA From Dnb Where KNO='%s'", Q(code).c_str()), 4, 2, *this,
                 kFillDnb);
}
// Clears the list first, so the returned number counts only the meter models just read. A
// connection other than the session's may be given.
int CDnbRec::LoadAll(std::vector<CDnbRec>& list, vy::sql::Connection* db) {
  list.clear();
  return LoadRows("Select ZL,XL,L0,L1,KNO,NA From Dnb Order By KNO", 4, 2, list, kFillDnb, db);
}
int CDnbRec::FillComboBoxes(std::vector<DlComboItems*>& boxes) {
  std::vector<CDnbRec> rows;
  // With no meter models, or when reading fails, the boxes keep their items; the tariff classes
  // would empty theirs in the same case.
  if (LoadAll(rows) == 0) return 0;
  for (DlComboItems* b : boxes)
    if (b) FillItems(rows, *b);
  return static_cast<int>(rows.size());
}
// Looks in a list loaded earlier and copies the whole model into this record. When the code is not
// found, the record keeps its previous values, so the result must be checked.
bool CDnbRec::Find(const std::string& code, const std::vector<CDnbRec>& models) {
  for (const CDnbRec& m : models)
    if (m.KNO == code) {
      *this = m;
      return true;
    }
  return false;
}
std::string CDnbRec::GetNextCode() { return NextCode("Dnb", DlIntParam(12)); }
bool CDnbRec::Insert() const {
  return RunInsert(Format("Insert Into Dnb(KNO,NA,ZL,XL,L0,L1) Values('%s','%s',%d,%d,%d,%d)", Q(KNO).c_str(),
                          Q(NA).c_str(), ZL, XL, L0, L1),
                   CountSql("Dnb", KNO));
}
bool CDnbRec::Update(const std::string& o) const {
  UpdateSpec u;
  u.updateSql = Format("Update Dnb Set KNO='%s',NA='%s',ZL=%d,XL=%d,L0=%d,L1=%d Where KNO='%s'", Q(KNO).c_str(),
                       Q(NA).c_str(), ZL, XL, L0, L1, Q(o).c_str());
  u.countSql = CountSql("Dnb", KNO);
  u.mergeQuestion = MergeText("电能表型号", o, KNO);
  u.deleteOldSql = Format("Delete From Dnb Where KNO='%s'", Q(o).c_str());
  const std::string n = KNO;
  u.changed = n != o;
  // A consumer has six columns for meter models, BH000, BH010, BH020, BH100, BH110 and BH120,
  // built here from k and m. Each gets its own statement, since a consumer may hold the old model
  // in one column and another model in the next.
  u.recode = [n, o](Conn* db) {
    std::vector<std::string> s;
    for (int k = 0; k < 2; ++k)
      for (int m = 0; m < 3; ++m)
        s.push_back(Format("Update UserInfo Set BH%d%d0='%s' Where BH%d%d0='%s'", k, m, Q(n).c_str(), k, m,
                           Q(o).c_str()));
    s.push_back(SetWhere("DnbDl", "KNO", n, o));
    return RunAll(db, s);
  };
  return RunUpdate(u);
}
bool CDnbRec::Delete(std::string code) {
  const std::string c = Q(code);
  // Counts the same six columns and DnbDl that Update rewrites. The two lists have to stay alike,
  // so that a model still in use can be neither deleted nor renamed without its references.
  return RunDelete(
      Format("Delete From Dnb Where KNO='%s'", c.c_str()),
      {{Format("Select Count(*) From UserInfo Where BH000='%s' Or BH010='%s' Or BH020='%s' Or BH100='%s' Or "
               "BH110='%s' Or BH120='%s'",
               c.c_str(), c.c_str(), c.c_str(), c.c_str(), c.c_str(), c.c_str()),
        nullptr},
       {Format("Select Count(*) From DnbDl Where KNO='%s'", c.c_str()), nullptr}});
}
