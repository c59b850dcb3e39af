// Variable tables in VYVAR.
#include <gtest/gtest.h>

#include "shell/formulas/VyVarTable.h"
#include "tests/shell/formulas/FormulaFixture.h"

namespace {

using VarTable = FormulaTest;

TEST_F(VarTable, SaveAndLoadKeepQuotesAndOrderByName) {
  CVyVarTable t;
  t.m_nSoft = 3;
  t.m_nNo = 12;
  t.Add(CVyVarItem("#b", "\"it's\"", CVyVarItem::kString, "O'Neil的说明"));
  t.Add(CVyVarItem("#a", "1+2", CVyVarItem::kNumber, ""));
  t.Save("", &db());
  CVyVarTable sibling;  // another table of the same owner stays apart
  sibling.m_nSoft = 3;
  sibling.m_nNo = 13;
  sibling.Add(CVyVarItem("#c", "3", CVyVarItem::kAuto, ""));
  sibling.Save("", &db());

  CVyVarTable loaded;
  loaded.m_nSoft = 3;
  loaded.m_nNo = 12;
  loaded.Load("", &db());
  ASSERT_EQ(loaded.GetSize(), 2);
  EXPECT_EQ(loaded.GetAt(0), t.GetAt(1));
  EXPECT_EQ(loaded.GetAt(1), t.GetAt(0));
  EXPECT_FALSE(loaded.IsEqual(t));  // same items, other order
  loaded.Load("", &db());           // loading again appends
  EXPECT_EQ(loaded.GetSize(), 4);

  // Through another year database's prefix.
  std::string prefix = "dld00012005";
  ASSERT_TRUE(MakeDbPrefix(&prefix, &other));
  CVyVarTable remote;
  remote.m_nSoft = 3;
  remote.m_nNo = 13;
  remote.Load(prefix, &other);
  ASSERT_EQ(remote.GetSize(), 1);
  EXPECT_TRUE(remote.IsEqual(sibling));
}

TEST_F(VarTable, RefusedRowKeepsTheSavedVariables) {
  CVyVarTable t;
  t.m_nSoft = 3;
  t.m_nNo = 12;
  t.Add(CVyVarItem("#a", "1", CVyVarItem::kNumber, ""));
  t.Save("", &db());
  CVyVarTable bad;
  bad.m_nSoft = 3;
  bad.m_nNo = 12;
  bad.Add(CVyVarItem("#abcdefghijk", "2", CVyVarItem::kNumber, ""));  // wider than SVAR
  bad.Add(CVyVarItem("#b", "3", CVyVarItem::kNumber, ""));
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  bad.Save("", &db());
  EXPECT_FALSE(db().InTransaction());
  CVyVarTable loaded;
  loaded.m_nSoft = 3;
  loaded.m_nNo = 12;
  loaded.Load("", &db());
  EXPECT_TRUE(loaded.IsEqual(t));

  // Through another year database's prefix, inside the save's transaction.
  std::string prefix = "dld00012006";
  ASSERT_TRUE(MakeDbPrefix(&prefix, &db()));
  t.Save(prefix, &db());
  CVyVarTable remote;
  remote.m_nSoft = 3;
  remote.m_nNo = 12;
  remote.Load("", &other);
  EXPECT_TRUE(remote.IsEqual(t));
}

TEST_F(VarTable, DefaultsFindAndEquality) {
  CVyVarTable t;
  t.m_nNo = 5;
  t.SetDefaults();
  EXPECT_EQ(t.m_nNo, 0);
  ASSERT_EQ(t.GetSize(), 3);
  EXPECT_EQ(t.GetAt(1).m_strExp, "pzt(1)");
  t.SetAt(0, CVyVarItem("#z", "\"first\"", CVyVarItem::kString, ""));
  t.SetDefaults();  // a second "#z" behind the first
  EXPECT_EQ(t.GetSize(), 6);
  CVyVarItem found;
  ASSERT_TRUE(t.Find("#z", &found));
  EXPECT_EQ(found.m_strExp, "\"first\"");
  EXPECT_FALSE(t.Find("#Z", &found));
  t.SetAt(8, CVyVarItem("#q", "", 4, ""));
  EXPECT_EQ(t.GetSize(), 9);
  EXPECT_TRUE(t.GetAt(7).m_strVar.empty());

  CVyVarTable a, b;
  a.Add(CVyVarItem("#x", "1", 4, ""));
  b = a;
  b.m_nSoft = 9;
  EXPECT_TRUE(a.IsEqual(b));  // owners are not compared
  b.m_items[0].m_nType = 5;
  EXPECT_FALSE(a.IsEqual(b));
  // A module owner asks its module; with none, nothing is added.
  CVyVarTable m;
  m.m_nSoft = 3;
  m.SetDefaults();
  EXPECT_EQ(m.GetSize(), 0);
}

}  // namespace
