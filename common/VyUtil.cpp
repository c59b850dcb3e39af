/*
 * Takes report paths apart and resolves them, searches folders for report files and picks texts
 * out of cells. Paths are handled as GBK bytes and walked by whole characters; OsPath converts
 * them just before a system call, and ForEachEntry converts the names found back. ParseReportPath
 * and MakeSubTablePath work on the text alone and never look at the disk, while FindTemplateFile,
 * FindDataFile and SearchFile do. The class holds no state, so its methods can be called in any
 * order.
 */
#include "common/VyUtil.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <optional>

#include "common/PrinterPort.h"
#include "common/TextUtil.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"

namespace {

constexpr char kEsc = 27;
constexpr char kFieldSep = 28;
// Folders nested deeper than this are not searched (a guard against loops
// of links and runaway trees).
constexpr int kMaxSearchDepth = 64;

bool IsSepChar(char c) { return c == '/' || c == '\\'; }

// Position of the last separator that is a character of its own (a "\" can
// be the second byte of a double-byte character); npos when none.
size_t LastSep(std::string_view s) {
  size_t last = std::string_view::npos;
  // Walks from the front, because a byte met from the back could be a character of its own or the
  // second half of one.
  for (size_t i = 0; i < s.size(); i += vy::GbkCharLen(s, i))
    if (vy::GbkCharLen(s, i) == 1 && IsSepChar(s[i])) last = i;
  return last;
}

bool EndsWithSep(std::string_view s) {
  return !s.empty() && IsSepChar(s.back()) && !vy::IsGbkTrail(s, s.size() - 1);
}

// Replaces every separator character by sep.
std::string WithSeparator(std::string_view s, char sep) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); i += vy::GbkCharLen(out, i))
    if (vy::GbkCharLen(out, i) == 1 && IsSepChar(out[i])) out[i] = sep;
  return out;
}

// The system knows only "/" as separator, so both kinds are turned into it here; the caller's own
// text keeps its separators.
std::string OsPath(std::string_view gbk) { return vy::NativePath(WithSeparator(gbk, '/')); }

// The separator the path itself uses before its last component ('/' when
// it has none).
char SepOf(std::string_view s) {
  // Lets a joined path stay in the style of the given one: a file found in "D\R1" is returned with
  // "\" before its name.
  size_t p = LastSep(s);
  return p == std::string_view::npos ? '/' : s[p];
}

std::string JoinPath(std::string_view dir, char sep, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && !EndsWithSep(out)) out.push_back(sep);
  out.append(name);
  return out;
}

bool IsDir(const std::string& native, bool followLinks) {
  struct stat st;
  // lstat looks at the link itself, so with followLinks false a link to a folder does not count as
  // a folder.
  int r = followLinks ? stat(native.c_str(), &st) : lstat(native.c_str(), &st);
  return r == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& native) {
  struct stat st;
  return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Entries of a folder as GBK names, in the order the file system gives them,
// without "." and "..".
template <class F>
void ForEachEntry(std::string_view dir, F f) {
  const std::string native = OsPath(dir.empty() ? std::string_view(".") : dir);
  DIR* d = opendir(native.c_str());
  // A folder that cannot be opened counts as empty, so searches simply go on elsewhere.
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    // The callback gets the GBK name for comparing and the native path for system calls, which
    // saves converting back. Its false ends the walk by a break, so that closedir is still
    // reached.
    if (!f(vy::FromNativePath(n), native + "/" + std::string(n))) break;
  }
  closedir(d);
}

// The file dir/name, its name matched without regard to letter case as the
// report files' names were written by a system whose names were so.
std::optional<std::string> FindFileNoCase(std::string_view dir, char sep, std::string_view name) {
  std::string exact = JoinPath(dir, sep, name);
  // The exact spelling wins where several names differ only in case, and it spares reading the
  // folder.
  if (IsFile(OsPath(exact))) return exact;
  const std::string want = vy::GbkUpper(name);
  std::optional<std::string> found;
  ForEachEntry(dir, [&](const std::string& entry, const std::string& native) {
    if (vy::GbkUpper(entry) == want && IsFile(native)) {
      // Returns the name as the folder spells it, since the wanted spelling would not open on a
      // case-sensitive file system.
      found = JoinPath(dir, sep, entry);
      return false;
    }
    return true;
  });
  return found;
}

// Wildcards * and ? (one character), letters compared without case.
bool WildMatch(std::string_view pat, std::string_view name) {
  // starP is the pattern position behind the last "*" and starN the place in the name up to which
  // that star reaches. On a mismatch the star takes one more character and matching resumes behind
  // it. For "*.BSJ" and "1.B.BSJ", ".B" matches first, "S" fails against ".", and the star grows
  // until it covers "1.B".
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == '*') {
      starP = ++p;
      starN = n;
      continue;
    }
    size_t pl = p < pat.size() ? vy::GbkCharLen(pat, p) : 0;
    size_t nl = vy::GbkCharLen(name, n);
    if (p < pat.size() && pl == 1 && pat[p] == '?') {
      p += 1;
      n += nl;
      continue;
    }
    // Characters are compared whole and only at equal length, so half of a double-byte character
    // never matches a single byte.
    if (p < pat.size() && pl == nl && vy::GbkUpper(pat.substr(p, pl)) == vy::GbkUpper(name.substr(n, nl))) {
      p += pl;
      n += nl;
      continue;
    }
    if (starP == std::string_view::npos) return false;
    p = starP;
    starN += vy::GbkCharLen(name, starN);
    n = starN;
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

bool SearchIn(const std::string& dir, char sep, std::string_view pattern, std::string* found, int depth) {
  bool ok = false;
  // The files of this folder are tried before its subfolders, so a match here wins over a deeper
  // one. *found is written only on a match.
  ForEachEntry(dir, [&](const std::string& entry, const std::string& native) {
    if (!IsDir(native, true) && IsFile(native) && WildMatch(pattern, entry)) {
      *found = JoinPath(dir, sep, entry);
      ok = true;
      return false;
    }
    return true;
  });
  if (ok || depth >= kMaxSearchDepth) return ok;
  ForEachEntry(dir, [&](const std::string& entry, const std::string& native) {
    // Linked folders are not entered, which keeps a link to a parent from sending the search in
    // circles; linked files do count in the first pass.
    if (IsDir(native, false) && SearchIn(JoinPath(dir, sep, entry), sep, pattern, found, depth + 1)) {
      ok = true;
      return false;
    }
    return true;
  });
  return ok;
}

bool AllDigits(std::string_view s) { return !s.empty() && IsAllDigits(s); }

}  // namespace

std::string CVyUtil::GetFileExt(std::string_view path) const {
  // A plain byte search will do, as "." cannot be the second byte of a GBK character.
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  size_t sep = LastSep(path);
  // The dot belongs to a folder name, as in "R.1/3", so the last component has no extension.
  if (sep != std::string_view::npos && dot < sep) return {};
  return vy::GbkUpper(path.substr(dot + 1));
}

std::string CVyUtil::GetFileTitle(std::string_view path) const {
  size_t sep = LastSep(path);
  std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string CVyUtil::GetFileDir(std::string_view path) const {
  if (EndsWithSep(path)) path.remove_suffix(1);
  size_t sep = LastSep(path);
  if (sep == std::string_view::npos) return {};
  std::string_view dir = path.substr(0, sep);
  // Nothing is left of paths such as "/R1", and a doubled separator also gives an empty result.
  // Loops that climb with this method end on it.
  if (EndsWithSep(dir)) return {};
  return std::string(dir);
}

std::string CVyUtil::FindTemplateFile(std::string_view path) const {
  std::string p(path);
  // Only an extension of the last component is cut, as GetFileExt ignores dots in folder names.
  if (!GetFileExt(p).empty()) p.erase(p.rfind('.'));
  for (;;) {
    size_t sep = LastSep(p);
    std::string name = sep == std::string::npos ? p : p.substr(sep + 1);
    std::string folder = GetFileDir(p);
    // "/d/R1/3/7" tries 7.QVT in /d/R1/3, 3.QVT in /d/R1 and R1.QVT in /d. The next step, "/d",
    // has no folder before it and ends the loop.
    if (name.empty() || folder.empty()) return {};
    if (auto f = FindFileNoCase(folder, SepOf(p), name + ".QVT")) return *f;
    p = folder;
  }
}

bool CVyUtil::FindDataFile(std::string_view path) const {
  const std::string folder = GetFileDir(path);
  const std::string title = GetFileTitle(path);
  if (title.empty()) return false;
  const char sep = SepOf(path);
  if (FindFileNoCase(folder, sep, title + ".BSJ")) return true;
  std::string sub = JoinPath(folder, sep, title);
  return SearchFile("*.BSJ", &sub);
}

bool CVyUtil::SearchFile(std::string_view pattern, std::string* folder) const {
  std::string dir = *folder;
  if (dir.empty()) return false;
  if (EndsWithSep(dir)) dir.pop_back();
  for (size_t i = 0; i < pattern.size(); i += vy::GbkCharLen(pattern, i)) {
    // A pattern is a bare file name: separators in it, and the other characters listed, make the
    // search fail before any folder is read.
    if (vy::GbkCharLen(pattern, i) == 1 && std::string_view(" #%;/\\").find(pattern[i]) != std::string_view::npos)
      return false;
  }
  return SearchIn(dir, SepOf(dir), pattern, folder, 0);
}

int CVyUtil::ParseReportPath(std::string_view path, std::string* folder, int* number,
                             std::string* chain) const {
  const std::string p = WithSeparator(vy::GbkUpper(path), '\\');
  const std::string ext = GetFileExt(p);
  if (ext == "QVT") return kReportFile;
  if (ext == "BSJ") return kSubTableFile;
  if (!ext.empty()) return kOtherFile;

  *folder = p;
  chain->clear();
  *number = 0;
  std::string t;
  // Peels number components off the end; t holds the latest one, which joins the front of the
  // chain when another is found before it. "\D\R1\3\7\9" gives 9, then 7 with chain "9", then 3
  // with chain "7\9". It stops at R1, leaving folder "\D\R1" and number 3.
  for (;;) {
    std::string component = GetFileTitle(*folder);
    if (component.empty() || !GetFileExt(*folder).empty() || !AllDigits(component)) break;
    *folder = GetFileDir(*folder);
    if (!t.empty()) *chain = chain->empty() ? t : t + "\\" + *chain;
    t = std::move(component);
  }
  if (!t.empty()) {
    // Digits only; a number too long for an int is no sub-table number.
    long long v = 0;
    for (char c : t) {
      v = v * 10 + (c - '0');
      // Tested after each digit, so v cannot overflow however long the component is: 2147483647 is
      // kept, 2147483648 becomes 0.
      if (v > 0x7fffffff) {
        v = 0;
        break;
      }
    }
    *number = static_cast<int>(v);
  }
  return kSubTableFolder;
}

void CVyUtil::MakeSubTablePath(std::string* path, std::string_view base) const {
  std::string baseFolder, baseChain, refFolder, refChain;
  int baseNumber = 0, refNumber = 0;
  if (ParseReportPath(base, &baseFolder, &baseNumber, &baseChain) != kSubTableFolder) return;
  if (ParseReportPath(*path, &refFolder, &refNumber, &refChain) != kSubTableFolder) return;
  const std::string ref = WithSeparator(*path, '\\');

  // A reference that names its own report does not depend on base and is only rewritten in the
  // uniform form.
  if (!refFolder.empty()) {
    // A report without sub-table number is written without a trailing
    // separator, so that it parses back to the same report.
    std::string out = refFolder + "\\" + std::to_string(refNumber);
    if (!refChain.empty()) out += "\\" + refChain;
    *path = std::move(out);
    return;
  }
  std::string rest = std::to_string(baseNumber);
  if (!baseChain.empty()) rest += "\\" + baseChain;
  const int levels = CountFields(ref, '\\', '"');
  // The reference replaces as many levels at the end of base as it has itself. With base
  // "\D\R1\3\7", "9" leaves "3" and gives "\D\R1\3\9", while "8\9" leaves nothing and gives
  // "\D\R1\8\9". An emptied rest ends the loop, so the report's folder is never climbed out of.
  for (int i = 0; i < levels && !rest.empty(); ++i) rest = GetFileDir(rest);
  std::string out = baseFolder;
  if (!rest.empty()) out = out.empty() ? rest : out + "\\" + rest;
  *path = out.empty() ? ref : out + "\\" + ref;
}

int CVyUtil::StripFormatCodes(std::string* text, int* maxLen) const {
  const std::string src = *text;
  const int limit = *maxLen;
  std::string visible;
  size_t i = 0;
  while (i < src.size()) {
    if (src[i] == kEsc) {
      if (i + 1 == src.size()) {
        i += 1;
        break;
      }
      // Signed on purpose of the test below: bytes from 128 up become negative and pass as at most
      // 'I', which is why wholeChar has to exempt double-byte characters.
      const signed char next = static_cast<signed char>(src[i + 1]);
      const bool wholeChar = vy::GbkCharLen(src, i + 1) == 2;
      if (next == 'O' || next == 'P' || next == 'Q') {
        // These three codes carry data up to a field separator, which is skipped with it. Without
        // a separator only the escape goes and the rest is kept as text.
        size_t fs = src.find(kFieldSep, i + 1);
        i = fs == std::string::npos ? i + 1 : fs + 1;
      } else if (next <= 'I' && !wholeChar) {
        i += 2;
      } else {
        // Only the escape: the letter (or character) after it is text.
        i += 1;
      }
      continue;
    }
    size_t end = src.find(kEsc, i);
    if (end == std::string::npos) end = src.size();
    const std::string_view run = std::string_view(src).substr(i, end - i);
    size_t take = 0;
    while (take < run.size() && static_cast<int>(visible.size() + take) < limit)
      take += vy::GbkCharLen(run, take);
    visible.append(run.substr(0, take));
    i += take;
    // Codes behind the last byte taken are left unconsumed. Escape, "A", "abc", escape, "Jd" with
    // limit 3 gives "abc" and returns 5; with limit 10 it gives "abcJd" and returns 8, as "J" lies
    // above 'I' and is text.
    if (static_cast<int>(visible.size()) >= limit) break;
  }
  *text = std::move(visible);
  *maxLen = static_cast<int>(text->size());
  return static_cast<int>(i);
}

std::string CVyUtil::GetTabbedCell(std::string_view text, int line, int column) const {
  if (line < 0 || column < 0) return {};
  size_t b = 0;
  for (int l = 0; l < line; ++l) {
    size_t lf = text.find('\n', b);
    if (lf == std::string_view::npos) return {};
    b = lf + 1;
  }
  size_t e = text.find('\n', b);
  std::string_view row = text.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
  size_t c = 0;
  for (int k = 0; k < column; ++k) {
    size_t tab = row.find('\t', c);
    if (tab == std::string_view::npos) return {};
    c = tab + 1;
  }
  size_t tab = row.find('\t', c);
  return std::string(row.substr(c, tab == std::string_view::npos ? std::string_view::npos : tab - c));
}

bool CVyUtil::GetPrinterPort(const char* printerName, std::string* port) const {
  // The leading :: selects the free function; without it the method would call itself without end.
  return ::GetPrinterPort(printerName, port);
}
