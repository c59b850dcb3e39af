// One version's statements, the deletion of unaudited versions, the log,
// the query password, new numbers, the two checks of a version and the
// rules of a consistent chain.
#include <utility>

#include "business/customers/CustomerBase.h"
#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "shell/VyCode.h"

using vy::Format;
using namespace vy::cu;

namespace {

// Every column with its value as the statement writes it, in the order
// of the record's column lists: texts, integers, reals.
std::vector<std::pair<std::string, std::string>> ColumnValues(const CUserInfoRec& r) {
  // GetInsertSql and GetUpdateSql both build on this list, so a column added here reaches both
  // statements. Texts go through Q before they are quoted.
  std::vector<std::pair<std::string, std::string>> c;
  auto text = [&](const char* name, const std::string& v) { c.emplace_back(name, "'" + Q(v) + "'"); };
  auto code = [&](const char* name, int v) { c.emplace_back(name, Format("'%d'", v)); };
  text("HO", r.HO), text("KO", r.KO), text("JO", r.JO), text("HA", r.HA), text("ADR", r.ADR);
  text("MMAN", r.MMAN), text("TELNO", r.TELNO), text("WO", r.WO), text("UO", r.UO);
  code("DNFS", r.DNFS), code("CCI", r.CCI), text("MBO", r.MBO), code("HGBZ", r.HGBZ), code("LLQH", r.LLQH);
  text("GDFNote", r.GDFNote), code("DFJS", r.DFJS), text("TSBank", r.TSBank), text("TSBankZH", r.TSBankZH);
  code("BState", r.BState), text("T0", r.T0), text("T1", r.T1);
  // The indexes are kind (0 active, 1 reactive), meter 0 to 2, and 0 for model or 1 for number.
  // BH011 is therefore the number of the second active meter.
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      for (int x = 0; x < 2; ++x) c.emplace_back(Format("BH%d%d%d", k, m, x), "'" + Q(r.BH[k][m][x]) + "'");
  const int n = DlPartCount();
  // The part lists may be shorter than the part count; missing entries are written as an empty
  // text or zero.
  auto part = [](const auto& v, int i) { return i < static_cast<int>(v.size()) ? v[i] : decltype(v[0]){}; };
  for (int i = 0; i < n; ++i) c.emplace_back(Format("DJCL%d", i), "'" + Q(part(r.DJCL, i)) + "'");
  // A number read from an empty (NULL) column is written back empty, so
  // a copied version never carries the reader's stand-in value.
  auto integer = [&](const std::string& name, int v) {
    c.emplace_back(name, v == kVyNullInt ? std::string("NULL") : Format("%d", v));
  };
  auto real = [&](const char* name, double v) {
    c.emplace_back(name, v == kVyNullDouble ? std::string("NULL") : Format("%lf", v));
  };
  integer("BCl", r.BCl);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) integer(Format("DLY%d%d", i, j), r.DLY[i][j]);
  integer("BNUM0", r.BNUM[0]);
  integer("BNUM1", r.BNUM[1]);
  integer("ZB", r.ZB);
  for (int i = 0; i < n; ++i) integer(Format("DLPer%d", i), part(r.DLPer, i));
  for (int i = 0; i < n; ++i) integer(Format("DJJPer%d", i), part(r.DJJPer, i));
  real("LLLevel", r.LLLevel);
  real("GDF", r.GDF);
  real("DYA", r.DYA);
  real("DLRon", r.DLRon);
  return c;
}

}  // namespace

std::string CUserInfoRec::GetInsertSql() const {
  std::string names, values;
  for (const auto& [n, v] : ColumnValues(*this)) {
    names += (names.empty() ? "" : ",") + n;
    values += (values.empty() ? "" : ",") + v;
  }
  return "Insert Into UserInfo(" + names + ") Values(" + values + ")";
}

// Writes every column, state and months included, so the record must be completely filled
// beforehand. The row is found by the old number and BCl because the record may already carry new
// ones.
std::string CUserInfoRec::GetUpdateSql(const std::string& oldHo, int oldBCl) const {
  std::string set;
  for (const auto& [n, v] : ColumnValues(*this)) set += (set.empty() ? "" : ",") + n + "=" + v;
  return "Update UserInfo Set " + set + Format(" Where HO='%s' And BCl=%d ", Q(oldHo).c_str(), oldBCl);
}

// Deletes one unarchived version, or with a negative bcl all unarchived versions of the customer.
// On failure error holds the text to show; archived versions are never matched because both
// conditions require state 0.
bool CUserInfoRec::DeleteUnarchivedVersion(const std::string& ho, int bcl, std::string& error,
                                           vy::sql::Connection* db) {
  error.clear();
  db = Db(db);
  const std::string h = Q(ho);
  const std::string which = bcl >= 0 ? Format("HO='%s' And BCl=%d And BState='0'", h.c_str(), bcl)
                                     : Format("HO='%s' And BState='0'", h.c_str());
  CDlTrans trans(db);
  if (!trans.IsOpen()) {
    error = "数据操作失败！";
    return false;
  }
  // The tests run before the deletion (the customer's own rows left out),
  // so a refusal has deleted nothing, also inside a caller's transaction.
  const int doomed = GetSqlInt(db, "Select Count(*) From UserInfo Where " + which);
  if (doomed == 0) {
    error = Format("此用户(%s)在这之前已被删除或审核档，删除失败！", ho.c_str());
    return false;
  }
  // True when the deletion would leave the customer without any version. With three versions and
  // one of them unarchived, 3 differs from 1 and the tests on other tables are skipped, as the
  // number itself survives.
  const bool last = GetSqlInt(db, Format("Select Count(*) From UserInfo Where HO='%s'", h.c_str())) == doomed;
  if (last) {
    if (GetSqlInt(db, Format("Select Count(*) From UserInfo Where HO<>JO And JO='%s' And HO<>'%s'", h.c_str(),
                             h.c_str())) > 0)
      error = "此户号已被别的用户作为结算号，不能删除！";
    else if (GetSqlInt(db, Format("Select Count(*) From YsBook Where HO='%s' Or JO='%s'", h.c_str(), h.c_str())) > 0)
      error = "此户号已被预收款用户使用，不能删除！";
    else if (GetSqlInt(db, Format("Select Count(*) From UserInfo Where MBO Like '%%%s%%' And HO<>'%s'", h.c_str(),
                                  h.c_str())) > 0)
      error = "此户号已被别的用户作为总表户号，不能删除！";
    else {
      // A remaining balance of either sign blocks the deletion; differences up to 0.001 are taken
      // as rounding.
      const double rest = GetCountedDouble(
          db, Format("sum(%s) From UserRest Where JO='%s'", DlZeroNulls("DfRest").c_str(), h.c_str()));
      if (rest > 0.001 || rest < -0.001) error = Format("此用户还有%.2lf元的上年尾款，不能删除！", rest);
    }
    if (!error.empty()) return false;
  }
  // The count must match the earlier one, otherwise the rows changed in between and nothing is
  // committed. The log deletion has to follow that of the versions: it removes the rows whose BCl
  // no longer exists in UserInfo.
  int count = 0;
  // The log and the password go with the versions, in the same transaction.
  if (!Exec(db, "Delete From UserInfo Where " + which, &count) || count != doomed ||
      (last && !Exec(db, Format("Delete From UserPsd Where HO='%s'", h.c_str()))) ||
      !Exec(db, Format("Delete From TXInfo Where HO='%s' And BCl Not In (Select BCl From UserInfo Where HO='%s')",
                       h.c_str(), h.c_str())) ||
      !trans.Commit()) {
    error = "数据操作失败！";
    return false;
  }
  return true;
}

// The newest version is the one with the highest BCl. The record is reset first, so after a false
// result it holds no values from an earlier load.
bool CUserInfoRec::LoadLatest(const std::string& ho, vy::sql::Connection* db) {
  Reset();
  db = Db(db);
  if (!db) return false;
  CVyDbRd rd(0, 0, 0, db);
  if (!rd.OpenSql(GetSelectSql(rd, db) + "Where HO='" + Q(ho) + "' Order By BCl DESC") || rd.IsEOF()) return false;
  ReadRow(rd);
  return true;
}

// The row takes number and BCl from this record, so it must be called on the very version the
// event belongs to.
bool CUserInfoRec::AddLog(int kind, const std::string& date, const std::string& opno, vy::sql::Connection* db) const {
  return Exec(Db(db), Format("Insert Into TxInfo(BCl,HO,Cl,T,OPNO) Values(%d,'%s','%d','%s','%s')", BCl, Q(HO).c_str(),
                             kind, Q(date).c_str(), Q(opno).c_str()));
}

// The row is searched under the old number, since HO may already be the new one.
bool CUserInfoRec::UpdateLog(const std::string& oldHo, int kind, const std::string& date) const {
  return Exec(Db(nullptr), Format("Update TxInfo Set HO='%s',T='%s' Where BCl=%d And HO='%s' And Cl='%d'",
                                  Q(HO).c_str(), Q(date).c_str(), BCl, Q(oldHo).c_str(), kind));
}

bool CUserInfoRec::GetLogEntry(int kind, std::string& date, std::string& opno) const {
  date.clear(), opno.clear();
  CVyDbRd rd(0, 0, 2, Db(nullptr));
  if (!rd.OpenSql(
          Format("Select T,OPNO From TXInfo Where \t\tBCl=%d And HO='%s' And CL='%d'", BCl, Q(HO).c_str(), kind)) ||
      rd.IsEOF())
    return false;
  date = rd.m_sValues[0], opno = rd.m_sValues[1];
  return true;
}

int CUserInfoRec::LoadLog(const std::string& ho, std::vector<int>& kinds, std::vector<int>& versions,
                          std::vector<std::string>& dates, std::vector<std::string>& opnos) {
  kinds.clear(), versions.clear(), dates.clear(), opnos.clear();
  CVyDbRd rd(2, 0, 2, Db(nullptr));
  if (!rd.OpenSql(Format("Select Cl,BCl,T,OPNO From TXInfo \t\tWhere HO='%s' Order By T,Cl", Q(ho).c_str()))) return 0;
  // The reader keeps integers and texts in separate arrays, each counted from 0. That is why T is
  // m_sValues[0] although it is the third column. The four output lists stay parallel, one entry
  // in each per row.
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    kinds.push_back(rd.m_nValues[0]), versions.push_back(rd.m_nValues[1]);
    dates.push_back(rd.m_sValues[0]), opnos.push_back(rd.m_sValues[1]);
  }
  return static_cast<int>(kinds.size());
}

bool CUserInfoRec::GetQueryPassword(std::string& psd, std::string& date) const {
  psd.clear(), date.clear();
  CVyDbRd rd(0, 0, 2, Db(nullptr));
  if (!rd.OpenSql(Format("Select Psd,T From UserPsd Where HO='%s'", Q(HO).c_str())) || rd.IsEOF()) return false;
  psd = rd.m_sValues[0], date = rd.m_sValues[1];
  return true;
}

// Appends to the list without clearing it, and the result is the size of the whole list, so
// entries already present are counted too.
int CUserInfoRec::GetBookCustomersByState(const std::string& prefix, std::vector<std::string>& list, int state) {
  CVyDbRd rd(0, 0, 1, Db(nullptr));
  if (rd.OpenSql(
          Format("Select HO From UserInfo Where KO Like '%s%%' And BState='%d' Order By KO", Q(prefix).c_str(), state)))
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) list.push_back(rd.m_sValues[0]);
  return static_cast<int>(list.size());
}

std::string CUserInfoRec::GetNextCustomerNumber(vy::sql::Connection* db) {
  const int next = GetCountedInt(Db(db), "Cast(Max(HO) As INT) From UserInfo") + 1;
  // The number is padded with blanks to the set width and the blanks then become zeros: width 6
  // and a highest number of 41 give "000042". A longer number is not cut.
  std::string s = Format("%*d", DlIntParam(6), next);
  for (char& c : s)
    if (c == ' ') c = '0';
  return s;
}

std::string CUserInfoRec::GetNextCardNumber(const std::string& book, vy::sql::Connection* db) {
  db = Db(db);
  // SubString counts from 1, so the page begins one place after the two lengths. With lengths 2
  // and 3 and width 3 it occupies places 6 to 8.
  const int from = DlIntParam(4) + DlIntParam(7) + 1, width = DlIntParam(8);
  const int page =
      GetCountedInt(db, Format("Cast(SubString(Max(KO),%d,%d) As INT) From UserInfo\t\tWhere KO Like '%s%%'", from,
                               width, Q(book).c_str()));
  std::string code;
  // The usual case is the page after the highest one. FormatCode returns false when it does not
  // fit the width, and only then is a gap searched.
  if (FormatCode(page + 1, code, width, true)) return book + code;
  // The highest page is the last that fits: the smallest free one, none
  // when the book is full (never a number cut to the width, which is taken).
  std::vector<bool> used(static_cast<size_t>(page) + 2, false);
  CVyDbRd rd(1, 0, 0, db);
  if (rd.OpenSql(Format("Select Distinct Cast(SubString(KO,%d,%d) As INT) From UserInfo Where KO Like '%s%%'", from,
                        width, Q(book).c_str())))
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext())
      if (rd.m_nValues[0] >= 0 && rd.m_nValues[0] <= page) used[rd.m_nValues[0]] = true;
  // The search begins at 1, so page 0 is not handed out even if it is free.
  for (int p = 1; p <= page; ++p)
    if (!used[p] && FormatCode(p, code, width, true)) return book + code;
  return std::string();
}

// Checks the metering fields and also tidies them: values that the chosen mode does not use are
// cleared in the record. It stops at the first error, so tidying may be partial after a false
// result.
bool CUserInfoRec::ValidateMetering(std::string& error) {
  error.clear();
  if (LLQH < 0 || LLQH > 4) {
    error = "未选择力率电费考核方式！";
    return false;
  }
  // Modes 0 and 3 need no figure of their own, so a leftover one is dropped. The others require at
  // least 0.001.
  if (LLQH == 0 || LLQH == 3) {
    LLLevel = 0;
  } else if (LLLevel < 0.001) {
    error = LLQH == 1 ? "力率档次值不合适！" : LLQH == 2 ? "力率的固定调整率不合适！" : "力率的固定调整价不合适！";
    return false;
  }
  for (int t = 0; t < 2; ++t) {
    // Transformer ratios are checked only where HGBZ says one is fitted; the rest may hold
    // anything.
    const bool fitted = t == 0 ? HGBZ % 2 == 1 : HGBZ / 2 == 1;
    if (!fitted) continue;
    for (int s = 0; s < 2; ++s)
      if (DLY[t][s] < 1) {
        const char* kind = t == 0 ? "流" : "压";
        error = Format("%s互感器的%d次电%s值不合适！", kind, s + 1, kind);
        return false;
      }
  }
  for (int k = 0; k < 2; ++k) {
    const char* kind = k == 0 ? "有" : "无";
    // Reactive meters are required only in mode 1. In the other modes their count, models and
    // numbers are emptied.
    if (k == 1 && LLQH != 1) {
      BNUM[1] = 0;
      for (auto& m : BH[1])
        for (auto& s : m) s.clear();
      break;
    }
    if (BNUM[k] < 1 || BNUM[k] > 3) {
      error = Format("未选择%s功电能表数目！", kind);
      return false;
    }
    // Slots beyond the chosen count are emptied, so reducing three meters to one leaves no old
    // numbers to be stored.
    for (int m = BNUM[k]; m < 3; ++m) BH[k][m][0].clear(), BH[k][m][1].clear();
    for (int m = 0; m < BNUM[k]; ++m) {
      if (BH[k][m][0].empty()) {
        error = Format("未选择%s功电能表型号！", kind);
        return false;
      }
      if (BH[k][m][1].empty()) {
        error = Format("未录入第%d只%s功电能表的表号！", m + 1, kind);
        return false;
      }
    }
  }
  return true;
}

bool CUserInfoRec::ValidateTariffSplit(std::string& error) {
  error.clear();
  const int n = DlPartCount();
  // The lists are only ever lengthened, so the loops can index all n parts.
  DJCL.resize(std::max<size_t>(DJCL.size(), n)), DLPer.resize(std::max<size_t>(DLPer.size(), n));
  DJJPer.resize(std::max<size_t>(DJJPer.size(), n));
  for (int i = 0; i < n; ++i) {
    // A part without a class, or any part of a meter at level 4 or above, is emptied completely,
    // so it adds nothing to the sum.
    if (DJCL[i].empty() || DLPer[i] < 0 || CCI >= 4) {
      DJCL[i].clear(), DLPer[i] = 0, DJJPer[i] = 0;
    } else if (DLPer[i] > 100) {
      error = Format("第%d项电价计费电量超过100％！", i + 1);
      return false;
    }
    if (DJJPer[i] < 0) DJJPer[i] = 0;
    if (DJJPer[i] > 100) {
      error = Format("第%d项代征资金计费电量超过100％！", i + 1);
      return false;
    }
  }
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    // Emptied parts are left out of the comparison, since several of them may exist side by side.
    for (int j = 0; j < i && !DJCL[i].empty(); ++j)
      if (DJCL[j] == DJCL[i]) {
        error = Format("第%d项电价类别重复！", i + 1);
        return false;
      }
    sum += DLPer[i];
  }
  // Shares of 60 and 40 pass, 60 and 30 do not. Above level 3 the sum is necessarily 0 and is
  // accepted.
  if ((n >= 1 && sum == 100) || CCI > 3) return true;
  error = "电量未被100％的划分！";
  return false;
}

// Expects the versions oldest first. Each broken rule r sets bit r, so rules 2 and 4 together give
// 20; 0 means a consistent chain, which an empty one also is.
unsigned CUserInfoRec::BrokenChainRules(const std::vector<CUserInfoRec>& v, const std::string& firstCharge) {
  unsigned broken = 0;
  auto rule = [&](int r) { broken |= 1u << r; };
  const size_t n = v.size();
  int lastArchived = -1;
  for (size_t i = 0; i < n; ++i) {
    const CUserInfoRec& x = v[i];
    const bool archived = x.BState != 0;
    // An unarchived version may only be the newest.
    if (!archived && i + 1 != n) rule(1);
    // Months and archiving go together: an unarchived version has neither month, an archived one
    // must have a start.
    if (!archived && (!x.T0.empty() || !x.T1.empty())) rule(2);
    if (archived && x.T0.empty()) rule(2);
    // Versions in use or with power cut are open-ended. Superseded and closed ones need a last
    // month not before their start.
    if ((x.BState == 1 || x.BState == 8) && !x.T1.empty()) rule(3);
    if ((x.BState == 6 || x.BState == 7) && (x.T1.empty() || x.T0 > x.T1)) rule(3);
    // Consecutive versions must adjoin: if one ends with 202405, the next has to start with
    // 202406.
    if (archived && i > 0 && (v[i - 1].T1.empty() || x.T0 != NextMonth(v[i - 1].T1))) rule(4);
    // An archived version followed by another archived one must be superseded. The newest archived
    // one is tested after the loop and must be in use, closed or cut.
    if (archived && i + 1 < n && v[i + 1].BState != 0 && x.BState != 6) rule(5);
    if (archived) lastArchived = static_cast<int>(i);
  }
  if (lastArchived >= 0) {
    const int s = v[lastArchived].BState;
    if (s != 1 && s != 7 && s != 8) rule(5);
  }
  // The first version may not start after the first charge, or that charge would belong to no
  // version. An empty firstCharge skips the rule.
  if (n > 0 && v[0].BState != 0 && !v[0].T0.empty() && !firstCharge.empty() && v[0].T0 > firstCharge) rule(6);
  return broken;
}
