// Month-dated sheets: the supply network and the five parameter tables of
// the charge computation exist in versions, each named by its class and
// start month in DirSheet; the rows of the dated table carry that month.
// A sheet is valid from its month until the next sheet of its class.
#pragma once
#include <string>
#include <vector>

// Classes: 0 Elnet, 1 LLiPercent, 2 ElPrice, 3 Bh1, 4 Bh2, 5 DnbDl.
const char* DirSheetTable(int cl);

class CDirSheetRec {
 public:
  std::string T;     // start month, six digits
  std::string OPNO;  // operator who made or last moved the sheet

  bool IsEqual(const CDirSheetRec& o) const { return T == o.T && OPNO == o.OPNO; }

  bool Load(int cl, const std::string& t);
  // Appends the sheets of the class in month order; the list's count.
  static int LoadList(int cl, std::vector<CDirSheetRec>& list);
  // "T OPNO" per sheet of the class.
  static int FillComboBox(int cl, std::vector<std::string>& items);
  bool LoadLatest(int cl);
  // The sheet valid in the month (the latest with an empty month).
  bool FindForMonth(int cl, const std::string& month);

  // Only at the end of the class's sequence, in the data year; the
  // questions are asked before the year file is written.
  bool Add(int cl);
  void AddForCurrentYear(int cl);
  // Moves the sheet that starts in old to this record's month, its rows
  // with it, in one transaction.
  bool Modify(int cl, const std::string& old);
  // Deletes the sheet and its rows in one transaction.
  static bool Delete(int cl, const std::string& t);
};
