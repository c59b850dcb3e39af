// The SSCI collation orders every pair of texts as the plain character-wise
// comparison below does: GBK double-byte characters, blanks, case, bytes
// above 0x7F, embedded NULs and texts of different lengths.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sqlserver/Functions.h"

namespace vy::sql::test {
namespace {

bool RefLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
unsigned char RefFold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Character by character: trailing blanks ignored, single-byte ASCII letters
// folded, a double-byte character by its two bytes.
int Reference(std::string_view a, std::string_view b) {
  size_t na = a.size(), nb = b.size();
  while (na > 0 && a[na - 1] == ' ') --na;
  while (nb > 0 && b[nb - 1] == ' ') --nb;
  size_t i = 0, m = na < nb ? na : nb;
  while (i < m && a[i] == b[i]) {
    if (RefLead(a[i]) && i + 1 < m) {
      if (a[i + 1] != b[i + 1]) break;
      i += 2;
    } else if (RefLead(a[i])) {
      break;
    } else {
      ++i;
    }
  }
  size_t j = i;
  while (i < na && j < nb) {
    unsigned char x = a[i], y = b[j];
    if (RefLead(x) && i + 1 < na) {
      if (!(RefLead(y) && j + 1 < nb)) return x < y ? -1 : 1;
      if (x != y) return x < y ? -1 : 1;
      unsigned char x2 = a[i + 1], y2 = b[j + 1];
      if (x2 != y2) return x2 < y2 ? -1 : 1;
      i += 2;
      j += 2;
      continue;
    }
    if (RefLead(y) && j + 1 < nb) return x <= y ? -1 : 1;
    x = RefFold(x);
    y = RefFold(y);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < na) return 1;
  if (j < nb) return -1;
  return 0;
}

int Sign(int c) { return c < 0 ? -1 : c > 0 ? 1 : 0; }

std::string Hex(std::string_view s) {
  static const char* d = "0123456789ABCDEF";
  std::string h;
  for (unsigned char c : s) h += d[c >> 4], h += d[c & 15];
  return h;
}

// Bytes where the order changes: the edges of the letters, blank, NUL, 0x7F,
// 0x80, the lead bytes' edges and 0xFF.
const std::string kEdges = std::string("aAzZ@[`{ 0\x7F\x80\x81\xA1\xFE\xFF", 16) + std::string(1, '\0');

TEST(CollationTest, EveryShortTextOrdersAsTheReference) {
  std::vector<std::string> texts{""};
  for (size_t len = 1, begin = 0; len <= 3; ++len) {
    const size_t end = texts.size();
    for (size_t k = begin; k < end; ++k)
      for (char c : kEdges) texts.push_back(texts[k] + c);
    begin = end;
  }
  long long wrong = 0;
  for (const std::string& a : texts)
    for (const std::string& b : texts)
      if (Sign(CompareSsci(a, b)) != Reference(a, b) && ++wrong <= 5)
        ADD_FAILURE() << Hex(a) << " " << Hex(b) << ": " << CompareSsci(a, b) << " " << Reference(a, b);
  EXPECT_EQ(wrong, 0);
}

// Longer texts that share a prefix (as keys do), so that the first
// difference falls anywhere in or after an eight-byte step, with plain,
// folded and GBK bytes on either side and blanks at the end.
TEST(CollationTest, LongTextsWithSharedPrefixesOrderAsTheReference) {
  std::mt19937 rng(57);
  const std::string plain = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-";
  auto pick = [&](const std::string& from) { return from[rng() % from.size()]; };
  auto text = [&](size_t n, int highPercent) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<int>(rng() % 100) < highPercent ? pick(kEdges) : pick(plain);
    return s;
  };
  auto variant = [&](std::string s) {
    // flip the case of some letters, change a byte, cut or pad with blanks
    for (char& c : s)
      if (rng() % 8 == 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c ^= 0x20;
    switch (rng() % 4) {
      case 0:
        if (!s.empty()) s[rng() % s.size()] = pick(rng() % 2 ? plain : kEdges);
        break;
      case 1:
        s.resize(s.size() - std::min<size_t>(s.size(), rng() % 3));
        break;
      case 2:
        s.append(rng() % 12, ' ');
        break;
      default:
        s += text(rng() % 3, 30);
    }
    return s;
  };
  long long wrong = 0;
  for (int round = 0; round < 300000; ++round) {
    const std::string prefix = text(rng() % 33, round % 3 == 0 ? 10 : 0);
    const std::string a = prefix + text(rng() % 12, round % 5 == 0 ? 40 : 0);
    const std::string b = rng() % 2 ? variant(a) : prefix + text(rng() % 12, round % 7 == 0 ? 40 : 0);
    const int want = Reference(a, b);
    if ((Sign(CompareSsci(a, b)) != want || Sign(CompareSsci(b, a)) != -want) && ++wrong <= 5)
      ADD_FAILURE() << Hex(a) << " " << Hex(b) << ": " << CompareSsci(a, b) << " " << want;
  }
  EXPECT_EQ(wrong, 0);
}

// The engine's collation is the same comparison: a sort by SSCI gives the
// reference order, and equal texts group together.
TEST(CollationTest, EngineSortsByTheSameOrder) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  RegisterFunctions(db);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(x TEXT COLLATE SSCI)", nullptr, nullptr, nullptr), SQLITE_OK);
  std::mt19937 rng(3);
  const std::string bytes = kEdges + "0123456789bcXY";
  std::vector<std::string> texts;
  for (int k = 0; k < 3000; ++k) {
    std::string s(rng() % 20, ' ');
    for (char& c : s) c = rng() % 4 ? bytes[rng() % 10] : bytes[rng() % bytes.size()];
    texts.push_back(s);
  }
  sqlite3_stmt* ins = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?)", -1, &ins, nullptr), SQLITE_OK);
  for (const std::string& s : texts) {
    sqlite3_bind_text(ins, 1, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(ins), SQLITE_DONE);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_stmt* sel = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT x FROM t ORDER BY x", -1, &sel, nullptr), SQLITE_OK);
  std::vector<std::string> sorted;
  while (sqlite3_step(sel) == SQLITE_ROW)
    sorted.emplace_back(static_cast<const char*>(sqlite3_column_blob(sel, 0)), sqlite3_column_bytes(sel, 0));
  sqlite3_finalize(sel);
  sqlite3_close(db);
  ASSERT_EQ(sorted.size(), texts.size());
  for (size_t k = 1; k < sorted.size(); ++k)
    ASSERT_LE(Reference(sorted[k - 1], sorted[k]), 0) << Hex(sorted[k - 1]) << " " << Hex(sorted[k]);
}

}  // namespace
}  // namespace vy::sql::test
