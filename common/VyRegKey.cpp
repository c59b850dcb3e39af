/*
 * Keeps a registry key as a path and an open flag; no system handle is held, and each read or
 * write hands the path to vy::reg anew. Open or Create must succeed before the value methods,
 * which otherwise answer kErrInvalidHandle. An Open or Create that fails leaves the key held
 * before in place.
 */
#include "common/VyRegKey.h"

#include "platform/registry/Registry.h"

namespace {

std::string Join(std::string_view parent, std::string_view sub) {
  std::string key(parent);
  // "A" and "B" give "A\B", while an empty part adds no separator: GetValueList with an empty
  // subKey thus lists the open key itself.
  if (!key.empty() && !sub.empty() && key.back() != '\\') key.push_back('\\');
  key.append(sub);
  return key;
}

// Registry value names are limited to 255 characters.
constexpr size_t kMaxValueName = 255;

}  // namespace

CVyRegKey::~CVyRegKey() { Close(); }

void CVyRegKey::Close() {
  m_key.clear();
  m_open = false;
}

long CVyRegKey::Open(std::string_view parent, std::string_view subKey) {
  std::string key = Join(parent, subKey);
  if (key.empty() || !vy::reg::KeyExists(key)) return kErrNotFound;
  m_key = std::move(key);
  m_open = true;
  return kOk;
}

long CVyRegKey::Create(std::string_view parent, std::string_view subKey) {
  std::string key = Join(parent, subKey);
  if (key.empty()) return kErrNotFound;
  if (!vy::reg::CreateKey(key)) return kErrWriteFault;
  m_key = std::move(key);
  m_open = true;
  return kOk;
}

long CVyRegKey::SetString(std::string_view value, std::string_view name) {
  if (!m_open) return kErrInvalidHandle;
  if (!vy::reg::SetString(m_key, std::string(name), std::string(value))) return kErrWriteFault;
  return kOk;
}

long CVyRegKey::QueryString(std::string* value, std::string_view name) {
  if (!m_open) return kErrInvalidHandle;
  const std::string n(name);
  if (auto s = vy::reg::GetString(m_key, n)) {
    *value = *s;
    // Reached for an empty text too, as the test is whether a value exists, not what it holds.
    return kOk;
  }
  // A value of the other kind is no text.
  if (vy::reg::GetInt(m_key, n)) return kErrInvalidData;
  return kErrNotFound;
}

long CVyRegKey::GetValueList(std::vector<std::string>* values, std::vector<std::string>* names,
                             std::string_view subKey) {
  values->clear();
  names->clear();
  if (!m_open) return kErrInvalidHandle;
  const std::string key = Join(m_key, subKey);
  if (!vy::reg::KeyExists(key)) return kErrNotFound;
  for (const std::string& name : vy::reg::ValueNames(key)) {
    // Returning early keeps the entries gathered so far; names are added after their values, so
    // both lists stay equally long.
    if (name.size() > kMaxValueName) return kErrMoreData;
    if (auto s = vy::reg::GetString(key, name)) {
      values->push_back(*s);
    } else if (auto i = vy::reg::GetInt(key, name)) {
      // A number is listed as decimal text, whereas QueryString refuses it with kErrInvalidData.
      values->push_back(std::to_string(*i));
    } else {
      return kErrNotFound;
    }
    names->push_back(name);
  }
  return kOk;
}
