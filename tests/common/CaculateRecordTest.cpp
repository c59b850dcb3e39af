// The calculator's answers for a large set of formulas (the fuzzer's seeds,
// every text literal of the calculator and formula tests, edge cases and
// generated formulas), recorded once and checked on every run: result, type,
// error code, position and text, note, case number, how many hooks were
// called, and CalcDouble's answer, for the plain calculator and a derived
// evaluator, with and without preprocessing.
//
// VY_CACULATE_RECORD=1 test_common --gtest_filter=CaculateRecord.* rewrites
// the recording (run it only on a calculator whose answers are the
// reference).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/Caculate.h"
#include "platform/text/Gbk.h"

namespace {

namespace fs = std::filesystem;

// Three parent_path steps climb from tests/common/CaculateRecordTest.cpp to the root. The path
// comes from __FILE__, so the sources must still be there when the test runs.
const fs::path kSourceRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();
const fs::path kRecording = fs::path(__FILE__).parent_path() / "data" / "caculate-record.txt";

// A derived evaluator with plain variables, variables that are formulas
// (cycles refused as the report evaluator does), runaway recursion and
// functions of its own. Every hook call is counted.
class RecEvaluator : public CCaculate {
 public:
  // Owned by the caller and shared with nested evaluators. Both hooks increment through it without
  // a null check, so it must be set before the first evaluation.
  int* calls = nullptr;
  std::vector<std::string> chain;

  std::unique_ptr<CCaculate> CreateObject() const override { return std::make_unique<RecEvaluator>(); }
  // The counter is shared by pointer, so nested hook calls add to the same total. The chain is
  // copied, so a nested evaluator can extend its own without changing its parent's. The cast holds
  // only if other is a RecEvaluator too, which is what CreateObject makes.
  void CopyContextTo(CCaculate* other) override {
    auto* o = static_cast<RecEvaluator*>(other);
    o->calls = calls;
    o->chain = chain;
  }
  bool GetVariable(std::string_view name, std::string* value, int* type) override {
    ++*calls;
    static const std::map<std::string, std::pair<std::string, int>, std::less<>> plain = {
        {"#a", {"3", kNumber}},        {"#b", {"1.50", kNumber}},     {"#c", {"-0.0078125", kNumber}},
        {"#s", {"ab", kString}},       {"#g", {"电费", kString}},     {"#e", {"", kNumber}},
        {"#t", {"7", 3}},              {"#big", {"123456789012.5", kNumber}},
        {"#x", {"0.0000005", kNumber}}, {"#h", {"1e3", kNumber}},
    };
    static const std::map<std::string, std::string, std::less<>> formulas = {
        {"#f", "#a*2+1"}, {"#p", "1+#q"}, {"#q", "iif(1, #p, 0)"}, {"#n", "{单价}#b*2 // 注"},
        {"#bad", "{坏}1/0"}, {"#w", "#s+#a"},
    };
    // #loop is never entered in the chain, so the cycle check below can't stop #loop+1 from asking
    // for #loop again; ending the recursion is left to the base evaluator.
    if (name == "#loop") {
      auto nested = NewNested();
      return EvalOn(*nested, "#loop+1", value, type);
    }
    if (auto it = plain.find(name); it != plain.end()) {
      *value = it->second.first;
      *type = it->second.second;
      return true;
    }
    auto f = formulas.find(name);
    if (f == formulas.end()) return CCaculate::GetVariable(name, value, type);
    // Example: for #p the nested evaluator holds the chain {#p} and works out 1+#q. The next one
    // holds {#p, #q}, meets #p again inside the iif and ends here with -213.
    for (const std::string& c : chain)
      if (c == name) {
        m_nErrorCode = -213;
        return false;
      }
    auto nested = NewNested();
    // The name goes on the nested evaluator's chain, not on this one's. In #f+#f the second #f
    // therefore still finds an empty chain and isn't taken for a cycle.
    static_cast<RecEvaluator*>(nested.get())->chain.emplace_back(name);
    // Switched on whatever the outer mode is, because #n and #bad hold notes, and #n a // comment,
    // that would otherwise be read as part of the formula.
    nested->m_bPreprocess = true;
    return EvalOn(*nested, f->second, value, type);
  }
  bool CallFunction(std::string_view name, std::string_view args, std::string* value, int* type) override {
    ++*calls;
    if (name == "twice") {
      if (!CheckArgCount(args, 1)) return false;
      // The argument is evaluated as a formula of its own, on a nested evaluator. A failure has to
      // be copied over before returning false, or its code would stay behind in the nested object.
      auto nested = NewNested();
      double x = 0;
      if (!nested->CalcDouble(&x, args)) {
        CopyErrorFrom(nested.get());
        return false;
      }
      WriteNumber(x * 2, *value);
      return true;
    }
    if (name == "second") {
      if (!CheckArgRange(args, 2, 3)) return false;
      *value = GetArg(args, 1);
      *type = kString;
      return true;
    }
    if (name == "calls") {  // how many hooks ran before it: shows the order
      *value = std::to_string(*calls);
      return true;
    }
    if (name == "fail") {
      m_nErrorCode = -200;
      m_strErrorText = "自定义出错";
      return false;
    }
    return CCaculate::CallFunction(name, args, value, type);
  }
  // The base class answers first, then the text is replaced for the two codes this evaluator sets
  // itself. The text that fail puts in m_strErrorText is therefore not what a caller gets for
  // -200.
  bool GetError(int* code, std::string* text, int* position) override {
    bool r = CCaculate::GetError(code, text, position);
    if (m_nErrorCode == -200 && text) *text = "报表区域参数出错！";
    if (m_nErrorCode == -213 && text) *text = "变量的公式中有循环引用！";
    return r;
  }
};

// An error text as the recording holds it: "=" for the code's own text.
std::string ErrorText(int code, const std::string& text) {
  if (text == CCaculate::CodeText(code) || (code == -200 && text == "报表区域参数出错！") ||
      (code == -213 && text == "变量的公式中有循环引用！"))
    return "=";
  return text;
}

// Backslash and each byte outside printable ASCII become \xHH, so a newline in a formula (written
// \x0A) can't split a line of the recording. The loop variable is unsigned because a signed byte
// from 0x80 up would reach %02X as a negative int and print too many digits.
std::string Escape(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// Undoes Escape. Since Escape writes a backslash itself as \x5C, each backslash in its output
// starts an escape. One with fewer than three characters after it is copied as it is.
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() + 0 && s[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A long result as its length and a hash, to keep the recording small.
std::string Shown(const std::string& result) {
  // Up to 400 raw bytes are shown in full; 401 bytes become "#401:" and the hash, so a mismatch
  // tells that a long result differs but not where. The multiplication wraps around, which is
  // defined for unsigned types.
  if (result.size() <= 400) return Escape(result);
  unsigned long long h = 1469598103934665603ull;
  for (unsigned char c : result) h = (h ^ c) * 1099511628211ull;
  return "#" + std::to_string(result.size()) + ":" + std::to_string(h);
}

// One evaluation as a line of the recording (without the formula).
std::string Evaluate(CCaculate& calc, int* calls, const std::string& formula) {
  // Calculate's answers stand before the bar and CalcDouble's after it. The check compares whole
  // lines, so adding, dropping or reordering a field makes the existing recording useless.
  std::ostringstream line;
  *calls = 0;
  // The starting values "junk" and -1 show up in the line if Calculate returns without writing its
  // outputs.
  std::string result = "junk";
  int type = -1;
  bool ok = calc.Calculate(result, &type, formula);
  int code = 0, pos = 0;
  std::string text;
  // Error, case number and note are read before CalcDouble runs, because it evaluates on the same
  // object and may replace them.
  bool negative = calc.GetError(&code, &text, &pos);
  line << ok << ' ' << type << ' ' << negative << ' ' << code << ' ' << pos << ' ' << calc.m_nCaseNumber << ' '
       << *calls << " [" << Shown(result) << "] [" << Escape(ErrorText(code, text)) << "] [" << Escape(calc.GetNote())
       << "]";
  *calls = 0;
  double v = -1;
  ok = calc.CalcDouble(&v, formula);
  negative = calc.GetError(&code, &text, &pos);
  char hex[64];
  // %a writes the double in hexadecimal without rounding, so even a difference in the last bit
  // changes the line.
  std::snprintf(hex, sizeof hex, "%a", v);
  line << " | " << ok << ' ' << hex << ' ' << negative << ' ' << code << ' ' << pos << ' ' << *calls << " ["
       << Escape(ErrorText(code, text)) << "]";
  return line.str();
}

// Evaluator kinds and modes: plain/derived, preprocessing off, on, and on
// with a wanted case.
constexpr int kSetups = 6;

// The remainder picks the class and the quotient the mode: setup 5 has 5 % 2 = 1, the derived
// evaluator, and 5 / 2 = 2, preprocessing with the case filter. The recording holds the six lines
// of a formula in this order.
std::unique_ptr<CCaculate> MakeSetup(int setup, int* calls) {
  std::unique_ptr<CCaculate> calc;
  if (setup % 2 == 0) {
    calc = std::make_unique<CCaculate>();
  } else {
    auto e = std::make_unique<RecEvaluator>();
    e->calls = calls;
    calc = std::move(e);
  }
  int mode = setup / 2;
  calc->m_bPreprocess = mode >= 1;
  calc->m_bFilterCase = mode == 2;
  calc->m_nWantedCase = 3;
  return calc;
}

// --- Collecting the formulas (recording only) ---

// The C string literals of a UTF-8 source file, as the GBK texts the
// compiler makes of them.
void SourceLiterals(const fs::path& file, std::set<std::string>& out) {
  std::ifstream in(file, std::ios::binary);
  std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t i = 0; i < src.size(); ++i) {
    if (src[i] == '/' && i + 1 < src.size() && src[i + 1] == '/') {
      i = src.find('\n', i);
      // Must leave the loop here: npos + 1 wraps to 0, so the scan would start over at the head of
      // the file.
      if (i == std::string::npos) break;
      continue;
    }
    if (src[i] == '\'') {  // a character literal such as '"'
      // Steps over '"', where the closing quote is 2 characters on; its double quote would
      // otherwise open a false string. If no closing quote lies within 4 characters, only the
      // apostrophe itself is skipped.
      size_t e = src.find('\'', i + 2);
      if (e != std::string::npos && e - i <= 4) i = e;
      continue;
    }
    if (src[i] != '"') continue;
    std::string lit;
    size_t j = i + 1;
    for (; j < src.size() && src[j] != '"' && src[j] != '\n'; ++j) {
      if (src[j] != '\\') {
        lit += src[j];
        continue;
      }
      char e = src[++j];
      if (e == 'n') lit += '\n';
      else if (e == 't') lit += '\t';
      else if (e == 'r') lit += '\r';
      else if (e == '0') lit += '\0';
      else if (e == 'x') {
        // Takes two hex digits at most: \xC4 gives 12 * 16 + 4 = 196. Afterwards j is left on the
        // last digit, because the loop's ++j steps past it.
        size_t k = j + 1;
        int v = 0;
        while (k < src.size() && std::isxdigit(static_cast<unsigned char>(src[k])) && k < j + 3)
          v = v * 16 + std::stoi(std::string(1, src[k++]), nullptr, 16);
        lit += static_cast<char>(v);
        j = k - 1;
      } else lit += e;
    }
    // Hex escapes already are GBK bytes; the rest is UTF-8 text.
    std::string gbk;
    bool ascii = true;
    for (unsigned char c : lit) ascii = ascii && c < 0x80;
    if (ascii || !vy::Utf8ToGbk(lit, gbk)) gbk = lit;
    out.insert(gbk);
    i = j;
  }
}

// Random formulas over the whole language, a fifth of them damaged.
std::string RandomFormula(std::mt19937& rng, int depth) {
  // Uses the raw output of mt19937, whose sequence the standard fixes; the library's distribution
  // classes may give other values in another implementation.
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char* atoms[] = {"0", "1", "2", "3", "1.50", "0.5", "007", ".5", "100", "1e5", "0.0000004",
                                "0.0078125", "123456.789", "999999999.9999995", "4503599627370496", "2.675",
                                "\"a\"", "\"\"", "\"电\"", "\"1.5\"", "abc", "#a", "#b", "#c", "#s", "#g", "#e",
                                "#t", "#big", "#x", "#h", "#f", "#p", "#n", "#bad", "#w", "#loop", "#zz",
                                "x", " ", "-1", "1000000", "0.000001", "1/3"};
  static const char* binops[] = {"+", "-", "*", "/", "^", ">", "<", ">=", "<=", "=", "!=", "&&", "||", "+", "*"};
  static const char* funcs[] = {"iif", "caseif", "caseone", "round", "abs", "absz", "absf", "sign", "sqrt",
                                "exp", "ln", "log", "sin", "cos", "tg", "ctg", "arcsin", "arccos", "arctg",
                                "len", "val", "str", "left", "right", "trim", "triml", "trimr", "money", "num",
                                "strrepl", "formatcode", "twice", "second", "calls", "fail", "foo", "Abs"};
  if (depth <= 0 || pick(4) == 0) return atoms[pick(sizeof atoms / sizeof *atoms)];
  switch (pick(6)) {
    case 0:
    case 1:
      return RandomFormula(rng, depth - 1) + binops[pick(sizeof binops / sizeof *binops)] +
             RandomFormula(rng, depth - 1);
    case 2: {
      const char* open = pick(3) == 0 ? "[" : "(";
      return std::string(open) + RandomFormula(rng, depth - 1) + (pick(3) == 0 ? "]" : ")");
    }
    case 3:
      return std::string(pick(2) ? "-" : "!") + RandomFormula(rng, depth - 1);
    default: {
      std::string f = funcs[pick(sizeof funcs / sizeof *funcs)];
      f += "(";
      int n = pick(8);
      // Draws of 5, 6 and 7 become three arguments, or seven for caseif and caseone. Draws of 0 to
      // 4 stay, so wrong argument counts occur as well.
      if (n > 4) n = (f == "caseif" || f == "caseone") ? 7 : 3;
      for (int i = 0; i < n; ++i) f += (i ? "," : "") + RandomFormula(rng, depth - 1);
      return f + ")";
    }
  }
}

std::vector<std::string> CollectFormulas() {
  std::set<std::string> all;
  for (const auto& e : fs::directory_iterator(kSourceRoot / "fuzz" / "corpus" / "calculate")) {
    std::ifstream in(e.path(), std::ios::binary);
    all.insert(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  }
  for (const fs::path& dir : {kSourceRoot / "tests" / "common", kSourceRoot / "tests" / "shell" / "formulas"})
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      if (e.path().extension() != ".cpp" || n == "CaculateRecordTest.cpp") continue;
      if (dir.filename() == "common" && n.find("Caculate") == std::string::npos) continue;
      SourceLiterals(e.path(), all);
    }
  // Depth limits, long chains and number texts at the edges.
  for (int n : {148, 149, 150, 197, 198, 199, 200, 201}) {
    all.insert(std::string(n, '(') + "1+1" + std::string(n, ')'));
    std::string s;
    for (int i = 0; i < n; ++i) s += "abs(";
    all.insert(s + "1" + std::string(n, ')'));
    s.clear();
    // Each round opens a call and a bracket inside it, so n = 148 already nests 296 deep.
    for (int i = 0; i < n; ++i) s += "iif(1,(";
    s += "#a";
    for (int i = 0; i < n; ++i) s += "),0)";
    all.insert(s);
  }
  std::string chain = "1";
  // The 1500 pairs of -2 and +1 lower the sum by 1 each: 1 - 1500 = -1499.
  for (int i = 0; i < 3000; ++i) chain += i % 2 ? "+1" : "-2";
  all.insert(chain);
  chain = "2";
  for (int i = 0; i < 3000; ++i) chain += "^1";
  all.insert(chain);
  for (const char* v : {"0.0000005", "0.0000015", "0.0000025", "-0.0000005", "2.675", "1.005", "0.0078125",
                        "-0.0078125", "1073741823.9999995", "1073741824.0000005", "4503599627370495.5",
                        "9007199254740993", "1e308", "0.1", "0.7", "5e-7", "99999999.9999995"}) {
    std::string s = v;
    for (const char* f : {"%s+0", "%s*1", "-%s", "%s*3", "%s/7", "round(%s, 2)", "round(%s, 0, 6)",
                          "round(%s, 3, 1)", "abs(%s)", "sin(%s)", "caseif(%s, 0, 1, 2, 0.5, 0.6, 0.7)",
                          "\"x\"+%s", "%s=%s+0", "iif(%s, %s, 0)", "sqrt(%s)", "%s^0.5"}) {
      std::string t = f;
      for (size_t p; (p = t.find("%s")) != std::string::npos;) t.replace(p, 2, s);
      all.insert(t);
    }
  }
  std::mt19937 rng(20261226);
  while (all.size() < 6000) {
    std::string f = RandomFormula(rng, 1 + static_cast<int>(rng() % 4));
    if (rng() % 5 == 0 && !f.empty()) {  // damage it
      static const char junk[] = "()[]\",+-*/^!&|=<>{}:/ #";
      size_t at = rng() % f.size();
      if (rng() % 2) f.erase(at, 1);
      else f.insert(at, 1, junk[rng() % (sizeof junk - 1)]);
    }
    // The numbers 0 to 11 include 3, the case MakeSetup asks for, so the filter meets both wanted
    // and unwanted formulas. A note is added last and so stands before the number.
    if (rng() % 7 == 0) f = std::to_string(rng() % 12) + ":" + f;
    if (rng() % 9 == 0) f += "//c";
    if (rng() % 9 == 0) f = "{n" + std::to_string(rng() % 3) + "}" + f;
    all.insert(f);
  }
  std::vector<std::string> out;
  for (const std::string& f : all)
    if (f.find("date") == std::string::npos) out.push_back(f);  // today's date is no fixed answer
  return out;
}

TEST(CaculateRecord, AnswersMatchTheRecording) {
  // Recording mode returns without comparing anything. The formulas are stored along with their
  // answers, so a checking run needs neither the corpus nor the generator.
  if (std::getenv("VY_CACULATE_RECORD")) {
    fs::create_directories(kRecording.parent_path());
    std::ofstream out(kRecording, std::ios::binary);
    int calls = 0;
    for (const std::string& f : CollectFormulas()) {
      out << "F " << Escape(f) << '\n';
      for (int s = 0; s < kSetups; ++s) {
        auto calc = MakeSetup(s, &calls);
        out << Evaluate(*calc, &calls, f) << '\n';
      }
    }
    ASSERT_TRUE(out.good());
    return;
  }
  std::ifstream in(kRecording, std::ios::binary);
  ASSERT_TRUE(in.good()) << kRecording;
  std::string line;
  size_t formulas = 0, mismatches = 0;
  int calls = 0;
  while (std::getline(in, line)) {
    ASSERT_EQ(line.compare(0, 2, "F "), 0) << line;
    const std::string f = Unescape(std::string_view(line).substr(2));
    ++formulas;
    std::string previous;
    for (int s = 0; s < kSetups; ++s) {
      std::string want;
      ASSERT_TRUE(std::getline(in, want));
      // "=" stands for the same answer as the setup before it. previous keeps the expanded text,
      // so several in a row work.
      if (want == "=") want = previous;
      previous = want;
      auto calc = MakeSetup(s, &calls);
      // Twice on one evaluator: the first evaluation and a repeated one.
      for (int round = 0; round < 2; ++round) {
        std::string got = Evaluate(*calc, &calls, f);
        if (got != want && ++mismatches <= 20)
          ADD_FAILURE() << "formula [" << Escape(f).substr(0, 200) << "] setup " << s << " round " << round
                        << "\n  want " << want << "\n  got  " << got;
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
  // Catches a recording that was cut short, which would otherwise pass with few formulas compared.
  // CollectFormulas gathers at least 6000 before it drops those with "date", hence the lower
  // bound.
  EXPECT_GT(formulas, 5000u);
}

}  // namespace
