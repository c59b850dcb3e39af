// An application object on a fresh data folder with year files made the
// way the account-set dialog makes them, on the embedded server.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/VyDatabase.h"
#include "platform/registry/Registry.h"
#include "shell/AccountSet.h"
#include "shell/SignIn.h"
#include "shell/VyApp.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using Ans = vy::ui::Answer;

class YearFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    app_ = std::make_unique<CVyApp>();
    app_->m_sDbPrefix = "dld";
    app_->m_sProductTitle = "岱湖用电营业管理系统";
    app_->m_sEdition = "2.0";
    app_->m_sProgramName = "vydl";
    app_->InstallAccess();
    SetEndProgramHook([this] { ++ended_; });
  }
  void TearDown() override {
    SetEndProgramHook(nullptr);
    app_->m_session.m_db.Close();
    app_.reset();
    dir_.reset();
    vy::reg::Reload();
  }

  // A year file as the account-set dialog creates it (new mode).
  void CreateYear(const std::string& number, int year) {
    CAccountSet a(*app_, true, number);
    ASSERT_TRUE(a.Begin(app_->m_connect));
    a.m_sNumber = number;
    a.m_sYear = std::to_string(year);
    Messages().Push({Ans::Yes, Ans::Ok});
    int focus = 0;
    ASSERT_TRUE(a.Validate(&focus));
    Messages().Clear();
  }
  // A connection to a year file.
  void Open(CVyDatabase& db, const std::string& name) {
    ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=" + name));
  }
  int Count(const std::string& name, const std::string& sql) {
    CVyDatabase db;
    EXPECT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=" + name));
    return GetSqlInt(&db, sql);
  }
  void Exec(const std::string& name, const std::string& sql) {
    CVyDatabase db;
    ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=" + name));
    ASSERT_TRUE(db.ExecSQL(sql));
  }
  // Signs the operator in through the dialog's logic (no password).
  void SignInAs(const std::string& name, const std::string& op, const std::string& password = "") {
    CSignInLogic s(*app_);
    ASSERT_TRUE(s.Begin());
    s.FinishBegin();
    s.m_info.m_sDatabase = name;
    s.m_current.m_sOpno = op;
    s.m_sPassword = password;
    ASSERT_TRUE(s.Validate());
    ASSERT_TRUE(CompleteSignIn(*app_));
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<CVyApp> app_;
  int ended_ = 0;
};
