/*
 * Finds the program's folders from environment variables, with fallbacks under the home folder.
 * Lookups work on the file system's UTF-8 names and turn the result into GBK on return. Nothing is
 * cached, so each call reads the environment again and DataDir and ConfigDir try to create their
 * folder again.
 */
#include "platform/paths/Paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/text/Gbk.h"

namespace vy {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // A variable set to nothing counts as unset, so the fallbacks apply.
  return v && *v ? std::string(v) : std::string();
}

std::string Home() {
  std::string h = Env("HOME");
  return h.empty() ? std::string("/tmp") : h;
}

// A lone "/" is kept; "/data//" becomes "/data".
std::string StripSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

std::string NativePath(std::string_view gbkPath) { return GbkToUtf8(gbkPath); }
std::string FromNativePath(std::string_view nativePath) { return Utf8ToGbk(nativePath); }

bool MakeDirs(std::string_view gbkPath, unsigned mode) {
  std::string p = NativePath(gbkPath);
  if (p.empty()) return false;
  // Starts at 1 to pass over a leading '/': "/a/b" makes "/a", then "/a/b".
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      std::string part = p.substr(0, i);
      if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST also covers a plain file of that name, so the final path is checked to be a folder.
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DataDir() {
  std::string d = Env("VYDL_DATA_DIR");
  if (d.empty()) {
    std::string x = Env("XDG_DATA_HOME");
    d = (x.empty() ? Home() + "/.local/share" : x) + "/" + kProgramName;
  }
  d = StripSlash(d);
  MakeDirs(FromNativePath(d));
  return FromNativePath(d);
}

std::string ConfigDir() {
  std::string x = Env("XDG_CONFIG_HOME");
  std::string d = StripSlash((x.empty() ? Home() + "/.config" : x) + "/" + kProgramName);
  // The mode also applies to parents created on the way, such as ~/.config.
  MakeDirs(FromNativePath(d), 0700);
  return FromNativePath(d);
}

std::string ExePath() { return DataDir() + "/" + kProgramName + ".bin"; }

std::string DocumentsDir() {
  const std::string home = StripSlash(Home());
  const std::string x = Env("XDG_CONFIG_HOME");
  std::ifstream in((x.empty() ? home + "/.config" : x) + "/user-dirs.dirs");
  // Lines such as XDG_DOCUMENTS_DIR="$HOME/文档": an absolute path or one
  // under $HOME, as xdg-user-dirs writes them.
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    if (line.rfind(key, 0) != 0) continue;
    const size_t end = line.find('"', key.size());
    if (end == std::string::npos) break;
    std::string v = line.substr(key.size(), end - key.size());
    // With home "/home/u", "$HOME/Docs" becomes "/home/u/Docs"; 5 is the length of "$HOME".
    if (v.rfind("$HOME", 0) == 0)
      v = home + v.substr(5);
    else if (v.empty() || v[0] != '/')
      break;
    v = StripSlash(v);
    // A documents folder set to the home folder means none.
    if (v != home) return FromNativePath(v);
    break;
  }
  struct stat st;
  const std::string docs = home + "/Documents";
  if (stat(docs.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return FromNativePath(docs);
  return FromNativePath(home);
}

}  // namespace vy
