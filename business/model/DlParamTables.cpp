/*
 * Reads and writes the rows of five parameter tables, each row belonging to a sheet named by T,
 * and prices energy from tariff rows already in memory. Every LoadAll goes through Read, which
 * appends records, and every Save and Delete through RunTogether, which joins a transaction
 * already open or makes its own. The price rules do not touch the database. LookUpTariffPrice
 * deals with single and segmented classes, while ExpandCompositeTariff first turns a composite
 * class into parts whose classes can then be looked up one by one.
 */
#include "business/model/DlParamTables.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

using vy::Format;

namespace {

// Text values pass through here before they enter a statement; the surrounding quotes are written
// by the statement itself.
std::string Q(const std::string& s) { return SqlQuote(s); }

// The statements in one transaction (or the caller's); false, nothing
// kept, when one is refused.
bool RunTogether(const std::vector<std::string>& statements) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  // Only a transaction begun here is committed or rolled back here. Inside a caller's transaction
  // a refusal merely returns false, and the statements already run stay pending until the caller
  // rolls back.
  const bool own = !db->InTransaction();
  if (own && !db->BeginTrans()) return false;
  bool ok = true;
  for (size_t i = 0; ok && i < statements.size(); ++i) ok = ExecSqlOn(db, statements[i]);
  if (!own) return ok;
  if (ok && db->CommitTrans()) return true;
  db->Rollback();
  return false;
}

// ni, nd and ns are the numbers of integer, double and text columns, and each select lists its
// columns in that order. Every record starts as a copy of proto, which carries the values that are
// not selected, such as T. Rows are appended, and the result is the size of the whole list: two
// rows read into a list of three give 5. No rows, no session and a refused query all give 0,
// whatever the list held before.
template <class Rec, class Fill>
int Read(const std::string& sql, int ni, int nd, int ns, std::vector<Rec>& list, const Rec& proto, Fill fill) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return 0;
  CVyDbRd rd(ni, nd, ns, db);
  if (!rd.OpenSql(sql)) return 0;
  int n = 0;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext(), ++n) {
    Rec r = proto;
    fill(r, rd);
    list.push_back(r);
  }
  return n ? static_cast<int>(list.size()) : 0;
}

// The fields of a price text, an odd count completed by its last field.
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> f;
  if (text.empty()) return f;
  const int n = CountFields(text, ',', '\0');
  for (int i = 0; i < n; ++i) f.push_back(GetField(text, i, ',', '\0'));
  if (f.size() % 2 == 1) f.push_back(f.back());
  return f;
}

// A segmented price text read into its numbers: the segments' lower
// bounds and their rates. A computation run prices every customer from the
// same few texts, so each is read once.
struct Segments {
  std::vector<long long> bounds;
  std::vector<double> rates;
};

// The text itself is the key, so an edited price gets a new entry and never meets an old result.
// Each thread has its own map and needs no lock. The reference must be used before the next call
// with another text, since a full map is emptied first.
const Segments& SegmentsOf(const std::string& text) {
  thread_local std::unordered_map<std::string, Segments> read;
  auto it = read.find(text);
  if (it != read.end()) return it->second;
  if (read.size() >= 1024) read.clear();
  const std::vector<std::string> f = Fields(text);
  const size_t n = f.size() / 2;
  Segments s;
  for (size_t j = 0; j < n; ++j) s.bounds.push_back(StrToLong(f[j]));
  for (size_t j = 0; j < n; ++j) s.rates.push_back(StrToDouble(f[n + j]));
  return read.emplace(text, std::move(s)).first->second;
}

// A single price's text as a number, parsed once per text (as SegmentsOf).
double PriceOf(const std::string& text) {
  thread_local std::unordered_map<std::string, double> read;
  auto it = read.find(text);
  if (it != read.end()) return it->second;
  if (read.size() >= 1024) read.clear();
  return read.emplace(text, StrToDouble(text)).first->second;
}

// The pointer leads into prices and is good only while that list is unchanged. The first row with
// the code wins; null means an unknown class.
const CElPriceRec* FindClass(const std::string& code, const std::vector<CElPriceRec>& prices) {
  for (const CElPriceRec& p : prices)
    if (p.KNO == code) return &p;
  return nullptr;
}

}  // namespace

// --- Tariffs -----------------------------------------------------------------

int CElPriceRec::LoadAll(std::vector<CElPriceRec>& list, const std::string& t) {
  CElPriceRec proto = *this;
  proto.T = t;
  return Read("Select KNO,CL,PRI From ElPrice Where T='" + Q(t) + "' Order By KNO", 0, 0, 3, list, proto,
              [](CElPriceRec& r, CVyDbRd& rd) {
                r.KNO = rd.m_sValues[0];
                r.CL = rd.m_sValues[1];
                r.PRI = rd.m_sValues[2];
              });
}

// Elements whose class has no row in the sheet keep what they had. The result is the size of the
// list and not the number of elements filled; 0 means that the sheet gave no rows and the list is
// untouched.
int CElPriceRec::FillSheetPrices(const std::string& t, std::vector<CElPriceRec>& list) {
  std::vector<CElPriceRec> rows;
  if (LoadAll(rows, t) == 0) return 0;
  for (const CElPriceRec& r : rows)
    for (CElPriceRec& e : list)
      if (e.KNO == r.KNO) e.T = t, e.CL = r.CL, e.PRI = r.PRI;
  return static_cast<int>(list.size());
}

// Both keys are deleted before the insert. Renaming "A" to "B" removes the row of A and also a row
// B that was already there, which the new one replaces. With an unchanged key the second delete
// finds nothing.
bool CElPriceRec::Save(const std::string& t, const CElPriceRec& old) const {
  const std::string tt = Q(t);
  return RunTogether({Format("Delete From ElPrice Where T='%s' And KNO='%s'", tt.c_str(), Q(old.KNO).c_str()),
                      Format("Delete From ElPrice Where T='%s' And KNO='%s'", tt.c_str(), Q(KNO).c_str()),
                      Format("Insert Into ElPrice(T,KNO,CL,PRI) Values('%s','%s','%s','%s')", tt.c_str(),
                             Q(KNO).c_str(), Q(CL).c_str(), Q(PRI).c_str())});
}

bool CElPriceRec::Delete(const std::string& t, const std::string& kno) {
  return RunTogether({Format("Delete From ElPrice Where T='%s' And KNO='%s'", Q(t).c_str(), Q(kno).c_str())});
}

// --- Power-factor adjustment -------------------------------------------------------

int CLLiPercentRec::LoadAll(const std::string& t, double dci, std::vector<CLLiPercentRec>& list) {
  CLLiPercentRec proto = *this;
  proto.T = t;
  proto.DCI = dci;
  // DCI is compared within a tolerance because a floating-point value rarely survives storage and
  // printing exactly. %lf writes six decimals, an error of at most 0.0000005, well inside 0.00001.
  return Read(Format("Select LLI,PERC From LLiPercent Where T='%s' And abs(DCI-%lf)<0.00001", Q(t).c_str(), dci) +
                  " Order By LLI",
              0, 2, 0, list, proto, [](CLLiPercentRec& r, CVyDbRd& rd) {
                r.LLI = rd.m_dValues[0];
                r.PERC = rd.m_dValues[1];
              });
}

namespace {
std::string LLiDelete(const std::string& t, double dci, double lli) {
  return Format("Delete From LLiPercent Where T='%s' And abs(DCI-%lf)<0.00001 And abs(LLi-%lf)<0.00001",
                Q(t).c_str(), dci, lli);
}
}  // namespace

bool CLLiPercentRec::Save(const std::string& t, double dci, const CLLiPercentRec& old, bool fresh) const {
  std::vector<std::string> s;
  // A fresh record has no earlier row, so old is ignored; deleting by it could hit an unrelated
  // row that happens to have the same LLI. The delete by the new key still runs and makes the
  // insert a replacement.
  if (!fresh) s.push_back(LLiDelete(t, dci, old.LLI));
  s.push_back(LLiDelete(t, dci, LLI));
  s.push_back(Format("Insert Into LLiPercent(T,DCI,LLI,PERC) Values('%s',%lf,%lf,%lf)", Q(t).c_str(), dci, LLI, PERC));
  return RunTogether(s);
}

bool CLLiPercentRec::Delete(const std::string& t, double dci, double lli) {
  return RunTogether({LLiDelete(t, dci, lli)});
}

// --- Transformer losses by capacity ---------------------------------------------------

int CBh1Rec::LoadAll(const std::string& t, int rn, std::vector<CBh1Rec>& list) {
  CBh1Rec proto = *this;
  proto.T = t;
  return Read(Format("Select RL,FEDL0,FEDL1,CUDL0,CUDL1 From Bh1 Where T='%s' And RN=%d Order By RL", Q(t).c_str(),
                     rn),
              3, 2, 0, list, proto, [](CBh1Rec& r, CVyDbRd& rd) {
                r.RL = rd.m_nValues[0];
                r.FeDl0 = rd.m_nValues[1];
                r.FeDl1 = rd.m_nValues[2];
                r.CuDl0 = rd.m_dValues[0];
                r.CuDl1 = rd.m_dValues[1];
              });
}

// RL is the key within T and RN. A changed RL moves the row, and a row already standing at the new
// RL is overwritten.
bool CBh1Rec::Save(const std::string& t, int rn, const CBh1Rec& old, bool fresh) const {
  const std::string tt = Q(t);
  std::vector<std::string> s;
  if (!fresh) s.push_back(Format("Delete From Bh1 Where T='%s' And RN=%d And RL=%d", tt.c_str(), rn, old.RL));
  s.push_back(Format("Delete From Bh1 Where T='%s' And RN=%d And RL=%d", tt.c_str(), rn, RL));
  s.push_back(Format("Insert Into Bh1(T,RN,RL,FEDL0,FEDL1,CUDL0,CUDL1) Values('%s',%d,%d,%d,%d,%lf,%lf)", tt.c_str(),
                     rn, RL, FeDl0, FeDl1, CuDl0, CuDl1));
  return RunTogether(s);
}

bool CBh1Rec::Delete(const std::string& t, int rn, int rl) {
  return RunTogether({Format("Delete From Bh1 Where T='%s' And RN=%d And RL=%d", Q(t).c_str(), rn, rl)});
}

// --- Transformer losses by consumption ------------------------------------------------------

int CBh2Rec::LoadAll(const std::string& t, std::vector<CBh2Rec>& list) {
  CBh2Rec proto = *this;
  proto.T = t;
  return Read("Select RL,CUDL0,CUDL1 From Bh2 Where T='" + Q(t) + "' Order By RL", 1, 2, 0, list, proto,
              [](CBh2Rec& r, CVyDbRd& rd) {
                r.RL = rd.m_nValues[0];
                r.CuDl0 = rd.m_dValues[0];
                r.CuDl1 = rd.m_dValues[1];
              });
}

// Works as the save by capacity does, but T and RL alone make the key here.
bool CBh2Rec::Save(const std::string& t, const CBh2Rec& old, bool fresh) const {
  const std::string tt = Q(t);
  std::vector<std::string> s;
  if (!fresh) s.push_back(Format("Delete From Bh2 Where T='%s' And RL=%d", tt.c_str(), old.RL));
  s.push_back(Format("Delete From Bh2 Where T='%s' And RL=%d", tt.c_str(), RL));
  s.push_back(
      Format("Insert Into Bh2(T,RL,CUDL0,CUDL1) Values('%s',%d,%lf,%lf)", tt.c_str(), RL, CuDl0, CuDl1));
  return RunTogether(s);
}

bool CBh2Rec::Delete(const std::string& t, int rl) {
  return RunTogether({Format("Delete From Bh2 Where T='%s' And RL=%d", Q(t).c_str(), rl)});
}

// --- Meter losses ------------------------------------------------------------------------------

int CDnbDlRec::LoadAll(std::vector<CDnbDlRec>& list, const std::string& t) {
  CDnbDlRec proto = *this;
  proto.T = t;
  return Read("Select DL,KNO From DnbDl Where T='" + Q(t) + "' Order By KNO", 1, 0, 1, list, proto,
              [](CDnbDlRec& r, CVyDbRd& rd) {
                r.DL = rd.m_nValues[0];
                r.KNO = rd.m_sValues[0];
              });
}

// Follows FillSheetPrices: elements are matched by KNO, several with the same KNO are all filled,
// and those without a row stay as they are.
int CDnbDlRec::FillSheetLosses(const std::string& t, std::vector<CDnbDlRec>& list) {
  std::vector<CDnbDlRec> rows;
  if (LoadAll(rows, t) == 0) return 0;
  for (const CDnbDlRec& r : rows)
    for (CDnbDlRec& e : list)
      if (e.KNO == r.KNO) e.T = t, e.DL = r.DL;
  return static_cast<int>(list.size());
}

// No old key is taken, so only the row of the present KNO is replaced. After a change of KNO the
// earlier row remains until Delete is called for it.
bool CDnbDlRec::Save(const std::string& t) const {
  return RunTogether({"Delete From DnbDl Where T='" + Q(t) + "' And KNO='" + Q(KNO) + "'",
                      Format("Insert Into DnbDl(T,KNO,DL) Values('%s','%s',%d)", Q(t).c_str(), Q(KNO).c_str(), DL)});
}

bool CDnbDlRec::Delete(const std::string& t, const std::string& kno) {
  return RunTogether({"Delete From DnbDl Where T='" + Q(t) + "' And KNO='" + Q(kno) + "'"});
}

// --- Price rules ----------------------------------------------------------------------------------

double LookUpTariffPrice(const std::string& code, int energy, const std::vector<CElPriceRec>& prices) {
  const CElPriceRec* p = FindClass(code, prices);
  if (!p) return 0.0;
  // Only CL "1" is averaged; otherwise the text is read as one number. This comes before the test
  // for zero energy, so a single price is returned even when nothing was used.
  if (p->CL != "1") return PriceOf(p->PRI);
  // The average divides by the energy, so zero has to leave here.
  if (energy == 0) return 0.0;
  const Segments& f = SegmentsOf(p->PRI);
  if (f.bounds.empty()) return 0.0;
  const int n = static_cast<int>(f.bounds.size());
  const long long a = std::llabs(static_cast<long long>(energy));
  long long lower = f.bounds[0];
  double amount = 0.0;
  // Each pass charges the energy between two bounds at that segment's rate and stops in the
  // segment where the energy ends. With "0,50,200,0.5,0.6,0.8" and 120 the first pass gives 50 *
  // 0.5 = 25 and the second 70 * 0.6 = 42. The amount is 67 and the price 67 / 120, about 0.5583.
  // Negative energy is priced by its absolute value.
  for (int j = 0;; ++j) {
    const long long next = j < n - 1 ? f.bounds[static_cast<size_t>(j) + 1] : 0;
    const bool last = j == n - 1 || a < next;
    const long long upper = last ? a : next;
    amount += f.rates[static_cast<size_t>(j)] * static_cast<double>(upper - lower);
    if (last) break;
    lower = next;
  }
  // The amount is rounded to two decimals before the division, so price times energy leads back to
  // a rounded amount. The price itself is not rounded.
  return RoundTo(amount, 2) / static_cast<double>(a);
}

bool HasCompositeTariff(const CUserInfoRec& user, const std::vector<CElPriceRec>& prices) {
  // The customer is not resized here, so the count is also limited by the parts it really has.
  const size_t n = std::min(user.DJCL.size(), static_cast<size_t>(DlPartCount()));
  for (size_t i = 0; i < n; ++i) {
    if (user.DJCL[i].empty()) continue;
    const CElPriceRec* p = FindClass(user.DJCL[i], prices);
    if (p && p->CL == "2") return true;
  }
  return false;
}

bool ExpandCompositeTariff(CUserInfoRec& user, int energy, const std::vector<CElPriceRec>& prices,
                           std::vector<int>& parts) {
  const int n = DlPartCount();
  parts.assign(n, 0);
  // All vectors get n elements before the search, so the indexing below stays in range for a
  // customer with fewer parts.
  user.DJCL.resize(n), user.DLPer.resize(n), user.DJJPer.resize(n);
  const CElPriceRec* composite = nullptr;
  int levy = 0;
  for (int i = 0; i < n && !composite; ++i) {
    if (user.DJCL[i].empty()) continue;
    const CElPriceRec* p = FindClass(user.DJCL[i], prices);
    // The DJJPer of the composite part is kept because the next step blanks every part; it is then
    // given to each new part. Other parts of the customer are dropped with their percentages.
    if (p && p->CL == "2") composite = p, levy = user.DJJPer[i];
  }
  if (!composite) return false;
  const std::string pri = composite->PRI;
  for (int i = 0; i < n; ++i) user.DJCL[i].clear(), user.DLPer[i] = 0, user.DJJPer[i] = 0;
  const std::vector<std::string> f = Fields(pri);
  // A composite class without a price text still counts as found: the customer is left with no
  // parts and the result is true.
  if (f.empty()) return true;
  const int segs = static_cast<int>(f.size()) / 2;
  long long lower = StrToLong(f[0]);
  const long long a = std::llabs(static_cast<long long>(energy));
  for (int k = 0; k < n && k < segs; ++k) {
    const long long next = k < segs - 1 ? StrToLong(f[k + 1]) : 0;
    const bool last = k == segs - 1 || a < next;
    const long long upper = last ? a : next;
    user.DJCL[k] = f[segs + k];
    parts[k] = static_cast<int>(upper - lower);
    // The division cuts off decimals, and llabs removes the sign that negative energy brings in.
    // For 120 with bounds 0 and 50 the parts are 50 and 70, giving 41 and 58 percent. The missing
    // point is added at the end.
    user.DLPer[k] = a >= 1 ? static_cast<int>(std::llabs(parts[k] * 100LL / energy)) : 0;
    user.DJJPer[k] = levy;
    if (last) break;
    lower = next;
  }
  // A class named by several segments is gathered in its first part and the later ones are
  // blanked. This leaves gaps, so the loops here test for an empty class instead of stopping at
  // the first one.
  for (int k = 0; k < n; ++k) {
    if (user.DJCL[k].empty()) continue;
    for (int l = k + 1; l < n; ++l)
      if (user.DJCL[l] == user.DJCL[k]) {
        user.DLPer[k] += user.DLPer[l];
        parts[k] += parts[l];
        user.DJCL[l].clear(), user.DLPer[l] = 0, user.DJJPer[l] = 0, parts[l] = 0;
      }
  }
  int sum = 0, lastUsed = -1;
  for (int k = 0; k < n; ++k)
    if (!user.DJCL[k].empty()) sum += user.DLPer[k], lastUsed = k;
  // The last used part takes the rounding difference so that the percentages add up to 100. With
  // "0,50,200,A,B,A" and 300 the shares are 16, 50 and 33; A becomes 49 after merging, and B rises
  // from 50 to 51. Zero energy gives every share as 0, so the one part in use receives the full
  // 100.
  if (lastUsed >= 0 && sum != 100) user.DLPer[lastUsed] += 100 - sum;
  return true;
}
