// Settlement of charge records: the amounts of one settlement at the
// counter, and the installation of the book list's collection commands.
#pragma once
#include <string>
#include <vector>

struct SettlementTotals {
  double prevBalance = 0;    // balance brought forward
  double chargesDue = 0;     // charge totals of the records
  double cashPaid = 0;       // cash paid for charges
  double prepayUsed = 0;     // prepayment used
  double newBalance = 0;     // balance this settlement leaves
  double prepayBalance = 0;  // spendable prepayment of the settlement number
  double lateFeeDue = 0;
  double lateFeePaid = 0;
  double totalPaid = 0;  // cash plus late fee
  double tendered = 0;   // money handed over
  double change = 0;
};


// Runs a collection command of the book list (ids of bookcmd in business/billing/BookList.h).
void RunBookCollectionCommand(int command, const std::vector<std::string>& books, const std::string& month);
// Sets the book list's hook to RunBookCollectionCommand and the settlement
// hooks of the energy-and-charge window.
void InstallCollectionHooks();
