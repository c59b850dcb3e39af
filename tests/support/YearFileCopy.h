// For the kill tests: a year file kept aside and put back between their
// rounds, and the check that a year file is whole after a workstation was
// killed in the middle of a write, on either engine. On the embedded engine
// a year file is one file; on the server it is a database, kept aside as a
// copy made from it as a template (a name with '~', which no list of year
// files shows).
#pragma once
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/paths/Paths.h"
#include "platform/sqlserver/Connection.h"
#include "tests/platform/sqlserver/Fixture.h"
#include "tests/support/TestSupport.h"

namespace vy::test {

namespace yearcopy {

inline std::string YearFilePath(const std::string& db) { return vy::DataDir() + "/MQIS/" + db + ".db"; }

inline std::string Lower(const std::string& s) {
  std::string l;
  for (char c : s) l += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return l;
}

// The server's name of a year database as an identifier, or of its copy.
inline std::string Ident(PGconn* c, const std::string& name) {
  char* q = PQescapeIdentifier(c, name.c_str(), name.size());
  std::string s = q ? q : "";
  PQfreemem(q);
  return s;
}

inline std::string Literal(PGconn* c, const std::string& text) {
  char* q = PQescapeLiteral(c, text.c_str(), text.size());
  std::string s = q ? q : "";
  PQfreemem(q);
  return s;
}

// Runs sql; "" or the server's message.
inline std::string Run(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  const ExecStatusType st = PQresultStatus(r);
  std::string err = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK ? "" : sql + ": " + PQerrorMessage(c);
  PQclear(r);
  return err;
}

inline long Count(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  const long n = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? std::atol(PQgetvalue(r, 0, 0)) : -1;
  PQclear(r);
  return n;
}

// The server's own database, as the cluster's owner.
struct Master {
  PGconn* c;
  Master() : c(PQconnectdb(ServerConnInfo("postgres").c_str())) {
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);  // "does not exist, skipping"
  }
  ~Master() { PQfinish(c); }
  bool ok() const { return PQstatus(c) == CONNECTION_OK; }
};

inline void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
}

}  // namespace yearcopy

// Waits until the server has ended every session of a workstation child
// (MarkWorkstation): one killed in the middle of a statement ends when its
// server process next notices the closed socket, and what it had begun is
// undone only then. False when one is left after the time given.
inline bool WorkstationsGone(double seconds = 30) {
  if (!OnServer()) return true;
  yearcopy::Master m;
  if (!m.ok()) return false;
  const std::string sql = "SELECT count(*) FROM pg_stat_activity WHERE application_name = " +
                          yearcopy::Literal(m.c, kWorkstationName);
  for (int i = 0; i * 0.02 < seconds; ++i) {
    if (yearcopy::Count(m.c, sql) == 0) return true;
    usleep(20000);
  }
  return false;
}

// Keeps year file db aside as `as`; nobody may be connected to it.
inline void KeepYearFile(const std::string& db, const std::string& as) {
  if (!OnServer()) {
    yearcopy::CopyFile(yearcopy::YearFilePath(db), vy::DataDir() + "/" + as + ".db");
    return;
  }
  yearcopy::Master m;
  ASSERT_TRUE(m.ok()) << PQerrorMessage(m.c);
  const std::string kept = yearcopy::Ident(m.c, yearcopy::Lower(db) + "~" + as);
  EXPECT_EQ("", yearcopy::Run(m.c, "DROP DATABASE IF EXISTS " + kept));
  EXPECT_EQ("", yearcopy::Run(m.c, "CREATE DATABASE " + kept + " TEMPLATE " + yearcopy::Ident(m.c, yearcopy::Lower(db))));
}

// Puts year file db back as it was kept as `as`, once the killed
// workstations are gone; the caller holds no connection to it.
inline void PutBackYearFile(const std::string& db, const std::string& as) {
  if (!OnServer()) {
    // A log left by a killed child belongs to the file it was killed on.
    std::remove((yearcopy::YearFilePath(db) + "-wal").c_str());
    std::remove((yearcopy::YearFilePath(db) + "-shm").c_str());
    yearcopy::CopyFile(vy::DataDir() + "/" + as + ".db", yearcopy::YearFilePath(db));
    return;
  }
  EXPECT_TRUE(WorkstationsGone()) << "a killed workstation's session is left on the server";
  yearcopy::Master m;
  ASSERT_TRUE(m.ok()) << PQerrorMessage(m.c);
  const std::string name = yearcopy::Ident(m.c, yearcopy::Lower(db));
  EXPECT_EQ("", yearcopy::Run(m.c, "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"));
  EXPECT_EQ("", yearcopy::Run(m.c, "CREATE DATABASE " + name + " TEMPLATE " +
                                       yearcopy::Ident(m.c, yearcopy::Lower(db) + "~" + as)));
}

// "ok", or what is wrong with year file db after its workstations ended
// (killed or not). The embedded file passes SQLite's integrity check; on
// the server no session, lock or prepared transaction of a workstation is
// left and every index is valid. On both, every table of the year file
// reads through the layer.
inline std::string CheckYearFile(const std::string& db) {
  if (OnServer()) {
    if (!WorkstationsGone()) return "a killed workstation's session is left on the server";
    yearcopy::Master m;
    if (!m.ok()) return std::string("the server is not reachable: ") + PQerrorMessage(m.c);
    const std::string name = yearcopy::Literal(m.c, yearcopy::Lower(db));
    // Of the workstations only: the server's own workers (autovacuum) lock
    // tables of their own accord.
    if (const long n = yearcopy::Count(m.c, "SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
                                            "JOIN pg_stat_activity a ON a.pid = l.pid WHERE a.backend_type = "
                                            "'client backend' AND d.datname = " + name);
        n != 0)
      return "locks left on the year database: " + std::to_string(n);
    if (const long n = yearcopy::Count(m.c, "SELECT count(*) FROM pg_prepared_xacts"); n != 0)
      return "prepared transactions left: " + std::to_string(n);
    PGconn* y = PQconnectdb(ServerConnInfo(db).c_str());
    const long bad = PQstatus(y) == CONNECTION_OK
                         ? yearcopy::Count(y, "SELECT count(*) FROM pg_index WHERE NOT indisvalid OR NOT indisready")
                         : -1;
    PQfinish(y);
    if (bad != 0) return "invalid indexes: " + std::to_string(bad);
  } else if (std::string r = vy::sql::test::IntegrityCheck(yearcopy::YearFilePath(db)); r != "ok") {
    return r;
  }
  try {
    vy::sql::Connection c;
    c.OpenEx(std::string("DSN=") + Dsn() + ";DATABASE=" + db);
    std::vector<std::string> tables;
    {
      vy::sql::RecordSet rs(&c);
      rs.Open("Select name From sysobjects Where xtype='U' Order By name");
      for (; !rs.IsEOF(); rs.MoveNext()) tables.push_back(rs.GetText(0));
    }
    if (tables.empty()) return "no tables";
    for (const std::string& t : tables) {
      vy::sql::RecordSet rs(&c);
      rs.Open("Select Count(*) From " + t);
      if (rs.IsEOF()) return t + " gives no count";
    }
  } catch (const vy::sql::SqlError& e) {
    return e.what();
  }
  return "ok";
}

}  // namespace vy::test
