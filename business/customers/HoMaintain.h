// Customer-number maintenance: the range and the gaps of the customer
// numbers in use, and the renumbering of every customer consecutively from
// a first number, in every table that names a customer.
#pragma once
#include <string>
#include <vector>

#include "common/VyDatabase.h"

struct CustomerNumberInfo {
  std::string lowest, highest;
  int count = 0;  // distinct customer numbers
};

// False when there is no customer.
bool LoadCustomerNumberInfo(CVyDatabase* db, CustomerNumberInfo& info);
// The dialog's information text; "无用户" without info.
std::string CustomerNumberInfoText(const CustomerNumberInfo* info);

// The distinct customer numbers in order (ascending or descending); the
// number of blocks of 400 they make.
int GetCustomerNumberBlocks(bool ascending, std::vector<std::string>& numbers, CVyDatabase* db);

// Moves one customer from oldNo to newNo in every table: its versions,
// charge records and their parts, password, log, prepayment entries,
// initial readings, and the settlement number wherever it is used. Runs in
// the caller's transaction; a refusal is shown ("old ====> new：…") and
// gives false, and the caller must roll back.
bool RenumberCustomer(const std::string& oldNo, const std::string& newNo, CVyDatabase* db);

// Renumbers every customer from first on, keeping their order, in one
// transaction: all or nothing. Main-meter references follow their
// customers. Refusals and failures are shown; false when nothing changed.
bool RenumberCustomers(const std::string& first, CVyDatabase* db);
