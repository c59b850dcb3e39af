// The backup file of a database: every user table with its int, numeric and
// char columns and all their rows, after a header naming the database, the
// product, the data year, the unit, the operator and the time. The same file
// format carries template structure files, report data files and the upload
// summary data file: their writers point a CVyMDBBak at a temporary
// database and call the same two operations.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CVyDatabase;
class VyBakHash;
class VyBakReader;
class VyBakWriter;

// The nine bytes every backup file begins with (after their length byte).
std::string VyBakSignature();

class CVyMDBBak {
 public:
  // Empty texts, no database.
  CVyMDBBak();
  // Keeps db (not owned); the header values come from the application and
  // its session when there is one: product number, data year, unit name and
  // operator; the time stamp is now.
  explicit CVyMDBBak(CVyDatabase* db);

  // Writes every table of the database into path; an existing file is
  // replaced only once the new one is complete. True when every table was
  // written.
  bool Backup(const std::string& path);
  // mode 0: signature test only. 1: the header, which must carry the
  // application's product number and the signed-in data year. 2: as 1, then
  // the database is replaced by the file's tables (after a question when the
  // table counts differ). 3: as 2 without the product, year and count
  // checks. Modes 2 and 3 read the whole file first, then fill a new
  // database that takes the year file's place in one step: a file that is
  // not sound, or any failure, leaves the database as it was.
  bool Restore(const std::string& path, int mode);

  // The whole check a restore makes of a file before it changes anything,
  // without a database: the header (read into the members), every table
  // block and nothing after them. Shows nothing; false when not sound.
  bool CheckFile(VyBakReader& ar);
  // The same check of the file path, with its checksum file when it has
  // one; what is wrong is shown (the file and where it is damaged). True
  // when sound.
  bool Verify(const std::string& path);

  // The database's user tables, SysTab first and SysCsTab second.
  bool ListTables(std::vector<std::string>& names);

  // The header: what the constructor set, or after a successful read in
  // modes 1 to 3 what the file holds.
  std::string m_sExpectedSignature;
  std::string m_sSignature;
  std::string m_sDatabaseName;
  int m_nProductNo = 0;
  int m_nYear = 0;
  std::string m_sUnitName;
  std::string m_sOperator;
  std::string m_sTimeStamp;
  CVyDatabase* m_pDb = nullptr;

  // What modes 1 and 2 compare the file with: the application's product
  // number and the signed-in data year (set by the constructor).
  int m_nAppProductNo = 0;
  int m_nAppYear = 0;
  // Backup also writes the checksum file beside the file (its path +
  // kBakChecksumExtension), computed as the file is written. A restore
  // checks a file against its checksum file whenever there is one.
  bool m_bWriteChecksum = false;
  // Creates every table of the program in the freshly created database;
  // empty: the application's CreateSystemTables.
  std::function<void(CVyDatabase*)> m_createTables;
  // Called now and then during a long backup or restore with the table
  // being worked on and the rows done of it.
  std::function<void(const std::string& table, int64_t rows)> m_progress;
  // A backup reads a large table on this many connections at once, in
  // blocks of this many row keys (in the order they are written out).
  int m_nReaders = 6;
  int64_t m_nBlockKeys = 8192;
  // A restore fills a large table in parts of this many rows on this many
  // connections of their own at once, and appends each part, in order, as
  // soon as it is complete.
  int m_nFillers = 6;
  int m_nPartRows = 16384;

 private:
  bool WriteSet(VyBakWriter& ar);
  bool WriteTable(const std::string& table, VyBakWriter& ar);
  // The rows of a large table read in parts on several connections, after
  // writeCount (run while the parts are read); NotInParts when it cannot
  // be read so (nothing written then, writeCount not run).
  enum class PartsResult { Written, NotInParts, Failed };
  PartsResult WriteInParts(const std::string& table, const std::vector<std::string>& columns, int ni, int nd, int ns,
                           VyBakWriter& ar, int64_t& rows,
                           const std::function<bool()>& writeCount);
  // The backup's own transaction holds the write lock: other connections
  // opened now see what it sees.
  bool m_readInParts = false;
  bool ReadSet(int mode, VyBakReader& ar, const std::string& path);
  // Checks the table blocks that follow the header. Throws VyBakFormatError
  // when the file is not sound.
  bool ReadTables(int count, VyBakReader& ar);
  bool FillFrom(const std::string& path, int count);
  // CheckFile's steps, throwing VyBakFormatError with where the file is
  // damaged; with hash (fed by ar), the digest must be expectedDigest
  // unless that is empty.
  void CheckWhole(VyBakReader& ar, VyBakHash* hash = nullptr, const std::string& expectedDigest = std::string());
  // Of the file being restored (empty: it has no checksum file).
  std::string m_sExpectedDigest;
  void ReadHeaderTail(VyBakReader& ar);
};
