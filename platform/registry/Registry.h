// The current user's registry: keys named by backslash paths such as
// "Software\ZuDidad\VyListCtrl\<name>", holding string and integer values.
// Kept in one file in the user's configuration folder; every write replaces
// the file atomically, so a crash never leaves it half written. Key paths
// and value names compare case-insensitively, as the Windows registry does.
// All texts are GBK.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vy::reg {

bool KeyExists(const std::string& key);
// Creates the key and its parents; true when it exists afterwards.
bool CreateKey(const std::string& key);
// Deletes the key with its values and sub-keys.
bool DeleteKey(const std::string& key);

// Reads return nothing when the key or the value is missing, or the value is
// of the other kind.
std::optional<std::string> GetString(const std::string& key, const std::string& name);
std::optional<uint32_t> GetInt(const std::string& key, const std::string& name);
// Writes create the key when it is missing; false when the file could not be
// written.
bool SetString(const std::string& key, const std::string& name, const std::string& value);
bool SetInt(const std::string& key, const std::string& name, uint32_t value);
bool DeleteValue(const std::string& key, const std::string& name);

// Value names of a key, and names of its direct sub-keys, in the order they
// were first written.
std::vector<std::string> ValueNames(const std::string& key);
std::vector<std::string> SubKeys(const std::string& key);

// Where the registry lives (for tests and diagnostics).
std::string RegistryFile();
// Forgets what was read, so that the next call reads the file again. (Every
// call already re-reads the file when another process has replaced it.)
void Reload();

}  // namespace vy::reg
