/*
 * Decides the register window's commands, search memory, condition files and Set clauses without
 * touching the display. Menu texts and enabling both come from one rule table looked up by command
 * number, with two replaceable hooks deciding whether their commands can run at all. A search
 * travels to its stored parameters and back with its quotes swapped, and condition files pass
 * through a line-break conversion in each direction. An operator's Set clause is checked token by
 * token first, and only then is its original text run for the chosen customers inside one
 * transaction.
 */
#include "business/customers/CustomerRegister.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "business/customers/CustomerBase.h"
#include "business/model/DlRecBase.h"
#include "common/StrUtil.h"
#include "common/TextUtil.h"
#include "platform/text/Gbk.h"
#include "common/VyDatabase.h"
#include "platform/paths/Paths.h"
#include "platform/sqlserver/Tokenizer.h"

using vy::Format;

namespace {

// The hook lives in a function-local static, built at the first call, so it can be set or asked
// for at any point of start-up. Setter and getter share this one object through the reference.
CustomerModifyHook& ModifyHook() {
  static CustomerModifyHook hook;
  return hook;
}
ResetStartReadingsHook& ResetHook() {
  static ResetStartReadingsHook hook;
  return hook;
}

struct CommandRule {
  int id;
  const char* text;
  const char* right;  // null: none
  enum { Always, Previous, Next, AnySelected, OneSelected, LastVersion } when;
};

// Rows are found by id, so their order here has no effect; the menu order is kept in
// RegisterMenuCommands.
const CommandRule kRules[] = {
    {43012, "上一张\tCtrl+PaUp", nullptr, CommandRule::Previous},
    {43013, "下一张\tCtrl+PaDn", nullptr, CommandRule::Next},
    {43112, "刷新", nullptr, CommandRule::Always},
    {44321, "用户信息表操作日志...", nullptr, CommandRule::Always},
    {44354, "用户密码...", "0908", CommandRule::AnySelected},
    {44314, "审核归档 ...", "0902", CommandRule::AnySelected},
    {44315, "取消审核归档操作", "0902", CommandRule::AnySelected},
    {43006, "直接修改 ...", "0907", CommandRule::LastVersion},
    {44369, "使用SQL语句修改未审核用户信息表 ...", "0912", CommandRule::AnySelected},
    {44342, "修改启用时间 ...", "0907", CommandRule::LastVersion},
    {44343, "重置表计起数 ...", "0907", CommandRule::LastVersion},
    {44356, "修复当前用户异常", "0907", CommandRule::OneSelected},
    {44316, "变更", "0903", CommandRule::AnySelected},
    {44370, "取消变更", "0903", CommandRule::AnySelected},
    {44317, "销户", "0904", CommandRule::AnySelected},
    {44318, "取消销户操作", "0904", CommandRule::AnySelected},
    {44319, "停电", "0905", CommandRule::AnySelected},
    {44320, "停电终止恢复供电", "0905", CommandRule::AnySelected},
    {57642, "全选(&A)\tCtrl+A", nullptr, CommandRule::Always},
    {43025, "反向选择(&F)\tCtrl+R", nullptr, CommandRule::Always},
};

// Gives null for an unknown number, the separator 0 included; the callers turn that into an empty
// text or a disabled command.
const CommandRule* RuleOf(int command) {
  for (const CommandRule& r : kRules)
    if (r.id == command) return &r;
  return nullptr;
}

// The chain's keys and dates move only through the customer operations.
bool IsProtectedColumn(const std::string& c) {
  // Only assignment is barred: the right side of an item may still read these columns. HO and
  // BState are also what the Where of ApplySetClause selects by.
  for (const char* k : {"HO", "BCl", "BState", "T0", "T1"})
    if (vy::sql::EqualsNoCase(c, k)) return true;
  return false;
}

bool IsUserInfoColumn(const std::string& name) {
  // The column list is gathered at the first call and reused afterwards.
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> ints, reals, texts, all;
    CUserInfoRec::GetColumnNames(ints, reals, texts);
    for (auto* v : {&ints, &reals, &texts}) all.insert(all.end(), v->begin(), v->end());
    return all;
  }();
  for (const std::string& c : columns)
    if (vy::sql::EqualsNoCase(c, name)) return true;
  return false;
}

// Scalar functions of the dialect an expression may call.
bool IsScalarFunction(const std::string& name) {
  for (const char* f : {"Rtrim", "Ltrim", "Stuff", "SubString", "Left", "Right", "Len", "charindex", "abs", "sign",
                        "Cast", "IsNull", "Upper", "Lower", "Replace", "Round", "Floor", "Ceiling", "Power", "Str",
                        "Space", "Replicate"})
    if (vy::sql::EqualsNoCase(name, f)) return true;
  return false;
}

// Words an expression may hold besides columns and functions.
bool IsExpressionKeyword(const std::string& w) {
  // Select and From are not listed, so a subquery inside an expression is refused at its first
  // word.
  for (const char* k : {"Null", "Case", "When", "Then", "Else", "End", "And", "Or", "Not", "Is", "As", "Int",
                        "Integer", "Char", "VarChar", "Numeric", "Decimal", "Float", "Like", "In", "Between"})
    if (vy::sql::EqualsNoCase(w, k)) return true;
  return false;
}

// A comment outside literals (the tokenizer would drop it unseen).
bool FindComment(const std::string& s, std::string& word) {
  // Holds the character that closes the open literal or bracketed name, 0 outside; a "--" inside a
  // text value is therefore no comment.
  char quote = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    if (quote) {
      // The second byte of a double-byte character can equal "]", which would otherwise end a
      // bracketed name too early.
      if (static_cast<unsigned char>(ch) >= 0x81 && i + 1 < s.size()) {
        ++i;  // a double-byte character
        continue;
      }
      // A doubled quote closes here and opens again on the next character, so 'a''--b' still
      // counts as one literal.
      if (ch == quote) quote = 0;
      continue;
    }
    const char next = i + 1 < s.size() ? s[i + 1] : 0;
    if ((ch == '-' && next == '-') || (ch == '/' && next == '*') || (ch == '*' && next == '/')) {
      word = s.substr(i, 2);
      return true;
    }
    if (ch == '\'' || ch == '"') quote = ch;
    if (ch == '[') quote = ']';
  }
  return false;
}

}  // namespace

void SetCustomerModifyHook(CustomerModifyHook hook) { ModifyHook() = std::move(hook); }
void SetResetStartReadingsHook(ResetStartReadingsHook hook) { ResetHook() = std::move(hook); }
const CustomerModifyHook& GetCustomerModifyHook() { return ModifyHook(); }
const ResetStartReadingsHook& GetResetStartReadingsHook() { return ResetHook(); }

const std::vector<int>& RegisterMenuCommands() {
  // Each number except 0 needs a row in kRules; without one the item would have no text and stay
  // disabled.
  static const std::vector<int> menu = {43012, 43013, 0,     43112, 44321, 44354, 0,     44314, 44315,
                                        0,     43006, 44369, 44342, 44343, 44356, 0,     44316, 44370,
                                        0,     44317, 44318, 0,     44319, 44320, 0,     57642, 43025};
  return menu;
}

std::string RegisterCommandText(int command) {
  const CommandRule* r = RuleOf(command);
  return r ? r->text : std::string();
}

// Four conditions must hold together: the command has a rule, its hook is installed if it uses
// one, the selection fits, and the operator holds the right.
bool IsRegisterCommandEnabled(int command, const RegisterSelection& s,
                              const std::function<bool(const std::string& code)>& permitted) {
  const CommandRule* r = RuleOf(command);
  if (!r) return false;
  if (command == 43006 && !GetCustomerModifyHook()) return false;
  if (command == 44343 && !GetResetStartReadingsHook()) return false;
  bool ok = false;
  switch (r->when) {
    case CommandRule::Always: ok = true; break;
    case CommandRule::Previous: ok = s.versions > 1 && s.index > 0; break;
    case CommandRule::Next: ok = s.versions > 1 && s.index < s.versions - 1; break;
    case CommandRule::AnySelected: ok = s.selected > 0; break;
    case CommandRule::OneSelected: ok = s.selected == 1; break;
    // With nothing listed, versions and index are both 0, and 0 == -1 is false, so the command
    // stays off. With three versions only index 2 passes.
    case CommandRule::LastVersion: ok = s.index == s.versions - 1; break;
  }
  // A command without a right never calls permitted; for the others an empty permitted function
  // means no.
  return ok && (!r->right || (permitted && permitted(r->right)));
}

RegisterQuery ReadRegisterQuery(std::vector<std::string>& params) {
  // The defaults are written back into the caller's array, and they replace it as a whole rather
  // than filling single gaps.
  if (params.size() != 5) params = {"0", "", "0", "", "01"};
  RegisterQuery q;
  q.kind = StrToInt(params[0]);
  q.text = params[1];
  q.state = StrToInt(params[2]);
  // Reverses the swap of StoredCondition: HO="001" comes back as HO='001'. A double quote the
  // operator typed also returns as a single one.
  q.condition = StrReplace(params[3], "\"", "'");
  q.startMonth = params[4];
  return q;
}

void StoreRegisterSearch(const RegisterQuery& q, std::vector<std::string>& params) {
  // Resizing keeps the entries already there. The start month in params[4] is not written, as a
  // search does not change it.
  if (params.size() != 5) params.resize(5);
  params[0] = Format("%d", q.kind);
  params[1] = q.text;
  params[2] = Format("%d", q.state);
  params[3] = StoredCondition(q.condition);
}

std::string StoredCondition(const std::string& condition) {
  // The cut comes first, then half a double-byte character at its end is dropped. The quote swap
  // replaces one byte by one, so the result stays within 200 bytes.
  return StrReplace(TrimPartialChar(std::string_view(condition).substr(0, 200)), "'", "\"");
}

bool WriteWhereFile(const std::string& path, const std::string& condition) {
  // Binary mode keeps the C library from altering the line breaks, which are composed by hand
  // below.
  FILE* f = fopen(vy::NativePath(path).c_str(), "wb");
  if (!f) return false;
  std::string out;
  for (size_t i = 0; i < condition.size(); ++i) {
    const char ch = condition[i];
    // The CR of a CR LF pair is skipped because the LF writes both CRs itself; CR LF and a bare LF
    // thus give the same bytes. A CR elsewhere is kept.
    if (ch == '\r' && i + 1 < condition.size() && condition[i + 1] == '\n') continue;
    out += ch == '\n' ? std::string("\r\r\n") : std::string(1, ch);
  }
  const bool ok = fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose stands first so that the file is closed even after a short write; its own result counts
  // because buffered data may only be written then.
  return fclose(f) == 0 && ok;
}

bool ReadWhereFile(const std::string& path, std::string& condition) {
  FILE* f = fopen(vy::NativePath(path).c_str(), "rb");
  if (!f) return false;
  std::string raw;
  char buf[8192];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) raw.append(buf, n);
  fclose(f);
  condition.clear();
  for (char ch : raw) {
    // All CRs directly before an LF are dropped, so CR CR LF, CR LF and LF each end as a single
    // LF.
    if (ch == '\n')
      while (!condition.empty() && condition.back() == '\r') condition.pop_back();
    condition += ch;
  }
  return true;
}

bool CheckSetClause(const std::string& text, std::string& refused) {
  refused.clear();
  // This looks at the raw text because ApplySetClause sends the raw text, including any comment
  // the token list would no longer show.
  if (FindComment(text, refused)) return false;
  std::vector<vy::sql::Token> t;
  try {
    t = vy::sql::Tokenize(text);
  } catch (...) {
    // Text the tokenizer cannot split has no single word to blame, so all of it is reported.
    refused = text;
    return false;
  }
  using vy::sql::Tok;
  size_t i = 0;
  auto word = [&](size_t at) { return at < t.size() && t[at].kind != Tok::End ? t[at].text : std::string(); };
  if (i >= t.size() || !t[i].Is("Set")) {
    refused = word(i);
    return false;
  }
  ++i;
  // Each pass takes one column=expression item and leaves i on the comma or the end behind it.
  for (;;) {
    // column =
    if (i >= t.size() || (t[i].kind != Tok::Ident && t[i].kind != Tok::QIdent) || !IsUserInfoColumn(t[i].text) ||
        IsProtectedColumn(t[i].text)) {
      refused = word(i);
      return false;
    }
    ++i;
    if (i >= t.size() || !t[i].IsOp("=")) {
      refused = word(i);
      return false;
    }
    ++i;
    // expression up to a comma outside brackets
    int depth = 0;
    const size_t start = i;
    for (; i < t.size() && t[i].kind != Tok::End; ++i) {
      const vy::sql::Token& k = t[i];
      // In KO=Left(HO,3),WO='' the first comma is at depth 1 and belongs to the call; the second
      // is at depth 0 and ends the item.
      if (k.IsOp(",") && depth == 0) break;
      if (k.IsOp("(")) ++depth;
      if (k.IsOp(")") && --depth < 0) break;
      const bool call = i + 1 < t.size() && t[i + 1].IsOp("(");
      bool fine = false;
      switch (k.kind) {
        case Tok::String: case Tok::Integer: case Tok::Decimal: case Tok::Float: fine = true; break;
        // A semicolon would start a second statement, so it is the one operator refused here.
        case Tok::Op: fine = !k.IsOp(";"); break;
        case Tok::Ident:
          fine = call ? IsScalarFunction(k.text) : IsUserInfoColumn(k.text) || IsExpressionKeyword(k.text);
          break;
        case Tok::QIdent: fine = !call && IsUserInfoColumn(k.text); break;
        default: break;
      }
      if (!fine) {
        refused = k.text;
        return false;
      }
    }
    // Catches an unclosed bracket, an empty expression and a surplus ")". At the end of the text
    // there is no token to name, so "Set KO=" reports "=" and "Set KO=Left(HO" reports "(".
    if (depth != 0 || i == start || (i < t.size() && t[i].IsOp(")"))) {
      refused = i < t.size() && t[i].kind != Tok::End ? t[i].text : std::string(i == start ? "=" : "(");
      return false;
    }
    if (i >= t.size() || t[i].kind == Tok::End) return true;
    // After a trailing comma the next pass finds no column and refuses with an empty word.
    ++i;  // the comma
  }
}

bool ApplySetClause(CVyDatabase* db, const std::string& text, const std::vector<std::string>& customers) {
  std::string word;
  // The check precedes the database test, so a bad clause is reported even without a connection.
  if (!CheckSetClause(text, word)) {
    ShowDlError("SQL语句不合适！\n" + word);
    return false;
  }
  if (!db) return false;
  CDlTrans trans(db);
  if (!trans.IsOpen()) return false;
  // A customer without an unarchived version matches no row and does not stop the others; a
  // failing statement returns before Commit.
  for (const std::string& ho : customers)
    if (!db->ExecSQL(Format("Update UserInfo %s Where HO='%s' And BState='0'", text.c_str(), vy::cu::Q(ho).c_str())))
      return false;
  return trans.Commit();
}

std::string AddTariffClass(const std::string& value, const std::string& code) {
  size_t start = 0;
  for (;;) {
    const size_t end = value.find(';', start);
    // Whole entries are compared, so adding 1 to "12;3" gives "12;3;1". After a trailing ";" start
    // equals the length, which substr accepts as an empty entry.
    if (value.substr(start, end == std::string::npos ? std::string::npos : end - start) == code) return value;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return value + (value.empty() || value.back() == ';' ? "" : ";") + code;
}

std::vector<std::string> LogEntryTexts(int kind, int version, const std::string& date, const std::string& opno) {
  // A kind without a name leaves this empty and the entry shows just the version, as in "(3)";
  // kind 1 with version 2 gives 审核归档(2).
  const char* name = "";
  switch (kind) {
    case 0: name = "建档"; break;
    case 1: name = "审核归档"; break;
    case 6: name = "变更"; break;
    case 7: name = "销户"; break;
    case 8: name = "停电"; break;
    case 9: name = "停电恢复"; break;
  }
  return {date, Format("%s(%d)", name, version), opno};
}
