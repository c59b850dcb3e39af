// What the fuzz targets share: a scratch folder in memory for the readers
// that take a path, message boxes that answer with the safest button, and
// the seed mode: with VY_FUZZ_SEEDS naming a folder, a target writes its
// seed files there with the program's own writers and exits instead of
// fuzzing.
#pragma once
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/Message.h"

namespace vy::fuzz {

// Answers every message with the safest button (No, Cancel or Ok), so that
// no question ever lets a reader go on to change anything.
class SafeMessages : public vy::ui::MessageSink {
 public:
  vy::ui::Answer Show(const vy::ui::Message& m) override {
    ++shown;
    last = m.text;
    return vy::ui::SafeAnswer(m.buttons);
  }
  int shown = 0;
  std::string last;
};

inline SafeMessages& Messages() {
  static SafeMessages* m = [] {
    auto* s = new SafeMessages;
    vy::ui::Install(s);
    return s;
  }();
  return *m;
}

inline std::string& ScratchPath() {
  static std::string path;
  return path;
}

// A fresh folder for the process, in memory when the machine has /dev/shm;
// removed when the process exits normally.
inline std::string ScratchDir() {
  std::string& dir = ScratchPath();
  if (dir.empty()) {
    std::string t = access("/dev/shm", W_OK) == 0 ? "/dev/shm/vydl-fuzz-XXXXXX" : "/tmp/vydl-fuzz-XXXXXX";
    if (!mkdtemp(t.data())) std::abort();
    dir = t;
    std::atexit([] {
      nftw(
          ScratchPath().c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); },
          16, FTW_DEPTH | FTW_PHYS);
    });
  }
  return dir;
}

// Points the data and configuration folders into the scratch folder.
inline void UseScratchFolders() {
  setenv("VYDL_DATA_DIR", (ScratchDir() + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (ScratchDir() + "/config").c_str(), 1);
}

inline bool WriteBytes(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}
inline bool WriteBytes(const std::string& path, const std::string& bytes) {
  return WriteBytes(path, bytes.data(), bytes.size());
}

// Moves a file the program wrote in the scratch folder into the seed folder
// (another file system, so no rename).
inline bool MoveFile(const std::string& from, const std::string& to) {
  FILE* f = std::fopen(from.c_str(), "rb");
  if (!f) return false;
  std::string bytes;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  return WriteBytes(to, bytes) && std::remove(from.c_str()) == 0;
}

// The folder of the seed mode, or empty when fuzzing.
inline std::string SeedFolder() {
  const char* d = std::getenv("VY_FUZZ_SEEDS");
  if (!d || !*d) return std::string();
  mkdir(d, 0755);
  return d;
}

}  // namespace vy::fuzz

// Each target defines WriteSeeds(folder) and uses this as its
// LLVMFuzzerInitialize.
#define VY_FUZZ_SEED_MODE(writer)                                \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {           \
    vy::fuzz::Messages();                                        \
    const std::string folder = vy::fuzz::SeedFolder();           \
    if (folder.empty()) return 0;                                \
    writer(folder);                                              \
    std::exit(0);                                                \
  }
