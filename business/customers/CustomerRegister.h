// What the customer register window decides without a display: which of
// its commands is enabled, how its search is remembered, the condition
// files of the search dialog, and the operator's Set clause applied to
// unarchived customers.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "business/model/UserInfoRec.h"

class CVyDatabase;

// The entry dialogs the register starts live with the entry windows; they
// reach the register through these hooks and their commands stay greyed
// while a hook is empty. Modify: runs 直接修改 on the copy, true on OK.
using CustomerModifyHook = std::function<bool(CUserInfoRec& record)>;
// 重置表计起数 of the customer with a copy of its current version.
using ResetStartReadingsHook = std::function<void(const std::string& ho, CUserInfoRec& record)>;
void SetCustomerModifyHook(CustomerModifyHook hook);
void SetResetStartReadingsHook(ResetStartReadingsHook hook);
const CustomerModifyHook& GetCustomerModifyHook();
const ResetStartReadingsHook& GetResetStartReadingsHook();

// The state of the window a command rule looks at.
struct RegisterSelection {
  int selected = 0;  // selected items of the list
  int versions = 0;  // versions of the current customer listed
  int index = 0;     // the version shown
};
// The commands of the context menu in their order; 0 is a separator.
const std::vector<int>& RegisterMenuCommands();
// The menu text of a command.
std::string RegisterCommandText(int command);
// permitted(code): the module's right of "0902" and the others.
bool IsRegisterCommandEnabled(int command, const RegisterSelection& s,
                              const std::function<bool(const std::string& code)>& permitted);

// The five query parameters: kind, text, state filter, condition, start
// month; defaulted when the array does not hold five.
struct RegisterQuery {
  int kind = 0;
  std::string text;
  int state = 0;
  std::string condition;
  std::string startMonth = "01";
};
RegisterQuery ReadRegisterQuery(std::vector<std::string>& params);
void StoreRegisterSearch(const RegisterQuery& q, std::vector<std::string>& params);
// A condition as remembered: its first 200 bytes, no split character, ' as ".
std::string StoredCondition(const std::string& condition);

// Condition files (*.Where): written and read as text files of the other
// workstations are, a line break of an edit (CR LF) being stored CR CR LF.
// Reading gives the edit's text back, also for a file with LF or CR LF
// breaks.
bool WriteWhereFile(const std::string& path, const std::string& condition);
bool ReadWhereFile(const std::string& path, std::string& condition);

// The operator's Set clause: "Set" and column=expression items over the
// customer columns but the keys and dates of the chain. False gives the
// word that is refused.
bool CheckSetClause(const std::string& text, std::string& refused);
// Applies the clause to the unarchived version of each customer, all in one
// transaction; a refused clause shows "SQL语句不合适！" with the word and
// runs nothing. True when committed.
bool ApplySetClause(CVyDatabase* db, const std::string& text, const std::vector<std::string>& customers);

// The customer numbers and versions that CUserInfoRec::FindCustomers
// finds, in its order, read without the rest of the rows (the register
// lists these alone).
int FindCustomerVersions(int kind, const std::string& value, int state, std::vector<std::string>& hos,
                         std::vector<int>& versions);
// A kind-13 search condition the search accepts (one term of a condition).
bool IsAcceptableSearchCondition(const std::string& condition);
// The tariff-class value of the search dialog with a picked code added:
// unchanged when the code is listed, else ";" (unless empty or already
// ending in ";") and the code.
std::string AddTariffClass(const std::string& value, const std::string& code);
// The operation-log column texts of one entry: date, kind(version), operator.
std::vector<std::string> LogEntryTexts(int kind, int version, const std::string& date, const std::string& opno);
