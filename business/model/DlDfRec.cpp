/*
 * Maps the monthly rows of table DLDF to CDlDfRec and back, and builds meter readings, parts and
 * lists on top of them. GetColumnNames fixes the column order; the select text, ReadRow, the
 * layout and the writers go by position, so a column added in one place must be added in all. A
 * record is found by HO and MT, which the caller sets before loading, saving or asking for
 * readings. Start readings come from the end readings of an earlier month in DLDF or from table
 * BJDL, and January reaches into the year file before the session's. Where a connection is
 * optional, null usually means the session's.
 */
#include "business/model/DlDfRec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_map>

#include "business/model/DirSheet.h"
#include "business/model/DlCodes.h"
#include "business/model/DlParamTables.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/sqlserver/Engine.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

using vy::Format;

namespace {

using Conn = vy::sql::Connection;

// For use between quotes that the statement text already has; SqlLiteral is used where the quotes
// must come with the value.
std::string Q(const std::string& s) { return SqlQuote(s); }

// The result can still be null, so Load and the list functions test it again after the call.
Conn* OrSession(Conn* db) { return db ? db : DlSessionDb(); }

// The year file before the session's, opened on own; false when there is
// none or it cannot be opened.
bool OpenPreviousYear(CVyDatabase& own) {
  CVyApp* app = GetApp();
  if (!app) return false;
  const std::string name = app->m_session.GetAdjacentYearDb(true);
  return !name.empty() && OpenDatabase(name, own);
}

// The four digits of the year in a year file's name.
std::string YearOfDb(Conn* db) {
  const std::string name = db ? db->GetDatabaseName() : std::string();
  // The year stands at positions 7 to 10. A shorter name gives an empty text, since substr would
  // throw below seven characters and cut the year below eleven.
  return name.size() >= 11 ? name.substr(7, 4) : std::string();
}

// Looks at the last two characters: 202401 is January, 202402 is not. A text shorter than two
// characters counts as January too.
bool IsJanuary(const std::string& mt) { return mt.size() < 2 || mt.substr(mt.size() - 2) <= "01"; }

bool Near(double a, double b, double tol) { return std::fabs(a - b) < tol; }

// The customer numbers as quoted literals, so many to a statement.
std::vector<std::string> InLists(const std::vector<std::string>& numbers, size_t per = 400) {
  // 1000 numbers give lists of 400, 400 and 200. No numbers give no list, so a caller looping over
  // the result never sends an empty In (). per must be above zero for the loop to advance.
  std::vector<std::string> lists;
  for (size_t i = 0; i < numbers.size(); i += per) {
    std::string l;
    for (size_t j = i; j < numbers.size() && j < i + per; ++j) l += (j > i ? "," : "") + SqlLiteral(numbers[j]);
    lists.push_back(l);
  }
  return lists;
}

}  // namespace

// --- Columns, reading and writing -----------------------------------------------------

void CDlDfRec::GetColumnNames(std::vector<std::string>& ints, std::vector<std::string>& reals,
                              std::vector<std::string>& texts) {
  // The order is a contract: 13 integers, 26 reals and 18 texts, 57 columns in all. The counts are
  // repeated in GetSelectSql and ReadRow, which take the values by position.
  ints.clear();
  for (const char* n : {"TZDL", "FeDL", "CuDL", "ZBDL", "BJDL"})
    for (int k = 0; k < 2; ++k) ints.push_back(Format("%s%d", n, k));
  for (const char* n : {"XSDL", "JFDL", "DJDL"}) ints.push_back(n);
  reals = {"LL", "JBDF", "DLDF", "LLDF", "DJDF", "DYDL", "QTDF", "YE", "BC1", "BC2", "FL", "ZN", "SZN", "BhDF"};
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      for (int x = 0; x < 2; ++x) reals.push_back(Format("DL%d%d%d", k, m, x));
  // CCI is a number in the record but a text column here, so it is parsed on reading and written
  // in quotes.
  texts = {"HO", "KO", "JO", "WO", "UO", "MT", "FPO", "ZNO", "CCI"};
  for (int i = 0; i < 5; ++i) texts.push_back(Format("OPNO%d", i));
  for (int i = 0; i < 4; ++i) texts.push_back(Format("T%d", i));
}

namespace {
// Built once, at the first call. The select runs integers, reals, texts, while Layout and the
// writers run texts, integers, reals, so a position in one is not a position in the other.
const std::string& DlDfColumns() {
  static const std::string s = [] {
    std::vector<std::string> ints, reals, texts;
    CDlDfRec::GetColumnNames(ints, reals, texts);
    std::string r = "Select ";
    for (const auto& c : ints) r += c + ",";
    for (const auto& c : reals) r += c + ",";
    for (size_t i = 0; i < texts.size(); ++i) r += (i ? "," : "") + texts[i];
    return r + " From DLDF ";
  }();
  return s;
}
}  // namespace

// Has to run before the reader opens the statement, as it also tells rd how many values of each
// type a row has. The text ends in a blank, ready for a Where clause.
std::string CDlDfRec::GetSelectSql(CVyDbRd& rd, vy::sql::Connection* db) {
  rd.SetFieldCounts(13, 26, 18, OrSession(db));
  return DlDfColumns();
}

void CDlDfRec::ReadRow(const CVyDbRd& rd) {
  const auto& iv = rd.m_nValues;
  const auto& dv = rd.m_dValues;
  const auto& sv = rd.m_sValues;
  // A row with too few values leaves the record as it was.
  if (iv.size() < 13 || dv.size() < 26 || sv.size() < 18) return;
  // DlZeroIfNull's, inline: this runs for every record a book reads.
  const auto zi = [](int v) { return v == kVyNullInt ? 0 : v; };
  const auto zd = [](double v) { return v == kVyNullDouble ? 0.0 : v; };
  int p = 0;
  for (int* a : {TZDL, FeDL, CuDL, ZBDL, BJDL})
    for (int k = 0; k < 2; ++k) a[k] = zi(iv[p++]);
  XSDL = zi(iv[p++]), JFDL = zi(iv[p++]), DJDL = zi(iv[p++]);
  p = 0;
  for (double* d : {&LL, &JBDF, &DLDF, &LLDF, &DJDF, &DYDL, &QTDF, &YE, &BC1, &BC2, &FL, &ZN, &SZN, &BhDF})
    *d = zd(dv[p++]);
  // Cleared first, so that a record read into twice does not keep the marks of its earlier row.
  NullReadings = 0;
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      for (int x = 0; x < 2; ++x) {
        const double v = dv[p++];
        // One bit for each of the twelve readings: DL121 takes bit 1*6 + 2*2 + 1 = 11. Once DL
        // holds 0 for a null, this mask is all that tells a missing reading from a true zero.
        if (v == kVyNullDouble) NullReadings |= 1u << (k * 6 + m * 2 + x);
        DL[k][m][x] = zd(v);
      }
  HO = sv[0], KO = sv[1], JO = sv[2], WO = sv[3], UO = sv[4], MT = sv[5], FPO = sv[6], ZNO = sv[7];
  CCI = StrToInt(sv[8]);
  for (int i = 0; i < 5; ++i) OPNO[i] = sv[9 + i];
  for (int i = 0; i < 4; ++i) T[i] = sv[14 + i];
}

// Names the first reading that was null in the row last read, or gives an empty text. Only the
// meters the customer has are looked at, BNUM per kind and three at most, so nulls of unused
// meters do not count.
std::string CDlDfRec::GetMissingReading(const CUserInfoRec& user) const {
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < std::min(DlZeroIfNull(user.BNUM[k]), 3); ++m)
      for (int x = 0; x < 2; ++x)
        if (NullReadings >> (k * 6 + m * 2 + x) & 1u) return Format("DL%d%d%d", k, m, x);
  return std::string();
}

namespace {

// A quoted text literal appended to out.
void AppendQuoted(std::string& out, const std::string& s) {
  // An inner quote is doubled so that it does not end the literal: O'K becomes 'O''K'.
  out += '\'';
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
}

}  // namespace

namespace {

// For |s| below 2^51: s is a whole number (as s == nearbyint(s), without
// the library call).
inline bool IsWhole(double s) { return static_cast<double>(static_cast<long long>(s)) == s; }

}  // namespace

void DlAppendFixed(std::string& out, double d, int decimals) {
  // The largest double has 309 digits before the point, so there is room for a sign, the point and
  // some 80 decimals. If a text is longer, to_chars reports an error and Format takes over.
  char buf[400];
  // Most amounts lie on their decimals: d times 10^decimals is then a whole
  // number well inside a double's integers, off the exact product by far
  // less than a half, so its digits are those of the correctly rounded text.
  static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  if (decimals >= 0 && decimals <= 6) {
    const double s = d * kScale[decimals];
    // The size test must come first: converting a NaN, an infinity or a huge value to long long is
    // undefined, and all three fail the comparison.
    if (std::fabs(s) < 2251799813685248.0 && IsWhole(s)) {  // below 2^51
      // Written backwards into a buffer, appended once.
      char text[32];
      char* p = text + sizeof text;
      unsigned long long v = static_cast<unsigned long long>(std::fabs(s));
      // Digits come out from the right, decimals first, with zeros where v has run out. 0.05 on
      // two decimals has v = 5 and gives 5, 0, the point, and then a 0 from the do loop, which
      // writes at least one digit.
      for (int k = 0; k < decimals; ++k) *--p = static_cast<char>('0' + v % 10), v /= 10;
      if (decimals > 0) *--p = '.';
      do *--p = static_cast<char>('0' + v % 10), v /= 10;
      while (v);
      // signbit rather than d < 0, so that -0.0 becomes -0.00 as it does from to_chars.
      // ChangedWriter counts on the two zeros having different texts.
      if (std::signbit(d)) *--p = '-';
      out.append(p, static_cast<size_t>(text + sizeof text - p));
      return;
    }
  }
  if (std::isfinite(d)) {
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, decimals);
    if (r.ec == std::errc()) {
      out.append(buf, static_cast<size_t>(r.ptr - buf));
      return;
    }
  }
  // Left for infinities, NaN and texts too long for buf.
  out += Format("%.*lf", decimals, d);
}

// Tells whether writing d on so many decimals and reading it again gives the same double. 0.1 on
// two decimals does, as 10 / 100; 0.125 loses its last digit and does not.
bool DlFixedReadsBack(double d, int decimals) {
  static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  if (decimals >= 0 && decimals <= 6) {
    // On its decimals, the text is the whole number over the scale exactly,
    // and it reads back as their quotient (both exact, the division and the
    // reading both rounded to the nearest).
    const double s = d * kScale[decimals];
    if (std::fabs(s) < 2251799813685248.0 && IsWhole(s)) return s / kScale[decimals] == d;
  }
  std::string t;
  DlAppendFixed(t, d, decimals);
  double back = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), back);
  // The whole text must be consumed, not just a number at its start. NaN gives false, as it does
  // not equal itself.
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && back == d;
}

namespace {

void AppendFixed(std::string& out, double d, int decimals) { DlAppendFixed(out, d, decimals); }

// The longest long long takes 20 characters with its sign, so the buffer suffices and the error
// code needs no test.
void AppendInt(std::string& out, long long i) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, i);
  out.append(buf, static_cast<size_t>(r.ptr - buf));
}

// The DLDF columns in the order of GetColumnNames (texts, integers, reals),
// with the indexed ones marked.
struct DlDfLayout {
  // The three vectors run in parallel: entry i of each belongs to column i, the number used by the
  // emitters and by the bits of ChangedWriter's mask.
  std::vector<std::string> columns;
  std::vector<std::string> assigns;  // ",col="
  std::vector<char> indexed;
};

const DlDfLayout& Layout() {
  static const DlDfLayout l = [] {
    DlDfLayout r;
    std::vector<std::string> ints, reals, texts;
    CDlDfRec::GetColumnNames(ints, reals, texts);
    // The updates here pass these columns over even when their values differ from the stored row.
    // Of the statements built in this part, only the insert writes them, so moving a record to
    // another book or month needs a statement of its own.
    static const std::set<std::string> kKeys = {"HO", "KO", "JO", "WO", "UO", "MT", "T2"};
    for (const auto* list : {&texts, &ints, &reals})
      for (const auto& c : *list)
        r.columns.push_back(c), r.assigns.push_back("," + c + "="), r.indexed.push_back(kKeys.count(c) > 0);
    return r;
  }();
  return l;
}

// Walks the values in Layout's order. For each one, Begin gets the column number, may append a
// prefix and says whether the value is wanted; if so, the value goes into the emitter's buffer.
// The buffer is fetched once, so an emitter must keep the same string throughout.
template <typename Emit>
void EmitValueTexts(const CDlDfRec& r, Emit&& emit) {
  // In the order of GetColumnNames: texts, integers, reals. Each value is
  // written into the buffer given, after what the caller put there.
  int i = 0;
  std::string& out = emit.Buffer();
  auto next = [&](auto&& write) {
    // The number moves on for a refused column as well, or later values would be paired with the
    // wrong names.
    if (emit.Begin(i)) write(out);
    ++i;
  };
  for (const std::string* s : {&r.HO, &r.KO, &r.JO, &r.WO, &r.UO, &r.MT, &r.FPO, &r.ZNO})
    next([&](std::string& o) { AppendQuoted(o, *s); });
  next([&](std::string& o) { o += '\'', AppendInt(o, r.CCI), o += '\''; });
  for (const auto& s : r.OPNO) next([&](std::string& o) { AppendQuoted(o, s); });
  for (const auto& s : r.T) next([&](std::string& o) { AppendQuoted(o, s); });
  for (const int* a : {r.TZDL, r.FeDL, r.CuDL, r.ZBDL, r.BJDL})
    for (int k = 0; k < 2; ++k) next([&](std::string& o) { AppendInt(o, a[k]); });
  for (int v : {r.XSDL, r.JFDL, r.DJDL}) next([&](std::string& o) { AppendInt(o, v); });
  // LL has six decimals, the amounts two and the readings three. ChangedWriter and
  // ValueTextsReadBack repeat these figures and must agree with them.
  next([&](std::string& o) { AppendFixed(o, r.LL, 6); });
  for (double d : {r.JBDF, r.DLDF, r.LLDF, r.DJDF, r.DYDL, r.QTDF, r.YE, r.BC1, r.BC2, r.FL, r.ZN, r.SZN, r.BhDF})
    next([&](std::string& o) { AppendFixed(o, d, 2); });
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      for (int x = 0; x < 2; ++x) next([&](std::string& o) { AppendFixed(o, r.DL[k][m][x], 3); });
}

// Collects each value as its own text.
struct ListEmit {
  std::vector<std::string>* values = nullptr;
  std::string buf;
  // npos until the first Begin, so that the first Flush does not push an empty entry.
  size_t pending = std::string::npos;
  std::string& Buffer() { return buf; }
  bool Begin(int) {
    // A value is complete only when the next one begins, so each Begin stores the one before it.
    Flush();
    pending = 0;
    return true;
  }
  // Stores the last value, which no further Begin would do. To be called once at the end: after
  // the first Begin, every call pushes an entry.
  void Flush() {
    if (pending != std::string::npos) values->push_back(buf), buf.clear();
  }
};
// Appends "col=value" for every column not indexed, comma-separated.
struct SetEmit {
  std::string* out;
  bool first = true;
  std::string& Buffer() { return *out; }
  bool Begin(int i) {
    const DlDfLayout& l = Layout();
    // Refused before anything is appended and before first changes, so a skipped column leaves no
    // stray comma.
    if (l.indexed[static_cast<size_t>(i)]) return false;
    if (!first) *out += ',';
    first = false;
    *out += l.columns[static_cast<size_t>(i)];
    *out += '=';
    return true;
  }
};
// Appends the values comma-separated.
struct JoinEmit {
  // Takes every value, the indexed columns included, as an insert has to supply them.
  std::string* out;
  bool first = true;
  std::string& Buffer() { return *out; }
  bool Begin(int) {
    if (!first) *out += ',';
    first = false;
    return true;
  }
};
}  // namespace

namespace {

// Appends "col=value" for the columns not indexed whose value differs from
// the stored record's; numbers bit for bit, so that -0 and 0 differ as
// their texts do. The columns in the order of EmitValueTexts.
class ChangedWriter {
 public:
  // values, when given, receives each value written, in order, and out is
  // left alone: Mask tells the columns (57 of them, within its 64 bits).
  ChangedWriter(std::string& out, const CDlDfRec& now, const CDlDfRec& stored,
                std::vector<vy::sql::WriteValue>* values = nullptr)
      : out_(out), now_(now), was_(stored), values_(values) {}
  // Meaningful only after Write. Each mode has its own mark: the mask when values are collected,
  // first_ when text is appended.
  bool None() const { return values_ ? mask_ == 0 : first_; }
  // With values: the columns written (bit i for column i), and CCI's
  // column when it is among them (it stays a literal of the form).
  uint64_t Mask() const { return mask_; }
  // SIZE_MAX when CCI is not among the columns written.
  size_t Cci() const { return cci_; }
  // Compares the two records column by column. Differs must be called exactly once per column,
  // unchanged ones included, because the column is known only by the count of calls; one call too
  // few or too many would shift every later name.
  void Write() {
    static std::string CDlDfRec::* const kTexts[] = {&CDlDfRec::HO, &CDlDfRec::KO, &CDlDfRec::JO,  &CDlDfRec::WO,
                                                     &CDlDfRec::UO, &CDlDfRec::MT, &CDlDfRec::FPO, &CDlDfRec::ZNO};
    for (auto m : kTexts) Text(now_.*m, was_.*m);
    // When values are collected, CCI's column number is kept (i_ - 1, as Differs has already moved
    // on) and no value is pushed. The form then has no placeholder for CCI, and the others still
    // match their values one to one.
    if (Differs(now_.CCI != was_.CCI)) {
      if (values_)
        cci_ = i_ - 1;
      else
        out_ += '\'', AppendInt(out_, now_.CCI), out_ += '\'';
    }
    for (int k = 0; k < 5; ++k) Text(now_.OPNO[k], was_.OPNO[k]);
    for (int k = 0; k < 4; ++k) Text(now_.T[k], was_.T[k]);
    static int (CDlDfRec::* const kPairs[])[2] = {&CDlDfRec::TZDL, &CDlDfRec::FeDL, &CDlDfRec::CuDL, &CDlDfRec::ZBDL,
                                                  &CDlDfRec::BJDL};
    for (auto m : kPairs)
      for (int k = 0; k < 2; ++k) Int((now_.*m)[k], (was_.*m)[k]);
    Int(now_.XSDL, was_.XSDL), Int(now_.JFDL, was_.JFDL), Int(now_.DJDL, was_.DJDL);
    Real(now_.LL, was_.LL, 6);
    static double CDlDfRec::* const kReals[] = {&CDlDfRec::JBDF, &CDlDfRec::DLDF, &CDlDfRec::LLDF, &CDlDfRec::DJDF,
                                                &CDlDfRec::DYDL, &CDlDfRec::QTDF, &CDlDfRec::YE,   &CDlDfRec::BC1,
                                                &CDlDfRec::BC2,  &CDlDfRec::FL,   &CDlDfRec::ZN,   &CDlDfRec::SZN,
                                                &CDlDfRec::BhDF};
    for (auto m : kReals) Real(now_.*m, was_.*m, 2);
    for (int k = 0; k < 2; ++k)
      for (int m = 0; m < 3; ++m)
        for (int x = 0; x < 2; ++x) Real(now_.DL[k][m][x], was_.DL[k][m][x], 3);
  }

 private:
  // Whether column i_ is written (its "col=" then appended); moves on.
  bool Differs(bool changed) {
    // Counted before the decision, so that unchanged and indexed columns move the position too.
    const size_t i = i_++;
    if (!changed || layout_.indexed[i]) return false;
    if (values_) {
      mask_ |= uint64_t{1} << i;
      return true;
    }
    const std::string& a = layout_.assigns[i];
    // Each assignment text starts with a comma. For the first column it is appended from position
    // 1, so ",JBDF=" goes in as "JBDF=".
    out_.append(a, first_ ? 1 : 0);
    first_ = false;
    return true;
  }
  void Text(const std::string& a, const std::string& b) {
    if (!Differs(a != b)) return;
    if (values_)
      values_->push_back(vy::sql::WriteValue::OfText(a));
    else
      AppendQuoted(out_, a);
  }
  void Int(int a, int b) {
    if (!Differs(a != b)) return;
    if (values_)
      values_->push_back(vy::sql::WriteValue::OfInt(a));
    else
      AppendInt(out_, a);
  }
  void Real(double a, double b, int decimals) {
    // Compares the doubles, not their texts: 1.001 and 1.002 are both written as 1.00 on two
    // decimals, yet the column counts as changed. A NaN with the same bits counts as unchanged.
    if (!Differs(std::memcmp(&a, &b, sizeof a) != 0)) return;
    if (values_)
      values_->push_back(vy::sql::WriteValue::OfReal(a, decimals));
    else
      AppendFixed(out_, a, decimals);
  }

  // The records and the text are held by reference and must outlive the writer.
  std::string& out_;
  const CDlDfRec& now_;
  const CDlDfRec& was_;
  std::vector<vy::sql::WriteValue>* values_;
  const DlDfLayout& layout_ = Layout();
  // Not set back after Write, so a writer serves for one pass.
  size_t i_ = 0;
  bool first_ = true;
  uint64_t mask_ = 0;
  size_t cci_ = SIZE_MAX;
};

}  // namespace

// Tells whether the written texts lose nothing, that is, whether a row written from this record
// would give the same doubles when read. Texts and integers need no test; a single real finer than
// its decimals makes the answer false.
bool CDlDfRec::ValueTextsReadBack() const {
  // A zero (most amounts) reads back on any decimals.
  const auto readsBack = [](double d, int decimals) { return d == 0.0 || DlFixedReadsBack(d, decimals); };
  if (!readsBack(LL, 6)) return false;
  for (double d : {JBDF, DLDF, LLDF, DJDF, DYDL, QTDF, YE, BC1, BC2, FL, ZN, SZN, BhDF})
    if (!readsBack(d, 2)) return false;
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      for (int x = 0; x < 2; ++x)
        if (!readsBack(DL[k][m][x], 3)) return false;
  return true;
}

// Updates only what differs from stored, which should therefore be the row as the table has it.
// The condition is appended as given, so the caller quotes the values in it.
std::string CDlDfRec::GetChangedUpdateSql(const CDlDfRec& stored, const std::string& where) const {
  std::string s;
  s.reserve(600 + where.size());
  s = "Update DLDF Set ";
  ChangedWriter w(s, *this, stored);
  w.Write();
  // An Update needs at least one assignment. With nothing changed, T[1] equals the stored text, so
  // the row keeps its content while the statement still counts the rows it matches.
  if (w.None()) s += "T1=", AppendQuoted(s, T[1]);
  s += " Where ";
  s += where;
  return s;
}

// The same update as GetChangedUpdateSql, but with a question mark for each value and the values
// beside it in column order. The form ends open after Where, for the caller to add the condition.
// What w held before is replaced.
void CDlDfRec::GetChangedUpdate(const CDlDfRec& stored, vy::sql::ValuesWrite* w) const {
  w->values.clear();
  // The form is handed over only because the writer needs a text to refer to; with values given,
  // it stays untouched until build or the copy below sets it.
  ChangedWriter c(w->form, *this, stored, &w->values);
  c.Write();
  const DlDfLayout& l = Layout();
  // The form of the columns written; CCI stays a literal of it.
  const auto build = [&](std::string& f, uint64_t mask) {
    f = "Update DLDF Set ";
    bool first = true;
    for (size_t i = 0; i < l.columns.size(); ++i) {
      if (!(mask >> i & 1)) continue;
      f.append(l.assigns[i], first ? 1 : 0);
      first = false;
      // CCI's value stands in the text itself, matching the value that Write did not push.
      if (i == c.Cci())
        f += '\'', AppendInt(f, CCI), f += '\'';
      else
        f += '?';
    }
    f += " Where ";
  };
  if (c.None()) {
    w->form = "Update DLDF Set T1=? Where ";
    w->values.push_back(vy::sql::WriteValue::OfText(T[1]));
    return;
  }
  // Such a form holds one record's CCI value, so keeping it under the mask would hand that value
  // to other records.
  if (c.Cci() != SIZE_MAX) return build(w->form, c.Mask());
  // A book's rewrites change a few sets of columns: their forms are kept.
  static thread_local std::unordered_map<uint64_t, std::string> forms;
  // Kept per thread, so no lock is needed. The mask alone decides the text here, since everything
  // else in the form is a placeholder.
  auto it = forms.find(c.Mask());
  if (it == forms.end()) {
    // Keeps the memory bounded. clear invalidates the iterator found above, but the next statement
    // sets it anew.
    if (forms.size() >= 4096) forms.clear();
    it = forms.emplace(c.Mask(), std::string()).first;
    build(it->second, c.Mask());
  }
  w->form = it->second;
}

// Gives 57 texts in Layout's order, each as it would stand in a statement, with quotes around the
// text columns.
std::vector<std::string> CDlDfRec::GetValueTexts() const {
  std::vector<std::string> v;
  v.reserve(64);
  ListEmit e;
  e.values = &v;
  EmitValueTexts(*this, e);
  e.Flush();
  return v;
}

// Column names and values both follow Layout's order, which is what pairs them. The head with the
// names is built once and reused.
std::string CDlDfRec::GetInsertSql() const {
  static const std::string head = [] {
    std::string cols;
    for (const auto& c : Layout().columns) cols += (cols.empty() ? "" : ",") + c;
    return "Insert Into DLDF(" + cols + ") Values(";
  }();
  std::string s;
  s.reserve(head.size() + 600);
  s = head;
  EmitValueTexts(*this, JoinEmit{&s});
  s += ')';
  return s;
}

std::string CDlDfRec::GetUpdateSql(const std::string& where) const {
  // The indexed columns (customer, book, ledger, node, office, month and
  // settlement day) are left as stored, so the row is rewritten in place
  // without touching an index.
  std::string s;
  s.reserve(1200 + where.size());
  s = "Update DLDF Set ";
  EmitValueTexts(*this, SetEmit{&s});
  s += " Where ";
  s += where;
  return s;
}

// Texts, integers and readings must match exactly, while LL and the amounts may differ by about a
// millionth. NullReadings and MeterEnergy are not compared, so a null reading equals a zero one.
bool CDlDfRec::IsEqual(const CDlDfRec& o) const {
  if (HO != o.HO || KO != o.KO || JO != o.JO || WO != o.WO || UO != o.UO || MT != o.MT || FPO != o.FPO ||
      ZNO != o.ZNO || CCI != o.CCI)
    return false;
  for (int i = 0; i < 5; ++i)
    if (OPNO[i] != o.OPNO[i]) return false;
  for (int i = 0; i < 4; ++i)
    if (T[i] != o.T[i]) return false;
  for (int k = 0; k < 2; ++k)
    if (TZDL[k] != o.TZDL[k] || FeDL[k] != o.FeDL[k] || CuDL[k] != o.CuDL[k] || ZBDL[k] != o.ZBDL[k] ||
        BJDL[k] != o.BJDL[k])
      return false;
  if (XSDL != o.XSDL || JFDL != o.JFDL || DJDL != o.DJDL) return false;
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      for (int x = 0; x < 2; ++x)
        if (DL[k][m][x] != o.DL[k][m][x]) return false;
  if (!Near(LL, o.LL, 0.000001) || !Near(BhDF, o.BhDF, 0.000001)) return false;
  // Both arrays must list the same twelve fields in the same order, as they are compared by index.
  const double a[] = {JBDF, DLDF, LLDF, DJDF, DYDL, QTDF, YE, BC1, BC2, FL, ZN, SZN};
  const double b[] = {o.JBDF, o.DLDF, o.LLDF, o.DJDF, o.DYDL, o.QTDF, o.YE, o.BC1, o.BC2, o.FL, o.ZN, o.SZN};
  for (int i = 0; i < 12; ++i)
    if (std::fabs(a[i] - b[i]) > 0.000001) return false;
  return true;
}

// Finds the row by the HO and MT already set. When there is none or the query fails, the record
// keeps its content; when found, the row overwrites everything, HO and MT included.
bool CDlDfRec::Load(vy::sql::Connection* db) {
  db = OrSession(db);
  if (!db) return false;
  CVyDbRd rd(0, 0, 0, db);
  if (!rd.OpenSql(GetSelectSql(rd, db) + Format("Where HO='%s' And MT='%s'", Q(HO).c_str(), Q(MT).c_str())) ||
      rd.IsEOF())
    return false;
  ReadRow(rd);
  return true;
}

// Writes only the twelve readings, TZDL and QTDF. The test on OPNO2 is part of the statement, so a
// record settled in the meantime is refused without a separate look. No row hit means Settled,
// which is also the answer when the record does not exist.
DlSaveResult CDlDfRec::SaveReadings() const {
  CVyDatabase* db = DlSessionDb();
  if (!db) return DlSaveResult::Failed;
  std::string s = "Update DLDF Set ";
  for (int k = 0; k < 2; ++k) {
    for (int m = 0; m < 3; ++m)
      for (int x = 0; x < 2; ++x) s += Format("DL%d%d%d=%.3lf,", k, m, x, DL[k][m][x]);
    s += Format("TZDL%d=%d,", k, TZDL[k]);
  }
  // Last in the list and without a comma, which closes the assignments after the commas of the
  // loops.
  s += Format("QTDF=%.2lf", QTDF);
  s += Format(" Where MT='%s' And HO='%s' And OPNO2=''", Q(MT).c_str(), Q(HO).c_str());
  int count = 0;
  if (!db->ExecSQLCount(s, count)) return DlSaveResult::Failed;
  return count > 0 ? DlSaveResult::Saved : DlSaveResult::Settled;
}

// --- Parts and metered energy -------------------------------------------------------------

void CDlDfRec::LoadParts(CUserInfoRec& user, std::vector<CDlDfPerRec>& parts) const {
  // The parts are filled in steps: the classes of the customer's tariff, the stored figures of
  // each class, then prices and class names. parts may have more than n entries, and those beyond
  // n are left alone.
  const int n = DlPartCount();
  if (static_cast<int>(parts.size()) < n) parts.resize(n);
  // Shares read from empty columns split as 0, never as the stand-in.
  user.ZeroMissingNumbers();
  std::vector<CElPriceRec> prices;
  CDirSheetRec sheet;
  // Without a sheet for the month the price list stays empty, and the parts still get their
  // classes and stored figures.
  if (sheet.FindForMonth(2, MT)) CElPriceRec().LoadAll(prices, sheet.T);
  std::vector<int> energies;
  ExpandCompositeTariff(user, JFDL, prices, energies);
  // Brought to n entries so that the next loop can index it; added entries are empty and mark
  // parts without a class.
  user.DJCL.resize(n);
  // The code serves as the name at first, so a class absent from the class table still shows
  // something.
  for (int i = 0; i < n; ++i) parts[i].DJCL = parts[i].ClassName = user.DJCL[i];
  CVyDatabase* db = DlSessionDb();
  if (db) {
    CVyDbRd rd(3, 12, 1, db);
    if (rd.OpenSql(Format("Select DL,DJDL,BhDL,JBDF,DF,LLDF,DJDF,DYDL,QTDF,BhDF,ZN,SZN,YE,BC1,BC2,DJCL From DLDFPer "
                          "\t\t\tWhere HO='%s' And MT='%s' Order By DJCL",
                          Q(HO).c_str(), Q(MT).c_str())))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext())
        for (int i = 0; i < n; ++i) {
          CDlDfPerRec& p = parts[i];
          // Rows are matched by class code, not by position. A row of a class the customer no
          // longer has is passed over, and a part without a row keeps the figures it came with.
          if (p.DJCL != rd.m_sValues[0]) continue;
          p.DL = DlZeroIfNull(rd.m_nValues[0]), p.DJDL = DlZeroIfNull(rd.m_nValues[1]);
          p.BhDL = DlZeroIfNull(rd.m_nValues[2]);
          int d = 0;
          for (double* v : {&p.JBDF, &p.DF, &p.LLDF, &p.DJDF, &p.DYDL, &p.QTDF, &p.BhDF, &p.ZN, &p.SZN, &p.YE, &p.BC1,
                            &p.BC2})
            *v = DlZeroIfNull(rd.m_dValues[d++]);
          break;
        }
  }
  // After the rows are read, because the lookup takes the part's energy as well as its class.
  for (int i = 0; i < n; ++i)
    if (!parts[i].DJCL.empty()) parts[i].Price = LookUpTariffPrice(parts[i].DJCL, parts[i].DL, prices);
  std::vector<CElPriceClRec> classes;
  CElPriceClRec::LoadAll(classes);
  for (int i = 0; i < n; ++i)
    for (const CElPriceClRec& c : classes)
      if (c.KNO == parts[i].DJCL) {
        parts[i].ClassName = c.NA;
        break;
      }
}

// Fills MeterEnergy with the plain difference of each meter and BJDL with the multiplied sum per
// kind. The result is what GetMultiplier reports about exactness; the energies are computed either
// way.
bool CDlDfRec::ComputeMeteredEnergy(const CUserInfoRec& user, const std::vector<CDnbRec>& models) {
  bool exact = true;
  user.GetMultiplier(&exact);
  const double m = user.GetExactMultiplier();
  for (int k = 0; k < 2; ++k) {
    double total = 0;
    for (int i = 0; i < 3; ++i) {
      const double s = DL[k][i][0], e = DL[k][i][1];
      double energy = 0;
      if (e >= s) {
        energy = e - s;
      } else if (!user.BH[k][i][0].empty()) {
        CDnbRec model;
        // An end reading below the start is taken as a register that ran over, with ZL as its
        // whole digits. For ZL = 4, start 9990 and end 15, r is 9999.99999 and the energy 15 +
        // 9.99999 = 24.99999, which rounds to 25 at multiplier 1. Without a known model, or with a
        // reading beyond the register, the energy stays 0.
        if (model.Find(user.BH[k][i][0], models) && model.ZL > 0) {
          const double r = std::pow(10.0, model.ZL) - 0.00001;
          if (r > s && r > e) energy = e + (r - s);
        }
      }
      MeterEnergy[k][i] = energy;
      total += energy;
    }
    // Rounded once, on the sum: two meters with 0.4 each give 1 at multiplier 1, where rounding
    // each would give 0.
    BJDL[k] = static_cast<int>(RoundTo(m * total, 0));
  }
  return exact;
}

// --- Start readings ----------------------------------------------------------------------------

bool CDlDfRec::GetLastReadingDate(std::string& date) const {
  // The current record has to exist, and false says it does not. True with an empty date means
  // that no earlier record was found. A second record is used so that this one stays unchanged.
  CDlDfRec self;
  self.HO = HO, self.MT = MT;
  if (!self.Load(nullptr)) return false;
  date.clear();
  CVyDatabase prev;
  Conn* db = DlSessionDb();
  if (IsJanuary(MT)) {
    if (!OpenPreviousYear(prev)) return true;
    db = &prev;
  }
  // Descending order puts the closest month before MT first; the result is that month and its T0
  // joined into one text.
  date = GetSqlString(db, Format("Select MT+T0 From DLDF Where HO='%s' And MT<'%s' Order By MT DESC", Q(HO).c_str(),
                                 Q(MT).c_str()));
  return true;
}

// Sets start and end to the same stored value, so no energy results until an end reading is
// entered. Without a row all readings become 0 and the result is false; the old ones are
// overwritten in both cases.
bool CDlDfRec::LoadInitialReadings(vy::sql::Connection* db) {
  db = OrSession(db);
  if (db) {
    CVyDbRd rd(0, 6, 0, db);
    if (rd.OpenSql(Format("Select DL00,DL01,DL02,DL10,DL11,DL12 From BJDL Where MT='%s' And HO='%s'", Q(MT).c_str(),
                          Q(HO).c_str())) &&
        !rd.IsEOF()) {
      // The six values lie in order of kind, then meter: DL12 is at 1*3 + 2 = 5.
      for (int k = 0; k < 2; ++k)
        for (int m = 0; m < 3; ++m) DL[k][m][0] = DL[k][m][1] = rd.m_dValues[k * 3 + m];
      return true;
    }
  }
  for (auto& k : DL)
    for (auto& m : k) m[0] = m[1] = 0;
  return false;
}

// Takes the end readings of the customer's last record in the file, or the initial readings of MT
// when there is no record. For January the file is that of the year before; if it cannot be
// opened, the result is false and the readings stay as they were.
bool CDlDfRec::LoadStartReadings() {
  CVyDatabase prev;
  Conn* db = DlSessionDb();
  if (IsJanuary(MT)) {
    if (!OpenPreviousYear(prev)) return false;
    db = &prev;
  }
  if (!db) return false;
  CVyDbRd rd(0, 0, 0, db);
  if (rd.OpenSql(GetSelectSql(rd, db) + Format("Where HO='%s' Order By MT DESC", Q(HO).c_str())) && !rd.IsEOF()) {
    CDlDfRec latest;
    latest.ReadRow(rd);
    for (int k = 0; k < 2; ++k)
      for (int m = 0; m < 3; ++m) DL[k][m][0] = DL[k][m][1] = latest.DL[k][m][1];
    return true;
  }
  return LoadInitialReadings(DlSessionDb());
}

// Puts the latest known end readings in as start readings and sets the end readings to 0. HO and
// MT keep their values, while the other fields become those of the row found. With no source at
// all the result is false and the record is untouched.
bool CDlDfRec::LoadLatestEndReadings(vy::sql::Connection* db1, vy::sql::Connection* db2) {
  Conn* dbs[2] = {db1 && db1->IsOpen() ? db1 : nullptr, db2 && db2->IsOpen() ? db2 : nullptr};
  // DLDF of db1, DLDF of db2, BJDL of db1, BJDL of db2: the greatest month,
  // the earlier on equal texts.
  std::string best;
  int from = -1;
  // i % 2 picks the connection and i < 2 the table. DLDF is searched strictly before MT, but BJDL
  // includes MT itself, because initial readings entered for a month are that month's start.
  for (int i = 0; i < 4; ++i) {
    Conn* db = dbs[i % 2];
    if (!db) continue;
    const std::string m =
        i < 2 ? GetCountedString(db, Format("Max(Rtrim(MT)) From DlDf Where MT<'%s' And HO='%s'", Q(MT).c_str(),
                                            Q(HO).c_str()))
              : GetCountedString(db, Format("Max(Rtrim(MT)) From BJDL Where MT<='%s' And HO='%s'", Q(MT).c_str(),
                                            Q(HO).c_str()));
    if (!m.empty() && (from < 0 || m > best)) best = m, from = i;
  }
  if (from < 0) return false;
  // Clear wipes both, so they are kept aside. MT holds the found month while the row is loaded and
  // gets its own value back afterwards.
  const std::string ho = HO, month = MT;
  Clear();
  HO = ho;
  MT = best;
  if (from < 2)
    Load(dbs[from % 2]);
  else
    LoadInitialReadings(dbs[from % 2]);
  MT = month;
  for (auto& k : DL)
    for (auto& m : k) m[0] = m[1], m[1] = 0;
  return true;
}

bool CDlDfRec::DeleteInitialReadings() const {
  return ExecSqlOn(DlSessionDb(),
                   Format("Delete From BJDL Where MT='%s' And HO='%s'", Q(MT).c_str(), Q(HO).c_str()));
}

// Stores only the start readings, from which LoadInitialReadings sets both start and end. Delete
// and insert share one transaction, so the old row is given up only together with the new one, and
// a customer keeps one row a month.
bool CDlDfRec::SaveInitialReadings() const {
  CVyDatabase* db = DlSessionDb();
  if (!db) return false;
  CDlTrans t(db);
  if (!t.IsOpen()) return false;
  if (!ExecSqlOn(db, Format("Delete From BJDL Where MT='%s' And HO='%s'", Q(MT).c_str(), Q(HO).c_str())) ||
      !ExecSqlOn(db, Format("Insert into BJDL(MT,HO,DL00,DL01,DL02,DL10,DL11,DL12) \t\tValues('%s','%s',%.3lf,%.3lf,"
                            "%.3lf,%.3lf,%.3lf,%.3lf)",
                            Q(MT).c_str(), Q(HO).c_str(), DL[0][0][0], DL[0][1][0], DL[0][2][0], DL[1][0][0],
                            DL[1][1][0], DL[1][2][0])))
    return false;
  return t.Commit();
}

// --- Lists ---------------------------------------------------------------------------------------

int CDlDfRec::LoadBookSheet(const std::string& month, const std::string& book, bool reactive,
                            std::vector<CUserInfoRec>& users, std::vector<CDlDfRec>& records, std::vector<int>& hasRow,
                            vy::sql::Connection* db) {
  // Fills users, records and hasRow in parallel, one entry per customer in book order. They are
  // appended to, not emptied, and must have equal lengths on entry because index holds positions
  // in records that are used for hasRow too.
  db = OrSession(db);
  if (!db) return 0;
  const std::string m = Q(month), b = Q(book);
  std::unordered_map<std::string, size_t> index;
  {
    CUserInfoRec u;
    u.Reset();
    CVyDbRd rd(0, 0, 0, db);
    std::string sql = CUserInfoRec::GetSelectSql(rd, db) +
                      Format("Where KO Like '%s%%' And T0<='%s' And (T1>='%s' Or T1='') And \t\t\t(BState='1' Or "
                             "BState='6')",
                             b.c_str(), m.c_str(), m.c_str());
    if (reactive) sql += " And LLQH='1'";
    sql += " Order By KO";
    if (!rd.OpenSql(sql)) return 0;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      u.ReadRow(rd);
      users.push_back(u);
      // A customer without a row in the month still gets a record with the keys filled in, so that
      // readings can be entered for it.
      CDlDfRec r;
      r.HO = u.HO, r.KO = u.KO, r.JO = u.JO, r.WO = u.WO, r.UO = u.UO, r.MT = month;
      // emplace keeps the first position when a number comes twice.
      index.emplace(r.HO, records.size());
      records.push_back(r);
      hasRow.push_back(0);
    }
  }
  {
    CVyDbRd rd(0, 0, 0, db);
    if (!rd.OpenSql(GetSelectSql(rd, db) + Format("Where MT='%s' And KO Like '%s%%' Order By KO", m.c_str(), b.c_str())))
      return 0;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      CDlDfRec r;
      r.ReadRow(rd);
      auto it = index.find(r.HO);
      // A stored record whose customer is not on the sheet, for example one no longer valid in the
      // month, is left out.
      if (it == index.end()) continue;
      records[it->second] = r;
      hasRow[it->second] = 1;
    }
  }
  CVyDatabase prev;
  // prev is declared outside the call because db2 points to it until the readings are loaded.
  Conn* db2 = OpenPreviousYear(prev) ? &prev : nullptr;
  const int kind = reactive ? 1 : 0;
  std::vector<CDlDfRec*> needing;
  for (size_t i = 0; i < records.size(); ++i) {
    CDlDfRec& r = records[i];
    // Only the kind shown on the sheet is tested. A stored record whose six readings of that kind
    // are all zero counts as not yet read and gets start readings like a new one.
    bool zero = true;
    for (int mt = 0; mt < 3 && zero; ++mt)
      zero = std::fabs(r.DL[kind][mt][0]) <= 0.00001 && std::fabs(r.DL[kind][mt][1]) <= 0.00001;
    // The pointers stay valid because records does not grow after this.
    if (!hasRow[i] || zero) needing.push_back(&r);
  }
  LoadLatestEndReadingsOf(needing, month, DlSessionDb(), db2);
  return static_cast<int>(users.size());
}

// LoadLatestEndReadings for many records of one month, a few statements
// per so many customers in place of five per customer.
void CDlDfRec::LoadLatestEndReadingsOf(const std::vector<CDlDfRec*>& recs, const std::string& month,
                                       vy::sql::Connection* db1, vy::sql::Connection* db2) {
  // Works in stages: the latest month per customer in each source, the best source per customer,
  // the rows themselves, then the shift of end readings to start. The results match those of the
  // single-record version.
  if (recs.empty()) return;
  Conn* dbs[2] = {db1 && db1->IsOpen() ? db1 : nullptr, db2 && db2->IsOpen() ? db2 : nullptr};
  std::vector<std::string> numbers;
  for (const CDlDfRec* r : recs) numbers.push_back(r->HO);
  // Two records may share a number. Duplicates could fall into two lists and be queried twice.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  const std::vector<std::string> lists = InLists(numbers);
  const std::string m = Q(month);
  // Per source (DLDF of db1, DLDF of db2, BJDL of db1, BJDL of db2) the
  // latest month of each customer.
  std::unordered_map<std::string, std::string> latest[4];
  for (int i = 0; i < 4; ++i) {
    Conn* db = dbs[i % 2];
    if (!db) continue;
    for (const std::string& l : lists) {
      CVyDbRd rd(0, 0, 2, db);
      const std::string sql =
          i < 2 ? Format("Select HO,Max(Rtrim(MT)) From DlDf Where MT<'%s' And HO In (%s) Group By HO", m.c_str(),
                         l.c_str())
                : Format("Select HO,Max(Rtrim(MT)) From BJDL Where MT<='%s' And HO In (%s) Group By HO", m.c_str(),
                         l.c_str());
      if (rd.OpenSql(sql))
        for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext())
          if (!rd.m_sValues[1].empty()) latest[i][rd.m_sValues[0]] = rd.m_sValues[1];
    }
  }
  // The source of each customer: the greatest month, the earlier source on
  // equal texts.
  std::unordered_map<std::string, std::pair<int, std::string>> chosen;
  for (const std::string& ho : numbers)
    for (int i = 0; i < 4; ++i) {
      auto it = latest[i].find(ho);
      if (it == latest[i].end()) continue;
      auto c = chosen.find(ho);
      // Strictly greater, so a tie keeps the source seen first. 202402 in DLDF and 202403 in BJDL
      // choose BJDL; 202402 in both chooses DLDF.
      if (c == chosen.end() || it->second > c->second.second) chosen[ho] = {i, it->second};
    }
  // The chosen rows, read by customer and month.
  std::unordered_map<std::string, CDlDfRec> rows;
  for (int i = 0; i < 4; ++i) {
    Conn* db = dbs[i % 2];
    if (!db) continue;
    std::vector<std::string> hos, months;
    for (const auto& [ho, c] : chosen)
      if (c.first == i) {
        hos.push_back(ho);
        if (std::find(months.begin(), months.end(), c.second) == months.end()) months.push_back(c.second);
      }
    if (hos.empty()) continue;
    std::sort(hos.begin(), hos.end());
    std::string monthList;
    for (const auto& mo : months) monthList += (monthList.empty() ? "" : ",") + SqlLiteral(mo);
    // The statement crosses all customers of the list with all their months, which reads a few
    // rows too many; the test against chosen removes them.
    for (const std::string& l : InLists(hos)) {
      CVyDbRd rd(0, 0, 0, db);
      std::string sql;
      if (i < 2)
        // Rtrim keeps the planner on the customer-number index.
        sql = GetSelectSql(rd, db) + Format("Where HO In (%s) And Rtrim(MT) In (%s)", l.c_str(), monthList.c_str());
      else {
        // Replaces the counts for this table, which gives six readings, the customer and the
        // month.
        rd.SetFieldCounts(0, 6, 2, db);
        sql = Format("Select DL00,DL01,DL02,DL10,DL11,DL12,HO,MT From BJDL Where HO In (%s) And MT In (%s)", l.c_str(),
                     monthList.c_str());
      }
      if (!rd.OpenSql(sql)) continue;
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
        CDlDfRec r;
        if (i < 2) {
          r.ReadRow(rd);
        } else {
          r.HO = rd.m_sValues[0], r.MT = rd.m_sValues[1];
          // Both ends get the value, so the shift at the end treats rows of either table alike.
          for (int k = 0; k < 2; ++k)
            for (int mt = 0; mt < 3; ++mt) r.DL[k][mt][0] = r.DL[k][mt][1] = rd.m_dValues[k * 3 + mt];
        }
        const auto c = chosen.find(r.HO);
        // With A chosen at 202401 and B at 202402, B's row of 202401 comes back as well and is
        // dropped here.
        if (c == chosen.end() || c->second.first != i || c->second.second != r.MT) continue;
        rows.emplace(r.HO, r);  // the first row of a month, as Load reads it
      }
    }
  }
  for (CDlDfRec* rec : recs) {
    const auto c = chosen.find(rec->HO);
    // A customer without any earlier readings keeps its record as it came in.
    if (c == chosen.end()) continue;
    // Copied before Clear empties the record it comes from.
    const std::string ho = rec->HO;
    auto it = rows.find(ho);
    rec->Clear();
    if (it != rows.end()) *rec = it->second;
    rec->HO = ho;
    rec->MT = month;
    for (auto& k : rec->DL)
      for (auto& mt : k) mt[0] = mt[1], mt[1] = 0;
  }
}

namespace {

// The search by a customer condition: one pass over the customers valid in
// the month gives both the numbers to look for in the month's records
// (every such version) and the simple-tariff marks (audited versions);
// the records are then read by customer number, so neither table is
// scanned twice.
int FindByCustomers(const std::string& cond, const std::string& month, std::vector<std::string>& found,
                    std::vector<int>& simple) {
  CVyDatabase* db = DlSessionDb();
  std::vector<std::string> numbers;
  std::vector<std::pair<std::string, int>> marks;
  {
    CUserInfoRec u;
    u.Reset();
    CVyDbRd rd(0, 0, 0, db);
    if (rd.OpenSql(CUserInfoRec::GetSelectSql(rd, db) + "Where " + cond))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
        u.ReadRow(rd);
        numbers.push_back(u.HO);
        if (rd.m_sValues[18] > "0") marks.emplace_back(u.HO, u.IsSimpleTariff() ? 1 : 0);
      }
  }
  // A customer with several versions in the month appears several times. Without this, its number
  // could end one list and begin the next, and its records would be found twice.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  // Rtrim keeps the planner on the customer-number index.
  for (const std::string& l : InLists(numbers)) {
    CVyDbRd rd(0, 0, 1, db);
    if (rd.OpenSql(Format("Select HO From DlDf Where HO In (%s) And Rtrim(MT)='%s' Order By HO", l.c_str(),
                          Q(month).c_str())))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) found.push_back(rd.m_sValues[0]);
  }
  // Stays 0 for a record whose customer gave no mark.
  simple.assign(found.size(), 0);
  // A number may stand at several positions in found, and each of them gets the mark. If a
  // customer has several marks, the last one read holds.
  std::unordered_map<std::string, std::vector<size_t>> byHo;
  for (size_t i = 0; i < found.size(); ++i) byHo[found[i]].push_back(i);
  for (const auto& [ho, mark] : marks) {
    auto it = byHo.find(ho);
    if (it != byHo.end())
      for (size_t i : it->second) simple[i] = mark;
  }
  return static_cast<int>(found.size());
}

}  // namespace

std::vector<std::string> DlInLists(const std::vector<std::string>& numbers, size_t per) { return InLists(numbers, per); }

// Gives a bare condition without Where, so the caller can join more to it. Kinds 5, 6 and 8 match
// the value anywhere in the column, 7 at its beginning, and 9 and 10 as a whole. Any other kind
// gives an empty text.
std::string DlCustomerCondition(int kind, const std::string& value) {
  const std::string v = Q(value);
  switch (kind) {
    case 5: return Format("charindex('%s',%s)>0", v.c_str(), "HA");
    case 6: return Format("charindex('%s',%s)>0", v.c_str(), "ADR");
    case 7: return Format("%s Like '%s%%'", "TELNO", v.c_str());
    case 8: return Format("MBO Like '%%%s%%'", v.c_str());
    case 9:
    // Compares all six BH columns whose last digit is kind - 9: kind 9 tests BH000 to BH120, kind
    // 10 tests BH001 to BH121. The brackets are needed because And, added later by the caller,
    // binds tighter than Or.
    case 10: {
      std::string cond = "(";
      for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) cond += Format("%sBH%d%d%d='%s'", k + i ? " Or " : "", k, i, kind - 9, v.c_str());
      return cond + ")";
    }
    default: return std::string();
  }
}

int CDlDfRec::FindRecords(int kind, const std::string& value, const std::string& month,
                          std::vector<std::string>& found, std::vector<int>& simple) {
  // Works in two ways. With an empty month, value is a customer number and found receives its
  // months; otherwise month is the two digits after the session's year, 03 giving 202403 in 2024,
  // and found receives customer numbers. simple has one mark for each entry of found.
  found.clear();
  simple.clear();
  CVyDatabase* db = DlSessionDb();
  if (!db) return 0;
  const int y = DlSessionYear();
  const std::string v = Q(value), m = Q(month);
  std::string versions;
  if (month.empty()) {
    CVyDbRd rd(0, 0, 1, db);
    if (rd.OpenSql(Format("Select MT From DlDf Where HO='%s' Order By MT", v.c_str())))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) found.push_back(rd.m_sValues[0]);
    versions = Format("Where HO='%s'", v.c_str());
  } else {
    static const char* const kColumns[] = {"HO", "JO", "KO", "WO", "UO"};
    // A version is valid from T0 to T1 inclusive, and an empty T1 leaves it open. The comparison
    // works on texts because year and month have a fixed width.
    const std::string valid =
        Format(" And T0<='%d%s' And (T1>='%d%s' Or T1='')", y, m.c_str(), y, m.c_str());
    std::string foundSql;
    if (kind >= 0 && kind <= 4) {
      const char* c = kColumns[kind];
      foundSql = Format("Select HO From DlDf Where %s Like '%s%%' And MT='%d%s' \t\t\t\tOrder By %s", c, v.c_str(), y,
                        m.c_str(), c);
      versions = Format("Where %s Like '%s%%' And BState>'0'", c, v.c_str()) + valid;
    } else {
      std::string cond;
      switch (kind) {
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
          cond = DlCustomerCondition(kind, value);
          break;
        case 11: {
          // Three fields divided by points: 01.2.03 asks for KO beginning with 01, DFJS with 2 and
          // TSBank with 03. An empty field sets no condition, and the bank counts only when the
          // mode is exactly 2.
          const std::string book = GetField(value, 0, '.', '\0'), mode = GetField(value, 1, '.', '\0'),
                            bank = GetField(value, 2, '.', '\0');
          std::string c;
          if (!book.empty()) c += " And KO Like '" + Q(book) + "%'";
          if (!mode.empty()) c += " And DFJS Like '" + Q(mode) + "%'";
          if (!bank.empty() && mode == "2") c += " And TSBank Like '" + Q(bank) + "%'";
          // With no field filled in, nothing is found, rather than every customer.
          if (c.empty()) return 0;
          // Drops the five characters of the leading " And ".
          cond = "(" + c.substr(5) + ")";
          break;
        }
        default:
          return 0;
      }
      // These conditions are on customer columns, so the customers are searched first and the
      // marks come from the same pass.
      return FindByCustomers(cond + valid, Format("%d%s", y, m.c_str()), found, simple);
    }
    CVyDbRd rd(0, 0, 1, db);
    if (rd.OpenSql(foundSql))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) found.push_back(rd.m_sValues[0]);
  }
  simple.assign(found.size(), 0);
  std::unordered_map<std::string, std::vector<size_t>> byHo;
  if (!month.empty())
    for (size_t i = 0; i < found.size(); ++i) byHo[found[i]].push_back(i);
  CUserInfoRec u;
  u.Reset();
  CVyDbRd rd(0, 0, 0, db);
  if (rd.OpenSql(CUserInfoRec::GetSelectSql(rd, db) + versions))
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      u.ReadRow(rd);
      const int s = u.IsSimpleTariff() ? 1 : 0;
      if (!month.empty()) {
        auto it = byHo.find(u.HO);
        if (it != byHo.end())
          for (size_t i : it->second) simple[i] = s;
      } else {
        // Here found holds months, so each version marks the months it covers: a version from
        // 202401 to 202403 marks 202402 but not 202404.
        for (size_t i = 0; i < found.size(); ++i)
          if (u.T0 <= found[i] && (found[i] <= u.T1 || u.T1.empty())) simple[i] = s;
      }
    }
  return static_cast<int>(found.size());
}

// --- Reading history ---------------------------------------------------------------------------------

int CDlDfRec::LoadInitialReadingRows(std::vector<CDlDfRec>& out, vy::sql::Connection* db) {
  // Appends one record per month with initial readings in db's own year. Each is a copy of this
  // record, so the keys set beforehand carry over.
  if (!db) return 0;
  const std::string year = YearOfDb(db);
  CVyDbRd rd(0, 6, 1, db);
  if (rd.OpenSql(Format("Select DL00,DL01,DL02,DL10,DL11,DL12,MT From BJDL \t\tWhere HO='%s' And Left(MT,4)='%s' "
                        "Order By MT",
                        Q(HO).c_str(), Q(year).c_str())))
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      CDlDfRec r = *this;
      for (int k = 0; k < 2; ++k)
        for (int m = 0; m < 3; ++m) r.DL[k][m][0] = r.DL[k][m][1] = rd.m_dValues[k * 3 + m];
      r.MT = rd.m_sValues[0];
      out.push_back(r);
    }
  // With nothing in out, the start readings for January of the session's year serve as the only
  // row. This changes the record itself: MT and possibly the readings are no longer those the
  // caller set.
  if (out.empty()) {
    MT = Format("%d01", DlSessionYear());
    if (LoadStartReadings()) out.push_back(*this);
  }
  return static_cast<int>(out.size());
}

int CDlDfRec::LoadYearRecords(const std::string& ho, std::vector<CDlDfRec>& out, vy::sql::Connection* db1,
                              vy::sql::Connection* db2) {
  // Slots 0 to 11 are the months of db1's year and 12 to 23 those of db2's, so March of the second
  // year is 12 + 3 - 1 = 14. Months without data stay empty records, and the result is 24 in every
  // case.
  out.assign(24, CDlDfRec());
  Conn* dbs[2] = {db1, db2};
  std::string latest[2];
  for (int d = 0; d < 2; ++d) {
    Conn* db = dbs[d];
    if (!db) continue;
    const std::string year = YearOfDb(db);
    // The call below searches by this record's HO and may change its MT and readings, so this
    // object serves as working space.
    HO = ho;
    std::vector<CDlDfRec> initial;
    LoadInitialReadingRows(initial, db);
    // Each year's initial readings go to its own twelve slots.
    for (CDlDfRec& r : initial) {
      // The substitute row is always of the session's year and must not land in another year's
      // slots.
      if (r.MT.substr(0, 4) != year) continue;
      const int month = std::atoi(r.MT.substr(4, 2).c_str());
      if (month < 1 || month > 12) continue;
      // Initial readings are the start of their month, and its end is not yet known.
      for (auto& k : r.DL)
        for (auto& m : k) m[1] = 0;
      out[d * 12 + month - 1] = r;
      latest[d] = std::max(latest[d], r.MT);
    }
    CVyDbRd rd(0, 0, 0, db);
    if (rd.OpenSql(GetSelectSql(rd, db) + Format("Where HO='%s' And MT Like '%s%%' Order By MT", Q(ho).c_str(),
                                                 Q(year).c_str())))
      for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
        CDlDfRec r;
        r.ReadRow(rd);
        const int month = std::atoi(r.MT.substr(4, 2).c_str());
        if (month < 1 || month > 12) continue;
        // Stored records come after the initial readings and replace them in the same slot.
        out[d * 12 + month - 1] = r;
        latest[d] = std::max(latest[d], r.MT);
      }
  }
  // The first year has nothing at all, so January's start readings are sought in db1 and the year
  // file before it. That file is tested for existence before it is opened.
  if (db1 && latest[0].empty()) {
    std::string name = db1->GetDatabaseName();
    CVyDatabase before;
    if (StepCode(&name, false) && DatabaseExists(db1, name) > 0 && OpenDatabase(name, before)) {
      CDlDfRec& first = out[0];
      first.HO = ho;
      first.MT = YearOfDb(db1) + "01";
      first.LoadLatestEndReadings(db1, &before);
    }
  } else if (db2 && !latest[0].empty() && latest[1].empty()) {
    // The second year is still empty, so its January starts where the first year ended: with
    // 202311 as the latest month, the end readings of slot 10 become the start readings of slot
    // 12.
    const int month = std::atoi(latest[0].substr(4, 2).c_str());
    if (month >= 1 && month <= 12)
      for (int k = 0; k < 2; ++k)
        for (int m = 0; m < 3; ++m) out[12].DL[k][m][0] = out[month - 1].DL[k][m][1];
  }
  return static_cast<int>(out.size());
}

// --- Parts of an older layout ----------------------------------------------------------------------------

bool CDlDfRec::UpgradeParts(vy::sql::Connection* db) {
  // Splits the record's totals over its parts in DLDFPer, so that each column adds up to the
  // record again. HO and MT must be set; Load then supplies the totals.
  if (!db || !Load(db)) return false;
  struct Part {
    int DL = 0, BhDL = 0;
    double DF = 0, BhDF = 0;
    double amounts[8] = {};
    double YE = 0;
    std::string DJCL;
  };
  std::vector<Part> parts;
  {
    CVyDbRd rd(1, 1, 1, db);
    if (!rd.OpenSql(Format("Select DL,DF,DJCL From DLDFPer Where HO='%s' And MT='%s' Order By DJCL", Q(HO).c_str(),
                           Q(MT).c_str())))
      return false;
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
      Part p;
      p.DL = DlZeroIfNull(rd.m_nValues[0]);
      p.DF = DlZeroIfNull(rd.m_dValues[0]);
      p.DJCL = rd.m_sValues[0];
      parts.push_back(p);
    }
  }
  // Load has filled this with the stored value; it is summed anew from the parts.
  BhDF = 0;
  if (!parts.empty()) {
    // JBDF, LLDF, DYDL, QTDF, ZN, SZN, BC1, BC2 by the parts' energy charge.
    const double totals[8] = {JBDF, LLDF, DYDL, QTDF, ZN, SZN, BC1, BC2};
    // Each part's share follows its energy charge DF. When the whole charge is practically zero
    // there is nothing to share by, so all shares are 0 and the correction below gives the first
    // part the full total.
    for (Part& p : parts)
      for (int a = 0; a < 8; ++a) p.amounts[a] = std::fabs(DLDF) > 0.001 ? RoundTo(totals[a] * p.DF / DLDF, 2) : 0.0;
    for (int a = 0; a < 8; ++a) {
      double sum = 0;
      for (const Part& p : parts) sum += p.amounts[a];
      // The first part takes the rounding difference: 10.00 over three equal charges gives 3.33
      // each, 9.99 together, so the first becomes 3.34.
      if (std::fabs(sum - totals[a]) > 0.001) parts[0].amounts[a] = RoundTo(parts[0].amounts[a] + totals[a] - sum, 2);
    }
    // The balance is not split; the first part carries all of it.
    parts[0].YE = YE;
    const int loss = FeDL[0] + CuDL[0];
    int lossSum = 0;
    for (Part& p : parts) {
      // Losses are shared by energy in whole units. With JFDL = 300, three parts of 100 and a loss
      // of 10, each gets 3 and the first takes the missing 1. With JFDL below 1 the first part
      // gets the entire loss.
      p.BhDL = JFDL >= 1 ? static_cast<int>(RoundTo(static_cast<double>(p.DL) / JFDL * loss, 0)) : 0;
      lossSum += p.BhDL;
    }
    parts[0].BhDL += loss - lossSum;
    for (Part& p : parts) {
      // The part's average price times its loss energy: DF 50 for 100 units and a loss of 4 give
      // 2.00. It has to follow the correction of the first part's loss, which it multiplies.
      p.BhDF = JFDL > 0 && p.DL > 0 ? RoundTo(p.DF / p.DL * p.BhDL, 2) : 0.0;
      BhDF += p.BhDF;
    }
    for (const Part& p : parts) {
      // The index follows totals, so a[4] and a[5] are ZN and SZN, and a[6] and a[7] are BC1 and
      // BC2, although BhDF and YE stand between them in the statement.
      const double* a = p.amounts;
      if (!ExecSqlOn(db, Format("Update DLDFPer Set CCI='%d',T2='%s',BhDL=%d,\t\t\tJBDF=%lf,LLDF=%lf,DYDL=%lf,QTDF=%lf,"
                                "BhDF=%lf,ZN=%lf,SZN=%lf,YE=%lf,BC1=%lf,BC2=%lf \t\t\tWhere HO='%s' And MT='%s' And "
                                "DJCL='%s'",
                                CCI, Q(T[2]).c_str(), p.BhDL, a[0], a[1], a[2], a[3], p.BhDF, a[4], a[5], p.YE, a[6],
                                a[7], Q(HO).c_str(), Q(MT).c_str(), Q(p.DJCL).c_str())))
        return false;
    }
  }
  // Runs without parts as well, and then stores 0.
  return ExecSqlOn(db, Format("Update DLDF Set BhDF=%lf Where HO='%s' And MT='%s'", BhDF, Q(HO).c_str(), Q(MT).c_str()));
}

// For callers that have only the key of a record; the result is false when the record is not found
// or a statement fails.
bool UpgradeDlDfParts(vy::sql::Connection* db, const std::string& month, const std::string& ho) {
  CDlDfRec r;
  r.HO = ho;
  r.MT = month;
  return r.UpgradeParts(db);
}
