/*
 * Maps data source names to a server folder or a PostgreSQL address, and manages a folder's
 * databases as SQLite files guarded by fcntl locks on separate ".lock" files. One ServerFolder per
 * folder string keeps a list of open databases with one lock descriptor each: a user holds a
 * shared lock through a DatabaseUse, while create, drop, rename and replace need an exclusive one.
 * A replacement is filled under a temporary name beside the old database, and Commit renames it
 * over the old file. One recursive mutex per folder guards the list, since releasing a use
 * re-enters the folder from the same thread.
 */
#include "platform/sqlserver/Server.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/paths/Paths.h"
#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Functions.h"
#include "platform/sqlserver/PgEngine.h"
#include "platform/sqlserver/Tokenizer.h"
#include "platform/text/Gbk.h"

namespace vy::sql {
namespace {

// Any stat failure counts as absent, not only a missing file.
bool FileExists(const std::string& gbkPath) {
  struct stat st;
  return stat(NativePath(gbkPath).c_str(), &st) == 0;
}

// fcntl lock on the whole file, without waiting.
bool TryLock(int fd, short type) {
  // These locks belong to the process, not the descriptor: a second descriptor in the same process
  // never conflicts, and closing any descriptor of the file drops the process's lock on it. That
  // is why a database's lock file is kept open only once per process, and why open_ must be
  // consulted before opening another.
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  return fcntl(fd, F_SETLK, &fl) == 0;
}

// The lock sits in its own file, so it survives the database file being renamed or replaced. It is
// opened for reading and writing because a shared fcntl lock needs read access and an exclusive
// one needs write access.
int OpenLockFile(const std::string& path) {
  return open(NativePath(path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

// Files that do not exist are passed over silently. The ".lock" file is left alone, as the caller
// usually still holds it.
void RemoveDbFiles(const std::string& path) {
  for (const char* ext : {"", "-wal", "-shm", "-journal"}) unlink(NativePath(path + ext).c_str());
}

// Creates an empty database file in write-ahead mode. bulk: larger pages,
// for a database that is filled as a whole (a third less time for a year
// file's hundreds of megabytes).
bool CreateDbFile(const std::string& path, bool bulk = false) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(NativePath(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // The page size has to be set before the switch to write-ahead mode, because SQLite does not
  // change it afterwards.
  if (rc == SQLITE_OK && bulk) rc = sqlite3_exec(db, "PRAGMA page_size=16384", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  // Closed on failure too: SQLite normally hands out a handle even when the open fails, and
  // closing null does nothing.
  sqlite3_close(db);
  return rc == SQLITE_OK;
}

// Moves everything of the write-ahead log into the main file and ends the
// log, so that the main file alone is the database. Nobody may have it open.
bool SettleIntoMainFile(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(NativePath(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) RegisterFunctions(db);  // the collation of its indexes
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (rc != SQLITE_OK || FileExists(path + "-wal") || FileExists(path + "-journal")) return false;
  unlink(NativePath(path + "-shm").c_str());
  int fd = open(NativePath(path).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // The caller renames this file next, so its content has to be on disk before the new name is.
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Makes a rename inside the folder durable; syncing the file itself does not cover its directory
// entry.
bool SyncFolder(const std::string& folder) {
  int fd = open(NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// '~' is not allowed in a plain identifier, so a temporary name can never equal a user's database
// name, and List leaves it out.
constexpr std::string_view kTemporaryMark = "~new~";

}  // namespace

// Accepts 1 to 128 ASCII letters, digits and underscores, not starting with a digit. The names
// become file names in PathOf, so this also keeps '/' and '.' out of the paths.
bool IsPlainIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = name[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    if (!(letter || (digit && i > 0))) return false;
  }
  return true;
}

bool IsSystemDatabase(std::string_view name) {
  return EqualsNoCase(name, "master") || EqualsNoCase(name, "tempdb") || EqualsNoCase(name, "model") ||
         EqualsNoCase(name, "msdb");
}

// Accepts a plain name, the mark, digits, one '~' and digits. For "sales~new~4120~1" the rest is
// "4120~1" with its tilde at 4, which passes; "sales~new~~1" and "sales~new~4120~" fail because
// one number is empty. A second tilde in the rest fails the digit check.
bool IsTemporaryDatabaseName(std::string_view name) {
  size_t at = name.find(kTemporaryMark);
  if (at == std::string_view::npos || !IsPlainIdentifier(name.substr(0, at))) return false;
  std::string_view rest = name.substr(at + kTemporaryMark.size());
  size_t tilde = rest.find('~');
  if (tilde == std::string_view::npos || tilde == 0 || tilde + 1 >= rest.size()) return false;
  for (size_t i = 0; i < rest.size(); ++i)
    if (i != tilde && (rest[i] < '0' || rest[i] > '9')) return false;
  return true;
}

// Reads "name=value" lines, where the value is a server address or an absolute folder. Blank
// lines, '#' lines, lines without '=' and names that are not plain identifiers are skipped.
std::vector<DataSourceEntry> ParseDataSources(const std::string& text) {
  std::vector<DataSourceEntry> r;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string t = Trim(text.substr(pos, nl - pos));
    pos = nl + 1;
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    DataSourceEntry e;
    e.name = Trim(t.substr(0, eq));
    if (!IsPlainIdentifier(e.name)) continue;
    e.folder = Trim(t.substr(eq + 1));
    if (IsServerAddress(e.folder)) {
      e.server = e.folder;
      e.folder.clear();
      r.push_back(std::move(e));
      continue;
    }
    // A relative or missing folder keeps its entry with an empty folder: DataSources still lists
    // the name, but FindDataSource passes over it. Below, trailing slashes go, so "/data/db//"
    // becomes "/data/db" while "/" stays.
    if (e.folder.empty() || e.folder[0] != '/') e.folder.clear();
    while (e.folder.size() > 1 && e.folder.back() == '/') e.folder.pop_back();
    r.push_back(std::move(e));
  }
  return r;
}

namespace {
// A configuration file that cannot be read gives an empty list, which leaves just the default
// source.
std::vector<DataSourceEntry> ReadDataSources() {
  std::ifstream in(NativePath(ConfigDir() + "/datasources"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseDataSources(text);
}
}  // namespace

// The default source is tested first, so a configured entry of the same name cannot redirect it.
// Otherwise the first usable entry wins, compared without case; a folder that cannot be created
// ends the search with false.
bool FindDataSource(const std::string& dsn, ServerInfo* out) {
  if (!IsPlainIdentifier(dsn)) return false;
  if (EqualsNoCase(dsn, kDefaultDataSource)) {
    out->dsn = kDefaultDataSource;
    out->engine = "sqlite";
    out->folder = DataDir() + "/" + kDefaultDataSource;
    MakeDirs(out->folder);
    return true;
  }
  for (const DataSourceEntry& e : ReadDataSources()) {
    if (!EqualsNoCase(e.name, dsn)) continue;
    if (!e.server.empty()) {
      out->dsn = e.name;
      out->engine = "postgresql";
      out->folder.clear();
      out->server = e.server;
      return true;
    }
    if (e.folder.empty()) continue;
    if (!MakeDirs(e.folder)) return false;
    out->dsn = e.name;
    out->engine = "sqlite";
    out->folder = e.folder;
    return true;
  }
  return false;
}

// The default comes first. Of names that differ only in case, the first spelling is kept, in line
// with the lookup in FindDataSource.
std::vector<std::string> DataSources() {
  std::vector<std::string> r{kDefaultDataSource};
  for (const DataSourceEntry& e : ReadDataSources()) {
    bool dup = false;
    for (auto& x : r) dup = dup || EqualsNoCase(x, e.name);
    if (!dup) r.push_back(e.name);
  }
  return r;
}

// Ending the last use of a database in this process also gives up the process's shared lock.
DatabaseUse::~DatabaseUse() {
  if (folder_) folder_->Unregister(this);
}

// There must be one object per folder in the process, because the fcntl locks do not tell two
// holders in one process apart; open_ does that. Objects are never removed from the map, so the
// returned reference stays valid. Abandoned temporaries are cleared here, before the new object
// has locked any database of its own.
ServerFolder& ServerFolder::For(const std::string& folder) {
  static std::mutex mu;
  static std::map<std::string, std::unique_ptr<ServerFolder>> all;
  std::lock_guard<std::mutex> lock(mu);
  auto& p = all[folder];
  if (!p) {
    p.reset(new ServerFolder(folder));
    p->RemoveAbandonedTemporaries();
  }
  return *p;
}

// Returns the name as spelled on disk, or an empty string when there is none. An exact match
// avoids reading the folder; otherwise "SALES" finds "sales.db" through List. Temporary names
// match only exactly.
std::string ServerFolder::Resolve(std::string_view name) const {
  if (IsTemporaryDatabaseName(name)) return FileExists(PathOf(std::string(name))) ? std::string(name) : "";
  if (!IsPlainIdentifier(name)) return "";
  std::string exact = std::string(name);
  if (FileExists(PathOf(exact))) return exact;
  for (auto& e : List())
    if (EqualsNoCase(e.name, name)) return e.name;
  return "";
}

std::string ServerFolder::PathOf(const std::string& storedName) const { return folder_ + "/" + storedName + ".db"; }

// A folder that cannot be opened gives an empty list. Names such as "sales.db-wal" and
// "sales.db.lock" do not end in ".db" and drop out, as do temporary and system databases.
std::vector<DatabaseEntry> ServerFolder::List() const {
  std::vector<DatabaseEntry> r;
  DIR* d = opendir(NativePath(folder_).c_str());
  if (!d) return r;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() <= 3 || n.compare(n.size() - 3, 3, ".db") != 0) continue;
    n.resize(n.size() - 3);
    if (!IsPlainIdentifier(n) || IsSystemDatabase(n)) continue;
    r.push_back({n, PathOf(n)});
  }
  closedir(d);
  std::sort(r.begin(), r.end(), [](const DatabaseEntry& a, const DatabaseEntry& b) {
    return LowerAscii(a.name) < LowerAscii(b.name);
  });
  return r;
}

// The key is the stored name in lower case. Use the pointer only until open_ next changes, and
// call this with mu_ held.
ServerFolder::Open* ServerFolder::FindOpen(const std::string& key) {
  for (auto& p : open_)
    if (p.first == key) return &p.second;
  return nullptr;
}

// The first use in this process opens the lock file and takes the shared lock; later ones join the
// same entry. LockExclusive calls release to ask an idle holder to let go. The returned object
// must be destroyed to end the use.
std::unique_ptr<DatabaseUse> ServerFolder::Acquire(const std::string& name, std::function<bool()> release) {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  std::string stored = Resolve(name);
  if (stored.empty())
    throw SqlError("Cannot open database \"" + name + "\" requested by the login. The login failed.", 4060);
  std::string key = LowerAscii(stored);
  Open* o = FindOpen(key);
  if (!o) {
    int fd = OpenLockFile(PathOf(stored));
    if (fd < 0) throw SqlError("Cannot open database \"" + name + "\": the server folder cannot be written.", 4060);
    // A shared lock fails only against another process's exclusive one, so the database is being
    // changed as a whole at this moment.
    if (!TryLock(fd, F_RDLCK)) {
      close(fd);
      throw SqlError("Database '" + stored + "' cannot be opened. It is in the middle of a restore.", 927);
    }
    // A drop may have finished between Resolve and the lock.
    if (!FileExists(PathOf(stored))) {
      close(fd);
      throw SqlError("Cannot open database \"" + name + "\" requested by the login. The login failed.", 4060);
    }
    open_.push_back({key, Open{fd, {}}});
    o = &open_.back().second;
  }
  std::unique_ptr<DatabaseUse> use(new DatabaseUse(this, key, stored, std::move(release)));
  o->uses.push_back(use.get());
  return use;
}

// The descriptor is closed only with the last use, since closing it earlier would drop the lock
// for the remaining users as well.
void ServerFolder::Unregister(DatabaseUse* use) {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if (it->first != use->key_) continue;
    auto& u = it->second.uses;
    u.erase(std::remove(u.begin(), u.end(), use), u.end());
    if (u.empty()) {
      close(it->second.fd);  // drops this process's lock
      open_.erase(it);
    }
    return;
  }
}

// Returns a descriptor holding the exclusive lock, which the caller must close; mu_ must be held.
// Throws when the database stays in use here or in another process.
int ServerFolder::LockExclusive(const std::string& stored, const char* what) {
  std::string key = LowerAscii(stored);
  // Idle attachments do not keep a database in use; ask them to let go.
  if (Open* o = FindOpen(key)) {
    // A copy is walked because a release can destroy its DatabaseUse, which removes it from the
    // list and may erase the whole entry; o must not be used after this loop.
    std::vector<DatabaseUse*> uses = o->uses;
    for (DatabaseUse* u : uses)
      if (u->release_) u->release_();
  }
  auto inUse = [&]() {
    return SqlError(std::string("Cannot ") + what + " database \"" + stored + "\" because it is currently in use.",
                    3702);
  };
  // What counts is whether the entry is gone, not what the release calls returned. This check must
  // come before the lock file is opened: fcntl would grant this process the exclusive lock despite
  // its own shared one, and closing the descriptor would then drop both.
  if (FindOpen(key)) throw inUse();
  int fd = OpenLockFile(PathOf(stored));
  if (fd < 0) throw SqlError("The server folder cannot be written.", 5123);
  if (!TryLock(fd, F_WRLCK)) {
    close(fd);
    throw inUse();
  }
  return fd;
}

// The name is checked again once the lock is held, and the lock is kept until the file is
// complete, so that no other process opens a half-made database.
void ServerFolder::Create(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  if (!IsPlainIdentifier(name)) throw SqlError("Incorrect syntax near '" + GbkLeft(name, 40) + "'.", 102);
  if (IsSystemDatabase(name) || !Resolve(name).empty())
    throw SqlError("Database '" + name + "' already exists. Choose a different database name.", 1801);
  std::string path = PathOf(name);
  int fd = OpenLockFile(path);
  if (fd < 0 || !TryLock(fd, F_WRLCK)) {
    if (fd >= 0) close(fd);
    throw SqlError("CREATE DATABASE failed. The server folder cannot be written.", 1802);
  }
  // Another process may have created it meanwhile.
  if (!Resolve(name).empty()) {
    close(fd);
    throw SqlError("Database '" + name + "' already exists. Choose a different database name.", 1801);
  }
  RemoveDbFiles(path);  // stale -wal/-shm of an earlier database of this name
  if (!CreateDbFile(path)) {
    RemoveDbFiles(path);
    close(fd);
    throw SqlError("CREATE DATABASE failed. The file for database '" + name + "' cannot be created.", 1802);
  }
  close(fd);
}

// The ".lock" file stays behind. If it were removed, a process that already had it open would lock
// a file that later callers no longer reach by name.
void ServerFolder::Drop(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  if (IsSystemDatabase(name))
    throw SqlError("Cannot drop the database '" + name + "' because it is a system database.", 3708);
  std::string stored = Resolve(name);
  if (stored.empty())
    throw SqlError("Cannot drop the database '" + name + "', because it does not exist or you do not have permission.",
                   3701);
  int fd = LockExclusive(stored, "drop");
  RemoveDbFiles(PathOf(stored));
  close(fd);
}

// Changing only the case, as from "sales" to "Sales", is allowed: the new name then resolves to
// the database itself. Any other existing name is refused.
void ServerFolder::Rename(const std::string& name, const std::string& newName) {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  if (!IsPlainIdentifier(newName)) throw SqlError("Incorrect syntax near '" + GbkLeft(newName, 40) + "'.", 102);
  std::string stored = Resolve(name);
  if (stored.empty() || IsSystemDatabase(name))
    throw SqlError("Database '" + name + "' does not exist. Make sure that the name is entered correctly.", 911);
  std::string other = Resolve(newName);
  if (IsSystemDatabase(newName) || (!other.empty() && !EqualsNoCase(other, stored)))
    throw SqlError("The database name '" + newName + "' already exists. Specify a unique database name.", 1801);
  int fd = LockExclusive(stored, "alter");
  int fd2 = -1;
  // A really new name is locked as well, so nobody can create or open it before the move is done.
  // Resolve runs once more under that lock to catch a database created since the first check.
  if (!EqualsNoCase(stored, newName)) {
    fd2 = OpenLockFile(PathOf(newName));
    if (fd2 < 0 || !TryLock(fd2, F_WRLCK) || !Resolve(newName).empty()) {
      if (fd2 >= 0) close(fd2);
      close(fd);
      throw SqlError("The database name '" + newName + "' already exists. Specify a unique database name.", 1801);
    }
  }
  // A clean close leaves no -wal; move whatever is there along.
  std::string from = PathOf(stored), to = PathOf(newName);
  // The main file moves first; if that fails, the log files keep their names and still belong to
  // the old one.
  bool ok = rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
  if (ok) {
    for (const char* ext : {"-wal", "-shm"}) {
      if (FileExists(from + ext)) rename(NativePath(from + ext).c_str(), NativePath(to + ext).c_str());
    }
  }
  if (fd2 >= 0) close(fd2);
  close(fd);
  if (!ok) throw SqlError("The database '" + stored + "' cannot be renamed.", 5030);
}

// Clears what killed processes left of their replacements. The names are collected first, so the
// folder is not changed while it is being read.
void ServerFolder::RemoveAbandonedTemporaries() {
  std::vector<std::string> stems;
  DIR* d = opendir(NativePath(folder_).c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    // Cutting at the last ".db" gives the same stem for the main file, its log files and its lock
    // file, so "sales~new~4120~1.db.lock" alone is enough to find the leftovers.
    size_t dot = n.rfind(".db");
    if (dot == std::string::npos) continue;
    n.resize(dot);
    if (IsTemporaryDatabaseName(n) && std::find(stems.begin(), stems.end(), n) == stems.end()) stems.push_back(n);
  }
  closedir(d);
  // A replacement under way holds its lock; only those of killed processes
  // can be locked here.
  for (const std::string& n : stems) {
    const std::string path = PathOf(n);
    int fd = OpenLockFile(path);
    if (fd < 0) continue;
    if (TryLock(fd, F_WRLCK)) {
      RemoveDbFiles(path);
      unlink(NativePath(path + ".lock").c_str());
    }
    close(fd);
  }
}

// The exclusive lock is only probed and given back at once, so the old database stays usable while
// the new one is filled. Commit has to take the lock again and can still fail then.
std::unique_ptr<DatabaseReplacement> ServerFolder::BeginReplace(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  std::string stored = Resolve(name);
  if (stored.empty() || IsSystemDatabase(name) || IsTemporaryDatabaseName(name))
    throw SqlError("Database '" + name + "' does not exist. Make sure that the name is entered correctly.", 911);
  // Refused at once while someone uses it, rather than after the fill.
  close(LockExclusive(stored, "replace"));
  return Begin(stored, true);
}

// A temporary name is accepted and cut back to its base, so "sales~new~4120~1" leads to "sales".
// Adding a second mark to it would make a name that IsTemporaryDatabaseName rejects.
std::unique_ptr<DatabaseReplacement> ServerFolder::BeginScratch(const std::string& of) {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  const size_t mark = of.find(kTemporaryMark);
  std::string stored = Resolve(mark == std::string::npos ? of : of.substr(0, mark));
  if (stored.empty() || IsSystemDatabase(stored))
    throw SqlError("Database '" + of + "' does not exist. Make sure that the name is entered correctly.", 911);
  return Begin(stored, false);
}

// Creates and registers the temporary database; the callers hold mu_. Process id and counter make
// the name, so the first one of process 4120 for "sales" is "sales~new~4120~1".
std::unique_ptr<DatabaseReplacement> ServerFolder::Begin(const std::string& stored, bool replacement) {
  static unsigned counter = 0;
  const std::string temporary =
      stored + std::string(kTemporaryMark) + std::to_string(getpid()) + "~" + std::to_string(++counter);
  const std::string path = PathOf(temporary);
  int fd = OpenLockFile(path);
  if (fd < 0 || !TryLock(fd, F_WRLCK)) {
    if (fd >= 0) close(fd);
    throw SqlError("CREATE DATABASE failed. The server folder cannot be written.", 1802);
  }
  // An earlier process with the same id may have left files under this name.
  RemoveDbFiles(path);
  if (!CreateDbFile(path, true)) {
    RemoveDbFiles(path);
    unlink(NativePath(path + ".lock").c_str());
    close(fd);
    throw SqlError("CREATE DATABASE failed. The file for database '" + stored + "' cannot be created.", 1802);
  }
  // From here on a shared lock like every user's, held until the end.
  TryLock(fd, F_RDLCK);
  const std::string key = LowerAscii(temporary);
  // Registering the lock lets Acquire on the temporary name join this entry instead of opening a
  // second descriptor. The use created here is the one that Commit expects to find alone.
  open_.push_back({key, Open{fd, {}}});
  std::unique_ptr<DatabaseUse> use(new DatabaseUse(this, key, temporary, {}));
  open_.back().second.uses.push_back(use.get());
  return std::unique_ptr<DatabaseReplacement>(
      new DatabaseReplacement(this, stored, temporary, std::move(use), replacement));
}

// For a replacement, starts a thread that writes the file out during the fill, so that less is
// left for the sync at the commit. If the descriptor cannot be opened, the thread is simply not
// started.
DatabaseReplacement::DatabaseReplacement(ServerFolder* f, std::string name, std::string temporary,
                                         std::unique_ptr<DatabaseUse> use, bool writeBack)
    : folder_(f), name_(std::move(name)), temporary_(std::move(temporary)), use_(std::move(use)) {
  // A scratch database is removed unread by the disk: nothing to send.
  scratch_ = !writeBack;
  if (scratch_) return;
  const int fd = open(NativePath(folder_->PathOf(temporary_)).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) writeBack_ = std::thread([this, fd] { WriteBack(fd); });
}

// Runs on its own thread and owns fd. The wait returns false after 100 ms, which leads to another
// pass, and true once a stop is asked for.
void DatabaseReplacement::WriteBack(int fd) {
  std::unique_lock<std::mutex> l(writeBackMu_);
  while (!writeBackWake_.wait_for(l, std::chrono::milliseconds(100), [this] { return writeBackStop_; })) {
    // The mutex is free during the system call, so StopWriteBack can set its flag meanwhile.
    // Offset 0 with length 0 covers the file to its end.
    l.unlock();
    // Starts the writing of what is dirty and does not wait for it: the
    // fsync at the commit still makes it durable.
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    l.lock();
  }
  close(fd);
}

// May be called repeatedly: after the join, or when no thread was started, it returns at once. The
// mutex is released before the join because the thread needs it to leave its wait.
void DatabaseReplacement::StopWriteBack() {
  if (!writeBack_.joinable()) return;
  {
    std::lock_guard<std::mutex> l(writeBackMu_);
    writeBackStop_ = true;
  }
  writeBackWake_.notify_one();
  writeBack_.join();
}

// Without a successful Commit the temporary database is discarded, also when Commit threw. The
// files go while the shared lock is still held; resetting use_ last gives that lock up.
DatabaseReplacement::~DatabaseReplacement() {
  StopWriteBack();
  if (committed_ || !folder_) return;
  std::lock_guard<std::recursive_mutex> lock(folder_->mu_);
  const std::string path = folder_->PathOf(temporary_);
  RemoveDbFiles(path);
  unlink(NativePath(path + ".lock").c_str());
  use_.reset();
}

// The new file is settled before the old database is locked, which keeps the time others are shut
// out short. A failure before the rename leaves the old database in place and the temporary one to
// the destructor. A repeated call after success does nothing.
void DatabaseReplacement::Commit() {
  ServerFolder& f = *folder_;
  std::lock_guard<std::recursive_mutex> lock(f.mu_);
  if (committed_) return;
  if (scratch_) throw SqlError("The database '" + temporary_ + "' cannot replace another.", 5030);
  // Ends the background writing and closes its descriptor before the file is settled and renamed.
  StopWriteBack();
  const std::string temporaryPath = f.PathOf(temporary_);
  ServerFolder::Open* mine = f.FindOpen(LowerAscii(temporary_));
  // Connections that filled the database must have ended their uses; only the one held here may
  // remain.
  if (!mine || mine->uses.size() != 1)
    throw SqlError("The new database '" + name_ + "' is still in use.", 3702);
  if (!SettleIntoMainFile(temporaryPath))
    throw SqlError("The new database '" + name_ + "' cannot be written.", 5123);
  // Looked up anew, because the database may have been dropped or renamed during the fill.
  const std::string stored = f.Resolve(name_);
  if (stored.empty())
    throw SqlError("Database '" + name_ + "' does not exist. Make sure that the name is entered correctly.", 911);
  int fd = f.LockExclusive(stored, "replace");
  const std::string path = f.PathOf(stored);
  // The old file must stand alone too: a log left beside it would be
  // replayed into the new file.
  if (!SettleIntoMainFile(path)) {
    close(fd);
    throw SqlError("Cannot replace database \"" + stored + "\" because it is currently in use.", 3702);
  }
  // The old file's pages and blocks are given back when its last
  // descriptor closes: that is done beside the caller, who goes on at once.
  const int old = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  // Both files are in the same folder, so the rename swaps them in one step: another process finds
  // either the old database or the new one under the name.
  if (rename(NativePath(temporaryPath).c_str(), NativePath(path).c_str()) != 0) {
    if (old >= 0) close(old);
    close(fd);
    throw SqlError("The database '" + stored + "' cannot be replaced.", 5030);
  }
  if (old >= 0) std::thread([old] { close(old); }).detach();
  SyncFolder(f.folder());
  committed_ = true;
  // The main file has already moved away; this clears log files that may remain under the
  // temporary name.
  RemoveDbFiles(temporaryPath);
  unlink(NativePath(temporaryPath + ".lock").c_str());
  use_.reset();
  // The lock on the replaced database is held until here, so new users get in only after the swap
  // and the cleanup.
  close(fd);
}

}  // namespace vy::sql
