/*
 * Hashes and checks report passwords and converts older bbInfo tables to hold hashes. Whether a
 * stored text is a hash or clear is decided from the text itself, which lets both kinds pass
 * through the same functions. The upgrade widens the columns before it hashes, because a hash
 * needs up to 127 bytes, and does both in one transaction.
 */
#include "report/sheet/ReportPassword.h"

#include <sodium.h>

#include <vector>

#include "common/OprInfo.h"
#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "report/sheet/OwnTransaction.h"

std::string StoredReportPassword(const std::string& password) {
  // A hash is returned as it is, so storing a value again does not hash it twice.
  if (password.empty() || IsReportPasswordHash(password)) return password;
  return HashOperatorPassword(password);
}

bool IsReportPasswordHash(const std::string& stored) { return IsPasswordHash(stored); }

bool CheckReportPassword(const std::string& stored, const std::string& typed) {
  if (IsReportPasswordHash(stored)) {
    // sodium_init may be called repeatedly; it returns 1 when already done and is negative only on
    // failure.
    if (sodium_init() < 0) return false;
    return crypto_pwhash_str_verify(stored.c_str(), typed.data(), typed.size()) == 0;
  }
  // The lengths are compared first because sodium_memcmp reads the same number of bytes from both
  // sides. An empty stored password matches only an empty entry.
  return stored.size() == typed.size() && (stored.empty() || sodium_memcmp(stored.data(), typed.data(), stored.size()) == 0);
}

namespace {

int ColumnWidth(vy::sql::Connection* db, const char* column) {
  return GetSqlInt(db, vy::Format("Select length From syscolumns Where name='%s' And id in \t\t"
                                  "(Select ID From sysobjects Where name='bbInfo' And xtype='U')",
                                  column));
}

bool Widen(vy::sql::Connection* db) {
  // The rows travel through bbInfoWide because the new table must bear the old name. The index
  // goes with the dropped table and is created anew. Only the listed columns survive. The order
  // matters, and a failure midway relies on the caller's transaction to restore bbInfo.
  const char* steps[] = {
      "Create Table bbInfoWide(nNo INT,sNa Char(60),sCopyRight Char(10),sWritePsd Char(128),sReadPsd Char(128),"
      "nRowNum INT,nColNum INT)",
      "Insert Into bbInfoWide(nNo,sNa,sCopyRight,sWritePsd,sReadPsd,nRowNum,nColNum) "
      "Select nNo,sNa,sCopyRight,sWritePsd,sReadPsd,nRowNum,nColNum From bbInfo",
      "Drop Table bbInfo",
      "Create Table bbInfo(nNo INT,sNa Char(60),sCopyRight Char(10),sWritePsd Char(128),sReadPsd Char(128),"
      "nRowNum INT,nColNum INT)",
      "Create Index bbInfo On bbInfo(nNo)",
      "Insert Into bbInfo(nNo,sNa,sCopyRight,sWritePsd,sReadPsd,nRowNum,nColNum) "
      "Select nNo,sNa,sCopyRight,sWritePsd,sReadPsd,nRowNum,nColNum From bbInfoWide",
      "Drop Table bbInfoWide",
  };
  for (const char* s : steps)
    if (!ExecSqlOn(db, s)) return false;
  return true;
}

bool HashClearValues(vy::sql::Connection* db) {
  struct Row {
    int nNo;
    std::string write, read;
  };
  std::vector<Row> rows;
  {
    // The rows are collected first, so the reader is gone before the updates use the same
    // connection. The rtrim removes the padding of the Char columns, without which an empty
    // password would look like a clear one.
    CVyDbRd rd(1, 0, 2, db);
    if (!rd.OpenSql("Select nNo,rtrim(sWritePsd),rtrim(sReadPsd) From bbInfo")) return false;
    for (; !rd.IsEOF(); rd.MoveNext()) {
      const std::string& w = rd.m_sValues[0];
      const std::string& r = rd.m_sValues[1];
      if ((!w.empty() && !IsReportPasswordHash(w)) || (!r.empty() && !IsReportPasswordHash(r)))
        rows.push_back({rd.m_nValues[0], w, r});
    }
  }
  for (const Row& row : rows) {
    const std::string w = StoredReportPassword(row.write), r = StoredReportPassword(row.read);
    // An empty result for a non-empty password means that hashing failed; writing it would remove
    // the password.
    if ((!row.write.empty() && w.empty()) || (!row.read.empty() && r.empty())) return false;
    if (!ExecSqlOn(db, vy::Format("Update bbInfo Set sWritePsd='%s',sReadPsd='%s' Where nNo=%d", SqlQuote(w).c_str(),
                                  SqlQuote(r).c_str(), row.nNo)))
      return false;
  }
  return true;
}

}  // namespace

bool UpgradeReportPasswords(vy::sql::Connection* db) {
  if (!db || !TableExists(db, "bbInfo")) return false;
  const bool narrow = ColumnWidth(db, "sWritePsd") < kReportPsdWidth || ColumnWidth(db, "sReadPsd") < kReportPsdWidth;
  CVyOwnTransaction tx(db);
  // Widening is skipped when both columns are already wide, and hashing finds no clear values on a
  // second run, so the upgrade can be repeated.
  return tx.ok() && tx.Finish((!narrow || Widen(db)) && HashClearValues(db));
}
