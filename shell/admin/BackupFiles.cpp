/*
 * Makes names for backup files, remembers their folder, finds such files in a folder tree and
 * words the tips shown around backup and restore. Naming and search depend on each other: a made
 * name ends in the prefix and .bak, and the search accepts files by that ending, so a change to
 * one needs the other. Paths are held in the program's own text form and converted just before a
 * file system call. The search walks ordinary entries first and links afterwards, with one shared
 * record of what it has met.
 */
#include "shell/admin/BackupFiles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <utility>

#include "common/StrUtil.h"
#include "common/VyCsTab.h"
#include "platform/localdb/LocalDb.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "shell/admin/VyMDBBak.h"

namespace {
const char* const kBlank = "";  // the %4s of the tips stays empty
}  // namespace

std::string MakeBackupFileName(const std::string& unitName, int calYear, int month, int day, int dataYear,
                               const std::string& prefix) {
  // Walked by characters so that a GBK trail byte equal to '\' is kept.
  std::string unit;
  for (size_t i = 0; i < unitName.size();) {
    size_t n = vy::GbkCharLen(unitName, i);
    if (n == 1 && (unitName[i] == '/' || unitName[i] == '\\')) {
      unit += '_';
    } else if (n == 1 && unitName[i] == '.' && i + 1 < unitName.size() && unitName[i + 1] == '.') {
      // Both dots are consumed at once: "a..b" becomes "a__b", and "a...b" becomes "a__.b".
      unit += "__";
      n = 2;
    } else {
      unit.append(unitName, i, n);
    }
    i += n;
  }
  std::string first = vy::Format("%s%d", unit.c_str(), calYear);
  // Adding 10000 keeps month and day at four digits, and the extra leading 1 is cut off below. For
  // 5 March, data year 2024 and prefix P, 10305_2024_P.bak becomes 0305_2024_P.bak, so unit U in
  // 2025 gives U20250305_2024_P.bak.
  std::string second = vy::Format("%d_%d_%s.bak", 10000 + 100 * month + day, dataYear, prefix.c_str());
  return first + second.substr(1);
}

std::string MakeBackupFileName(const std::string& unitName, int dataYear, const std::string& prefix) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0, hence the two additions.
  return MakeBackupFileName(unitName, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, dataYear, prefix);
}

// The result can be joined directly with a file name; a folder already ending in either separator
// is returned unchanged.
std::string WithSeparator(const std::string& folder) {
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder;
  return folder + "/";
}

// Settings that cannot be read count as no folder remembered, so the caller gets a usable path in
// each case, at worst the root when HOME is missing or empty.
std::string LoadBackupFolder(vy::localdb::Database* local) {
  std::string folder;
  if (local) {
    try {
      CVyCsTab row(local);
      if (row.Select(VyCs::kBackupFolder, 1, row, local)) folder = row.CsVal;
    } catch (const vy::localdb::DaoError&) {
    }
  }
  // No floppy drive here: the user's home folder stands in for it.
  if (folder.empty()) {
    const char* home = std::getenv("HOME");
    return WithSeparator(vy::FromNativePath(home && *home ? home : "/"));
  }
  return WithSeparator(folder);
}

void SaveBackupFolder(vy::localdb::Database* local, const std::string& folder) {
  if (!local) return;
  try {
    CVyCsTab row(local);
    // Deleting first leaves one row under this key whether or not there was one before. A DaoError
    // is swallowed, so failing to remember the folder does not disturb the caller.
    row.Delete(VyCs::kBackupFolder, 1, local);
    row.SetRow(VyCs::kBackupFolder, 1, "", folder);
    row.Insert(row, local);
  } catch (const vy::localdb::DaoError&) {
  }
}

namespace {

struct FolderSearch {
  std::string upperPrefix;
  std::string root;  // the chosen folder as the file system resolves it, with '/'
  const std::function<bool()>* stop;
  // Device and inode identify an entry whatever its path, so a cycle of links ends and a file with
  // two hard links is listed once.
  std::set<std::pair<dev_t, ino_t>> seen;  // folders and files already met
  std::vector<std::string>* files;
  bool stopped = false;
  // Entries reached through a link, taken once the rest is walked: what
  // can be reached without a link is listed under its own path.
  std::vector<std::string> links;

  bool Inside(const std::string& native) const {
    // With a null buffer realpath allocates the result, which must be freed here. A path that
    // cannot be resolved counts as outside.
    char* real = realpath(native.c_str(), nullptr);
    if (!real) return false;
    // The added slash makes the comparison end at a folder boundary: without one, /a/bak2 would
    // pass as lying inside /a/bak.
    std::string r = std::string(real) + "/";
    free(real);
    return r.compare(0, root.size(), root) == 0;
  }

  bool Stop() {
    // Once the callback has said stop it is not asked again, and every level of the walk unwinds.
    // An empty function never stops the search.
    if (!stopped && *stop && (*stop)()) stopped = true;
    return stopped;
  }

  void Walk(const std::string& base) {
    WalkFolder(base);
    // Entry can walk a linked folder and append further links, so the size is read anew each round
    // and the path is copied: growing the vector may move its strings.
    for (size_t i = 0; i < links.size() && !Stop(); ++i) {
      const std::string path = links[i];
      Entry(path, path.substr(path.find_last_of('/') + 1), true);
    }
  }

  void WalkFolder(const std::string& base) {
    DIR* dir = opendir(vy::NativePath(base).c_str());
    if (!dir) return;  // unreadable: skipped
    // The names are gathered and the folder closed before going deeper, so nested folders do not
    // each hold an open handle.
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
      std::string n = vy::FromNativePath(e->d_name);
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(dir);
    for (const std::string& n : names) {
      if (Stop()) return;
      Entry(base + n, n, false);
    }
  }

  void Entry(const std::string& path, const std::string& n, bool followLink) {
    const std::string native = vy::NativePath(path);
    struct stat link, st;
    // lstat describes the link itself, stat below its target; a link whose target is missing drops
    // out there.
    if (lstat(native.c_str(), &link) != 0) return;
    if (S_ISLNK(link.st_mode) && !followLink) {
      links.push_back(path);
      return;
    }
    if (stat(native.c_str(), &st) != 0) return;
    // A link is followed only where it stays inside the chosen folder.
    if (S_ISLNK(link.st_mode) && !Inside(native)) return;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return;  // no FIFO, device or socket
    // Comes after the link tests, so a link that is put off or refused does not mark its target as
    // met.
    if (!seen.insert({st.st_dev, st.st_ino}).second) return;
    if (S_ISDIR(st.st_mode)) {
      WalkFolder(path + "/");
      return;
    }
    size_t dot = n.rfind('.');
    if (dot == std::string::npos || vy::GbkUpper(n.substr(dot + 1)) != "BAK") return;
    const std::string stem = vy::GbkUpper(n.substr(0, dot));
    // The stem must end in the prefix, compared in upper case: prefix P1 accepts
    // u20250305_2024_p1.bak. An empty prefix accepts any stem of at least three bytes.
    if (stem.size() < 3 || stem.size() < upperPrefix.size() ||
        stem.compare(stem.size() - upperPrefix.size(), upperPrefix.size(), upperPrefix) != 0)
      return;
    if (access(native.c_str(), R_OK) != 0) return;
    files->push_back(path);
  }
};

}  // namespace

// Found paths are added to files without clearing it. False means only that the search was
// stopped; a folder that cannot be resolved returns true with nothing added.
bool FindBackupFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& files,
                     const std::function<bool()>& stop) {
  const std::string base = WithSeparator(folder);
  FolderSearch search;
  search.upperPrefix = vy::GbkUpper(prefix);
  search.stop = &stop;
  search.files = &files;
  char* real = realpath(vy::NativePath(base).c_str(), nullptr);
  if (!real) return true;
  search.root = std::string(real);
  free(real);
  if (search.root.empty() || search.root.back() != '/') search.root += '/';
  struct stat st;
  // The starting folder is marked as met, so a link leading back to it is not walked again.
  if (stat(vy::NativePath(base).c_str(), &st) == 0) search.seen.insert({st.st_dev, st.st_ino});
  search.Walk(base);
  return !search.stopped;
}

std::string FileSizeKb(const std::string& path) {
  struct stat st;
  // Whole kilobytes, rounded down: 1023 bytes give 0 and 2048 give 2. A file that cannot be
  // examined also counts as 0.
  double kb = stat(vy::NativePath(path).c_str(), &st) == 0 ? static_cast<double>(st.st_size / 1024) : 0;
  std::string s = vy::Trim(NumToStr(kb, 0, 0, 0));
  return s.empty() ? "0" : s;
}

std::string BackupStartTip() { return vy::Format("%4s备份数据前应当先从数据库中卸出数据，请按“卸出数据”按扭卸出数据。", kBlank); }

std::string RestoreStartTip() {
  return vy::Format(
      "%4s恢复数据前应当先从存储介质中选择备份文件，请按“浏览”按扭选择备份文件所处的位置（即所处的文件夹）。", kBlank);
}

// The length is read from disk during the call, so the export must be complete by then.
std::string ExportedTip(const std::string& exportPath) {
  return vy::Format("%4s已成功地卸出数据！\r\n", kBlank) +
         vy::Format("%4s备份件长度为：%s千字节。\r\n", kBlank, FileSizeKb(exportPath).c_str()) +
         vy::Format("%4s准备好备份介质，系统为您默认3.5英寸1.4M软盘，", kBlank) +
         "若不是默认备份介质，请按“浏览”按扭找出您的备份文件存放位置。" + "然后请按“拷贝”按扭拷贝备份文件。\r\n" +
         vy::Format("%4s此时您也可以使用其它备份工具将文件“%s”拷贝到您的介质上", kBlank, exportPath.c_str()) +
         "(如光盘刻录程序)，若这样，现在您即可退出！";
}

std::string CopiedTip() {
  return vy::Format("%4s备份成功，若还想拷贝一个备件，请更换存储介质(或位置)后，再按“拷贝”按扭拷贝！", kBlank);
}

// Names, operator and time come from h but the length from the file at path, so both arguments
// must belong to the same backup.
std::string BackupDetailsTip(const std::string& path, const CVyMDBBak& h) {
  return vy::Format("%4s这是一个可用备份件：\r\n", kBlank) +
         vy::Format("%4s备份件长度为：%s千字节。\r\n", kBlank, FileSizeKb(path).c_str()) +
         vy::Format("%4s原始数据文件名：%s\r\n", kBlank, h.m_sDatabaseName.c_str()) +
         vy::Format("%4s数据文件的主体：%s\r\n", kBlank, h.m_sUnitName.c_str()) +
         vy::Format("%4s原备份人：%s\r\n", kBlank, h.m_sOperator.c_str()) +
         vy::Format("%4s备份时间：%s\r\n", kBlank, h.m_sTimeStamp.c_str()) +
         vy::Format("%4s请按“恢复数据”按扭即可将所选备份件中的数据", kBlank) + "替换您当前年度文件中的数据！";
}
