/*
 * Exercises CVyRegKey, which works on one open key and reports results as error codes, with 0 for
 * success. Create makes a key, Open needs an existing one, and reads and writes before either
 * succeeds are refused. Several tests prepare or check values through vy::reg, so both views must
 * agree on the stored data.
 */
#include "common/VyRegKey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"

namespace {

class VyRegKeyTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so each one gets its own data folder for the length
  // of its body.
  vy::test::ScopedDataDir dirs_;
};

TEST_F(VyRegKeyTest, CreateWriteAndReadBack) {
  CVyRegKey key;
  EXPECT_FALSE(key.IsOpen());
  ASSERT_EQ(key.Create(CVyRegKey::kCurrentUser, "Software\\ZuDidad\\VyListCtrl\\客户列表"), 0);
  EXPECT_TRUE(key.IsOpen());
  // The value comes before its name here, while vy::reg::SetString takes the name first. Both are
  // strings, so swapped arguments would still compile.
  EXPECT_EQ(key.SetString("户号", "1"), 0);
  std::string value;
  EXPECT_EQ(key.QueryString(&value, "1"), 0);
  EXPECT_EQ(value, "户号");
  EXPECT_EQ(vy::reg::GetString("Software\\ZuDidad\\VyListCtrl\\客户列表", "1"), "户号");
}

TEST_F(VyRegKeyTest, OpenNeedsAnExistingKeyAndKeepsTheOldOneOnFailure) {
  CVyRegKey key;
  EXPECT_EQ(key.Open(CVyRegKey::kCurrentUser, "Software\\Missing"), CVyRegKey::kErrNotFound);
  EXPECT_FALSE(key.IsOpen());
  ASSERT_TRUE(vy::reg::SetString("Software\\A", "x", "1"));
  ASSERT_EQ(key.Open(CVyRegKey::kCurrentUser, "Software\\A"), 0);
  // The parent may also be given as a path. A failed Open leaves the current key in place, as the
  // path check below shows, so a caller must test the result before using the key.
  EXPECT_NE(key.Open("Software", "B"), 0);
  EXPECT_EQ(key.Path(), "Software\\A");
  ASSERT_EQ(key.Open("Software", "A"), 0);
  std::string value;
  EXPECT_EQ(key.QueryString(&value, "x"), 0);
  EXPECT_EQ(value, "1");
}

TEST_F(VyRegKeyTest, ErrorsOfReadsAndWrites) {
  CVyRegKey key;
  std::string value = "kept";
  EXPECT_EQ(key.SetString("v", "n"), CVyRegKey::kErrInvalidHandle);
  EXPECT_EQ(key.QueryString(&value, "n"), CVyRegKey::kErrInvalidHandle);
  ASSERT_EQ(key.Create(CVyRegKey::kCurrentUser, "Software\\C"), 0);
  // On this failure the output string is left as it was, so the caller's default survives.
  EXPECT_EQ(key.QueryString(&value, "none"), CVyRegKey::kErrNotFound);
  EXPECT_EQ(value, "kept");
  ASSERT_TRUE(vy::reg::SetInt("Software\\C", "width", 80));
  // The value exists but holds an integer; it is reported as invalid data, not converted to text.
  EXPECT_EQ(key.QueryString(&value, "width"), CVyRegKey::kErrInvalidData);
}

TEST_F(VyRegKeyTest, ValueListInWrittenOrder) {
  ASSERT_TRUE(vy::reg::SetString("Software\\ZuDidad\\Find", "1", "张三"));
  ASSERT_TRUE(vy::reg::SetString("Software\\ZuDidad\\Find", "2", "李四"));
  ASSERT_TRUE(vy::reg::SetString("Software\\ZuDidad\\Find", "10", ""));
  CVyRegKey key;
  ASSERT_EQ(key.Open(CVyRegKey::kCurrentUser, "Software\\ZuDidad"), 0);
  std::vector<std::string> values{"old"}, names{"old"};
  EXPECT_EQ(key.GetValueList(&values, &names, "Find"), 0);
  // Entries with the same index belong together, and the empty value of "10" keeps its place.
  // Sorting the names as text would give 1, 10, 2.
  EXPECT_EQ(values, (std::vector<std::string>{"张三", "李四", ""}));
  EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "10"}));

  // Unlike QueryString, the list call empties both outputs even when the subkey is missing.
  values = {"old"};
  names = {"old"};
  EXPECT_EQ(key.GetValueList(&values, &names, "Nothing"), CVyRegKey::kErrNotFound);
  EXPECT_TRUE(values.empty());
  EXPECT_TRUE(names.empty());
}

}  // namespace
