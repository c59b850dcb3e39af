// libFuzzer target: any bytes as the registry file. Every key and value it
// yields is read through the registry's own calls; rewriting one value with
// what it holds saves the whole registry, which must read back the same.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"

namespace {

// Every key path with its values, in the registry's order; the first value
// found, to be written back.
struct Walk {
  std::string text;
  std::string key, name;
  bool isInt = false;
  std::string value;
  uint32_t number = 0;
  bool found = false;
};

void WalkKey(const std::string& path, Walk& w, int depth) {
  w.text += "[" + path + "]\n";
  for (const std::string& n : vy::reg::ValueNames(path)) {
    auto s = vy::reg::GetString(path, n);
    auto i = vy::reg::GetInt(path, n);
    if (s.has_value() == i.has_value()) __builtin_trap();  // a value is of exactly one kind
    w.text += n + (s ? "=\"" + *s + "\"\n" : "=" + std::to_string(*i) + "\n");
    if (!w.found && !path.empty()) {
      w.found = true;
      w.key = path, w.name = n, w.isInt = i.has_value();
      if (s) w.value = *s;
      if (i) w.number = *i;
    }
  }
  for (const std::string& k : vy::reg::SubKeys(path)) WalkKey(path.empty() ? k : path + "\\" + k, w, depth + 1);
}

Walk WalkAll() {
  Walk w;
  WalkKey("", w, 0);
  return w;
}

// Registries written by the registry itself.
void WriteSeeds(const std::string& folder) {
  vy::fuzz::UseScratchFolders();
  const std::string file = vy::NativePath(vy::reg::RegistryFile());
  auto keep = [&](const char* name) {
    if (!vy::fuzz::MoveFile(file, folder + "/" + name)) std::abort();
    vy::reg::Reload();
  };
  const std::string list = "Software\\ZuDidad\\VyListCtrl\\\xB0\xB6\xBA\xFE\xC1\xD0\xB1\xED";
  vy::reg::SetString(list, "1", "60,250,400");
  vy::reg::SetInt(list, "count", 3);
  vy::reg::SetString("Software\\ZuDidad\\vydl\\Settings", "LastDsn", "MQIS");
  keep("lists.dat");
  vy::reg::SetString("Software\\A\\B", "q\"uote]%", "line\nfeed\t%41\"");
  vy::reg::SetString("Software\\A\\B", "bad", "\x81\xFF\x80");  // not GBK: kept as bytes
  vy::reg::SetInt("Software\\A\\B\\C", "n", 4294967295u);
  vy::reg::CreateKey("Software\\Empty\\Key");
  keep("escapes.dat");
}

}  // namespace

VY_FUZZ_SEED_MODE(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = [] {
    vy::fuzz::UseScratchFolders();
    return vy::NativePath(vy::reg::RegistryFile());
  }();
  if (!vy::fuzz::WriteBytes(file, data, size)) std::abort();
  vy::reg::Reload();
  const Walk before = WalkAll();
  if (!before.found) return 0;
  const bool saved = before.isInt ? vy::reg::SetInt(before.key, before.name, before.number)
                                  : vy::reg::SetString(before.key, before.name, before.value);
  if (!saved) std::abort();
  vy::reg::Reload();
  if (WalkAll().text != before.text) __builtin_trap();
  return 0;
}
