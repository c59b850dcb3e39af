// The expression calculator: evaluates one formula text into a value text
// with a type (4 number, 5 string). Numbers travel between operations as
// decimal texts rounded to six decimals. Derived evaluators (the report
// formula evaluator) add variables and functions through the virtual
// operations below; every formula of the system runs through here. A
// formula's text is compiled once and kept (CaculateCompiled.cpp); the
// answers are the interpreter's, to the byte.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vy::calc {
// Whether formulas run compiled (the default) or through the interpreter
// alone, for this thread; the tests and the fuzzer compare the two.
void SetCompiled(bool on);
bool IsCompiled();
// Programs held by this thread's cache of compiled formulas.
size_t CachedPrograms();
}  // namespace vy::calc

class CCaculate {
 public:
  // Value and token types.
  static constexpr int kNumber = 4;
  static constexpr int kString = 5;

  // Error codes (texts in GetError).
  static constexpr int kErrBracket = -1;        // "括号出错！" (also: nesting too deep)
  static constexpr int kErrDivZero = -2;        // "除数为零！"
  static constexpr int kErrNumber = -3;         // "数字出错！" (for derived evaluators)
  static constexpr int kErrBadName = -4;        // "函数名或变量名中有非法字符！"
  static constexpr int kErrNoRightBracket = -5; // "函数无右括号！"
  static constexpr int kErrVariable = -6;       // "变量名出错！"
  static constexpr int kErrFunction = -7;       // "函数名出错！"
  static constexpr int kErrSymbol = -8;         // "符号出错！"
  static constexpr int kErrOperator = -9;       // "运算符号出错！"
  static constexpr int kErrPower = -10;         // "幂运算出错！"
  static constexpr int kErrTooFewArgs = -11;    // "函数参数数目过少！"
  static constexpr int kErrTooManyArgs = -12;   // "函数参数数目过多！"
  static constexpr int kErrQuote = -13;         // "引号不配对！"
  static constexpr int kErrType = -14;          // "数据类型不匹配！"
  static constexpr int kErrDomain = -15;        // "数学函数的定义域出错！"
  static constexpr int kErrArgValue = -16;      // "函数参数值出错！"

  // Brackets and nested evaluations deeper than this fail with -1 instead of
  // exhausting the stack.
  static constexpr int kMaxNesting = 200;
  // Function results longer than this (formatcode, strrepl) fail with -16.
  static constexpr size_t kMaxTextLength = 1u << 20;

  CCaculate() = default;
  virtual ~CCaculate() = default;
  CCaculate(const CCaculate&) = delete;
  CCaculate& operator=(const CCaculate&) = delete;

  // Evaluates expr. On success result holds the value's text and *type its
  // type; on failure returns false with m_nErrorCode set.
  bool Calculate(std::string& result, int* type, std::string_view expr);
  // Calculate for a caller that goes on with a number result as a number:
  // *number gets what ReadDouble reads from a number result's text, and
  // result then stays empty; a string result is as Calculate gives it.
  bool Calculate(std::string& result, int* type, std::string_view expr, double* number);
  // Evaluates expr as a number; a string result fails with -14.
  bool CalcDouble(double* value, std::string_view expr);
  std::string GetNote() const { return m_strNote; }

  // --- Virtual operations for derived evaluators ---
  // Code, its text and the byte position where the evaluation stopped; true
  // when the code is negative. Overrides give texts for their own codes and
  // pass every other code here.
  virtual bool GetError(int* code, std::string* text, int* position);
  // A "#" word (name includes the "#"). Fill value and type (4 or 5) and
  // return true, or set the error code and return false. Base: -6.
  virtual bool GetVariable(std::string_view name, std::string* value, int* type);
  // A call whose name is none of the built-ins; args is the raw text between
  // the brackets. *value is empty and *type 4 on entry. Base: -7.
  virtual bool CallFunction(std::string_view name, std::string_view args, std::string* value, int* type);
  // Copies into a freshly created nested evaluator whatever GetVariable and
  // CallFunction need. Base: nothing.
  virtual void CopyContextTo(CCaculate* other);
  // Takes over the error of a failed nested evaluation: the code always, the
  // error text and the note when they are not empty.
  virtual void CopyErrorFrom(CCaculate* other);
  // Called by users once the context is set up; false: unusable. Base: true.
  virtual bool Prepare();
  // A new evaluator of the same most-derived class, with default settings.
  // Every derived evaluator must override it so nested evaluations resolve
  // its variables and functions.
  virtual std::unique_ptr<CCaculate> CreateObject() const;

  // A nested evaluator for evaluating function arguments: CreateObject, the
  // nesting depth carried over (so runaway recursion stops with -1), then
  // CopyContextTo. Function providers should use this, not CreateObject.
  std::unique_ptr<CCaculate> NewNested();
  // Evaluates text on nested; on failure takes its error over (CopyErrorFrom)
  // and returns false.
  bool EvalOn(CCaculate& nested, std::string_view text, std::string* value, int* type);
  // NewNested and EvalOn in one, for an argument text: a quoted text of
  // plain characters needs no context, so it gets no nested evaluator.
  bool EvalArg(std::string_view text, std::string* value, int* type);
  // EvalArg's answer for an argument that needs no evaluation (a number or
  // a quoted text of plain characters) as a view into text; false when
  // EvalArg has to evaluate it.
  bool PlainArg(std::string_view text, std::string_view* value, int* type) const;
  // Whether PlainArg may answer here at all (compiled, below the nesting limit).
  bool PlainArgsAllowed() const;
  // A function's number result: *value gets WriteNumber's text (WriteFixed's
  // when fixed), or stays empty when the compiled formula that called the
  // function takes the number itself; *type 4. The function's last step: a
  // function that reads another's result must give it a string of its own.
  void SetNumberResult(double number, bool fixed, std::string* value, int* type);

  // --- Argument routines ---
  // 0 for a blank text, else commas at bracket depth 0 outside quotes + 1.
  static int CountArgs(std::string_view args);
  // The n-th argument (from 0), untrimmed; *start its first byte and *end the
  // comma ending it (or the length). A missing one: empty, *start -1.
  static std::string GetArg(std::string_view args, int n, int* start = nullptr, int* end = nullptr);
  // Splits args in one pass: stores up to max arguments (as GetArg gives
  // them) in out and returns the count (0 for a blank text).
  static int SplitArgs(std::string_view args, std::string_view* out, int max);
  // True when the count is exactly n; else -11 (fewer) or -12 (more).
  bool CheckArgCount(std::string_view args, int n);
  // True when min <= count <= max; else -11 or -12.
  bool CheckArgRange(std::string_view args, int min, int max);
  // False for an empty text or one of blanks, tabs, CR and LF only.
  static bool IsNotBlank(std::string_view text);

  // The text of one of the calculator's own codes (-16 to -1), else "".
  static const char* CodeText(int code);

  // --- Fields used by callers and derived evaluators ---
  int m_nErrorCode = 0;
  std::string m_strErrorText;  // free text, reported by GetError for code 0
  std::string m_strNote;       // content of the last "{...}" block
  bool m_bPreprocess = false;  // remove comments and notes, read the case prefix
  bool m_bFilterCase = false;  // skip expressions of another case number
  int m_nWantedCase = 0;
  int m_nCaseNumber = 0;       // case number of the last expression

 private:
  struct Value {
    std::string text;
    int type = kNumber;
    void Reset() { text.clear(); type = kNumber; }
  };
  enum class Op : unsigned char {
    None, Plus, Minus, Mul, Div, Pow, Open, Close, Not, Eq, Ne, Gt, Lt, Ge, Le, And, Or,
  };
  enum TokenKind { kOperator = 1, kWord = 2, kCall = 3 };  // 4 number, 5 string

  // Formulas run compiled (CaculateCompiled.cpp): a formula's text is
  // turned once into a program, kept in a cache, and run against the
  // current variables and hooks; what it cannot run faithfully goes to the
  // interpreter below.
  struct Program;
  struct Compiler;
  struct Machine;
  struct Scratch;
  struct Cache;
  friend size_t vy::calc::CachedPrograms();
  static std::shared_ptr<const Program> FindProgram(std::string_view expr, bool preprocess);

  bool Fail(int code);
  // The interpreter: Interpret from the raw text, Parse from m_buf as the
  // preprocessing left it.
  bool Interpret(std::string& result, int* type, std::string_view expr);
  bool Parse(std::string& result, int* type);
  bool Preprocess(std::string& text);
  bool NextToken();
  bool Logical(Value& v);
  bool Comparison(Value& v);
  bool Sum(Value& v);
  bool Product(Value& v);
  bool Power(Value& v);
  bool Prefix(Value& v);
  bool Primary(Value& v);
  bool Operand(Value& v);
  bool Combine(Value& a, Value& b, Op op);
  // The arithmetic shared by the interpreter and compiled formulas: an
  // operator on two numbers (false: not one of them), a one-argument
  // mathematical function, the tier value of caseif/caseone.
  static bool NumberOp(Op op, double x, double y, double* r);
  static double MathValue(int id, double x);
  static double CaseValue(bool tiered, double x, const double* t, const double* r, size_t k);
  bool RunBuiltin(int id, std::string_view args, std::string* value, int* type);

  // Built-in functions (CaculateFunctions.cpp).
  static int FindBuiltin(std::string_view name);
  bool FnMath(int id, std::string_view args, std::string* value, int* type);
  bool FnIif(std::string_view args, std::string* value, int* type);
  bool FnCase(bool tiered, std::string_view args, std::string* value, int* type);
  bool FnStrRepl(std::string_view args, std::string* value, int* type);
  bool FnFormatCode(std::string_view args, std::string* value, int* type);
  bool FnRound(std::string_view args, std::string* value, int* type);
  bool FnLenVal(bool isVal, std::string_view args, std::string* value, int* type);
  bool FnSubstr(int id, std::string_view args, std::string* value, int* type);
  bool FnDate(std::string_view args, std::string* value, int* type);
  bool FnChinese(bool money, std::string_view args, std::string* value, int* type);
  // Evaluates arg on nested; a string result fails with -14.
  bool NumberArg(CCaculate& nested, std::string_view arg, std::string* text);
  // CheckArgRange on a count already known.
  bool CheckCount(int count, int min, int max);

 public:
  // Text helpers shared with the built-ins: "%lf" and "%d" reading (0 when
  // the text does not read), the six-decimal number text without separators
  // (empty for zero), and "%lf" writing.
  static double ReadDouble(const std::string& text);
  static int ReadInt(const std::string& text);
  static void WriteNumber(double value, std::string& out);
  static void WriteFixed(double value, std::string& out);
  // NumToStr(value, 0, minDecimals, maxDecimals) without separators, as
  // round writes it.
  static void WriteDecimals(double value, int minDecimals, int maxDecimals, std::string& out);

 private:
  // Parse state of one evaluation.
  std::string m_buf;             // the text being parsed
  std::string_view m_src;        // what the token reader reads (m_buf, or a compiled text)
  size_t m_pos = 0;              // reading position in m_buf
  int m_tokKind = 0;
  Op m_tokOp = Op::None;
  std::string_view m_tok;        // current token's text (view into m_buf)
  int m_bracketDepth = 0;        // of the token reader
  int m_level = 0;               // current recursion depth of brackets
  int m_nesting = 0;             // depth inherited from the evaluator that created this one
  int m_stopPos = 0;             // reading position when the evaluation stopped

  std::shared_ptr<const Program> m_program;  // the last one run
  std::shared_ptr<Scratch> m_scratch;        // value storage of compiled runs
  bool m_running = false;                    // a compiled run is under way
  // The interpreter runs this one's formulas: it was created by an
  // evaluation the interpreter ran (its nested texts are rarely worth
  // compiling: errors, or nesting at the limit).
  bool m_interpretOnly = false;
  bool m_parsing = false;                    // the interpreter is running here
  // The result slot of the function a compiled run is calling, and the
  // number SetNumberResult handed for it.
  std::string* m_numberSlot = nullptr;
  bool m_numberSet = false;
  // Where Calculate(..., number) wants a number result, and whether it
  // was given there.
  double* m_resultNumber = nullptr;
  bool m_resultNumberSet = false;
  bool m_numberFixed = false;
  double m_number = 0;
};
