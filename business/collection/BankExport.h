// The bank-collection file of a bank and month: one tab-separated GBK line
// per bank-collection customer with an unsettled charge record.
#pragma once
#include <string>
#include <vector>

#include "common/OprInfo.h"

class CDnbRec;

namespace bank_export {

// The customers of the bank with an unsettled record of the month, in the
// order read; false when the statement was refused (shown).
bool SelectCustomers(const std::string& bank, const std::string& month, std::vector<std::string>& numbers);

// One customer's line with its line break; total gets the record's charge
// total added.
std::string CustomerLine(const std::string& ho, const std::string& month, const std::vector<COprInfo>& operators,
                         const std::vector<CDnbRec>& models, double& total);

// The bank code of a bank item ("code name"): the text up to its first
// blank; empty when there is none after at least one character.
std::string BankCodeOf(const std::string& item);

// The file name after a month change: "BankData<MM>.txt" when the name
// starts with "BankData" in any case, else the name as it stands.
std::string FileNameForMonth(const std::string& name, int month);

struct Result {
  bool written = false;  // to the end; the summary was shown
  int count = 0;
  double total = 0;
};

// Writes the file under a temporary name beside path and renames it when
// complete; a failure or a stop removes the temporary file and leaves an
// existing file of that name alone.
Result ExportBankData(const std::string& path, const std::string& bank, const std::string& month);

}  // namespace bank_export
