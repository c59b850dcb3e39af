/*
 * Keeps the unit's details in step between the session and Systab, and moves table groups from an
 * earlier year database into the signed-in one. A carry-over begins with Open, which looks for the
 * source database, opens it as m_source and fills m_groups. Run takes positions in that list,
 * turns them into group ids and has the owning module carry each group forward. It then builds the
 * list again, so the empty marks follow what was written.
 */
#include "shell/admin/YearFile.h"

#include "common/SqlQuote.h"
#include "common/TextUtil.h"
#include "controls/VyEndRequest.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"

VyUnitInfo GetUnitInfo(const CVySession& s) { return {s.m_sUnitName, s.m_sSupervisor, s.m_sIdentCode, s.m_sRepresentative}; }

bool CanSaveUnitInfo(const VyUnitInfo& info, const CVySession& s) {
  const bool changed = info.identCode != s.m_sIdentCode || info.unitName != s.m_sUnitName ||
                       info.supervisor != s.m_sSupervisor || info.representative != s.m_sRepresentative;
  return changed && !info.unitName.empty() && !info.supervisor.empty();
}

void SaveUnitInfo(const VyUnitInfo& info, CVySession& s) {
  s.GetDb()->ExecSQL(vy::Format("Update Systab Set NA='%s',AN='%s',KJ='%s',T1='%s'", SqlQuote(info.unitName).c_str(),
                                SqlQuote(info.identCode).c_str(), SqlQuote(info.supervisor).c_str(),
                                SqlQuote(info.representative).c_str()));
  s.m_sUnitName = info.unitName;
  s.m_sSupervisor = info.supervisor;
  s.m_sRepresentative = info.representative;
  s.m_sIdentCode = info.identCode;
}

bool CCarryOver::FindSourceYear(std::string& name) {
  std::string code = m_pTarget ? m_pTarget->GetDatabaseName() : std::string();
  for (int i = 0; i < 10; ++i) {
    // Each pass steps the code once more, so the first hit is the nearest year. name stays
    // untouched when ten steps find nothing or the code cannot be stepped.
    if (!StepCode(&code, false)) return false;
    if (DatabaseExists(m_pTarget, code) > 0) {
      name = code;
      return true;
    }
  }
  return false;
}

bool CCarryOver::Open() {
  if (!FindSourceYear(m_sSourceName)) {
    vy::ui::Stop("无最近十年内的年度数据文件，无法结转!");
    return false;
  }
  OpenDatabase(m_sSourceName, m_source);
  FillGroups();
  return true;
}

void CCarryOver::FillGroups() {
  m_groups.clear();
  CVyApp* app = GetApp();
  if (!app || !m_source.IsOpen()) return;
  std::string shared;
  for (int p = 0; p < app->GetModuleCount(); ++p) {
    CVyDataType* module = app->GetModuleAt(p);
    std::vector<int> ids;
    std::vector<std::string> names, tables;
    module->GetTableGroups(ids, names, tables);
    // Padded to the length of ids, so a module that returns fewer names or table lists gets empty
    // strings instead of an index out of range.
    names.resize(ids.size());
    tables.resize(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] >= 100) {
        // Shared groups are told apart by their last two digits: 105 and 205 both give " 5 " and
        // count as one. The blanks keep 5 from being found inside " 15 ".
        const std::string key = vy::Format(" %d ", ids[i] % 100);
        if (shared.find(key) != std::string::npos) continue;
        shared += key;
      }
      // Module index 3 and group id 105 give 3105, which Run splits again into module 3, kind 1
      // and group 5. This needs group ids below 1000.
      m_groups.push_back({module->m_nModuleIndex * 1000 + ids[i], names[i], tables[i], true});
    }
  }
  for (VyCarryGroup& g : m_groups) g.empty = TablesAreEmpty(m_pTarget, g.tables);
}

bool CCarryOver::TablesAreEmpty(CVyDatabase* db, const std::string& tables) {
  size_t at = 0;
  while (at < tables.size()) {
    size_t start = tables.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    size_t end = tables.find(' ', start);
    const std::string name = tables.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (GetSqlInt(db, "Select Count(*) From " + name) > 0) return false;
    at = end == std::string::npos ? tables.size() : end;
  }
  return true;
}

void CCarryOver::Run(const std::vector<int>& positions, const VyStatusText& status) {
  std::vector<int> stored;
  // Positions outside the list are dropped. The ids are copied out first, so the loop below no
  // longer depends on m_groups.
  for (int p : positions)
    if (p >= 0 && p < static_cast<int>(m_groups.size())) stored.push_back(m_groups[p].id);
  for (int id : stored) {
    // Between two groups is a safe point: the program may be ending.
    if (vy::IsEndRequested()) break;
    if (CVyDataType* module = GetModule(id / 1000))
      module->CarryForward(id / 100 % 10, vy::Format("%d", id % 100), &m_source, m_pTarget, status);
  }
  // Reached after an early end too, since the groups already carried have changed the target.
  if (m_pTarget) m_pTarget->RefreshStatistics();
  FillGroups();
}
