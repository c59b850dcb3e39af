// Report passwords in the report tables: bbInfo keeps salted hashes
// (libsodium, as operator passwords), so a password is only ever checked,
// never read back. Report files keep the passwords their format holds.
#pragma once
#include <string>

namespace vy::sql {
class Connection;
}

// Width of bbInfo.sWritePsd and sReadPsd: a hash text is up to 127 bytes.
inline constexpr int kReportPsdWidth = 128;

// What bbInfo stores for a password: "" for none, a hash as it is, the hash
// of a clear text (empty when hashing failed).
std::string StoredReportPassword(const std::string& password);
bool IsReportPasswordHash(const std::string& stored);
// True when typed is the password: against a hash, or byte for byte
// against a clear text (a report file's).
bool CheckReportPassword(const std::string& stored, const std::string& typed);
// Rebuilds bbInfo of an older year file with the wide password columns and
// replaces clear passwords by their hashes, in one transaction. True when
// the table is wide and holds no clear password afterwards.
bool UpgradeReportPasswords(vy::sql::Connection* db);
