// What the backup and restore dialog decides without windows: the name of
// the copy, the remembered folder, the backup files of a folder and the tip
// texts.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vy::localdb {
class Database;
}
class CVyMDBBak;

// unit + calendar year + MMDD + "_" + data year + "_" + prefix + ".bak"
// ("城南供电所20261220_2026_dld.bak"). Path separators and ".." in the unit
// name are replaced, so the name stays inside the chosen folder.
std::string MakeBackupFileName(const std::string& unitName, int calYear, int month, int day, int dataYear,
                               const std::string& prefix);
// The same for today's local date.
std::string MakeBackupFileName(const std::string& unitName, int dataYear, const std::string& prefix);

// The folder of backup copies kept in the local settings file (Cs=9006,
// CsN=1), "A:\" when none is kept; with a separator at its end.
std::string LoadBackupFolder(vy::localdb::Database* local);
void SaveBackupFolder(vy::localdb::Database* local, const std::string& folder);
std::string WithSeparator(const std::string& folder);

// Appends every readable regular file below folder (sub-folders included)
// whose extension is BAK and whose name without it is at least three
// characters long and ends with the prefix, the case of neither mattering.
// Each folder and file is visited once, whatever links lead to it, and a
// link is followed only where it stays inside folder. stop is asked before
// each entry; false when it stopped the search (files then holds what was
// found so far).
bool FindBackupFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& files,
                     const std::function<bool()>& stop = {});

// A file's size in whole kilobytes with thousands separators.
std::string FileSizeKb(const std::string& path);

// The tips of the dialog's steps.
std::string BackupStartTip();
std::string RestoreStartTip();
std::string ExportedTip(const std::string& exportPath);
std::string CopiedTip();
std::string BackupDetailsTip(const std::string& path, const CVyMDBBak& header);
