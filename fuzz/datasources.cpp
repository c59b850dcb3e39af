// libFuzzer target: any bytes as the list of data sources (the file
// "datasources" of the configuration folder), parsed alone and through the
// list the sign-in offers. Nothing here creates a folder: only FindDataSource
// does, and it is not called.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzSupport.h"
#include "platform/paths/Paths.h"
#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Server.h"
#include "platform/sqlserver/Tokenizer.h"
#include "platform/text/Gbk.h"

namespace {

// The program writes no such file; these are lists as the README shows them.
void WriteSeeds(const std::string& folder) {
  const char* lists[] = {
      "# offices\nOffice=/srv/vydl/office\nBranch = /srv/vydl/branch/ \n",
      "Second=/data/second\r\nbad name=/x\r\nRelative=folder\r\n=/nothing\r\n",
      "MQIS=/elsewhere\nmqis=/again\nA_1=/\n",
  };
  int i = 0;
  for (const char* l : lists)
    if (!vy::fuzz::WriteBytes(folder + "/list" + std::to_string(i++) + ".txt", std::string(l))) std::abort();
}

}  // namespace

VY_FUZZ_SEED_MODE(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = [] {
    vy::fuzz::UseScratchFolders();
    return vy::NativePath(vy::ConfigDir() + "/datasources");
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  const auto entries = vy::sql::ParseDataSources(text);
  if (entries.size() > lines) __builtin_trap();
  for (const auto& e : entries) {
    if (!vy::sql::IsPlainIdentifier(e.name)) __builtin_trap();
    if (!e.folder.empty() && (e.folder[0] != '/' || (e.folder.size() > 1 && e.folder.back() == '/'))) __builtin_trap();
  }
  if (!vy::fuzz::WriteBytes(file, text)) std::abort();
  const auto names = vy::sql::DataSources();
  if (names.empty() || names.size() > entries.size() + 1) __builtin_trap();
  for (size_t i = 1; i < names.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (vy::sql::EqualsNoCase(names[i], names[j])) __builtin_trap();  // each name once
  return 0;
}
