// The connection record of the current sign-in and the session: the open
// year database with what the rest of the system reads about it (SYSTAB
// details, the signed-in operator and the operator's permission codes), and
// the last connection kept in the local settings file between runs.
#pragma once
#include <string>

#include "common/VyDatabase.h"
#include "platform/localdb/LocalDb.h"

class CVyConnectInfo {
 public:
  CVyConnectInfo() { SetDefaults(); }
  void SetDefaults();
  // "DSN=%s;UID=%s;PWD=%s;DATABASE=%s"; a value holding ';', '=' or braces
  // is braced, so no value can bring in a key of its own.
  std::string GetConnectString() const;
  bool IsSame(const CVyConnectInfo& other) const;

  std::string m_sDataSource;
  std::string m_sUserName;
  std::string m_sPassword;
  std::string m_sDatabase;
};

class CVySession {
 public:
  CVySession() = default;
  virtual ~CVySession() = default;
  CVySession(const CVySession&) = delete;
  CVySession& operator=(const CVySession&) = delete;

  // Stores the remembered database name and operator number without opening
  // anything, so that the sign-in can preselect them.
  void SetSignIn(const std::string& database, const std::string& operatorNo);
  // Rebuilds the permission string from PWR: every code followed by one
  // blank. True when it is not empty.
  bool LoadPermissions();
  // Whether the permission string holds the four-character code as a whole
  // code.
  bool HasPermission(const std::string& code) const;
  // Whether an operator is signed in: the year database is open.
  bool IsSignedIn() const { return m_db.IsOpen(); }

  CVyDatabase* GetDb() { return &m_db; }
  const std::string& GetDatabaseName() const { return m_sDatabase; }
  const std::string& GetOperatorNo() const { return m_sOperatorNo; }
  const std::string& GetOperatorName() const { return m_sOperatorName; }
  const std::string& GetPermissions() const { return m_sPermissions; }
  int GetYear() const { return m_nYear; }
  int GetMonth() const { return m_nMonth; }
  const std::string& GetUnitName() const { return m_sUnitName; }

  CVyDatabase m_db;
  std::string m_sDatabase;
  int m_nYear = 0;
  int m_nMonth = 0;
  std::string m_sUnitName;
  std::string m_sSupervisor;
  std::string m_sRepresentative;
  std::string m_sT13;
  std::string m_sIdentCode;
  std::string m_sOperatorNo;
  std::string m_sOperatorName;
  std::string m_sOperatorPassword;
  std::string m_sPermissions;
};

// Fills the record and the operator number from the rows Cs=1202 of the
// local settings file; missing rows leave the values as they are. DAO
// failures reach the caller.
void ReadLastConnection(CVyConnectInfo& info, std::string& operatorNo, vy::localdb::Database* local);
// Replaces the rows Cs=1202 by the record and the operator number. The
// password row is written empty: the password is kept only in its
// protected form, which comes with the sign-in.
void WriteLastConnection(const CVyConnectInfo& info, const std::string& operatorNo, vy::localdb::Database* local);
