/*
 * Keeps the check topics as one group of SysCsTab rows and evaluates their formulas. A run first
 * calls PrepareCheckEvaluator, then hands the same evaluator with each formula to
 * CheckFormulaStatus, which turns the result into a status. After the list is refilled,
 * CarryCheckStatuses brings the statuses over by topic number, since they are not stored in the
 * rows.
 */
#include "shell/formulas/RelCheck.h"

#include <cmath>

#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "res/CommandIds.h"
#include "shell/formulas/CaculateChild.h"
#include "shell/formulas/VyVarTable.h"

void EnsureSystemVariables(vy::sql::Connection* db) {
  // One row of owner 0 is enough to stop here. Save replaces the owner's rows, so going on would
  // overwrite edited system variables with the defaults.
  if (GetSqlInt(db, "Select Count(*) From VyVar Where nSoft=0") >= 1) return;
  CVyVarTable t;
  t.SetDefaults();
  t.Save("", db);
}

std::vector<VyCheckTopic> LoadCheckTopics(vy::sql::Connection* db) {
  std::vector<CVyCsTab> rows;
  CVyCsTab().SelectGroup(VyCs::kCheckTopics, rows, nullptr, db);
  std::vector<VyCheckTopic> topics;
  for (const auto& r : rows) topics.push_back({r.CsN, r.CsNa, r.CsVal});
  return topics;
}

// Gaps are not filled: topics 1, 2 and 7 give 8.
int NextCheckTopicNumber(vy::sql::Connection* db) {
  return GetCountedInt(db, vy::Format("max(CsN) From SysCsTab Where Cs=%d", VyCs::kCheckTopics)) + 1;
}

bool LoadCheckTopic(vy::sql::Connection* db, int number, VyCheckTopic* topic) {
  CVyCsTab row;
  if (CVyCsTab(db).Select(VyCs::kCheckTopics, number, row, nullptr, db) != 1) return false;
  if (topic) *topic = {row.CsN, row.CsNa, row.CsVal};
  return true;
}

bool CheckTopicExists(vy::sql::Connection* db, int number) { return LoadCheckTopic(db, number, nullptr); }

std::string SaveCheckTopic(vy::sql::Connection* db, bool add, int oldNumber, const VyCheckTopic& topic) {
  // Topic 3 saved again as 3 skips the lookup, which would find its own row; renumbered to 5 it is
  // refused while a 5 exists.
  if ((add || topic.number != oldNumber) && CheckTopicExists(db, topic.number)) return "此序号的主题已存在！";
  CVyCsTab tab(db);
  // Deletes by the old number, as the new row may carry another one.
  if (!add) tab.Delete(VyCs::kCheckTopics, oldNumber, nullptr, db);
  CVyCsTab row;
  row.SetRow(VyCs::kCheckTopics, topic.number, topic.topic, topic.formula);
  tab.Insert(row, nullptr, db);
  return std::string();
}

bool DeleteCheckTopic(vy::sql::Connection* db, int number) {
  return CVyCsTab(db).Delete(VyCs::kCheckTopics, number, nullptr, db);
}

std::string MakeCheckClipboardText(const std::vector<VyCheckTopic>& topics) {
  std::string text;
  for (const auto& t : topics) text += t.topic + "\n" + t.formula + "\n";
  return text;
}

std::vector<int> PasteCheckTopics(vy::sql::Connection* db, const std::string& text) {
  std::vector<int> numbers;
  int next = NextCheckTopicNumber(db);
  CVyCsTab tab(db);
  size_t pos = 0;  // read by position, in time proportional to the text
  // pos never passes text.size(), so the unsigned subtraction cannot wrap. In "A\n1\nB" the pair
  // A, 1 is stored and the single character left ends the loop. A formula without a closing line
  // feed takes the rest of the text.
  for (size_t lf; text.size() - pos > 1 && (lf = text.find('\n', pos)) != std::string::npos;) {
    const std::string topic = text.substr(pos, lf - pos);
    pos = lf + 1;
    lf = text.find('\n', pos);
    const std::string formula = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
    pos = lf == std::string::npos ? text.size() : lf + 1;
    CVyCsTab row;
    row.SetRow(VyCs::kCheckTopics, next, topic, formula);
    tab.Insert(row, nullptr, db);
    numbers.push_back(next++);
  }
  return numbers;
}

void PrepareCheckEvaluator(CCaculateChild& eval, vy::sql::Connection* db, int year, int month) {
  eval.m_defSheet.m_nYear = year;
  eval.m_defSheet.m_nMonth = month;
  eval.m_defSheet.m_nDay = 1;
  // Also resets owner and number to 0, which makes Load read the system variables. Load appends,
  // so a reused evaluator would otherwise hold them twice.
  eval.m_vars.RemoveAll();
  eval.m_vars.Load("", db);
  eval.m_bPreprocess = true;
  eval.m_bFilterCase = false;
  // Comes after Load because Prepare may need the variable "#d" for the default sheet.
  eval.Prepare();
}

int CheckFormulaStatus(CCaculateChild& eval, const std::string& formula) {
  double v = 0;
  if (!eval.CalcDouble(&v, formula)) return kCheckFailed;
  // The tolerance absorbs rounding: 0.05 counts as broken, while 1 and -1 both hold.
  return std::fabs(v) < 0.1 ? kCheckBroken : kCheckHolds;
}

std::vector<int> CarryCheckStatuses(const std::vector<int>& oldNumbers, const std::vector<int>& oldStatuses,
                                    const std::vector<int>& newNumbers) {
  std::vector<int> out;
  for (int n : newNumbers) {
    int status = kCheckNotTested;
    // The shorter list sets the bound. Old numbers 1, 2 with statuses 3, 2 and new numbers 2, 5
    // give 2, 0.
    for (size_t i = 0; i < oldNumbers.size() && i < oldStatuses.size(); ++i)
      if (oldNumbers[i] == n) {
        status = oldStatuses[i];
        break;
      }
    out.push_back(status);
  }
  return out;
}

bool CheckListCommandAllowed(int command, int selectedCount, bool mayRun, bool mayEdit) {
  switch (command) {
    case ID_ITEM_ADD: return mayEdit;
    case ID_ITEM_OPEN: return mayRun;
    case ID_ITEM_MODIFY:
    case ID_ITEM_DELETE: return selectedCount == 1 && mayEdit;
    case ID_EDIT_CUT: return false;
    case ID_EDIT_PASTE: return mayEdit;  // pasting stores topics
    default: return true;
  }
}
