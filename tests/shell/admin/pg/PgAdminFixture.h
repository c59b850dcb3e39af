// Year files on both engines for the backup's tests: the embedded data
// source "MQIS" and the throwaway server of this test program as "PG".
#pragma once
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/VyDatabase.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"
#include "tests/shell/admin/AdminFixture.h"
#include "tests/support/PgServer.h"
#include "tests/support/TestSupport.h"

namespace pgadmin {

inline vy::test::PgServer* const kServer = vy::test::PgServer::Instance();

// The connect text of a year database (or master) of a data source.
inline std::string Connect(const std::string& dsn, const std::string& db = "") {
  return "DSN=" + dsn + ";UID=postgres;PWD=" + (db.empty() ? "" : ";DATABASE=" + db);
}

// The databases the server holds, the temporary ones of replacements
// included (which the program's catalogue does not list).
inline std::vector<std::string> ServerDatabases() {
  const std::string uri = kServer->Uri();
  const char* keys[] = {"dbname", "dbname", "user", nullptr};
  const char* vals[] = {uri.c_str(), "postgres", "postgres", nullptr};
  PGconn* c = PQconnectdbParams(keys, vals, 1);
  std::vector<std::string> r;
  PGresult* res = PQexec(c, "SELECT datname FROM pg_database WHERE NOT datistemplate AND datname <> 'postgres'");
  for (int i = 0; i < PQntuples(res); ++i) r.push_back(PQgetvalue(res, i, 0));
  PQclear(res);
  PQfinish(c);
  std::sort(r.begin(), r.end());
  return r;
}

// The workstations' connections to a database of the server.
inline int ClientsOf(const std::string& db) {
  const std::string uri = kServer->Uri();
  const char* keys[] = {"dbname", "dbname", "user", nullptr};
  const char* vals[] = {uri.c_str(), "postgres", "postgres", nullptr};
  PGconn* c = PQconnectdbParams(keys, vals, 1);
  const char* params[1] = {db.c_str()};
  PGresult* r = PQexecParams(c,
                             "SELECT count(*) FROM pg_stat_activity WHERE datname = $1 AND backend_type = 'client backend'",
                             1, nullptr, params, nullptr, nullptr, 0);
  const int n = PQntuples(r) == 1 ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
  PQclear(r);
  PQfinish(c);
  return n;
}

// Every table of a year file, each row its values as the program reads
// them as texts (CHAR padding and Numeric decimals included), sorted; with
// the column kinds.
using RawDump = std::map<std::string, std::vector<std::string>>;
inline RawDump DumpRaw(vy::sql::Connection* db) {
  RawDump out;
  std::vector<std::string> tables;
  {
    vy::sql::RecordSet rs(db);
    rs.Open("Select name From sysobjects Where xtype='U'");
    for (; !rs.IsEOF(); rs.MoveNext()) tables.push_back(vy::GbkUpper(rs.GetText(0)));
  }
  for (const std::string& t : tables) {
    std::vector<std::string>& rows = out[t];
    std::string cols, kinds;
    {
      vy::sql::RecordSet rs(db);
      rs.Open("Select usertype,name From syscolumns Where id in (Select ID From sysobjects Where name='" + t +
              "') Order By name");
      for (; !rs.IsEOF(); rs.MoveNext()) {
        cols += (cols.empty() ? "" : ",") + rs.GetText(1);
        kinds += vy::GbkUpper(rs.GetText(1)) + ":" + std::to_string(rs.GetLong(0)) + " ";
      }
    }
    rows.push_back("#" + kinds);
    vy::sql::RecordSet rs(db);
    rs.Open("Select " + cols + " From " + t);
    for (; !rs.IsEOF(); rs.MoveNext()) {
      std::string row;
      for (int c = 0; c < rs.GetColumnCount(); ++c)
        row += (rs.IsNull(c) ? std::string("<null>") : "'" + rs.GetText(c) + "'") + "|";
      rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
  }
  return out;
}

// A module with a table large enough to be read and filled in parts.
class BigModule : public CVyDataType {
 public:
  BigModule() { m_nModuleIndex = 10; }
  void CreateTables(CVyDatabase* db) override {
    if (!TableExists(db, "Big")) db->ExecSQL("CREATE TABLE Big(A INT, B Char(12), C Numeric(12,2))");
  }
};

// An application signed in to year file kDb of one data source or the other.
class Office {
 public:
  static constexpr const char* kDb = "dld00012026";
  Office() {
    app_.m_nProductNo = 14;
    app_.m_sDbPrefix = "dld";
    app_.m_connect.m_sDatabase = kDb;
    app_.AddModule(new KindsModule, nullptr);
    app_.AddModule(new BigModule, nullptr);
    CVySession& s = app_.m_session;
    s.m_sDatabase = kDb;
    s.m_nYear = 2026;
    s.m_nMonth = 3;
    s.m_sUnitName = "城南供电所";
    s.m_sOperatorNo = "101";
    s.m_sOperatorName = "管理员";
  }
  ~Office() { app_.m_session.m_db.Close(); }
  // Drops an earlier year file of the name on dsn, creates it with the
  // program's tables and signs in to it.
  void CreateAndSignIn(const std::string& dsn) {
    app_.m_session.m_db.Close();
    {
      CVyDatabase master;
      ASSERT_TRUE(master.OpenEx(Connect(dsn)));
      if (GetSqlInt(&master, std::string("Select Count(*) From sysdatabases Where name='") + kDb + "'") > 0) {
        ASSERT_TRUE(master.ExecSQL(std::string("Drop Database ") + kDb));
      }
      ASSERT_TRUE(master.ExecSQL(std::string("Create Database ") + kDb));
    }
    SignIn(dsn);
    app_.CreateSystemTables(Db());
    app_.InsertDefaultRows(Db(), 2026);
  }
  void SignIn(const std::string& dsn) {
    app_.m_connect.m_sDataSource = dsn;
    ASSERT_TRUE(app_.m_session.m_db.OpenEx(Connect(dsn, kDb)));
  }
  CVyDatabase* Db() { return app_.m_session.GetDb(); }
  CVyApp& app() { return app_; }

 private:
  CVyApp app_;
};

}  // namespace pgadmin
