// A late fee entered by hand for a customer not settled at the counter:
// completing the typed month and number, the checks and the store.
#pragma once
#include <string>

namespace late_fee {

// One character gets a leading "0"; two characters then get the year.
std::string NormalizeMonth(const std::string& month, int year);
// The customer's name in the month, or empty.
std::string LookUpName(const std::string& month, const std::string& ho);

enum class Field { None, Month, Number };

struct Outcome {
  bool stored = false;
  std::string message;  // why not, shown with the error icon
  Field focus = Field::None;
};

// Checks the entries and stores the fee (a text that is no number is 0):
// the record's fee and its parts in one transaction, which a refusal or a
// failed statement rolls back whole.
Outcome Store(const std::string& month, const std::string& ho, const std::string& fee);

}  // namespace late_fee
