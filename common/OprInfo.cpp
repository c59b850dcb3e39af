/*
 * Reads operators and permission counts from the database and checks, stores and upgrades operator
 * passwords. Each call queries the connection it is given; the only state kept here is whether
 * libsodium started. The checks read the stored text through ReadPsd and then treat it as absent,
 * hashed or clear. A clear text that matches goes on to SetOperatorPassword, which hashes it,
 * widens the column if needed and only then writes.
 */
#include "common/OprInfo.h"

#include <sodium.h>

#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

namespace {

// sodium_init returns 1 when the library was already set up, so only a negative result is a
// failure. The static runs it once, and a failure is kept for the life of the process.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The stored PSD, trimmed; empty for NULL or no password. found says whether
// the operator exists.
std::string ReadPsd(const std::string& opno, vy::sql::Connection* db, bool* found) {
  CVyDbRd rd(0, 0, 1, db);
  bool ok = rd.OpenSql(
      vy::Format("SELECT RTrim(Psd) FROM Opr Where RTrim(OPNO)='%s'", SqlQuote(vy::TrimRight(opno)).c_str()));
  // A failed query also reports not found, so callers refuse in both cases.
  if (found) *found = ok && !rd.IsEOF();
  return ok && !rd.IsEOF() ? rd.m_sValues[0] : std::string();
}

}  // namespace

bool GetOperatorInfo(const std::string& opno, COprInfo& info, vy::sql::Connection* db) {
  CVyDbRd rd(0, 0, 1, db);
  bool ok = rd.OpenSql(vy::Format("SELECT RTrim(Na) FROM Opr Where RTrim(OPNO)='%s'", SqlQuote(opno).c_str()));
  info.m_sOpno = opno;
  if (!ok || rd.IsEOF()) return false;
  info.m_sName = rd.m_sValues[0];
  return true;
}

// The list is not cleared first, so the result also counts elements that were there before. A
// failed query leaves the list as it was.
int LoadOperatorList(std::vector<COprInfo>& list, vy::sql::Connection* db, bool include101) {
  CVyDbRd rd(0, 0, 2, db);
  if (rd.OpenSql("SELECT RTrim(Opno),RTrim(Na) FROM Opr Order By Opno")) {
    while (!rd.IsEOF()) {
      if (include101 || rd.m_sValues[0] != "101") {
        COprInfo o;
        o.m_sOpno = rd.m_sValues[0];
        o.m_sName = rd.m_sValues[1];
        list.push_back(o);
      }
      rd.MoveNext();
    }
  }
  return static_cast<int>(list.size());
}

int OperatorHasPermission(const std::string& opno, const std::string& code, vy::sql::Connection* db) {
  return GetSqlInt(db, "Select Count(*) From PWR Where RTRIM(OPNO)='" + SqlQuote(opno) + "' And RTRIM(PWR)='" +
                           SqlQuote(code) + "'");
}

int FindOperator(const std::string& opno, const std::vector<COprInfo>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].m_sOpno == opno) return static_cast<int>(i);
  return 0;
}

// Each call draws a new random salt, so hashing the same password twice gives different texts.
// Compare through crypto_pwhash_str_verify, not by comparing hashes.
std::string HashOperatorPassword(const std::string& password) {
  if (password.empty() || !SodiumReady()) return std::string();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return std::string();
  return out;
}

bool IsPasswordHash(const std::string& psd) {
  // A clear text of the old ten-byte column can never be this long.
  return psd.size() > 10 && psd.compare(0, 7, "$argon2") == 0;
}

// Rebuilds the table through the helper table OPRWIDE. The rows are copied out before OPR is
// dropped and copied back once it exists again. The column lists are written out, so a column
// added to kCreateOprTable must be added to these steps too.
bool WidenOperatorPasswordColumn(vy::sql::Connection* db) {
  const int width = GetSqlInt(db,
                              "Select length From syscolumns Where name='PSD' And id in \t\t"
                              "(Select ID From sysobjects Where name='OPR' And xtype='U')");
  if (width >= kOprPsdWidth) return true;
  if (width <= 0) return false;  // no OPR table, or the catalogue failed (shown)
  // Inside a transaction of the caller, nothing is committed or rolled back here; after a false
  // result the caller has to roll back.
  const bool own = !db->InTransaction();
  if (own && !db->BeginTrans()) return false;
  const char* steps[] = {
      "CREATE TABLE OPRWIDE(OPNO CHAR(3),NA CHAR(8),PSD CHAR(128))",
      "Insert Into OPRWIDE(OPNO,NA,PSD) Select OPNO,NA,PSD From OPR",
      "Drop Table OPR",
      kCreateOprTable,
      "Insert Into OPR(OPNO,NA,PSD) Select OPNO,NA,PSD From OPRWIDE",
      "Drop Table OPRWIDE",
  };
  for (const char* s : steps) {
    if (!ExecSqlOn(db, s)) {
      // SQL Server undoes table creation and dropping as well, so the old OPR comes back with its
      // rows.
      if (own) db->Rollback();
      return false;
    }
  }
  return own ? db->CommitTrans() : true;
}

bool SetOperatorPassword(const std::string& opno, const std::string& password, vy::sql::Connection* db) {
  if (password.empty())
    return ExecSqlOn(db, vy::Format("Update OPR Set PSD=NULL Where OPNO='%s'", SqlQuote(opno).c_str()));
  const std::string hash = HashOperatorPassword(password);
  // Hashing comes first, so a failure there leaves the table untouched. The column must be wide
  // enough before the update, as a hash does not fit the old one.
  if (hash.empty() || !WidenOperatorPasswordColumn(db)) return false;
  return ExecSqlOn(
      db, vy::Format("Update OPR Set PSD='%s' Where OPNO='%s'", SqlQuote(hash).c_str(), SqlQuote(opno).c_str()));
}

bool OperatorHasPassword(const std::string& opno, vy::sql::Connection* db) {
  return !ReadPsd(opno, db, nullptr).empty();
}

bool ConvertClearPassword(const std::string& opno, const std::string& typed, vy::sql::Connection* db) {
  bool found = false;
  const std::string psd = ReadPsd(opno, db, &found);
  if (!found || psd.empty() || IsPasswordHash(psd)) return false;
  // sodium_memcmp takes one length for both buffers, so the sizes must agree first. Its running
  // time does not depend on where the bytes differ.
  if (psd.size() != typed.size() || sodium_memcmp(psd.data(), typed.data(), psd.size()) != 0) return false;
  return SetOperatorPassword(vy::TrimRight(opno), typed, db);
}

bool CheckOperatorPassword(const std::string& opno, const std::string& typed, vy::sql::Connection* db) {
  bool found = false;
  const std::string psd = ReadPsd(opno, db, &found);
  if (!found) return false;
  // Without a stored password only the empty text is accepted; any other input is refused.
  if (psd.empty()) return typed.empty();
  if (IsPasswordHash(psd)) {
    if (!SodiumReady()) return false;
    // Salt and cost settings are read from the stored text, so hashes made with other limits still
    // verify.
    return crypto_pwhash_str_verify(psd.c_str(), typed.data(), typed.size()) == 0;
  }
  // A clear text left by an older file: it is replaced by its hash as soon
  // as the operator proves it. The sign-in goes on even when that write fails.
  if (psd.size() != typed.size() || sodium_memcmp(psd.data(), typed.data(), psd.size()) != 0) return false;
  SetOperatorPassword(vy::TrimRight(opno), typed, db);
  return true;
}
