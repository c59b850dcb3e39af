// Reading another customer's stored record of a month. The statements
// compare MT+'' so that the planner keeps to the customer index: the month
// index would walk every record of the month for each look-up.
#pragma once
#include <string>

class CDlDfRec;

// The row of ho and mt into rec; false when there is none.
bool LoadStoredRow(const std::string& ho, const std::string& mt, CDlDfRec& rec);
// The condition "HO='..' And MT+''='..'".
std::string StoredRowWhere(const std::string& ho, const std::string& mt);
// The same condition as a form of ValuesWrite ("HO=? And MT+''=?"), its
// values ho and mt in that order.
inline constexpr const char* kStoredRowWhereForm = "HO=? And MT+''=?";
