// 欠费用户明细表 (kind 204: everything unsettled up to a month) and
// 月份欠费用户明细表 (kind 206: one charge month): what the arrears reports
// decide without windows: the form, the five query parameters, the checks
// of the query dialog, the rows, the notes and the totals row.
#pragma once
#include <string>
#include <vector>

#include "forms/VyDocData.h"

// The five parameters: the books one after the other, the all-amounts
// flag, the band limits as typed and the six-digit month.
struct DfsqNotQuery {
  std::vector<std::string> books;
  int all = 0;
  std::string lower, upper;
  std::string month;
};
// Reads the array, resetting it to the defaults when it has another size.
DfsqNotQuery ReadDfsqNotQuery(std::vector<std::string>& params, int year);
void StoreDfsqNotQuery(const DfsqNotQuery& q, std::vector<std::string>& params);
// The codes of entry 0 cut at the card-book code length (a shorter rest is
// dropped).
std::vector<std::string> SplitBookCodes(const std::string& joined);

void DefineDfsqNotForm(CVyFormDef& def, int kind);
void DefineDfsqNotColumns(CVyFormDef& def, int kind);
int DfsqNotColumnVisibility(const CVyFormDef& def, int column);
void DefineDfsqNotNotes(CVyFormDef& def, int kind);
// "&M.截止月：" or "&M.电费月：".
std::string DfsqNotMonthLabel(int kind);

// The checks of the dialog after the card-book check. focus: 0 the office
// combo, 1 the month combo, 2 the lower edit.
struct DfsqNotCheck {
  bool ok = false;
  std::string message;
  int focus = -1;
  std::string month;  // six digits when accepted
};
// monthIndex: the chosen item of "01" to "12", -1 none.
DfsqNotCheck CheckDfsqNotConditions(const std::string& office, int monthIndex, bool all, const std::string& lower,
                                    const std::string& upper, int year);

// The notes of the rows: "卡本：..." and the band, empty without a band.
std::string DfsqNotBookNote(const std::vector<std::string>& books);
std::string DfsqNotBandNote(bool all, const std::string& lower, const std::string& upper);
// "%s年 %s月" of a six-digit month.
std::string DfsqNotMonthNote(const std::string& month);

// Builds the rows of the customers in arrears; the notes are set also when
// the query fails.
void BuildDfsqNotRows(CVyDocData& doc, int kind, const DfsqNotQuery& q, std::string& bookNote,
                      std::string& bandNote);

// The totals row over rows first..last-1: the customers listed (rows with a
// customer number) and the sum of the amounts.
struct DfsqNotTotals {
  int customers = 0;
  double amount = 0;
  int namePos = -1, amountPos = -1;  // where the count and the sum go
};
DfsqNotTotals ComputeDfsqNotTotals(const CVyDocData& doc, int first, int last);
std::string DfsqNotCountText(int customers);
