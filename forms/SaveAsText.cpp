/*
 * Turns the rows of a grid document into tab-separated text and puts it on disk. LoadTextChoice
 * supplies one flag per shown column, BuildTextOutput takes those flags, and StoreTextChoice keeps
 * them under the document kind and form number. The text, built with bare LF, goes to
 * WriteTextFile, which converts the line ends and makes the finished file appear in one step. The
 * folder helpers use the local database instead of the document's; an error while reading there
 * leads to the documents folder.
 */
#include "forms/SaveAsText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/StrUtil.h"
#include "common/VyCsTab.h"
#include "common/VyDatabase.h"
#include "controls/VyFilePath.h"
#include "forms/VyDocData.h"
#include "platform/localdb/LocalDb.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"

std::string TextChoiceOf(const std::vector<bool>& chosen) {
  std::string text = " ";
  for (size_t i = 0; i < chosen.size(); ++i)
    if (chosen[i]) text += vy::Format("%d ", int(i));
  return text;
}

// Each number is looked up with a space on both sides, so " 12 " selects column 12 but not column
// 1. Stored numbers at or above count are ignored, and a negative count gives an empty choice.
std::vector<bool> ParseTextChoice(const std::string& stored, int count) {
  std::vector<bool> chosen(size_t(std::max(count, 0)), false);
  const std::string padded = " " + stored + " ";
  for (int i = 0; i < count; ++i) chosen[size_t(i)] = padded.find(vy::Format(" %d ", i)) != std::string::npos;
  return chosen;
}

std::vector<bool> LoadTextChoice(CVyDocData& doc) {
  CVyCsTab tab(doc.m_pDb);
  const std::string stored = tab.SelectByName(VyCs::kSaveTextColumns, doc.m_nDocKind,
                                              vy::Format("%d", doc.m_Entry.nForm), nullptr, doc.m_pDb);
  return ParseTextChoice(stored, TextColumnCount(doc));
}

// The delete and the insert stand or fall together. If the caller already has a transaction open,
// this joins it and leaves commit and rollback to the caller.
bool StoreTextChoice(CVyDocData& doc, const std::vector<bool>& chosen) {
  CVyDatabase* db = doc.m_pDb;
  if (!db || !db->IsOpen()) return false;
  const bool own = !db->InTransaction();
  if (own && !db->BeginTrans()) return false;
  const std::string form = vy::Format("%d", doc.m_Entry.nForm);
  bool ok = db->ExecSQL(vy::Format("Delete From SysCsTab Where Cs=%d And CsN=%d And CsNa='%s'",
                                   VyCs::kSaveTextColumns, doc.m_nDocKind, form.c_str()));
  if (ok) {
    CVyCsTab row(db);
    row.SetRow(VyCs::kSaveTextColumns, doc.m_nDocKind, form, TextChoiceOf(chosen));
    ok = row.Insert(row, nullptr, db);
  }
  if (own) {
    if (ok) ok = db->CommitTrans();
    if (!ok && db->InTransaction()) db->Rollback();
  }
  return ok;
}

int TextColumnCount(CVyDocData& doc) { return doc.m_nShowCount; }

void BuildTextOutput(CVyDocData& doc, const std::vector<bool>& chosen, std::string* preview, std::string* file) {
  if (preview) preview->clear();
  if (file) file->clear();
  const int columns = std::min(TextColumnCount(doc), int(chosen.size()));
  std::vector<int> cols;
  std::vector<bool> number;
  for (int c = 0; c < columns; ++c) {
    if (!chosen[size_t(c)]) continue;
    cols.push_back(c);
    // Cells are addressed by shown position, but column types by definition index, so m_ShowIndex
    // translates between them.
    const size_t def = size_t(doc.m_ShowIndex[size_t(c)]);
    number.push_back(def < doc.m_ColType.size() && doc.m_ColType[def].rfind("NUMBER", 0) == 0);
  }
  std::string line;
  for (int r = 0; r < doc.GetRowCount(); ++r) {
    line.clear();
    const std::vector<std::string>& row = doc.m_Rows[size_t(r)];
    // With columns 0 and 2 chosen and column 2 a NUMBER, the row {"a", "b", ""} gives "a", a tab
    // and "0". A row too short for a column counts as having an empty cell there.
    for (size_t k = 0; k < cols.size(); ++k) {
      if (k) line += '\t';
      const size_t c = size_t(cols[k]);
      const std::string* cell = c < row.size() ? &row[c] : nullptr;
      if (cell && !cell->empty())
        line += *cell;
      else if (number[k])
        line += '0';
    }
    if (preview) {
      preview->append(line);
      preview->append("\r\n");
    }
    if (file) {
      file->append(line);
      file->push_back('\n');
    }
  }
}

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size) {
    // write may take only part of the data, so the loop goes on with the rest, and starts again
    // after a signal.
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

std::string Reason(const char* what, int err) {
  return vy::Format("%s：%s", what, vy::FromNativePath(std::strerror(err)).c_str());
}

}  // namespace

bool WriteTextFile(const std::string& path, const std::string& fileText, std::string* reason) {
  std::string bytes;
  bytes.reserve(fileText.size() + fileText.size() / 8 + 16);
  size_t start = 0;
  while (start < fileText.size()) {
    size_t end = fileText.find('\n', start);
    if (end == std::string::npos) {
      bytes.append(fileText, start, std::string::npos);
      break;
    }
    bytes.append(fileText, start, end - start);
    bytes.append("\r\n");
    start = end + 1;
  }
  const std::string target = vy::NativePath(OsPath(path));
  // The temporary name sits beside the target because link() cannot cross file systems.
  std::string temp = target + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    if (reason) *reason = Reason("不能创建文件", errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  int err = ok ? 0 : errno;
  // Flushed before the final name is linked: a late write error shows up here or at close and
  // still keeps the file from appearing.
  if (ok && ::fsync(fd) != 0) ok = false, err = errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  if (!ok) {
    ::unlink(temp.c_str());
    // A write that returns 0 sets no errno, so EIO is reported when no reason was recorded.
    if (reason) *reason = Reason("写文件失败", err ? err : EIO);
    return false;
  }
  // mkstemp gives access to the owner alone. The umask can only be read by setting it, so it is
  // put back at once; with 022 the file gets mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(temp.c_str(), 0666 & ~mask);
  // link() refuses an existing name, so a file made meanwhile is kept.
  if (::link(temp.c_str(), target.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    if (reason) *reason = err == EEXIST ? std::string("文件名已存在！") : Reason("不能创建文件", err);
    return false;
  }
  ::unlink(temp.c_str());
  return true;
}

// Folders are created only while the status is still 1 after the existence check, and the status
// is read again afterwards for the result.
bool CheckTextFilePath(const std::string& path, std::string* message) {
  CVyFilePath check(path);
  if (check.GetStatus() == 1) check.CheckExists();
  if (check.GetStatus() == 1) {
    const std::string os = OsPath(path);
    const size_t slash = os.rfind('/');
    if (slash != std::string::npos && slash > 0 && !IsFolder(os.substr(0, slash)))
      check.CreateFolders(path.substr(0, slash));
  }
  std::string text;
  const int status = check.GetStatusText(text);
  if (message) *message = text;
  return status == 1;
}

namespace {

std::string LastTextFolder(vy::localdb::Database* local) {
  if (!local) return std::string();
  try {
    CVyCsTab tab(local);
    return tab.SelectByName(VyCs::kLastFiles, kTextFolderCsN, kTextFolderName, local);
  } catch (const vy::localdb::DaoError&) {
    return std::string();
  }
}

}  // namespace

// A built-in "A:\LIST.TXT" becomes the default folder plus "LIST.txt"; a name without that prefix
// is returned unchanged.
std::string DefaultTextFileName(CVyDocData& doc, vy::localdb::Database* local) {
  std::string name = doc.GetTextFileName();
  // The built-in name points at a floppy drive; its file name is kept.
  if (name.rfind("A:\\", 0) != 0) return name;
  name = name.substr(3);
  // The extension as this platform writes it.
  if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".TXT") == 0) name.replace(name.size() - 4, 4, ".txt");
  return DefaultTextFolder(local) + name;
}

std::string DefaultTextFolder(vy::localdb::Database* local) {
  std::string folder = LastTextFolder(local);
  if (folder.empty() || !IsFolder(folder)) folder = vy::DocumentsDir();
  if (folder.back() != '/') folder += '/';
  return folder;
}

void RememberTextFolder(const std::string& path, vy::localdb::Database* local) {
  if (!local) return;
  std::string p = OsPath(path);
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos) return;
  // "/a/b.txt" gives "/a"; for "/b.txt" the slash is at 0 and the root "/" is kept.
  std::string folder = p.substr(0, slash == 0 ? 1 : slash);
  try {
    CVyCsTab row(local);
    row.SetRow(VyCs::kLastFiles, kTextFolderCsN, kTextFolderName, folder);
    row.Replace(row, local);
  } catch (const vy::localdb::DaoError&) {
  }
}
