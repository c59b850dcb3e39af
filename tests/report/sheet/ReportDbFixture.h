// A running application with two year files (dld00012005 signed in,
// dld00012006 beside it) holding the system tables and the report tables.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/VyDatabase.h"
#include "report/sheet/BbDataType.h"
#include "report/sheet/VybbData.h"
#include "shell/VyApp.h"
#include "tests/report/sheet/SheetSamples.h"
#include "tests/support/TestSupport.h"

class ReportDbTest : public testing::Test {
 protected:
  // The order matters: the data folder has to stand before the first connection, the two databases
  // before they are opened, and the application before db() can be used.
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    for (const char* d : {"dld00012005", "dld00012006"}) ASSERT_TRUE(master.ExecSQL(std::string("Create Database ") + d));
    master.Close();
    app = std::make_unique<CVyApp>();
    app->InstallAccess();
    ASSERT_TRUE(db().OpenEx("DSN=MQIS;DATABASE=dld00012005"));
    ASSERT_TRUE(other.OpenEx("DSN=MQIS;DATABASE=dld00012006"));
    app->m_session.m_nYear = 2005;
    // Both year files get the same tables, so reports can be copied either way.
    for (CVyDatabase* d : {&db(), &other}) {
      app->CreateSystemTables(d);
      ASSERT_TRUE(CBbDataType::CreateReportTables(d));
    }
  }
  // Closed by hand, because the member would otherwise outlive the application that is released
  // next.
  void TearDown() override {
    other.Close();
    app.reset();
  }

  // Belongs to the session inside the application, so it is valid only while app exists.
  CVyDatabase& db() { return app->m_session.m_db; }
  // A failed assertion leaves only this helper; the calling test runs on.
  static void Exec(CVyDatabase& d, const std::string& sql) { ASSERT_TRUE(d.ExecSQL(sql)) << sql; }
  static int Int(CVyDatabase& d, const std::string& sql) { return GetSqlInt(&d, sql); }
  static std::string Str(CVyDatabase& d, const std::string& sql) { return GetSqlString(&d, sql); }

  // A registered report with a layout, two sub tables' values and its
  // catalogue rows.
  static CVybbData Sample(const std::string& name) {
    CVybbData s = vy::test::Blank(3, 2);
    s.sNa = name;
    s.sTitle = name;
    s.arCellText = {"项目\x01\x01", "金额\x01=a1\x01", "", "电费\x01\x01", "", "\x01" "sum(b1:b2)\x01"};
    s.arNumFmt[0] = {-1, 0};
    return s;
  }
  void SaveSub(CVyDatabase& d, int no, const std::string& sub, const std::string& name,
               const std::vector<std::string>& values) {
    CVybbData s = vy::test::Blank(3, 2);
    s.sTitle = name;
    s.arCellText = values;
    // Callers may give fewer than six values; the rest of the 3 by 2 grid becomes empty cells.
    s.arCellText.resize(6);
    ASSERT_TRUE(s.SaveSubTableToDb("", no, sub, true, &d));
  }

  // Declared first and therefore destroyed last, after the application and the databases that use
  // the folder.
  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<CVyApp> app;
  CVyDatabase other;
};
