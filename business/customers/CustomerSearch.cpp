// The searches of customer versions by a kind and a value, and the check
// for customers whose chain of versions is broken.
#include <unordered_map>

#include "business/customers/CustomerBase.h"
#include "business/customers/CustomerRegister.h"
#include "business/model/DlRecBase.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

using vy::Format;
using namespace vy::cu;

namespace {

// An operator's condition is one parenthesised term of the WHERE clause: no
// statement end, no comment, and its brackets matched outside literals.
bool IsPlainCondition(const std::string& c) {
  // depth counts the brackets open outside literals; quote holds the character that ends the
  // current literal or bracketed name.
  int depth = 0;
  char quote = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const char ch = c[i];
    if (quote) {
      if (ch == quote) {
        // A doubled quote is one character of the literal, so both are passed over and the literal
        // goes on.
        if (quote != ']' && i + 1 < c.size() && c[i + 1] == quote)
          ++i;
        else
          quote = 0;
      }
      continue;
    }
    const char next = i + 1 < c.size() ? c[i + 1] : 0;
    if (ch == ';' || (ch == '-' && next == '-') || (ch == '/' && next == '*') || (ch == '*' && next == '/'))
      return false;
    if (ch == '\'' || ch == '"') quote = ch;
    if (ch == '[') quote = ']';
    if (ch == '(') ++depth;
    // Equal counts are not enough: "a) Or (b" would close the bracket that Condition puts around
    // the text, so it fails at the first ")".
    if (ch == ')' && --depth < 0) return false;
  }
  // A literal left open would swallow the closing bracket and whatever follows it in the
  // statement.
  return quote == 0 && depth == 0;
}

// The condition of a search kind 0 to 13; empty when there is none.
std::string Condition(int kind, const std::string& value) {
  const std::string v = Q(value);
  static const char* const kLike[] = {"HO", "JO", "KO", "WO", "UO"};
  // The kind is the index into kLike and the value a prefix: kind 2 with 01 gives KO Like '01%'.
  if (kind >= 0 && kind <= 4) return Format("%s Like '%s%%'", kLike[kind], v.c_str());
  switch (kind) {
    case 5:
      return Format("charindex('%s',%s)>0", v.c_str(), "HA");
    case 6:
      return Format("charindex('%s',%s)>0", v.c_str(), "ADR");
    case 7:
      return Format("%s Like '%s%%'", "TELNO", v.c_str());
    case 8:
      return Format("MBO Like '%%%s%%'", v.c_str());
    case 9:
    // The last digit of the column name is kind - 9, so kind 9 compares BH000, BH010, BH020,
    // BH100, BH110 and BH120. The outer brackets keep the Or terms together when an And filter is
    // appended.
    case 10: {
      std::string s;
      for (int k = 0; k < 2; ++k)
        for (int m = 0; m < 3; ++m) s += (s.empty() ? "" : " Or ") + Format("BH%d%d%d='%s'", k, m, kind - 9, v.c_str());
      return "(" + s + ")";
    }
    case 11: {
      // The value is up to three prefixes separated by dots: 01.2.5 asks for KO, DFJS and TSBank
      // starting with 01, 2 and 5. An empty part adds no term.
      const std::string t = RemoveChars(value, " \t\r\n");
      const std::string book = GetField(t, 0, '.', 0), mode = GetField(t, 1, '.', 0), bank = GetField(t, 2, '.', 0);
      std::string s;
      if (!book.empty()) s += " And KO Like '" + Q(book) + "%'";
      if (!mode.empty()) s += " And DFJS Like '" + Q(mode) + "%'";
      // The third part counts only when the second is empty or exactly 2; in 01.1.5 it is ignored.
      if (!bank.empty() && (mode.empty() || mode == "2")) s += " And TSBank Like '" + Q(bank) + "%'";
      // Drops the five characters of the leading " And ".
      return s.empty() ? s : "(" + s.substr(5) + ")";
    }
    case 12: {
      std::string s;
      // The column is sought inside the value, the reverse of kinds 5 and 6, so one value such as
      // 12;3 can name several codes. One term is made per price part.
      for (int i = 0; i < DlPartCount(); ++i) s += Format(" Or CHARINDEX(DJCL%d,'%s')>0", i, v.c_str());
      return "(" + (s.empty() ? s : s.substr(4)) + ")";
    }
    case 13:
      // The text goes in as typed, and the brackets make an Or inside it bind before the month
      // filter that may follow.
      return "(" + value + ")";
  }
  return std::string();
}

// The statement over UserInfo of a search; empty (after the message) for
// an operator's condition that is more than a condition.
std::string SearchSql(CVyDbRd& rd, int kind, const std::string& value, const std::string& tail) {
  // The complete statement is built first because the read-only test for kind 13 judges it as a
  // whole, tail included. Callers take an empty result as nothing to run.
  const std::string sql = CUserInfoRec::GetSelectSql(rd) + "Where " + Condition(kind, value) + tail;
  if (kind == 13 && (!IsPlainCondition(value) || !vy::sql::IsReadOnlyStatement(sql))) {
    ShowRefusal("SQL条件语句不合适！");
    return std::string();
  }
  return sql;
}

// A negative state means no filter, while 0 is a real filter for unarchived versions. The trailing
// blank separates it from the Order By that follows.
std::string StateFilter(int state) { return state >= 0 ? Format("And BState='%d' ", state) : std::string(); }

}  // namespace

bool IsAcceptableSearchCondition(const std::string& condition) {
  if (!IsPlainCondition(condition)) return false;
  // The reader only serves to build the select list; the statement is examined here, not run.
  CVyDbRd rd(0, 0, 0, Db(nullptr));
  return vy::sql::IsReadOnlyStatement(CUserInfoRec::GetSelectSql(rd) + "Where " + Condition(13, condition));
}

int CUserInfoRec::FindCustomers(int kind, const std::string& value, int state, std::vector<std::string>& hos,
                                std::vector<int>& versions) {
  hos.clear(), versions.clear();
  // Kind 14 has no Where condition and goes its own way before any statement is built.
  if (kind == 14) return FindAbnormalCustomers(hos, versions);
  if (kind < 0 || kind > 14) return 0;
  CVyDbRd rd(0, 0, 0, Db(nullptr));
  const std::string sql =
      SearchSql(rd, kind, value, " " + (kind == 13 ? std::string() : StateFilter(state)) + "Order By HO,BCl");
  if (sql.empty() || !rd.OpenSql(sql)) return 0;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    // Each row is read into this object, which therefore holds the last version found when the
    // search ends.
    ReadRow(rd);
    hos.push_back(HO), versions.push_back(BCl);
  }
  return static_cast<int>(hos.size());
}

int FindCustomerVersions(int kind, const std::string& value, int state, std::vector<std::string>& hos,
                         std::vector<int>& versions) {
  hos.clear(), versions.clear();
  if (kind == 14) {
    // The check for broken chains reads rows into the object it is called on, so a scratch record
    // takes them.
    CUserInfoRec r;
    r.Reset();
    return r.FindAbnormalCustomers(hos, versions);
  }
  if (kind < 0 || kind > 14) return 0;
  // The same condition as FindCustomers, reading the two columns only.
  if (kind == 13 && !IsAcceptableSearchCondition(value)) {
    ShowRefusal("SQL条件语句不合适！");
    return 0;
  }
  // One integer and one text column are announced, matching BCl and HO in the select below; the
  // counts and that list must change together.
  CVyDbRd rd(1, 0, 1, Db(nullptr));
  const std::string sql = "Select BCl,HO From UserInfo Where " + Condition(kind, value) + " " +
                          (kind == 13 ? std::string() : StateFilter(state)) + "Order By HO,BCl";
  if (!rd.OpenSql(sql)) return 0;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) hos.push_back(rd.m_sValues[0]), versions.push_back(rd.m_nValues[0]);
  return static_cast<int>(hos.size());
}

// Finds the versions in force in a month by comparing year-month texts: one from 202301 to 202306
// is found for 202306 but not for 202307. An empty T1 means still running, and a version with both
// dates empty passes too.
int CUserInfoRec::FindCustomersForMonth(const std::string& month, int kind, const std::string& value, int state,
                                        std::vector<CUserInfoRec>& out) {
  out.clear();
  if (kind < 0 || kind > 13) return 0;
  const std::string m = Q(month);
  CVyDbRd rd(0, 0, 0, Db(nullptr));
  // The state filter holds for every kind but the operator's condition.
  const std::string sql = SearchSql(rd, kind, value,
                                    Format(" And T0<='%s' And (T1>='%s' Or T1='') ", m.c_str(), m.c_str()) +
                                        (kind == 13 ? std::string() : StateFilter(state)) + "Order By KO");
  if (sql.empty() || !rd.OpenSql(sql)) return 0;
  // Rows go through a local record and are copied out, so this object keeps its contents, unlike
  // in FindCustomers.
  CUserInfoRec rec;
  rec.Reset();
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    rec.ReadRow(rd);
    out.push_back(rec);
  }
  return static_cast<int>(out.size());
}

int CUserInfoRec::FindAbnormalCustomers(std::vector<std::string>& hos, std::vector<int>& versions) {
  hos.clear(), versions.clear();
  CVyDatabase* db = DlSessionDb();
  CVyDatabase other;
  if (!db || !OpenDatabase(db->GetDatabaseName(), other)) return 0;
  // The first charge month of every customer, read at once on the second
  // connection rather than once per customer.
  std::unordered_map<std::string, std::string> first;
  {
    // The block ends this reader before the main pass starts. If its query fails the map stays
    // empty, and the chains are then checked without a first charge month.
    CVyDbRd rd(0, 0, 2, &other);
    if (rd.OpenSql("Select HO,Min(MT) From DlDf Group By HO"))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) first.emplace(rd.m_sValues[0], rd.m_sValues[1]);
  }
  // The rules the search reports; the repair also enforces the others.
  const unsigned reported = (1u << 2) | (1u << 3) | (1u << 4) | (1u << 6);
  std::vector<CUserInfoRec> chain;
  // Judges the versions gathered for one customer and empties the chain for the next; the empty
  // case arises when no row was read.
  auto check = [&]() {
    if (chain.empty()) return;
    std::string charge;
    // A charge month is looked up only if the first version is archived and has a start month to
    // compare with.
    if (chain[0].BState != 0 && !chain[0].T0.empty()) {
      auto it = first.find(chain[0].HO);
      if (it != first.end()) charge = it->second;
    }
    // The result is a set of bits, one per rule, of which the mask keeps the reported ones. A
    // single hit lists every version of the customer, not just the one at fault.
    if (BrokenChainRules(chain, charge) & reported)
      for (const auto& x : chain) hos.push_back(x.HO), versions.push_back(x.BCl);
    chain.clear();
  };
  CVyDbRd rd(0, 0, 0, db);
  // The order is essential: a customer's rows must be adjacent for the change of HO to mark the
  // end of a chain, and BCl puts its versions in sequence.
  if (rd.OpenSql(GetSelectSql(rd, db) + "Order By HO,BCl"))
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      ReadRow(rd);
      // The finished chain is judged before the new customer's first version is added.
      if (!chain.empty() && chain[0].HO != HO) check();
      chain.push_back(*this);
    }
  // No further row follows the last customer, so its chain is judged here.
  check();
  other.Close();
  return static_cast<int>(hos.size());
}
