// Report data exchange without windows: the rows of the export or load
// list, the temporary database of one run (a name of its own per run, so
// that two workstations never meet), copying the rows into it, and loading
// the rows of an opened data file onto their reporting numbers.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "report/sheet/BbInfoRec.h"

class CVyDatabase;
namespace vy::sql {
class Connection;
}

// One list row: reporting number (column 0), key (1), name (2).
struct VyExchangeRow {
  std::string rptNo;
  std::string key;
  std::string name;
};

inline constexpr const char* kExchangeExtension = "bbdata";
inline constexpr int kExchangeCs = 9010;

// A fresh name "BbDataMDB_" + 16 random hex digits.
std::string MakeExchangeDbName();
// Creates a database of its own with the tables of a new year file and
// leaves temp open on it. False after "建立临时数据库失败！".
bool CreateExchangeDb(CVyDatabase& temp, std::string* name);
// Closes temp and drops the database name (nothing when name is empty).
void DropExchangeDb(CVyDatabase& temp, std::string* name);

// The export list's row of a key of year; false when the catalogue has no
// such entry (or no entry of a sub table's report).
bool MakeExportRow(int nNo, const std::string& subNo, vy::sql::Connection* year, VyExchangeRow* row);

// Copies the rows into temp (reporting numbers edited in the list are
// stored in year's catalogue first) and the unit name. The keys of rows
// that could not be copied are appended to failed.
bool CopyReportsToTemp(vy::sql::Connection* year, vy::sql::Connection* temp, const std::vector<VyExchangeRow>& rows,
                       const std::string& unitName, std::vector<std::string>* failed);
// A whole export run into path: temporary database, copy, backup, drop.
// Ends with the success text only when the file is written; rows left out
// are named.
bool ExportReports(vy::sql::Connection* year, const std::vector<VyExchangeRow>& rows, const std::string& unitName,
                   const std::string& path);

// Restores path into a new temporary database (temp left open on it) and
// reads its rows and unit name. False after saying why (temp closed, the
// database dropped).
bool OpenExchangeFile(const std::string& path, CVyDatabase& temp, std::string* name, std::vector<VyExchangeRow>* rows,
                      std::string* unitName, vy::sql::Connection* year);
std::vector<VyExchangeRow> ReadExchangeRows(vy::sql::Connection* temp);

// Whether the entry can be loaded onto its reporting number: both keys
// valid number chains of the same kind, a sub table's target report in
// year's catalogue.
bool CanLoad(const std::string& sourceKey, const std::string& rptNo, vy::sql::Connection* year);

// Sources (S), targets (T, aligned with S) and the tree's entries (R): the
// targets with the existing entries above them.
void CollectLoadItems(const std::vector<VyExchangeRow>& rows, const std::string& unitName, vy::sql::Connection* year,
                      std::vector<CBbInfoRec>* sources, std::vector<CBbInfoRec>* targets,
                      std::vector<CBbInfoRec>* tree);

// Asked before a report with a modify password is replaced: the report's
// name and stored password; true lets the load go on.
using VyModifyPasswordCheck = std::function<bool(const std::string& name, const std::string& stored)>;
// Loads the rows from temp into year. The keys skipped are appended to
// failed; false when nothing could be loaded (after "没有可载入的报表！").
bool LoadReports(vy::sql::Connection* temp, vy::sql::Connection* year, const std::vector<VyExchangeRow>& rows,
                 const std::string& unitName, const VyModifyPasswordCheck& check, std::vector<std::string>* failed);
// The closing text of a load.
std::string LoadClosingText(const std::vector<std::string>& failed);

// The folder a proposed path stands in: "A:" is the home folder.
std::string ExchangeProposedPath(const std::string& stored, const std::string& unitName);
