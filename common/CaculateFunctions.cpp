// The calculator's built-in functions. Each evaluates only the arguments it
// uses, on nested evaluators of the same class as the one that runs it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <vector>

#include "common/Caculate.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"

namespace {

// Values this close to zero count as zero for sign and for the condition of iif, so rounding noise
// from earlier arithmetic does not choose a branch. The comparisons are strict: 0.00000005 is
// zero, 0.000001 is not.
constexpr double kNearZero = 0.0000001;

// The values index kNames, so both lists must keep the same order and a new function goes into the
// same place in each. kBuiltinCount stays last because it sizes the array and ends the search.
enum Builtin {
  kAbs, kAbsz, kAbsf, kSign, kSqrt, kExp, kLn, kLog, kSin, kCos, kTg, kCtg, kArcsin, kArccos, kArctg,
  kIif, kCaseif, kCaseone, kStrrepl, kFormatcode, kRound, kLen, kVal, kStr, kLeft, kRight,
  kTrim, kTriml, kTrimr, kDate, kMoney, kNum, kBuiltinCount
};

constexpr std::string_view kNames[kBuiltinCount] = {
    "abs", "absz", "absf", "sign", "sqrt", "exp", "ln", "log", "sin", "cos", "tg", "ctg",
    "arcsin", "arccos", "arctg", "iif", "caseif", "caseone", "strrepl", "formatcode", "round",
    "len", "val", "str", "left", "right", "trim", "triml", "trimr", "date", "money", "num"};

// Truncates toward zero into the int range.
int TruncInt(double x) {
  // Only NaN differs from itself. It is caught first, with the range checks next, because casting
  // NaN or an out-of-range double to int is undefined.
  if (!(x == x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(x);
}

// The range covers tab, line feed, vertical tab, form feed and carriage return. This is wider than
// the set trim uses, so trimr drops a form feed that trim keeps.
bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// The match is exact, case included. The result is the Builtin value that RunBuiltin takes, or -1
// for an unknown name.
int CCaculate::FindBuiltin(std::string_view name) {
  for (int i = 0; i < kBuiltinCount; ++i)
    if (kNames[i] == name) return i;
  return -1;
}

// Hands the unevaluated argument text to the function for id. The result starts as an empty
// number, so a function only has to change the type when it yields something else.
bool CCaculate::RunBuiltin(int id, std::string_view args, std::string* value, int* type) {
  value->clear();
  *type = kNumber;
  switch (id) {
    case kIif: return FnIif(args, value, type);
    case kCaseif: return FnCase(true, args, value, type);
    case kCaseone: return FnCase(false, args, value, type);
    case kStrrepl: return FnStrRepl(args, value, type);
    case kFormatcode: return FnFormatCode(args, value, type);
    case kRound: return FnRound(args, value, type);
    case kLen: return FnLenVal(false, args, value, type);
    case kVal: return FnLenVal(true, args, value, type);
    case kStr: case kLeft: case kRight: case kTrim: case kTriml: case kTrimr:
      return FnSubstr(id, args, value, type);
    case kDate: return FnDate(args, value, type);
    case kMoney: return FnChinese(true, args, value, type);
    case kNum: return FnChinese(false, args, value, type);
    // Takes the one-argument functions from kAbs to kArctg. A new id without its own case also
    // lands here, and MathValue gives 0 for it.
    default: return FnMath(id, args, value, type);
  }
}

// Evaluates one argument that must be a number. A string result is refused with kErrType even when
// its text looks like a number; val is the function that converts one.
bool CCaculate::NumberArg(CCaculate& nested, std::string_view arg, std::string* text) {
  int type = kNumber;
  if (!EvalOn(nested, arg, text, &type)) return false;
  if (type == kString) return Fail(kErrType);
  return true;
}

bool CCaculate::FnMath(int id, std::string_view args, std::string* value, int* type) {
  if (!CheckArgCount(args, 1)) return false;
  std::unique_ptr<CCaculate> nested = NewNested();
  std::string text;
  if (!NumberArg(*nested, args, &text)) return false;
  double x = ReadDouble(text);
  if ((id == kSqrt || id == kLn || id == kLog) && x < -0.000001) return Fail(kErrDomain);
  WriteFixed(MathValue(id, x), *value);
  *type = kNumber;
  return true;
}

// Angles are in radians, both as input of sin, cos, tg and ctg and as result of the arc functions.
// ln is the natural logarithm, log the one to base 10.
double CCaculate::MathValue(int id, double x) {
  switch (id) {
    case kAbs: return std::fabs(x);
    // The positive part: 5 gives (5+5)/2 = 5, and -5 gives (5-5)/2 = 0.
    case kAbsz: return (std::fabs(x) + x) / 2;
    // The size of the negative part: -5 gives (5+5)/2 = 5, and 5 gives 0.
    case kAbsf: return (std::fabs(x) - x) / 2;
    case kSign: return x > kNearZero ? 1 : x < -kNearZero ? -1 : 0;
    case kSqrt: return std::sqrt(x);
    case kExp: return std::exp(x);
    case kLn: return std::log(x);
    case kLog: return std::log10(x);
    case kSin: return std::sin(x);
    case kCos: return std::cos(x);
    case kTg: return std::tan(x);
    case kCtg: return 1 / std::tan(x);
    case kArcsin: return std::asin(x);
    case kArccos: return std::acos(x);
    case kArctg: return std::atan(x);
  }
  return 0;
}

// Evaluates the condition and then just the chosen branch, so an error in the other branch does no
// harm. The type is that of the chosen branch and may be a string.
bool CCaculate::FnIif(std::string_view args, std::string* value, int* type) {
  std::string_view arg[3];
  if (!CheckCount(SplitArgs(args, arg, 3), 3, 3)) return false;
  if (!IsNotBlank(arg[0])) return Fail(kErrTooFewArgs);
  std::unique_ptr<CCaculate> nested = NewNested();
  std::string cond;
  if (!NumberArg(*nested, arg[0], &cond)) return false;
  // Negative conditions count as true: -1 takes arg[1].
  std::string_view chosen = std::fabs(ReadDouble(cond)) > kNearZero ? arg[1] : arg[2];
  if (!IsNotBlank(chosen)) return Fail(kErrTooFewArgs);
  return EvalOn(*nested, chosen, value, type);
}

// caseif: the tiered sum of x over the limits t with the values r;
// caseone: the value of the tier that holds x.
bool CCaculate::FnCase(bool tiered, std::string_view args, std::string* value, int* type) {
  *type = kNumber;
  // Enough for x and seven tiers without using the heap. SplitArgs returns the full count even
  // when it exceeds the slots, which is why longer lists can be sized and split again below.
  std::string_view few[15];
  int n = SplitArgs(args, few, 15);
  if (n == 0) {
    value->assign("0");
    return true;
  }
  // After x come k limits and then k values, which makes 1 + 2k arguments, so an even count means
  // that one is missing.
  if (n % 2 == 0) return Fail(kErrTooFewArgs);
  std::vector<std::string_view> many;
  const std::string_view* arg = few;
  if (n > 15) {
    many.resize(static_cast<size_t>(n));
    SplitArgs(args, many.data(), n);
    arg = many.data();
  }
  std::unique_ptr<CCaculate> nested = NewNested();
  std::string text;
  if (!NumberArg(*nested, arg[0], &text)) return false;
  if (n == 1) {
    *value = std::move(text);
    return true;
  }
  double x = ReadDouble(text);
  std::vector<double> v(static_cast<size_t>(n - 1));
  for (int i = 1; i < n; ++i) {
    if (!NumberArg(*nested, arg[i], &text)) return false;
    v[static_cast<size_t>(i - 1)] = ReadDouble(text);
  }
  // v holds the limits first and the values behind them. With n = 7, k is 3: v[0] to v[2] are
  // limits, v[3] to v[5] values.
  const size_t k = static_cast<size_t>(n - 1) / 2;
  WriteFixed(CaseValue(tiered, x, v.data(), v.data() + k, k), *value);
  return true;
}

// Needs k of at least 1 and limits in ascending order; r[i] applies from t[i] up to t[i+1], and
// the last tier has no upper end. With limits 0, 100, 200, values 0.1, 0.2, 0.3 and x = 250, the
// tiered sum is 10 + 20 + 15 = 45, while the other mode gives 0.3.
double CCaculate::CaseValue(bool tiered, double x, const double* t, const double* r, size_t k) {
  double u = 0;
  if (tiered) {
    for (size_t i = 0;; ++i) {
      if (i + 1 < k && x > t[i + 1]) {
        u += (t[i + 1] - t[i]) * r[i];
      } else {
        // The tier that holds x counts only up to x. An x below the first limit also ends here and
        // makes the term negative: x = -10 with limit 0 and value 0.1 gives -1.
        u += (x - t[i]) * r[i];
        break;
      }
    }
  } else {
    // An x equal to a limit stays in the lower tier: with limits 0 and 100, x = 100 takes r[0].
    // Testing i + 1 == k first keeps t[i + 1] inside the array.
    size_t i = 0;
    while (!(i + 1 == k || x <= t[i + 1])) ++i;
    u = r[i];
  }
  return u;
}

bool CCaculate::FnStrRepl(std::string_view args, std::string* value, int* type) {
  std::string_view arg[3];
  if (!CheckCount(SplitArgs(args, arg, 3), 3, 3)) return false;
  if (!IsNotBlank(arg[1])) return Fail(kErrTooFewArgs);
  std::string text[3];
  for (int i = 0; i < 3; ++i) {
    int t = kNumber;
    // The temporary evaluator lives until the call is over, so each argument gets a fresh one. The
    // type is ignored, which lets numbers serve as text.
    if (!EvalOn(*NewNested(), arg[i], &text[i], &t)) return false;
  }
  const std::string& src = text[0];
  const std::string& find = text[1];
  const std::string& repl = text[2];
  // A search text that evaluates to nothing leaves the source as it is.
  if (find.empty()) {
    *value = src;
  } else {
    // Upper bound of the result, checked before anything is built: 10 bytes with a 2-byte search
    // text and a 5-byte replacement give 5 * 3 + 10 = 25. The first test also keeps the unsigned
    // difference from wrapping.
    if (repl.size() > find.size() &&
        src.size() / find.size() * (repl.size() - find.size()) + src.size() > kMaxTextLength)
      return Fail(kErrArgValue);
    *value = StrReplace(src, find, repl);
  }
  *type = kString;
  return true;
}

// formatcode(text, length[, fill]): text padded on the left to length with
// fill. Every refusal carries an error code so callers show it.
bool CCaculate::FnFormatCode(std::string_view args, std::string* value, int* type) {
  std::string_view arg[3];
  int n = SplitArgs(args, arg, 3);
  if (!CheckCount(n, 2, 3)) return false;
  if (!IsNotBlank(arg[1]) || (n == 3 && !IsNotBlank(arg[2]))) return Fail(kErrTooFewArgs);
  std::string text[3];
  // The default fill; the loop overwrites it when a third argument is given.
  text[2] = "0";
  for (int i = 0; i < n; ++i) {
    int t = kNumber;
    if (!EvalOn(*NewNested(), arg[i], &text[i], &t)) return false;
  }
  if (!IsNumeric(text[1], -1, -1)) return Fail(kErrType);
  // The fill is a single byte, so a double-byte character is refused.
  if (text[2].size() != 1) return Fail(kErrArgValue);
  long long length = StrToInt(text[1]);
  // A text longer than length is refused, not cut. This also keeps the subtraction below from
  // wrapping, and the upper limit bounds the allocation.
  if (length < static_cast<long long>(text[0].size()) || length > static_cast<long long>(kMaxTextLength))
    return Fail(kErrArgValue);
  // For the text 12 and length 5 this writes three fill bytes, giving 00012.
  value->assign(static_cast<size_t>(length) - text[0].size(), text[2][0]);
  *value += text[0];
  *type = kString;
  return true;
}

bool CCaculate::FnRound(std::string_view args, std::string* value, int* type) {
  std::string_view arg[3];
  int n = SplitArgs(args, arg, 3);
  if (!CheckCount(n, 1, 3)) return false;
  std::unique_ptr<CCaculate> nested = NewNested();
  std::string text;
  double x[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    if (!NumberArg(*nested, arg[i], &text)) return false;
    x[i] = ReadDouble(text);
  }
  int minDec = TruncInt(x[1]);
  // With two arguments the number of decimals is fixed; with one, both bounds are 0.
  int maxDec = n >= 3 ? TruncInt(x[2]) : minDec;
  std::string out = NumToStr(x[0], 0, minDec, maxDec);
  // The result is typed as a number, so its text must carry no commas.
  out.erase(std::remove(out.begin(), out.end(), ','), out.end());
  *value = std::move(out);
  *type = kNumber;
  return true;
}

bool CCaculate::FnLenVal(bool isVal, std::string_view args, std::string* value, int* type) {
  if (!CheckArgCount(args, 1)) return false;
  std::unique_ptr<CCaculate> nested = NewNested();
  std::string text;
  int t = kNumber;
  if (!EvalOn(*nested, args, &text, &t)) return false;
  // len of a number measures the text WriteNumber makes of it, not the text EvalOn returned. val
  // sends strings through ReadDouble too, which is how it turns them into numbers.
  if (t == kNumber || isVal) WriteNumber(ReadDouble(text), text);
  if (isVal)
    *value = std::move(text);
  else
    *value = std::to_string(text.size());
  *type = kNumber;
  return true;
}

// str, left, right, trim, triml, trimr. Positions and counts are bytes,
// clamped to the text and moved so that no double-byte character is split.
bool CCaculate::FnSubstr(int id, std::string_view args, std::string* value, int* type) {
  int maxArgs = id == kStr ? 3 : (id == kLeft || id == kRight) ? 2 : 1;
  std::string_view arg[3];
  int n = SplitArgs(args, arg, 3);
  if (!CheckCount(n, 1, maxArgs)) return false;
  std::unique_ptr<CCaculate> nested = NewNested();
  std::string text;
  int t = kNumber;
  if (!EvalOn(*nested, arg[0], &text, &t)) return false;
  if (t == kNumber) WriteNumber(ReadDouble(text), text);
  *type = kString;

  if (id == kTrim || id == kTriml || id == kTrimr) {
    size_t b = 0, e = text.size();
    if (id == kTrim) {
      b = text.find_first_not_of(" \n\t\r");
      // A text of nothing but white space becomes an empty range; assign would throw on npos.
      if (b == std::string::npos) b = e;
      while (e > b && std::string_view(" \n\t\r").find(text[e - 1]) != std::string_view::npos) --e;
    } else if (id == kTriml) {
      while (b < e && IsWhite(text[b])) ++b;
    } else {
      while (e > b && IsWhite(text[e - 1])) --e;
    }
    value->assign(text, b, e - b);
    return true;
  }

  int num[2] = {0, 0};
  for (int i = 1; i < n; ++i) {
    std::string s;
    if (!NumberArg(*nested, arg[i], &s)) return false;
    num[i - 1] = ReadInt(s);
  }
  if (n == 1) {
    *value = std::move(text);
    return true;
  }
  // The wide type lets from + num[1] be added without overflowing int.
  const long long len = static_cast<long long>(text.size());
  long long from = 0, to = len;
  if (id == kStr) {
    // The start counts from 0: str of abcdef with 2 and 3 covers bytes 2 to 4 and gives cde. A
    // negative start becomes 0, a negative count gives an empty text.
    from = std::clamp<long long>(num[0], 0, len);
    if (n == 3) to = num[1] < 0 ? from : std::min(len, from + num[1]);
  } else if (id == kLeft) {
    to = std::clamp<long long>(num[0], 0, len);
  } else {
    from = len - std::clamp<long long>(num[0], 0, len);
  }
  // A start on the second byte of a character moves on to the next one, so right may return one
  // byte less than asked.
  if (from < len && vy::IsGbkTrail(text, static_cast<size_t>(from))) ++from;
  // Moving the start can carry it past the end, for example with a count of 0; without this the
  // difference would wrap when cast to size_t.
  if (to < from) to = from;
  std::string_view rest = std::string_view(text).substr(static_cast<size_t>(from));
  size_t count = vy::GbkSafeCut(rest, static_cast<size_t>(to - from));
  value->assign(rest.substr(0, count));
  return true;
}

// date(): today as yyyymmdd (type 5); date(0), date(1), date(other): the
// year, month or day (type 4). The office's local date, not UTC.
bool CCaculate::FnDate(std::string_view args, std::string* value, int* type) {
  int n = CountArgs(args);
  if (n > 1) return Fail(kErrTooManyArgs);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
  if (n == 0) {
    *value = std::to_string(year * 10000 + month * 100 + day);
    *type = kString;
    return true;
  }
  std::unique_ptr<CCaculate> nested = NewNested();
  double x = 0;
  // The error is recorded in the nested evaluator and must be copied before that one is destroyed.
  if (!nested->CalcDouble(&x, args)) {
    CopyErrorFrom(nested.get());
    return false;
  }
  // Fractions are dropped before the choice: 0.5 gives the year, 1.9 the month.
  x = std::trunc(x);
  *value = std::to_string(x == 0 ? year : x == 1 ? month : day);
  *type = kNumber;
  return true;
}

// money converts the value with its decimals, while num first cuts it to an int, so 12.9 is
// converted as 12.
bool CCaculate::FnChinese(bool money, std::string_view args, std::string* value, int* type) {
  if (!CheckArgCount(args, 1)) return false;
  std::unique_ptr<CCaculate> nested = NewNested();
  double x = 0;
  if (!nested->CalcDouble(&x, args)) {
    CopyErrorFrom(nested.get());
    return false;
  }
  *value = money ? MoneyToChinese(x) : NumberToChinese(TruncInt(x));
  *type = kString;
  return true;
}
