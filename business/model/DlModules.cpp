/*
 * Answers the fixed questions about the three business modules from tables held in the code, and
 * keeps the parts that are installed at run time: setup actions, parameter editors and the busy
 * display. The tables are built on first use and then stay unchanged, so pointers into them remain
 * good. A setup command goes from its table row through the permission and open-window tests to
 * the action installed under its id, and is refused if a step fails. The last functions narrow one
 * SQL statement to a card book and repeat it for each book.
 */
#include "business/model/DlModules.h"

#include <unistd.h>

#include <climits>
#include <ctime>
#include <map>
#include <utility>

#include "common/AppAccess.h"
#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"
#include "shell/VyCode.h"

namespace {

using D = DlDocument;

const std::vector<DlModuleSpec>& Specs() {
  // Kinds 184 to 189 share code 1011, and 204 and 206 share 1109, so an entry is told apart by its
  // kind and not by its code. The ParamEditor rows must agree with IsDlEditorEntry: 180 and 207
  // with form 0, and 190 with forms 0 to 4. A row added here alone could get no editor.
  static const std::vector<DlModuleSpec> specs = {
      {9, "业扩", 316,
       {
           {182, D::Network, true, {{0, "0910", "供电网络表", "供电网络表", 683}}},
           {180, D::ParamEditor, false, {{0, "0901", "用户信息初始化", nullptr, 658}}},
           {181, D::CustomerInfo, false, {{0, "0906", "用户信息表", nullptr, 664}}},
           {183, D::CustomerBook, true, {{0, "0911", "用户明细表", nullptr, 683}}},
       }},
      {10, "电量电费", 317,
       {
           {190, D::ParamEditor, false,
            {{0, "1001", "功率因数调整电费比率表", nullptr, 623},
             {1, "1002", "电价表", nullptr, 659},
             {2, "1003", "变耗表(按容量)", nullptr, 661},
             {3, "1004", "变耗表(按用电量)", nullptr, 690},
             {4, "1005", "电能表表损表", nullptr, 687}}},
           {191, D::ReadingSheet, true, {{0, "1006", "抄表单", "抄表单", 647}}},
           {196, D::ReadingCard, false, {{0, "1014", "抄表卡", nullptr, 629}}},
           {192, D::ChargeSheet, false, {{0, "1010", "电量电费单", nullptr, 622}}},
           {195, D::ChargeDetail, true, {{0, "1013", "电量电费明细表", nullptr, 627}}},
           {184, D::ChargeSum, true, {{0, "1011", "电量电费统计报表(按卡本)", nullptr, 685}}},
           {185, D::ChargeSum, true, {{0, "1011", "电量电费统计报表(按用电行业)", nullptr, 686}}},
           {186, D::ChargeSum, true, {{0, "1011", "电量电费统计报表(变电站)", nullptr, 680}}},
           {187, D::ChargeSum, true, {{0, "1011", "电量电费统计报表(按线路)", nullptr, 681}}},
           {188, D::ChargeSum, true, {{0, "1011", "电量电费统计报表(按变压器)", nullptr, 682}}},
           {189, D::ChargeSum, true, {{0, "1011", "电量电费统计报表(按电价)", nullptr, 688}}},
           {197, D::LineLoss, true, {{0, "1015", "线损考核统计表", nullptr, 669}}},
       }},
      {11, "电费收取", 318,
       {
           {200, D::Collection, false, {{0, "1101", "电费收取", nullptr, 655}}},
           {207, D::ParamEditor, false, {{0, "1111", "输入违约金", nullptr, 623}}},
           {201, D::CollectionDetail, true, {{0, "1102", "电费收取明细表", nullptr, 631}}},
           {204, D::Arrears, true, {{0, "1109", "欠费用户明细表", nullptr, 611}}},
           {206, D::Arrears, true, {{0, "1109", "月份欠费用户明细表", nullptr, 619}}},
           {202, D::Prepayment, false, {{0, "1105", "预收款业务", nullptr, 632}}},
           {203, D::PrepaymentLedger, true, {{0, "1108", "预收款明细账", nullptr, 633}}},
           {205, D::CollectionSum, true, {{0, "1110", "电费收取统计表", nullptr, 674}}},
       }},
  };
  return specs;
}

// A code with its title, used both for the two-digit operations of a module and for the four-digit
// function codes.
struct Operation {
  const char* code;
  const char* title;
};

// The rows stand in display order, not in code order. A code is unique only within its module;
// with the module number in front it lines up with the form codes above, so "10" of module 9
// corresponds to "0910". An unknown module gets the empty list.
const std::vector<Operation>& Operations(int moduleIndex) {
  static const std::vector<Operation> customers = {
      {"10", "供电网络表查询"},   {"01", "用户信息初始化"}, {"02", "用户信息审核归档"},
      {"07", "用户信息直接修改"}, {"12", "使用SQL语句修改未审核用户信息表"},
      {"03", "用户信息变更"},     {"04", "销户"},           {"05", "停电"},
      {"06", "查询用户信息"},     {"08", "查询用户密码"},   {"11", "用户明细表"},
  };
  static const std::vector<Operation> charges = {
      {"01", "功率因数调整电费比率表"}, {"02", "电价表"},           {"03", "变耗表(按容量)"},
      {"04", "变耗表(按用电量)"},       {"05", "电能表表损表"},     {"06", "抄表本查询"},
      {"07", "录入抄表单"},             {"08", "审核抄表单"},       {"14", "抄表卡查询"},
      {"09", "计费"},                   {"10", "电费电费单"},       {"13", "电费电费明细表"},
      {"11", "电量电费统计报表"},       {"15", "线损考核统计表"},   {"16", "成批确认电费收取"},
      {"17", "成批取消电费收取"},       {"18", "成批电费收取复核"}, {"19", "成批取消电费收取复核"},
  };
  static const std::vector<Operation> collection = {
      {"01", "电费收取"},         {"11", "输入违约金"},       {"02", "电费收取明细表"},
      {"03", "电费收取复核"},     {"05", "预收款收付业务查询"}, {"06", "预收款收付业务"},
      {"07", "预收款收付业务复核"}, {"08", "预收款明细账"},   {"09", "欠费用户明细表"},
      {"10", "电费收取统计表"},   {"12", "电费收取分类统计报表"},
  };
  static const std::vector<Operation> none;
  switch (moduleIndex) {
    case 9: return customers;
    case 10: return charges;
    case 11: return collection;
    default: return none;
  }
}

// The ids are not contiguous, so a command is found by search and not by its offset from 44300.
const std::vector<DlSetupCommand>& Commands() {
  static const std::vector<DlSetupCommand> commands = {
      {44300, "系统参数 ...", "0050"},      {44301, "供电网络", "0051"},
      {44358, "分公司...", "0061"},          {44302, "营业机构 ...", "0052"},
      {44303, "用电行业 ...", "0053"},      {44304, "卡本 ...", "0054"},
      {44305, "关联银行 ...", "0055"},      {44306, "电价类别 ...", "0056"},
      {44307, "力率档次 ...", "0057"},      {44308, "变压器型号 ...", "0058"},
      {44309, "电能表型号 ...", "0059"},    {44355, "卸出银行托收用户数据...", "0060"},
      {43127, "生成上报汇总数据 ...", "0062"}, {44368, "户号维护 ...", "0064"},
  };
  return commands;
}

// The map sits inside the function so that it exists by the first call, even when an action is
// installed during static initialisation elsewhere. The editors and the busy maker are kept the
// same way.
std::map<int, std::function<void()>>& Actions() {
  static std::map<int, std::function<void()>> actions;
  return actions;
}

std::map<int, std::function<void()>>& Editors() {
  static std::map<int, std::function<void()>> editors;
  return editors;
}

std::function<std::shared_ptr<void>()>& BusyMaker() {
  static std::function<std::shared_ptr<void>()> maker;
  return maker;
}

}  // namespace

const std::vector<DlModuleSpec>& DlModuleSpecs() { return Specs(); }

const DlModuleSpec* FindDlModuleSpec(int moduleIndex) {
  for (const DlModuleSpec& m : Specs())
    if (m.index == moduleIndex) return &m;
  return nullptr;
}

// Appends without clearing. Both vectors grow together, so a code and its title share an index as
// long as the caller passes vectors of equal length.
void GetDlOperations(int moduleIndex, std::vector<std::string>& codes, std::vector<std::string>& titles) {
  for (const Operation& o : Operations(moduleIndex)) {
    codes.push_back(o.code);
    titles.push_back(o.title);
  }
}

void GetDlFunctionCodes(std::vector<std::string>& codes, std::vector<std::string>& titles) {
  static const Operation kCodes[] = {
      {"0050", "系统参数"},   {"0051", "供电网络"},     {"0061", "分公司"},
      {"0052", "营业机构"},   {"0053", "用电行业"},     {"0054", "卡本"},
      {"0055", "关联银行"},   {"0056", "电价类别"},     {"0057", "力率档次"},
      {"0058", "变压器型号"}, {"0059", "电能表型号"},   {"0060", "卸出银行托收用户数据"},
      {"0062", "生成上报汇总数据"}, {"0063", "接受上报汇总数据"}, {"0064", "户号维护"},
      {"0065", "按卡本跨账套折并数据"},
  };
  for (const Operation& o : kCodes) {
    codes.push_back(o.code);
    titles.push_back(o.title);
  }
}

// Any key other than "OPR" adds nothing. For "OPR" thirteen pairs are appended, the loop giving
// OPNO0 to OPNO4 of DLDF.
void GetDlOperatorColumns(const std::string& key, std::vector<std::string>& tables,
                          std::vector<std::string>& columns) {
  if (key != "OPR") return;
  auto add = [&](const char* t, const std::string& c) {
    tables.push_back(t);
    columns.push_back(c);
  };
  add("DirSheet", "OPNO");
  for (int i = 0; i <= 4; ++i) add("DLDF", vy::Format("OPNO%d", i));
  for (const char* c : {"CB", "LR", "SH", "JF"}) add("CBBook", c);
  add("YSBook", "OPNO0");
  add("YSBook", "OPNO1");
  add("TXInfo", "OPNO");
}

const std::vector<DlSetupCommand>& DlSetupCommands() { return Commands(); }

const DlSetupCommand* FindDlSetupCommand(int id) {
  for (const DlSetupCommand& c : Commands())
    if (c.id == id) return &c;
  return nullptr;
}

// The id is not checked against the command table. This lets an action such as 44312, which has no
// row there, be installed and fetched with GetDlSetupAction, while RunDlSetupCommand refuses it.
// An empty function removes the entry, so a stored action can be called without a test.
void SetDlSetupAction(int id, std::function<void()> action) {
  if (action)
    Actions()[id] = std::move(action);
  else
    Actions().erase(id);
}

// The pointer leads into the map. It survives the installation of other actions but not the
// removal of its own, so it should not be kept.
const std::function<void()>* GetDlSetupAction(int id) {
  auto it = Actions().find(id);
  return it == Actions().end() ? nullptr : &it->second;
}

bool IsDlSetupCommandEnabled(int id) {
  const DlSetupCommand* c = FindDlSetupCommand(id);
  return c && GetDlSetupAction(id) && HasPermission(c->code) && !IsDocumentWindowOpen();
}

bool RunDlSetupCommand(int id) {
  // The test also proves that an action is installed, which is why the pointer below is
  // dereferenced without a check.
  if (!IsDlSetupCommandEnabled(id)) return false;
  // A copy: the action may install or remove actions.
  const std::function<void()> action = *GetDlSetupAction(id);
  action();
  return true;
}

// One request object is shared by the whole process. Nothing here resets it, so values of an
// earlier choice stay until somebody overwrites them.
DlSheetChoice& DlSheetChoiceRequest() {
  static DlSheetChoice request;
  return request;
}

std::string BankDataFileName(int month) {
  std::string mm;
  FormatCode(month, mm, 2, true);
  return "BankData" + mm + ".txt";
}

void RunBankExport(const std::function<void(const std::string& defaultName)>& dialog) {
  char cwd[PATH_MAX];
  // The dialog may change the current directory, so it is noted beforehand. If it cannot be read,
  // no return is tried.
  const bool haveCwd = getcwd(cwd, sizeof cwd) != nullptr;
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  dialog(BankDataFileName(local.tm_mon + 1));
  if (haveCwd && chdir(cwd) != 0) {
    // The folder has gone meanwhile; nothing better to go back to.
  }
}

bool IsDlEditorEntry(int kind, int form) {
  return ((kind == 180 || kind == 207) && form == 0) || (kind == 190 && form >= 0 && form <= 4);
}

// An entry's key is kind * 100 + form, so 190 with form 4 is stored under 19004. Forms go no
// higher than 4, which keeps the keys of different kinds apart. Other entries are ignored
// silently.
void SetDlEditor(int kind, int form, std::function<void()> editor) {
  if (!IsDlEditorEntry(kind, form)) return;
  if (editor)
    Editors()[kind * 100 + form] = std::move(editor);
  else
    Editors().erase(kind * 100 + form);
}

const std::function<void()>* GetDlEditor(int kind, int form) {
  if (!IsDlEditorEntry(kind, form)) return nullptr;
  auto it = Editors().find(kind * 100 + form);
  return it == Editors().end() ? nullptr : &it->second;
}

void ShowDlEntryPending(const std::string& name) { vy::ui::Info("“" + name + "”尚未提供。"); }

void SetDlBusyMaker(std::function<std::shared_ptr<void>()> maker) { BusyMaker() = std::move(maker); }

// Without a maker the handle is null; callers merely hold it, so the work runs the same with
// nothing shown.
std::shared_ptr<void> ShowDlBusy() { return BusyMaker() ? BusyMaker()() : nullptr; }

// The search is case-sensitive, so the statement must spell "Where" exactly like this. The
// condition goes at the very end: nothing may follow the statement's own condition, and an Or in
// it needs parentheses because And binds tighter. For book "0103" and a statement without a
// condition the result is " Where KO Like '0103%'".
std::string CardBookCondition(const std::string& sql, const std::string& book) {
  const char* joint = sql.find("Where") != std::string::npos ? " And " : " Where ";
  return std::string(joint) + "KO Like " + SqlLiteral(book + "%");
}

// Books done before a refused statement stay changed in the open transaction, so on false the
// caller has to roll back. The busy handle lives until the return, whichever way the function
// ends.
bool ExecSqlPerCardBook(const std::string& sql, vy::sql::Connection* db, const std::vector<std::string>* books) {
  if (!db) return false;
  std::shared_ptr<void> busy = ShowDlBusy();
  std::vector<std::string> all;
  if (!books) {
    CVyDbRd rd(0, 0, 1, db);
    if (!rd.OpenSql("Select KNO From KBook")) return false;
    // All numbers are collected and the reader closed before the first statement runs, so no
    // result set is open on the connection while rows change.
    for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) all.push_back(rd.m_sValues[0]);
    rd.Close();
    books = &all;
  }
  for (const std::string& book : *books)
    if (!ExecSqlOn(db, sql + CardBookCondition(sql, book))) return false;
  return true;
}
