/*
 * Extends the CCaculate formula evaluator with named variables, functions on report sheets and
 * queries on the year database. Prepare takes the session's database and sees to the default
 * sheet; names and calls are then resolved by GetVariable and CallFunction, which pass unknown
 * ones on to CCaculate. Arguments are formulas themselves and are worked out on nested evaluators,
 * while CopyContextTo carries position, variables, sheets and variable chain from one evaluator to
 * another. SetError records a code that GetError turns into text. BuildCodeCondition and
 * MakeDbPrefix prepare pieces of SQL statements.
 */
#include "shell/formulas/CaculateChild.h"

#include <algorithm>
#include <cstdio>

#include "common/AppAccess.h"
#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "common/VyUtil.h"
#include "platform/sqlserver/Connection.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace {

constexpr std::string_view kCodeChars = "0123456789-;%_";

bool OnlyCodeChars(std::string_view text) { return text.find_first_not_of(kCodeChars) == std::string_view::npos; }

}  // namespace

CCaculateChild::CCaculateChild() : m_pDB(GetSessionDb()) {}

std::unique_ptr<CCaculate> CCaculateChild::CreateObject() const { return std::make_unique<CCaculateChild>(); }

const char* CCaculateChild::ChildCodeText(int code) {
  switch (code) {
    case kErrRange: return "报表区域参数出错！";
    case kErrNoDefault: return "未设置默认报表！";
    case kErrNoReport: return "无此报表！";
    case kErrTwoFiles: return "文件名参数不能多于两个文件！";
    case kErrDayYear: return "取月末日函数据的年参数出错！";
    case kErrDayMonth: return "取月末日函数据的月参数出错！";
    case kErrOpenDb: return "打开数据库失败！";
    case kErrMonth: return "月参数出错！";
    case kErrBlock: return "不能使用块参数！";
    case kErrParallel: return "不能使用并列参数！";
    case kErrEntry: return "同类分录出错！";
    case kErrDefaultName: return "默认表名出错！";
    case kErrDefaultFile: return "默认账务文件名出错！";
    case kErrVarCycle: return "变量的公式中有循环引用！";
    case kErrSqlWrite: return "取数语句只能是查询语句！";
    default: return "";
  }
}

bool CCaculateChild::GetError(int* code, std::string* text, int* position) {
  int c = 0;
  const bool negative = CCaculate::GetError(&c, text, position);
  if (code) *code = c;
  // Only codes from kErrSqlWrite to kErrRange get their text here. A new code of this class must
  // lie between the two and have a case in ChildCodeText, or its message is not set from there.
  if (c >= kErrSqlWrite && c <= kErrRange && text) {
    *text = ChildCodeText(c);
    if (c == kErrVarCycle) *text += m_strErrorText;
  }
  return negative;
}

void CCaculateChild::CopyContextTo(CCaculate* other) {
  // An evaluator of another class is left untouched.
  auto* o = dynamic_cast<CCaculateChild*>(other);
  if (!o) return;
  o->m_nCurCol = m_nCurCol;
  o->m_nCurRow = m_nCurRow;
  o->m_nGroupCol = m_nGroupCol;
  o->m_nGroupRow = m_nGroupRow;
  // The variable list is passed by pointer, so it must outlive the other evaluator. The sheets
  // below are copies that share their cells: attaching a different sheet over there does not alter
  // the ones here.
  o->m_pVars = &Vars();
  o->m_defSheet = m_defSheet;
  o->m_refSheet = m_refSheet;
  o->m_varChain = m_varChain;
}

bool CCaculateChild::GetVariable(std::string_view name, std::string* value, int* type) {
  const CVyVarItem* found = nullptr;
  for (const CVyVarItem& v : Vars().m_items)
    if (v.m_strVar == name) {
      found = &v;
      break;
    }
  if (!found) return CCaculate::GetVariable(name, value, type);
  const CVyVarItem& item = *found;
  // A variable met again on its own way in would never end.
  if (std::find(m_varChain.begin(), m_varChain.end(), item.m_strVar) != m_varChain.end()) {
    // Named, so the outcome line shows which variables to mend.
    std::string chain;
    for (const std::string& v : m_varChain) chain += v + "→";
    m_strErrorText = "（" + chain + item.m_strVar + "）";
    return SetError(kErrVarCycle);
  }
  std::unique_ptr<CCaculate> nested = NewNested();
  // The name is added to the nested evaluator's chain only. A variable used twice side by side is
  // thus no cycle, while A using B using A is caught and reported as A→B→A. The cast relies on
  // NewNested yielding a CCaculateChild.
  static_cast<CCaculateChild*>(nested.get())->m_varChain.push_back(item.m_strVar);
  nested->m_bPreprocess = true;
  std::string result;
  int resultType = kNumber;
  if (!EvalOn(*nested, item.m_strExp, &result, &resultType)) return false;
  // A variable declared kAuto takes whatever type its formula gives; any other declared type must
  // match the result.
  if (item.m_nType != CVyVarItem::kAuto && item.m_nType != resultType) return SetError(kErrType);
  *value = std::move(result);
  *type = resultType;
  return true;
}

bool CCaculateChild::CallFunction(std::string_view name, std::string_view args, std::string* value, int* type) {
  // The fetches (get, sum) pass by on their first letter.
  const char first = name.empty() ? '\0' : name[0];
  // A function added to this block needs its first letter in the test, or the call never reaches
  // its comparison.
  if (first == 'd' || first == 'b' || first == 'z' || first == 'q' || first == 'r' || first == 'c' || first == 's' ||
      first == 'p') {
    if (name == "day") return CalcDay(args, value, type);
    if (name == "bb" || name == "zw" || name == "qvt" || name == "bsj" || name == "rownum" || name == "colnum")
      return CalcSheetFunc(name, args, value, type);
    if (name == "co") return CalcCo(args, value, type);
    if (name == "sql") return CalcSql(args, value, type);
    if (name == "pzt") return CalcPzt(args, value, type);
  }
  if (CVyApp* app = GetApp()) {
    value->clear();
    *type = kNumber;
    // 1 means the application answered and -1 that it failed; with any other result the base class
    // gets its turn.
    const int answer = app->CallFunction(this, name, args, value, type);
    if (answer == 1) return true;
    if (answer == -1) return false;
  }
  return CCaculate::CallFunction(name, args, value, type);
}

bool CCaculateChild::CalcDay(std::string_view args, std::string* value, int* type) {
  if (!CheckArgCount(args, 2)) return false;
  std::unique_ptr<CCaculate> nested = NewNested();
  int parts[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    std::string text;
    int t = kNumber;
    if (!EvalOn(*nested, GetArg(args, i), &text, &t)) return false;
    if (t != kNumber) return SetError(kErrType);
    parts[i] = ReadInt(text);
  }
  if (parts[0] < 0) return SetError(kErrDayYear);
  // Both checks come before DaysInMonth, which therefore only receives months 1 to 12 and years
  // from 0 up.
  if (parts[1] < 1 || parts[1] > 12) return SetError(kErrDayMonth);
  *value = vy::Format("%d", DaysInMonth(parts[0], parts[1]));
  *type = kNumber;
  return true;
}

bool CCaculateChild::CalcSheetFunc(std::string_view name, std::string_view args, std::string* value, int* type) {
  if (name == "zw") {
    if (!CheckArgCount(args, 0)) return false;
    if (!m_pDB) return SetError(kErrOpenDb);
    *value = m_pDB->GetDatabaseName();
    *type = kString;
    return true;
  }
  if (!CheckArgRange(args, 0, 1)) return false;
  // A copy of the default name, used when the argument is absent or blank. The evaluated argument
  // overwrites it.
  std::string report = m_defSheet.m_strName;
  if (CountArgs(args) == 1) {
    const std::string arg = GetArg(args, 0);
    if (CountFields(arg, ';', '"') > 1) return SetError(kErrTwoFiles);
    std::string blank = arg;
    if (!TrimBlanks(&blank, 0)) {
      std::unique_ptr<CCaculate> nested = NewNested();
      int t = kNumber;
      if (!EvalOn(*nested, arg, &report, &t)) return false;
    }
  }
  if (!FindRefSheet(report)) return false;
  const CVyUtil util;
  // The answers below are taken from the sheet actually attached, so they give its stored name and
  // not the text of the argument. FindRefSheet must have succeeded before this.
  const std::string& ref = m_refSheet.m_strName;
  // The extension tells three kinds of report apart: QVT files, BSJ files and, with none, reports
  // from the report tables. For the last kind, qvt answers from the directory part of the name and
  // bsj from its last part.
  const std::string ext = util.GetFileExt(ref);
  *type = kString;
  if (name == "bb") {
    *value = ref;
  } else if (name == "rownum" || name == "colnum") {
    *value = vy::Format("%d", name == "rownum" ? m_refSheet.m_nRows : m_refSheet.m_nCols);
    *type = kNumber;
  } else if (name == "qvt") {
    if (ext == "QVT")
      *value = ref;
    else if (ext == "BSJ")
      *value = util.FindTemplateFile(ref);
    else if (ext.empty())
      *value = util.GetFileTitle(util.GetFileDir(ref));
    else
      return SetError(kErrDefaultFile);
  } else {  // bsj
    if (ext == "QVT")
      value->clear();
    else if (ext == "BSJ")
      *value = ref;
    else if (ext.empty())
      *value = util.GetFileTitle(ref);
    else
      return SetError(kErrDefaultFile);
  }
  return true;
}

bool CCaculateChild::CalcCo(std::string_view args, std::string* value, int* type) {
  if (!CheckArgRange(args, 0, 2)) return false;
  std::unique_ptr<CCaculate> nested = NewNested();
  double item = 0;
  const std::string first = GetArg(args, 0);
  if (IsNotBlank(first) && !nested->CalcDouble(&item, first)) {
    CopyErrorFrom(nested.get());
    return false;
  }
  std::string second = GetArg(args, 1);
  // A missing or blank second argument falls back to the variable "#z" for the database name.
  if (!IsNotBlank(second)) second = "#z";
  std::string database;
  int t = kNumber;
  if (!EvalOn(*nested, second, &database, &t)) return false;
  if (!m_pDB) return SetError(kErrOpenDb);
  // The year file's name comes from the formula: only an existing year
  // database may stand in the statement.
  if (!MakeDbPrefix(&database, m_pDB)) return SetError(kErrOpenDb);
  value->clear();
  *type = kString;
  CVyDbRd rd(0, 0, 3, m_pDB);
  if (rd.OpenSql(vy::Format("SELECT rtrim(NA),rtrim(KJ),rtrim(T1) FROM %sSYSTAB", database.c_str())) &&
      !rd.IsEOF()) {
    // The cast drops decimals, so 1.9 selects KJ like 1. A blank first argument leaves item at 0
    // and gives NA. Without a SYSTAB row the result stays an empty string and the call still
    // succeeds, also for item 3.
    switch (static_cast<int>(item)) {
      case 1: *value = rd.m_sValues[1]; break;
      case 2: *value = rd.m_sValues[2]; break;
      case 3:
        if (CVyApp* app = GetApp()) *value = app->m_session.GetOperatorName();
        break;
      default: *value = rd.m_sValues[0]; break;
    }
  }
  return true;
}

bool CCaculateChild::CalcSql(std::string_view args, std::string* value, int* type) {
  if (!CheckArgRange(args, 1, 2)) return false;
  std::unique_ptr<CCaculate> nested = NewNested();
  std::string statement, kind;
  int t = kNumber;
  if (!EvalOn(*nested, GetArg(args, 0), &statement, &t)) return false;
  if (!IsNotBlank(statement)) return false;
  if (!EvalOn(*nested, GetArg(args, 1), &kind, &t)) return false;
  if (!IsNotBlank(kind)) kind = "0";
  // Report formulas travel between offices with their report files:
  // computing a received report must never change or drop data.
  if (!vy::sql::IsReadOnlyStatement(statement)) return SetError(kErrSqlWrite);
  if (!m_pDB) return SetError(kErrOpenDb);
  // The second argument picks the result: "0" or blank an integer, "1" a number with up to six
  // decimals asked for, anything else a string. Commas are taken out of the numbers so that they
  // can be read back as plain digits.
  if (kind == "0") {
    *value = StrReplace(IntToStr(GetSqlInt(m_pDB, statement), 0, 0, 0), ",", "");
    *type = kNumber;
  } else if (kind == "1") {
    *value = StrReplace(NumToStr(GetSqlDouble(m_pDB, statement), 0, 0, 6), ",", "");
    *type = kNumber;
  } else {
    *value = GetSqlString(m_pDB, statement);
    *type = kString;
  }
  return true;
}

// pzt(part): the context date of the default sheet, which the data relation
// check sets to the chosen month: 0 the year, 1 the month, any other value
// the day. The system variables "#y" and "#y1" read the month from here.
bool CCaculateChild::CalcPzt(std::string_view args, std::string* value, int* type) {
  if (!CheckArgCount(args, 1)) return false;
  std::unique_ptr<CCaculate> nested = NewNested();
  double part = 0;
  if (!nested->CalcDouble(&part, GetArg(args, 0))) {
    CopyErrorFrom(nested.get());
    return false;
  }
  const int p = static_cast<int>(part);
  *value = vy::Format("%d", p == 0 ? m_defSheet.m_nYear : p == 1 ? m_defSheet.m_nMonth : m_defSheet.m_nDay);
  *type = kNumber;
  return true;
}

bool CCaculateChild::Prepare() {
  if (!CCaculate::Prepare()) return false;
  // Taken anew on each Prepare, so the evaluator does not hold on to the connection it found when
  // it was constructed.
  m_pDB = GetSessionDb();
  if (!m_defSheet.m_bLoaded) {
    std::unique_ptr<CCaculate> nested = NewNested();
    std::string name;
    int t = kNumber;
    if (nested->Calculate(name, &t, "#d")) {
      if (!m_defSheet.Load(name)) return SetError(kErrDefaultName);
    } else if (nested->m_nErrorCode != kErrVariable) {
      return SetError(kErrDefaultFile);
    }
  }
  return true;
}

bool CCaculateChild::FindRefSheet(const std::string& name) {
  // The default report (most fetches name it by its own field) is always
  // attached afresh; another stays cached under its name.
  if (&name == &m_defSheet.m_strName || name == m_defSheet.m_strName) {
    m_refSheet.AttachSheet(m_defSheet);
  } else if (name != m_refSheet.m_strName) {
    std::string path = name;
    CVyUtil().MakeSubTablePath(&path, m_defSheet.m_strName);
    // Load leaves the cache unchanged on failure, so the report attached before is still there
    // after the error.
    if (!m_refSheet.Load(path)) return SetError(kErrNoReport);
  }
  if (!m_defSheet.m_bLoaded) m_defSheet.AttachSheet(m_refSheet);
  return true;
}

// Turns a reference such as "B12" into a column and a row counted from 0, column first: {1, 11}.
// One or two capitals must be followed by one to three characters starting with a digit, so the
// largest reference is "ZZ999". The output is written only on success.
bool CCaculateChild::ParseCellRef(std::string_view text, int cell[2]) {
  // The letters: everything before the first digit.
  size_t digit = 0;
  while (digit < text.size() && !(text[digit] >= '0' && text[digit] <= '9')) {
    if (text[digit] < 'A' || text[digit] > 'Z') return SetError(kErrRange);
    ++digit;
  }
  const std::string_view letters = text.substr(0, digit);
  const size_t rest = text.size() - letters.size();
  if (text.empty() || letters.empty() || letters.size() > 2 || rest < 1 || rest > 3) return SetError(kErrRange);
  // The rest starts with a digit: its leading digits are the row ("%d").
  int row = 0;
  for (size_t i = letters.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    row = row * 10 + (text[i] - '0');
  if (row - 1 < 0) return SetError(kErrRange);
  // ColumnNumber of one or two capitals.
  cell[0] = letters.size() == 1 ? letters[0] - 'A' : (letters[0] - 'A' + 1) * 26 + (letters[1] - 'A');
  cell[1] = row - 1;
  return true;
}

// Reads "A1:B5" as two corners, or a single cell as both corners. The corners come back in the
// order written, without sorting, and the first is already filled in when the second fails.
bool CCaculateChild::ParseCellRange(std::string_view text, int cellFirst[2], int cellLast[2]) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    if (!ParseCellRef(text, cellFirst)) return false;
    cellLast[0] = cellFirst[0];
    cellLast[1] = cellFirst[1];
    return true;
  }
  return ParseCellRef(text.substr(0, colon), cellFirst) && ParseCellRef(text.substr(colon + 1), cellLast);
}

// Replaces *codes, a list separated by semicolons, with a bracketed SQL condition on column. The
// column name goes into the text as it is, so the caller must pass a real column name. If an
// evaluation of a single code fails, no condition is written.
bool CCaculateChild::BuildCodeCondition(std::string* codes, const std::string& column, const std::string& suffix) {
  // Plain lists such as "101;102" skip the evaluator. Other text is evaluated as a whole first,
  // and the loop below then evaluates any single field that is still not a plain code.
  if (!OnlyCodeChars(*codes)) {
    std::unique_ptr<CCaculate> nested = NewNested();
    std::string v;
    int t = kNumber;
    if (!EvalOn(*nested, *codes, &v, &t)) return false;
    *codes = std::move(v);
  }
  const int count = CountFields(*codes, ';', '"');
  std::string joined;
  for (int i = 0; i < count; ++i) {
    std::string code = GetField(*codes, i, ';', '"');
    if (!OnlyCodeChars(code)) {
      std::unique_ptr<CCaculate> nested = NewNested();
      std::string v;
      int t = kNumber;
      if (!EvalOn(*nested, code, &v, &t)) return false;
      code = std::move(v);
    }
    // An evaluated code is not limited to the plain code characters, so it is quoted before it
    // enters the literal.
    const std::string q = SqlQuote(code);
    std::string part;
    // Without a suffix, code 101 on column C gives C Like '101%', the code and all that begins
    // with it. With suffix "-" it gives C='101' Or C Like '101-%', the code itself or its
    // continuations after the suffix. A code holding % or _ needs Like for the first half as well,
    // where Rtrim removes trailing blanks from the column.
    if (!suffix.empty()) {
      if (code.find_first_of("%_") == std::string::npos)
        part = vy::Format("%s='%s' Or ", column.c_str(), q.c_str());
      else
        part = vy::Format("Rtrim(%s) Like '%s' Or ", column.c_str(), q.c_str());
    }
    part += vy::Format("%s Like '%s%s%%'", column.c_str(), q.c_str(), SqlQuote(suffix).c_str());
    if (!joined.empty()) joined += " OR ";
    joined += part;
  }
  *codes = "(" + joined + ")";
  return true;
}

// Accepts three letters, in either case, plus eight digits, such as "dld00012024". With nothing
// else allowed, the name can stand in a statement without delimiters.
bool IsYearDatabaseName(std::string_view name) {
  if (name.size() != 11) return false;
  if (vy::GbkUpper(name.substr(0, 3)) != "DLD") return false;
  return IsAllDigits(name.substr(3));
}

// Turns "DLD00012024" into "DLD00012024.dbo.", ready to go before a table name. A blank name is
// valid and gives an empty prefix, meaning the connection's current database. A null db means the
// session's connection. On failure the name is cleared, so callers must look at the result to tell
// this from a blank name.
bool MakeDbPrefix(std::string* name, vy::sql::Connection* db) {
  *name = TrimCharSet(*name, " \t\r\n");
  if (name->empty()) return true;
  if (!db) db = GetSessionDb();
  // The form of the name is tested first, so DatabaseExists is only asked about names that fit the
  // pattern.
  if (!IsYearDatabaseName(*name) || !db || DatabaseExists(db, *name) < 1) {
    name->clear();
    return false;
  }
  *name += ".dbo.";
  return true;
}
