// Report file groups (SheetTab) and their formats (FMT1 format groups,
// FMT2 keywords, FMT3 values) without windows: reading, the checked and
// transactional changes, and the expansion of a path format into paths.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace vy::sql {
class Connection;
}

struct VyFileGroup {
  int n1 = 0;  // group number
  int n2 = 0;  // format group
  std::string name;
  std::string path;       // path format
  std::string formatName;  // FMT1.Na (the list of dialog 842 only)
};

// Dialog 842's rows: the groups whose format group exists, by number.
std::vector<VyFileGroup> LoadFileGroups(vy::sql::Connection* db);
// Dialog 841's groups: every row of SheetTab by number.
std::vector<VyFileGroup> LoadGroupsForOpen(vy::sql::Connection* db);

// A path format's characters: no * ? " ' | ("/" separates folders here).
bool IsValidPathFormat(const std::string& path);
// Stores g (add, or change of the group numbered oldN1); false after the
// message, *focus the control at fault (1045 number, 1046 name, 1047 path).
bool SaveFileGroup(bool add, int oldN1, VyFileGroup g, vy::sql::Connection* db, int* focus);
bool DeleteFileGroup(int n1, vy::sql::Connection* db);

// Every combination of the selected values: for each keyword whose key
// "<n>" occurs in the path format, each path so far is replaced by one per
// selected value, in order.
std::vector<std::string> ExpandGroupPaths(const std::string& pathFormat,
                                          const std::vector<std::pair<int, std::vector<std::string>>>& keywords);

// The entries of a level: 0 format groups, 1 keywords of f, 2 values of
// (f, k); number and name.
using VyFormatEntry = std::pair<int, std::string>;
std::vector<VyFormatEntry> LoadFormatLevel(int level, int f, int k, vy::sql::Connection* db);
// Adds or changes (the entry f / k / v of the level) an entry; a
// renumbering carries the keywords, values and file groups that hang on it
// in the same transaction. False after the message (*focus as above).
bool SaveFormatEntry(int level, bool add, int f, int k, int v, int number, const std::string& name,
                     vy::sql::Connection* db, int* focus);
// Deletes an entry with what hangs on it, in one transaction; a format
// group used by a file group is refused.
bool DeleteFormatEntry(int level, int f, int k, int v, vy::sql::Connection* db);
