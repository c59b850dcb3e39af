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
#include "platform/sqlserver/Tokenizer.h"
#include "platform/text/Gbk.h"

namespace vy::sql {
namespace {

bool FileExists(const std::string& gbkPath) {
  struct stat st;
  return stat(NativePath(gbkPath).c_str(), &st) == 0;
}

// fcntl lock on the whole file, without waiting.
bool TryLock(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  return fcntl(fd, F_SETLK, &fl) == 0;
}

int OpenLockFile(const std::string& path) {
  return open(NativePath(path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

void RemoveDbFiles(const std::string& path) {
  for (const char* ext : {"", "-wal", "-shm", "-journal"}) unlink(NativePath(path + ext).c_str());
}

}  // namespace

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
    if (e.folder.empty() || e.folder[0] != '/') e.folder.clear();
    while (e.folder.size() > 1 && e.folder.back() == '/') e.folder.pop_back();
    r.push_back(std::move(e));
  }
  return r;
}

namespace {
std::vector<DataSourceEntry> ReadDataSources() {
  std::ifstream in(NativePath(ConfigDir() + "/datasources"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseDataSources(text);
}
}  // namespace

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
    if (!EqualsNoCase(e.name, dsn) || e.folder.empty()) continue;
    if (!MakeDirs(e.folder)) return false;
    out->dsn = e.name;
    out->engine = "sqlite";
    out->folder = e.folder;
    return true;
  }
  return false;
}

std::vector<std::string> DataSources() {
  std::vector<std::string> r{kDefaultDataSource};
  for (const DataSourceEntry& e : ReadDataSources()) {
    bool dup = false;
    for (auto& x : r) dup = dup || EqualsNoCase(x, e.name);
    if (!dup) r.push_back(e.name);
  }
  return r;
}

DatabaseUse::~DatabaseUse() {
  if (folder_) folder_->Unregister(this);
}

ServerFolder& ServerFolder::For(const std::string& folder) {
  static std::mutex mu;
  static std::map<std::string, std::unique_ptr<ServerFolder>> all;
  std::lock_guard<std::mutex> lock(mu);
  auto& p = all[folder];
  if (!p) p.reset(new ServerFolder(folder));
  return *p;
}

std::string ServerFolder::Resolve(std::string_view name) const {
  if (!IsPlainIdentifier(name)) return "";
  std::string exact = std::string(name);
  if (FileExists(PathOf(exact))) return exact;
  for (auto& e : List())
    if (EqualsNoCase(e.name, name)) return e.name;
  return "";
}

std::string ServerFolder::PathOf(const std::string& storedName) const { return folder_ + "/" + storedName + ".db"; }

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

ServerFolder::Open* ServerFolder::FindOpen(const std::string& key) {
  for (auto& p : open_)
    if (p.first == key) return &p.second;
  return nullptr;
}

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

int ServerFolder::LockExclusive(const std::string& stored, const char* what) {
  std::string key = LowerAscii(stored);
  // Idle attachments do not keep a database in use; ask them to let go.
  if (Open* o = FindOpen(key)) {
    std::vector<DatabaseUse*> uses = o->uses;
    for (DatabaseUse* u : uses)
      if (u->release_) u->release_();
  }
  auto inUse = [&]() {
    return SqlError(std::string("Cannot ") + what + " database \"" + stored + "\" because it is currently in use.",
                    3702);
  };
  if (FindOpen(key)) throw inUse();
  int fd = OpenLockFile(PathOf(stored));
  if (fd < 0) throw SqlError("The server folder cannot be written.", 5123);
  if (!TryLock(fd, F_WRLCK)) {
    close(fd);
    throw inUse();
  }
  return fd;
}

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
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(NativePath(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  if (rc != SQLITE_OK) {
    RemoveDbFiles(path);
    close(fd);
    throw SqlError("CREATE DATABASE failed. The file for database '" + name + "' cannot be created.", 1802);
  }
  close(fd);
}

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

}  // namespace vy::sql
