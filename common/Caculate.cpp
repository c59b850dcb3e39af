/*
 * Evaluates formula text by recursive descent, working straight from the text without building a
 * tree. Interpret copies the text, optionally strips comments, notes and a case prefix, and Parse
 * then walks it from the loosest operators down to single operands. The levels share one current
 * token: each expects it to be loaded on entry and leaves the first token it did not use. Values
 * pass between operators as text plus a type, so every arithmetic step reads its operands and
 * writes its result again. Failures record a code and return false all the way up, and function
 * arguments stay raw text for nested evaluators.
 */
#include "common/Caculate.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/StrUtil.h"
#include "common/TextUtil.h"

namespace {

// Number texts are rounded to six decimals, so two different ones are at least 0.000001 apart, ten
// times this tolerance. It absorbs binary rounding without merging neighbouring values.
constexpr double kEps = 0.0000001;

// A byte set as a table, for the token reader's character classes.
struct ByteSet {
  bool in[256] = {};
  constexpr explicit ByteSet(const char* chars) {
    // The cast matters: where char is signed, a byte from 0x80 up would otherwise give a negative
    // index.
    for (; *chars; ++chars) in[static_cast<unsigned char>(*chars)] = true;
  }
  bool operator()(char c) const { return in[static_cast<unsigned char>(c)]; }
};

constexpr ByteSet kOperatorChars("+-/*()[]^&|!=<>");
// An opening bracket ends a number but is missing from kWordEnd, because a word running into a
// bracket is a call and NextToken must see that bracket itself.
constexpr ByteSet kNumberEnd(" \t+-*/()[]^!<&|>=");
constexpr ByteSet kWordEnd(" \t+-*/)]^!=<&|>\"");
constexpr ByteSet kSkipped(" \t\r\n");

// Length of the character at i: a GBK lead byte takes the byte behind it.
inline size_t CharLen(std::string_view s, size_t i) {
  // The second byte of a pair can equal an ASCII sign such as '[', '^' or '|', so scans step by
  // this length instead of by one. A lead byte at the very end counts as one byte, which keeps the
  // step inside the text.
  unsigned char c = static_cast<unsigned char>(s[i]);
  return (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) ? 2 : 1;
}

// Position of the byte ch at or after from, on a character boundary.
size_t FindByte(std::string_view s, size_t from, char ch) {
  for (size_t i = from; i < s.size(); i += CharLen(s, i))
    if (s[i] == ch) return i;
  return std::string_view::npos;
}

// Position of seq (ASCII) at or after from, starting on a character boundary.
size_t FindSeq(std::string_view s, size_t from, std::string_view seq) {
  for (size_t i = from; i < s.size(); i += CharLen(s, i))
    if (s.compare(i, seq.size(), seq) == 0) return i;
  return std::string_view::npos;
}

inline bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// An empty text passes, so a lone "#" gets through to GetVariable.
inline bool IsNameText(std::string_view s) {
  for (char c : s)
    if (!IsNameChar(c)) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Number texts

double CCaculate::ReadDouble(const std::string& text) {
  if (text.empty()) return 0;  // zero's own text
  const char* s = text.c_str();
  // Plain decimal texts (what the calculator itself writes) take the fast
  // exact reader; anything else (blanks, "+", hex, inf) reads as "%lf" does.
  const char* d = s + (*s == '-');
  if ((*d >= '0' && *d <= '9') || *d == '.') {
    if (!(d[0] == '0' && (d[1] == 'x' || d[1] == 'X'))) {
      // Up to 15 digits with an integer part: the integer of the digits and
      // the power of ten are both exact doubles, so one division rounds as
      // from_chars does. An exponent takes the general reader.
      uint64_t m = 0;
      // digits counts both sides of the point. A long text may wrap m, which is harmless because
      // more than 15 digits never use it.
      int digits = 0, decimals = 0;
      const char* q = d;
      for (; *q >= '0' && *q <= '9'; ++q, ++digits) m = m * 10 + static_cast<uint64_t>(*q - '0');
      if (digits > 0 && *q == '.')
        for (++q; *q >= '0' && *q <= '9'; ++q, ++digits, ++decimals) m = m * 10 + static_cast<uint64_t>(*q - '0');
      // For "-12.50", m is 1250 with 4 digits and 2 decimals, so 1250 / 100 gives 12.5 and the
      // sign is put back last. Reading stops at the first other character, so "12abc" is 12.
      // Fifteen digits stay below 2^53, which keeps m exact.
      if (digits > 0 && digits <= 15 && *q != 'e' && *q != 'E') {
        static constexpr double kTens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double v = static_cast<double>(m) / kTens[decimals];
        return *s == '-' ? -v : v;
      }
      double v = 0;
      auto [p, ec] = std::from_chars(s, s + text.size(), v);
      // A value out of double's range, such as "1e999", fails here and falls through to strtod,
      // which gives infinity.
      if (ec == std::errc()) return v;
    }
  }
  char* end = nullptr;
  double v = std::strtod(s, &end);
  return end == s ? 0.0 : v;
}

// Reads the leading integer only, so "12.9" gives 12. Values outside int are clamped to its limits
// instead of wrapping, and strtoll has already saturated anything beyond long long.
int CCaculate::ReadInt(const std::string& text) {
  const char* s = text.c_str();
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s, &end, 10);
  if (end == s) return 0;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// WriteNumber, WriteFixed and WriteDecimals: CaculateCompiled.cpp, beside
// the exact digits they share with compiled formulas.

// ---------------------------------------------------------------------------
// Evaluation

bool CCaculate::Fail(int code) {
  // The constant false lets callers write "return Fail(code)". The stop position is not touched
  // here; Parse records it once the failure has reached the top.
  m_nErrorCode = code;
  return false;
}

bool CCaculate::Interpret(std::string& result, int* type, std::string_view expr) {
  // Copy first: expr may be a view of result.
  m_buf.assign(expr);
  *type = kNumber;
  // Everything the previous evaluation left is cleared before the first early return, so an empty
  // or skipped expression reports success with an empty number result and no old note or error.
  result.clear();
  m_strNote.clear();
  m_nCaseNumber = 0;
  m_nErrorCode = 0;
  m_stopPos = 0;
  if (m_buf.empty()) return true;
  if (m_bPreprocess) {
    if (!Preprocess(m_buf)) return false;
    // A skipped case is a success, not an error. Text without a prefix has case number 0, so it is
    // skipped too whenever another case is wanted.
    if (m_bFilterCase && m_nCaseNumber != m_nWantedCase) return true;
    if (m_buf.empty()) return true;
  }
  return Parse(result, type);
}

bool CCaculate::Parse(std::string& result, int* type) {
  // Tokens are views into m_buf through m_src, so m_buf must not change until the parse is over.
  m_src = m_buf;
  m_pos = 0;
  m_tok = {};
  m_tokKind = 0;
  m_tokOp = Op::None;
  m_bracketDepth = 0;
  // This reset is needed on a reused evaluator, because Primary leaves m_level raised when
  // something inside a bracket fails.
  m_level = 0;

  Value v;
  bool ok;
  if (m_nesting > kMaxNesting)
    ok = Fail(kErrBracket);
  else
    ok = NextToken() && Logical(v);
  if (ok) {
    result = std::move(v.text);
    *type = v.type;
  } else {
    // The reader has already moved past the current token, so the position reported is where
    // reading had got to, which can lie behind the operand at fault.
    m_stopPos = static_cast<int>(m_pos);
  }
  m_tok = {};
  return ok;
}

// value may be null when only success matters. It is set to 0 before the evaluation, so a failure
// or a string result leaves 0 in it.
bool CCaculate::CalcDouble(double* value, std::string_view expr) {
  double localValue;
  if (!value) value = &localValue;
  *value = 0;
  std::string text;
  int type = kNumber;
  if (!Calculate(text, &type, expr)) return false;
  if (type == kString) {
    // Calculate succeeded, so no stop position was recorded for this late type error.
    m_stopPos = static_cast<int>(m_pos);
    return Fail(kErrType);
  }
  *value = ReadDouble(text);
  return true;
}

// Comments ("//" to the end of the whole text, "/* */"), note blocks ("{ }",
// the last one kept as the note) and the case prefix "12:".
bool CCaculate::Preprocess(std::string& text) {
  // First pass, for "//" only. It must know whether it is inside quotes so that a string such as
  // "a//b" survives; the block pass below starts its own quote count on the shortened text.
  bool quoted = false;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      if (!quoted) {
        text.resize(i);
        break;
      }
      // Inside a string: it stays, with the string's rest.
      size_t q = FindByte(text, i + 2, '"');
      if (q == std::string::npos) return Fail(kErrQuote);
      quoted = false;
      i = q + 1;
    } else {
      i += CharLen(text, i);
    }
  }

  // Rebuilds text without the blocks between open and close. A block that is never closed runs to
  // the end: "1+2{abc" leaves "1+2" and the note "abc". An opening sign inside a string is copied
  // along with everything up to the closing quote, and a missing quote fails.
  auto removeBlocks = [&](std::string_view open, std::string_view close, bool note) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;  // odd number of quotes in what is kept
    size_t i = 0;
    while (i < text.size()) {
      if (text.compare(i, open.size(), open) == 0) {
        if (inString) {
          size_t q = FindByte(text, i + open.size(), '"');
          if (q == std::string::npos) return Fail(kErrQuote);
          out.append(text, i, q + 1 - i);
          inString = false;
          i = q + 1;
          continue;
        }
        size_t from = i + open.size();
        size_t e = FindSeq(text, from, close);
        size_t stop = e == std::string::npos ? text.size() : e;
        if (note) m_strNote.assign(text, from, stop - from);
        i = e == std::string::npos ? text.size() : e + close.size();
        continue;
      }
      size_t n = CharLen(text, i);
      if (text[i] == '"') inString = !inString;
      out.append(text, i, n);
      i += n;
    }
    text.swap(out);
    return true;
  };
  if (!removeBlocks("/*", "*/", false) || !removeBlocks("{", "}", true)) return false;

  // Leading white space has to go before the colon test, which counts positions from the first
  // byte.
  size_t lead = 0;
  while (lead < text.size() && (text[lead] == ' ' || (text[lead] >= '\t' && text[lead] <= '\r'))) ++lead;
  text.erase(0, lead);
  size_t colon = text.find(':');
  // Only one or two digits form a prefix. "12:5+1" becomes case 12 with the text "5+1", while
  // "123:5" is left as it is.
  if (colon == 1 || colon == 2) {
    bool digits = true;
    for (size_t i = 0; i < colon; ++i)
      if (text[i] < '0' || text[i] > '9') digits = false;
    if (digits) {
      m_nCaseNumber = std::atoi(text.substr(0, colon).c_str());
      text.erase(0, colon + 1);
    }
  }
  return true;
}

// Reads one token from m_pos into m_tok, m_tokKind and m_tokOp and moves m_pos behind it. On
// failure m_pos is placed first, since Parse reports it as the stop position.
bool CCaculate::NextToken() {
  const std::string_view s = m_src;
  const size_t n = s.size();
  size_t i = m_pos;
  while (i < n && kSkipped(s[i])) ++i;
  m_tokOp = Op::None;
  if (i >= n) {
    m_pos = i;
    // The end of the text is an empty word. It is no operator, so every operator loop stops on it,
    // and Primary recognises it as a missing operand.
    m_tokKind = kWord;
    m_tok = {};
    return true;
  }
  char c = s[i];
  if (kOperatorChars(c)) {
    char d = i + 1 < n ? s[i + 1] : '\0';
    size_t len = 1;
    Op op = Op::None;
    switch (c) {
      case '+': op = Op::Plus; break;
      case '-': op = Op::Minus; break;
      case '*': op = Op::Mul; break;
      case '/': op = Op::Div; break;
      case '^': op = Op::Pow; break;
      case '=': op = Op::Eq; break;
      case '(':
      case '[':
        op = Op::Open;
        ++m_bracketDepth;
        break;
      case ')':
      case ']':
        op = Op::Close;
        // Catches a closing bracket with no partner, as in "1+2)". The opposite case, an opening
        // bracket never closed, is found by Primary. Brackets of calls are not counted here,
        // because a call is read as a single token.
        if (--m_bracketDepth < 0) {
          m_pos = i + 1;
          return Fail(kErrBracket);
        }
        break;
      case '!':
        if (d == '=') op = Op::Ne, len = 2;
        else op = Op::Not;
        break;
      case '>':
        if (d == '=') op = Op::Ge, len = 2;
        else op = Op::Gt;
        break;
      case '<':
        if (d == '=') op = Op::Le, len = 2;
        else op = Op::Lt;
        break;
      case '&':
      case '|':
        // A single '&' or '|' is no operator, so the sign must be doubled.
        if (d != c) {
          m_pos = i + 1;
          return Fail(kErrOperator);
        }
        op = c == '&' ? Op::And : Op::Or;
        len = 2;
        break;
    }
    m_tokKind = kOperator;
    m_tokOp = op;
    m_tok = s.substr(i, len);
    m_pos = i + len;
    return true;
  }
  if (c == '"') {
    size_t q = FindByte(s, i + 1, '"');
    if (q == std::string_view::npos) {
      m_pos = n;
      return Fail(kErrQuote);
    }
    m_tokKind = kString;
    // The quotes are dropped and there is no escape sign, so a string cannot contain a double
    // quote.
    m_tok = s.substr(i + 1, q - i - 1);
    m_pos = q + 1;
    return true;
  }
  if ((c >= '0' && c <= '9') || c == '.') {
    size_t j = i;
    while (j < n && !kNumberEnd(s[j])) j += CharLen(s, j);
    m_tok = s.substr(i, j - i);
    m_pos = j;
    // A token that starts like a number but that IsNumeric rejects goes on as a string instead of
    // failing.
    m_tokKind = IsNumeric(m_tok, -1, -1) ? kNumber : kString;
    return true;
  }
  // A word, or a call when a bracket comes before the word ends.
  size_t j = i;
  while (j < n && !kWordEnd(s[j])) {
    // The whole call up to its matching bracket becomes one token, so the arguments are not parsed
    // here. Quoted text is passed over, which keeps the ")" in f(")",1) from ending the call.
    // Round and square brackets count alike.
    if (s[j] == '(' || s[j] == '[') {
      int depth = 0;
      bool quoted = false;
      size_t k = j;
      for (; k < n; k += CharLen(s, k)) {
        char e = s[k];
        if (e == '"') {
          quoted = !quoted;
        } else if (!quoted) {
          if (e == '(' || e == '[') {
            ++depth;
          } else if ((e == ')' || e == ']') && --depth == 0) {
            break;
          }
        }
      }
      // The loop leaves k on the matching bracket, so reaching n means the call was never closed.
      if (k >= n) {
        m_pos = n;
        return Fail(kErrNoRightBracket);
      }
      m_tokKind = kCall;
      m_tok = s.substr(i, k + 1 - i);
      m_pos = k + 1;
      return true;
    }
    j += CharLen(s, j);
  }
  m_tokKind = kWord;
  m_tok = s.substr(i, j - i);
  m_pos = j;
  return true;
}

// "&&" and "||" share one level and group from the left: "1||0&&0" is (1||0)&&0, which gives 0.
// Both sides are always evaluated, so an error on the right fails even when the left already
// decides.
bool CCaculate::Logical(Value& v) {
  if (!Comparison(v)) return false;
  while (m_tokKind == kOperator && (m_tokOp == Op::And || m_tokOp == Op::Or)) {
    Op op = m_tokOp;
    Value r;
    if (!NextToken() || !Comparison(r) || !Combine(v, r, op)) return false;
  }
  return true;
}

// Chained comparisons also group from the left: in "3>2>1" the first gives 1, then 1>1 gives 0.
bool CCaculate::Comparison(Value& v) {
  if (!Sum(v)) return false;
  while (m_tokKind == kOperator &&
         (m_tokOp == Op::Gt || m_tokOp == Op::Lt || m_tokOp == Op::Ge || m_tokOp == Op::Le ||
          m_tokOp == Op::Eq || m_tokOp == Op::Ne)) {
    Op op = m_tokOp;
    Value r;
    if (!NextToken() || !Sum(r) || !Combine(v, r, op)) return false;
  }
  return true;
}

bool CCaculate::Sum(Value& v) {
  if (!Product(v)) return false;
  while (m_tokKind == kOperator && (m_tokOp == Op::Plus || m_tokOp == Op::Minus)) {
    Op op = m_tokOp;
    Value r;
    if (!NextToken() || !Product(r) || !Combine(v, r, op)) return false;
  }
  return true;
}

bool CCaculate::Product(Value& v) {
  if (!Power(v)) return false;
  while (m_tokKind == kOperator && (m_tokOp == Op::Mul || m_tokOp == Op::Div)) {
    Op op = m_tokOp;
    Value r;
    if (!NextToken() || !Power(r)) return false;
    // This runs before Combine, so a string divisor that reads as 0, as in 6/"abc", reports
    // division by zero, while 6/"2" reaches Combine and fails with the type error.
    if (op == Op::Div && std::fabs(ReadDouble(r.text)) < kEps) return Fail(kErrDivZero);
    if (!Combine(v, r, op)) return false;
  }
  return true;
}

// "^" is right-associative. The operands are read left to right first and
// then folded from the right, so a long chain does not recurse.
bool CCaculate::Power(Value& v) {
  if (!Prefix(v)) return false;
  if (!(m_tokKind == kOperator && m_tokOp == Op::Pow)) return true;
  std::vector<Value> rest;
  while (m_tokKind == kOperator && m_tokOp == Op::Pow) {
    if (!NextToken()) return false;
    rest.emplace_back();
    if (!Prefix(rest.back())) return false;
  }
  // For "2^3^2", rest holds 3 and 2. The first round turns rest[0] into 3^2 = 9, the second turns
  // v into 2^9 = 512. Nothing is added to rest during the fold, so the reference base stays valid.
  for (size_t i = rest.size(); i-- > 0;) {
    Value& base = i == 0 ? v : rest[i - 1];
    // Zero to the power zero is refused at each step, also when the zero exponent is itself the
    // result of an earlier fold.
    if (std::fabs(ReadDouble(base.text)) < kEps && std::fabs(ReadDouble(rest[i].text)) < kEps)
      return Fail(kErrPower);
    if (!Combine(base, rest[i], Op::Pow)) return false;
  }
  return true;
}

// A sign binds tighter than "^", so "-2^2" is (-2)^2 = 4. Just one sign is taken: in "--2" the
// second one reaches Primary and fails with -8. "2*-3" works because Product reads its right side
// through here.
bool CCaculate::Prefix(Value& v) {
  if (m_tokKind == kOperator && (m_tokOp == Op::Plus || m_tokOp == Op::Minus || m_tokOp == Op::Not)) {
    Op op = m_tokOp;
    if (!NextToken() || !Primary(v)) return false;
    if (v.type == kString) return Fail(kErrType);
    double x = ReadDouble(v.text);
    if (op == Op::Minus) x = -x;
    else if (op == Op::Not) x = std::fabs(x) <= kEps ? 1 : 0;
    WriteNumber(x, v.text);
    v.type = kNumber;
    return true;
  }
  return Primary(v);
}

bool CCaculate::Primary(Value& v) {
  if (m_tokKind == kOperator && m_tokOp == Op::Open) {
    // Depth inherited from outer evaluators and brackets open here count together, so mixing
    // nested calls with brackets cannot get past the limit.
    if (m_nesting + m_level >= kMaxNesting) return Fail(kErrBracket);
    ++m_level;
    if (!NextToken() || !Logical(v)) return false;
    --m_level;
    // Either closing bracket ends either opening one, so "(1]" is accepted.
    if (m_tok.empty() || (m_tok[0] != ')' && m_tok[0] != ']')) return Fail(kErrBracket);
    return NextToken();
  }
  if (m_tok.empty()) {  // missing operand: end of text, or ""
    // A missing operand counts as zero, so "5+" gives 5.
    v.Reset();
    return true;
  }
  // An operator that cannot start an operand ends up here, such as the second sign in "2**3".
  if (m_tokKind == kOperator) return Fail(kErrSymbol);
  return Operand(v);
}

bool CCaculate::Operand(Value& v) {
  switch (m_tokKind) {
    case kNumber:
    case kString:
      v.text.assign(m_tok);
      v.type = m_tokKind;
      break;
    case kWord:
      // Primary has already dealt with empty tokens, so the first byte exists.
      if (m_tok[0] == '#') {
        if (!IsNameText(m_tok.substr(1))) return Fail(kErrBadName);
        v.Reset();
        if (!GetVariable(m_tok, &v.text, &v.type)) return false;
      } else {
        // A bare word without "#" or brackets is a string, as if it had been quoted.
        v.text.assign(m_tok);
        v.type = kString;
      }
      break;
    case kCall: {
      size_t b = m_tok.find_first_of("([");
      std::string_view name = m_tok.substr(0, b);
      // The token ends with its closing bracket, so the name, both brackets and nothing else are
      // cut off: "len(abc)" has 8 bytes with b at 3, which leaves 8 - 3 - 2 = 3 for "abc".
      std::string_view args = m_tok.substr(b + 1, m_tok.size() - b - 2);
      if (!IsNameText(name)) return Fail(kErrBadName);
      v.Reset();
      // Built-ins are looked up first, so a derived evaluator's CallFunction cannot replace one of
      // them.
      int id = FindBuiltin(name);
      bool ok = id >= 0 ? RunBuiltin(id, args, &v.text, &v.type) : CallFunction(name, args, &v.text, &v.type);
      if (!ok) return false;
      break;
    }
  }
  // The next token is read only now, because name and args are views of the current one.
  return NextToken();
}

// The result replaces a, and b may be rewritten on the way. One string operand makes the whole
// operation a string operation.
bool CCaculate::Combine(Value& a, Value& b, Op op) {
  bool aString = a.type == kString;
  bool bString = b.type == kString;
  if (aString != bString) {
    Value& num = aString ? b : a;
    // The number is rewritten in the calculator's own form before it joins or compares as text, so
    // the way it was typed does not show in the result.
    WriteNumber(ReadDouble(num.text), num.text);
    num.type = kString;
    aString = bString = true;
  }
  if (aString) {
    int cmp = 0;
    switch (op) {
      case Op::Plus:
        a.text += b.text;
        return true;
      case Op::Minus:
        // Minus joins two strings with a hyphen: "2024"-"05" gives "2024-05".
        a.text += '-';
        a.text += b.text;
        return true;
      case Op::Eq: case Op::Ne: case Op::Gt: case Op::Lt: case Op::Ge: case Op::Le: {
        // Strings compare byte by byte, not by value, so "10"<"9" is true.
        cmp = a.text.compare(b.text);  // bytes compared as unsigned
        bool r = op == Op::Eq ? cmp == 0 : op == Op::Ne ? cmp != 0 : op == Op::Gt ? cmp > 0
               : op == Op::Lt ? cmp < 0 : op == Op::Ge ? cmp >= 0 : cmp <= 0;
        // The answer is a number, so it can go on into arithmetic. False is the text "0" here,
        // whereas a false number comparison goes through WriteNumber, which leaves zero empty;
        // ReadDouble reads both as 0.
        a.text.assign(r ? "1" : "0");
        a.type = kNumber;
        return true;
      }
      default:
        return Fail(kErrType);
    }
  }
  double r = 0;
  if (!NumberOp(op, ReadDouble(a.text), ReadDouble(b.text), &r)) return Fail(kErrSymbol);
  // Rounding happens after every operator, not once at the end: 1/3 becomes 0.333333, so 1/3*3
  // gives 0.999999.
  WriteNumber(r, a.text);
  a.type = kNumber;
  return true;
}

// Comparison and logical results are 1 or 0. Nothing is checked for zero here: Product refuses a
// divisor near zero and Power refuses zero to the power zero before Combine calls this. A
// difference of 0.00000005 counts as equal and not as greater.
bool CCaculate::NumberOp(Op op, double x, double y, double* r) {
  switch (op) {
    case Op::Plus: *r = x + y; break;
    case Op::Minus: *r = x - y; break;
    case Op::Mul: *r = x * y; break;
    case Op::Div: *r = x / y; break;
    case Op::Pow: *r = std::pow(x, y); break;
    case Op::Eq: *r = std::fabs(x - y) < kEps; break;
    case Op::Ne: *r = std::fabs(x - y) > kEps; break;
    case Op::Gt: *r = x - y > kEps; break;
    case Op::Lt: *r = x - y < -kEps; break;
    case Op::Ge: *r = x - y >= 0; break;
    case Op::Le: *r = x - y <= 0; break;
    case Op::And: *r = std::fabs(x) > kEps && std::fabs(y) > kEps; break;
    case Op::Or: *r = std::fabs(x) > kEps || std::fabs(y) > kEps; break;
    default: return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Virtual operations

const char* CCaculate::CodeText(int code) {
  switch (code) {
    case -1: return "括号出错！";
    case -2: return "除数为零！";
    case -3: return "数字出错！";
    case -4: return "函数名或变量名中有非法字符！";
    case -5: return "函数无右括号！";
    case -6: return "变量名出错！";
    case -7: return "函数名出错！";
    case -8: return "符号出错！";
    case -9: return "运算符号出错！";
    case -10: return "幂运算出错！";
    case -11: return "函数参数数目过少！";
    case -12: return "函数参数数目过多！";
    case -13: return "引号不配对！";
    case -14: return "数据类型不匹配！";
    case -15: return "数学函数的定义域出错！";
    case -16: return "函数参数值出错！";
    default: return "";
  }
}

// Each pointer may be null. Code 0 returns false but still hands out m_strErrorText, and the
// position is 0 unless the code is negative.
bool CCaculate::GetError(int* code, std::string* text, int* position) {
  int c = m_nErrorCode;
  if (code) *code = c;
  if (text) *text = c == 0 ? m_strErrorText : std::string(CodeText(c));
  if (position) *position = 0;
  if (c >= 0) return false;
  if (position) *position = m_stopPos;
  return true;
}

bool CCaculate::GetVariable(std::string_view, std::string*, int*) { return Fail(kErrVariable); }

bool CCaculate::CallFunction(std::string_view, std::string_view, std::string*, int*) {
  return Fail(kErrFunction);
}

void CCaculate::CopyContextTo(CCaculate*) {}

void CCaculate::CopyErrorFrom(CCaculate* other) {
  // The nested stop position is left behind, since it counts bytes of the argument's own text and
  // not of this formula.
  m_nErrorCode = other->m_nErrorCode;
  if (!other->m_strErrorText.empty()) m_strErrorText = other->m_strErrorText;
  if (!other->m_strNote.empty()) m_strNote = other->m_strNote;
}

bool CCaculate::Prepare() { return true; }

std::unique_ptr<CCaculate> CCaculate::CreateObject() const { return std::make_unique<CCaculate>(); }

std::unique_ptr<CCaculate> CCaculate::NewNested() {
  std::unique_ptr<CCaculate> nested = CreateObject();
  // Brackets open at this moment count too: inside two brackets of an outermost formula the nested
  // evaluator starts at 0 + 2 + 1 = 3.
  nested->m_nesting = m_nesting + m_level + 1;
  nested->m_interpretOnly = m_parsing || m_interpretOnly;
  CopyContextTo(nested.get());
  return nested;
}

bool CCaculate::EvalOn(CCaculate& nested, std::string_view text, std::string* value, int* type) {
  if (nested.Calculate(*value, type, text)) return true;
  CopyErrorFrom(&nested);
  return false;
}

// ---------------------------------------------------------------------------
// Argument routines

bool CCaculate::IsNotBlank(std::string_view text) {
  return text.find_first_not_of(" \n\t\r") != std::string_view::npos;
}

// The views point into args, so its text must outlive them. The returned count may be larger than
// max, which lets callers detect surplus arguments although only the first max are stored.
// 'a,(b,c),"d,e"' gives 3, and "a," gives 2 with an empty last one.
int CCaculate::SplitArgs(std::string_view args, std::string_view* out, int max) {
  if (!IsNotBlank(args)) return 0;
  // No comma byte (never the second byte of a character): one argument.
  if (args.find(',') == std::string_view::npos) {
    if (max > 0) out[0] = args;
    return 1;
  }
  int count = 0;
  int depth = 0;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < args.size(); i += CharLen(args, i)) {
    char c = args[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == '(' || c == '[') {
        ++depth;
      } else if (c == ')' || c == ']') {
        --depth;
      } else if (c == ',' && depth == 0) {
        if (count < max) out[count] = args.substr(start, i - start);
        ++count;
        start = i + 1;
      }
    }
  }
  // The last argument has no comma behind it, so it is stored after the loop and adds one to the
  // number of commas.
  if (count < max) out[count] = args.substr(start);
  return count + 1;
}

// With max 0 nothing is stored, so the null array is never written.
int CCaculate::CountArgs(std::string_view args) { return SplitArgs(args, nullptr, 0); }

// Finds commas by the same rules as SplitArgs, and the two must stay in step. For "a,bc" and n =
// 1, from is 2, so start is 2, end is 4 and the result is "bc". An argument that exists but is
// empty has a start of 0 or more, which tells it from a missing one.
std::string CCaculate::GetArg(std::string_view args, int n, int* start, int* end) {
  if (start) *start = -1;
  if (end) *end = -1;
  if (n < 0 || !IsNotBlank(args)) return std::string();
  int index = 0;
  int depth = 0;
  bool quoted = false;
  size_t from = 0;
  auto found = [&](size_t to) {
    if (start) *start = static_cast<int>(from);
    if (end) *end = static_cast<int>(to);
    return std::string(args.substr(from, to - from));
  };
  for (size_t i = 0; i < args.size(); i += CharLen(args, i)) {
    char c = args[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == '(' || c == '[') {
        ++depth;
      } else if (c == ')' || c == ']') {
        --depth;
      } else if (c == ',' && depth == 0) {
        if (index == n) return found(i);
        ++index;
        from = i + 1;
      }
    }
  }
  // The last argument ends at the end of the text. If n is beyond it, start and end keep the -1
  // set at the top.
  return index == n ? found(args.size()) : std::string();
}

bool CCaculate::CheckArgCount(std::string_view args, int n) {
  int count = CountArgs(args);
  if (count == n) return true;
  return Fail(count < n ? kErrTooFewArgs : kErrTooManyArgs);
}

bool CCaculate::CheckArgRange(std::string_view args, int min, int max) {
  return CheckCount(CountArgs(args), min, max);
}

// Takes a count so that a caller that has already split its arguments need not scan them again.
// Both bounds are inclusive.
bool CCaculate::CheckCount(int count, int min, int max) {
  if (count < min) return Fail(kErrTooFewArgs);
  if (count > max) return Fail(kErrTooManyArgs);
  return true;
}
