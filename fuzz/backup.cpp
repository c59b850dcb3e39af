// libFuzzer target: any bytes as a backup file, through the whole check that
// a restore runs before anything is dropped (signature, header, product and
// year, every table heading, column count and row). Without a database the
// restore stops right after that check, so nothing is ever replaced.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/VyDatabase.h"
#include "fuzz/support/FuzzSupport.h"
#include "shell/admin/BakArchive.h"
#include "shell/admin/VyMDBBak.h"

namespace {

constexpr int kProduct = 14;
constexpr int kYear = 2026;

void Exec(CVyDatabase& db, const std::string& sql) {
  if (!db.ExecSQL(sql)) std::abort();
}

// Backups of small year files written by the backup engine itself.
void WriteSeeds(const std::string& folder) {
  vy::fuzz::UseScratchFolders();
  CVyDatabase master;
  if (!master.OpenEx("DSN=MQIS")) std::abort();
  const char* names[] = {"dld00012026", "dld00022026", "dld00032026"};
  for (const char* n : names) Exec(master, std::string("Create Database ") + n);
  master.Close();
  for (int i = 0; i < 3; ++i) {
    CVyDatabase db;
    if (!db.OpenEx(std::string("DSN=MQIS;DATABASE=") + names[i])) std::abort();
    Exec(db, "CREATE TABLE SysTab(NA CHAR(40),YY INT,MM INT)");
    Exec(db, "CREATE TABLE SysCsTab(CS INT,CSN INT,CSNA CHAR(40),CSVAL CHAR(200))");
    Exec(db, "Insert Into SysTab(NA,YY,MM) Values('\xB3\xC7\xC4\xCF\xB9\xA9\xB5\xE7\xCB\xF9',2026,3)");
    if (i >= 1) {
      Exec(db, "CREATE TABLE KindTab(N INT,D NUMERIC(12,2),S CHAR(20),N2 INT,S2 CHAR(255),D2 NUMERIC(16,6))");
      Exec(db, "Insert Into KindTab(N,D,S,N2,S2,D2) Values(1,12.5,'a''b',-7,'" + std::string(254, 'x') + "',0.000001)");
      Exec(db, "Insert Into KindTab(N,D,S) Values(NULL,NULL,NULL)");
      Exec(db, "Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(4,1,'\xC6\xDA\xBC\xE4','20251226')");
    }
    if (i == 2) Exec(db, "CREATE TABLE EmptyTab(A INT,B CHAR(4))");
    CVyMDBBak bak(&db);
    bak.m_nProductNo = kProduct;
    bak.m_nYear = kYear;
    bak.m_sUnitName = "\xB3\xC7\xC4\xCF";
    bak.m_sOperator = "admin(101)";
    if (!bak.Backup(folder + "/seed" + std::to_string(i) + ".bak")) std::abort();
  }
}

}  // namespace

VY_FUZZ_SEED_MODE(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = vy::fuzz::ScratchDir() + "/input.bak";
  if (!vy::fuzz::WriteBytes(path, data, size)) std::abort();
  // 0: the signature alone; 2: with the product, year and table count
  // checks; 3: without them.
  for (int mode : {0, 2, 3}) {
    CVyMDBBak bak;
    bak.m_nAppProductNo = kProduct;
    bak.m_nAppYear = kYear;
    const bool ok = bak.Restore(path, mode);
    if (ok && mode != 0) __builtin_trap();  // nothing to restore into
  }
  // The same check on the bytes held in memory.
  VyBakReader ar(std::string_view(reinterpret_cast<const char*>(data), size));
  CVyMDBBak().CheckFile(ar);
  return 0;
}
