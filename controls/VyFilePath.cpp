/*
 * Splits a path into prefix, name, extension, drive and server, and keeps the outcome in one
 * status that later steps consult before going on. The constructor parses; CheckExists and
 * CreateFolders then look at the disk and may change the status, and GetStatusText turns it into a
 * message. ValidateFolderPath runs this sequence for a typed folder. Splitting works on
 * backslashes, and OsPath turns them into slashes before each system call.
 */
#include "controls/VyFilePath.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"

namespace {
bool HasAny(const std::string& s, const char* chars) { return s.find_first_of(chars) != std::string::npos; }
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
}  // namespace

std::string OsPath(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

bool PathExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  return ::stat(vy::NativePath(OsPath(path)).c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(vy::NativePath(OsPath(path)).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

CVyFilePath::CVyFilePath(const std::string& path) : m_strPath(path) { Parse(); }

void CVyFilePath::Parse() {
  m_strExt.clear();
  m_strName.clear();
  m_strDrive.clear();
  m_strServer.clear();
  // SplitPath sets the status only for an outcome other than a plain path, so it has to start at
  // 1.
  m_nStatus = 1;
  std::string prefix, rest;
  SplitPath(m_strPath, prefix, rest);
  // A drive's colon has gone into the prefix by now, so a colon still in rest is refused. After a
  // refusal by SplitPath rest is empty and the status -1 stands.
  if (HasAny(rest, ":?*|<>\"")) {
    m_nStatus = -1;
    return;
  }
  // For docs\report.txt the extension is txt and the name first becomes docs\report, then report
  // once the folders are cut off.
  const size_t dot = rest.rfind('.');
  m_strName = rest;
  if (dot != std::string::npos) {
    m_strExt = rest.substr(dot + 1);
    m_strName = rest.substr(0, dot);
  }
  const size_t bs = m_strName.rfind('\\');
  if (bs != std::string::npos) m_strName = m_strName.substr(bs + 1);
}

void CVyFilePath::SplitPath(const std::string& path, std::string& prefix, std::string& rest) {
  prefix.clear();
  rest.clear();
  if (path.empty()) {
    m_nStatus = 0;
    return;
  }
  if (HasAny(path, "?*|<>\"")) {
    m_nStatus = -1;
    return;
  }
  std::string p = path;
  std::replace(p.begin(), p.end(), '/', '\\');
  if (StartsWith(p, "\\\\")) {
    // A network path: no shares are reached from here, so a share is
    // always an invalid drive.
    prefix = "\\\\";
    std::string r = p.substr(2);
    // Refuses an empty server or folder name, as in a third leading backslash or a doubled one
    // further on.
    if (r.find("\\\\") != std::string::npos || StartsWith(r, "\\")) {
      m_nStatus = -1;
      return;
    }
    const size_t s1 = r.find('\\');
    if (s1 == std::string::npos) {
      m_strServer = r;
      prefix += r;
      m_nStatus = 5;
      return;
    }
    m_strServer = r.substr(0, s1);
    prefix += m_strServer + "\\";
    const std::string after = r.substr(s1 + 1);
    const size_t s2 = after.find('\\');
    if (s2 == std::string::npos) {
      m_strDrive = after;
      prefix += after;
    } else {
      m_strDrive = after.substr(0, s2);
      prefix += after.substr(0, s2 + 1);
      rest = after.substr(s2 + 1);
    }
    m_nStatus = 4;
    return;
  }
  if (p == ".") {
    prefix = ".\\";
    return;
  }
  if (StartsWith(p, "\\")) {
    prefix = "\\";
    rest = p.substr(1);
    return;
  }
  if (StartsWith(p, ".\\") || p == "..") {
    prefix = p.substr(0, 2);
    rest = p.substr(2);
    return;
  }
  if (StartsWith(p, "..\\")) {
    prefix = "..\\";
    rest = p.substr(3);
    return;
  }
  // Refuses other names with a leading dot, such as .config. The forms for the current and parent
  // folder must be tested before this, or they would be refused too.
  if (StartsWith(p, ".")) {
    m_nStatus = -1;
    return;
  }
  const size_t colon = p.find(':');
  if (colon != std::string::npos) {
    // Drive letters: there are none here, so the drive never exists.
    m_strDrive = p.substr(0, colon);
    // The prefix gets its backslash whether or not one was written, so D:x and D:\x split alike.
    prefix = p.substr(0, colon + 1) + "\\";
    rest = p.substr(colon + 1);
    if (StartsWith(rest, "\\")) rest = rest.substr(1);
    m_nStatus = 4;
    return;
  }
  prefix = ".\\";
  rest = p;
}

void CVyFilePath::CheckExists() {
  // Testing only at status 1 keeps an earlier refusal from being overwritten. A folder at the path
  // leaves the status at 1.
  if (m_nStatus != 1) return;
  struct stat st;
  if (::stat(vy::NativePath(OsPath(m_strPath)).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) m_nStatus = 2;
}

void CVyFilePath::CreateFolders(const std::string& path) {
  // The given path is split afresh, but CheckExists looks at m_strPath, so pass the path the
  // object was built with.
  m_nStatus = 1;
  std::string prefix, rest;
  SplitPath(path, prefix, rest);
  CheckExists();
  if (m_nStatus != 1) return;
  if (HasAny(rest, ":?*|<>\"")) {
    m_nStatus = -1;
    return;
  }
  std::string growing = prefix;
  size_t pos = 0;
  while (pos < rest.size()) {
    const size_t bs = rest.find('\\', pos);
    const size_t end = bs == std::string::npos ? rest.size() : bs + 1;
    growing += rest.substr(pos, end - pos);
    pos = end;
    if (!PathExists(growing) && ::mkdir(vy::NativePath(OsPath(growing)).c_str(), 0755) != 0) {
      m_nStatus = -21;
      return;
    }
  }
}

int CVyFilePath::GetStatusText(std::string& text) const {
  switch (m_nStatus) {
    case 1: text = "文件名正确！"; break;
    case 0: text = "文件名为空！"; break;
    case 2: text = "文件名已存在！"; break;
    case 4: text = "文件名中含有无效驱动器名！"; break;
    case 5: text = "文件名无驱动器名！"; break;
    case -1: text = "文件名不能包含以下字母！\n\n\t/?*|<>\""; break;
    case -21: text = "创建文件夹失败！"; break;
    default: text.clear(); break;
  }
  return m_nStatus;
}

bool ValidateFolderPath(const std::string& path) {
  if (path.empty()) {
    vy::ui::Stop("没有指定文件夹名！");
    return false;
  }
  CVyFilePath fp(path);
  fp.CheckExists();
  std::string text;
  if (fp.GetStatusText(text) != 1) {
    vy::ui::Stop(text);
    return false;
  }
  // Answering no still accepts the path, so true does not promise that the folder exists.
  if (!PathExists(path) && vy::ui::AskYesNo(vy::Format("文件夹“%s”不存在，要创建它吗？", path.c_str()))) {
    fp.CreateFolders(path);
    if (fp.GetStatusText(text) == -21) {
      vy::ui::Stop(text);
      return false;
    }
  }
  return true;
}
