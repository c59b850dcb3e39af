#include "business/statistics/UploadSummary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <unordered_map>

#include "business/billing/Billing.h"
#include "business/model/DlModules.h"
#include "business/model/DlParams.h"
#include "business/model/DlRecBase.h"
#include "business/model/DlSchema.h"
#include "common/AppAccess.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "common/VyUtil.h"
#include "platform/sqlserver/Functions.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"
#include "shell/admin/VyMDBBak.h"

using vy::Format;

namespace {

UploadPathDialog& PathDialog() {
  static UploadPathDialog dialog;
  return dialog;
}

std::string Q(const std::string& s) { return SqlQuote(s); }

std::string Key(const CDlrptRow& r) { return r.KO + '\x01' + r.KNO + '\x01' + r.MT + '\x01' + r.T2; }

std::string StoredPath() {
  vy::localdb::Database* local = GetLocalDb();
  if (!local) return std::string();
  try {
    CVyCsTab cs(local);
    return cs.GetValue(VyCs::kLastFiles, VyCs::kUploadFileCsN);
  } catch (...) {
    return std::string();
  }
}

void RememberPath(const std::string& path) {
  vy::localdb::Database* local = GetLocalDb();
  if (!local) return;
  try {
    CVyCsTab cs(local), row;
    row.SetRow(VyCs::kLastFiles, VyCs::kUploadFileCsN, VyCs::kUploadFileName, path);
    cs.Replace(row, local);
  } catch (...) {
  }
}

}  // namespace

void SetUploadPathDialog(UploadPathDialog dialog) { PathDialog() = std::move(dialog); }

// --- CDlrptRow -----------------------------------------------------------------

int CDlrptRow::FindItem(const std::vector<int>& items, int item) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == item) return int(i);
  return -1;
}

bool CDlrptRow::Reset(const std::vector<int>& items) {
  KO.clear(), KNO.clear(), MT.clear(), T2.clear();
  const int money = FindItem(items, 70);
  if (money < 0) return false;
  m_nValues.assign(size_t(money), 0);
  m_dValues.assign(items.size() - size_t(money), 0.0);
  return true;
}

void CDlrptRow::AddTo(CDlrptList& list) const {
  const auto [it, added] = list.m_at.emplace(Key(*this), list.rows.size());
  if (added) {
    list.rows.push_back(*this);
    return;
  }
  CDlrptRow& r = list.rows[it->second];
  for (size_t i = 0; i < r.m_nValues.size() && i < m_nValues.size(); ++i) r.m_nValues[i] += m_nValues[i];
  for (size_t i = 0; i < r.m_dValues.size() && i < m_dValues.size(); ++i)
    r.m_dValues[i] = RoundTo(r.m_dValues[i] + m_dValues[i], 2);
}

// --- The statistics tables ---------------------------------------------------------

std::string CUploadSummary::GroupExpression(int table) {
  switch (table) {
    case 0: return Format("Left(KO,%d)", DlIntParam(4));
    case 1: return "UO";
    case 2: return "WO";
    default: return "DJCL";
  }
}

void CUploadSummary::GetItems(int table, std::vector<int>& numbers, std::vector<std::string>& exprs) {
  std::vector<std::string> names;
  CDlParams::GetStatItems(true, table == 3, names, numbers, exprs);
}

std::string CUploadSummary::Groups(int table) {
  return GroupExpression(table) + "," + Format("Left(KO,%d)", DlIntParam(4));
}

int CUploadSummary::LatestMonth(CVyDatabase& year) {
  const std::string latest =
      GetCountedString(&year, Format("Max(MT) From DLDF Where Left(MT,4)='%d'", DlSessionYear()));
  return latest.size() >= 6 ? std::min(StrToInt(latest.substr(4, 2)), 12) : 0;
}

std::vector<std::string> CUploadSummary::CountStatements(int table, int lastMonth) {
  std::vector<std::string> out;
  if (table >= 3 || lastMonth < 1) return out;
  // One pass over the customers for every month: the groups are the same
  // in each month, only the four counts differ.
  const std::string groups = Groups(table);
  std::string sql = "Select ";
  for (int n = 1; n <= lastMonth; ++n) {
    const std::string m = Format("%d", DlSessionYear() * 100 + n);
    const char* c = m.c_str();
    sql += Format("%sT0<='%s' And (T1>='%s' Or T1='')%s", "Sum(Case When ", c, c, " Then 1 Else 0 End),") +
           Format("%sT0='%s' And BCl=0%s", "Sum(Case When ", c, " Then 1 Else 0 End),") +
           Format("%sT0='%s' And BCl>0%s", "Sum(Case When ", c, " Then 1 Else 0 End),") +
           Format("%sT1='%s' And BState='7'%s", "Sum(Case When ", c, " Then 1 Else 0 End),");
  }
  out.push_back(sql + Format("%s From UserInfo Where CCI<'4' Group By %s", groups.c_str(), groups.c_str()));
  return out;
}

std::string CUploadSummary::CustomerStatement() {
  return "Select BCl,T0,T1,BState,UO,WO,KO From UserInfo Where CCI<'4'";
}

std::string CUploadSummary::SumStatement(int table) {
  std::vector<int> items;
  std::vector<std::string> exprs;
  GetItems(table, items, exprs);
  const std::string groups = Groups(table);
  std::string sql = "Select ";
  for (size_t i = size_t(std::max(CDlrptRow::FindItem(items, 20), 0)); i < items.size(); ++i)
    sql += "Sum(" + DlZeroNulls(exprs[i]) + "),";
  return sql + Format("%s,MT,Left(T2,6) From DlDf%s Where CCI<'4' Group By %s,MT,Left(T2,6)", groups.c_str(),
                      table == 3 ? "Per" : "", groups.c_str());
}

namespace {

// The numbers a scan reads for a table's items from item 20 on, each item
// the sum of some of them plus a constant: an item that adds columns reads
// the columns (NULL as 0, as the sum statement takes them), anything else
// is read as its own expression.
struct ScanPlan {
  std::vector<std::string> columns;
  std::vector<std::vector<size_t>> terms;
  std::vector<long long> constant;
};

bool IsName(const std::string& t) {
  if (t.empty() || !std::isalpha(static_cast<unsigned char>(t[0]))) return false;
  for (char c : t)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

bool IsDigits(const std::string& t) {
  if (t.empty() || t.size() > 9) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

ScanPlan PlanScan(int table) {
  std::vector<int> items;
  std::vector<std::string> exprs;
  CUploadSummary::GetItems(table, items, exprs);
  ScanPlan plan;
  auto column = [&plan](const std::string& c) {
    const auto it = std::find(plan.columns.begin(), plan.columns.end(), c);
    if (it != plan.columns.end()) return size_t(it - plan.columns.begin());
    plan.columns.push_back(c);
    return plan.columns.size() - 1;
  };
  for (size_t i = size_t(std::max(CDlrptRow::FindItem(items, 20), 0)); i < items.size(); ++i) {
    std::vector<size_t> terms;
    long long constant = 0;
    bool plain = true;
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
      const size_t plus = exprs[i].find('+', at);
      parts.push_back(vy::Trim(exprs[i].substr(at, plus == std::string::npos ? std::string::npos : plus - at)));
      if (plus == std::string::npos) break;
      at = plus + 1;
    }
    for (const std::string& t : parts) {
      if (IsDigits(t))
        constant += std::stoll(t);
      else if (IsName(t))
        terms.push_back(column(t));
      else
        plain = false;
    }
    if (!plain) terms = {column(DlZeroNulls(exprs[i]))}, constant = 0;
    plan.terms.push_back(std::move(terms));
    plan.constant.push_back(constant);
  }
  return plan;
}

// A text as Left(text,n) gives it: n characters, a double-byte character
// counted as one, then read as a record set reads it (trailing blanks off).
void LeftChars(std::string& s, size_t n) {
  size_t e = 0;
  for (size_t k = 0; k < n && e < s.size(); ++k)
    e += (vy::IsGbkLead(static_cast<unsigned char>(s[e])) && e + 1 < s.size()) ? 2 : 1;
  s.resize(e);
  s.resize(vy::TrimRightView(s).size());
}

// The numbers of a scan read with NULL as 0, without asking each whether
// it is NULL (the items take NULL as 0).
class ScanRd : public CVyDbRd {
 public:
  ScanRd(int numbers, int texts, CVyDatabase* db) : CVyDbRd(0, numbers, texts, db) {}
  ~ScanRd() override {
    if (IsOpen()) Close();
  }

 protected:
  void DoFieldExchange() override {
    int col = 0;
    for (int i = 0; i < m_nDoubleCount; ++i, ++col) m_dValues[size_t(i)] = GetDouble(col);
    std::string scratch;
    std::string_view t;
    for (int i = 0; i < m_nStrCount; ++i, ++col) {
      std::string& out = m_sValues[size_t(i)];
      if (!ReadText(col, &t, &scratch)) {
        out.clear();
        continue;
      }
      t = vy::TrimRightView(t.substr(0, vy::GbkSafeCut(t, static_cast<size_t>(m_nStrWidth))));
      out.assign(t.data(), t.size());
    }
  }
};

}  // namespace

std::string CUploadSummary::ScanStatement(int table) {
  std::string sql = "Select ";
  for (const std::string& c : PlanScan(table).columns) sql += c + ",";
  if (table == 3) return sql + "DJCL,KO,MT,T2 From DlDfPer Where CCI<'4'";
  return sql + "UO,WO,KO,MT,T2 From DlDf Where CCI<'4'";
}

namespace {

// The order and equality of a grouping's texts: a column by its collation,
// a Left() by its bytes.
int CompareKey(const std::string& a, const std::string& b, bool column) {
  if (column) return vy::sql::CompareSsci(a, b);
  return a.compare(b);
}

struct SumKey {
  std::string KNO, KO, MT, T2;
};

// The records of a group and the sums of their numbers, exact for any sum
// of two-decimal amounts whatever the order the records come in.
struct Sums {
  long long count = 0;
  std::vector<long double> v;
  void Add(const Sums& o) {
    count += o.count;
    for (size_t k = 0; k < v.size(); ++k) v[k] += o.v[k];
  }
};

// Texts joined into one key, each after its length, so that no two
// different lists of texts give the same key.
void AddKeyPart(std::string& key, const std::string& text) {
  const uint32_t n = uint32_t(text.size());
  key.append(reinterpret_cast<const char*>(&n), sizeof n).append(text);
}

// The sums of a scan's records per group of their texts, the groups in the
// order they first came; lefts[i] >= 0 cuts text i as Left() does. Grouped
// by their bytes as read, which is finer than any collation: the caller
// merges what its statement takes as equal. A GROUP BY would sort every
// record; the groups are few enough to hash.
struct ScanGroup {
  std::vector<std::string> texts;
  Sums sums;
};

// The position of each key met, by open addressing over the keys' hashes:
// one look-up for every record read, without a node per group.
class KeyIndex {
 public:
  // The key's position; a key not met before takes the next one.
  size_t Find(const std::string& key, bool* added) {
    if (2 * (m_keys.size() + 1) > m_slots.size()) Grow();
    const size_t hash = std::hash<std::string>()(key);
    for (size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
      const uint32_t at = m_slots[i];
      if (at == 0) {
        m_keys.push_back(key);
        m_hashes.push_back(hash);
        m_slots[i] = uint32_t(m_keys.size());
        *added = true;
        return m_keys.size() - 1;
      }
      if (m_hashes[at - 1] == hash && m_keys[at - 1] == key) {
        *added = false;
        return at - 1;
      }
    }
  }

 private:
  void Grow() {
    m_slots.assign(std::max<size_t>(1024, 2 * m_slots.size()), 0);
    m_mask = m_slots.size() - 1;
    for (size_t k = 0; k < m_keys.size(); ++k) {
      size_t i = m_hashes[k] & m_mask;
      while (m_slots[i]) i = (i + 1) & m_mask;
      m_slots[i] = uint32_t(k + 1);
    }
  }
  std::vector<std::string> m_keys;
  std::vector<size_t> m_hashes;
  std::vector<uint32_t> m_slots;  // a key's position + 1, 0 for none
  size_t m_mask = 0;
};

bool ScanGroups(CVyDatabase& year, const std::string& sql, size_t numbers, const std::vector<int>& lefts,
                std::vector<ScanGroup>& groups) {
  groups.clear();
  KeyIndex at;
  std::string key;
  ScanRd rd(int(numbers), int(lefts.size()), &year);
  if (!rd.OpenSql(sql)) return false;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    key.clear();
    for (size_t i = 0; i < lefts.size(); ++i) {
      if (lefts[i] >= 0) LeftChars(rd.m_sValues[i], size_t(lefts[i]));
      AddKeyPart(key, rd.m_sValues[i]);
    }
    bool added = false;
    const size_t group = at.Find(key, &added);
    if (added) {
      ScanGroup& g = groups.emplace_back();
      g.texts = rd.m_sValues;
      g.sums.v.assign(numbers, 0);
    }
    Sums& s = groups[group].sums;
    ++s.count;
    for (size_t k = 0; k < numbers; ++k) s.v[k] += rd.m_dValues[k];
  }
  // A read that failed closed the record set after saying why.
  return rd.IsOpen();
}

// One table's groups, merged as its sum statement's GROUP BY merges their
// texts (the first text met names a group), and given in the order that
// statement gives them: KNO, the office, MT, then the collection month.
class TableGroups {
 public:
  explicit TableGroups(bool knoColumn) : m_knoColumn(knoColumn) {}

  void Add(const std::string& kno, const std::string& ko, const std::string& mt, const std::string& t2,
           const Sums& s) {
    m_key.clear();
    AddKeyPart(m_key, m_knoColumn ? vy::sql::SsciKey(kno) : kno);
    AddKeyPart(m_key, ko);
    AddKeyPart(m_key, vy::sql::SsciKey(mt));
    AddKeyPart(m_key, t2);
    const auto [it, added] = m_at.try_emplace(m_key, m_groups.size());
    if (added)
      m_groups.emplace_back(SumKey{kno, ko, mt, t2}, s);
    else
      m_groups[it->second].second.Add(s);
  }

  // The groups in the statement's order.
  std::vector<const std::pair<SumKey, Sums>*> Ordered() const {
    std::vector<const std::pair<SumKey, Sums>*> out;
    out.reserve(m_groups.size());
    for (const auto& g : m_groups) out.push_back(&g);
    std::sort(out.begin(), out.end(), [this](const auto* x, const auto* y) {
      const SumKey &a = x->first, &b = y->first;
      if (int c = CompareKey(a.KNO, b.KNO, m_knoColumn)) return c < 0;
      if (int c = CompareKey(a.KO, b.KO, false)) return c < 0;
      if (int c = CompareKey(a.MT, b.MT, true)) return c < 0;
      return CompareKey(a.T2, b.T2, false) < 0;
    });
    return out;
  }

  // The rows of the table's sum statement: each item the sum of its
  // numbers, money rounded to cents.
  void Rows(const std::vector<int>& items, int from, const ScanPlan& plan, std::vector<CDlrptRow>& rows) const {
    CDlrptRow row;
    for (const auto* g : Ordered()) {
      const auto& [key, s] = *g;
      row.Reset(items);
      row.KNO = key.KNO, row.KO = key.KO, row.MT = key.MT, row.T2 = key.T2;
      const size_t ints = row.m_nValues.size() - size_t(from);
      for (size_t k = 0; k < plan.terms.size(); ++k) {
        long double sum = 0;
        for (size_t t : plan.terms[k]) sum += s.v[t];
        if (k < ints)
          row.m_nValues[size_t(from) + k] = int(int32_t(std::llround(sum) + plan.constant[k] * s.count));
        else
          row.m_dValues[k - ints] = RoundTo(double(sum + plan.constant[k] * s.count), 2);
      }
      rows.push_back(row);
    }
  }

 private:
  bool m_knoColumn;
  std::string m_key;
  std::unordered_map<std::string, size_t> m_at;
  std::vector<std::pair<SumKey, Sums>> m_groups;
};

}  // namespace

bool CUploadSummary::ReadChargeSums(CVyDatabase& year, std::vector<std::vector<CDlrptRow>>& tables) {
  tables.assign(3, {});
  std::vector<int> items;
  std::vector<std::string> exprs;
  GetItems(0, items, exprs);
  const int from = CDlrptRow::FindItem(items, 20);
  CDlrptRow row;
  if (from < 0 || !row.Reset(items)) return false;
  const ScanPlan plan = PlanScan(0);
  // Texts: trade, transformer, office, charge month, collection month.
  std::vector<ScanGroup> groups;
  const std::vector<int> lefts = {-1, -1, DlIntParam(4), -1, 6};
  if (!ScanGroups(year, ScanStatement(0), plan.columns.size(), lefts, groups)) return false;
  TableGroups by[3] = {TableGroups(false), TableGroups(true), TableGroups(true)};
  for (const ScanGroup& g : groups) {
    const std::string& ko = g.texts[2];
    const std::string* kno[3] = {&ko, &g.texts[0], &g.texts[1]};
    for (int t = 0; t < 3; ++t) by[t].Add(*kno[t], ko, g.texts[3], g.texts[4], g.sums);
  }
  for (int t = 0; t < 3; ++t) by[t].Rows(items, from, plan, tables[size_t(t)]);
  return true;
}

namespace {

// The customers read with their NULLs told apart from empty texts.
class CustomerRd : public CVyDbRd {
 public:
  explicit CustomerRd(CVyDatabase* db) : CVyDbRd(1, 0, 6, db) {}
  ~CustomerRd() override {
    if (IsOpen()) Close();
  }
  bool m_null[7] = {};

 protected:
  void DoFieldExchange() override {
    CVyDbRd::DoFieldExchange();
    for (int col = 0; col < 7; ++col) m_null[col] = IsNull(col);
  }
};

}  // namespace

bool CUploadSummary::ReadCounts(CVyDatabase& year, int lastMonth, std::vector<std::vector<CDlrptCounts>>& tables) {
  tables.assign(3, {});
  if (lastMonth < 1) return true;
  const size_t counts = size_t(4 * lastMonth);
  std::vector<std::string> months;
  for (int n = 1; n <= lastMonth; ++n) months.push_back(Format("%d", DlSessionYear() * 100 + n));
  // The conditions of the count statements, month by month, as the server
  // takes them: the texts compared by their collation, and a comparison
  // with a NULL never true.
  std::vector<ScanGroup> groups;
  KeyIndex at;
  std::string key;
  CustomerRd rd(&year);
  if (!rd.OpenSql(CustomerStatement())) return false;
  const int office = DlIntParam(4);
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    // Texts: T0, T1, BState, trade, transformer, office.
    std::vector<std::string>& t = rd.m_sValues;
    LeftChars(t[5], size_t(std::max(office, 0)));
    key.clear();
    for (size_t i = 3; i < 6; ++i) AddKeyPart(key, t[i]);
    bool added = false;
    const size_t group = at.Find(key, &added);
    if (added) {
      ScanGroup& g = groups.emplace_back();
      g.texts.assign(t.begin() + 3, t.end());
      g.sums.v.assign(counts, 0);
    }
    std::vector<long double>& v = groups[group].sums.v;
    const bool t0 = !rd.m_null[1], t1 = !rd.m_null[2], bcl = !rd.m_null[0];
    const bool closed = t1 && !rd.m_null[3] && vy::sql::CompareSsci(t[2], "7") == 0;
    const bool open = t1 && vy::sql::CompareSsci(t[1], "") == 0;
    for (size_t n = 0; n < months.size(); ++n) {
      const std::string& m = months[n];
      const int c0 = t0 ? vy::sql::CompareSsci(t[0], m) : 1;
      const int c1 = t1 ? vy::sql::CompareSsci(t[1], m) : -1;
      v[4 * n] += t0 && c0 <= 0 && t1 && (c1 >= 0 || open);
      v[4 * n + 1] += t0 && c0 == 0 && bcl && rd.m_nValues[0] == 0;
      v[4 * n + 2] += t0 && c0 == 0 && bcl && rd.m_nValues[0] > 0;
      v[4 * n + 3] += closed && c1 == 0;
    }
  }
  if (!rd.IsOpen()) return false;
  TableGroups by[3] = {TableGroups(false), TableGroups(true), TableGroups(true)};
  const std::string none;
  for (const ScanGroup& g : groups) {
    const std::string& ko = g.texts[2];
    const std::string* kno[3] = {&ko, &g.texts[0], &g.texts[1]};
    for (int t = 0; t < 3; ++t) by[t].Add(*kno[t], ko, none, none, g.sums);
  }
  for (int t = 0; t < 3; ++t)
    for (const auto* g : by[t].Ordered()) {
      CDlrptCounts c{g->first.KNO, g->first.KO, {}};
      for (long double n : g->second.v) c.counts.push_back(int32_t(std::llround(n)));
      tables[size_t(t)].push_back(std::move(c));
    }
  return true;
}

bool CUploadSummary::ReadClassSums(CVyDatabase& year, std::vector<CDlrptRow>& rows) {
  rows.clear();
  std::vector<int> items;
  std::vector<std::string> exprs;
  GetItems(3, items, exprs);
  const int from = CDlrptRow::FindItem(items, 20);
  CDlrptRow row;
  if (from < 0 || !row.Reset(items)) return false;
  const ScanPlan plan = PlanScan(3);
  // Texts: tariff class, office, charge month, collection month.
  std::vector<ScanGroup> groups;
  const std::vector<int> lefts = {-1, DlIntParam(4), -1, 6};
  if (!ScanGroups(year, ScanStatement(3), plan.columns.size(), lefts, groups)) return false;
  TableGroups by(true);
  for (const ScanGroup& g : groups) by.Add(g.texts[0], g.texts[1], g.texts[2], g.texts[3], g.sums);
  by.Rows(items, from, plan, rows);
  return true;
}

bool CUploadSummary::CollectDlrpt(int table, CVyDatabase& year, CDlrptList& list, const std::vector<CDlrptRow>* sums,
                                  const std::vector<CDlrptCounts>* counts) {
  std::vector<int> items;
  std::vector<std::string> exprs;
  GetItems(table, items, exprs);
  CDlrptRow row;
  if (!row.Reset(items)) return false;

  // Customer counts per month up to the latest month with charges; the
  // rows carry no collection month.
  const int at[4] = {CDlrptRow::FindItem(items, 1), CDlrptRow::FindItem(items, 10), CDlrptRow::FindItem(items, 11),
                     CDlrptRow::FindItem(items, 12)};
  std::vector<CDlrptCounts> found;
  int months = 0;
  if (counts) {
    found = *counts;
    months = found.empty() ? 0 : int(found[0].counts.size() / 4);
  } else {
    months = table < 3 ? LatestMonth(year) : 0;
    for (const std::string& sql : CountStatements(table, months)) {
      CVyDbRd rd(4 * months, 0, 2, &year);
      if (!rd.OpenSql(sql)) return false;
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext())
        found.push_back({rd.m_sValues[0], rd.m_sValues[1], rd.m_nValues});
    }
  }
  // Month by month, the groups in the order they came.
  for (int n = 0; n < months; ++n) {
    const std::string m = Format("%d", DlSessionYear() * 100 + n + 1);
    for (const CDlrptCounts& g : found) {
      row.Reset(items);
      row.KNO = g.KNO, row.KO = g.KO, row.MT = m;
      for (int k = 0; k < 4; ++k)
        if (at[k] >= 0 && size_t(at[k]) < row.m_nValues.size() && size_t(4 * n + k) < g.counts.size())
          row.m_nValues[size_t(at[k])] = g.counts[size_t(4 * n + k)];
      row.AddTo(list);
    }
  }

  // Charge sums per group, charge month and collection month.
  if (sums) {
    for (const CDlrptRow& r : *sums) r.AddTo(list);
    return true;
  }
  const int from = CDlrptRow::FindItem(items, 20);
  if (from < 0) return false;
  const size_t ints = row.m_nValues.size() - size_t(from), money = row.m_dValues.size();
  CVyDbRd rd(int(ints), int(money), 4, &year);
  if (!rd.OpenSql(SumStatement(table))) return false;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    row.Reset(items);
    row.KNO = rd.m_sValues[0], row.KO = rd.m_sValues[1], row.MT = rd.m_sValues[2], row.T2 = rd.m_sValues[3];
    for (size_t k = 0; k < ints; ++k) row.m_nValues[size_t(from) + k] = rd.m_nValues[k];
    for (size_t k = 0; k < money; ++k) row.m_dValues[k] = RoundTo(rd.m_dValues[k], 2);
    row.AddTo(list);
  }
  return true;
}

std::vector<std::string> CUploadSummary::InsertStatements(int table, const CDlrptList& list) {
  std::vector<int> items;
  std::vector<std::string> exprs;
  GetItems(table, items, exprs);
  std::string head = Format("Insert Into Dlrpt%d(KO,KNO,MT,T2", table);
  for (int item : items) head += Format(",v%d", item);
  head += ") Values(";
  std::vector<std::string> out;
  out.reserve(list.rows.size());
  for (const CDlrptRow& r : list.rows) {
    std::string sql = head + Format("'%s','%s','%s','%s'", Q(r.KO).c_str(), Q(r.KNO).c_str(), Q(r.MT).c_str(),
                                    Q(r.T2).c_str());
    for (int v : r.m_nValues) sql += Format(",'%d'", v);
    for (double v : r.m_dValues) sql += Format(",'%.2lf'", v);
    out.push_back(sql + ")");
  }
  return out;
}

bool CUploadSummary::BuildDlrpt(int table, CVyDatabase& year, CVyDatabase& temp, const std::vector<CDlrptRow>* sums,
                                const std::vector<CDlrptCounts>* counts) {
  CDlrptList list;
  if (!CollectDlrpt(table, year, list, sums, counts)) return false;
  std::vector<int> items;
  std::vector<std::string> exprs;
  GetItems(table, items, exprs);
  std::vector<std::string> columns = {"KO", "KNO", "MT", "T2"};
  for (int item : items) columns.push_back(Format("v%d", item));
  // The rows go in through one prepared insert with the values their
  // statements would carry (converted as those statements' literals); from
  // a row it refuses on, the statements themselves run, so that the first
  // refused one is shown as the statement runner shows it. A refused insert
  // ends the table: the caller rolls back all four.
  size_t done = 0;
  try {
    vy::sql::BulkInsert ins(temp, Format("Dlrpt%d", table), columns);
    char text[64];
    for (; done < list.rows.size(); ++done) {
      const CDlrptRow& r = list.rows[done];
      int col = 0;
      for (const std::string* t : {&r.KO, &r.KNO, &r.MT, &r.T2}) ins.SetText(col++, *t);
      auto literal = [&](int n) {
        ins.SetText(col++, std::string_view(text, n > 0 && size_t(n) < sizeof text ? size_t(n) : 0));
      };
      for (int v : r.m_nValues) literal(std::snprintf(text, sizeof text, "%d", v));
      for (double v : r.m_dValues) literal(std::snprintf(text, sizeof text, "%.2lf", v));
      ins.Insert();
    }
    return true;
  } catch (const std::exception&) {
  }
  const std::vector<std::string> sqls = InsertStatements(table, list);
  for (size_t i = done; i < sqls.size(); ++i)
    if (!temp.ExecSQL(sqls[i])) return false;
  return true;
}

bool CUploadSummary::BuildAllDlrpt(CVyDatabase& year, CVyDatabase& temp) {
  // Tables 0 to 2 sum the same items over the same records, only grouped
  // differently: one pass over the charge records serves all three.
  // Likewise their customer counts, over the customers.
  std::vector<std::vector<CDlrptRow>> sums;
  std::vector<std::vector<CDlrptCounts>> counts;
  if (!ReadCounts(year, LatestMonth(year), counts) || !ReadChargeSums(year, sums)) return false;
  sums.emplace_back();
  counts.emplace_back();
  if (!ReadClassSums(year, sums.back())) return false;
  for (int i = 0; i < 4; ++i)
    if (!BuildDlrpt(i, year, temp, &sums[size_t(i)], &counts[size_t(i)])) return false;
  return true;
}

// --- The file ----------------------------------------------------------------------

std::string CUploadSummary::Extension() {
  const CVyApp* app = GetApp();
  return (app && !app->m_sDbPrefix.empty() ? app->m_sDbPrefix : std::string("dld")) + "rpt";
}

std::string CUploadSummary::Filter() {
  const std::string ext = Extension();
  return Format("用电营业管理数据汇总文件(*.%s)|*.%s||", ext.c_str(), ext.c_str());
}

std::string CUploadSummary::DefaultName(const std::string& folder) {
  const CVyApp* app = GetApp();
  std::string unit = app ? app->m_session.GetUnitName() : std::string();
  for (char& c : unit)
    if (c == '/' || c == '\\') c = '_';
  const std::string name = Format("%s用电营业管理数据汇总文件.%s", unit.c_str(), Extension().c_str());
  if (folder.empty()) return name;
  return folder + (folder.back() == '/' ? "" : "/") + name;
}

bool CUploadSummary::AskPath(const std::string& folder, const std::string& name, std::string& path) {
  const UploadPathDialog& dialog = PathDialog();
  return dialog && dialog(folder, name, Filter(), Extension(), path) && !path.empty();
}

void CUploadSummary::CreateTables(CVyDatabase& temp) {
  if (CVyApp* app = GetApp()) app->CreateSystemTables(&temp);
  // Without the business modules registered the business tables are made
  // here.
  if (TableExists(&temp, "Dlrpt0") <= 0) {
    CDlParams params;
    CreateBusinessTables(&temp, params);
  }
}

bool CUploadSummary::CreateTempDb(CVyDatabase& temp, std::string& name) {
  name.clear();
  if (!OpenDatabase("master", temp)) {
    vy::ui::Stop("建立临时数据库失败！");
    return false;
  }
  // A name of this run's own: two workstations never share the database,
  // and one left behind by a killed run stands in nobody's way.
  std::random_device rd;
  std::mt19937_64 gen((uint64_t(rd()) << 32) ^ rd());
  std::string fresh;
  bool created = false;
  for (int attempt = 0; attempt < 3 && !created; ++attempt) {
    fresh = Format("%s_%016llx", kUploadDbName, static_cast<unsigned long long>(gen()));
    if (DatabaseExists(&temp, fresh) > 0) continue;
    int count = 0;
    created = temp.ExecSQLCount("Create Database " + fresh, count) && count > 0;
  }
  temp.Close();
  if (!created) {
    vy::ui::Stop("建立临时数据库失败！");
    return false;
  }
  name = fresh;
  if (!OpenDatabase(name, temp)) {
    vy::ui::Stop("连接临时数据库失败！");
    return false;
  }
  CreateTables(temp);
  return true;
}

void CUploadSummary::DropTempDb(CVyDatabase& temp, const std::string& name) {
  if (temp.IsOpen()) temp.Close();
  if (name.empty()) return;
  if (!OpenDatabase("master", temp) || !temp.ExecSQL("Drop Database " + name)) vy::ui::Stop("删除临时数据库失败！");
  if (temp.IsOpen()) temp.Close();
}

bool CUploadSummary::CopyTables(CVyDatabase& year, CVyDatabase& temp) {
  static const char* const kTables[] = {"SysTab", "SysCsTab", "DirSheet", "Elnet",
                                        "Dlco",   "Depart",   "UserClass", "ElPriceCl"};
  for (const char* t : kTables)
    if (!CopyMissingRows(&year, &temp, t, std::string(t) == "SysCsTab" ? "Where Cs=9130" : "", {})) return false;
  return true;
}

void CUploadSummary::Generate() {
  CVyDatabase* year = DlSessionDb();
  if (!year) return;
  const std::string stored = StoredPath();
  // Without a remembered file the dialog starts in the documents folder.
  const std::string folder = stored.empty() ? std::string() : CVyUtil().GetFileDir(stored);
  std::string path;
  if (!AskPath(folder, DefaultName(folder), path)) return;

  std::shared_ptr<void> busy = ShowDlBusy();
  if (!CheckChargeConsistency(false)) return;
  CVyDatabase temp;
  std::string name;
  bool written = false;
  if (CreateTempDb(temp, name)) {
    if (CopyTables(*year, temp)) {
      // The four tables go in whole or not at all.
      CDlTrans trans(&temp);
      bool built = trans.IsOpen();
      built = built && BuildAllDlrpt(*year, temp);
      if (built && trans.Commit()) {
        CVyMDBBak bak(&temp);
        bak.m_sDatabaseName = kUploadDbName;
        bak.m_nProductNo = kUploadProductNo;
        written = bak.Backup(path);
      }
    }
    temp.Close();
  }
  DropTempDb(temp, name);
  RememberPath(path);
  if (written) {
    busy.reset();
    vy::ui::Info(Format("已成功地生成上报数据文件：%s！", path.c_str()));
  }
}
