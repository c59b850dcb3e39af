// The versions of a dated table (the supply network and the five parameter
// tables): which class shows which title, copies which rows and needs which
// right; which list command applies; the check of a typed start month; and
// starting, moving and deleting a version. A new version's DirSheet row, the
// split of the customers at a new network sheet and the copied rows are one
// transaction, so a failed copy leaves no version behind.
#pragma once
#include <string>

struct DlVersionClass {
  int cl;
  const char* title;
  const char* table;
  const char* insert;  // the copy's insert part
  const char* select;  // its select part: new month, source month
};
// Classes 0 to 5; null for another.
const DlVersionClass* FindDlVersionClass(int cl);
// The title followed by "目录".
std::string DlVersionCaption(int cl);
// Class 0 needs "0051"; classes 1 to 5 the operations "01" to "05" of the
// module 电量电费 (function codes 1001 to 1005).
bool DlVersionHasRight(int cl);
// The copy of the source version's rows into the new month (both quoted).
std::string DlVersionCopySql(int cl, const std::string& month, const std::string& source);

// What the list's rules look at.
struct DlVersionListState {
  int rows = 0;
  int selected = 0;           // number of selected rows
  bool lastSelected = false;  // the one selected row is the last row
  std::string selectedOpno;   // its 操作员
};
// Whether a list command applies. A new network sheet needs the customer
// split: 新增 of class 0 stays greyed while it is not installed.
bool DlVersionListAllows(int cl, int command, const DlVersionListState& s, bool hasRight);

// A typed start month: six digits, a month of the signed-in data year.
// False after "时间不合适！".
bool CheckDlVersionMonth(const std::string& month);

// Asks "真的要启用一个新对象吗?" and starts the version of the month made
// by opno as a copy of the latest one: DirSheet row (with its own checks
// and questions), split (class 0), copy, in one transaction. False (nothing
// written) on No, a refusal or a failed statement.
bool StartDlVersion(int cl, const std::string& month, const std::string& opno);
// Asks "真的要修改吗?" and moves the version of old to month; true when it
// moved. The same month does nothing and answers false.
bool MoveDlVersion(int cl, const std::string& old, const std::string& month, const std::string& opno);
// Asks "真的要删除此对象吗?" and deletes the version with its rows.
bool DeleteDlVersion(int cl, const std::string& month);
// Closing without OK: empty to cancel (the preset version still exists or
// the class has none left), else the month of the latest version, to be
// chosen so that the caller leaves the version that is gone.
std::string DlVersionOnClose(int cl, const std::string& preset);
