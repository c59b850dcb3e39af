// What the three business modules register and answer: their document
// kinds with the form entries of each, their operations, the function
// codes of the 设置 commands and code tables, the business columns that
// hold operator numbers, the 设置 commands themselves, and a statement run
// once per card book.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"

// The documents of a kind; their classes come with the subsystems that
// own them.
enum class DlDocument {
  ParamEditor,   // a modal editor run from the opening query
  Network,       // supply network
  CustomerInfo, CustomerBook,
  ReadingSheet, ReadingCard, ChargeSheet,
  ChargeDetail, ChargeSum, LineLoss,
  Collection, CollectionDetail, Arrears, Prepayment, PrepaymentLedger, CollectionSum,
};

struct DlFormSpec {
  int nForm;
  const char* code;
  const char* name;
  const char* description;  // null: the name
  int icon;
};

struct DlKindSpec {
  int kind;
  DlDocument document;
  bool extendable;
  std::vector<DlFormSpec> forms;
};

struct DlModuleSpec {
  int index;           // 9, 10, 11
  const char* label;   // the tab label
  int resource;        // 316, 317, 318
  std::vector<DlKindSpec> kinds;
};

// The three modules in registration order.
const std::vector<DlModuleSpec>& DlModuleSpecs();
const DlModuleSpec* FindDlModuleSpec(int moduleIndex);

// Two-digit operation codes and titles of the module, appended in order.
void GetDlOperations(int moduleIndex, std::vector<std::string>& codes, std::vector<std::string>& titles);
// Four-digit codes of the 设置 commands and code tables (all three modules).
void GetDlFunctionCodes(std::vector<std::string>& codes, std::vector<std::string>& titles);
// The (table, column) pairs holding operator numbers, for the key "OPR".
void GetDlOperatorColumns(const std::string& key, std::vector<std::string>& tables,
                          std::vector<std::string>& columns);

// --- The 设置 commands ----------------------------------------------------

struct DlSetupCommand {
  int id;
  const char* text;
  const char* code;  // the function code that grants it
};
// The fourteen commands in menu order.
const std::vector<DlSetupCommand>& DlSetupCommands();
const DlSetupCommand* FindDlSetupCommand(int id);
// A command's action; the commands whose dialogs come with other parts of
// the system install theirs. Without one the command stays greyed.
void SetDlSetupAction(int id, std::function<void()> action);
const std::function<void()>* GetDlSetupAction(int id);
// Enabled: an action is installed, the operator holds the code and no
// document window is open.
bool IsDlSetupCommandEnabled(int id);
// Runs the command when it is enabled (the rule is tested again: an
// accelerator can reach a greyed command); false when it is not.
bool RunDlSetupCommand(int id);

// What the action of command 44312 (the version list of the dated sheets)
// is asked: the class and the month of the sheet its caller shows, set by
// the caller before it runs the action; on OK the action sets chosen and
// the month of the chosen sheet.
struct DlSheetChoice {
  int cl = 0;
  std::string month;
  bool chosen = false;
};
DlSheetChoice& DlSheetChoiceRequest();

// "BankData" + the month as two digits + ".txt".
std::string BankDataFileName(int month);
// Runs the export dialog with the default file name of this month, and
// gives the process back its current directory afterwards.
void RunBankExport(const std::function<void(const std::string& defaultName)>& dialog);

// --- Editors of the parameter entries ------------------------------------

// Whether (kind, nForm) is an entry that runs a modal editor in place of a
// document: 180/0, 190/0 to 4, 207/0.
bool IsDlEditorEntry(int kind, int form);
// The editor of such an entry; the subsystems that own the editors install
// them. Without one the entry says that it is not there yet.
void SetDlEditor(int kind, int form, std::function<void()> editor);
const std::function<void()>* GetDlEditor(int kind, int form);
// What an entry whose document or editor is not there yet shows.
void ShowDlEntryPending(const std::string& name);

// --- Per card book ----------------------------------------------------------

// What a long operation shows while it runs (the window side installs its
// busy window); the object lives as long as the returned handle.
void SetDlBusyMaker(std::function<std::shared_ptr<void>()> maker);
std::shared_ptr<void> ShowDlBusy();

// Runs the UPDATE or DELETE statement once per card book (all of KBook
// when books is null), restricted to the customers of the book (KO
// beginning with its number), in the caller's transaction. Stops at the
// first refused statement (shown) with false; true also for no book.
bool ExecSqlPerCardBook(const std::string& sql, vy::sql::Connection* db,
                        const std::vector<std::string>* books = nullptr);
// The condition appended for one book: " Where " or " And " (the statement
// already holds "Where") + "KO Like '<book>%'".
std::string CardBookCondition(const std::string& sql, const std::string& book);
