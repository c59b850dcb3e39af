// SysCsTab, the general parameter table of every year database and of the
// local settings file: one row (Cs, CsN, CsNa, CsVal) and the operations on
// the table. Over the year database a refused statement is shown and the
// operation gives its empty result; over the local settings file the
// platform's DaoError reaches the caller.
#pragma once
#include <string>
#include <vector>

#include "platform/localdb/LocalDb.h"
#include "platform/sqlserver/Connection.h"

// The register of codes: which code lives where and what its rows hold.
namespace VyCs {
// year: CsN 1..12 the start day of each business month, 13 the year end.
inline constexpr int kBusinessMonths = 4;
inline constexpr int kYearEndCsN = 13;
// year: never written; a new year database has its rows deleted.
inline constexpr int kObsoleteYearRows = 6;
// year: the find dialog's histories (CsN 0 newest .. 50): texts searched
// for in find mode, texts searched for in replace mode, replacements.
inline constexpr int kFindTarget = 1000;
inline constexpr int kReplaceTarget = 1001;
inline constexpr int kFindReplacement = 1002;
// year, CsN 0: "1" or "0", the find dialog's whole-match option.
inline constexpr int kFindWholeMatch = 1003;
// local: the main frame's state.
inline constexpr int kFrameState = 1201;
inline constexpr int kTemplateBoxCsN = -1;  // "%d %d %d": width, height, dock bar
inline constexpr int kModuleTabCsN = -2;    // "%d": selected module tab
inline constexpr const char* kModuleTabName = "初始模块标签索引";
// (CsN the module index, 9 to 11 for the business modules: "%d", the view
// mode of that module's template list.)
// local: the last connection.
inline constexpr int kLastConnection = 1202;
inline constexpr int kDataSourceCsN = 0;
inline constexpr int kUserNameCsN = 1;
inline constexpr int kPasswordCsN = 2;  // held in the protected form only
inline constexpr int kDatabaseCsN = 3;
inline constexpr int kOperatorCsN = 10;
inline constexpr const char* kDataSourceName = "数据源名";
inline constexpr const char* kUserNameName = "用户名";
inline constexpr const char* kPasswordName = "用户口令";
inline constexpr const char* kDatabaseName = "数据库名";
inline constexpr const char* kOperatorName = "操作员代码";
// year: rows of a print item (the item's own code): CsN 0 the paper size
// "%d %d"; CsN from 1 (user fields from 1000) the fields.
inline constexpr const char* kPaperSizeName = "纸张尺寸";
inline constexpr int kUserPrintFieldFirst = 1000;
// year: columns chosen for saving as text (CsN kind, CsNa template number).
inline constexpr int kSaveTextColumns = 1358;
// local: query parameters of a template (CsN kind, value list).
inline constexpr int kQueryParams = 9000;
// local: remembered window positions (CsN window id, "%d %d %d %d").
inline constexpr int kWindowPositions = 9001;
// year: page setup of a list's printing (CsN print id, CsNa item code).
inline constexpr int kListPageSetup = 9002;
// local: print settings of a card (CsN the card key, CsNa the item code).
inline constexpr int kCardPrintSettings = 9003;
// year: relation check topics (CsN topic, CsNa title, CsVal formula).
inline constexpr int kCheckTopics = 9005;
// local, CsN 1: the folder last used for backup files.
inline constexpr int kBackupFolder = 9006;
// local: files last written or read.
inline constexpr int kLastFiles = 9009;
inline constexpr int kUploadFileCsN = 1;
inline constexpr const char* kUploadFileName = "用电营业管理数据汇总文件";
inline constexpr int kStructureFileWrittenCsN = 10;
inline constexpr int kStructureFileReadCsN = 11;
inline constexpr const char* kStructureFileName = "文档结构文件";
// local: report data files (CsN 0, 1 per direction, "报表数据文件"); CsN 2
// "上报表单位名称" the reporting unit (also in a report data file).
inline constexpr int kReportData = 9010;
inline constexpr const char* kReportDataFileName = "报表数据文件";
inline constexpr int kReportingUnitCsN = 2;
inline constexpr const char* kReportingUnitName = "上报表单位名称";
// year: system parameters, CsN kind * 100 + index (0 int, 1 float, 2 text).
inline constexpr int kSystemParams = 9130;
// year: never written; deleted when the table BJDL is created.
inline constexpr int kObsoleteBjdlRows = 9132;
// year: CsN 1 (CsNa "1") the data version "5"; CsN 2 product and edition.
inline constexpr int kDataVersion = 9133;
inline constexpr int kDataVersionCsN = 1;
inline constexpr int kProductEditionCsN = 2;
}  // namespace VyCs

class CVyCsTab {
 public:
  CVyCsTab() = default;
  explicit CVyCsTab(vy::localdb::Database* local) : m_pLocal(local) {}
  explicit CVyCsTab(vy::sql::Connection* db) : m_pDb(db) {}
  // A copy carries the row's values only, no database.
  CVyCsTab(const CVyCsTab& o) : Cs(o.Cs), CsN(o.CsN), CsNa(o.CsNa), CsVal(o.CsVal) {}
  // Assignment copies the values and keeps this object's databases.
  CVyCsTab& operator=(const CVyCsTab& o);

  void SetRow(int cs, int csn, const std::string& csna, const std::string& csval);
  void Clear();

  // CsVal of the row; empty when there is none. Uses the object's own year
  // connection, else its own local database.
  std::string GetValue(int cs, int csn);
  double GetDouble(int cs, int csn);

  // The database of an operation: a year connection passed, else the
  // object's own, else a local database passed, else the object's own.
  // With none the operation does nothing and gives its empty result.
  bool Execute(const std::string& sql, vy::localdb::Database* local = nullptr, vy::sql::Connection* db = nullptr,
               int options = 0);
  bool Delete(int cs, int csn, vy::localdb::Database* local = nullptr, vy::sql::Connection* db = nullptr);
  bool DeleteGroup(int cs, vy::localdb::Database* local = nullptr, vy::sql::Connection* db = nullptr);
  bool Insert(CVyCsTab row, vy::localdb::Database* local = nullptr, vy::sql::Connection* db = nullptr);
  bool UpdateValue(int cs, int csn, const std::string& csval, vy::localdb::Database* local = nullptr,
                   vy::sql::Connection* db = nullptr);
  // Reads the row into this object and copies it to target: 1 found, 0 not
  // (target unchanged).
  int Select(int cs, int csn, CVyCsTab& target, vy::localdb::Database* local = nullptr,
             vy::sql::Connection* db = nullptr);
  std::string SelectByName(int cs, int csn, const std::string& csna, vy::localdb::Database* local = nullptr,
                           vy::sql::Connection* db = nullptr);
  // Appends every row of the code, ordered by CsN; the number read.
  int SelectGroup(int cs, std::vector<CVyCsTab>& rows, vy::localdb::Database* local = nullptr,
                  vy::sql::Connection* db = nullptr);

  // Ordered lists of texts (local settings file only), stored one row per
  // element under CsNa = list number, CsVal = "%3d" position + text.
  int GetValueList(int cs, int csn, int list, std::vector<std::string>& values, vy::localdb::Database* local);
  bool InsertValueList(int cs, int csn, int list, const std::vector<std::string>& values,
                       vy::localdb::Database* local);
  bool DeleteValueList(int cs, int csn, int list, vy::localdb::Database* local);

  // Replacing rows: the delete and the inserts run in one transaction (or
  // in the caller's), so a failure half way keeps the old rows.
  // The row of (Cs, CsN) becomes this row.
  bool Replace(const CVyCsTab& row, vy::localdb::Database* local = nullptr, vy::sql::Connection* db = nullptr);
  // Every row of the code becomes the rows given.
  bool ReplaceGroup(int cs, const std::vector<CVyCsTab>& rows, vy::localdb::Database* local = nullptr,
                    vy::sql::Connection* db = nullptr);
  bool ReplaceValueList(int cs, int csn, int list, const std::vector<std::string>& values,
                        vy::localdb::Database* local);

  vy::sql::Connection* m_pDb = nullptr;
  vy::localdb::Database* m_pLocal = nullptr;
  int Cs = 0;
  int CsN = 0;
  std::string CsNa;
  std::string CsVal;

 private:
  struct Target {
    vy::sql::Connection* db = nullptr;
    vy::localdb::Database* local = nullptr;
    bool none() const { return !db && !local; }
  };
  Target Choose(vy::localdb::Database* local, vy::sql::Connection* db) const;
  bool Run(const Target& t, const std::string& sql, int options = 0);
  int ReadRows(const Target& t, const std::string& sql, std::vector<CVyCsTab>* rows);
  template <class F>
  bool InTransaction(const Target& t, F&& body);
};
