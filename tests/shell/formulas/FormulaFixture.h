// A running application with two year databases (dld00012005 signed in,
// dld00012006 beside it) holding the system tables, in a temporary server.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/AppAccess.h"
#include "common/VyDatabase.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"
#include "shell/formulas/CaculateChild.h"
#include "tests/support/TestSupport.h"

class FormulaTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    // The databases have to exist before the application connects to them, so a separate
    // connection without a database name creates them.
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012005"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012006"));
    master.Close();
    app = std::make_unique<CVyApp>();
    app->InstallAccess();
    ASSERT_TRUE(db().OpenEx("DSN=MQIS;DATABASE=dld00012005"));
    ASSERT_TRUE(other.OpenEx("DSN=MQIS;DATABASE=dld00012006"));
    app->CreateSystemTables(&db());
    app->CreateSystemTables(&other);
    app->m_session.m_sOperatorName = "张三";
    app->m_session.m_sPermissions = "0003 0004 ";
    // The names differ between the two databases, so a result shows which one was read.
    Exec(db(), "Insert Into SYSTAB(NA,KJ,T1) Values('第一供电所','李四','王五')");
    Exec(other, "Insert Into SYSTAB(NA,KJ,T1) Values('第二供电所','赵六','钱七')");
  }
  void TearDown() override {
    // Both connections end before the data directory goes: this one here, the session's with app.
    // dir_ is declared first and so destroyed last.
    other.Close();
    app.reset();
  }

  CVyDatabase& db() { return app->m_session.m_db; }
  // A failed ASSERT_TRUE leaves only this function; the calling test is marked as failed but runs
  // on.
  static void Exec(CVyDatabase& d, const std::string& sql) { ASSERT_TRUE(d.ExecSQL(sql)) << sql; }

  // Evaluates on a fresh evaluator with the system variables.
  struct Result {
    bool ok = false;
    std::string value;
    int type = 0;
    int code = 0;
  };
  // Runs on the evaluator handed in, so variables and state from earlier calls remain. The system
  // variables exist only after SystemVariables.
  static Result Eval(CCaculateChild& e, const std::string& expr) {
    Result r;
    r.ok = e.Calculate(r.value, &r.type, expr);
    r.code = e.m_nErrorCode;
    return r;
  }
  static void SystemVariables(CCaculateChild& e) {
    e.m_vars.SetDefaults();
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<CVyApp> app;
  CVyDatabase other;
};
