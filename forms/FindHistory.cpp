/*
 * Stores the find dialog's recent texts and its whole-cell choice through CVyCsTab and plain SQL
 * on the same table. LoadHistory supplies the list, which AddToHistory then takes back to tell
 * whether a text is new.
 */
#include "forms/FindHistory.h"

#include <cstdlib>

#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"

namespace vyfind {

std::vector<std::string> LoadHistory(CVyDatabase* db, int cs) {
  std::vector<std::string> texts;
  if (!db) return texts;
  std::vector<CVyCsTab> rows;
  CVyCsTab(db).SelectGroup(cs, rows);
  for (const CVyCsTab& r : rows) texts.push_back(r.CsVal);
  return texts;
}

bool AddToHistory(CVyDatabase* db, int cs, const std::string& text, const std::vector<std::string>& listed) {
  const std::string key = vy::GbkLower(text);
  for (const std::string& t : listed)
    if (vy::GbkLower(t) == key) return true;
  if (!db) return false;
  const bool own = !db->InTransaction();
  if (own && !db->BeginTrans()) return false;
  CVyCsTab row(db);
  row.SetRow(cs, 0, "", text);
  // Ageing comes first to free number 0 for the new row; a text at 50 becomes 51 and is deleted by
  // the second statement.
  const bool ok = db->ExecSQL(vy::Format("Update SysCsTab Set CsN=CsN+1 Where Cs=%d", cs)) &&
                  db->ExecSQL(vy::Format("Delete From SysCsTab Where Cs=%d And CsN>50", cs)) &&
                  CVyCsTab(db).Insert(row);
  if (!own) return ok;
  if (ok && db->CommitTrans()) return true;
  db->Rollback();
  return false;
}

bool LoadWholeMatch(CVyDatabase* db) {
  // Text that does not read as the number 1, empty text included, counts as off.
  return db && std::atoi(CVyCsTab(db).GetValue(VyCs::kFindWholeMatch, 0).c_str()) == 1;
}

bool SaveWholeMatch(CVyDatabase* db, bool whole) {
  if (!db) return false;
  CVyCsTab row(db);
  row.SetRow(VyCs::kFindWholeMatch, 0, "", whole ? "1" : "0");
  return CVyCsTab(db).Replace(row);
}

}  // namespace vyfind
