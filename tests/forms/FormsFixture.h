// An application object on a fresh data folder with its local settings
// file, signed in to a year database made as a new year file is made (the
// framework tables, no rows), on the engine under test (the embedded one, or the test program's
// throwaway PostgreSQL server).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/VyDatabase.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"
#include "tests/support/TestSupport.h"

using vy::test::Messages;
using Ans = vy::ui::Answer;

class FormsTest : public testing::Test {
 protected:
  static constexpr const char* kYear = "dld00012026";

  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    AddDataSources();
    app_ = std::make_unique<CVyApp>();
    app_->m_nProductNo = 14;
    app_->m_sDbPrefix = "dld";
    app_->m_sProgramName = "vydl";
    app_->m_sEdition = "1.0";
    app_->m_connect.m_sDataSource = dsn_;
    app_->InstallAccess();
    ASSERT_TRUE(app_->OpenLocalSettings());
    CreateYear(kYear);
    ASSERT_TRUE(db().OpenEx(Connect(kYear)));
    app_->m_session.SetSignIn(kYear, "101");
    app_->m_session.m_nYear = 2026;
    SetRights({});
  }
  void TearDown() override {
    db().Close();
    app_.reset();
    vy::test::DropServerDatabases();
    dir_.reset();
    vy::reg::Reload();
  }

  CVyDatabase& db() { return app_->m_session.m_db; }

  // A year database with the framework tables.
  void CreateYear(const std::string& name) {
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx(Connect("master")));
    ASSERT_TRUE(master.ExecSQL("Create Database " + name));
    master.Close();
    CVyDatabase y;
    ASSERT_TRUE(y.OpenEx(Connect(name)));
    app_->CreateSystemTables(&y);
  }
  // The signed-in operator holds exactly these function codes.
  void SetRights(const std::vector<std::string>& codes) {
    ASSERT_TRUE(db().ExecSQL("DELETE FROM PWR"));
    for (const auto& c : codes) ASSERT_TRUE(db().ExecSQL("INSERT INTO PWR(OPNO,PWR) VALUES('101','" + c + "')"));
    app_->m_session.LoadPermissions();
  }
  int Count(const std::string& sql) { return GetSqlInt(&db(), sql); }

  // The connect text of a database of the test's data source.
  std::string Connect(const std::string& database) const {
    return "DSN=" + dsn_ + login_ + ";DATABASE=" + database;
  }
  // A fixture on another data source sets dsn_ (and login_, ";UID=..;PWD=..")
  // in its constructor and names its server here, in the fresh
  // configuration folder.
  virtual void AddDataSources() {}
  std::string dsn_ = vy::test::Dsn(), login_;

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<CVyApp> app_;
};
