/*
 * Builds and reads connect strings, and keeps remembered passwords encrypted among the login
 * settings. SetProtectedLoginSetting seals a value through ProtectForUser, under the key that
 * UserKey reads or creates; GetProtectedLoginSetting opens it through UnprotectForUser with the
 * same key, and SetDefaults fetches its password that way. Values sealed under a lost or replaced
 * key file cannot be opened again, so the file's path and the stored layout have to stay as they
 * are.
 */
#include "shell/VyConnectInfo.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/sqlserver/Connection.h"
#include "platform/text/Gbk.h"

void CVyConnectInfo::SetDefaults() {
  m_sDataSource = vy::sql::kDefaultDataSource;
  m_sUserName = GetLoginSetting("DefaultUser", "sa");
  m_sPassword = GetProtectedLoginSetting("DefaultPassword");
  m_sDatabase = "master";
}

std::string CVyConnectInfo::GetConnectString() const {
  vy::sql::ConnectParts p;
  p.dsn = m_sDataSource;
  p.uid = m_sUserName;
  p.pwd = m_sPassword;
  p.database = m_sDatabase;
  return vy::sql::FormatConnect(p);
}

bool CVyConnectInfo::IsSame(const CVyConnectInfo& o) const {
  return vy::GbkUpper(m_sDataSource) == vy::GbkUpper(o.m_sDataSource) &&
         vy::GbkUpper(m_sUserName) == vy::GbkUpper(o.m_sUserName) &&
         vy::GbkUpper(m_sPassword) == vy::GbkUpper(o.m_sPassword) &&
         vy::GbkUpper(m_sDatabase) == vy::GbkUpper(o.m_sDatabase);
}

std::string GetConnectValue(const std::string& key, const std::string& connect) {
  // A well-formed text is read by the layer's own parser, which knows
  // braced values; anything else is cut by hand at the next ';'.
  try {
    const vy::sql::ConnectParts p = vy::sql::ParseConnect(connect);
    const std::string k = vy::GbkUpper(key);
    // A key other than these four falls through to the search below, as does a text the parser
    // rejects.
    if (k == "DSN") return p.dsn;
    if (k == "UID") return p.uid;
    if (k == "PWD") return p.pwd;
    if (k == "DATABASE") return p.database;
  } catch (const vy::sql::SqlError&) {
  }
  const std::string upper = vy::GbkUpper(connect);
  // The position found in the capitalised copy is applied to the original, so both must have equal
  // byte lengths. Key "APP" in "UID=sa;APP=x1;DATABASE=m" gives at 7, from 11 and end 13, hence
  // "x1".
  const size_t at = upper.find(vy::GbkUpper(key) + "=");
  if (at == std::string::npos) return std::string();
  const size_t from = at + key.size() + 1;
  const size_t end = connect.find(';', from);
  return connect.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// --- Protection for the current user -------------------------------------

namespace {
constexpr const char* kProtectedPrefix = "VYP1:";

// The user's key: created on first use with mode 0600; a file that another
// user owns, that others may read or that has the wrong size is not used.
bool UserKey(unsigned char key[crypto_secretbox_KEYBYTES]) {
  if (sodium_init() < 0) return false;
  const std::string path = vy::NativePath(vy::ConfigDir() + "/user.key");
  // The second pass reads back the file the first one created, or one another process made
  // meanwhile, so a key is handed out only after passing the checks on the opened file.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st;
      // The checks use the open descriptor, so they concern the very file that is read. Mode 0600
      // & 077 is 0 and passes; 0640 leaves 040 and is refused.
      bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                (st.st_mode & 077) == 0 && st.st_size == static_cast<off_t>(crypto_secretbox_KEYBYTES);
      ok = ok && ::read(fd, key, crypto_secretbox_KEYBYTES) == static_cast<ssize_t>(crypto_secretbox_KEYBYTES);
      ::close(fd);
      return ok;
    }
    // Only a missing file leads to creation; after any other error a key may still exist and must
    // not be replaced.
    if (errno != ENOENT) return false;
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // made meanwhile: read it
      return false;
    }
    unsigned char fresh[crypto_secretbox_KEYBYTES];
    crypto_secretbox_keygen(fresh);
    const bool written = ::write(fd, fresh, sizeof fresh) == static_cast<ssize_t>(sizeof fresh);
    ::fsync(fd);
    ::close(fd);
    sodium_memzero(fresh, sizeof fresh);
    // A partly written file would fail the size check on every later run, so it is removed.
    if (!written) {
      ::unlink(path.c_str());
      return false;
    }
  }
  return false;
}
}  // namespace

bool IsProtectedValue(const std::string& value) { return value.rfind(kProtectedPrefix, 0) == 0; }

std::string ProtectForUser(const std::string& text) {
  if (text.empty()) return std::string();
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!UserKey(key)) return std::string();
  // Layout: nonce (24 bytes), tag (16), then the ciphertext, as long as the text. Five characters
  // of text make 45 bytes, or 60 in base64.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + text.size());
  // The nonce must not repeat under one key, so each call draws a new one; it is stored in front
  // because opening needs it.
  randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(text.data()),
                        text.size(), box.data(), key);
  sodium_memzero(key, sizeof key);
  std::string out(sodium_base64_encoded_len(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the closing NUL, which is cut off here: 61 becomes 60 for a 45-byte
  // box.
  out.resize(out.find('\0') == std::string::npos ? out.size() : out.find('\0'));
  return kProtectedPrefix + out;
}

bool UnprotectForUser(const std::string& value, std::string& text) {
  text.clear();
  if (!IsProtectedValue(value)) {
    text = value;
    return true;
  }
  const std::string b64 = value.substr(std::char_traits<char>::length(kProtectedPrefix));
  std::vector<unsigned char> box(b64.size());
  size_t len = 0;
  // Decoding never yields more bytes than it reads, so the buffer suffices. The minimum length
  // keeps the unsigned subtraction below from wrapping.
  if (sodium_init() < 0 ||
      sodium_base642bin(box.data(), box.size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return false;
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!UserKey(key)) return false;
  std::string plain(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  const int r = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                           box.data() + crypto_secretbox_NONCEBYTES,
                                           len - crypto_secretbox_NONCEBYTES, box.data(), key);
  sodium_memzero(key, sizeof key);
  // A changed box or a different key fails the tag check, and text stays empty from the clear at
  // the top.
  if (r != 0) return false;
  text = std::move(plain);
  return true;
}

// --- Login settings ------------------------------------------------------

std::string GetLoginSetting(const std::string& name, const std::string& fallback) {
  auto v = vy::reg::GetString(kLoginSettingsKey, name);
  return v ? *v : fallback;
}

bool SetLoginSetting(const std::string& name, const std::string& value) {
  return vy::reg::SetString(kLoginSettingsKey, name, value);
}

std::string GetProtectedLoginSetting(const std::string& name) {
  std::string text;
  // The result can be ignored: a value that cannot be opened leaves text empty, just like an unset
  // one.
  UnprotectForUser(GetLoginSetting(name, std::string()), text);
  return text;
}

bool SetProtectedLoginSetting(const std::string& name, const std::string& value) {
  const std::string p = ProtectForUser(value);
  // An empty result for a non-empty value means no key was available; returning here keeps the
  // earlier setting.
  if (!value.empty() && p.empty()) return false;
  return SetLoginSetting(name, p);
}
