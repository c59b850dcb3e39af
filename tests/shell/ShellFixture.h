// An application object with modules of our own, a fresh data folder, an
// open local settings file and a year database on the embedded server.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/VyDatabase.h"
#include "platform/registry/Registry.h"
#include "shell/VyApp.h"
#include "tests/support/TestSupport.h"

// A module whose answers the test sets.
class TestModule : public CVyDataType {
 public:
  TestModule(int index, std::string label) : index_(index), label_(std::move(label)) {}
  void Initialize() override {
    m_nModuleIndex = index_;
    m_nResourceId = 300 + index_;
    m_sTabLabel = label_;
    RegisterTemplate(nullptr);
    CVyDataType::Initialize();
  }
  void GetOperations(std::vector<std::string>& c, std::vector<std::string>& t) override {
    for (auto& [code, title] : ops) c.push_back(code), t.push_back(title);
  }
  void GetFunctionCodes(std::vector<std::string>& c, std::vector<std::string>& t) override {
    for (auto& [code, title] : functions) c.push_back(code), t.push_back(title);
  }
  void GetOperatorColumns(const std::string& key, std::vector<std::string>& t,
                          std::vector<std::string>& c) override {
    if (key != "OPR") return;
    for (auto& [table, column] : keyColumns) t.push_back(table), c.push_back(column);
  }
  void CreateTables(CVyDatabase* db) override {
    for (auto& sql : tables) db->ExecSQL(sql);
  }
  void InsertDefaultRows(CVyDatabase* db, int year) override {
    (void)db;
    defaultRowsYear = year;
  }
  int CallFunction(CCaculate*, std::string_view name, std::string_view, std::string* value, int*) override {
    if (name != function) return 0;
    *value = label_;
    return answer;
  }
  bool CheckMonthChange(int, const std::string&, const std::string&) override { return acceptMonth; }
  void SavePageState() override { ++pageStateSaves; }

  std::vector<std::pair<std::string, std::string>> ops, functions, keyColumns;
  std::vector<std::string> tables;
  std::string function;
  int answer = 1;
  int defaultRowsYear = 0;
  bool acceptMonth = true;
  int pageStateSaves = 0;

 private:
  int index_;
  std::string label_;
};

class ShellTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    vy::reg::Reload();
    app_ = std::make_unique<CVyApp>();
    app_->m_sProgramName = "vydl";
    app_->m_sEdition = "2.0";
    app_->InstallAccess();
  }
  void TearDown() override {
    app_.reset();
    dir_.reset();
    vy::reg::Reload();
  }

  // Registers a module the way the concrete application does.
  TestModule* Add(int index, const std::string& label) {
    auto* m = new TestModule(index, label);
    m->Register();
    return m;
  }

  // Creates and opens a year database on the embedded server.
  void OpenYearDb(CVyDatabase& db, const std::string& name) {
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    ASSERT_TRUE(master.ExecSQL("Create Database " + name));
    master.Close();
    ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=" + name));
  }

  // Signs the operator into the session's year database with the codes
  // given (as the sign-in leaves the session).
  void SignIn(const std::string& op, const std::vector<std::string>& codes) {
    CVyDatabase& db = app_->m_session.m_db;
    if (!db.IsOpen()) {
      OpenYearDb(db, "dld00012026");
      ASSERT_TRUE(db.ExecSQL("CREATE TABLE PWR(OPNO CHAR(3),PWR CHAR(4))"));
    }
    ASSERT_TRUE(db.ExecSQL("DELETE FROM PWR"));
    for (const auto& c : codes) ASSERT_TRUE(db.ExecSQL("INSERT INTO PWR(OPNO,PWR) VALUES('" + op + "','" + c + "')"));
    app_->m_session.SetSignIn("dld00012026", op);
    app_->m_session.LoadPermissions();
  }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<CVyApp> app_;
};
