// Compiled formulas. A formula's text is parsed once, by the same token
// reader and in the same order as the interpreter, into a tree of nodes; the
// tree is kept in a per-thread cache keyed by the text and run against the
// evaluator's current variables and hooks, so nothing of a variable's value
// is ever kept. Numbers travel as doubles together with the six-decimal
// text the interpreter would have written, which is made only where a text
// is needed. Every node knows the reading position and bracket level at
// which the interpreter would stop on its failure, so codes and positions
// stay as they were.
//
// What runs through here and what the interpreter keeps:
// - a text with an error the parser meets (brackets, quotes, names,
//   operators) and formulas nested too deep for the evaluator at hand run
//   through the interpreter, which reproduces the evaluations it does before
//   stopping;
// - iif, caseif, caseone, round and the one-argument mathematical functions
//   run their arguments in the evaluator itself when the arguments hold only
//   numbers, texts, operators, variables and such functions; the hooks then
//   see the nesting depth (NewNested) they would have seen on the nested
//   evaluator. Any other call runs as the interpreter runs it (RunBuiltin,
//   CallFunction), with nested evaluators.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <vector>

#include "common/Caculate.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"

namespace {

// The interpreter's tolerance of comparisons and conditions.
constexpr double kTolerance = 0.0000001;

// Built-in ids as CaculateFunctions.cpp numbers them (checked by name
// before any is run directly).
enum ProgFn {
  fAbs, fAbsz, fAbsf, fSign, fSqrt, fExp, fLn, fLog, fSin, fCos, fTg, fCtg, fArcsin, fArccos, fArctg,
  fIif, fCaseif, fCaseone, fRound = 20,
};

thread_local bool t_compiled = true;

// Below this magnitude a value rounded to six decimals is held exactly
// enough by a double that its text and the double read back from the text
// follow from one integer.
constexpr double kFastLimit = 1073741824.0;  // 2^30
constexpr double kPow10[7] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr uint64_t kPow10i[7] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// The nudge cap of RoundTo for d decimals, computed as RoundTo computes it.
double NudgeCap(int d) {
  static const double caps[7] = {0.05 * std::pow(10.0, -0), 0.05 * std::pow(10.0, -1), 0.05 * std::pow(10.0, -2),
                                 0.05 * std::pow(10.0, -3), 0.05 * std::pow(10.0, -4), 0.05 * std::pow(10.0, -5),
                                 0.05 * std::pow(10.0, -6)};
  return caps[d];
}

// The digits printf("%.*f", d) gives for value (after RoundTo's nudge when
// nudge is set), as an integer count of 10^-d; false when a double so close
// to a half or so large that only printf itself can tell.
bool RoundDigits(double value, int d, bool nudge, uint64_t* n) {
  if (!(std::fabs(value) < kFastLimit)) return false;  // also NaN
  double v = value;
  if (nudge) {
    // RoundTo's fmax and fmin, on numbers that are never NaN here.
    double nd = std::fabs(value) * 1e-15;
    if (nd < 0.0000000001) nd = 0.0000000001;
    const double cap = NudgeCap(d);
    if (nd > cap) nd = cap;
    v = value >= 0 ? value + nd : value - nd;
  }
  const double p = v * kPow10[d];
  // Rounds to the nearest integer, ties to even, as nearbyint does (|p| is
  // below 2^51 here).
  const double r = p >= 0 ? (p + 0x1.8p52) - 0x1.8p52 : -((-p + 0x1.8p52) - 0x1.8p52);
  if (std::fabs(p - r) > 0.5 - (std::fabs(p) * 0x1p-50 + 1e-9)) return false;
  *n = static_cast<uint64_t>(std::fabs(r));
  return true;
}

}  // namespace

namespace vy::calc {
void SetCompiled(bool on) { t_compiled = on; }
bool IsCompiled() { return t_compiled; }
}  // namespace vy::calc

namespace {

// A value during a run: a text (literal, variable, function result,
// joined texts), or a decimal number n x 10^-dec whose text is made on
// demand the way WriteNumber, WriteFixed or round write it.
struct Val {
  enum Fmt : unsigned char { kText, kDec };
  int type = CCaculate::kNumber;
  Fmt fmt = kText;
  bool neg = false;
  bool zeroEmpty = true;      // zero is the empty text (else "0.000000")
  unsigned char dec = 6;      // decimals of n
  unsigned char minDec = 0;   // trailing zeros are cut down to this many
  uint64_t n = 0;
  double num = 0;             // the value as ReadDouble reads the text
  const std::string* str = nullptr;  // kText

  // The text into buf (64 bytes) or as the string held.
  std::string_view Text(char* buf) const {
    if (fmt == kText) return *str;
    if (zeroEmpty && n == 0) return {};
    char* p = buf;
    if (neg) *p++ = '-';
    uint64_t ip = n / kPow10i[dec], fp = n % kPow10i[dec];
    char digits[24];
    int k = 0;
    do {
      digits[k++] = static_cast<char>('0' + ip % 10);
      ip /= 10;
    } while (ip);
    while (k) *p++ = digits[--k];
    if (dec > 0) {
      char frac[8];
      for (int i = dec - 1; i >= 0; --i) {
        frac[i] = static_cast<char>('0' + fp % 10);
        fp /= 10;
      }
      int keep = dec;
      while (keep > minDec && frac[keep - 1] == '0') --keep;
      if (keep > 0) {
        *p++ = '.';
        std::memcpy(p, frac, static_cast<size_t>(keep));
        p += keep;
      }
    }
    return std::string_view(buf, static_cast<size_t>(p - buf));
  }
};

Val TextVal(const std::string& s, int type) {
  Val v;
  v.type = type;
  v.str = &s;
  v.num = CCaculate::ReadDouble(s);
  return v;
}

// A decimal value of n digits; num as from_chars reads its text.
Val DecVal(uint64_t n, bool neg, int dec, int minDec, bool zeroEmpty) {
  Val v;
  v.fmt = Val::kDec;
  v.n = n;
  v.dec = static_cast<unsigned char>(dec);
  v.minDec = static_cast<unsigned char>(minDec);
  v.zeroEmpty = zeroEmpty;
  if (zeroEmpty && n == 0) {
    v.neg = false;
    v.num = 0;
  } else {
    v.neg = neg;
    double x = static_cast<double>(n) / kPow10[dec];
    v.num = neg ? -x : x;
  }
  return v;
}

// WriteNumber(r) as a value; slot holds the text when it has to be written.
Val NumVal(double r, std::string& slot) {
  uint64_t n;
  if (RoundDigits(r, 6, true, &n)) return DecVal(n, r < 0, 6, 0, true);
  CCaculate::WriteNumber(r, slot);
  return TextVal(slot, CCaculate::kNumber);
}

// WriteFixed(r) ("%lf") as a value.
Val FixedVal(double r, std::string& slot) {
  uint64_t n;
  if (RoundDigits(r, 6, false, &n)) return DecVal(n, std::signbit(r), 6, 6, false);
  CCaculate::WriteFixed(r, slot);
  return TextVal(slot, CCaculate::kNumber);
}

// round's text: NumToStr(x, 0, minDec, maxDec) without separators.
Val RoundVal(double x, int minDec, int maxDec, std::string& slot) {
  int lo = minDec < 0 ? 0 : minDec;
  int hi = maxDec < lo ? lo : maxDec;
  uint64_t n;
  if (hi <= 6 && RoundDigits(x, hi, true, &n)) return DecVal(n, x < 0, hi, lo, true);
  slot = NumToStr(x, 0, minDec, maxDec);
  slot.erase(std::remove(slot.begin(), slot.end(), ','), slot.end());
  return TextVal(slot, CCaculate::kNumber);
}

// The texts of a comparison of texts.
const std::string& TruthText(bool r) {
  static const std::string one = "1", zero = "0";
  return r ? one : zero;
}

int ToIntTrunc(double x) {
  if (!(x == x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

inline bool InName(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline bool NameOnly(std::string_view s) {
  for (char c : s)
    if (!InName(c)) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Number texts and function results. With formulas compiled, the digits
// come from RoundDigits; the interpreter alone writes them through printf,
// so comparing the two checks the digits as well.

void CCaculate::WriteDecimals(double value, int minDecimals, int maxDecimals, std::string& out) {
  if (!t_compiled) {
    out = NumToStr(value, 0, minDecimals, maxDecimals);
    out.erase(std::remove(out.begin(), out.end(), ','), out.end());
    return;
  }
  char buf[64];
  // RoundVal's digits, without the number it would also work out.
  const int lo = minDecimals < 0 ? 0 : minDecimals;
  const int hi = maxDecimals < lo ? lo : maxDecimals;
  uint64_t n;
  if (hi <= 6 && RoundDigits(value, hi, true, &n)) {
    Val v;
    v.fmt = Val::kDec;
    v.n = n;
    v.neg = n != 0 && value < 0;
    v.dec = static_cast<unsigned char>(hi);
    v.minDec = static_cast<unsigned char>(lo);
    out.assign(v.Text(buf));
    return;
  }
  std::string slot;
  const Val v = RoundVal(value, minDecimals, maxDecimals, slot);
  out.assign(v.fmt == Val::kText ? std::string_view(slot) : v.Text(buf));
}

void CCaculate::WriteNumber(double value, std::string& out) {
  uint64_t n;
  if (t_compiled && RoundDigits(value, 6, true, &n)) {
    char buf[64];
    out.assign(DecVal(n, value < 0, 6, 0, true).Text(buf));
    return;
  }
  out = NumToStr(value, 0, 0, 6);
  out.erase(std::remove(out.begin(), out.end(), ','), out.end());
}

void CCaculate::WriteFixed(double value, std::string& out) {
  uint64_t n;
  if (t_compiled && RoundDigits(value, 6, false, &n)) {
    char buf[64];
    out.assign(DecVal(n, std::signbit(value), 6, 6, false).Text(buf));
    return;
  }
  char buf[400];  // "%lf" of the largest double needs 317 bytes
  int len = std::snprintf(buf, sizeof buf, "%lf", value);
  out.assign(buf, len < 0 ? 0 : std::min<size_t>(static_cast<size_t>(len), sizeof buf - 1));
}

void CCaculate::SetNumberResult(double number, bool fixed, std::string* value, int* type) {
  *type = kNumber;
  if (value && value == m_numberSlot) {
    value->clear();
    m_number = number;
    m_numberFixed = fixed;
    m_numberSet = true;
    return;
  }
  if (fixed)
    WriteFixed(number, *value);
  else
    WriteNumber(number, *value);
}

bool CCaculate::PlainArgsAllowed() const { return t_compiled && m_nesting + m_level + 1 <= kMaxNesting; }

bool CCaculate::PlainArg(std::string_view text, std::string_view* value, int* type) const {
  // A nested evaluator reads a quoted text as it stands: no variable, hook
  // or setting of it is reached. Blanks around it are skipped as the token
  // reader skips them; characters that preprocessing or GBK reading could
  // take differently, an empty text, and nesting at the limit go the long way.
  if (!t_compiled || m_nesting + m_level + 1 > kMaxNesting) return false;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && blank(text[i])) ++i;
  // A number as the token reader takes it: its text as it stands. Only a
  // blank or a tab ends the number token before the end.
  size_t d = i;
  while (d < n && ((text[d] >= '0' && text[d] <= '9') || text[d] == '.')) ++d;
  if (d > i && (d == n || text[d] == ' ' || text[d] == '\t')) {
    size_t k = d;
    while (k < n && blank(text[k])) ++k;
    if (k == n) {
      *value = text.substr(i, d - i);
      *type = IsNumeric(*value, -1, -1) ? kNumber : kString;
      return true;
    }
  }
  if (i < n && text[i] == '"') {
    // Printable ASCII but for the quote, "/" and the braces.
    static const struct Plain {
      bool in[256] = {};
      Plain() {
        for (int c = ' '; c <= '~'; ++c) in[c] = c != '"' && c != '/' && c != '{' && c != '}';
      }
    } plain;
    size_t j = i + 1;
    while (j < n && plain.in[static_cast<unsigned char>(text[j])]) ++j;
    if (j < n && j > i + 1 && text[j] == '"') {
      size_t k = j + 1;
      while (k < n && blank(text[k])) ++k;
      if (k == n) {
        *value = text.substr(i + 1, j - i - 1);
        *type = kString;
        return true;
      }
    }
  }
  return false;
}

bool CCaculate::EvalArg(std::string_view text, std::string* value, int* type) {
  std::string_view plain;
  if (PlainArg(text, &plain, type)) {
    value->assign(plain);
    return true;
  }
  std::unique_ptr<CCaculate> nested = NewNested();
  return EvalOn(*nested, text, value, type);
}

// ---------------------------------------------------------------------------
// Programs

namespace {

enum class Kind : unsigned char { Const, Var, Call, Chain, Pow, Prefix, Iif, Case, Round, Math };

struct Node {
  Kind kind = Kind::Const;
  unsigned char op = 0;   // Prefix: its operator
  bool pure = false;      // no hook is reached below
  bool deep = false;      // Call: its arguments reach the nesting limit
  int id = -1;            // built-in id (Call: -1 for a hook function)
  int pos = 0;            // reading position where the interpreter stops on a failure here
  int level = 0;          // its bracket level then
  int hook = 0;           // m_level that gives a hook's NewNested the interpreter's depth
  int first = 0;          // Chain/Pow: first step; calls: first argument in args
  int count = 0;
  int slot = -1;
  std::string_view name, args;
  Val value;              // Const
};

// One operand of a chain (with the operator before it) or of a call.
struct Step {
  int node;
  unsigned char op;
  int pos;
  int level;
};

}  // namespace

struct CCaculate::Program {
  std::string key;
  bool pre = false;        // preprocessed
  std::string text;        // what the parser reads (after preprocessing)
  std::string note;        // preprocessing's outcome
  int caseNumber = 0;
  bool preFailed = false;
  bool interpret = false;  // the interpreter runs it
  int maxOffset = 0;       // deepest nested evaluation (checked against kMaxNesting)
  int maxBracket = 0;      // deepest bracket, nesting included
  int endPos = 0;          // reading position after a successful parse
  int root = -1;
  int slots = 0;
  std::vector<Node> nodes;
  std::vector<Step> steps;
  std::list<std::string> lits;  // stable addresses, and no room taken ahead as a deque's 512 bytes

  size_t Bytes() const {
    return sizeof(*this) + key.capacity() + text.capacity() + note.size() + nodes.capacity() * sizeof(Node) +
           steps.capacity() * sizeof(Step) + lits.size() * 40;
  }
};

struct CCaculate::Scratch {
  std::vector<std::string> slots;
  std::vector<Val> stack;
};

// ---------------------------------------------------------------------------
// Running

struct CCaculate::Machine {
  CCaculate& e;
  const Program& p;
  Scratch& s;

  bool Stop(const Node& n) {
    e.m_stopPos = n.pos;
    e.m_level = n.level;
    return false;
  }
  bool Fail(int code, int pos, int level) {
    e.m_nErrorCode = code;
    e.m_stopPos = pos;
    e.m_level = level;
    return false;
  }
  bool Fail(int code, const Node& n) { return Fail(code, n.pos, n.level); }

  // An argument of a built-in that must be a number (NumberArg).
  bool NumberArg(const Node& call, int node, Val& v) {
    if (!Eval(node, v)) return Stop(call);
    if (v.type == kString) return Fail(kErrType, call);
    return true;
  }

  bool Combine(Val& a, const Val& b, Op op, std::string& slot, int pos, int level) {
    const bool aString = a.type == kString;
    const bool bString = b.type == kString;
    if (aString || bString) {
      // The number beside a text takes the form WriteNumber gives it.
      char abuf[64], bbuf[64];
      std::string aconv, bconv;
      auto textOf = [](const Val& v, bool isString, char* buf, std::string& conv) -> std::string_view {
        if (isString) return v.Text(buf);
        uint64_t n;
        if (RoundDigits(v.num, 6, true, &n)) return DecVal(n, v.num < 0, 6, 0, true).Text(buf);
        WriteNumber(v.num, conv);
        return conv;
      };
      switch (op) {
        case Op::Plus:
        case Op::Minus: {
          std::string_view bt = textOf(b, bString, bbuf, bconv);
          if (a.str != &slot) {
            std::string_view at = textOf(a, aString, abuf, aconv);
            slot.assign(at);
          }
          if (op == Op::Minus) slot += '-';
          slot.append(bt);
          a = Val();
          a.type = kString;
          a.str = &slot;
          a.num = ReadDouble(slot);
          return true;
        }
        case Op::Eq: case Op::Ne: case Op::Gt: case Op::Lt: case Op::Ge: case Op::Le: {
          int cmp = textOf(a, aString, abuf, aconv).compare(textOf(b, bString, bbuf, bconv));
          bool r = op == Op::Eq ? cmp == 0 : op == Op::Ne ? cmp != 0 : op == Op::Gt ? cmp > 0
                 : op == Op::Lt ? cmp < 0 : op == Op::Ge ? cmp >= 0 : cmp <= 0;
          a = TextVal(TruthText(r), kNumber);
          return true;
        }
        default:
          return Fail(kErrType, pos, level);
      }
    }
    double r = 0;
    if (!NumberOp(op, a.num, b.num, &r)) return Fail(kErrSymbol, pos, level);
    a = NumVal(r, slot);
    return true;
  }

  bool Eval(int index, Val& out) {
    const Node& n = p.nodes[static_cast<size_t>(index)];
    switch (n.kind) {
      case Kind::Const:
        out = n.value;
        return true;
      case Kind::Var: {
        std::string& slot = s.slots[static_cast<size_t>(n.slot)];
        slot.clear();
        int type = kNumber;
        e.m_level = n.hook;
        if (!e.GetVariable(n.name, &slot, &type)) return Stop(n);
        out = TextVal(slot, type);
        return true;
      }
      case Kind::Call: {
        std::string& slot = s.slots[static_cast<size_t>(n.slot)];
        slot.clear();
        int type = kNumber;
        e.m_level = n.hook;
        // Arguments that reach the nesting limit are left to the
        // interpreter, so that each nested text is not compiled again.
        const bool parsing = e.m_parsing;
        e.m_parsing = parsing || n.deep;
        // A function may hand its number over without writing it.
        std::string* const numberSlot = e.m_numberSlot;
        e.m_numberSlot = &slot;
        e.m_numberSet = false;
        bool ok = n.id >= 0 ? e.RunBuiltin(n.id, n.args, &slot, &type) : e.CallFunction(n.name, n.args, &slot, &type);
        e.m_numberSlot = numberSlot;
        e.m_parsing = parsing;
        const bool handed = e.m_numberSet && type == kNumber && slot.empty();
        e.m_numberSet = false;
        if (!ok) return Stop(n);
        if (handed)
          out = e.m_numberFixed ? FixedVal(e.m_number, slot) : NumVal(e.m_number, slot);
        else
          out = TextVal(slot, type);
        return true;
      }
      case Kind::Chain: {
        std::string& slot = s.slots[static_cast<size_t>(n.slot)];
        const Step* step = &p.steps[static_cast<size_t>(n.first)];
        if (!Eval(step[0].node, out)) return false;
        for (int i = 1; i < n.count; ++i) {
          Val b;
          if (!Eval(step[i].node, b)) return false;
          Op op = static_cast<Op>(step[i].op);
          if (op == Op::Div && std::fabs(b.num) < kTolerance) return Fail(kErrDivZero, step[i].pos, step[i].level);
          if (!Combine(out, b, op, slot, step[i].pos, step[i].level)) return false;
        }
        return true;
      }
      case Kind::Pow: {
        std::string& slot = s.slots[static_cast<size_t>(n.slot)];
        const Step* step = &p.steps[static_cast<size_t>(n.first)];
        const size_t base = s.stack.size();
        for (int i = 0; i < n.count; ++i) {
          Val v;
          if (!Eval(step[i].node, v)) {
            s.stack.resize(base);
            return false;
          }
          s.stack.push_back(v);
        }
        // Folded from the right, as the interpreter folds.
        for (size_t i = static_cast<size_t>(n.count) - 1; i > 0; --i) {
          Val& b = s.stack[base + i - 1];
          const Val& x = s.stack[base + i];
          if (std::fabs(b.num) < kTolerance && std::fabs(x.num) < kTolerance) {
            s.stack.resize(base);
            return Fail(kErrPower, n);
          }
          if (!Combine(b, x, Op::Pow, slot, n.pos, n.level)) {
            s.stack.resize(base);
            return false;
          }
        }
        out = s.stack[base];
        s.stack.resize(base);
        return true;
      }
      case Kind::Prefix: {
        Val v;
        if (!Eval(n.first, v)) return false;
        if (v.type == kString) return Fail(kErrType, n);
        double x = v.num;
        Op op = static_cast<Op>(n.op);
        if (op == Op::Minus) x = -x;
        else if (op == Op::Not) x = std::fabs(x) <= kTolerance ? 1 : 0;
        out = NumVal(x, s.slots[static_cast<size_t>(n.slot)]);
        return true;
      }
      case Kind::Iif: {
        const Step* arg = &p.steps[static_cast<size_t>(n.first)];
        Val c;
        if (!NumberArg(n, arg[0].node, c)) return false;
        if (!Eval(std::fabs(c.num) > kTolerance ? arg[1].node : arg[2].node, out)) return Stop(n);
        return true;
      }
      case Kind::Case: {
        const Step* arg = &p.steps[static_cast<size_t>(n.first)];
        double v[33];
        for (int i = 0; i < n.count; ++i) {
          Val a;
          if (!NumberArg(n, arg[i].node, a)) return false;
          v[i] = a.num;
        }
        const size_t k = static_cast<size_t>(n.count - 1) / 2;
        out = FixedVal(CaseValue(n.id == fCaseif, v[0], v + 1, v + 1 + k, k), s.slots[static_cast<size_t>(n.slot)]);
        return true;
      }
      case Kind::Round: {
        const Step* arg = &p.steps[static_cast<size_t>(n.first)];
        double x[3] = {0, 0, 0};
        for (int i = 0; i < n.count; ++i) {
          Val a;
          if (!NumberArg(n, arg[i].node, a)) return false;
          x[i] = a.num;
        }
        int minDec = ToIntTrunc(x[1]);
        int maxDec = n.count >= 3 ? ToIntTrunc(x[2]) : minDec;
        out = RoundVal(x[0], minDec, maxDec, s.slots[static_cast<size_t>(n.slot)]);
        return true;
      }
      case Kind::Math: {
        Val a;
        if (!NumberArg(n, p.steps[static_cast<size_t>(n.first)].node, a)) return false;
        const double x = a.num;
        if ((n.id == fSqrt || n.id == fLn || n.id == fLog) && x < -0.000001) return Fail(kErrDomain, n);
        out = FixedVal(MathValue(n.id, x), s.slots[static_cast<size_t>(n.slot)]);
        return true;
      }
    }
    return false;
  }
};

// ---------------------------------------------------------------------------
// Compiling: the interpreter's grammar, read by the interpreter's token
// reader (on a scratch evaluator), building nodes instead of values.

struct CCaculate::Compiler {
  Program& p;
  CCaculate& r;        // its token reader
  int offset;          // nesting of the evaluator this text runs on, from the top
  int level = 0;       // bracket level
  bool ok = true;      // false: the parser stops with an error here
  bool direct = true;  // false: a call that needs nested evaluators
  bool deep = false;   // the nesting limit is reached below

  bool Stop() {
    ok = false;
    return false;
  }
  bool Next() { return r.NextToken() || Stop(); }

  int Add(Node n, bool slot) {
    if (slot) n.slot = p.slots++;
    p.nodes.push_back(n);
    return static_cast<int>(p.nodes.size() - 1);
  }
  int AddConst(std::string_view text, int type) {
    p.lits.emplace_back(text);
    Node n;
    n.kind = Kind::Const;
    n.pure = true;
    n.value = TextVal(p.lits.back(), type);
    return Add(n, false);
  }
  Node At() const {
    Node n;
    n.pos = static_cast<int>(r.m_pos);
    n.level = level;
    n.hook = offset + level;
    return n;
  }
  bool IsOp(Op a) const { return r.m_tokKind == kOperator && r.m_tokOp == a; }

  // A node whose operands are all constant is run now and replaced by its
  // value; one that fails stays, to fail where and when it always did.
  void Fold(int index) {
    Node& n = p.nodes[static_cast<size_t>(index)];
    if (!n.pure || n.kind == Kind::Const) return;
    thread_local CCaculate folder;
    Scratch s;
    s.slots.resize(static_cast<size_t>(p.slots));
    Val v;
    Machine m{folder, p, s};
    if (!m.Eval(index, v)) return;
    if (v.fmt == Val::kText) {
      p.lits.emplace_back(*v.str);
      v.str = &p.lits.back();
    }
    Node& c = p.nodes[static_cast<size_t>(index)];
    c.kind = Kind::Const;
    c.value = v;
  }

  // Logical, Comparison, Sum and Product: left-associative chains (the
  // position and level of each operator's failure kept with its operand).
  template <typename Operand, typename IsChainOp>
  bool Chain(int& out, Operand operand, IsChainOp isChainOp, Kind kind = Kind::Chain) {
    if (!operand(out)) return false;
    if (!(r.m_tokKind == kOperator && isChainOp(r.m_tokOp))) return true;
    std::vector<Step> steps{{out, 0, 0, 0}};
    bool pure = p.nodes[static_cast<size_t>(out)].pure;
    while (r.m_tokKind == kOperator && isChainOp(r.m_tokOp)) {
      Op op = r.m_tokOp;
      int rhs = -1;
      if (!Next() || !operand(rhs)) return false;
      steps.push_back({rhs, static_cast<unsigned char>(op), static_cast<int>(r.m_pos), level});
      pure = pure && p.nodes[static_cast<size_t>(rhs)].pure;
    }
    Node n = At();
    n.kind = kind;
    n.pure = pure;
    n.first = static_cast<int>(p.steps.size());
    n.count = static_cast<int>(steps.size());
    p.steps.insert(p.steps.end(), steps.begin(), steps.end());
    out = Add(n, true);
    Fold(out);
    return true;
  }

  bool Logical(int& out) {
    return Chain(out, [this](int& v) { return Comparison(v); },
                 [](Op op) { return op == Op::And || op == Op::Or; });
  }
  bool Comparison(int& out) {
    return Chain(out, [this](int& v) { return Sum(v); }, [](Op op) {
      return op == Op::Gt || op == Op::Lt || op == Op::Ge || op == Op::Le || op == Op::Eq || op == Op::Ne;
    });
  }
  bool Sum(int& out) {
    return Chain(out, [this](int& v) { return Product(v); },
                 [](Op op) { return op == Op::Plus || op == Op::Minus; });
  }
  bool Product(int& out) {
    return Chain(out, [this](int& v) { return Power(v); },
                 [](Op op) { return op == Op::Mul || op == Op::Div; });
  }

  // "^" chains too; the node folds it from the right.
  bool Power(int& out) {
    return Chain(out, [this](int& v) { return Prefix(v); }, [](Op op) { return op == Op::Pow; }, Kind::Pow);
  }

  bool Prefix(int& out) {
    if (IsOp(Op::Plus) || IsOp(Op::Minus) || IsOp(Op::Not)) {
      Op op = r.m_tokOp;
      int child = -1;
      if (!Next() || !Primary(child)) return false;
      Node n = At();
      n.kind = Kind::Prefix;
      n.op = static_cast<unsigned char>(op);
      n.first = child;
      n.pure = p.nodes[static_cast<size_t>(child)].pure;
      out = Add(n, true);
      Fold(out);
      return true;
    }
    return Primary(out);
  }

  bool Primary(int& out) {
    if (IsOp(Op::Open)) {
      // The interpreter refuses brackets from this depth on, whatever the
      // evaluator's own nesting.
      if (offset + level >= kMaxNesting) {
        deep = true;
        return Stop();
      }
      p.maxBracket = std::max(p.maxBracket, offset + level);
      ++level;
      if (!Next() || !Logical(out)) return false;
      --level;
      if (r.m_tok.empty() || (r.m_tok[0] != ')' && r.m_tok[0] != ']')) return Stop();
      return Next();
    }
    if (r.m_tok.empty()) {
      out = AddConst({}, kNumber);
      return true;
    }
    if (r.m_tokKind == kOperator) return Stop();
    return Operand(out);
  }

  bool Operand(int& out) {
    const std::string_view tok = r.m_tok;
    switch (r.m_tokKind) {
      case kNumber:
      case kString:
        out = AddConst(tok, r.m_tokKind);
        break;
      case kWord:
        if (tok[0] == '#') {
          if (!NameOnly(tok.substr(1))) return Stop();
          Node n = At();
          n.kind = Kind::Var;
          n.name = tok;
          out = Add(n, true);
        } else {
          out = AddConst(tok, kString);
        }
        break;
      case kCall: {
        size_t b = tok.find_first_of("([");
        std::string_view name = tok.substr(0, b);
        std::string_view args = tok.substr(b + 1, tok.size() - b - 2);
        if (!NameOnly(name)) return Stop();
        out = Call(name, args);
        break;
      }
    }
    return Next();
  }

  // A call: run directly when the built-in and its arguments allow it,
  // else as the interpreter runs it (which only the top text can do).
  int Call(std::string_view name, std::string_view args) {
    static const bool idsAgree = FindBuiltin("abs") == fAbs && FindBuiltin("arctg") == fArctg &&
                                 FindBuiltin("iif") == fIif && FindBuiltin("caseif") == fCaseif &&
                                 FindBuiltin("caseone") == fCaseone && FindBuiltin("round") == fRound;
    const int id = FindBuiltin(name);
    Node n = At();
    n.name = name;
    n.args = args;
    n.id = id;
    const bool math = id >= fAbs && id <= fArctg;
    if (idsAgree && (math || id == fIif || id == fCaseif || id == fCaseone || id == fRound)) {
      std::string_view arg[34];
      int count = SplitArgs(args, arg, 34);
      bool fits = false;
      if (math) fits = count == 1;
      else if (id == fIif) fits = count == 3 && IsNotBlank(arg[0]) && IsNotBlank(arg[1]) && IsNotBlank(arg[2]);
      else if (id == fRound) fits = count >= 1 && count <= 3;
      else fits = count >= 3 && count <= 33 && count % 2 == 1;
      if (math) arg[0] = args;
      const int inner = offset + level + 1;
      if (inner >= kMaxNesting) n.deep = true;
      if (fits && !n.deep) {
        std::vector<Step> steps;
        bool pure = true;
        for (int i = 0; i < count && fits; ++i) {
          int root = -1;
          fits = Argument(arg[i], inner, &root, &n.deep);
          if (fits) {
            steps.push_back({root, 0, 0, 0});
            pure = pure && p.nodes[static_cast<size_t>(root)].pure;
          }
        }
        if (fits) {
          n.kind = math ? Kind::Math : id == fIif ? Kind::Iif : id == fRound ? Kind::Round : Kind::Case;
          n.first = static_cast<int>(p.steps.size());
          n.count = count;
          n.pure = pure;
          p.steps.insert(p.steps.end(), steps.begin(), steps.end());
          int index = Add(n, true);
          Fold(index);
          return index;
        }
      }
    }
    if (offset > 0) direct = false;
    deep = deep || n.deep;
    n.kind = Kind::Call;
    return Add(n, true);
  }

  // An argument as a nested evaluator would run it: its own text, parsed
  // from the start. False when it cannot run directly.
  bool Argument(std::string_view text, int nested, int* root, bool* deepBelow) {
    if (text.empty()) {  // Calculate answers "" at once
      *root = AddConst({}, kNumber);
      return true;
    }
    p.maxOffset = std::max(p.maxOffset, nested);
    const std::string_view src = r.m_src;
    const size_t pos = r.m_pos;
    const int kind = r.m_tokKind, depth = r.m_bracketDepth;
    const Op op = r.m_tokOp;
    const std::string_view tok = r.m_tok;
    r.m_src = text;
    r.m_pos = 0;
    r.m_tok = {};
    r.m_tokKind = 0;
    r.m_tokOp = Op::None;
    r.m_bracketDepth = 0;
    Compiler sub{p, r, nested};
    bool good = sub.Next() && sub.Logical(*root) && sub.ok && sub.direct;
    if (sub.deep) *deepBelow = true;
    r.m_src = src;
    r.m_pos = pos;
    r.m_tokKind = kind;
    r.m_bracketDepth = depth;
    r.m_tokOp = op;
    r.m_tok = tok;
    return good;
  }
};

// ---------------------------------------------------------------------------
// The cache: two generations per thread; a full young generation becomes
// the old one, so the formulas in use stay and memory stays bounded.

namespace {

// Eight bytes a step: formulas are short and the lookup runs once for
// every cell.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    uint64_t w = 0;
    if (i < s.size()) std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// A report sheet of 10,000 cells, each with its own formula, stays in the
// young generation from one calculation to the next.
constexpr size_t kCacheEntries = 16384;
constexpr size_t kCacheBytes = 16u << 20;

}  // namespace

struct CCaculate::Cache {
  // Open addressing over slots that hold the hash and the program: a look-up
  // reads one slot and the program it runs anyway (a node-based map reads
  // two or three scattered nodes first, which on a sheet of distinct
  // formulas costs more than running them).
  struct Generation {
    struct Slot {
      size_t hash = 0;
      std::shared_ptr<const Program> program;
    };
    std::vector<Slot> slots;  // a power of two, at most half full
    size_t count = 0;
    size_t bytes = 0;

    size_t size() const { return count; }
    const std::shared_ptr<const Program>* Find(std::string_view key, size_t hash) const {
      if (slots.empty()) return nullptr;
      const size_t mask = slots.size() - 1;
      for (size_t i = hash & mask; slots[i].program; i = (i + 1) & mask)
        if (slots[i].hash == hash && slots[i].program->key == key) return &slots[i].program;
      return nullptr;
    }
    // A program that Find does not know yet.
    void Add(std::shared_ptr<const Program> p, size_t hash) {
      if ((count + 1) * 2 > slots.size()) {
        std::vector<Slot> was = std::move(slots);
        slots = std::vector<Slot>(std::max<size_t>(64, was.size() * 2));
        for (Slot& s : was)
          if (s.program) Place(std::move(s));
      }
      Place(Slot{hash, std::move(p)});
      ++count;
    }

   private:
    void Place(Slot s) {
      const size_t mask = slots.size() - 1;
      size_t i = s.hash & mask;
      while (slots[i].program) i = (i + 1) & mask;
      slots[i] = std::move(s);
    }
  };
  Generation young[2], old[2];  // by preprocessing

  static Cache& Get() {
    thread_local Cache cache;
    return cache;
  }
  size_t Size() const { return young[0].size() + young[1].size() + old[0].size() + old[1].size(); }
};

size_t vy::calc::CachedPrograms() { return CCaculate::Cache::Get().Size(); }

std::shared_ptr<const CCaculate::Program> CCaculate::FindProgram(std::string_view expr, bool preprocess) {
  Cache& cache = Cache::Get();
  auto& young = cache.young[preprocess];
  auto& old = cache.old[preprocess];
  const size_t hash = TextHash{}(expr);
  if (auto* p = young.Find(expr, hash)) return *p;
  std::shared_ptr<const Program> found;
  if (auto* p = old.Find(expr, hash)) found = *p;

  if (!found) {
    auto prog = std::make_shared<Program>();
    prog->key.assign(expr);
    prog->pre = preprocess;
    prog->text = prog->key;
    thread_local CCaculate reader;
    if (preprocess && !prog->text.empty()) {
      reader.m_strNote.clear();
      reader.m_nCaseNumber = 0;
      prog->preFailed = !reader.Preprocess(prog->text);
      prog->note = reader.m_strNote;
      prog->caseNumber = reader.m_nCaseNumber;
    }
    if (!prog->preFailed && !prog->text.empty()) {
      reader.m_src = prog->text;
      reader.m_pos = 0;
      reader.m_tok = {};
      reader.m_tokKind = 0;
      reader.m_tokOp = Op::None;
      reader.m_bracketDepth = 0;
      Compiler c{*prog, reader, 0};
      int root = -1;
      bool ok = c.Next() && c.Logical(root) && c.ok;
      prog->interpret = !ok;
      prog->root = root;
      prog->endPos = static_cast<int>(reader.m_pos);
      reader.m_src = {};
      reader.m_tok = {};
      if (!ok) {  // keep what the interpreter needs only
        prog->nodes.clear();
        prog->steps.clear();
        prog->lits.clear();
      }
      // A sheet's formulas are read once a calculation each: the less room
      // they take, the fewer of them the processor has to fetch from memory.
      prog->nodes.shrink_to_fit();
      prog->steps.shrink_to_fit();
    }
    found = prog;
  }
  if (young.size() >= kCacheEntries || young.bytes >= kCacheBytes) {
    old = std::move(young);
    young = {};
  }
  young.bytes += found->Bytes();
  young.Add(found, hash);
  return found;
}

// ---------------------------------------------------------------------------

bool CCaculate::Calculate(std::string& result, int* type, std::string_view expr, double* number) {
  int localType;
  if (!type) type = &localType;
  m_resultNumber = number;
  m_resultNumberSet = false;
  const bool ok = Calculate(result, type, expr);
  m_resultNumber = nullptr;
  if (!m_resultNumberSet) {
    *number = 0;
    if (ok && *type == kNumber) {
      *number = ReadDouble(result);
      result.clear();
    }
  }
  m_resultNumberSet = false;
  return ok;
}

bool CCaculate::Calculate(std::string& result, int* type, std::string_view expr) {
  int localType;
  if (!type) type = &localType;
  // Taken at once: evaluations that hooks start here want texts.
  double* const number = m_resultNumber;
  m_resultNumber = nullptr;
  // A hook that evaluates on this evaluator during a compiled run gets the
  // interpreter, which leaves the run's program alone.
  if (!t_compiled || m_interpretOnly || m_running) {
    const bool parsing = m_parsing;
    m_parsing = true;
    bool ok = Interpret(result, type, expr);
    m_parsing = parsing;
    return ok;
  }
  // Found before result is touched: expr may be a view of it.
  if (!(m_program && m_program->pre == m_bPreprocess && m_program->key == expr))
    m_program = FindProgram(expr, m_bPreprocess);
  const Program* prog = m_program.get();
  *type = kNumber;
  result.clear();
  m_strNote.clear();
  m_nCaseNumber = 0;
  m_nErrorCode = 0;
  m_stopPos = 0;
  if (prog->key.empty()) return true;
  if (m_bPreprocess) {
    m_strNote = prog->note;
    if (prog->preFailed) return Fail(kErrQuote);
    m_nCaseNumber = prog->caseNumber;
    if (m_bFilterCase && m_nCaseNumber != m_nWantedCase) return true;
    if (prog->text.empty()) return true;
  }
  if (prog->interpret || m_nesting > kMaxNesting ||
      m_nesting + prog->maxOffset > kMaxNesting || m_nesting + prog->maxBracket >= kMaxNesting) {
    m_buf = prog->text;
    const bool parsing = m_parsing;
    m_parsing = true;
    bool ok = Parse(result, type);
    m_parsing = parsing;
    return ok;
  }
  if (!m_scratch) m_scratch = std::make_shared<Scratch>();
  Scratch& s = *m_scratch;
  if (s.slots.size() < static_cast<size_t>(prog->slots)) s.slots.resize(static_cast<size_t>(prog->slots));
  Val v;
  m_running = true;
  bool ok = Machine{*this, *prog, s}.Eval(prog->root, v);
  m_running = false;
  if (!ok) return false;
  *type = v.type;
  if (number && v.type == kNumber) {
    *number = v.num;  // ReadDouble of the text, by construction
    m_resultNumberSet = true;
  } else {
    char buf[64];
    result.assign(v.Text(buf));
  }
  m_pos = static_cast<size_t>(prog->endPos);
  m_level = 0;
  return true;
}
