// Operators (table OPR) and their permission codes (table PWR) of a year
// database. Passwords never leave the database: OPR.PSD holds a salted hash
// (libsodium crypto_pwhash_str), operator records and lists carry no
// password, and a typed password is checked here. An empty or NULL PSD means
// the operator has no password.
#pragma once
#include <string>
#include <vector>

#include "platform/sqlserver/Connection.h"

class COprInfo {
 public:
  std::string m_sOpno;  // three digits, such as "101"
  std::string m_sName;
};

// Width of OPR.PSD: a hash text is up to 127 bytes.
inline constexpr int kOprPsdWidth = 128;
// The table as a new year file gets it.
inline constexpr const char* kCreateOprTable = "CREATE TABLE OPR(OPNO CHAR(3),NA CHAR(8),PSD CHAR(128))";

// True when OPR holds the operator (number and name are then set); false
// when not (the number is set, the name kept).
bool GetOperatorInfo(const std::string& opno, COprInfo& info, vy::sql::Connection* db);
// Appends the operators in order of number ("101" only when asked); the
// array's size afterwards.
int LoadOperatorList(std::vector<COprInfo>& list, vy::sql::Connection* db, bool include101);
// Number of PWR rows of the operator and the four-digit code.
int OperatorHasPermission(const std::string& opno, const std::string& code, vy::sql::Connection* db);
// Position of the first element with exactly that number; 0 when none.
int FindOperator(const std::string& opno, const std::vector<COprInfo>& list);

// Passwords.
// True when the typed password is the operator's (an operator without a
// password takes the empty text). A PSD still holding a clear text (an older
// file or an import) is replaced by its hash when it matches.
bool CheckOperatorPassword(const std::string& opno, const std::string& typed, vy::sql::Connection* db);
// Replaces a clear-text PSD by the hash of the typed text when the two
// match; false when PSD is no clear text, does not match, or the write failed.
bool ConvertClearPassword(const std::string& opno, const std::string& typed, vy::sql::Connection* db);
// Stores the hash of the password, or NULL for the empty text (no password).
bool SetOperatorPassword(const std::string& opno, const std::string& password, vy::sql::Connection* db);
// True when the operator has a password.
bool OperatorHasPassword(const std::string& opno, vy::sql::Connection* db);
// Widens OPR.PSD of an older year file to kOprPsdWidth (the table is
// rebuilt with its rows, in one transaction). True when it is wide enough.
bool WidenOperatorPasswordColumn(vy::sql::Connection* db);

// The hash text of a password (empty for an empty password or when hashing
// failed), and whether a stored PSD is such a hash.
std::string HashOperatorPassword(const std::string& password);
bool IsPasswordHash(const std::string& psd);
