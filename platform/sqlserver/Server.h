// The embedded server: a folder with one SQLite file per database
// (<folder>/<Name>.db, the name as created), plus the pseudo-database master.
// It creates, drops and renames databases and knows which are in use: in this
// process by a registry of open connections and attachments, across
// processes by an fcntl read lock on <Name>.db.lock that every user holds.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/sqlserver/Engine.h"

namespace vy::sql {

// Data source name to server; false when there is no such data source.
// "MQIS" is the folder MQIS in the program's data folder; others are read
// from the file "datasources" in the configuration folder, one
// "Name=folder" or "Name=server" per line ('#' starts a comment); a server
// is a libpq URI (postgresql://host:5432, postgresql:///?host=/socket/dir&port=5433)
// or keyword string (host=... port=...).
bool FindDataSource(const std::string& dsn, ServerInfo* out);

// One line "Name=folder" of that file: a plain name, and its folder without
// trailing '/' (empty when the line gives no absolute folder).
struct DataSourceEntry {
  std::string name;
  std::string folder;
  std::string server;  // set instead of folder when the line names a server
};
// The lines of the file's text that name a data source, in order.
std::vector<DataSourceEntry> ParseDataSources(const std::string& text);

// A plain identifier: a letter or '_', then letters, digits or '_', at most
// 128 bytes, ASCII only. Database and data source names must be one.
bool IsPlainIdentifier(std::string_view name);

bool IsSystemDatabase(std::string_view name);  // master, tempdb, model, msdb

// The name of a database being built to replace another ("<name>~new~<pid>~<n>"):
// no plain identifier, so no statement or operator can choose or name it.
bool IsTemporaryDatabaseName(std::string_view name);

struct DatabaseEntry {
  std::string name;      // as created
  std::string filename;  // full path (GBK)
};

class ServerFolder;
class DatabaseReplacement;

// One use of a database by a connection (its own file or an attachment).
// Holds the cross-process read lock while alive.
class DatabaseUse {
 public:
  ~DatabaseUse();
  DatabaseUse(const DatabaseUse&) = delete;
  DatabaseUse& operator=(const DatabaseUse&) = delete;
  const std::string& name() const { return name_; }

 private:
  friend class ServerFolder;
  DatabaseUse(ServerFolder* f, std::string key, std::string name, std::function<bool()> release)
      : folder_(f), key_(std::move(key)), name_(std::move(name)), release_(std::move(release)) {}
  ServerFolder* folder_;
  std::string key_, name_;
  std::function<bool()> release_;  // asks the holder to let go when idle; true when it did
};

class ServerFolder {
 public:
  // The process-wide manager of a folder.
  static ServerFolder& For(const std::string& folder);

  const std::string& folder() const { return folder_; }
  // The stored spelling of a database name, or "" when it does not exist.
  std::string Resolve(std::string_view name) const;
  std::string PathOf(const std::string& storedName) const;
  std::vector<DatabaseEntry> List() const;

  // Throws SqlError with SQL Server's messages.
  void Create(const std::string& name);
  void Drop(const std::string& name);
  void Rename(const std::string& name, const std::string& newName);

  // Registers a use and takes the shared lock; throws when the database does
  // not exist or is being dropped. release: called when someone needs the
  // database exclusively; returns true when the holder gave it up (its use
  // object is then destroyed by the holder before returning). May be empty.
  std::unique_ptr<DatabaseUse> Acquire(const std::string& name, std::function<bool()> release = {});

  // Starts replacing an existing database: an empty database under a
  // temporary name, to be filled through a connection opened on that name
  // and then put in place by DatabaseReplacement::Commit. Throws SqlError,
  // also while the database is in use.
  std::unique_ptr<DatabaseReplacement> BeginReplace(const std::string& name);
  // A scratch database beside a replacement under way (of, the replaced or
  // the temporary name): filled on another connection while the
  // replacement fills its own, read into it and then removed with its
  // object. Never committed; a killed process leaves it to the next start,
  // as its replacement. Throws SqlError.
  std::unique_ptr<DatabaseReplacement> BeginScratch(const std::string& of);

 private:
  friend class DatabaseUse;
  friend class DatabaseReplacement;
  explicit ServerFolder(std::string folder) : folder_(std::move(folder)) {}
  // Removes the temporary databases of replacements that were killed.
  void RemoveAbandonedTemporaries();
  void Unregister(DatabaseUse* use);
  // Exclusive check: asks idle holders to let go, then takes the write lock
  // on the lock file; returns its fd or throws "in use".
  int LockExclusive(const std::string& storedName, const char* what);
  // A new temporary database for the stored database; replacement: one
  // that may be committed in its place.
  std::unique_ptr<DatabaseReplacement> Begin(const std::string& stored, bool replacement);

  std::string folder_;
  mutable std::recursive_mutex mu_;
  struct Open {
    int fd = -1;
    std::vector<DatabaseUse*> uses;
  };
  std::vector<std::pair<std::string, Open>> open_;  // key: lower-case name
  Open* FindOpen(const std::string& key);
};

// A database under construction that takes the place of another in one
// step. Until Commit the old database is untouched; destroyed without a
// successful Commit, the temporary database is removed.
class DatabaseReplacement {
 public:
  virtual ~DatabaseReplacement();
  DatabaseReplacement(const DatabaseReplacement&) = delete;
  DatabaseReplacement& operator=(const DatabaseReplacement&) = delete;
  const std::string& name() const { return name_; }                    // the database replaced
  const std::string& temporaryName() const { return temporary_; }      // open connections here
  // Puts the new database in place of the old one in one step (here one
  // rename of its file). Every connection to the temporary database must be
  // closed. Throws
  // SqlError ("... because it is currently in use.") while another
  // connection or process uses the old database; nothing has changed then.
  virtual void Commit();
  bool committed() const { return committed_; }

 protected:
  // One on a database server, which puts it in place by its own Commit.
  DatabaseReplacement(std::string name, std::string temporary)
      : folder_(nullptr), name_(std::move(name)), temporary_(std::move(temporary)) {}
  bool committed_ = false;

 private:
  friend class ServerFolder;
  DatabaseReplacement(ServerFolder* f, std::string name, std::string temporary, std::unique_ptr<DatabaseUse> use,
                      bool writeBack);
  // While the new file is filled, its pages are sent to the disk as they
  // are written, so that the sync before the swap finds little left to do.
  void WriteBack(int fd);
  void StopWriteBack();
  ServerFolder* folder_;  // null on a database server
  std::string name_, temporary_;
  std::unique_ptr<DatabaseUse> use_;  // keeps the temporary's lock: a starting process leaves it alone
  bool scratch_ = false;  // never takes another's place
  std::mutex writeBackMu_;
  std::condition_variable writeBackWake_;
  bool writeBackStop_ = false;
  std::thread writeBack_;
};

}  // namespace vy::sql
