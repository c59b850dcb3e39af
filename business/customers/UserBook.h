// 用户明细表 without windows: its remembered search, its default form, and
// the rows of the customer versions valid in a month as the 25 column texts.
#pragma once
#include <string>
#include <vector>

#include "business/model/DlCodes.h"
#include "business/model/UserInfoRec.h"

class CVyFormDef;

// The five query parameters: kind, text, state, month, condition; all five
// defaulted (month: January of the data year) when the array holds another
// number.
struct UserBookQuery {
  int kind = 0;
  std::string text;
  int state = 0;
  std::string month;
  std::string condition;
};
UserBookQuery ReadUserBookQuery(std::vector<std::string>& params, int dataYear);
// The condition is kept as the customer search remembers it (200 bytes, no
// split character, ' as ").
void StoreUserBookQuery(const UserBookQuery& q, std::vector<std::string>& params);

inline constexpr int kUserBookColumns = 25;
void DefineUserBookForm(CVyFormDef& def);
void DefineUserBookColumns(CVyFormDef& def);
// The name (code 4) is always shown; the others keep what is stored.
int UserBookColumnVisibility(const CVyFormDef& def, int column);
void DefineUserBookNotes(CVyFormDef& def);

// The lists the column texts look up, loaded once per list.
struct UserBookLists {
  std::vector<CGlBankRec> banks;
  std::vector<CUserClassRec> trades;
  std::vector<CElPriceClRec> classes;
  std::string sheetMonth;  // the network sheet valid in the month, empty for none
  void Load(const std::string& month);
};
// The texts of columns 1 to 25 (index code - 1) of one version.
std::vector<std::string> UserBookRowTexts(const CUserInfoRec& rec, const UserBookLists& lists);
// The versions listed for the month: those the month search finds, one per
// customer (an unaudited version gives way to the customer's version valid
// in the month), in card-book-number order.
int FindUserBookVersions(const std::string& month, int kind, const std::string& text, int state,
                         std::vector<CUserInfoRec>& out);
// "共 %d 户".
std::string UserBookCountText(int count);
// "%s年%s月" of a month; empty for an empty month.
std::string UserBookMonthText(const std::string& month);
