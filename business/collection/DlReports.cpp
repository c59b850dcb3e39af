// The read-only queries of the statistics reports over the charge records:
// the search of records with their customer versions, the arrears, the
// daily collections and the line loss of the check meters.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "business/model/DlDfRec.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"

using vy::Format;

namespace {

std::string Q(const std::string& s) { return SqlQuote(s); }

// A version valid in month mt (six digits).
bool ValidIn(const CUserInfoRec& u, const std::string& mt) { return u.T0 <= mt && (u.T1.empty() || mt <= u.T1); }

CUserInfoRec BlankVersion(const std::string& ho) {
  CUserInfoRec u;
  u.Reset();
  u.HO = ho;
  return u;
}

// The condition of the collection mode "book.mode.bank": each part a prefix
// of KO, DFJS and TSBank; the bank counts only for bank collection (mode 2)
// or when no mode is given. Empty when no part is given.
std::string CollectionModeCondition(const std::string& value) {
  const std::string v = RemoveChars(value, " \n\t\r\n");
  const std::string parts[3] = {GetField(v, 0, '.', '\0'), GetField(v, 1, '.', '\0'), GetField(v, 2, '.', '\0')};
  static const char* const kColumns[3] = {"KO", "DFJS", "TSBank"};
  std::string c;
  for (int i = 0; i < 3; ++i) {
    if (parts[i].empty()) continue;
    if (i == 2 && !parts[1].empty() && parts[1] != "2") continue;
    c += std::string(" And ") + kColumns[i] + " Like '" + Q(parts[i]) + "%'";
  }
  return c.empty() ? c : "(" + c.substr(5) + ")";
}

// The card books asked, to tell which of them a card number lies in (a
// book is a prefix of the number).
class BookPrefixes {
 public:
  explicit BookPrefixes(const std::vector<std::string>& books) {
    for (size_t i = 0; i < books.size(); ++i) sorted_.push_back({books[i], i});
    std::sort(sorted_.begin(), sorted_.end());
    for (const auto& b : sorted_) lengths_.push_back(b.first.size());
    std::sort(lengths_.begin(), lengths_.end());
    lengths_.erase(std::unique(lengths_.begin(), lengths_.end()), lengths_.end());
  }
  // Calls f with the position of every book the number lies in.
  template <class F>
  void ForEach(std::string_view ko, F f) const {
    for (size_t n : lengths_) {
      if (n > ko.size()) break;
      const std::string_view head = ko.substr(0, n);
      auto it = std::lower_bound(sorted_.begin(), sorted_.end(), head,
                                 [](const std::pair<std::string, size_t>& b, std::string_view h) { return b.first < h; });
      for (; it != sorted_.end() && it->first == head; ++it) f(it->second);
    }
  }
  bool Any(std::string_view ko) const {
    bool any = false;
    ForEach(ko, [&](size_t) { any = true; });
    return any;
  }

 private:
  std::vector<std::pair<std::string, size_t>> sorted_;  // book, position asked
  std::vector<size_t> lengths_;
};

// Orders positions by the customer number standing there.
struct NumberLess {
  const std::vector<std::string>& numbers;
  bool operator()(size_t a, const std::string& ho) const { return numbers[a] < ho; }
  bool operator()(const std::string& ho, size_t a) const { return ho < numbers[a]; }
};

// A band limit as a number: a text that is no plain number is no limit.
double Limit(const std::string& text) { return StrToDouble(TrimCharSet(text, " \t")); }

}  // namespace

int CDlDfRec::BuildSearchCondition(int kind, const std::string& value, const std::string& month, bool checkMeters,
                                   std::vector<CUserInfoRec>& users, std::vector<CDlDfRec>& records) {
  users.clear();
  records.clear();
  CVyDatabase* db = DlSessionDb();
  if (!db) return 0;
  const int y = DlSessionYear();
  const std::string v = Q(value), m = Q(month);
  std::string recWhere, verWhere;
  if (month.empty()) {
    recWhere = Format("Where HO='%s' Order By MT", v.c_str());
    verWhere = Format("Where HO='%s' Order By T0", v.c_str());
  } else if (kind >= 0 && kind <= 4) {
    static const char* const kColumns[] = {"HO", "JO", "KO", "WO", "UO"};
    const char* c = kColumns[kind];
    recWhere = Format("Where %s Like '%s%%' And MT='%d%s' \t\t\tOrder By %s", c, v.c_str(), y, m.c_str(), c);
    verWhere = Format("Where %s Like '%s%%' And T0<='%d%s' And (T1>='%d%s' Or T1='') \t\t\tAnd BState<>'0' Order By %s",
                      c, v.c_str(), y, m.c_str(), y, m.c_str(), c);
  } else if (kind >= 5 && kind <= 11) {
    const std::string cond = kind == 11 ? CollectionModeCondition(value) : DlCustomerCondition(kind, value);
    if (cond.empty()) return 0;
    const std::string sub = Format("Select HO From UserInfo Where %s And T0<='%d%s' And (T1>='%d%s' Or T1='')",
                                   cond.c_str(), y, m.c_str(), y, m.c_str());
    recWhere = Format("Where HO In (%s) And MT='%d%s' Order By HO", sub.c_str(), y, m.c_str());
    verWhere = Format("Where %s And T0<='%d%s' And (T1>='%d%s' Or T1='') And BState<>'0' \t\t\tOrder By HO",
                      cond.c_str(), y, m.c_str(), y, m.c_str());
  } else {
    return 0;
  }

  {
    CVyDbRd rd(0, 0, 0, db);
    if (!rd.OpenSql(GetSelectSql(rd, db) + recWhere)) return 0;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      ReadRow(rd);
      records.push_back(*this);
    }
  }
  if (records.empty()) return 0;
  std::vector<CUserInfoRec> versions;
  {
    CUserInfoRec u;
    u.Reset();
    CVyDbRd rd(0, 0, 0, db);
    if (!rd.OpenSql(CUserInfoRec::GetSelectSql(rd, db) + verWhere)) return 0;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      u.ReadRow(rd);
      versions.push_back(u);
    }
  }
  if (versions.empty()) return 0;

  // Each record gets its own customer's version: two customers that share
  // the searched value may come in different orders from the two tables.
  users.reserve(records.size());
  if (month.empty()) {
    for (const CDlDfRec& r : records) {
      auto it = std::find_if(versions.begin(), versions.end(),
                             [&](const CUserInfoRec& u) { return u.HO == r.HO && ValidIn(u, r.MT); });
      users.push_back(it != versions.end() ? *it : BlankVersion(r.HO));
    }
  } else {
    std::unordered_map<std::string, size_t> first;
    for (size_t i = 0; i < versions.size(); ++i) first.emplace(versions[i].HO, i);
    for (const CDlDfRec& r : records) {
      auto it = first.find(r.HO);
      users.push_back(it != first.end() ? versions[it->second] : BlankVersion(r.HO));
    }
  }

  size_t kept = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    if ((records[i].CCI > 3) != checkMeters) continue;
    if (kept != i) {
      records[kept] = records[i];
      users[kept] = users[i];
    }
    ++kept;
  }
  records.resize(kept);
  users.resize(kept);
  return static_cast<int>(kept);
}

int CDlDfRec::BuildArrearsQuery(bool upToMonth, const std::string& month, const std::vector<std::string>& books,
                                bool noBand, const std::string band[2], std::vector<CUserInfoRec>& users,
                                std::vector<int>& counts, std::vector<double>& amounts, vy::sql::Connection* db) {
  users.clear();
  counts.clear();
  amounts.clear();
  if (!db) db = DlSessionDb();
  if (!db) return 0;
  // Amounts are whole cents, so their sums are too but for the noise of
  // binary fractions: half a cent decides, so a record that nets to zero
  // (0.10 + 0.20 - 0.30) owes nothing and a sum on a band limit counts as
  // on it. The limits enter the statement as numbers only.
  const std::string owed = DlZeroNulls("DLDF+LLDF+JBDF+DJDF+DYDL+QTDF+YE-BC1-BC2");
  const char* const expr = owed.c_str();
  std::string having;
  const double lo = Limit(band[0]), hi = Limit(band[1]);
  if (!noBand && (lo > 0 || hi > 0)) {
    if (lo < 0.001)
      having = Format(" Having sum(%s)<%.3f ", expr, hi - 0.005);
    else if (hi < 0.001)
      having = Format(" Having sum(%s)>=%.3f ", expr, lo - 0.005);
    else
      having = Format(" Having sum(%s)>=%.3f And sum(%s)<%.3f ", expr, lo - 0.005, expr, hi - 0.005);
  }
  const BookPrefixes prefixes(books);
  std::vector<std::string> numbers;
  if (books.size() == 1) {
    CVyDbRd rd(1, 1, 1, db);
    if (!rd.OpenSql(Format("Select Count(*),Round(sum(%s),2),HO From DLDF Where KO Like '%s%%' And OPNO2='' \t\t\tAnd "
                           "MT%s='%s' And %s>0.005 Group By HO%s",
                           expr, Q(books[0]).c_str(), upToMonth ? "<" : "", Q(month).c_str(), expr, having.c_str())))
      return 0;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      counts.push_back(rd.m_nValues[0]);
      amounts.push_back(rd.m_dValues[0]);
      numbers.push_back(rd.m_sValues[0]);
    }
  } else if (!books.empty()) {
    // Many books: one pass over the records grouped by customer and book,
    // then per book in the order asked, as a statement per book would
    // give them, with the band applied to each customer's sum in the book.
    std::string prefix = books[0];
    for (const std::string& b : books) {
      size_t n = 0;
      while (n < prefix.size() && n < b.size() && prefix[n] == b[n]) ++n;
      prefix.resize(n);
    }
    struct Group {
      std::string ho, ko;
      int count;
      double sum;
    };
    // The books' common prefix narrows the scan through the card-number
    // index only when it leaves most of the file out; otherwise the plain
    // grouped scan is cheaper. The groups are matched to the books below
    // either way, so the rows are the same.
    // (A prefix with pattern characters stays, as it may match less; an
    // empty book would take records without KO, which Like leaves out.)
    std::string range = Format("KO Like '%s%%' And ", Q(prefix).c_str());
    if (prefix.find_first_of("%_[") == std::string::npos) {
      if (prefix.empty())
        range = std::find(books.begin(), books.end(), std::string()) != books.end() ? "KO Is Not Null And " : "";
      else if (2 * GetSqlInt(db, "Select Count(*) From UserInfo Where " + range + "1=1") >=
               GetSqlInt(db, "Select Count(*) From UserInfo"))
        range.clear();
    }
    std::vector<Group> groups;
    {
      CVyDbRd rd(1, 1, 2, db);
      if (!rd.OpenSql(Format("Select Count(*),sum(%s),HO,KO From DLDF Where %sOPNO2='' And MT%s='%s' "
                             "And %s>0.005 Group By HO,KO Order By HO",
                             expr, range.c_str(), upToMonth ? "<" : "", Q(month).c_str(), expr)))
        return 0;
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext())
        groups.push_back({rd.m_sValues[0], rd.m_sValues[1], rd.m_nValues[0], rd.m_dValues[0]});
    }
    auto inBand = [&](double sum) {
      if (having.empty()) return true;
      if (lo < 0.001) return sum < hi - 0.005;
      if (hi < 0.001) return sum >= lo - 0.005;
      return sum >= lo - 0.005 && sum < hi - 0.005;
    };
    // The groups of each book asked, in the order of the rows: a group
    // goes to every book that is a prefix of its KO.
    std::vector<std::vector<size_t>> ofBook(books.size());
    for (size_t k = 0; k < groups.size(); ++k)
      prefixes.ForEach(groups[k].ko, [&](size_t b) { ofBook[b].push_back(k); });
    for (size_t b = 0; b < books.size(); ++b) {
      const size_t start = numbers.size();
      for (size_t k : ofBook[b]) {
        const Group& g = groups[k];
        if (numbers.size() > start && numbers.back() == g.ho) {
          counts.back() += g.count;
          amounts.back() += g.sum;
        } else {
          numbers.push_back(g.ho);
          counts.push_back(g.count);
          amounts.push_back(g.sum);
        }
      }
      size_t kept = start;
      for (size_t i = start; i < numbers.size(); ++i) {
        if (!inBand(amounts[i])) continue;
        numbers[kept] = numbers[i], counts[kept] = counts[i], amounts[kept] = std::round(amounts[i] * 100) / 100;
        ++kept;
      }
      numbers.resize(kept), counts.resize(kept), amounts.resize(kept);
    }
  }
  users.resize(numbers.size());
  for (size_t i = 0; i < numbers.size(); ++i) {
    users[i].Reset();
    users[i].HO = numbers[i];
  }
  if (numbers.empty()) return 0;
  // The versions of the customers found, by number rather than per card
  // book: a few statements on the customer-number index however many books
  // were asked. A version counts only when it lies in one of the books.
  // Positions by number (a customer may stand in several books).
  std::vector<size_t> byNumber(numbers.size());
  for (size_t i = 0; i < byNumber.size(); ++i) byNumber[i] = i;
  std::stable_sort(byNumber.begin(), byNumber.end(), [&](size_t a, size_t b) { return numbers[a] < numbers[b]; });
  std::vector<std::string> unique;
  unique.reserve(numbers.size());
  for (size_t i : byNumber)
    if (unique.empty() || unique.back() != numbers[i]) unique.push_back(numbers[i]);
  const std::string m = Q(month);
  for (const std::string& list : DlInLists(unique)) {
    CVyDbRd rd(0, 0, 0, db);
    if (!rd.OpenSql(CUserInfoRec::GetSelectSql(rd, db) +
                    Format("Where HO In (%s) And T0<='%s' And (T1>='%s' Or T1='') And BState<>'0'", list.c_str(),
                           m.c_str(), m.c_str())))
      continue;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      // HO and KO are the first two texts of the customer select.
      const std::string& ho = rd.m_sValues[0];
      auto range = std::equal_range(byNumber.begin(), byNumber.end(), ho, NumberLess{numbers});
      if (range.first == range.second || !prefixes.Any(rd.m_sValues[1])) continue;
      CUserInfoRec& first = users[*range.first];
      first.ReadRow(rd);
      for (auto it = range.first + 1; it != range.second; ++it) users[*it] = first;
    }
  }
  return static_cast<int>(numbers.size());
}

int CDlDfRec::LoadDailyCollections(const std::string& first, const std::string& last, const std::string& collector,
                                   const std::string& reviewer, int mode, const std::string& bank,
                                   std::vector<std::string>& days, std::vector<std::array<int, 4>>& counts,
                                   std::vector<std::array<double, 5>>& amounts) {
  days.clear();
  counts.clear();
  amounts.clear();
  CVyDatabase* db = DlSessionDb();
  if (!db) return 0;
  std::string sql =
      "Select sum(case when IsNull(bc1,0)=0 then 0 else 1 end),sum(case when IsNull(zn,0)=0 then 0 else 1 end),"
      "sum(case when IsNull(bc2,0)=0 then 0 else 1 end),sum(IsNull(bc1,0)),sum(IsNull(Zn,0)),sum(IsNull(bc2,0)),T2 "
      "From DlDf tf ";
  sql += first == last ? Format("Where T2='%s'", Q(first).c_str())
                       : Format("Where T2>='%s' And T2<='%s'", Q(first).c_str(), Q(last).c_str());
  if (!collector.empty()) sql += Format(" And OPNO2='%s'", Q(collector).c_str());
  if (!reviewer.empty()) sql += Format(" And OPNO4='%s'", Q(reviewer).c_str());
  if (mode >= 0 && mode <= 3) {
    sql += Format(
        " And HO In (Select HO From UserInfo Where HO=tf.HO And BState<>'0' And \t\t\ttf.MT>=T0 And (tf.MT<=T1 Or "
        "T1='') And "
        "DFJS='%d'",
        mode);
    if (mode == 2 && !bank.empty()) sql += Format(" And TSBank='%s'", Q(bank).c_str());
    sql += ")";
  }
  sql += " Group By T2 Order By T2";
  {
    CVyDbRd rd(3, 3, 1, db);
    if (rd.OpenSql(sql))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
        const std::string& t2 = rd.m_sValues[0];
        days.push_back(t2.size() > 4 ? t2.substr(4) : std::string());
        counts.push_back({rd.m_nValues[0], rd.m_nValues[1], rd.m_nValues[2], 0});
        amounts.push_back({rd.m_dValues[0], rd.m_dValues[1], rd.m_dValues[2], 0, 0});
      }
  }

  auto monthDay = [](const std::string& date) { return date.size() >= 8 ? date.substr(4, 4) : date; };
  std::string pre = "Select Count(*),sum(f*my),T From YSBook Where MT='' And ";
  pre += first == last ? Format("T='%s'", Q(monthDay(first)).c_str())
                       : Format("T>='%s' And T<='%s'", Q(monthDay(first)).c_str(), Q(monthDay(last)).c_str());
  if (!collector.empty()) pre += Format(" And OPNO0='%s'", Q(collector).c_str());
  if (!reviewer.empty()) pre += Format(" And OPNO1='%s'", Q(reviewer).c_str());
  pre += " Group By T Order By T";
  {
    CVyDbRd rd(1, 1, 1, db);
    if (rd.OpenSql(pre))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
        const std::string& t = rd.m_sValues[0];
        const size_t i = std::lower_bound(days.begin(), days.end(), t) - days.begin();
        if (i == days.size() || days[i] != t) {
          days.insert(days.begin() + i, t);
          counts.insert(counts.begin() + i, {0, 0, 0, 0});
          amounts.insert(amounts.begin() + i, {0, 0, 0, 0, 0});
        }
        counts[i][3] = rd.m_nValues[0];
        amounts[i][3] = rd.m_dValues[0];
      }
  }

  for (auto& a : amounts) a[4] = a[0] + a[1] + a[2];
  // The month shows only on the first day of each month.
  for (size_t i = days.size(); i-- > 1;)
    if (days[i].size() >= 2 && days[i].compare(0, 2, days[i - 1], 0, 2) == 0) days[i].replace(0, 2, "  ");
  return static_cast<int>(days.size());
}

int CDlDfRec::LoadLineLossRows(const std::string& month, std::vector<std::string> texts[4], std::vector<int> values[5],
                               std::vector<double>& rates) {
  for (int i = 0; i < 4; ++i) texts[i].clear();
  for (int i = 0; i < 5; ++i) values[i].clear();
  rates.clear();
  CVyDatabase* db = DlSessionDb();
  if (!db) return 0;
  const std::string mt = Q(Format("%d%s", DlSessionYear(), month.c_str()));
  const std::string valid = Format("T0<='%s' And (T1>='%s' Or T1='')", mt.c_str(), mt.c_str());
  {
    CVyDbRd rd(0, 0, 4, db);
    if (!rd.OpenSql("Select HO,HA,ADR,WO From UserInfo Where CCI>='4' And BState>'0' And " + valid + " Order By HO"))
      return 0;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext())
      for (int i = 0; i < 4; ++i) texts[i].push_back(rd.m_sValues[i]);
  }
  const size_t n = texts[0].size();
  for (int i = 0; i < 5; ++i) values[i].assign(n, 0);
  rates.assign(n, 0);
  std::vector<char> kind(n, 0);
  {
    CVyDbRd rd(1, 0, 2, db);
    if (!rd.OpenSql(Format("Select BJDL0,HO,CCI From DLDF Where CCI>='4' And MT='%s'", mt.c_str()))) {
      for (int i = 0; i < 4; ++i) texts[i].clear();
      for (int i = 0; i < 5; ++i) values[i].clear();
      rates.clear();
      return 0;
    }
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      auto it = std::find(texts[0].begin(), texts[0].end(), rd.m_sValues[0]);
      if (it == texts[0].end()) continue;
      const size_t k = it - texts[0].begin();
      values[0][k] = DlZeroIfNull(rd.m_nValues[0]);
      if (!rd.m_sValues[1].empty()) kind[k] = rd.m_sValues[1][0];
    }
  }
  size_t kept = 0;
  for (size_t k = 0; k < n; ++k) {
    if (!kind[k]) continue;
    for (int i = 0; i < 4; ++i) texts[i][kept] = texts[i][k];
    values[0][kept] = values[0][k];
    kind[kept++] = kind[k];
  }
  for (int i = 0; i < 4; ++i) texts[i].resize(kept);
  for (int i = 0; i < 5; ++i) values[i].resize(kept);
  rates.resize(kept);

  // The customers and their records of the month are read once, grouped,
  // and matched to every check meter here (by parent meter, or by the node
  // prefix that "Like 'node%'" tests): a few statements instead of two per
  // check meter over the month's records.
  struct Sums {
    int count = 0;
    double energy = 0;
  };
  std::unordered_map<std::string, int> versionsByParent;
  std::vector<std::pair<std::string, int>> versionsByNode;
  {
    std::unordered_map<std::string, int> byNode;
    CVyDbRd rd(1, 0, 2, db);
    if (rd.OpenSql("Select Count(*),MBO,WO From UserInfo Where (CCI='0' Or CCI='2') And BState>'0' And " + valid +
                   " Group By MBO,WO"))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
        versionsByParent[rd.m_sValues[0]] += rd.m_nValues[0];
        byNode[rd.m_sValues[1]] += rd.m_nValues[0];
      }
    versionsByNode.assign(byNode.begin(), byNode.end());
  }
  // A record counts under every parent meter of its customer's versions
  // valid in the month (once per parent meter).
  std::unordered_map<std::string, std::vector<std::string>> parentsOf;
  {
    CVyDbRd rd(0, 0, 2, db);
    if (rd.OpenSql("Select Distinct HO,MBO From UserInfo Where " + valid))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) parentsOf[rd.m_sValues[0]].push_back(rd.m_sValues[1]);
  }
  std::unordered_map<std::string, Sums> recordsByParent;
  std::vector<std::pair<std::string, Sums>> recordsByNode;
  {
    std::unordered_map<std::string, Sums> byNode;
    CVyDbRd rd(1, 1, 2, db);
    if (rd.OpenSql(Format("Select Count(*),sum(IsNull(BJDL0,0)),HO,WO From DLDF Where (CCI='0' Or CCI='2') And MT='%s' "
                          "Group By HO,WO",
                          mt.c_str())))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
        Sums& n = byNode[rd.m_sValues[1]];
        n.count += rd.m_nValues[0], n.energy += rd.m_dValues[0];
        auto it = parentsOf.find(rd.m_sValues[0]);
        if (it == parentsOf.end()) continue;
        std::vector<std::string> seen;
        for (const std::string& parent : it->second) {
          if (std::find(seen.begin(), seen.end(), parent) != seen.end()) continue;
          seen.push_back(parent);
          Sums& p = recordsByParent[parent];
          p.count += rd.m_nValues[0], p.energy += rd.m_dValues[0];
        }
      }
    recordsByNode.assign(byNode.begin(), byNode.end());
  }
  for (size_t k = 0; k < kept; ++k) {
    const std::string& ho = texts[0][k];
    const std::string& wo = texts[3][k];
    Sums records;
    if (kind[k] == '4') {
      if (auto it = versionsByParent.find(ho); it != versionsByParent.end()) values[1][k] = it->second;
      if (auto it = recordsByParent.find(ho); it != recordsByParent.end()) records = it->second;
    } else {
      for (const auto& [node, count] : versionsByNode)
        if (node.compare(0, wo.size(), wo) == 0) values[1][k] += count;
      for (const auto& [node, sums] : recordsByNode)
        if (node.compare(0, wo.size(), wo) == 0) records.count += sums.count, records.energy += sums.energy;
    }
    if (records.count > 0) {
      values[2][k] = records.count;
      values[3][k] = static_cast<int>(std::llround(records.energy));
    }
    values[4][k] = values[0][k] - values[3][k];
    rates[k] = values[0][k] > 0 ? values[4][k] * 100.0 / values[0][k] : 0;
  }
  return static_cast<int>(kept);
}
