// The connection record: which data source, login and database a
// connection opens, with its connect string; the per-user protection of the
// passwords the program remembers; and the login settings that take the
// place of built-in credentials.
#pragma once
#include <string>

class CVyConnectInfo {
 public:
  CVyConnectInfo() { SetDefaults(); }
  // The data source "MQIS", the default login of the settings (user "sa"
  // and an empty password unless changed there) and the database "master".
  void SetDefaults();
  // "DSN=%s;UID=%s;PWD=%s;DATABASE=%s"; a value holding ';', '=' or braces
  // is braced, so no value can bring in a key of its own.
  std::string GetConnectString() const;
  // All four members equal, ignoring case.
  bool IsSame(const CVyConnectInfo& other) const;

  std::string m_sDataSource;
  std::string m_sUserName;
  std::string m_sPassword;
  std::string m_sDatabase;
};

// The value of a key ("PWD", "UID"; given in capitals) in a connect string;
// the key is found without regard to case, the value keeps its own. Empty
// when the key is absent.
std::string GetConnectValue(const std::string& key, const std::string& connect);

// Protection for the current user: the text encrypted (libsodium
// crypto_secretbox) under a key kept in a file only this user can read, in
// the user's configuration folder. Another user, or a copy of the protected
// text on another account, cannot read it back.
// Empty for an empty text, and when no key can be had.
std::string ProtectForUser(const std::string& text);
// The text back. A value that carries no protection (an older clear value)
// is given unchanged; a protected value this user cannot open gives false
// and an empty text.
bool UnprotectForUser(const std::string& value, std::string& text);
// Whether the value is in the protected form.
bool IsProtectedValue(const std::string& value);

// Login settings (the current user's registry, key kLoginSettingsKey):
// "DefaultUser" the login of a new connection record ("sa" when not set),
// "DefaultPassword" its password (protected; empty when not set), and
// "InitialPassword101" / "InitialPassword102" the passwords a new year file
// gives operators 101 and 102 (protected; empty when not set).
inline constexpr const char* kLoginSettingsKey = "Software\\ZuDidad\\Login";
std::string GetLoginSetting(const std::string& name, const std::string& fallback);
bool SetLoginSetting(const std::string& name, const std::string& value);
// The protected settings, read back for use.
std::string GetProtectedLoginSetting(const std::string& name);
bool SetProtectedLoginSetting(const std::string& name, const std::string& value);
