#include "business/model/DlApply.h"

#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "business/model/DlCodes.h"
#include "business/model/DlModules.h"
#include "business/model/DlParams.h"
#include "business/model/DlRecBase.h"
#include "business/model/DlSchema.h"
#include "business/model/UserInfoRec.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"

namespace {

std::string Zeros(int n) { return std::string(size_t(n > 0 ? n : 0), '0'); }

int DigitCount(vy::sql::Connection* db, const std::string& tail) {
  return int(vy::Format("%d", GetCountedInt(db, tail)).size());
}

// The stored value still the old one, read inside the transaction: another
// workstation that applied the same change first holds the write lock until
// it commits, so its change is seen here and not applied a second time.
bool StillStored(vy::sql::Connection* db, int pos, int32_t oldValue) {
  const std::string stored = CVyCsTab(db).GetValue(VyCs::kSystemParams, pos);
  if (stored.empty() || StrToInt(stored) == oldValue) return true;
  ShowDlError("该参数已被其他工作站修改，本次修改未执行！");
  return false;
}

// The statements of one applier and the stored parameter row, committed
// together or not at all.
bool RunApplied(int pos, int32_t oldValue, int32_t newValue,
                const std::function<bool(vy::sql::Connection*)>& statements) {
  vy::sql::Connection* db = DlSessionDb();
  if (!db) return false;
  std::shared_ptr<void> busy = ShowDlBusy();
  CDlTrans trans(db);
  if (!trans.IsOpen()) {
    busy.reset();
    ShowDlWriteFailed();
    return false;
  }
  if (!StillStored(db, pos, oldValue)) return false;
  if (!statements(db) || !StoreSystemParam(db, 0, pos, vy::Format("%d", newValue)) || !trans.Commit()) {
    trans.Rollback();
    busy.reset();
    ShowDlWriteFailed();
    return false;
  }
  return true;
}

bool Exec(vy::sql::Connection* db, const std::string& sql) { return ExecSqlOn(db, sql); }

}  // namespace

bool ExecSplitByCardBook(vy::sql::Connection* db, const std::string& head, const std::string& tail) {
  std::vector<std::string> books;
  CKBookRec::LoadCodes(books, db);
  for (const std::string& b : books)
    if (!ExecSqlOn(db, head + vy::Format(" KO Like '%s%%'", SqlQuote(b).c_str()) + tail)) return false;
  return true;
}

bool ExecSplitByNumberSegment(vy::sql::Connection* db, const std::string& text) {
  (void)db;
  std::vector<std::string> segments;
  CUserInfoRec::GetNumberSegments(segments);
  for (const std::string& s : segments)
    if (!ExecSqlOn(db, text + vy::Format(" HO Like '%s%%'", SqlQuote(s).c_str()))) return false;
  return true;
}

namespace {

// head + condition + tail for the rows under any card book, in one
// statement (up to kPerStatement codes): it reads the table once in its
// own order, where a statement per book seeks each of its rows through the
// KO index. For a code of digits, beginning with it is having it as the
// first n characters ("Left(KO,n) In (...)", one list per length); any
// other code keeps its LIKE. A row is rewritten once even under two books
// (a code entered twice, or one that begins another), where a statement
// per book rewrote it twice.
bool ExecForCardBooks(vy::sql::Connection* db, const std::string& head, const std::string& tail) {
  constexpr size_t kPerStatement = 10000;  // codes in one statement, well within the engines' parameter limits
  std::vector<std::string> books;
  CKBookRec::LoadCodes(books, db);
  std::map<size_t, std::set<std::string>> digits;
  std::set<std::string> others;
  for (const std::string& b : books) {
    if (!b.empty() && b.find_first_not_of("0123456789") == std::string::npos)
      digits[b.size()].insert(b);
    else
      others.insert(b);
  }
  std::string cond;
  size_t count = 0;
  auto flush = [&]() {
    const std::string sql = head + " (" + cond + ")" + tail;
    cond.clear();
    count = 0;
    return ExecSqlOn(db, sql);
  };
  for (const auto& [n, codes] : digits) {
    std::string list;
    for (auto it = codes.begin(); it != codes.end(); ++it) {
      list += (list.empty() ? "'" : ",'") + *it + "'";
      const bool full = ++count == kPerStatement;
      if (full || std::next(it) == codes.end()) {
        cond += (cond.empty() ? "" : " Or ") + vy::Format("Left(KO,%d) In (%s)", int(n), list.c_str());
        list.clear();
        if (full && !flush()) return false;
      }
    }
  }
  for (const std::string& b : others) {
    cond += (cond.empty() ? "" : " Or ") + vy::Format("KO Like '%s%%'", SqlQuote(b).c_str());
    if (++count == kPerStatement && !flush()) return false;
  }
  return cond.empty() || flush();
}

}  // namespace

bool ApplyCustomerNumberLength(int32_t oldLen, int32_t newLen) {
  vy::sql::Connection* db = DlSessionDb();
  const int d = oldLen - newLen;
  if (d > 0 && newLen < DigitCount(db, "Cast(Max(HO) As INT) From UserInfo")) {
    ShowDlError("户号码长值过小！");
    return false;
  }
  if (!ConfirmParamChange()) return false;
  const std::string z = Zeros(-d);
  auto set = [&](const char* col) {
    return d > 0 ? vy::Format("%s=stuff(%s,1,%d,'')", col, col, d) : vy::Format("%s='%s'+%s", col, z.c_str(), col);
  };
  const bool done = RunApplied(6, oldLen, newLen, [&](vy::sql::Connection* c) {
    // The operation log first, while UserInfo still holds the old numbers.
    if (!ExecForCardBooks(c, "Update TXInfo Set " + set("HO") + " Where HO In \t\t\t(Select HO From UserInfo Where",
                          ")"))
      return false;
    // Every row of these is rewritten: their indexes on the numbers are
    // built again after, in one sort each, rather than kept up row by row.
    // An index the file lacks is left out, not made: the change goes on as
    // it did without it. (The operation log keeps its index: only its rows
    // of customers under a card book change.)
    static const std::pair<const char*, std::vector<std::string>> kRewritten[] = {
        {"UserInfo", {"HO", "JO"}}, {"DLDF", {"HO", "JO"}}, {"DLDFPer", {"HO", "JO"}}, {"YSBook", {"JO", "HO"}},
        {"BJDL", {"MT,HO"}},        {"UserPsd", {"HO"}},    {"UserRest", {"JO"}}};
    std::vector<ColumnIndex> indexes;
    for (const auto& [t, cols] : kRewritten)
      for (const ColumnIndex& i : ColumnIndexes(t, cols)) {
        try {
          c->ExecuteSQL(i.drop);
        } catch (const vy::sql::SqlError&) {
          continue;
        }
        indexes.push_back(i);
      }
    for (const char* t : {"UserInfo", "DLDF", "DLDFPer"})
      if (!ExecForCardBooks(c, vy::Format("Update %s Set %s,%s Where", t, set("HO").c_str(), set("JO").c_str()), ""))
        return false;
    // YSBook rows carry the customer number as well as the settlement one.
    if (!Exec(c, "Update YSBook Set " + set("JO")) || !Exec(c, "Update YSBook Set " + set("HO") + " Where HO<>''") ||
        !Exec(c, "Update BJDL Set " + set("HO")) || !Exec(c, "Update UserPsd Set " + set("HO")) ||
        !Exec(c, "Update UserRest Set " + set("JO")))
      return false;
    for (const ColumnIndex& i : indexes)
      if (!Exec(c, i.create)) return false;
    return true;
  });
  // The rebuilt indexes have no statistics until the engine samples them.
  if (done) db->RefreshStatistics();
  return done;
}

namespace {

// "col=stuff(col,1,d,'')" when shorter, "col='00'+col" when longer.
std::string SetPrefix(const char* col, int d) {
  return d > 0 ? vy::Format("%s=stuff(%s,1,%d,'')", col, col, d)
               : vy::Format("%s='%s'+%s", col, Zeros(-d).c_str(), col);
}

// The common course of a code whose part is its beginning: the size check
// of a shorter length, the question, then the statements with the row.
bool ApplyLeadingCode(int pos, int32_t oldLen, int32_t newLen, const std::string& maxTail, const char* tooShort,
                      const std::function<bool(vy::sql::Connection*, int)>& statements) {
  vy::sql::Connection* db = DlSessionDb();
  const int d = oldLen - newLen;
  if (d > 0 && newLen < DigitCount(db, maxTail)) {
    ShowDlError(tooShort);
    return false;
  }
  if (!ConfirmParamChange()) return false;
  return RunApplied(pos, oldLen, newLen, [&](vy::sql::Connection* c) { return statements(c, d); });
}

}  // namespace

bool ApplyBankCodeLength(int32_t oldLen, int32_t newLen) {
  return ApplyLeadingCode(5, oldLen, newLen, "Cast(Max(KNO) As INT) From glBank", "关联银行码长值过小！",
                          [](vy::sql::Connection* c, int d) {
                            // Customers without a bank keep an empty code.
                            return Exec(c, "Update glBank Set " + SetPrefix("KNO", d)) &&
                                   ExecSplitByCardBook(c,
                                                       "Update UserInfo Set " + SetPrefix("TSBank", d) +
                                                           (d > 0 ? " Where" : " Where TSBank<>'' And"),
                                                       "");
                          });
}

bool ApplyTradeCodeLength(int32_t oldLen, int32_t newLen) {
  return ApplyLeadingCode(9, oldLen, newLen, "Cast(Max(KNO) As INT) From UserClass", "用电行业号码长值过小！",
                          [](vy::sql::Connection* c, int d) {
                            if (!Exec(c, "Update UserClass Set " + SetPrefix("KNO", d))) return false;
                            for (const char* t : {"UserInfo", "DLDF", "DLDFPer"})
                              if (!ExecSplitByCardBook(c, vy::Format("Update %s Set ", t) + SetPrefix("UO", d) +
                                                              " Where", ""))
                                return false;
                            return Exec(c, "Update Dlrpt1 Set " + SetPrefix("KNO", d));
                          });
}

bool ApplyTransformerModelCodeLength(int32_t oldLen, int32_t newLen) {
  return ApplyLeadingCode(11, oldLen, newLen, "Cast(Max(KNO) As INT) From Byq", "变压器型号码长值过小！",
                          [](vy::sql::Connection* c, int d) {
                            return Exec(c, "Update Byq Set " + SetPrefix("KNO", d)) &&
                                   Exec(c, "Update Elnet Set " + SetPrefix("SPE", d));
                          });
}

bool ApplyMeterModelCodeLength(int32_t oldLen, int32_t newLen) {
  return ApplyLeadingCode(12, oldLen, newLen, "Cast(Max(KNO) As INT) From Dnb", "电能表型号码长值过小！",
                          [](vy::sql::Connection* c, int d) {
                            if (!Exec(c, "Update Dnb Set " + SetPrefix("KNO", d))) return false;
                            for (int i = 0; i <= 1; ++i)
                              for (int j = 0; j <= 2; ++j) {
                                const std::string col = vy::Format("BH%d%d0", i, j);
                                if (!ExecSplitByCardBook(c,
                                                         "Update UserInfo Set " + SetPrefix(col.c_str(), d) +
                                                             " Where " + col + "<>'' And",
                                                         ""))
                                  return false;
                              }
                            return true;
                          });
}

namespace {

// The part of a card-book code that begins at position start.
std::string SetPart(const std::string& col, int start, int d) {
  return d > 0 ? vy::Format("%s=stuff(%s,%d,%d,'')", col.c_str(), col.c_str(), start, d)
               : vy::Format("%s=stuff(%s,%d,0,'%s')", col.c_str(), col.c_str(), start, Zeros(-d).c_str());
}

// The summary tables keep the card-book number in KO Char(7), though the
// code parameters allow 12: a lengthened code that no longer fits would
// refuse the whole change. Such a table is rebuilt first with KO as wide as
// the customers' (the rows copied out and back, in the change's
// transaction).
bool FitSummaryKO(vy::sql::Connection* c, const std::string& table, int grow) {
  int n = -1;
  if (grow <= 0 || std::sscanf(table.c_str(), "Dlrpt%d", &n) != 1 || n < 0 || n > 3) return true;
  const int width = GetSqlInt(c, vy::Format("Select length From syscolumns Where name='KO' And id In "
                                            "(Select id From sysobjects Where name='%s')",
                                            table.c_str()));
  if (width <= 0 || GetCountedInt(c, "Max(Len(KO)) From " + table) + grow <= width) return true;
  const std::vector<std::string> schema = SummaryTableStatements();
  const std::string wide = StrReplace(schema.at(size_t(2 * n)), "KO Char(7)", "KO Char(12)");
  const std::string copy = StrReplace(wide, table + "(", table + "W(");
  return Exec(c, copy) && Exec(c, "Insert Into " + table + "W Select * From " + table) &&
         Exec(c, "Drop Table " + table) && Exec(c, wide) && Exec(c, schema.at(size_t(2 * n + 1))) &&
         Exec(c, "Insert Into " + table + " Select * From " + table + "W") && Exec(c, "Drop Table " + table + "W");
}

struct PartCode {
  int pos;            // the parameter
  int start;          // first position of the part in the code
  std::string check;  // tail giving the largest part of a shorter length
  int base;           // the new length must hold base + its digits
  const char* tooShort;
  const char* tooLong;
  std::vector<std::pair<std::string, std::string>> before;  // whole tables
  bool customers;     // KO of UserInfo, DLDF, DLDFPer by number segment
  std::vector<std::pair<std::string, std::string>> after;   // whole tables
};

bool ApplyPartCode(const PartCode& p, int32_t oldLen, int32_t newLen) {
  vy::sql::Connection* db = DlSessionDb();
  const int d = oldLen - newLen;
  if (d > 0 && newLen < p.base + DigitCount(db, p.check)) {
    ShowDlError(p.tooShort);
    return false;
  }
  if (d < 0 && GetCountedInt(db, "Max(Len(KO)) From UserInfo") - oldLen + newLen > 12) {
    ShowDlError(p.tooLong);
    return false;
  }
  if (!ConfirmParamChange()) return false;
  return RunApplied(p.pos, oldLen, newLen, [&](vy::sql::Connection* c) {
    for (const auto& [t, col] : p.after)
      if (col == "KO" && !FitSummaryKO(c, t, -d)) return false;
    for (const auto& [t, col] : p.before)
      if (!Exec(c, "Update " + t + " Set " + SetPart(col, p.start, d))) return false;
    // KO itself is being rewritten, so these go by customer number.
    if (p.customers)
      for (const char* t : {"UserInfo", "DLDF", "DLDFPer"})
        if (!ExecSplitByNumberSegment(c, std::string("Update ") + t + " Set " + SetPart("KO", p.start, d) + " Where"))
          return false;
    for (const auto& [t, col] : p.after)
      if (!Exec(c, "Update " + t + " Set " + SetPart(col, p.start, d))) return false;
    return true;
  });
}

std::vector<std::pair<std::string, std::string>> OfficeTables() {
  return {{"KBook", "KNO"}, {"CBBook", "BKO"}, {"Dlrpt0", "KNO"}, {"Dlrpt0", "KO"},
          {"Dlrpt1", "KO"}, {"Dlrpt2", "KO"},  {"Dlrpt3", "KO"}};
}

}  // namespace

bool ApplyBranchCodeLength(int32_t oldLen, int32_t newLen) {
  return ApplyPartCode({26, 1, "CAST(Max(KNO) As INT) From Dlco", 0, "分公司码长值过小！", "分公司码长值过大！",
                        {{"Dlco", "KNO"}, {"Depart", "KNO"}}, true, OfficeTables()},
                       oldLen, newLen);
}

bool ApplyOfficeCodeLength(int32_t oldLen, int32_t newLen) {
  const int b = DlIntParam(26);
  return ApplyPartCode({4, b + 1, vy::Format("Cast(Max(SubString(KNO,%d,30)) As INT) From Depart", b + 1), b,
                        "营业机构码长值过小！", "营业机构码长值过大！", {{"Depart", "KNO"}}, true, OfficeTables()},
                       oldLen, newLen);
}

bool ApplyAccountBookLength(int32_t oldLen, int32_t newLen) {
  const int o = DlIntParam(4);
  return ApplyPartCode({7, o + 1, vy::Format("Cast(Max(SubString(KNO,%d,30)) As INT) From KBook", o + 1), 0,
                        "卡本号的账本号码长值过小！", "卡本号的账本号码长值过大！", {{"KBook", "KNO"}}, true,
                        {{"CBBook", "BKO"}}},
                       oldLen, newLen);
}

bool ApplyPageNumberLength(int32_t oldLen, int32_t newLen) {
  const int start = DlIntParam(4) + DlIntParam(7) + 1;
  return ApplyPartCode({8, start, vy::Format("Cast(Max(SubString(KO,%d,%d)) As INT) From UserInfo", start, oldLen), 0,
                        "卡本号的账页号基本码长过小！", "卡本号的账页号基本码长过大！", {}, true, {}},
                       oldLen, newLen);
}

namespace {

// A part of the supply-network code after the first p characters (p 0:
// the substation part). Codes without the part keep their length.
bool ApplyNetworkPart(int pos, int p, int others, int32_t oldLen, int32_t newLen, const char* tooLong,
                      const char* tooShort) {
  vy::sql::Connection* db = DlSessionDb();
  const int d = oldLen - newLen;
  if (others + newLen > 10) {
    ShowDlError(tooLong);
    return false;
  }
  if (d > 0) {
    const std::string check =
        p == 0 ? vy::Format("Cast(Max(KNO) As INT) From Elnet Where Len(KNO)=%d", oldLen)
               : vy::Format("Cast(Max(Substring(KNO,%d,30)) As INT) From Elnet Where Len(KNO)=%d", p + 1, p + oldLen);
    if (newLen < 1 || newLen < DigitCount(db, check)) {
      ShowDlError(tooShort);
      return false;
    }
  }
  if (!ConfirmParamChange()) return false;
  const std::string tail = p == 0 ? "" : vy::Format(" And Len(WO)>%d", p);
  const std::string where = p == 0 ? "" : vy::Format(" Where Len(KNO)>%d", p);
  return RunApplied(pos, oldLen, newLen, [&](vy::sql::Connection* c) {
    for (const char* t : {"UserInfo", "DLDF", "DLDFPer"})
      if (!ExecSplitByCardBook(c, std::string("Update ") + t + " Set " + SetPart("WO", p + 1, d) + " Where", tail))
        return false;
    if (p == 0) {
      if (!ExecSplitByCardBook(c, "Update Dlrpt2 Set " + SetPart("KNO", 1, d) + " Where", "")) return false;
    } else if (!Exec(c, "Update Dlrpt2 Set " + SetPart("KNO", p + 1, d) + where)) {
      return false;
    }
    return Exec(c, "Update Elnet Set " + SetPart("KNO", p + 1, d) + where);
  });
}

}  // namespace

bool ApplySubstationCodeLength(int32_t oldLen, int32_t newLen) {
  return ApplyNetworkPart(1, 0, DlIntParam(2) + DlIntParam(3), oldLen, newLen, "变电站的码长值过大！",
                          "变电站的码长值过小！");
}

bool ApplyLineCodeLength(int32_t oldLen, int32_t newLen) {
  return ApplyNetworkPart(2, DlIntParam(1), DlIntParam(1) + DlIntParam(3), oldLen, newLen, "线路的码长值过大！",
                          "线路的码长值过小！");
}

bool ApplyTransformerCodeLength(int32_t oldLen, int32_t newLen) {
  const int p = DlIntParam(1) + DlIntParam(2);
  return ApplyNetworkPart(3, p, p, oldLen, newLen, "变压器的码长值过大！", "变压器的码长值过小！");
}

bool ApplyPriceShareCount(int32_t oldCount, int32_t newCount) {
  vy::sql::Connection* db = DlSessionDb();
  if (!db) return false;
  // Every question before anything is changed.
  for (int n = oldCount - 1; n >= newCount; --n)
    if (GetSqlInt(db, vy::Format("Select Count(*) From UserInfo Where DJCL%d<>''", n)) > 0 &&
        vy::ui::MessageBox(vy::Format("    第%d份已记录了用户的电量信息，若删除它，", n + 1) +
                               "将造成这些信息丢失！你真的要删除它吗？",
                           vy::ui::Buttons::YesNo, vy::ui::Icon::Stop) != vy::ui::Answer::Yes)
      return false;
  std::shared_ptr<void> busy = ShowDlBusy();
  CDlTrans trans(db);
  if (trans.IsOpen() && !StillStored(db, 0, oldCount)) return false;
  bool ok = trans.IsOpen();
  for (int n = oldCount - 1; ok && n >= newCount; --n)
    ok = Exec(db, vy::Format("Alter Table UserInfo Drop Column DJCL%d", n)) &&
         Exec(db, vy::Format("Alter Table UserInfo Drop Column DLPer%d", n)) &&
         Exec(db, vy::Format("Alter Table UserInfo Drop Column DJJPer%d", n));
  for (int n = oldCount; ok && n < newCount; ++n)
    ok = Exec(db, vy::Format("Alter Table UserInfo Add DJCL%d char(2)", n)) &&
         ExecSplitByCardBook(db, vy::Format("Update UserInfo Set DJCL%d='' Where", n), "") &&
         Exec(db, vy::Format("Alter Table UserInfo Add DLPer%d INT", n)) &&
         ExecSplitByCardBook(db, vy::Format("Update UserInfo Set DLPer%d=0 Where", n), "") &&
         Exec(db, vy::Format("Alter Table UserInfo Add DJJPer%d INT", n)) &&
         ExecSplitByCardBook(db, vy::Format("Update UserInfo Set DJJPer%d=0 Where", n), "");
  ok = ok && StoreSystemParam(db, 0, 0, vy::Format("%d", newCount)) && trans.Commit();
  if (!ok) {
    trans.Rollback();
    busy.reset();
    ShowDlError("处理用户信息表失败！");
  }
  return ok;
}

bool ApplyInvoiceNumberLength(int32_t oldLen, int32_t newLen) {
  (void)oldLen, (void)newLen;
  return ConfirmParamChange();
}

bool ApplyDlParam(int pos, int32_t oldValue, int32_t newValue) {
  switch (pos) {
    case 0: return ApplyPriceShareCount(oldValue, newValue);
    case 1: return ApplySubstationCodeLength(oldValue, newValue);
    case 2: return ApplyLineCodeLength(oldValue, newValue);
    case 3: return ApplyTransformerCodeLength(oldValue, newValue);
    case 4: return ApplyOfficeCodeLength(oldValue, newValue);
    case 5: return ApplyBankCodeLength(oldValue, newValue);
    case 6: return ApplyCustomerNumberLength(oldValue, newValue);
    case 7: return ApplyAccountBookLength(oldValue, newValue);
    case 8: return ApplyPageNumberLength(oldValue, newValue);
    case 9: return ApplyTradeCodeLength(oldValue, newValue);
    case 11: return ApplyTransformerModelCodeLength(oldValue, newValue);
    case 12: return ApplyMeterModelCodeLength(oldValue, newValue);
    case 26: return ApplyBranchCodeLength(oldValue, newValue);
    case 10: return ApplyInvoiceNumberLength(oldValue, newValue);
    default:
      vy::ui::Info("修改这一参数须同时改写已有的数据，本系统尚不能改写，参数未修改！");
      return false;
  }
}

void InstallDlParamAppliers() { SetParamApplier(ApplyDlParam); }
