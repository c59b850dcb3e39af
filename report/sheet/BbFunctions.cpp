// The report-context formula functions: where a formula stands, the current
// report's name and levels, cells of this or another report.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <optional>
#include <typeinfo>

#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "common/VyUtil.h"
#include "report/sheet/BbDataType.h"
#include "platform/text/Gbk.h"
#include "shell/formulas/CaculateChild.h"

namespace {

using Eval = CCaculateChild;

// TrimCharSet(text, " \n\t\r") without the copy: the set's characters
// are single bytes, so a double-byte character is never trimmed.
std::string_view Trimmed(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
  // Ends that are no blank bytes stay (a blank byte is never a trail byte).
  if (text.empty() || (!blank(text.front()) && !blank(text.back()))) return text;
  auto inSet = [](std::string_view t, size_t i, size_t n) {
    return n == 1 && (t[i] == ' ' || t[i] == '\n' || t[i] == '\t' || t[i] == '\r');
  };
  size_t b = 0;
  while (b < text.size() && inSet(text, b, vy::GbkCharLen(text, b))) ++b;
  size_t e = b, keep = b;
  while (e < text.size()) {
    const size_t n = vy::GbkCharLen(text, e);
    if (!inSet(text, e, n)) keep = e + n;
    e += n;
  }
  return text.substr(b, keep - b);
}

int Failed(Eval* e, int code) {
  e->m_nErrorCode = code;
  return -1;
}

// Evaluates text as a nested evaluation carrying e's context.
bool Evaluate(Eval* e, std::string_view text, std::string* value, int* type) {
  *type = CCaculate::kNumber;
  return e->EvalArg(text, value, type);
}

// The leading digits of a number text; none gives fallback.
int LeadingInt(const std::string& text, int fallback) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') negative = true, ++i;
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return fallback;
  long n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (n < 100000000) n = n * 10 + (text[i] - '0');
  return static_cast<int>(negative ? -n : n);
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

// dir(n, path): the path with its last n levels removed.
bool Dir(Eval* e, std::string_view args, std::string* path) {
  const int count = CCaculate::CountArgs(args);
  if (count > 2) return Failed(e, CCaculate::kErrTooManyArgs), false;
  int n = 0;
  const std::string first = CCaculate::GetArg(args, 0);
  if (count >= 1 && CCaculate::IsNotBlank(first)) {
    std::string v;
    int t = 0;
    if (!Evaluate(e, first, &v, &t)) return false;
    if (t != CCaculate::kNumber) return Failed(e, CCaculate::kErrType), false;
    n = LeadingInt(v, 0);
  }
  *path = e->m_defSheet.m_strName;
  const std::string second = CCaculate::GetArg(args, 1);
  if (count >= 2 && CCaculate::IsNotBlank(second)) {
    int t = 0;
    if (!Evaluate(e, second, path, &t)) return false;
  }
  const CVyUtil util;
  for (int i = 0; i < n; ++i) *path = util.GetFileDir(*path);
  return true;
}

bool Dirt(Eval* e, std::string_view args, std::string* last) {
  std::string p;
  if (!Dir(e, args, &p)) return false;
  const std::string f = CVyUtil().GetFileDir(p);
  if (!f.empty())
    *last = p.size() > f.size() ? p.substr(f.size() + 1) : std::string();
  else
    *last = !p.empty() && IsSep(p[0]) ? p.substr(1) : p;
  if (!last->empty() && IsSep(last->back())) last->pop_back();
  return true;
}

// A path of the year database's report tables: the trailing number levels,
// the topmost the report number. False for a path with an extension.
bool SplitSubTablePath(const std::string& path, int* nNo, std::string* subNo) {
  if (!CVyUtil().GetFileExt(path).empty()) return false;
  std::vector<std::string> levels;
  std::string cur;
  for (char c : path) {
    if (IsSep(c)) {
      levels.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  levels.push_back(cur);
  size_t from = levels.size();
  while (from > 0 && !levels[from - 1].empty() && IsAllDigits(levels[from - 1])) --from;
  *nNo = 0;
  subNo->clear();
  if (from == levels.size()) return true;
  *nNo = StrToInt(levels[from]);
  for (size_t i = from + 1; i < levels.size(); ++i) {
    if (!subNo->empty()) *subNo += '\\';
    *subNo += levels[i];
  }
  return true;
}

// The text of a cell as get() reads it: a number (its six-decimal text),
// or the text.
void CellValue(Eval* e, const CBbRefSheet& sheet, int col, int row, std::string* value, int* type) {
  std::string scratch;
  const std::string& text = sheet.CellText(row, col, &scratch);
  // A plain decimal of up to 15 digits with an integer part is a number
  // as IsNumeric says, read as ReadDouble reads it.
  const char* s = text.c_str();
  const char* q = s + (*s == '-');
  uint64_t m = 0;
  int digits = 0, decimals = 0;
  for (; *q >= '0' && *q <= '9'; ++q, ++digits) m = m * 10 + static_cast<uint64_t>(*q - '0');
  if (digits > 0 && *q == '.')
    for (++q; *q >= '0' && *q <= '9'; ++q, ++digits, ++decimals) m = m * 10 + static_cast<uint64_t>(*q - '0');
  if (digits > 0 && digits <= 15 && q == s + text.size()) {
    static constexpr double kTens[16] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = static_cast<double>(m) / kTens[decimals];
    e->SetNumberResult(*s == '-' ? -v : v, false, value, type);
    return;
  }
  if (IsNumeric(text, 0, 0)) {
    e->SetNumberResult(CCaculate::ReadDouble(text), false, value, type);
  } else {
    *value = text;
    *type = CCaculate::kString;
  }
}

// Evaluates text as Evaluate does, into a view of text when it needs no
// evaluation, else of *buf.
bool EvaluateView(Eval* e, std::string_view text, std::string* buf, std::string_view* value, int* type) {
  *type = CCaculate::kNumber;
  if (e->PlainArg(text, value, type)) return true;
  if (!e->EvalArg(text, buf, type)) return false;
  *value = *buf;
  return true;
}

// Evaluates a field and trims it.
bool EvalTrimmed(Eval* e, std::string_view field, std::string* out) {
  int t = 0;
  if (!CCaculate::IsNotBlank(field)) {
    out->clear();
    return true;
  }
  if (!Evaluate(e, field, out, &t)) return false;
  const std::string_view kept = Trimmed(*out);
  const size_t from = static_cast<size_t>(kept.data() - out->data());
  out->erase(from + kept.size());
  out->erase(0, from);
  return true;
}

// The cell ranges of fetches whose only argument is a plain quoted range
// ("A1", "A1:C3"): what the argument reads as depends on its text alone.
// Kept by the address of the formula's argument text, which stays while
// the compiled formula is cached, and checked against the text itself.
struct RangeMemo {
  std::string args;
  int a[2], b[2];
};

enum Memo { kGetMemo, kSumMemo };

RangeMemo& MemoSlot(Memo which, std::string_view args) {
  thread_local RangeMemo memo[2][1024];
  return memo[which][((reinterpret_cast<uintptr_t>(args.data()) >> 3) ^ args.size()) & 1023];
}

bool Remembered(Memo which, Eval* e, std::string_view args, int a[2], int b[2]) {
  const RangeMemo& m = MemoSlot(which, args);
  if (m.args.empty() || m.args != args || !e->PlainArgsAllowed()) return false;
  a[0] = m.a[0], a[1] = m.a[1], b[0] = m.b[0], b[1] = m.b[1];
  return true;
}

void Remember(Memo which, std::string_view args, const int a[2], const int b[2]) {
  RangeMemo& m = MemoSlot(which, args);
  m.args.assign(args);
  m.a[0] = a[0], m.a[1] = a[1], m.b[0] = b[0], m.b[1] = b[1];
}

int Get(Eval* e, std::string_view args, std::string* value, int* type) {
  int a[2], b[2];
  if (Remembered(kGetMemo, e, args, a, b)) {
    if (!e->FindRefSheet(e->m_defSheet.m_strName)) return -1;
    const CBbRefSheet& sheet = e->m_refSheet;
    if (a[0] >= sheet.m_nCols || a[1] >= sheet.m_nRows) return -1;
    CellValue(e, sheet, a[0], a[1], value, type);
    return 1;
  }
  std::string_view arg[2];
  const int nArgs = CCaculate::SplitArgs(args, arg, 2);
  if (nArgs < 1) return Failed(e, CCaculate::kErrTooFewArgs);
  if (nArgs > 2) return Failed(e, CCaculate::kErrTooManyArgs);
  const std::string_view cellArg = arg[0];
  std::string ref;
  std::string_view refText;
  int t = 0;
  // A plain argument has no ";" outside its quotes.
  const bool plain = e->PlainArg(cellArg, &refText, &t) && t == CCaculate::kString;
  if (!plain) {
    if (CountFields(cellArg, ';', '"') != 1) return Failed(e, CCaculateChild::kErrRange);
    if (!EvaluateView(e, cellArg, &ref, &refText, &t)) return -1;
  }
  if (!e->ParseCellRange(Trimmed(refText), a, b)) return -1;
  if (a[0] != b[0] || a[1] != b[1]) return Failed(e, CCaculateChild::kErrRange);
  if (plain && nArgs == 1) Remember(kGetMemo, args, a, b);
  const std::string_view reportArg = arg[1];
  if (!reportArg.empty() && CountFields(reportArg, ';', '"') >= 2) return Failed(e, CCaculateChild::kErrTwoFiles);
  std::string report;
  const std::string* name = &e->m_defSheet.m_strName;
  if (CCaculate::IsNotBlank(reportArg)) {
    if (!Evaluate(e, reportArg, &report, &t)) return -1;
    name = &report;
  }
  if (!e->FindRefSheet(*name)) return -1;
  const CBbRefSheet& sheet = e->m_refSheet;
  // Outside the sheet: no code of its own, the caller shows its general text.
  if (a[0] >= sheet.m_nCols || a[1] >= sheet.m_nRows) return -1;
  CellValue(e, sheet, a[0], a[1], value, type);
  return 1;
}

// Adds the range of one report into *total (count: one per cell).
bool SumRange(Eval* e, bool count, const std::string& report, int a[2], int b[2], const std::string& condition,
              double* total) {
  if (report.empty() && !e->m_defSheet.m_bLoaded) return Failed(e, CCaculateChild::kErrNoDefault), false;
  if (!e->FindRefSheet(report.empty() ? e->m_defSheet.m_strName : report)) return false;
  // No condition is condition "1".
  const bool always = !CCaculate::IsNotBlank(condition) || condition == "1";
  // The condition may read other reports into its own cache; the visited
  // sheet stays this one.
  std::optional<CBbRefSheet> held;
  const CBbRefSheet& sheet = always ? e->m_refSheet : held.emplace(e->m_refSheet);
  const bool clean = sheet.HasFormatCodes();
  std::string scratch;
  const int left = std::max(std::min(a[0], b[0]), 0), right = std::min(std::max(a[0], b[0]), sheet.m_nCols - 1);
  const int top = std::max(std::min(a[1], b[1]), 0), bottom = std::min(std::max(a[1], b[1]), sheet.m_nRows - 1);
  std::unique_ptr<CCaculate> nested;
  for (int r = top; r <= bottom; ++r) {
    for (int k = left; k <= right; ++k) {
      e->m_nGroupCol = k;
      e->m_nGroupRow = r;
      if (!always) {
        if (!nested) nested = e->NewNested();
        auto* n = static_cast<Eval*>(nested.get());
        n->m_nGroupCol = k;
        n->m_nGroupRow = r;
        std::string v;
        int t = 0;
        if (!e->EvalOn(*n, condition, &v, &t)) return false;
        if (t != CCaculate::kNumber) return Failed(e, CCaculate::kErrType), false;
        if (LeadingInt(v, 0) == 0) continue;
      }
      if (count) {
        *total += 1;
      } else {
        const std::vector<std::string>& cells = sheet.Cells();
        const size_t i = static_cast<size_t>(r) * static_cast<size_t>(sheet.m_nCols) + static_cast<size_t>(k);
        if (!clean && i < cells.size())
          *total += CCaculate::ReadDouble(cells[i]);
        else
          *total += CCaculate::ReadDouble(sheet.CellText(r, k, &scratch));
      }
    }
  }
  return true;
}

int SumCount(Eval* e, bool count, std::string_view args, std::string* value, int* type) {
  double total = 0;
  int memoA[2], memoB[2];
  if (Remembered(kSumMemo, e, args, memoA, memoB)) {
    if (!SumRange(e, count, std::string(), memoA, memoB, std::string(), &total)) return -1;
    e->SetNumberResult(total, true, value, type);  // "%lf"
    return 1;
  }
  std::string_view arg[3];
  const int nArgs = CCaculate::SplitArgs(args, arg, 3);
  if (nArgs < 1) return Failed(e, CCaculate::kErrTooFewArgs);
  if (nArgs > 3) return Failed(e, CCaculate::kErrTooManyArgs);
  const std::string_view ranges = arg[0], reports = arg[1];
  const std::string condition(arg[2]);
  const int nReports = std::max(CountFields(reports, ';', '"'), 1);
  const int nRanges = std::max(CountFields(ranges, ';', '"'), 1);
  for (int i = 0; i < nReports; ++i) {
    // One field is the whole text.
    std::string report;
    if (!EvalTrimmed(e, nReports == 1 ? reports : std::string_view(GetField(reports, i, ';', '"')), &report))
      return -1;
    for (int j = 0; j < nRanges; ++j) {
      std::string field = nRanges == 1 ? std::string() : GetField(ranges, j, ';', '"');
      const std::string_view rangeField = nRanges == 1 ? ranges : std::string_view(field);
      std::string buf;
      std::string_view range;
      bool plain = false;
      if (CCaculate::IsNotBlank(rangeField)) {
        int t = 0;
        plain = e->PlainArg(rangeField, &range, &t) && t == CCaculate::kString;
        if (!plain && !EvaluateView(e, rangeField, &buf, &range, &t)) return -1;
        range = Trimmed(range);
      }
      int a[2], b[2];
      if (!e->ParseCellRange(range, a, b)) return -1;
      if (plain && nArgs == 1 && nRanges == 1) Remember(kSumMemo, args, a, b);
      if (!SumRange(e, count, report, a, b, condition, &total)) return -1;
    }
  }
  e->SetNumberResult(total, true, value, type);  // "%lf"
  return 1;
}

}  // namespace

int CBbDataType::CallFunction(CCaculate* eval, std::string_view name, std::string_view args, std::string* value,
                              int* type) {
  return ReportFunction(eval, name, args, value, type);
}

int CBbDataType::ReportFunction(CCaculate* eval, std::string_view name, std::string_view args, std::string* value,
                                int* type) {
  // The exact class first: the cast's search costs more than most fetches.
  auto* e = eval && typeid(*eval) == typeid(Eval) ? static_cast<Eval*>(eval) : dynamic_cast<Eval*>(eval);
  if (!e) return 0;
  // The fetches first: they make up most report formulas.
  if (name == "get") return Get(e, args, value, type);
  if (name == "sum" || name == "count") return SumCount(e, name == "count", args, value, type);
  auto number = [&](int n) {
    *value = std::to_string(n);  // "%d"
    *type = CCaculate::kNumber;
    return 1;
  };
  if (name == "dir") {
    *type = CCaculate::kString;
    return Dir(e, args, value) ? 1 : -1;
  }
  if (name == "bbna") {
    if (!e->CheckArgRange(args, 0, 1)) return -1;
    std::string path;
    const std::string arg = CCaculate::GetArg(args, 0);
    if (!CCaculate::IsNotBlank(arg)) {
      if (!Dir(e, "1", &path)) return -1;
    } else {
      int t = 0;
      if (!Evaluate(e, arg, &path, &t)) return -1;
    }
    int nNo = 0;
    std::string subNo;
    if (!SplitSubTablePath(vy::GbkUpper(path), &nNo, &subNo)) return -1;
    *value = e->m_pDB ? GetCountedString(e->m_pDB, vy::Format("Max(sNa) From bbinfo7 Where nNo=%d And sSubNo='%s'", nNo,
                                                             SqlQuote(subNo).c_str()))
                      : std::string();
    *value = TrimCharSet(*value, " ");
    *type = CCaculate::kString;
    return 1;
  }
  if (name == "dirn") {
    std::string last;
    if (!Dirt(e, args, &last)) return -1;
    if (!IsAllDigits(last)) return Failed(e, CCaculate::kErrType);
    return number(last.empty() ? 0 : StrToInt(last));
  }
  if (name == "dirt") {
    *type = CCaculate::kString;
    return Dirt(e, args, value) ? 1 : -1;
  }
  if (name == "vert" || name == "horz" || name == "row" || name == "col") {
    if (!e->CheckArgCount(args, 0)) return -1;
    if (name == "vert") return number(e->m_nGroupRow + 1);
    if (name == "horz") return number(e->m_nGroupCol + 1);
    return number(name == "row" ? e->m_nCurRow + 1 : e->m_nCurCol + 1);
  }
  if (name == "char") {
    if (!e->CheckArgCount(args, 1)) return -1;
    std::string v;
    int t = 0;
    if (!Evaluate(e, CCaculate::GetArg(args, 0), &v, &t)) return -1;
    if (t != CCaculate::kNumber) return Failed(e, CCaculate::kErrType);
    *value = ColumnLetters(LeadingInt(v, 1) - 1);
    *type = CCaculate::kString;
    return 1;
  }
  if (name == "page" || name == "totalpage") {
    if (!e->CheckArgCount(args, 0)) return -1;
    *value = std::string(1, name == "page" ? '\x14' : '\x15');
    *type = CCaculate::kString;
    return 1;
  }
  return 0;
}
