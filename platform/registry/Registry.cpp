#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"

// The file is plain text, one key per section, like this:
//   ; vydl registry
//   [Software\ZuDidad\VyListCtrl\岱湖帆列表框]
//   "1"="some text"
//   "count"=dword:12
// Texts are written in UTF-8. A byte that would break the line structure
// ('%', the quote or ']', control characters) or a text that is not valid
// GBK is written as %HH, so any GBK bytes come back exactly as they went in.

namespace vy::reg {
namespace {

struct Value {
  std::string name;
  bool isInt = false;
  std::string text;
  uint32_t number = 0;
};

struct Key {
  std::string name;
  std::vector<Value> values;
  std::vector<std::unique_ptr<Key>> subKeys;
};

struct Stamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long mtimeSec = 0, mtimeNsec = 0;
  bool operator==(const Stamp&) const = default;
};

struct State {
  std::mutex mutex;
  bool loaded = false;
  std::string path;
  Stamp stamp;
  Key root;
};

State& TheState() {
  static State s;
  return s;
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && GbkUpper(a) == GbkUpper(b);
}

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (size_t i = 0; i < path.size();) {
    size_t len = GbkCharLen(path, i);
    if (len == 1 && path[i] == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.append(path, i, len);
    }
    i += len;
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

Key* Child(Key& k, const std::string& name) {
  for (auto& s : k.subKeys)
    if (SameName(s->name, name)) return s.get();
  return nullptr;
}

// Keys deeper than this are refused, as the Windows registry does: the key
// tree is written and freed recursively, and a damaged file could otherwise
// nest keys deep enough to overflow the stack.
constexpr size_t kMaxDepth = 512;

Key* FindKey(Key& root, const std::string& path, bool create, bool* created = nullptr) {
  const std::vector<std::string> parts = SplitPath(path);
  if (parts.size() > kMaxDepth) return nullptr;
  Key* k = &root;
  for (const std::string& part : parts) {
    Key* c = Child(*k, part);
    if (!c) {
      if (!create) return nullptr;
      k->subKeys.push_back(std::make_unique<Key>());
      c = k->subKeys.back().get();
      c->name = part;
      if (created) *created = true;
    }
    k = c;
  }
  return k;
}

Value* FindValue(Key& k, const std::string& name) {
  for (auto& v : k.values)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

// ---- text form ------------------------------------------------------------

void AppendHex(std::string& out, unsigned char c) {
  static const char* const kHex = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

std::string Encode(const std::string& gbk, char special) {
  std::string utf8, back;
  bool asUtf8 = GbkToUtf8(gbk, utf8) && Utf8ToGbk(utf8, back) && back == gbk;
  const std::string& src = asUtf8 ? utf8 : gbk;
  std::string out;
  for (unsigned char c : src) {
    if (c < 0x20 || c == 0x7F || c == '%' || c == static_cast<unsigned char>(special) || (!asUtf8 && c >= 0x80))
      AppendHex(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Decode(std::string_view s) {
  std::string out, run;
  auto flush = [&]() {
    out += Utf8ToGbk(run);
    run.clear();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    int h, l;
    if (s[i] == '%' && i + 2 < s.size() && (h = HexDigit(s[i + 1])) >= 0 && (l = HexDigit(s[i + 2])) >= 0) {
      flush();
      out += static_cast<char>(h * 16 + l);
      i += 2;
    } else {
      run += s[i];
    }
  }
  flush();
  return out;
}

void WriteKey(std::string& out, const Key& k, const std::string& path) {
  // A key with neither values nor sub-keys needs its own line; the others
  // are implied by their sub-keys.
  if (!k.values.empty() || (!path.empty() && k.subKeys.empty())) {
    out += "\n[" + Encode(path, ']') + "]\n";
    for (const Value& v : k.values) {
      out += "\"" + Encode(v.name, '"') + "\"=";
      out += v.isInt ? "dword:" + std::to_string(v.number) : "\"" + Encode(v.text, '"') + "\"";
      out += '\n';
    }
  }
  for (const auto& s : k.subKeys) WriteKey(out, *s, path.empty() ? s->name : path + "\\" + s->name);
}

// Reads a quoted text starting at s[i] == '"'; i ends after the closing quote.
bool ReadQuoted(std::string_view s, size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '"') return false;
  size_t end = s.find('"', i + 1);
  if (end == std::string_view::npos) return false;
  out = Decode(s.substr(i + 1, end - i - 1));
  i = end + 1;
  return true;
}

void SetValue(Key& k, Value v) {
  if (Value* old = FindValue(k, v.name)) {
    v.name = old->name;
    *old = std::move(v);
  } else {
    k.values.push_back(std::move(v));
  }
}

// Lines that cannot be read are skipped: a damaged file loses only them.
void Parse(const std::string& text, Key& root) {
  Key* cur = &root;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line(text.data() + pos, (nl == std::string::npos ? text.size() : nl) - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') {
        cur = nullptr;  // the values below belong to a key we cannot name
        continue;
      }
      cur = FindKey(root, Decode(line.substr(1, line.size() - 2)), true);
      continue;
    }
    if (!cur) continue;
    Value v;
    size_t i = 0;
    if (!ReadQuoted(line, i, v.name) || i >= line.size() || line[i] != '=') continue;
    ++i;
    if (line.substr(i, 6) == "dword:") {
      std::string digits(line.substr(i + 6));
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
      unsigned long long n = std::strtoull(digits.c_str(), nullptr, 10);
      if (n > 0xFFFFFFFFull) continue;
      v.isInt = true;
      v.number = static_cast<uint32_t>(n);
    } else if (!ReadQuoted(line, i, v.text) || i != line.size()) {
      continue;
    }
    SetValue(*cur, std::move(v));
  }
}

// ---- the file -------------------------------------------------------------

Stamp StampOf(const std::string& nativePath) {
  Stamp s;
  struct stat st;
  if (stat(nativePath.c_str(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtimeSec = st.st_mtim.tv_sec;
  s.mtimeNsec = st.st_mtim.tv_nsec;
  return s;
}

bool ReadAll(const std::string& nativePath, std::string& out) {
  int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fd);
  return n == 0;
}

// Reads the file again when it is not the one read last (another process
// replaced it, or the configuration folder moved).
void Refresh(State& st) {
  std::string path = RegistryFile();
  std::string native = NativePath(path);
  // Stamp first: a file replaced while we read it differs from the stamp,
  // so it is read again next time.
  Stamp stamp = StampOf(native);
  if (st.loaded && path == st.path && stamp == st.stamp) return;
  st.root = Key();
  std::string text;
  if (stamp.exists && ReadAll(native, text)) Parse(text, st.root);
  st.path = path;
  st.stamp = stamp;
  st.loaded = true;
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Writes the whole registry to a new file and puts it in place of the old
// one, so that a reader sees either the old or the new file, never a part.
bool Save(State& st) {
  std::string text = "; vydl registry\n";
  WriteKey(text, st.root, "");
  std::string native = NativePath(st.path);
  std::string tmp = native + ".tmp" + std::to_string(getpid());
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(tmp.c_str(), native.c_str()) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  std::string dir = native.substr(0, native.rfind('/') + 1);
  int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  st.stamp = StampOf(native);
  return true;
}

// A change: under the process lock and the file lock, read what is on disk,
// change it, write it back. A change that cannot be written is forgotten.
template <class F>
bool Change(F&& change) {
  State& st = TheState();
  std::lock_guard<std::mutex> guard(st.mutex);
  std::string lockPath = NativePath(ConfigDir() + "/registry.lock");
  int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock >= 0) {
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  Refresh(st);
  bool changed = false;
  bool ok = change(st.root, changed);
  if (ok && changed && !Save(st)) {
    ok = false;
    st.loaded = false;
  }
  if (lock >= 0) close(lock);  // releases the lock
  return ok;
}

}  // namespace

std::string RegistryFile() { return ConfigDir() + "/registry.dat"; }

void Reload() {
  State& st = TheState();
  std::lock_guard<std::mutex> guard(st.mutex);
  st.loaded = false;
}

bool KeyExists(const std::string& key) {
  State& st = TheState();
  std::lock_guard<std::mutex> guard(st.mutex);
  Refresh(st);
  return FindKey(st.root, key, false) != nullptr;
}

bool CreateKey(const std::string& key) {
  return Change([&](Key& root, bool& changed) { return FindKey(root, key, true, &changed) != nullptr; });
}

bool DeleteKey(const std::string& key) {
  std::vector<std::string> parts = SplitPath(key);
  if (parts.empty()) return false;  // never the whole registry
  return Change([&](Key& root, bool& changed) {
    Key* k = &root;
    for (size_t i = 0; i + 1 < parts.size() && k; ++i) k = Child(*k, parts[i]);
    if (!k) return false;
    for (auto it = k->subKeys.begin(); it != k->subKeys.end(); ++it) {
      if (SameName((*it)->name, parts.back())) {
        k->subKeys.erase(it);
        changed = true;
        return true;
      }
    }
    return false;
  });
}

std::optional<std::string> GetString(const std::string& key, const std::string& name) {
  State& st = TheState();
  std::lock_guard<std::mutex> guard(st.mutex);
  Refresh(st);
  Key* k = FindKey(st.root, key, false);
  Value* v = k ? FindValue(*k, name) : nullptr;
  if (!v || v->isInt) return std::nullopt;
  return v->text;
}

std::optional<uint32_t> GetInt(const std::string& key, const std::string& name) {
  State& st = TheState();
  std::lock_guard<std::mutex> guard(st.mutex);
  Refresh(st);
  Key* k = FindKey(st.root, key, false);
  Value* v = k ? FindValue(*k, name) : nullptr;
  if (!v || !v->isInt) return std::nullopt;
  return v->number;
}

bool SetString(const std::string& key, const std::string& name, const std::string& value) {
  return Change([&](Key& root, bool& changed) {
    Value v;
    v.name = name;
    v.text = value;
    Key* k = FindKey(root, key, true);
    if (!k) return false;
    SetValue(*k, std::move(v));
    changed = true;
    return true;
  });
}

bool SetInt(const std::string& key, const std::string& name, uint32_t value) {
  return Change([&](Key& root, bool& changed) {
    Value v;
    v.name = name;
    v.isInt = true;
    v.number = value;
    Key* k = FindKey(root, key, true);
    if (!k) return false;
    SetValue(*k, std::move(v));
    changed = true;
    return true;
  });
}

bool DeleteValue(const std::string& key, const std::string& name) {
  return Change([&](Key& root, bool& changed) {
    Key* k = FindKey(root, key, false);
    if (!k) return false;
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
      if (SameName(it->name, name)) {
        k->values.erase(it);
        changed = true;
        return true;
      }
    }
    return false;
  });
}

std::vector<std::string> ValueNames(const std::string& key) {
  State& st = TheState();
  std::lock_guard<std::mutex> guard(st.mutex);
  Refresh(st);
  std::vector<std::string> out;
  if (Key* k = FindKey(st.root, key, false))
    for (const Value& v : k->values) out.push_back(v.name);
  return out;
}

std::vector<std::string> SubKeys(const std::string& key) {
  State& st = TheState();
  std::lock_guard<std::mutex> guard(st.mutex);
  Refresh(st);
  std::vector<std::string> out;
  if (Key* k = FindKey(st.root, key, false))
    for (const auto& s : k->subKeys) out.push_back(s->name);
  return out;
}

}  // namespace vy::reg
