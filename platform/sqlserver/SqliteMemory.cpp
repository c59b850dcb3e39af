// SQLite's memory methods. The system's SQLite is built without its
// lookaside, so every small allocation of a statement step goes to malloc,
// and SQLite frees them in bursts larger than malloc's per-thread cache.
// Here each block is still one malloc block with its usable size in a
// header before it; small ones are kept, once freed, in lists of the
// freeing thread by size class, so that a block may be freed by any thread
// and reused by it. Each list is bounded; past its cap blocks go back to
// malloc, and a thread's lists go back to malloc when the thread ends.
#include "platform/sqlserver/SqliteMemory.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vy::sql {
namespace {

constexpr size_t kHeader = 8;  // keeps the blocks 8-byte aligned
constexpr size_t kClasses = kSqliteSmallBlock / kSqliteBlockStep;
constexpr size_t kBytesPerClass = 32 * 1024;
constexpr size_t kMinPerClass = 32;

static_assert(kSqliteSmallBlock % kSqliteBlockStep == 0 && kSqliteBlockStep % kHeader == 0);

struct FreeBlock {
  FreeBlock* next;
};

// Trivially destructible, so that it stays usable while the thread's other
// thread-local objects are destroyed (and free SQLite blocks).
struct Lists {
  FreeBlock* head[kClasses];
  uint32_t count[kClasses];
  bool armed;  // the flush below is registered for this thread
  bool gone;   // the thread is ending: blocks go straight back to malloc
};
thread_local Lists tLists;

void FlushLists(Lists& l) {
  for (size_t c = 0; c < kClasses; ++c) {
    for (FreeBlock* b = l.head[c]; b;) {
      FreeBlock* next = b->next;
      std::free(reinterpret_cast<char*>(b) - kHeader);
      b = next;
    }
    l.head[c] = nullptr;
    l.count[c] = 0;
  }
}

struct ThreadEnd {
  ~ThreadEnd() {
    tLists.gone = true;
    FlushLists(tLists);
  }
  void Arm() { tLists.armed = true; }
};
thread_local ThreadEnd tThreadEnd;

constexpr size_t ClassCap(size_t c) {
  size_t n = kBytesPerClass / ((c + 1) * kSqliteBlockStep);
  return n < kMinPerClass ? kMinPerClass : n;
}

constexpr size_t Usable(size_t n) {
  if (n <= kSqliteSmallBlock) return n == 0 ? kSqliteBlockStep : (n + kSqliteBlockStep - 1) & ~(kSqliteBlockStep - 1);
  return (n + 7) & ~size_t{7};
}

inline uint64_t& SizeOf(void* p) { return *reinterpret_cast<uint64_t*>(static_cast<char*>(p) - kHeader); }

void* Malloc(int n) {
  if (n < 0) return nullptr;
  size_t u = Usable(static_cast<size_t>(n));
  if (u <= kSqliteSmallBlock) {
    size_t c = u / kSqliteBlockStep - 1;
    Lists& l = tLists;
    if (FreeBlock* b = l.head[c]) {
      l.head[c] = b->next;
      --l.count[c];
      return b;
    }
  }
  char* base = static_cast<char*>(std::malloc(u + kHeader));
  if (!base) return nullptr;
  *reinterpret_cast<uint64_t*>(base) = u;
  return base + kHeader;
}

void Free(void* p) {
  if (!p) return;
  uint64_t u = SizeOf(p);
  if (u <= kSqliteSmallBlock) {
    size_t c = u / kSqliteBlockStep - 1;
    Lists& l = tLists;
    if (!l.gone && l.count[c] < ClassCap(c)) {
      if (!l.armed) tThreadEnd.Arm();
      auto* b = static_cast<FreeBlock*>(p);
      b->next = l.head[c];
      l.head[c] = b;
      ++l.count[c];
      return;
    }
  }
  std::free(static_cast<char*>(p) - kHeader);
}

int Size(void* p) { return p ? static_cast<int>(SizeOf(p)) : 0; }

int Roundup(int n) {
  if (n < 0) return n;
  size_t u = Usable(static_cast<size_t>(n));
  return u > static_cast<size_t>(INT_MAX) ? n : static_cast<int>(u);
}

void* Realloc(void* p, int n) {
  if (!p) return Malloc(n);
  if (n < 0) return nullptr;
  size_t u = Usable(static_cast<size_t>(n));
  uint64_t old = SizeOf(p);
  if (u == old) return p;
  if (old > kSqliteSmallBlock && u > kSqliteSmallBlock) {
    char* base = static_cast<char*>(std::realloc(static_cast<char*>(p) - kHeader, u + kHeader));
    if (!base) return nullptr;  // the old block stands
    *reinterpret_cast<uint64_t*>(base) = u;
    return base + kHeader;
  }
  void* q = Malloc(n);
  if (!q) return nullptr;
  std::memcpy(q, p, old < u ? old : u);
  Free(p);
  return q;
}

int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

const sqlite3_mem_methods kMethods = {Malloc, Free, Realloc, Size, Roundup, Init, Shutdown, nullptr};

}  // namespace

const sqlite3_mem_methods& SqliteMemoryMethods() { return kMethods; }

bool InstallSqliteMemory() { return sqlite3_config(SQLITE_CONFIG_MALLOC, &kMethods) == SQLITE_OK; }

size_t SqliteMemoryCached(size_t bytes) {
  size_t u = Usable(bytes);
  return u <= kSqliteSmallBlock ? tLists.count[u / kSqliteBlockStep - 1] : 0;
}

size_t SqliteMemoryCap(size_t bytes) {
  size_t u = Usable(bytes);
  return u <= kSqliteSmallBlock ? ClassCap(u / kSqliteBlockStep - 1) : 0;
}

}  // namespace vy::sql
