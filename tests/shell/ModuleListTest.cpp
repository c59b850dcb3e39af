/*
 * Tests the application's module list and what depends on it: lookup by index, permission codes,
 * formula functions and stored tab labels. Add registers a TestModule with app_, and both lookups
 * and CallFunction go through the modules in order of registration. Signing in supplies the codes
 * and the session database that the global accessors report.
 */
#include "tests/shell/ShellFixture.h"

namespace {

using Modules = ShellTest;

TEST_F(Modules, ListKeepsRegistrationOrderAndFindsFirstIndex) {
  TestModule* a = Add(9, "业扩");
  TestModule* b = Add(10, "电量电费");
  TestModule* twin = Add(9, "又一个");
  ASSERT_EQ(app_->GetModuleCount(), 3);
  EXPECT_EQ(app_->GetModuleAt(0), a);
  EXPECT_EQ(app_->GetModuleAt(1), b);
  EXPECT_EQ(app_->GetModuleAt(2), twin);
  // A second module with index 9 stays in the list, but the lookup returns the one registered
  // first.
  EXPECT_EQ(GetModule(9), a);
  EXPECT_EQ(GetModule(10), b);
  EXPECT_EQ(GetModule(11), nullptr);
  // Without a template box no tab is selected.
  EXPECT_EQ(GetCurrentModule(), nullptr);
}

TEST_F(Modules, OperationCodesCarryTheModulePrefix) {
  // A code is the module index as two digits followed by the operation: 9 and "01" give "0901", 11
  // and "05" give "1105".
  struct Case {
    int index;
    const char* op;
    const char* code;
  } cases[] = {{9, "01", "0901"}, {3, "02", "0302"}, {10, "03", "1003"}, {11, "05", "1105"}};
  for (const Case& c : cases) EXPECT_EQ(ModuleOperationCode(c.index, c.op), c.code);
  SignIn("102", {"1105", "0901"});
  EXPECT_TRUE(HasModulePermission(11, "05"));
  EXPECT_TRUE(HasModulePermission(9, "01"));
  EXPECT_FALSE(HasModulePermission(10, "03"));
}

TEST_F(Modules, PermissionsMatchWholeCodesOnly) {
  SignIn("102", {"0010", "1000"});
  // The codes are kept as one text, a blank after each, so a plain substring search would go
  // wrong. "10 1" occurs across the blank, "0101" would occur if the blanks were dropped, and an
  // empty text is found anywhere.
  EXPECT_EQ(app_->m_session.GetPermissions(), "0010 1000 ");
  EXPECT_TRUE(HasPermission("0010"));
  EXPECT_FALSE(HasPermission("0101"));
  EXPECT_FALSE(HasPermission("10 1"));
  EXPECT_FALSE(HasPermission(""));
}

TEST_F(Modules, AccessorsReachTheApplication) {
  EXPECT_EQ(GetApp(), app_.get());
  EXPECT_EQ(GetSessionDb(), nullptr);  // nobody signed in
  EXPECT_FALSE(IsDocumentWindowOpen());
  SignIn("101", {"0001"});
  EXPECT_EQ(GetSessionDb(), &app_->m_session.m_db);
  // Another database of the server, through a copy of the connection record.
  CVyDatabase other;
  EXPECT_TRUE(OpenDatabase("dld00012026", other));
  EXPECT_EQ(other.GetDatabaseName(), "dld00012026");
  // Opening another database must leave the application's own connection record unchanged.
  EXPECT_EQ(app_->m_connect.m_sDatabase, "master");
  CVyDatabase none;
  EXPECT_FALSE(OpenDatabase("dld00019999", none));
  // The failed open is reported by the return value alone, without a message box.
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
}

TEST_F(Modules, FormulaHookAsksModulesInOrderUntilOneAnswers) {
  TestModule* a = Add(9, "first");
  TestModule* b = Add(3, "second");
  a->function = "dl";
  b->function = "dir";
  std::string value;
  int type = 4;
  EXPECT_EQ(app_->CallFunction(nullptr, "dir", "", &value, &type), 1);
  EXPECT_EQ(value, "second");
  b->function = "dl";
  b->answer = -1;
  // Both modules now know "dl", but the first one answers and the second, with its -1, is not
  // reached.
  EXPECT_EQ(app_->CallFunction(nullptr, "dl", "", &value, &type), 1);
  EXPECT_EQ(value, "first");
  a->function.clear();
  // Only the second module is left for "dl", and its -1 is passed on as the result. 0 is kept for
  // a name that no module knows.
  EXPECT_EQ(app_->CallFunction(nullptr, "dl", "", &value, &type), -1);
  EXPECT_EQ(app_->CallFunction(nullptr, "nobody", "", &value, &type), 0);
}

TEST_F(Modules, RenamedTabLabelIsTakenOverAtTheNextStart) {
  TestModule* a = Add(9, "业扩");
  EXPECT_EQ(a->m_sTabLabel, "业扩");
  a->m_sTabLabel = "用户";
  a->SaveTabLabel();
  EXPECT_EQ(vy::reg::GetString("Software\\ZuDidad\\vydl\\2.0", "tablabel_9").value_or("?"), "用户");

  // The next run: a new application object registers its modules again.
  app_ = std::make_unique<CVyApp>();
  // Program name and edition are part of the registry path, so they must be set before Add, which
  // reads the stored label.
  app_->m_sProgramName = "vydl";
  app_->m_sEdition = "2.0";
  EXPECT_EQ(Add(9, "业扩")->m_sTabLabel, "用户");
  EXPECT_EQ(Add(10, "电量电费")->m_sTabLabel, "电量电费");
  // Another edition has labels of its own.
  app_->m_sEdition = "3.0";
  EXPECT_EQ(Add(9, "业扩")->m_sTabLabel, "业扩");
}

TEST_F(Modules, EmptyLabelIsStoredAndRestored) {
  TestModule* a = Add(9, "业扩");
  a->m_sTabLabel.clear();
  a->SaveTabLabel();
  // An empty stored label differs from a missing one, for which Add would give the default text.
  EXPECT_EQ(Add(9, "业扩")->m_sTabLabel, "");
}

}  // namespace
