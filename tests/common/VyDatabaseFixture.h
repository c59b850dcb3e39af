// A temporary server folder with two year databases (dld00012005 and
// dld00012006, both open) and a local settings file with its SYSCSTAB.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/VyDatabase.h"
#include "platform/localdb/LocalDb.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "tests/support/TestSupport.h"

class YearDbTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012005"));
    ASSERT_TRUE(master.ExecSQL("Create Database dld00012006"));
    master.Close();
    ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=dld00012005"));
    ASSERT_TRUE(db2.OpenEx("DSN=MQIS;DATABASE=dld00012006"));
    local.Create(dir_->data() + "/vydl.PST");
    local.Execute("CREATE TABLE SYSCSTAB(CS LONG,CSN LONG,\t\t\tCSNA CHAR(200),CSVAL CHAR(200))");
    local.Execute("CREATE Index SYSCSTAB On SysCsTab(CS)");
  }
  void TearDown() override {
    db.Close();
    db2.Close();
    local.Close();
  }

  // Runs statements that must succeed.
  static void Exec(CVyDatabase& d, std::initializer_list<const char*> sql) {
    for (const char* s : sql) ASSERT_TRUE(d.ExecSQL(s)) << s;
  }

  // Expects exactly one failure message showing this statement (queue its
  // answer first with ExpectFailure()).
  static void ExpectFailure() { vy::test::Messages().Push(vy::ui::Answer::Ok); }
  static std::string LastMessage() {
    const auto& shown = vy::test::Messages().Shown();
    return shown.empty() ? std::string() : shown.back().text;
  }
  static std::string Failed(const std::string& sql) { return "执行下列SQL语句时出错！\n" + sql; }

  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  CVyDatabase db, db2;
  vy::localdb::Database local;
};
