// The histories of the find dialog in the year database's SysCsTab: one
// row per text, CsN its age (0 the newest, at most 50), and the whole-cell
// choice.
#pragma once
#include <string>
#include <vector>

class CVyDatabase;

namespace vyfind {

// The texts of a history, newest first.
std::vector<std::string> LoadHistory(CVyDatabase* db, int cs);
// Puts the text in front unless the listed texts already hold it (letter
// case aside); the ages move up and texts older than 50 go, in one
// transaction. False when a statement was refused (nothing changed then).
bool AddToHistory(CVyDatabase* db, int cs, const std::string& text, const std::vector<std::string>& listed);
bool LoadWholeMatch(CVyDatabase* db);
bool SaveWholeMatch(CVyDatabase* db, bool whole);

}  // namespace vyfind
