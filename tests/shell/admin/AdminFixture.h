// A signed-in year file dld00012026 on a temporary server: an application
// object with product number 14 and one module whose tables have every
// column kind, the framework tables and their default rows.
#pragma once
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/VyDatabase.h"
#include "platform/paths/Paths.h"
#include "platform/sqlserver/Connection.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"
#include "tests/support/TestSupport.h"

// A module with a table of every column kind and an empty table.
class KindsModule : public CVyDataType {
 public:
  explicit KindsModule(int index = 9) { m_nModuleIndex = index; }
  void CreateTables(CVyDatabase* db) override {
    if (!TableExists(db, "KindTab"))
      db->ExecSQL("CREATE TABLE KindTab(N INT,D NUMERIC(12,2),S CHAR(20),N2 INT,S2 CHAR(200),D2 NUMERIC(16,6))");
    if (!TableExists(db, "EmptyTab")) db->ExecSQL("CREATE TABLE EmptyTab(A INT,B CHAR(4))");
  }
};

class AdminTest : public testing::Test {
 protected:
  static constexpr const char* kDb = "dld00012026";

  void SetUp() override {
    dir_ = std::make_unique<vy::test::ScopedDataDir>();
    app_ = std::make_unique<CVyApp>();
    app_->m_nProductNo = 14;
    app_->m_sDbPrefix = "dld";
    app_->m_sProductTitle = "岱湖用电营业管理系统";
    app_->m_sEdition = "2.0版";
    app_->m_connect.m_sDataSource = "MQIS";
    app_->m_connect.m_sDatabase = kDb;
    app_->AddModule(new KindsModule, nullptr);
    CreateYearFile(kDb, 2026);
    CVySession& s = app_->m_session;
    ASSERT_TRUE(s.m_db.OpenEx("DSN=MQIS;DATABASE=" + std::string(kDb)));
    s.m_sDatabase = kDb;
    s.m_nYear = 2026;
    s.m_nMonth = 3;
    s.m_sUnitName = "城南供电所";
    s.m_sSupervisor = "张三";
    s.m_sOperatorNo = "101";
    s.m_sOperatorName = "管理员";
  }
  void TearDown() override {
    app_->m_session.m_db.Close();
    app_.reset();
  }

  CVyDatabase* Db() { return app_->m_session.GetDb(); }


 public:
  // The database files of the server folder, and every file a replacement
  // under way or a killed one leaves there.
  static std::vector<std::string> DatabaseFiles() {
    std::vector<std::string> r;
    DIR* d = opendir((vy::DataDir() + "/MQIS").c_str());
    if (!d) return r;
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if ((n.size() > 3 && n.compare(n.size() - 3, 3, ".db") == 0) || n.find("~new~") != std::string::npos)
        r.push_back(n);
    }
    closedir(d);
    std::sort(r.begin(), r.end());
    return r;
  }

  // A new year database with the framework and module tables and rows.
  void CreateYearFile(const std::string& name, int year) {
    CVyDatabase master;
    ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
    ASSERT_TRUE(master.ExecSQL("Create Database " + name));
    master.Close();
    CVyDatabase db;
    ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=" + name));
    app_->CreateSystemTables(&db);
    app_->InsertDefaultRows(&db, year);
  }

  static void Exec(CVyDatabase* d, std::initializer_list<std::string> sql) {
    for (const std::string& s : sql) ASSERT_TRUE(d->ExecSQL(s)) << s;
  }

  // Every user table: its rows rendered column by column ("N" for NULL),
  // sorted, with the column kinds (usertype) by name.
  struct TableDump {
    std::vector<int> kinds;
    std::vector<std::string> rows;
    bool operator==(const TableDump&) const = default;
  };
  using Dump = std::map<std::string, TableDump>;

  static Dump DumpAll(vy::sql::Connection* db) {
    Dump out;
    std::vector<std::string> tables;
    {
      vy::sql::RecordSet rs(db);
      rs.Open("Select name From sysobjects Where xtype='U'");
      for (; !rs.IsEOF(); rs.MoveNext()) tables.push_back(vy::GbkUpper(rs.GetText(0)));
    }
    for (const std::string& t : tables) {
      TableDump& d = out[t];
      std::vector<std::string> names;
      {
        vy::sql::RecordSet rs(db);
        rs.Open("Select usertype,name From syscolumns Where id in (Select ID From sysobjects Where name='" + t +
                "') Order By name");
        for (; !rs.IsEOF(); rs.MoveNext()) {
          d.kinds.push_back(static_cast<int>(rs.GetLong(0)));
          names.push_back(rs.GetText(1));
        }
      }
      std::string cols;
      for (const auto& n : names) cols += (cols.empty() ? "" : ",") + n;
      vy::sql::RecordSet rs(db);
      rs.Open("Select " + cols + " From " + t);
      for (; !rs.IsEOF(); rs.MoveNext()) {
        std::string row;
        for (size_t c = 0; c < names.size(); ++c) {
          int col = static_cast<int>(c);
          std::string v;
          if (rs.IsNull(col)) v = "N";
          else if (d.kinds[c] == 7) v = std::to_string(rs.GetLong(col));
          else if (d.kinds[c] == 10) v = vy::Format("%.6f", rs.GetDouble(col));
          else v = "'" + vy::TrimRight(rs.GetText(col)) + "'";
          row += v + "|";
        }
        d.rows.push_back(row);
      }
      std::sort(d.rows.begin(), d.rows.end());
    }
    return out;
  }

  // What a restore gives back for a dump: a NULL number becomes 0 and a
  // NULL text the empty text (the file carries the null markers).
  static Dump AsRestored(Dump d) {
    for (auto& [name, t] : d) {
      for (std::string& row : t.rows) {
        std::string out;
        size_t start = 0, c = 0;
        for (size_t bar; (bar = row.find('|', start)) != std::string::npos; start = bar + 1, ++c) {
          std::string v = row.substr(start, bar - start);
          if (v == "N") v = t.kinds[c] == 7 ? "0" : t.kinds[c] == 10 ? "0.000000" : "''";
          out += v + "|";
        }
        row = out;
      }
      std::sort(t.rows.begin(), t.rows.end());
    }
    return d;
  }


 protected:
  std::unique_ptr<vy::test::ScopedDataDir> dir_;
  std::unique_ptr<CVyApp> app_;
};
