// The standard-interface exchange of a whole year file through a folder: the
// index file "Format.int" with the account-set section "[帐套]", the
// calendar section "[会计月历]" and one section per module that has data,
// and the modules' own data files beside it.
#pragma once
#include <string>

class CVyApp;
class CVyDatabase;

// The text after "[name]" up to the next "[" (or the end), with every blank
// removed; empty when there is no such section.
std::string GetSectionText(const std::string& text, const std::string& name);
// What follows the (n+1)-th "key=" of the section up to the line's end, with
// every blank removed; empty when there are fewer.
std::string GetSectionValue(const std::string& section, const std::string& key, int n);

// The whole index text of the signed-in year file. A period's flag is 1 for
// the business months up to the year file's current month (SYSTAB.MM) and 0
// for the later ones, so the month comes back after an import.
std::string MakeInterfaceHeader(CVyApp& app, CVyDatabase* db);

// Writes the index file into the folder and lets every module write its
// data files there; false, after saying so, when the index file cannot be
// written.
bool ExportInterface(CVyApp& app, const std::string& folder);

// Reads the folder back into the signed-in year file, whose content is
// replaced as a whole (after the operator's yes): the import is built in a
// new database that takes the year file's place in one step. Nothing is
// changed unless the index file is sound and the import went through. The
// caller runs the sign-in afterwards.
enum class VyImportResult {
  Refused,      // nothing changed (the reason has been shown, or the operator said no)
  Imported,     // the year file holds the folder's data
};
VyImportResult ImportInterfaceFile(CVyApp& app, const std::string& folder);
