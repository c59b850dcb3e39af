// A registry key of the current user (platform/registry), held open by its
// path. Every operation answers with a Win32 error code, 0 on success.
#pragma once
#include <string>
#include <string_view>
#include <vector>

class CVyRegKey {
 public:
  // Error codes, as the Win32 registry gives them.
  static constexpr long kOk = 0;
  static constexpr long kErrNotFound = 2;        // ERROR_FILE_NOT_FOUND
  static constexpr long kErrInvalidHandle = 6;   // ERROR_INVALID_HANDLE
  static constexpr long kErrInvalidData = 13;    // ERROR_INVALID_DATA
  static constexpr long kErrWriteFault = 29;     // ERROR_WRITE_FAULT
  static constexpr long kErrMoreData = 234;      // ERROR_MORE_DATA
  // The root of the current user's keys (HKEY_CURRENT_USER).
  static constexpr std::string_view kCurrentUser{};

  CVyRegKey() = default;
  virtual ~CVyRegKey();
  CVyRegKey(const CVyRegKey&) = delete;
  CVyRegKey& operator=(const CVyRegKey&) = delete;

  // Opens parent\subKey, which must exist; on success the key held before
  // is closed and the new one kept. parent is a key path or kCurrentUser.
  long Open(std::string_view parent, std::string_view subKey);
  // Creates or opens parent\subKey and keeps it.
  long Create(std::string_view parent, std::string_view subKey);
  void Close();
  bool IsOpen() const { return m_open; }
  // The path of the open key (empty when none), usable as a parent.
  const std::string& Path() const { return m_key; }

  // Writes a string value.
  long SetString(std::string_view value, std::string_view name);
  // Reads a string value into *value.
  long QueryString(std::string* value, std::string_view name);
  // Empties both lists, then lists every value of subKey below this key in
  // order: its text and its name (names of up to 255 characters).
  long GetValueList(std::vector<std::string>* values, std::vector<std::string>* names,
                    std::string_view subKey);

 private:
  std::string m_key;
  bool m_open = false;
};
