// What the report tree does without a window: the keys of its items, which
// command applies, the catalogue rows of one level, the generated month,
// quarter and unit sub tables, and the checks of a pasted copy.
#pragma once
#include <string>
#include <vector>

#include "report/sheet/BbInfoRec.h"

namespace vy::sql {
class Connection;
}

// The report tree's own commands.
namespace vybbcmd {
inline constexpr int ID_MONTH_SUBS = 33355;
inline constexpr int ID_QUARTER_SUBS = 33356;
inline constexpr int ID_UNIT_SUBS = 33357;
inline constexpr int ID_GROUPS = 43345;
inline constexpr int ID_GROUP_FORMATS = 43346;
inline constexpr int ID_OPEN_BY_GROUP = 43347;
inline constexpr int ID_OPEN_FILES = 43350;
inline constexpr int ID_PASTE_STRUCTURE = 43351;
inline constexpr int ID_EXPORT = 43352;
inline constexpr int ID_LOAD = 43353;
inline constexpr int ID_REFRESH = 43112;
inline constexpr int ID_RENAME_MODULE = 43122;
inline constexpr int kClipboardFormat = 531;
}  // namespace vybbcmd

inline constexpr const char* kReportTreeRoot = "我的报表";

// Report number from the first entry (-1 and "" for none), the sub-table
// number from the others joined by backslashes.
void JoinReportKey(const std::vector<std::string>& path, int* nNo, std::string* subNo);
// The inverse (nothing for a negative number).
void SplitReportKey(std::vector<std::string>& path, int nNo, const std::string& subNo);
// "7" or "7\3\12".
std::string MakeReportKey(int nNo, const std::string& subNo);

// "(%d)%s" and "(%s)%s".
std::string ReportItemText(int nNo, const std::string& name);
std::string SubItemText(const std::string& lastLevel, const std::string& name);
// The text between an item text's first character and the first ")"
// behind it; false when there is none.
bool ItemKeyPart(const std::string& text, std::string* part);

// What the enabling rule needs to know.
struct VyReportTreeState {
  int path = -1;             // -1 nothing, 0 the root, n levels
  bool administrator = false;  // operator "101"
  bool hasUnitTable = false;   // a user table PM
  bool clipboard = false;      // the tree's format on the clipboard
  bool permission[4] = {};     // "0301" to "0304": groups, formats, export, load
};
bool ReportTreeAllows(int command, const VyReportTreeState& s);
// The state for the selected path on db, the session's operator and rights.
VyReportTreeState ReportTreeStateFor(int path, bool clipboard, vy::sql::Connection* db);

// The direct children of a report (parent "") or sub table, ordered by the
// number of their last level.
std::vector<CBbInfoRec> ReportTreeChildren(int nNo, const std::string& parentSub, vy::sql::Connection* db);

// Month (kind 0: 1 to 12, named "月"), quarter (1: 1 to 4, "季") or unit
// (2: one per CKDW row) sub tables below (nNo, parentSub). False after
// saying why; all or nothing.
bool GenerateSubTables(int kind, int nNo, const std::string& parentSub, vy::sql::Connection* db);

// The copied key of a clipboard entry list: every entry a plain positive
// number (the report number may be 0). False otherwise.
bool ParseCopiedKey(const std::vector<std::string>& entries, int* nNo, std::string* subNo);
// Whether name may serve as the source of a paste: a year file name of the
// server (prefix, four-digit account set, four-digit year) that exists.
bool IsPasteSourceYearFile(const std::string& name, const std::string& prefix, vy::sql::Connection* db);
