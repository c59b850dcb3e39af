// 生成上报汇总数据 (43127): the upload summary file of the signed-in year, a
// backup of a temporary database holding the unit's system rows, code
// tables and network and the pre-summed statistics tables Dlrpt0 to Dlrpt3.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class CVyDatabase;

class CDlrptList;

// One row of a statistics table: office, group, charge month, collection
// month, the integer items (before item 70) and the money items.
class CDlrptRow {
 public:
  std::string KO, KNO, MT, T2;
  std::vector<int> m_nValues;
  std::vector<double> m_dValues;

  // Values sized from the item list and zeroed; false without item 70.
  bool Reset(const std::vector<int>& items);
  // Added into the list's row of the same four texts, or appended.
  void AddTo(CDlrptList& list) const;
  // The first position of the item in the list, -1 when absent.
  static int FindItem(const std::vector<int>& items, int item);
};

// Rows in the order their keys first came, found by key.
class CDlrptList {
 public:
  std::vector<CDlrptRow> rows;

 private:
  friend class CDlrptRow;
  std::unordered_map<std::string, size_t> m_at;
};

// The customer counts of one group of a table (KNO, office): four a
// month from January on, in the order of the count statement's sums.
struct CDlrptCounts {
  std::string KNO, KO;
  std::vector<int32_t> counts;
};

inline constexpr int kUploadProductNo = 16;
// The name the file's header gives its database, whatever this run's own
// temporary database is called.
inline constexpr const char* kUploadDbName = "VyReportMDB";

class CUploadSummary {
 public:
  virtual ~CUploadSummary() = default;

  // The whole command.
  void Generate();

  // The table's KNO expression, its item list and its rows.
  static std::string GroupExpression(int table);
  static void GetItems(int table, std::vector<int>& numbers, std::vector<std::string>& exprs);
  // Its group texts (KNO, then the office), the latest charge month of the
  // data year (0 without one), and the statements the rows are read with:
  // the customer counts of months 1 to lastMonth (one statement, four
  // counts per month) and the charge sums.
  static std::string Groups(int table);
  static int LatestMonth(CVyDatabase& year);
  static std::vector<std::string> CountStatements(int table, int lastMonth);
  static std::string SumStatement(int table);
  // The customers the counts of tables 0 to 2 are made from, ungrouped,
  // and each table's groups with the counts of its count statement, in
  // that statement's order (none without a month).
  static std::string CustomerStatement();
  static bool ReadCounts(CVyDatabase& year, int lastMonth, std::vector<std::vector<CDlrptCounts>>& tables);
  // The records the sums are read from, ungrouped: for table 0 the charge
  // records with their trade, transformer, office, charge month and
  // collection month (tables 0 to 2 share them), for table 3 the parts
  // with their tariff class, office and months.
  static std::string ScanStatement(int table);
  // The sum rows of tables 0 to 2 from one scan, each table's in the order
  // of its own sum statement; those of table 3 likewise.
  static bool ReadChargeSums(CVyDatabase& year, std::vector<std::vector<CDlrptRow>>& tables);
  static bool ReadClassSums(CVyDatabase& year, std::vector<CDlrptRow>& rows);
  // The rows of statistics table 0 to 3 from the year database; with sums
  // or counts, those in place of the table's sum or count statements.
  static bool CollectDlrpt(int table, CVyDatabase& year, CDlrptList& list,
                           const std::vector<CDlrptRow>* sums = nullptr,
                           const std::vector<CDlrptCounts>* counts = nullptr);
  // The insert statements of the rows.
  static std::vector<std::string> InsertStatements(int table, const CDlrptList& list);
  // Builds the table in temp (inside the caller's transaction); false at
  // the first refused statement.
  bool BuildDlrpt(int table, CVyDatabase& year, CVyDatabase& temp, const std::vector<CDlrptRow>* sums = nullptr,
                  const std::vector<CDlrptCounts>* counts = nullptr);
  // The four tables, the counts and sums of tables 0 to 2 read once.
  bool BuildAllDlrpt(CVyDatabase& year, CVyDatabase& temp);

  // The default file name (without a folder when folder is empty), the
  // extension and the dialog's filter.
  static std::string DefaultName(const std::string& folder);
  static std::string Extension();
  static std::string Filter();

  // The save dialog's path (folder empty: the documents folder); false
  // when cancelled. The window side installs the dialog.
  virtual bool AskPath(const std::string& folder, const std::string& name, std::string& path);
  // The tables of a new year file in the temporary database.
  virtual void CreateTables(CVyDatabase& temp);

 protected:
  // A database of this run's own, temp left open on it; false after
  // saying why.
  bool CreateTempDb(CVyDatabase& temp, std::string& name);
  void DropTempDb(CVyDatabase& temp, const std::string& name);
  bool CopyTables(CVyDatabase& year, CVyDatabase& temp);
};

// The save dialog of the command (folder, default name, filter, extension;
// false when cancelled).
using UploadPathDialog = std::function<bool(const std::string& folder, const std::string& name,
                                            const std::string& filter, const std::string& ext, std::string& path)>;
void SetUploadPathDialog(UploadPathDialog dialog);
