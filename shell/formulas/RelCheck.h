// Data relation checks: numbered formulas (SysCsTab rows of code 9005) that
// give a value other than 0 while a relation of the year file's data holds.
// The topics, their clipboard text, the rights that guard them and the run
// of a check; the dialog is wx/RelCheckDlg.
#pragma once
#include <string>
#include <vector>

namespace vy::sql {
class Connection;
}
class CCaculateChild;

// The outcome of a topic's last check, also the image of its list item.
enum VyCheckStatus { kCheckNotTested = 0, kCheckFailed = 1, kCheckBroken = 2, kCheckHolds = 3 };

// The rights: 0003 runs the checks, 0004 maintains topics and variables.
inline constexpr const char* kCheckRunRight = "0003";
inline constexpr const char* kCheckEditRight = "0004";

struct VyCheckTopic {
  int number = 0;
  std::string topic;
  std::string formula;
};

// Creates the system variables (owner 0, number 0) when VYVAR has none.
void EnsureSystemVariables(vy::sql::Connection* db);
// The topics in ascending order of their numbers.
std::vector<VyCheckTopic> LoadCheckTopics(vy::sql::Connection* db);
// The highest topic number plus one (1 when there are none).
int NextCheckTopicNumber(vy::sql::Connection* db);
// Whether a topic of that number exists.
bool CheckTopicExists(vy::sql::Connection* db, int number);
// Reads one topic; false when there is none.
bool LoadCheckTopic(vy::sql::Connection* db, int number, VyCheckTopic* topic);
// Stores a topic from its dialog. When adding, or when the number changed,
// a topic of the new number must not exist ("此序号的主题已存在！" is
// returned, nothing stored); when modifying, the old row goes first.
// Returns the empty text when stored.
std::string SaveCheckTopic(vy::sql::Connection* db, bool add, int oldNumber, const VyCheckTopic& topic);
bool DeleteCheckTopic(vy::sql::Connection* db, int number);

// Clipboard text (format 537): topic and formula, each ended by a line feed.
inline constexpr int kCheckClipboardFormat = 537;
std::string MakeCheckClipboardText(const std::vector<VyCheckTopic>& topics);
// Inserts the topics of such a text behind the highest number; the numbers
// given, in order.
std::vector<int> PasteCheckTopics(vy::sql::Connection* db, const std::string& text);

// Sets up an evaluator for a check run: the default sheet's context date
// (year, month, day 1), the system variables, preprocessing; then Prepare
// (its answer does not stop the check).
void PrepareCheckEvaluator(CCaculateChild& eval, vy::sql::Connection* db, int year, int month);
// The status a formula gives on a prepared evaluator.
int CheckFormulaStatus(CCaculateChild& eval, const std::string& formula);

// The statuses after a refill: each new item keeps the status its number
// had, 0 for a number not seen before.
std::vector<int> CarryCheckStatuses(const std::vector<int>& oldNumbers, const std::vector<int>& oldStatuses,
                                    const std::vector<int>& newNumbers);

// Whether a command of the topic list is allowed (add, open as 检测,
// modify, delete, cut, paste ...), given the selection and the operator's
// rights.
bool CheckListCommandAllowed(int command, int selectedCount, bool mayRun, bool mayEdit);
