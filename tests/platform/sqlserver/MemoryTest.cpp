// SQLite's memory methods: sizes, contents, threads, the cap, and SQLite
// itself through them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/sqlserver/SqliteMemory.h"
#include "tests/platform/sqlserver/Fixture.h"

namespace vy::sql::test {
namespace {

// Small blocks, up to 1024 bytes asked, are rounded up to a size class and go on a per-thread free
// list when freed, while larger ones go straight back. The tests call the allocator's function
// table directly, stamping blocks with a byte pattern and checking it after a resize or a
// hand-over between threads. The counts of cached blocks belong to the calling thread and carry
// over between tests, so they are compared with a value read just before, or the list is emptied
// first. The last two tests go through SQLite itself, once by its own malloc and once with four
// connections writing to one database.
const sqlite3_mem_methods& M() { return SqliteMemoryMethods(); }

// The byte at i is seed + 7 * i modulo 256. As 7 is odd, the pattern repeats only after 256 bytes,
// so contents shifted by less than that show up in Holds.
void Fill(void* p, size_t n, unsigned char seed) {
  auto* b = static_cast<unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(seed + i * 7);
}

bool Holds(const void* p, size_t n, unsigned char seed) {
  auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != static_cast<unsigned char>(seed + i * 7)) return false;
  return true;
}

// Up to 1024 the sizes step by 16 and above it by 8: 17 becomes 32, but 1025 becomes 1032. Zero
// bytes still yield a real block of 16.
TEST(SqliteMemory, SizesAtTheClassBoundariesAreExactAndAligned) {
  struct Case {
    int asked, usable;
  } cases[] = {{0, 16},      {1, 16},      {8, 16},      {15, 16},     {16, 16},     {17, 32},
               {31, 32},     {32, 32},     {33, 48},     {1008, 1008}, {1009, 1024}, {1023, 1024},
               {1024, 1024}, {1025, 1032}, {1031, 1032}, {1032, 1032}, {1033, 1040}, {65537, 65544}};
  for (const Case& c : cases) {
    EXPECT_EQ(M().xRoundup(c.asked), c.usable) << c.asked;
    void* p = M().xMalloc(c.asked);
    ASSERT_NE(p, nullptr) << c.asked;
    EXPECT_EQ(M().xSize(p), c.usable) << c.asked;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << c.asked;
    Fill(p, c.usable, 3);  // every usable byte is the caller's
    EXPECT_TRUE(Holds(p, c.usable, 3));
    M().xFree(p);
  }
  // Null has size 0 and may be freed.
  EXPECT_EQ(M().xSize(nullptr), 0);
  M().xFree(nullptr);
}

TEST(SqliteMemory, ReallocKeepsTheBytesGrowingAndShrinking) {
  // Within a class, across classes, from small to large and back, large to large.
  const int steps[] = {10, 12, 16, 17, 200, 1024, 1025, 3000, 70000, 2000, 1100, 1030, 900, 40, 1, 5000, 24};
  void* p = M().xMalloc(8);
  // Only the 8 bytes asked for are stamped, although the block has 16, so the first resize is
  // checked over 8 bytes.
  size_t held = 8;
  Fill(p, held, 9);
  for (int n : steps) {
    int asked = M().xRoundup(n);  // SQLite asks for rounded sizes
    void* q = M().xRealloc(p, asked);
    ASSERT_NE(q, nullptr) << n;
    EXPECT_EQ(M().xSize(q), asked) << n;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 8, 0u) << n;
    // A resize preserves the smaller of the two sizes: from 1024 to 1032 the first 1024 bytes must
    // survive, from 70000 to 2000 the first 2000.
    size_t kept = held < static_cast<size_t>(asked) ? held : asked;
    EXPECT_TRUE(Holds(q, kept, 9)) << "to " << n;
    // Stamping the whole block again lets the next step check all of it, the newly gained bytes
    // included.
    Fill(q, asked, 9);
    p = q;
    held = asked;
  }
  M().xFree(p);
}

TEST(SqliteMemory, AFreedSmallBlockIsReusedAndTheCapHoldsTheRest) {
  const size_t bytes = 48;
  const size_t cap = SqliteMemoryCap(bytes);
  ASSERT_GE(cap, 32u);
  EXPECT_EQ(SqliteMemoryCap(1025), 0u);  // large blocks are never kept
  void* a = M().xMalloc(40);  // the same class as 48
  // Read after the allocation, which may itself have taken a block off the list left by earlier
  // tests.
  size_t before = SqliteMemoryCached(bytes);
  M().xFree(a);
  EXPECT_EQ(SqliteMemoryCached(bytes), before + 1);
  EXPECT_EQ(M().xMalloc(45), a);
  EXPECT_EQ(SqliteMemoryCached(bytes), before);

  std::vector<void*> blocks{a};
  // More blocks than a full list can hold, so the list is certainly drained. Freeing them all then
  // offers cap + 51 blocks, of which just cap may stay.
  for (size_t i = 0; i < cap + 50; ++i) blocks.push_back(M().xMalloc(bytes));
  EXPECT_EQ(SqliteMemoryCached(bytes), 0u);
  for (void* p : blocks) M().xFree(p);
  EXPECT_EQ(SqliteMemoryCached(bytes), cap);
  void* big = M().xMalloc(2000);
  M().xFree(big);
  EXPECT_EQ(SqliteMemoryCached(2000), 0u);
}

TEST(SqliteMemory, BlocksFreedByAnotherThreadWhileBothRun) {
  constexpr int kBlocks = 20000;
  std::vector<std::atomic<void*>> slots(kBlocks);
  std::atomic<int> made{0};
  std::atomic<bool> failed{false};
  std::thread maker([&] {
    for (int i = 0; i < kBlocks; ++i) {
      // Sizes run from 1 to 1500, so both listed and large blocks change threads. The taker works
      // out the same size from i.
      int n = 1 + (i * 37) % 1500;
      void* p = M().xMalloc(n);
      Fill(p, n, static_cast<unsigned char>(i));
      // Some of its own come and go through its lists meanwhile.
      void* own = M().xMalloc(n);
      M().xFree(own);
      slots[i].store(p, std::memory_order_release);
      // Published after the slot: once the taker sees made above i, slot i and the bytes behind it
      // are visible to it.
      made.store(i + 1, std::memory_order_release);
    }
  });
  std::thread taker([&] {
    for (int i = 0; i < kBlocks; ++i) {
      while (made.load(std::memory_order_acquire) <= i) std::this_thread::yield();
      void* p = slots[i].load(std::memory_order_acquire);
      int n = 1 + (i * 37) % 1500;
      // Failures are gathered in an atomic flag and asserted after both threads have been joined.
      if (!Holds(p, n, static_cast<unsigned char>(i)) || M().xSize(p) != M().xRoundup(n)) failed = true;
      M().xFree(p);
      // The taker frees blocks it never allocated, so its own lists fill up and must stop at the
      // cap. Above 1024 both sides are 0.
      if (SqliteMemoryCached(n) > SqliteMemoryCap(n)) failed = true;
    }
  });
  maker.join();
  taker.join();
  EXPECT_FALSE(failed);
}

TEST(SqliteMemory, BlocksOutliveTheThreadThatMadeThem) {
  std::vector<void*> blocks;
  std::thread t([&] {
    for (int i = 0; i < 300; ++i) {
      void* p = M().xMalloc(1 + i * 5);
      Fill(p, 1 + i * 5, 1);
      blocks.push_back(p);
      void* spare = M().xMalloc(1 + i * 5);
      M().xFree(spare);  // these stay in its lists until it ends
    }
  });
  t.join();
  const size_t before = SqliteMemoryCached(96);
  // Sizes 81, 86, 91 and 96, for i from 16 to 19, fall in the 96 class, so freeing them here must
  // raise this thread's count.
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_TRUE(Holds(blocks[i], 1 + i * 5, 1)) << i;
    M().xFree(blocks[i]);
  }
  EXPECT_GT(SqliteMemoryCached(96), before);  // taken in by this thread
}

// Destroyed after the lists' own end of thread: its frees must go straight
// back to malloc, not to lists that nobody will empty.
struct LateFree {
  std::vector<void*> blocks;
  // Null on a thread that doesn't set it, where the destructor reports nothing.
  std::atomic<size_t>* out = nullptr;
  ~LateFree() {
    for (void* p : blocks) M().xFree(p);
    // Read after the frees, so a block put on a list by them would be counted.
    if (out) out->store(SqliteMemoryCached(80));
  }
};
thread_local LateFree tLate;

TEST(SqliteMemory, AThreadEndingFreesItsListsAndLaterFreesToo) {
  // Starts at a value other than 0, so the test fails if the destructor never stores its count.
  std::atomic<size_t> cachedAtEnd{12345};
  std::atomic<size_t> cachedBeforeEnd{0};
  std::thread t([&] {
    // Thread-local objects are destroyed in reverse order of construction. Touching tLate before
    // the first allocation therefore makes its destructor run after that of the lists.
    tLate.out = &cachedAtEnd;  // made before the lists' end of thread is armed
    for (int i = 0; i < 10; ++i) tLate.blocks.push_back(M().xMalloc(80));
    for (int i = 0; i < 10; ++i) M().xFree(M().xMalloc(80));
    cachedBeforeEnd = SqliteMemoryCached(80);
  });
  // The join also waits for the thread's thread-local destructors, so the count is stored by then
  // and the atomics outlive their use.
  t.join();
  EXPECT_GT(cachedBeforeEnd.load(), 0u);
  EXPECT_EQ(cachedAtEnd.load(), 0u);
}

TEST(SqliteMemory, SqliteAllocatesThroughThem) {
  ASSERT_EQ(sqlite3_initialize(), SQLITE_OK);
  // Too late now: SQLite keeps the methods it started with.
  EXPECT_FALSE(InstallSqliteMemory());
  void* p = sqlite3_malloc(100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(sqlite3_msize(p), 112u);  // this allocator's class, not malloc's size
  size_t before = SqliteMemoryCached(100);
  sqlite3_free(p);
  EXPECT_EQ(SqliteMemoryCached(100), before + 1);
}

using SqliteMemoryYear = ServerTest;

TEST_F(SqliteMemoryYear, AYearFileWrittenAndReadInSeveralThreadsAtOnce) {
  Create("dld00012005")->ExecuteSQL("CREATE TABLE T(K INT,W INT,C Char(20),N Numeric(14,2))");
  constexpr int kThreads = 4, kRows = 300;
  // Sized before the threads start, and each worker writes just its own element, so no lock is
  // needed.
  std::vector<std::string> errors(kThreads);
  // A worker that throws before its final sum leaves -1, which no correct sum equals.
  std::vector<long> sums(kThreads, -1);
  std::vector<std::thread> threads;
  for (int w = 0; w < kThreads; ++w)
    threads.emplace_back([&, w] {
      try {
        auto c = Open("dld00012005");
        for (int i = 0; i < kRows; ++i) {
          c->ExecuteSQL("Insert Into T(K,W,C,N) Values(" + std::to_string(i) + "," + std::to_string(w) + ",'r" +
                        std::to_string(i) + "'," + std::to_string(i) + ".25)");
          // Checked after 50, 100 and so on up to 300 rows, counting only this worker's rows so
          // the others' inserts don't matter.
          if (i % 50 == 49) {
            RecordSet rs(c.get());
            rs.Open("Select Count(*) From T Where W=" + std::to_string(w));
            if (rs.GetLong(0) != i + 1) errors[w] += "count at " + std::to_string(i) + "; ";
          }
        }
        // Without Rtrim the 'x' would come after the padding, as the 21st character of a Char(20).
        c->ExecuteSQL("Update T Set C=Rtrim(C)+'x' Where W=" + std::to_string(w));
        RecordSet rs(c.get());
        rs.Open("Select K,C From T Where W=" + std::to_string(w) + " Order By K");
        long sum = 0;
        for (; !rs.IsEOF(); rs.MoveNext()) {
          std::string text = rs.GetText(1);
          text.erase(text.find_last_not_of(' ') + 1);  // Char(20) comes back padded
          if (text != "r" + std::to_string(rs.GetLong(0)) + "x") errors[w] += "text '" + text + "'; ";
          sum += rs.GetLong(0);
        }
        sums[w] = sum;
      } catch (const std::exception& e) {
        // An exception leaving the thread function would end the whole process, so its text is
        // kept for the main thread to report.
        errors[w] += e.what();
      }
    });
  for (auto& t : threads) t.join();
  for (int w = 0; w < kThreads; ++w) {
    EXPECT_EQ(errors[w], "") << w;
    // The keys 0 to 299 add up to 44850 for each worker.
    EXPECT_EQ(sums[w], long{kRows} * (kRows - 1) / 2) << w;
  }
  auto c = Open("dld00012005");
  EXPECT_EQ(Long(*c, "Select Count(*) From T"), kThreads * kRows);
  // Each worker adds 44850 + 300 * 0.25 = 44925, and four of them make 179700.
  EXPECT_DOUBLE_EQ(Double(*c, "Select Sum(N) From T"), 179700.0);
}

}  // namespace
}  // namespace vy::sql::test
