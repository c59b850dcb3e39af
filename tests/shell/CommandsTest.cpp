/*
 * Checks which commands the application enables for the current operator. SignIn sets an operator
 * number together with permission codes, and IsCommandEnabled is then asked about command ids.
 * Some commands follow a single code, while another group is kept for the administrator.
 */
#include "res/ShellIds.h"
#include "tests/shell/ShellFixture.h"

namespace {

using namespace shellid;

using Commands = ShellTest;

const int kAdminOnly[] = {ID_YEAR_FILE_INFO, ID_CARRY_OVER,       ID_BUSINESS_MONTHS, ID_OPERATORS,
                          ID_RESTORE,        ID_INTERFACE_EXPORT, ID_INTERFACE_IMPORT};
const int kAlways[] = {ID_CHANGE_PASSWORD, ID_FILE_NEW, ID_FILE_OPEN, ID_CALCULATOR, ID_FILE_PRINT_SETUP, ID_HELP};

TEST_F(Commands, AdministratorHasTheSystemMenu) {
  SignIn("101", {"0001"});
  // Streaming the id names the failing command, which the source line alone would not show inside
  // a loop.
  for (int id : kAdminOnly) EXPECT_TRUE(app_->IsCommandEnabled(id)) << id;
  for (int id : kAlways) EXPECT_TRUE(app_->IsCommandEnabled(id)) << id;
  EXPECT_TRUE(app_->IsCommandEnabled(ID_BACKUP));
  EXPECT_TRUE(app_->IsCommandEnabled(ID_SQL_MAINTENANCE));
  EXPECT_TRUE(app_->IsCommandEnabled(ID_SIGN_IN));
  // The administrator's number gives no permission codes.
  EXPECT_FALSE(app_->IsCommandEnabled(ID_RELATION_CHECK));
  EXPECT_FALSE(app_->IsCommandEnabled(ID_SPECIAL_PRINT));
}

TEST_F(Commands, OtherOperatorsNeedTheirCodes) {
  // Each code is granted alone and must suffice. The relation check is listed twice because either
  // 0003 or 0004 enables it.
  struct Case {
    int command;
    std::vector<std::string> with;
  } cases[] = {
      {ID_RELATION_CHECK, {"0003"}}, {ID_RELATION_CHECK, {"0004"}}, {ID_SPECIAL_PRINT, {"0005"}},
      {ID_BACKUP, {"0006"}},         {ID_SQL_MAINTENANCE, {"0007"}},
  };
  for (const Case& c : cases) {
    SignIn("102", c.with);
    EXPECT_TRUE(app_->IsCommandEnabled(c.command)) << c.command << " with " << c.with[0];
    // The counter-check signs in with other codes instead of none, so being signed in, or holding
    // 0001, must not replace the code needed.
    SignIn("102", {"0001", "0901"});
    EXPECT_FALSE(app_->IsCommandEnabled(c.command)) << c.command << " without";
  }
  // Every code but 0001: the administrator's commands stay disabled.
  SignIn("102", {"0006", "0003", "0004", "0005", "0007"});
  for (int id : kAdminOnly) EXPECT_FALSE(app_->IsCommandEnabled(id)) << id;
  EXPECT_TRUE(app_->IsCommandEnabled(ID_BACKUP));
  EXPECT_TRUE(app_->IsCommandEnabled(ID_SQL_MAINTENANCE));
}

TEST_F(Commands, RememberedNumberWithoutSignInGivesNoRights) {
  // Sets only the database and the number, without the fixture's SignIn. The number 101 must then
  // count for nothing, while the sign-in command stays enabled so that the operator can still sign
  // in.
  app_->m_session.SetSignIn("dld00012026", "101");
  for (int id : kAdminOnly) EXPECT_FALSE(app_->IsCommandEnabled(id)) << id;
  EXPECT_FALSE(app_->IsCommandEnabled(ID_BACKUP));
  EXPECT_FALSE(app_->IsCommandEnabled(ID_SQL_MAINTENANCE));
  EXPECT_TRUE(app_->IsCommandEnabled(ID_SIGN_IN));
}

}  // namespace
