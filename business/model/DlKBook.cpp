/*
 * Stores card books and moves them, with their customers and charges, from one year file to
 * another. A book number is an office prefix of DlIntParam(4) characters followed by the ledger
 * number, and a move exchanges the prefix. PasteKBooks checks the source, the rights, the
 * parameters and the customer number ranges before it calls CKBookRec::MoveBook for the books.
 * MoveBook works on the target's connection and reaches the source through database-qualified
 * names, so one transaction spans both. Its steps build on each other: customers are copied before
 * the tables that are selected through them, and the source rows are removed last.
 */
#include "business/model/DlKBook.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

#include "business/model/DlCodes.h"
#include "business/model/DlModules.h"
#include "business/model/DlRecBase.h"
#include "common/AppAccess.h"
#include "common/OprInfo.h"
#include "common/SqlQuote.h"
#include "controls/VyCodeList.h"
#include "platform/text/Gbk.h"
#include "res/CommandIds.h"
#include "shell/VyApp.h"
#include "shell/VyCode.h"

using vy::Format;

namespace {

using Conn = vy::sql::Connection;

// Escapes a text for use inside single quotes; the quotes themselves stand in the statement
// formats.
std::string Q(const std::string& s) { return SqlQuote(s); }

// The target's columns of the table, named on both sides: a source whose
// columns stand in another order still lands in the right ones, and one
// that lacks a column fails the statement rather than shifting the rest.
std::string ColumnList(Conn* target, const std::string& table) {
  // An empty result means that no columns were found, which the callers treat as a failure before
  // they build an insert.
  std::vector<std::string> names;
  GetColumnNames(target, table, names);
  std::string list;
  for (const auto& n : names) list += (list.empty() ? "" : ",") + n;
  return list;
}

// The where text is inserted as it stands, so the caller must have escaped its values. Unqualified
// tables inside it belong to the connection's database, not to the source.
std::string InsertFromSource(const std::string& cols, const std::string& table, const std::string& source,
                             const std::string& where) {
  return Format("Insert Into %s(%s) Select %s From %s.dbo.%s Where %s", table.c_str(), cols.c_str(), cols.c_str(),
                source.c_str(), table.c_str(), where.c_str());
}

// Whether the year file (its tables behind prefix) holds a card-book row
// of the number or rows of the tables keyed by card book that begin with it.
bool HoldsBook(Conn* db, const std::string& prefix, const std::string& number) {
  // KBook holds the bare number and is compared whole. The other tables hold longer codes that
  // start with it, so "0107" also finds KO "010723". An empty prefix means the connection's own
  // database.
  const std::string n = Q(number);
  if (GetSqlInt(db, Format("Select Count(*) From %sKBook Where KNO='%s'", prefix.c_str(), n.c_str())) > 0)
    return true;
  for (auto [t, c] : {std::pair{"UserInfo", "KO"}, {"DlDf", "KO"}, {"DlDfPer", "KO"}, {"CBBook", "BKO"}})
    if (GetSqlInt(db, Format("Select Count(*) From %s%s Where %s Like '%s%%'", prefix.c_str(), t, c, n.c_str())) > 0)
      return true;
  return false;
}

// The rows of the books a and b behind prefix; false at the first refused
// statement.
bool RemoveRows(Conn* db, const std::string& prefix, const std::string& a, const std::string& b) {
  const char* p = prefix.c_str();
  const std::string qa = Q(a), qb = Q(b);
  // The statements run in list order. The tables keyed by HO find their rows through UserInfo, so
  // they must be emptied before UserInfo loses its rows; the other way round they would match
  // nothing and stay behind. Only b loses its KBook row, while the data rows of both books go.
  std::vector<std::string> sql = {Format("Delete From %sKBook Where KNO='%s'", p, qb.c_str())};
  for (const char* t : {"TXInfo", "BJDL", "YSBook", "UserPsd"})
    sql.push_back(Format("Delete From %s%s Where HO In (Select HO From %sUserInfo Where KO Like '%s%%' Or KO Like "
                         "'%s%%')",
                         p, t, p, qa.c_str(), qb.c_str()));
  for (auto [t, c] : {std::pair{"UserInfo", "KO"}, {"DlDf", "KO"}, {"DlDfPer", "KO"}, {"CBBook", "BKO"}})
    sql.push_back(Format("Delete From %s%s Where %s Like '%s%%' Or %s Like '%s%%'", p, t, c, qa.c_str(), c,
                         qb.c_str()));
  for (const auto& s : sql)
    if (!ExecSqlOn(db, s)) return false;
  return true;
}

}  // namespace

bool KBookListAllows(int mode, int command, int selected, bool bookRight, bool moveRight) {
  switch (command) {
    case ID_ITEM_ADD: return bookRight;
    // Opening depends on the mode: mode 0 needs the book right and one selected row, mode 1 only
    // the selected row, and other modes let it run unconditionally.
    case ID_ITEM_OPEN: return mode == 0 ? bookRight && selected == 1 : mode == 1 ? selected == 1 : true;
    case ID_ITEM_MODIFY:
    case ID_ITEM_DELETE: return selected == 1 && bookRight;
    case ID_EDIT_COPY: return false;
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE: return moveRight;
    default: return true;
  }
}

// With DlIntParam(4) at 2, "01 North" gives "01". A negative parameter counts as 0, and a text
// shorter than the prefix comes back whole.
std::string KBookDepartCode(const std::string& itemText) {
  return itemText.substr(0, std::min(itemText.size(), size_t(std::max(0, DlIntParam(4)))));
}

// The counterpart of KBookDepartCode: with a prefix of 2, "0107" gives "07". A number no longer
// than the prefix has no ledger part and gives an empty text.
std::string KBookLedger(const std::string& number) {
  const size_t p4 = size_t(std::max(0, DlIntParam(4)));
  return number.size() > p4 ? number.substr(p4) : std::string();
}

// Exchanges the office and keeps the ledger: "0107" moved to office "02" becomes "0207".
std::string KBookMovedNumber(const std::string& number, const std::string& office) {
  return office + KBookLedger(number);
}

// At least one digit must follow the office prefix. Digits alone also mean that the number brings
// no wildcard or quote into a Like pattern.
bool IsKBookNumber(const std::string& number) {
  if (number.size() <= size_t(std::max(0, DlIntParam(4)))) return false;
  for (char c : number)
    if (c < '0' || c > '9') return false;
  return true;
}

DlCodeRefusal StoreKBookItem(bool add, const std::string& office, std::string& ledger, const std::string& name,
                             const std::string& oldNumber, std::string& number) {
  // The ledger is normalized in place, so the caller's text changes too. The second value of a
  // refusal is the edit to focus: 0 for the code, 1 for the name.
  if (!NormalizeCode(ledger, DlIntParam(7), false)) return {"代码不合适，请重输！", 0};
  if (name.empty()) return {"名称不能为空，请重输！", 1};
  CKBookRec r;
  r.KNO = office + ledger;
  r.NA = name;
  number = r.KNO;
  if (!(add ? r.Insert() : r.Update(oldNumber))) {
    // Card books offer no merge: say so when the number is taken.
    CVyDatabase* db = DlSessionDb();
    // The table is asked only after the write has failed, to choose the message. An update that
    // keeps its number would find its own row, so it is left out of the duplicate test.
    if (db && (add || number != oldNumber) &&
        GetSqlInt(db, Format("Select Count(*) From KBook Where KNO='%s'", Q(number).c_str())) > 0)
      return {Format("代码不合适：代码“%s”已存在！", number.c_str()), 0};
    return {"代码不合适，操作数据库失败！", 0};
  }
  return {};
}

// --- The move ---------------------------------------------------------------------

bool CKBookRec::DeleteIn(const std::string& number, vy::sql::Connection* db) {
  return ExecSqlOn(db, Format("Delete From KBook Where KNO='%s'", Q(number).c_str()));
}

// Works on the connection's own tables. RemoveRows stops at the first refused statement, so a
// caller who wants all or nothing needs an open transaction around it.
bool CKBookRec::RemoveBookData(const std::string& a, const std::string& b, vy::sql::Connection* db) {
  return RemoveRows(db, std::string(), a, b);
}

bool CKBookRec::CopyBookRows(vy::sql::Connection* target, const std::string& source, const std::string& number,
                             const std::string& newNumber, const std::string& table, const std::string& title,
                             const std::string& column) {
  const std::string cols = ColumnList(target, table), n = Q(number), c = column;
  if (cols.empty() || !ExecSqlOn(target, InsertFromSource(cols, table, source, c + " Like '" + n + "%'"))) {
    ShowDlError(Format("插入“%s表”失败！", title.c_str()));
    return false;
  }
  // stuff replaces the leading number and keeps the rest of the code: from "0107" to "0207", KO
  // "010723" becomes "020723". The update takes in every target row that begins with the old
  // number, which is why MoveBook first makes sure that the target had none.
  if (!ExecSqlOn(target, Format("Update %s Set %s=stuff(%s,1,%d,'%s') Where %s Like '%s%%'", table.c_str(), c.c_str(),
                                c.c_str(), int(number.size()), Q(newNumber).c_str(), c.c_str(), n.c_str()))) {
    ShowDlError(Format("修改“%s表”失败！", title.c_str()));
    return false;
  }
  return true;
}

bool CKBookRec::CopyCustomerRows(vy::sql::Connection* target, const std::string& source, const std::string& number,
                                 const std::string& newNumber, const std::string& table, const std::string& title) {
  (void)number;
  const std::string cols = ColumnList(target, table);
  // These tables are keyed by HO, which a move leaves unchanged, so nothing is re-coded. UserInfo
  // here is the target's, already under the new number; before CopyBookRows has brought the
  // customers over, this would select no rows.
  const std::string where = Format("HO In (Select HO From UserInfo Where KO Like '%s%%')", Q(newNumber).c_str());
  if (cols.empty() || !ExecSqlOn(target, InsertFromSource(cols, table, source, where))) {
    ShowDlError(Format("插入“%s表”失败！", title.c_str()));
    return false;
  }
  return true;
}

// Each probe asks for the smallest code of the moved customers that the target's own code table
// lacks. An empty answer passes, and the first code found is shown and ends the check. It must run
// after UserInfo has been copied and re-coded, since it selects by the new number.
bool CKBookRec::CheckMovedCodes(const std::string& newNumber, vy::sql::Connection* target) {
  const std::string book = Format(" From UserInfo Where KO Like '%s%%'", Q(newNumber).c_str());
  struct Probe {
    std::string tail;
    const char* message;
  };
  std::vector<Probe> probes = {
      {"Min(WO)" + book + " And WO Not In (Select KNO From Elnet)", "被移动的用户的网络节点<%s>在此间没有登记！"},
      {"Min(UO)" + book + " And UO Not In (Select KNO From UserClass)", "被移动的用户的用电行业<%s>在此间没有登记！"}};
  for (int i = 0; i < DlPartCount(); ++i)
    probes.push_back({Format("Min(DJCL%d)", i) + book +
                          Format(" And DJCL%d<>'' And DJCL%d Not In (Select KNO From ElPriceCl)", i, i),
                      "被移动的用户的电价类别<%s>在此间没有登记！"});
  // A meter code is checked only when its place is in use: with BNUM0 at 1, BH000 is looked up
  // while BH010 and BH020 are passed over.
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      probes.push_back({Format("Min(BH%d%d0)", k, m) + book +
                            Format(" And BNUM%d>%d And BH%d%d0 Not In (Select KNO From Dnb)", k, m, k, m),
                        "被移动的用户的电能表型号<%s>在此间没有登记！"});
  probes.push_back({"Min(LLLevel)" + book + " And LLQH='1' And LLLevel Not In (Select Dci From LLiDir)",
                    "被移动的用户的力率档次<%s>在此间没有登记！"});
  probes.push_back({"Min(TSBank)" + book + " And DFJS>'1' And TSBank Not In (Select KNO From glBank)",
                    "被移动的用户的托收电费银行<%s>在此间没有登记！"});
  // The messages take one text, the missing code, cut to 20 bytes. The conditional probes skip
  // customers whose LLQH or DFJS does not call for the code.
  for (const Probe& p : probes) {
    const std::string v = GetCountedString(target, p.tail);
    if (!v.empty()) {
      ShowDlError(Format(p.message, v.substr(0, 20).c_str()));
      return false;
    }
  }
  return true;
}

bool CKBookRec::MoveBook(const std::string& number, const std::string& office, vy::sql::Connection* source,
                         vy::sql::Connection* target) {
  // The source connection supplies only its database name. That name is put unquoted into the
  // statements, so it must have the form of a year file.
  if (!source || !target || office.empty() || !IsKBookNumber(number)) return false;
  const std::string src = source->GetDatabaseName();
  if (!IsYearDatabaseName(src)) return false;
  const std::string remote = src + ".dbo.";
  const std::string newNumber = KBookMovedNumber(number, office), n = Q(number), nn = Q(newNumber);

  // One transaction over both files: the copy here and the removal there
  // are kept together or not at all.
  CDlTrans t(target);
  if (!t.IsOpen()) {
    ShowDlWriteFailed();
    return false;
  }
  // A customer whose JO points to an HO outside the book would be parted from it by the move. The
  // query returns the highest such KO for the message, and an empty answer means that the book is
  // self-contained.
  const std::string ko = GetCountedString(
      target, Format("Max(KO) From %sUserInfo Where KO Like '%s%%' And JO Not In (Select HO From %sUserInfo Where "
                     "KO Like '%s%%')",
                     remote.c_str(), n.c_str(), remote.c_str(), n.c_str()));
  if (!ko.empty()) {
    ShowDlError(Format("被移动的用户(卡本号%s)的结算号不在此卡本内！", ko.c_str()));
    return false;
  }
  // The copies arrive under the source number and are re-coded: rows of
  // this year file under that number would be re-coded with them.
  if (HoldsBook(target, std::string(), number)) {
    ShowDlError(Format("此间已有卡本号%s或以它开头的数据，不能移入此卡本！", number.c_str()));
    return false;
  }
  // The new number must be free as well, both as a book and as the beginning of existing codes, or
  // the moved rows would mix with those of another book.
  if (HoldsBook(target, std::string(), newNumber)) {
    ShowDlError("卡本号重复，插入卡本失败！");
    return false;
  }
  const std::string bookCols = ColumnList(target, "KBook");
  if (bookCols.empty() || !ExecSqlOn(target, InsertFromSource(bookCols, "KBook", src, "KNO='" + n + "'")) ||
      !ExecSqlOn(target, Format("Update KBook Set KNO='%s' Where KNO='%s'", nn.c_str(), n.c_str()))) {
    ShowDlError("插入卡本失败！");
    return false;
  }
  // An insert that selects nothing still succeeds, so the count also catches a number that the
  // source does not hold: 0 rows fail here just as 2 would.
  if (GetSqlInt(target, Format("Select Count(*) From KBook Where KNO='%s'", nn.c_str())) != 1) {
    ShowDlError("卡本号重复，插入卡本失败！");
    return false;
  }
  // Customers come first because the code check and CopyCustomerRows both find their rows through
  // the target's UserInfo. Each return from here to the commit leaves the transaction uncommitted.
  if (!CopyBookRows(target, src, number, newNumber, "UserInfo", "用户信息", "KO")) return false;
  if (!CheckMovedCodes(newNumber, target)) return false;
  for (auto [table, title, column] : {std::tuple{"DlDf", "电量电费", "KO"},
                                      {"DlDfPer", "分类电量电费", "KO"},
                                      {"CBBook", "抄表本", "BKO"}})
    if (!CopyBookRows(target, src, number, newNumber, table, title, column)) return false;
  for (auto [table, title] : {std::pair{"TxInfo", "用户信息表操作日志"},
                              {"YsBook", "预收电费账"},
                              {"BJDL", "表计初值"},
                              {"UserPsd", "用户口令表"}})
    if (!CopyCustomerRows(target, src, number, newNumber, table, title)) return false;
  // The removal runs on the target's connection with the source's prefix, which brings it into the
  // same transaction as the copies. One book is moved, so it stands for both a and b.
  if (!RemoveRows(target, remote, number, number) || !t.Commit()) {
    ShowDlWriteFailed();
    return false;
  }
  return true;
}

bool PasteKBooks(const std::string& source, bool cut, std::vector<std::string>& numbers, const std::string& office) {
  // A copy does not move; the command is greyed without the right, and an
  // accelerator is checked here again.
  if (!cut || numbers.empty() || office.empty() || !HasPermission("0065")) return false;
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  if (vy::GbkUpper(source) == vy::GbkUpper(db->GetDatabaseName())) {
    ShowDlError("不能在同账套下执行此操作！");
    return false;
  }
  // The name and the numbers come from the clipboard: only a year file of
  // this server is opened, and only plain card-book numbers go into the
  // statements' patterns.
  if (!AcceptPasteSource(source, [db](const std::string& name) { return DatabaseExists(db, name) > 0; }))
    return false;
  // The whole list is checked before the source is opened, so one unsuitable number stops the
  // paste before any book is touched.
  for (const auto& n : numbers)
    if (!IsKBookNumber(n)) {
      ShowDlError("剪贴板中的卡本号不合适，不能粘贴！");
      return false;
    }
  CVyDatabase src;
  if (!OpenDatabase(source, src)) return false;
  // Moving deletes in the source: the right is that year file's.
  if (OperatorHasPermission(DlOperatorNo(), "0065", &src) == 0) {
    ShowDlError("在源账套中没有移动卡本的权限，不能执行此操作！");
    return false;
  }
  CDlParams theirs, ours;
  theirs.LoadParams(&src);
  ours.LoadParams(db);
  std::vector<std::string> ints, reals, texts;
  CDlParams::GetParamNames(ints, reals, texts);
  // The integer parameters include the lengths by which codes are split, DlIntParam(4) and
  // DlIntParam(7); with different values the same number would divide differently in the two
  // files. The real and text parameters are not compared.
  for (int i = 0; i < kDlIntParams; ++i)
    if (theirs.m_nParams[size_t(i)] != ours.m_nParams[size_t(i)]) {
      ShowDlError(Format("源账套和目标账套的“%s”不一致！", size_t(i) < ints.size() ? ints[size_t(i)].c_str() : ""));
      return false;
    }
  std::shared_ptr<void> busy = ShowDlBusy();
  const std::string srcMin = GetCountedString(&src, "Min(HO) From UserInfo");
  const std::string srcMax = GetCountedString(&src, "Max(HO) From UserInfo");
  if (srcMin.empty() || srcMax.empty()) {
    busy.reset();
    ShowDlError("无用户可移动！");
    return false;
  }
  const std::string ourMin = GetCountedString(db, "Min(HO) From UserInfo");
  const std::string ourMax = GetCountedString(db, "Max(HO) From UserInfo");
  // HO values are copied unchanged, so the ranges of the two files must not meet. Source 1000 to
  // 1999 beside target 2000 to 2999 passes, while source 1500 to 2500 is refused. The ranges cover
  // the whole files, not just the chosen books, and a target without customers skips the test.
  if (!ourMin.empty() && !ourMax.empty() && srcMin <= ourMax && ourMin <= srcMax) {
    busy.reset();
    ShowDlError("移入后户号所在片段重叠！");
    return false;
  }
  for (auto& n : numbers) {
    // The office is compared book by book inside the loop, so the books earlier in the list have
    // been handled by the time this one ends the paste.
    if (KBookDepartCode(n) == office) {
      busy.reset();
      ShowDlError("不能在同一个营业机构下移动卡本！");
      return false;
    }
    CKBookRec::MoveBook(n, office, &src, db);
    n = KBookMovedNumber(n, office);
  }
  src.Close();
  return true;
}
