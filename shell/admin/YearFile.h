// The unit's details of a year file (its SYSTAB row) and the year-end
// carry-over of the modules' table groups from the nearest earlier year file
// of the same account set.
#pragma once
#include <string>
#include <vector>

#include "common/VyDatabase.h"
#include "shell/VyDataType.h"

class CVySession;

// The four details the year information dialog edits.
struct VyUnitInfo {
  std::string unitName;        // NA
  std::string supervisor;      // KJ
  std::string identCode;       // AN
  std::string representative;  // T1
};

VyUnitInfo GetUnitInfo(const CVySession& session);
// OK may be pressed: something differs from the session's values and
// neither the unit name nor the supervisor is empty.
bool CanSaveUnitInfo(const VyUnitInfo& info, const CVySession& session);
// Writes the details into SYSTAB and keeps them in the session (also when
// the statement was refused, which has been shown).
void SaveUnitInfo(const VyUnitInfo& info, CVySession& session);

// One table group offered for carry-over.
struct VyCarryGroup {
  int id = 0;  // module index * 1000 + the module's group id
  std::string name;
  std::string tables;  // separated by blanks
  bool empty = true;   // every table of the group is empty in the current year
};

class CCarryOver {
 public:
  // target: the signed-in year database.
  explicit CCarryOver(CVyDatabase* target) : m_pTarget(target) {}

  // The nearest earlier year file of the same account set within ten years
  // ("dld00012026" -> "dld00012025" ... "dld00012016"); false when none
  // exists on the server.
  bool FindSourceYear(std::string& name);
  // FindSourceYear, then opens the source connection; false, after the
  // message, when there is no earlier year file. A source that cannot be
  // opened leaves the group list empty.
  bool Open();
  // The groups of every registered module in registration order; a shared
  // group (id 100 or more) is listed once, for the first module offering it.
  void FillGroups();
  // Carries the groups at the given positions of m_groups, then lists the
  // groups again.
  void Run(const std::vector<int>& positions, const VyStatusText& status);

  static bool TablesAreEmpty(CVyDatabase* db, const std::string& tables);

  CVyDatabase* m_pTarget;
  CVyDatabase m_source;
  std::string m_sSourceName;
  std::vector<VyCarryGroup> m_groups;
};
