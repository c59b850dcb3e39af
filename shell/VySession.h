// The session: the open year database of the current sign-in with what the
// rest of the system reads about it (SYSTAB details, the signed-in operator
// and the operator's permission codes), and the last connection kept in the
// local settings file between runs. The session never holds an operator's
// password: a typed one is checked against the year file's salted hash.
#pragma once
#include <string>

#include "common/VyDatabase.h"
#include "platform/localdb/LocalDb.h"
#include "shell/VyConnectInfo.h"

class CVySession {
 public:
  CVySession() = default;
  virtual ~CVySession() = default;
  CVySession(const CVySession&) = delete;
  CVySession& operator=(const CVySession&) = delete;

  // Opens the year database name (eleven characters) with the record (its
  // database becomes the name), reads SYSTAB and loads the operator, or
  // another one when the number has none. The connection must be closed
  // before. False with the numbered message (when report is set).
  bool Open(CVyConnectInfo& info, const std::string& name, const std::string& operatorNo, bool report);
  // Shows the message of the code (OK button) when report is set; false.
  static bool ReportError(int code, bool report);
  bool LoadSysTab(bool report);
  bool LoadOperator(bool report);
  // The operator with the lowest number other than 101 (101 when alone).
  bool LoadFallbackOperator(bool report);
  // Rebuilds the permission string from PWR: every code followed by one
  // blank. True when it is not empty.
  bool LoadPermissions();
  // The same; true when PWR could be read to its end (the string may then
  // be empty), else the string stays empty and, with report, the failure is
  // shown (a damaged year file as such).
  bool ReadPermissions(bool report);
  // Stores the remembered database name and operator number without
  // opening anything, so that the sign-in can preselect them.
  void SetSignIn(const std::string& database, const std::string& operatorNo);
  // Every member but the connection.
  void CopyFrom(const CVySession& other);
  void SetUnitInfo(const std::string& unit, const std::string& supervisor, const std::string& representative,
                   const std::string& t13);
  void SetIdentCode(const std::string& code) { m_sIdentCode = code; }
  void SetOperatorName(const std::string& name) { m_sOperatorName = name; }
  // Whether the typed text is the signed-in operator's password in the open
  // year file (an operator without one takes the empty text).
  bool CheckOperatorPassword(const std::string& typed);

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
  // With reload set SYSTAB is read again first (silently), so that a change
  // another workstation made is seen.
  int GetYear(bool reload);
  int GetMonth(bool reload);
  const std::string& GetUnitName(bool reload);
  const std::string& GetSupervisor(bool reload = false);
  const std::string& GetRepresentative(bool reload = false);
  const std::string& GetSysTabT13(bool reload = false);
  const std::string& GetIdentCode(bool reload = false);
  int GetYear() const { return m_nYear; }
  int GetMonth() const { return m_nMonth; }
  const std::string& GetUnitName() const { return m_sUnitName; }
  // The year database of the same account set one year earlier (previous)
  // or later, when the server holds it; else empty.
  std::string GetAdjacentYearDb(bool previous);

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
  std::string m_sPermissions;

 private:
  void Reload(bool reload) {
    if (reload) LoadSysTab(false);
  }
  bool m_bDamaged = false;  // Open found the year file damaged
};

// The refusal of a sign-in into a damaged year file: the file, the engine's
// reason, and that a backup can be put back.
void ReportDamagedYearFile(const std::string& database, const std::string& reason);

// Fills the record and the operator number from the rows Cs=1202 of the
// local settings file; missing rows leave the values as they are. The
// password row holds the protected form; one this user cannot open leaves
// the password empty. DAO failures reach the caller.
void ReadLastConnection(CVyConnectInfo& info, std::string& operatorNo, vy::localdb::Database* local);
// Replaces the rows Cs=1202 by the record and the operator number, the
// password in its protected form only (longer ones that do not fit the row
// are not remembered).
void WriteLastConnection(const CVyConnectInfo& info, const std::string& operatorNo, vy::localdb::Database* local);
