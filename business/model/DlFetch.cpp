/*
 * Answers one dl(...) call of a report formula with a single aggregate query and hands its number
 * back as text. DlCallFunction evaluates and checks the arguments, then decides between the detail
 * tables of a year file and the dlrpt tables of a summary database. It offers the item and period
 * to the count builder and then to the sum builder of that mode. A builder writes *tail only when
 * it returns true, so a refusal leaves the way open for the next. The database prefix and the code
 * conditions are added to the finished tail, not by the builders.
 */
#include "business/model/DlFetch.h"

#include <cctype>
#include <memory>
#include <vector>

#include "business/model/DlParams.h"
#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "shell/formulas/CaculateChild.h"

namespace {

// The item's expression when GetStatItems lists it in that form.
bool FindItemExpr(int item, bool noMeter, bool perClass, std::string* expr) {
  // The three lists run in parallel: the index of the matching number picks the expression. When
  // the item is not listed, *expr stays untouched.
  std::vector<std::string> names, exprs;
  std::vector<int> numbers;
  CDlParams::GetStatItems(noMeter, perClass, names, numbers, exprs);
  for (size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] == item) {
      *expr = exprs[i];
      return true;
    }
  return false;
}

bool StartsWithDlh(const std::string& name) {
  return name.size() >= 3 && std::tolower((unsigned char)name[0]) == 'd' &&
         std::tolower((unsigned char)name[1]) == 'l' && std::tolower((unsigned char)name[2]) == 'h';
}

// The prefix of the database the eighth argument names: a year file, or
// in summary mode an existing database called "dlh...". Anything else is
// refused so a formula never reads an arbitrary database or the wrong one.
bool DlDbPrefix(std::string* name, bool summary, vy::sql::Connection* db) {
  *name = TrimCharSet(*name, " \t\r\n");
  if (!summary) return MakeDbPrefix(name, db);
  // The name goes into the statement unquoted, so it is limited to letters, digits and underscores
  // before the server is asked about it. "dlh01" leaves here as "dlh01.dbo.", ready to stand
  // before a table name.
  for (char c : *name)
    if (!std::isalnum((unsigned char)c) && c != '_') return false;
  if (!db || DatabaseExists(db, *name) < 1) return false;
  *name += ".dbo.";
  return true;
}

}  // namespace

// Only the first letter of period counts: 'M' takes the month form, and anything else, even an
// empty text, the year form.
bool DlBuildCountQuery(int item, const std::string& period, const std::string& m, std::string* tail) {
  const std::string y = m.substr(0, 4);
  const bool month = !period.empty() && period[0] == 'M';
  std::string cond;
  switch (item) {
    // Counts the rows whose span T0 to T1 touches the period, an empty T1 being open-ended. With m
    // "202603", a row from 202512 to 202602 misses the month form but counts in the year form,
    // which compares only "2026".
    case 1:
      cond = month ? vy::Format("T0<='%s' And (T1>='%s' Or T1='')", m.c_str(), m.c_str())
                   : vy::Format("Left(T0,4)<='%s' And (Left(T1,4)>='%s' Or T1='')", y.c_str(), y.c_str());
      break;
    case 10:
      cond = month ? vy::Format("T0='%s' And BCl=0", m.c_str())
                   : vy::Format("T0<='%s' And Left(T0,4)='%s' And BCl=0", m.c_str(), y.c_str());
      break;
    case 11:
      // Over the year to date, as item 10 (the month's condition repeated
      // would count the month only).
      cond = month ? vy::Format("T0='%s' And BCl>0", m.c_str())
                   : vy::Format("T0<='%s' And Left(T0,4)='%s' And BCl>0", m.c_str(), y.c_str());
      break;
    default:
      return false;
  }
  *tail = "Count(*) From UserInfo Where CCI<'4' And " + cond;
  return true;
}

// The first letter of period limits MT and the second limits T2, independently; a letter without a
// case adds no condition. "YM" with 202603 sums MT 202601 to 202603 where T2 begins with 202603.
bool DlBuildSumQuery(int item, const std::string& period, const std::string& m, bool perClass, std::string* tail) {
  std::string expr;
  if (period.size() != 2 || item < 20 || !FindItemExpr(item, false, perClass, &expr)) return false;
  const std::string y = m.substr(0, 4);
  std::string cond = "Where CCI<'4'";
  switch (period[0]) {
    case 'M': cond += vy::Format(" And MT='%s'", m.c_str()); break;
    case 'Y': cond += vy::Format(" And MT<='%s' And Left(MT,4)='%s'", m.c_str(), y.c_str()); break;
    case 'L': cond += vy::Format(" And Left(MT,4)<'%s'", y.c_str()); break;
    default: break;
  }
  switch (period[1]) {
    case 'M': cond += vy::Format(" And Left(T2,6)='%s'", m.c_str()); break;
    case 'm': cond += vy::Format(" And Left(T2,6)<>'%s'", m.c_str()); break;
    case 'Y': cond += vy::Format(" And Left(T2,6)<='%s' And Left(T2,4)='%s'", m.c_str(), y.c_str()); break;
    // An empty T2 sorts before any month, so the comparison alone would drop it; it has to be
    // named.
    case 'y': cond += vy::Format(" And (Left(T2,6)>'%s' Or T2='')", m.c_str()); break;
    default: break;
  }
  // A NULL column (a row another tool wrote) sums as 0 instead of
  // dropping its row out of the item.
  *tail = vy::Format("sum(%s) From %s %s", DlZeroNulls(expr).c_str(), perClass ? "DlDfPer" : "DlDf", cond.c_str());
  return true;
}

bool DlBuildSummaryCountQuery(int item, const std::string& period, const std::string& m, int table,
                              std::string* tail) {
  std::string expr;
  // The expression is looked up only to learn whether the item exists in this form. The pre-summed
  // column is named by the item's number, so item 10 of table 2 reads v10 of dlrpt2.
  if (period.size() != 1 || item < 1 || item > 19 || !FindItemExpr(item, true, false, &expr)) return false;
  *tail = vy::Format("Sum(v%d) From dlrpt%d Where MT%s='%s'", item, table, period == "Y" ? "<" : "", m.c_str());
  return true;
}

bool DlBuildSummarySumQuery(int item, const std::string& period, const std::string& m, int table, bool perClass,
                            std::string* tail) {
  std::string expr;
  if (period.size() != 2 || item < 20 || !FindItemExpr(item, true, perClass, &expr)) return false;
  const std::string y = m.substr(0, 4);
  // Unlike the detail query there is no fixed first condition, so the parts are collected and
  // "Where" goes before whichever comes first.
  std::vector<std::string> conds;
  switch (period[0]) {
    case 'M': conds.push_back(vy::Format("MT='%s'", m.c_str())); break;
    case 'Y': conds.push_back(vy::Format("MT<='%s' And Left(MT,4)='%s'", m.c_str(), y.c_str())); break;
    case 'L': conds.push_back(vy::Format("Left(MT,4)<'%s'", y.c_str())); break;
    default: break;
  }
  switch (period[1]) {
    case 'M': conds.push_back(vy::Format("T2='%s'", m.c_str())); break;
    case 'm': conds.push_back(vy::Format("T2<>'%s'", m.c_str())); break;
    case 'Y': conds.push_back(vy::Format("T2<='%s' And Left(T2,4)='%s'", m.c_str(), y.c_str())); break;
    case 'y': conds.push_back(vy::Format("(T2>'%s' Or T2='')", m.c_str())); break;
    default: break;
  }
  std::string where;
  for (size_t i = 0; i < conds.size(); ++i) where += (i == 0 ? "Where " : " And ") + conds[i];
  *tail = vy::Format("Sum(v%d) From dlrpt%d %s", item, table, where.c_str());
  return true;
}

int DlCallFunction(CCaculate* eval, std::string_view name, std::string_view args, std::string* value, int* type) {
  if (name != "dl") return 0;
  // The database and the code conditions come from the child class, so an evaluator of another
  // type cannot serve the call.
  auto* child = dynamic_cast<CCaculateChild*>(eval);
  if (!child) {
    eval->m_nErrorCode = -7;
    return -1;
  }
  if (!eval->CheckArgRange(args, 2, 8)) return -1;
  std::string a[8];
  for (int i = 0; i < 8; ++i) {
    a[i] = TrimCharSet(CCaculate::GetArg(args, i), " \n\t\r\n");
    if (a[i].empty()) {
      if (i == 7) a[i] = "#z";
      if (i == 6) a[i] = "#y";
      if (i < 2) return -1;
    }
    // Period, item, month and database are formulas themselves and are evaluated one by one. The
    // four code arguments between them stay raw text, because BuildCodeCondition reads their
    // notation.
    if (i == 0 || i == 1 || i == 6 || i == 7) {
      std::unique_ptr<CCaculate> nested = eval->NewNested();
      std::string v;
      int t = 4;
      if (!eval->EvalOn(*nested, a[i], &v, &t)) return -1;
      a[i] = TrimCharSet(v, " \n\t\r\n");
    }
  }
  const bool summary = StartsWithDlh(a[7]);
  std::string prefix = a[7];
  if (!DlDbPrefix(&prefix, summary, child->m_pDB)) {
    child->m_nErrorCode = CCaculateChild::kErrOpenDb;
    return -1;
  }
  if (a[6].empty() || !IsAllDigits(a[6])) return -1;
  // Month 3 in session year 2026 gives 3 + 202600, the text "202603" that the builders compare
  // with.
  const std::string m = vy::Format("%d", StrToInt(a[6]) + 100 * DlSessionYear());
  const int item = StrToInt(a[1]);
  static const char* const kColumns[] = {"KO", "UO", "WO", "DJCL"};
  std::string cond;
  int table = 0;
  for (int i = 0; i < 4; ++i) {
    std::string codes = a[2 + i];
    if (codes.empty()) continue;
    std::string c;
    if (!child->BuildCodeCondition(&codes, summary ? "KNO" : kColumns[i], "")) return -1;
    cond += " And " + codes;
    // Each summary table has a single code column, KNO, so the first filled code argument decides
    // the table by its position: a trade code without a card book reads dlrpt1.
    if (summary) {
      table = i;
      break;
    }
  }
  const bool perClass = !a[5].empty();
  std::string tail;
  // The two builders of a mode accept separate item ranges, counts below 20 and sums from 20, so
  // at most one of them can answer.
  bool built = summary ? (DlBuildSummaryCountQuery(item, a[0], m, table, &tail) ||
                          DlBuildSummarySumQuery(item, a[0], m, table, perClass, &tail))
                       : (DlBuildCountQuery(item, a[0], m, &tail) || DlBuildSumQuery(item, a[0], m, perClass, &tail));
  if (!built) return -1;
  // Every table the tail reads sits in the named database.
  for (const char* t : {"From UserInfo", "From DlDfPer ", "From DlDf ", "From dlrpt"}) {
    // The offset 5 skips "From ", turning "From dlrpt1" into "From dlh01.dbo.dlrpt1". The blank
    // after DlDf keeps that pattern from matching DlDfPer. The code conditions are appended
    // afterwards, so their text is not searched.
    const size_t at = tail.find(t);
    if (at != std::string::npos) {
      tail.insert(at + 5, prefix);
      break;
    }
  }
  tail += cond;
  if (item < 70)
    *value = IntToStr(GetCountedInt(child->m_pDB, tail), 0, 0, 0);
  else
    *value = NumToStr(GetCountedDouble(child->m_pDB, tail), 0, 0, 6);
  *value = StrReplace(*value, ",", "");
  // The formatting leaves zero blank; a count without rows is the text 0.
  if (value->empty()) *value = "0";
  *type = 4;
  return 1;
}
