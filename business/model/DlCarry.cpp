#include "business/model/DlCarry.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <utility>

#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

namespace {

std::vector<std::string> Column(vy::sql::Connection* db, const std::string& sql) {
  std::vector<std::string> out;
  CVyDbRd rd(0, 0, 1, db);
  if (!rd.OpenSql(sql)) return out;
  for (; !rd.IsEOF(); rd.MoveNext()) out.push_back(TrimCharSet(rd.m_sValues[0], " "));
  return out;
}

// Copies the source rows that pass the condition (alias S) and have no row
// with equal keys in the target. Unlike CopyMissingRows it runs on the
// target connection, so that every copy of a carry-forward belongs to the
// target's one transaction. A table missing on either side copies nothing.
class CMissingRows {
 public:
  CMissingRows(vy::sql::Connection* source, vy::sql::Connection* target)
      : m_source(source), m_target(target), m_prefix(source->GetDatabaseName() + ".dbo.") {}
  const std::string& Prefix() const { return m_prefix; }
  // With a join (", #Table C"), the columns are those of S and the rows
  // come in the order given ("Order By ...").
  bool Copy(const std::string& table, const std::string& cond, const std::vector<std::string>& keys,
            const std::string& join = std::string(), const std::string& order = std::string()) {
    const std::vector<std::string>& names = Columns(table);
    if (names.empty()) return true;
    std::string cols, from;
    for (const std::string& n : names) {
      cols += (cols.empty() ? "" : ",") + n;
      from += (from.empty() ? "" : ",") + (join.empty() ? n : "S." + n);
    }
    std::string sql = vy::Format("Insert Into %s(%s) Select %s From %s%s S%s ", table.c_str(), cols.c_str(),
                                 from.c_str(), m_prefix.c_str(), table.c_str(), join.c_str());
    if (IsEmptyWhileLocked(table, names[0])) return ExecSqlOn(m_target, sql + cond + order);
    sql += cond.empty() ? "Where " : cond + " And ";
    sql += vy::Format("0=(Select Count(*) From %s N Where ", table.c_str());
    for (size_t i = 0; i < keys.size(); ++i) {
      // A key given as "Rtrim(col)" is compared through the function, so
      // that the look-up goes through the index of the first key.
      const bool byFirst = keys[i].rfind("Rtrim(", 0) == 0;
      const std::string k = byFirst ? keys[i].substr(6, keys[i].size() - 7) : keys[i];
      sql += vy::Format(byFirst ? "%sS.%s=Rtrim(N.%s)" : "%sS.%s=N.%s", i ? " And " : "", k.c_str(), k.c_str());
    }
    return ExecSqlOn(m_target, sql + ")" + order);
  }
  // Whether the table is on both sides and the target's has no rows yet.
  bool OnBothAndEmpty(const std::string& table) {
    const std::vector<std::string>& names = Columns(table);
    return !names.empty() && IsEmptyWhileLocked(table, names[0]);
  }
  // A target table without rows inside the target's transaction, which
  // holds the year file's write lock: no other workstation can add any
  // before the commit, so every source row is missing (a source's equal
  // keys are copied either way) and the key test can be left out.
  bool IsEmptyWhileLocked(const std::string& table, const std::string& column) {
    if (!m_target->InTransaction()) return false;
    CVyDbRd rd(0, 0, 1, m_target);
    return rd.OpenSql(vy::Format("Select Top 1 %s From %s", column.c_str(), table.c_str())) && rd.IsEOF();
  }

 private:
  // The source's column names of a table on both sides, else none.
  const std::vector<std::string>& Columns(const std::string& table) {
    auto found = m_columns.find(table);
    if (found == m_columns.end()) {
      std::vector<std::string> names;
      if (TableExists(m_source, table) && TableExists(m_target, table)) GetColumnNames(m_source, table, names);
      found = m_columns.emplace(table, names).first;
    }
    return found->second;
  }

  vy::sql::Connection* m_source;
  vy::sql::Connection* m_target;
  std::string m_prefix;
  std::map<std::string, std::vector<std::string>> m_columns;
};

// A card-book number as a prefix of KO ("KO Like 'book%'": codes are digit
// texts, compared without regard to ASCII case).
bool StartsWithCode(const std::string& ko, const std::string& book) {
  if (ko.size() < book.size()) return false;
  for (size_t i = 0; i < book.size(); ++i)
    if (std::tolower((unsigned char)ko[i]) != std::tolower((unsigned char)book[i])) return false;
  return true;
}

// The customers to carry, in the order the card books reach them (a
// customer under several books goes with the first), numbered Sq in a
// temporary table of the target: each table is then copied by one
// statement that joins it, its rows by customer in that order.
constexpr const char* kCarried = "#DlCarryHo";
constexpr size_t kNumbersPerStatement = 500;

class CCarriedList {
 public:
  explicit CCarriedList(vy::sql::Connection* target) : m_target(target) {}
  ~CCarriedList() {
    // Inside the target's transaction a rollback removes it as well.
    if (!m_made) return;
    try {
      m_target->ExecuteSQL(std::string("Drop Table ") + kCarried);
    } catch (const vy::sql::SqlError&) {
    }
  }
  bool Make(const std::vector<std::string>& numbers) {
    // Numbered by the identity in the order written; the embedded engine
    // keeps such a key as the row's own, so the list is walked without a
    // second index.
    if (!ExecSqlOn(m_target, std::string("Create Table ") + kCarried + "(Sq INT Identity Primary Key,HO Char(8))"))
      return false;
    m_made = true;
    std::string values;
    for (size_t i = 0; i < numbers.size(); ++i) {
      values += vy::Format("%s('%s')", values.empty() ? "" : ",", SqlQuote(numbers[i]).c_str());
      if ((i + 1) % kNumbersPerStatement == 0 || i + 1 == numbers.size()) {
        if (!ExecSqlOn(m_target, std::string("Insert Into ") + kCarried + "(HO) Values" + values)) return false;
        values.clear();
      }
    }
    return true;
  }

 private:
  vy::sql::Connection* m_target;
  bool m_made = false;
};

bool CarryCustomerRows(CMissingRows& copy, const std::string& set) {
  const std::string& s = copy.Prefix();
  const std::string join = std::string(", ") + kCarried + " C";
  const std::string in = "Where S.HO=C.HO";
  // Within a customer the rows keep the order of the source's HO index.
  const std::string order = " Order By C.Sq";
  // The source's unsettled charges of ordinary customers; a version holding
  // one of their months is still needed.
  const std::string open = vy::Format("From %sDlDf D Where D.OPNO2='' And D.CCI<'4'", s.c_str());
  auto needed = [&](const char* u) {
    return vy::Format(
        "(%s.BState='1' Or (%s.BState In ('8','0') And %s.BCl=(Select Max(BCl) From %sUserInfo V Where V.HO=%s.HO))"
        " Or (%s.T1<>'' And 0<(Select Count(*) %s And D.HO=%s.HO And D.MT>=%s.T0 And D.MT<=%s.T1)))",
        u, u, u, s.c_str(), u, u, open.c_str(), u, u, u);
  };
  // DlDf is looked up by customer (the month compared through Rtrim): its
  // month index would visit every customer's record of the month. The
  // parts of the open charges look their customer and month up in one set
  // (the padded CHARs joined, letters folded as the collation folds them)
  // rather than each customer's every month. BJDL has no index by
  // customer: its rows by customer and month.
  // Into an empty DlDf the rows just copied are the open charges of the
  // carried customers: their parts look them up there, not in the whole
  // source year.
  const std::string opened = copy.OnBothAndEmpty("DlDf") ? "From DlDf D" : open;
  return copy.Copy("BJDL", in + vy::Format(" And Left(S.MT,4)>'%s'", SqlQuote(set).c_str()), {"HO", "MT"}, join,
                   order + ",S.MT") &&
         copy.Copy("DlDf", in + " And S.OPNO2='' And S.CCI<'4'", {"HO", "Rtrim(MT)"}, join, order) &&
         copy.Copy("DlDfPer", in + " And Upper(S.HO+S.MT) In (Select Upper(D.HO+D.MT) " + opened + ")", {"HO", "MT"},
                   join, order) &&
         copy.Copy("UserInfo", in + " And " + needed("S"), {"BCl", "HO"}, join, order) &&
         copy.Copy("TXInfo",
                   in + vy::Format(" And 0<(Select Count(*) From %sUserInfo U Where U.HO=S.HO And U.BCl=S.BCl And "
                                   "U.BState='0' And %s)",
                                   s.c_str(), needed("U").c_str()),
                   {"BCl", "HO"}, join, order);
}

bool CarryCustomers(vy::sql::Connection* source, vy::sql::Connection* target,
                    const std::function<void(const std::string&)>& status) {
  // The account-set number of the source name ("dld" + set + year).
  const std::string srcName = source->GetDatabaseName();
  const std::string set = srcName.size() >= 7 ? srcName.substr(3, 4) : std::string();
  CVyDbRd rd(0, 0, 2, source);
  if (!rd.OpenSql("Select HO,KO From UserInfo")) return false;
  std::vector<std::pair<std::string, std::string>> customers;
  for (; !rd.IsEOF(); rd.MoveNext())
    customers.emplace_back(TrimCharSet(rd.m_sValues[1], " "), TrimCharSet(rd.m_sValues[0], " "));
  std::vector<std::string> order;
  std::set<std::string> listed;
  for (const std::string& book : Column(source, "Select distinct KNO From KBook")) {
    if (status) status(book);
    std::set<std::string> numbers;
    for (const auto& [ko, ho] : customers)
      if (StartsWithCode(ko, book)) numbers.insert(ho);
    for (const std::string& h : numbers)
      if (listed.insert(h).second) order.push_back(h);
  }
  if (order.empty()) return true;
  CCarriedList list(target);
  CMissingRows copy(source, target);
  return list.Make(order) && CarryCustomerRows(copy, set);
}

}  // namespace

void DlGetTableGroups(std::vector<int>& ids, std::vector<std::string>& names, std::vector<std::string>& tables) {
  ids.push_back(1);
  names.push_back("用户信息");
  tables.push_back("UserInfo");
}

void CDlDfRec::CarryForwardCustomers(vy::sql::Connection* source, vy::sql::Connection* target,
                                     const std::function<void(const std::string&)>& status) {
  CarryCustomers(source, target, status);
}

bool CDlDfRec::CarryForwardBalances(vy::sql::Connection* source, vy::sql::Connection* target) {
  std::vector<std::string> order;
  std::map<std::string, double> totals;
  // A settled number whose charges are all paid adds nothing: its group
  // is not read (its total stays below 0.001 when it has no remainder).
  // Only a number with a charge of its own that leaves a remainder can sum
  // to one: the groups are read for those numbers alone.
  const std::string rest = DlZeroNulls("JBDF+DLDF+LLDF+DJDF+DYDL+QTDF-BC1-BC2");
  const std::string settled = "sum(" + rest + ")";
  for (const std::string& sql : {"Select sum(" + DlZeroNulls("DfRest") + "),JO From UserRest Group By JO",
                                 "Select " + settled + ",JO From DlDf Where T2<>'' And JO In (Select JO From DlDf Where T2<>'' And " +
                                     rest + "<>0) Group By JO Having " + settled + "<>0"}) {
    CVyDbRd rd(0, 0, 2, source);
    if (!rd.OpenSql(sql)) return false;
    for (; !rd.IsEOF(); rd.MoveNext()) {
      const std::string jo = TrimCharSet(rd.m_sValues[1], " ");
      if (!totals.count(jo)) order.push_back(jo);
      totals[jo] += StrToDouble(rd.m_sValues[0]);
    }
  }
  // A repeated run finds the rows of the first one.
  const std::vector<std::string> have = Column(target, "Select distinct JO From UserRest");
  const std::set<std::string> present(have.begin(), have.end());
  CDlTrans trans(target);
  if (!trans.IsOpen()) return false;
  try {
    vy::sql::BulkInsert ins(*target, "UserRest", {"JO", "DfRest"});
    for (const std::string& jo : order) {
      if (totals[jo] < 0.001 || present.count(jo)) continue;
      ins.SetText(0, jo);
      ins.SetText(1, vy::Format("%.2lf", totals[jo]));
      ins.Add();
    }
    ins.Flush();
  } catch (const vy::sql::SqlError& e) {
    ShowDlError(e.what());
    return false;
  }
  return trans.Commit();
}

namespace {

// The opening prepayment entries of the new year: per settlement number the
// balance MY x sign(F) (F x MY would count a use twice), reviewed, with
// serials -1, -2, ... of day 0101, so the day's own entries start at 1.
// Only numbers without an opening entry get one, so a rerun adds nothing.
bool CarryOpeningEntries(vy::sql::Connection* source, vy::sql::Connection* target) {
  std::vector<std::pair<std::string, double>> sums;
  {
    CVyDbRd rd(0, 0, 2, source);
    if (!rd.OpenSql("Select sum(MY*sign(F)),JO From YsBook Group By JO Order By JO")) return false;
    for (; !rd.IsEOF(); rd.MoveNext())
      sums.emplace_back(TrimCharSet(rd.m_sValues[1], " "), RoundTo(StrToDouble(rd.m_sValues[0]), 2));
  }
  const std::vector<std::string> have = Column(target, "Select distinct JO From YsBook Where T='0101' And Rn<0");
  const std::set<std::string> present(have.begin(), have.end());
  int rn = std::min(0, GetCountedInt(target, "min(Rn) From YsBook Where T='0101'"));
  const std::string op = DlOperatorNo();
  try {
    vy::sql::BulkInsert ins(*target, "YsBook", {"JO", "T", "FPO", "HO", "MT", "Rn", "F", "MY", "OPNO0", "OPNO1"});
    for (const auto& [jo, sum] : sums) {
      if (present.count(jo)) continue;
      const std::string texts[] = {jo,
                                   "0101",
                                   "",
                                   "",
                                   "",
                                   vy::Format("%d", --rn),
                                   vy::Format("%d", sum > 0.001 ? 1 : sum < -0.001 ? -1 : 0),
                                   vy::Format("%.2lf", sum < 0 ? -sum : sum),
                                   op,
                                   op};
      for (int i = 0; i < 10; ++i) ins.SetText(i, texts[i]);
      ins.Add();
    }
    ins.Flush();
  } catch (const vy::sql::SqlError& e) {
    ShowDlError(e.what());
    return false;
  }
  return true;
}

bool CarryInto(vy::sql::Connection* source, vy::sql::Connection* target,
               const std::function<void(const std::string&)>& status) {
  CMissingRows copy(source, target);
  static const char* const kCodes[][2] = {{"Dlco", "KNO"},  {"Depart", "KNO"},    {"UserClass", "KNO"},
                                          {"KBook", "KNO"}, {"glBank", "KNO"},    {"ElPriceCl", "KNO"},
                                          {"LLiDir", "Dci"}, {"Byq", "KNO"},      {"Dnb", "KNO"}};
  for (const auto& c : kCodes)
    if (!copy.Copy(c[0], "", {c[1]})) return false;
  if (!CarryCustomers(source, target, status) || !CDlDfRec::CarryForwardBalances(source, target)) return false;
  if (!CarryOpeningEntries(source, target) ||
      !copy.Copy("UserPsd", "", {"HO"}))
    return false;
  const std::string first = GetCountedString(target, "min(MT) From Dldf");
  // LLiPercent holds several rates per direction, Bh1 several bands per
  // class: their rows are told apart by these keys.
  static const std::vector<std::string> kSheetKeys[] = {
      {"T", "KNO"}, {"T", "Dci", "LLi"}, {"T", "KNO"}, {"T", "RN", "RL"}, {"T", "RL"}, {"T", "KNO"}};
  static const char* const kSheets[] = {"Elnet", "LLiPercent", "ElPrice", "Bh1", "Bh2", "DnbDl"};
  for (int cl = 0; cl <= 5; ++cl) {
    const std::string start = GetCountedString(
        source, vy::Format("Max(T) from DirSheet Where Cl='%d' %s", cl,
                           first.empty() ? "" : vy::Format("And t<='%s'", SqlQuote(first).c_str()).c_str()));
    const std::string s = SqlQuote(start);
    if (!copy.Copy(kSheets[cl], vy::Format("Where S.t>='%s'", s.c_str()), kSheetKeys[cl]) ||
        !copy.Copy("DirSheet", vy::Format("Where S.Cl='%d' And S.t>='%s'", cl, s.c_str()), {"Cl", "T"}))
      return false;
  }
  return true;
}

}  // namespace

bool DlCarryForward(int kind, const std::string& item, vy::sql::Connection* source, vy::sql::Connection* target,
                    const std::function<void(const std::string&)>& status) {
  if (kind * 100 + StrToInt(item) != 1) return false;
  std::string found = GetCountedString(source, "Rtrim(Max(HO))+','+Max(MT) From DLDF Where OPNO1=''");
  if (!found.empty()) {
    ShowDlError(vy::Format("用户%s月的电量电费单尚未计费，不能结转！", found.c_str()));
    return false;
  }
  found = GetCountedString(source, "Max(MT) From YsBook Where OPNO1=''");
  if (!found.empty()) {
    ShowDlError(vy::Format("%s日的预收款业务尚有未复核，不能结转！", found.c_str()));
    return false;
  }
  // One transaction of the target: a killed or failed run leaves the new
  // year file as it was, and a second workstation carrying forward at the
  // same time waits, then finds every row there and adds nothing.
  CDlTrans trans(target);
  if (!trans.IsOpen() || !CarryInto(source, target, status) || !trans.Commit()) {
    trans.Rollback();
    ShowDlWriteFailed();
    return false;
  }
  return true;
}
