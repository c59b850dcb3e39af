/*
 * Moves versions of a customer between UserInfo rows and memory, and works out values such as the
 * meter multiplier from the loaded fields. GetColumnNames fixes the column order, GetSelectSql
 * turns it into a statement and sets the matching counts on the reader, and ReadRow takes the
 * values back by position, so the three must change together. DlPartCount sizes the price-part
 * arrays and the columns that go with them. The loaders run on the session's database and report
 * false or 0 without one.
 */
#include "business/model/UserInfoRec.h"

#include <cstdio>
#include <utility>

#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "platform/text/Gbk.h"

using vy::Format;

namespace {
std::string Q(const std::string& s) { return SqlQuote(s); }

// A local static is built on first use, so the hook can be set before other globals of this
// program part are initialised. It stays an empty function until then.
SplitAllAtMonthHook& SplitHook() {
  static SplitAllAtMonthHook hook;
  return hook;
}
}  // namespace

void SetSplitAllAtMonthHook(SplitAllAtMonthHook hook) { SplitHook() = std::move(hook); }
const SplitAllAtMonthHook& GetSplitAllAtMonthHook() { return SplitHook(); }

void CUserInfoRec::Reset() {
  BCl = 0;
  HO.clear(), KO.clear(), JO.clear(), HA.clear(), ADR.clear(), MMAN.clear(), TELNO.clear(), WO.clear(), UO.clear();
  MBO.clear(), GDFNote.clear(), TSBank.clear(), TSBankZH.clear(), T0.clear(), T1.clear();
  for (auto& k : BH)
    for (auto& m : k)
      for (auto& s : m) s.clear();
  DNFS = CCI = HGBZ = LLQH = DFJS = BState = ZB = 0;
  // The second number of each pair is a divisor in GetMultiplier, so the defaults 5 and 100 keep
  // it from being zero.
  DLY[0][0] = 0, DLY[0][1] = 5, DLY[1][0] = 0, DLY[1][1] = 100;
  BNUM[0] = 1, BNUM[1] = 0;
  LLLevel = DLRon = GDF = 0.0;
  DYA = 0.22;
  // The arrays are replaced whole, so a changed part count takes effect here and old entries do
  // not survive.
  const int n = DlPartCount();
  DJCL.assign(n, std::string());
  DLPer.assign(n, 0);
  DJJPer.assign(n, 0);
}

// Copies field by field, so a new field must be added here, in Move and in Reset, or it is
// silently lost.
void CUserInfoRec::Copy(const CUserInfoRec& o) {
  BCl = o.BCl;
  HO = o.HO, KO = o.KO, JO = o.JO, HA = o.HA, ADR = o.ADR, MMAN = o.MMAN, TELNO = o.TELNO, WO = o.WO, UO = o.UO;
  DNFS = o.DNFS, CCI = o.CCI, MBO = o.MBO, HGBZ = o.HGBZ;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) DLY[i][j] = o.DLY[i][j];
  BNUM[0] = o.BNUM[0], BNUM[1] = o.BNUM[1];
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      for (int x = 0; x < 2; ++x) BH[k][m][x] = o.BH[k][m][x];
  // With no price parts configured, the target keeps its own arrays; Move follows the same rule.
  if (DlPartCount() > 0) {
    DJCL = o.DJCL;
    DLPer = o.DLPer;
    DJJPer = o.DJJPer;
  }
  LLQH = o.LLQH, LLLevel = o.LLLevel, DYA = o.DYA, DLRon = o.DLRon, ZB = o.ZB, GDF = o.GDF, GDFNote = o.GDFNote;
  DFJS = o.DFJS, TSBank = o.TSBank, TSBankZH = o.TSBankZH, BState = o.BState, T0 = o.T0, T1 = o.T1;
}

// Being noexcept lets std::vector move versions when it grows instead of copying them. The numbers
// stay intact in o, but its moved texts must not be relied on afterwards.
void CUserInfoRec::Move(CUserInfoRec& o) noexcept {
  BCl = o.BCl;
  HO = std::move(o.HO), KO = std::move(o.KO), JO = std::move(o.JO), HA = std::move(o.HA), ADR = std::move(o.ADR);
  MMAN = std::move(o.MMAN), TELNO = std::move(o.TELNO), WO = std::move(o.WO), UO = std::move(o.UO);
  DNFS = o.DNFS, CCI = o.CCI, MBO = std::move(o.MBO), HGBZ = o.HGBZ;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) DLY[i][j] = o.DLY[i][j];
  BNUM[0] = o.BNUM[0], BNUM[1] = o.BNUM[1];
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      for (int x = 0; x < 2; ++x) BH[k][m][x] = std::move(o.BH[k][m][x]);
  if (DlPartCount() > 0) {
    DJCL = std::move(o.DJCL);
    DLPer = std::move(o.DLPer);
    DJJPer = std::move(o.DJJPer);
  }
  LLQH = o.LLQH, LLLevel = o.LLLevel, DYA = o.DYA, DLRon = o.DLRon, ZB = o.ZB, GDF = o.GDF;
  GDFNote = std::move(o.GDFNote);
  DFJS = o.DFJS, TSBank = std::move(o.TSBank), TSBankZH = std::move(o.TSBankZH), BState = o.BState;
  T0 = std::move(o.T0), T1 = std::move(o.T1);
}

// The order is a contract with ReadRow. With n parts there are 8 + 2n integers, 4 reals and 33 + n
// texts; n = 4 gives 16, 4 and 37. Some integer fields, such as DNFS and BState, are listed among
// the texts because ReadRow converts them itself.
void CUserInfoRec::GetColumnNames(std::vector<std::string>& ints, std::vector<std::string>& reals,
                                  std::vector<std::string>& texts) {
  const int n = DlPartCount();
  ints = {"BCl"};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) ints.push_back(Format("DLY%d%d", i, j));
  for (const char* s : {"BNUM0", "BNUM1", "ZB"}) ints.push_back(s);
  for (int i = 0; i < n; ++i) ints.push_back(Format("DLPer%d", i));
  for (int i = 0; i < n; ++i) ints.push_back(Format("DJJPer%d", i));
  reals = {"LLLevel", "GDF", "DYA", "DLRon"};
  texts = {"HO", "KO",  "JO",  "HA",      "ADR",  "MMAN",   "TELNO",    "WO",     "UO", "DNFS", "CCI",
           "MBO", "HGBZ", "LLQH", "GDFNote", "DFJS", "TSBank", "TSBankZH", "BState", "T0", "T1"};
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      for (int x = 0; x < 2; ++x) texts.push_back(Format("BH%d%d%d", k, m, x));
  for (int i = 0; i < n; ++i) texts.push_back(Format("DJCL%d", i));
}

std::string CUserInfoRec::GetSelectSql(CVyDbRd& rd, vy::sql::Connection* db) {
  std::vector<std::string> ints, reals, texts;
  GetColumnNames(ints, reals, texts);
  std::string s = "Select ";
  // Integers and reals can each end in a comma because the text list that follows is never empty.
  for (const auto& c : ints) s += c + ",";
  for (const auto& c : reals) s += c + ",";
  for (size_t i = 0; i < texts.size(); ++i) s += (i ? "," : "") + texts[i];
  s += " From UserInfo ";
  rd.SetFieldCounts(static_cast<int>(ints.size()), static_cast<int>(reals.size()), static_cast<int>(texts.size()),
                    db ? db : DlSessionDb());
  return s;
}

bool CUserInfoRec::ReadRow(const CVyDbRd& rd) {
  const int n = DlPartCount();
  const auto& iv = rd.m_nValues;
  const auto& dv = rd.m_dValues;
  const auto& sv = rd.m_sValues;
  // Checked before the first assignment, so a reader opened with too few columns leaves the record
  // untouched.
  if (static_cast<int>(iv.size()) < 8 + 2 * n || dv.size() < 4 || static_cast<int>(sv.size()) < 33 + n) return false;
  BCl = iv[0];
  DLY[0][0] = iv[1], DLY[0][1] = iv[2], DLY[1][0] = iv[3], DLY[1][1] = iv[4];
  BNUM[0] = iv[5], BNUM[1] = iv[6], ZB = iv[7];
  // The arrays grow but do not shrink; entries from n upward keep what they held.
  if (static_cast<int>(DJCL.size()) < n) DJCL.resize(n);
  if (static_cast<int>(DLPer.size()) < n) DLPer.resize(n);
  if (static_cast<int>(DJJPer.size()) < n) DJJPer.resize(n);
  // With n = 4, DLPer comes from values 8 to 11 and DJJPer from 12 to 15.
  for (int i = 0; i < n; ++i) DLPer[i] = iv[8 + i], DJJPer[i] = iv[8 + n + i];
  LLLevel = dv[0], GDF = dv[1], DYA = dv[2], DLRon = dv[3];
  HO = sv[0], KO = sv[1], JO = sv[2], HA = sv[3], ADR = sv[4], MMAN = sv[5], TELNO = sv[6], WO = sv[7], UO = sv[8];
  DNFS = StrToInt(sv[9]), CCI = StrToInt(sv[10]), MBO = sv[11], HGBZ = StrToInt(sv[12]), LLQH = StrToInt(sv[13]);
  GDFNote = sv[14], DFJS = StrToInt(sv[15]), TSBank = sv[16], TSBankZH = sv[17], BState = StrToInt(sv[18]);
  T0 = sv[19], T1 = sv[20];
  // The 21 fixed texts end at index 20; the twelve BH texts take 21 to 32, which leaves DJCL to
  // start at 33.
  int p = 21;
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      for (int x = 0; x < 2; ++x) BH[k][m][x] = sv[p++];
  for (int i = 0; i < n; ++i) DJCL[i] = sv[p + i];
  return true;
}

// A NULL divisor also becomes 0 here, which GetMultiplier then reports as not exact instead of
// computing with the placeholder.
void CUserInfoRec::ZeroMissingNumbers() {
  for (int* i : {&BCl, &DLY[0][0], &DLY[0][1], &DLY[1][0], &DLY[1][1], &BNUM[0], &BNUM[1], &ZB})
    if (*i == kVyNullInt) *i = 0;
  for (std::vector<int>* v : {&DLPer, &DJJPer})
    for (int& i : *v)
      if (i == kVyNullInt) i = 0;
  for (double* d : {&LLLevel, &GDF, &DYA, &DLRon})
    if (*d == kVyNullDouble) *d = 0;
}

bool CUserInfoRec::HasMissingNumbers() const {
  // Asked before every computation of a book's customer: the fields are
  // compared as they stand, without a list of them to walk.
  const int n = kVyNullInt;
  // These are the same fields ZeroMissingNumbers replaces; a number added to one belongs in the
  // other.
  if (BCl == n || DLY[0][0] == n || DLY[0][1] == n || DLY[1][0] == n || DLY[1][1] == n || BNUM[0] == n ||
      BNUM[1] == n || ZB == n)
    return true;
  for (int i : DLPer)
    if (i == n) return true;
  for (int i : DJJPer)
    if (i == n) return true;
  const double d = kVyNullDouble;
  return LLLevel == d || GDF == d || DYA == d || DLRon == d;
}

namespace {
// Uses the first row returned and ignores further ones. When there is no database, the statement
// fails or nothing matches, rec keeps its former values.
bool LoadFirst(CUserInfoRec& rec, const std::string& where) {
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  CVyDbRd rd(0, 0, 0, db);
  // GetSelectSql runs as an argument, so the field counts are on rd before OpenSql starts.
  if (!rd.OpenSql(CUserInfoRec::GetSelectSql(rd, db) + where) || rd.IsEOF()) return false;
  rec.ReadRow(rd);
  return true;
}
}  // namespace

// The caller sets HO and BCl first; they are the key, and the row then overwrites the whole
// version.
bool CUserInfoRec::LoadVersion() { return LoadFirst(*this, Format("Where HO='%s' And BCl=%d", Q(HO).c_str(), BCl)); }

// Months compare as texts, which works while they share one width: 202304 falls within T0 202301
// and T1 202306. An empty T1 means the version has no end yet, and state 0 is excluded.
bool CUserInfoRec::LoadForMonth(const std::string& month, const std::string& ho) {
  const std::string m = Q(month);
  return LoadFirst(*this, Format("Where HO='%s' And T0<='%s' And (T1>='%s' Or T1='') And BState<>'0'",
                                 Q(ho).c_str(), m.c_str(), m.c_str()));
}

// This object serves as the row buffer, so after the call it holds the last row read, not its
// earlier contents. A result of 0 can mean a failed statement as well as no rows.
int CUserInfoRec::LoadList(const std::string& where, std::vector<CUserInfoRec>& list) {
  list.clear();
  CVyDatabase* db = DlSessionDb();
  if (!db) return 0;
  CVyDbRd rd(0, 0, 0, db);
  if (!rd.OpenSql(GetSelectSql(rd, db) + where)) return 0;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    ReadRow(rd);
    list.push_back(*this);
  }
  return static_cast<int>(list.size());
}

int CUserInfoRec::GetBookCustomers(bool reactive, const std::string& book, std::vector<std::string>& list) {
  list.clear();
  CVyDatabase* db = DlSessionDb();
  if (!db) return 0;
  CVyDbRd rd(0, 0, 2, db);
  // Distinct works on the pair HO and KO, so a customer whose versions carry different KO values
  // comes back more than once. The scan below keeps the first, which preserves the KO order.
  if (!rd.OpenSql(Format("Select Distinct HO,KO From UserInfo Where KO Like '%s%%'%s Order By KO", Q(book).c_str(),
                         reactive ? " And BNUM1>0" : "")))
    return 0;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    bool seen = false;
    for (const auto& h : list) seen = seen || h == rd.m_sValues[0];
    if (!seen) list.push_back(rd.m_sValues[0]);
  }
  return static_cast<int>(list.size());
}

int CUserInfoRec::GetNumberSegments(std::vector<std::string>& list) {
  list.clear();
  CVyDatabase* db = DlSessionDb();
  if (!db) return 0;
  CVyDbRd rd(0, 0, 1, db);
  // Parameter 6 is the length of a customer number, so a length of 10 groups the numbers by their
  // first 8 characters.
  if (!rd.OpenSql(Format("Select Distinct Left(HO,%d) From UserInfo", DlIntParam(6) - 2))) return 0;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) list.push_back(rd.m_sValues[0]);
  return static_cast<int>(list.size());
}

// The two lists run in parallel and equal numbers must be adjacent, because collecting stops at
// the end of the first run. Numbers A, A, B with versions 1, 2, 1 give 1 and 2 for A.
int CUserInfoRec::CollectVersions(const std::vector<std::string>& numbers, const std::vector<int>& versions,
                                  const std::string& ho, std::vector<int>& out) {
  out.clear();
  size_t i = 0;
  while (i < numbers.size() && numbers[i] != ho) ++i;
  for (; i < numbers.size() && i < versions.size() && numbers[i] == ho; ++i) out.push_back(versions[i]);
  return static_cast<int>(out.size());
}

// HGBZ chooses the ratios: 1 the first, 2 the second, 3 both, 0 neither, which leaves a multiplier
// of 1. With 3 and ratios 100/5 and 10000/100, the result is 1000000 / 500 = 2000.
int CUserInfoRec::GetMultiplier(bool* exact) const {
  long long num = 1, den = 1;
  if (HGBZ % 2 == 1) num *= DLY[0][0], den *= DLY[0][1];
  if (HGBZ / 2 == 1) num *= DLY[1][0], den *= DLY[1][1];
  // Tested before the remainder and the division, since an integer division by zero is undefined.
  if (den == 0) {
    if (exact) *exact = false;
    return 0;
  }
  // A single ratio of 150/40 returns 3 with exact false; GetExactMultiplier gives 3.75 for it.
  if (exact) *exact = num % den == 0;
  return static_cast<int>(num / den);
}

double CUserInfoRec::GetExactMultiplier() const {
  double num = 1, den = 1;
  if (HGBZ % 2 == 1) num *= DLY[0][0], den *= DLY[0][1];
  if (HGBZ / 2 == 1) num *= DLY[1][0], den *= DLY[1][1];
  return den == 0 ? 0.0 : num / den;
}

bool CUserInfoRec::IsSimpleTariff() const {
  if (LLQH != 0 || ZB >= DlIntParam(14)) return false;
  int used = 0;
  // Stops at the second part that has a class; a customer with one or none still counts as simple.
  for (const auto& c : DJCL)
    if (!c.empty() && ++used >= 2) return false;
  return true;
}

// Reads the number behind the marker "&0:" in GDFNote, so "&0:0.02;" yields 0.02. The result is 0
// if the parameter is not 2, the marker is absent or no number follows it.
double CUserInfoRec::GetNoLoadLossFactor() const {
  if (DlIntParam(21) != 2) return 0.0;
  const size_t at = GDFNote.find("&0:");
  if (at == std::string::npos) return 0.0;
  double v = 0;
  return std::sscanf(GDFNote.c_str() + at + 3, "%lf", &v) == 1 ? v : 0.0;
}

// Lists the other customers named behind "&1:" in GDFNote, up to a semicolon or the end of the
// text. The numbers have a fixed length with one character between them, and that character is not
// checked.
int CUserInfoRec::GetPowerFactorGroup(std::vector<std::string>& list) const {
  list.clear();
  if (LLQH != 1) return 0;
  const size_t at = GDFNote.find("&1:");
  if (at == std::string::npos) return 0;
  std::string s = GDFNote.substr(at + 3);
  s = s.substr(0, s.find(';'));
  const int len = DlIntParam(6);
  if (len <= 0) return 0;
  // The added 1 stands for the separator the last number lacks: three numbers of length 4 take 14
  // characters, and 15 / 5 = 3. An incomplete number at the end is dropped.
  const int count = (static_cast<int>(s.size()) + 1) / (len + 1);
  std::vector<std::string> seen;
  for (int i = 0; i < count; ++i) {
    const std::string h = s.substr(static_cast<size_t>(i) * (len + 1), len);
    bool dup = false;
    for (const auto& x : seen) dup = dup || x == h;
    seen.push_back(h);
    if (!dup && h != HO) list.push_back(h);
  }
  return static_cast<int>(list.size());
}
