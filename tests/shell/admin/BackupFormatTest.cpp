// The bytes of a backup file: compared with a file written by an earlier
// version of the writer, so a faster writer cannot change the format that
// older backup copies and the other programs of the exchange read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "common/VyDatabase.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "shell/admin/BakArchive.h"
#include "shell/admin/VyMDBBak.h"
#include "tests/support/TestSupport.h"

namespace {

std::string FixturePath() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/fixtures/format.bak";
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(vy::NativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every column kind and length prefix: NULLs, quotes, Chinese texts, texts
// of 254, 255 and 300 bytes, the extremes of INT, negative and tiny
// numerics, an empty table, and the two tables a backup writes first.
void FillFormatDatabase(CVyDatabase& db) {
  const std::string long254(254, 'a'), long255(255, 'b'), long300 = std::string(298, 'c') + "电";
  for (const std::string& s : {
           std::string("CREATE TABLE Alpha(N INT,T CHAR(10),D NUMERIC(12,2))"),
           std::string("CREATE TABLE SysCsTab(CS INT,CSN INT,CSNA CHAR(40),CSVAL CHAR(40))"),
           std::string("CREATE TABLE SysTab(NA CHAR(40),YY INT,MM INT)"),
           std::string("CREATE TABLE Wide(S CHAR(300),V CHAR(1),K INT,R NUMERIC(16,6))"),
           std::string("CREATE TABLE NoRows(A INT,B CHAR(4))"),
           std::string("Insert Into SysTab(NA,YY,MM) Values('城南供电所',2026,3)"),
           std::string("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(4,1,'起始','20260101')"),
           std::string("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(9130,200,'单位''名称',NULL)"),
           std::string("Insert Into Alpha(N,T,D) Values(1,'abc',12.5)"),
           std::string("Insert Into Alpha(N,T,D) Values(NULL,NULL,NULL)"),
           std::string("Insert Into Alpha(N,T,D) Values(-2147483647,'  lead',-9999999999.99)"),
           std::string("Insert Into Alpha(N,T,D) Values(2147483647,'尾部  ',0.01)"),
           "Insert Into Wide(S,V,K,R) Values('" + long254 + "','x',0,0.000001)",
           "Insert Into Wide(S,V,K,R) Values('" + long255 + "','',-1,-123456.789012)",
           "Insert Into Wide(S,V,K,R) Values('" + long300 + "',NULL,7,0)",
       })
    ASSERT_TRUE(db.ExecSQL(s)) << s;
}

// A backup of the format database with the header fixed.
std::string WriteFormatBackup(CVyDatabase& db, const std::string& path, int readers, int64_t blockKeys) {
  CVyMDBBak bak(&db);
  bak.m_nReaders = readers;
  bak.m_nBlockKeys = blockKeys;
  bak.m_nProductNo = 14;
  bak.m_nYear = 2026;
  bak.m_sUnitName = "城南供电所";
  bak.m_sOperator = "管理员(101)";
  bak.m_sTimeStamp = "2026年3月5\t日9时7分";
  EXPECT_TRUE(bak.Backup(path));
  return ReadBytes(path);
}

}  // namespace

TEST(BackupFormat, FileIsByteForByteAsEarlierVersionsWroteIt) {
  vy::test::ScopedDataDir dir;
  CVyDatabase master;
  ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
  ASSERT_TRUE(master.ExecSQL("Create Database fmt00012026"));
  CVyDatabase db;
  ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=fmt00012026"));
  FillFormatDatabase(db);

  CVyMDBBak bak(&db);
  bak.m_nReaders = 1;
  bak.m_nProductNo = 14;
  bak.m_nYear = 2026;
  bak.m_sUnitName = "城南供电所";
  bak.m_sOperator = "管理员(101)";
  bak.m_sTimeStamp = "2026年3月5\t日9时7分";
  const std::string path = dir.data() + "/format.bak";
  ASSERT_TRUE(bak.Backup(path));
  const std::string written = ReadBytes(path);
  // VY_WRITE_FORMAT_FIXTURE=1 writes the fixture anew (only from a writer
  // known to be right).
  if (std::getenv("VY_WRITE_FORMAT_FIXTURE")) {
    std::ofstream(FixturePath(), std::ios::binary | std::ios::trunc) << written;
  }
  const std::string golden = ReadBytes(FixturePath());
  ASSERT_FALSE(golden.empty()) << FixturePath();
  EXPECT_EQ(golden.size(), written.size());
  EXPECT_TRUE(golden == written);
}

// Tables read in blocks of row keys on several connections at once are
// written as one plain read writes them: blocks of one row, of two, with
// keys left by deleted rows and blocks with no row at all.
TEST(BackupFormat, TablesReadInPartsAreWrittenAsInOneRead) {
  vy::test::ScopedDataDir dir;
  CVyDatabase master;
  ASSERT_TRUE(master.OpenEx("DSN=MQIS"));
  ASSERT_TRUE(master.ExecSQL("Create Database fmt00012026"));
  CVyDatabase db;
  ASSERT_TRUE(db.OpenEx("DSN=MQIS;DATABASE=fmt00012026"));
  FillFormatDatabase(db);
  const std::string path = dir.data() + "/format.bak";
  const std::string golden = ReadBytes(FixturePath());
  ASSERT_FALSE(golden.empty());
  for (int readers : {2, 3})
    for (int64_t keys : {1, 2}) {
      SCOPED_TRACE(testing::Message() << readers << " readers, blocks of " << keys);
      EXPECT_TRUE(golden == WriteFormatBackup(db, path, readers, keys));
    }

  ASSERT_TRUE(db.ExecSQL("CREATE TABLE Gaps(N INT,T CHAR(6),D NUMERIC(10,2))"));
  ASSERT_TRUE(db.BeginTrans());
  for (int i = 0; i < 3000; ++i)
    ASSERT_TRUE(db.ExecSQL(vy::Format("Insert Into Gaps(N,T,D) Values(%d,'r%d',%d.25)", i, i, i)));
  ASSERT_TRUE(db.CommitTrans());
  ASSERT_TRUE(db.ExecSQL("Delete From Gaps Where N % 7 = 3 Or (N >= 1000 And N < 1500)"));
  const std::string plain = WriteFormatBackup(db, path, 1, 8192);
  for (int readers : {2, 3})
    for (int64_t keys : {1, 64, 100}) {
      SCOPED_TRACE(testing::Message() << readers << " readers, blocks of " << keys);
      EXPECT_TRUE(plain == WriteFormatBackup(db, path, readers, keys));
    }
}

// The check a restore makes, on bytes in memory and without a database:
// the whole file passes, every shorter or longer one fails.
TEST(BackupFormat, CheckRunsOnBytesAlone) {
  const std::string golden = ReadBytes(FixturePath());
  ASSERT_FALSE(golden.empty());
  {
    CVyMDBBak bak;
    VyBakReader ar(golden);
    EXPECT_TRUE(bak.CheckFile(ar));
    EXPECT_EQ("fmt00012026", bak.m_sDatabaseName);
    EXPECT_EQ(2026, bak.m_nYear);
  }
  for (size_t cut : {size_t{0}, size_t{5}, size_t{60}, golden.size() / 2, golden.size() - 1}) {
    SCOPED_TRACE(cut);
    CVyMDBBak bak;
    VyBakReader ar(std::string_view(golden).substr(0, cut));
    EXPECT_FALSE(bak.CheckFile(ar));
  }
  CVyMDBBak bak;
  const std::string longer = golden + "x";
  VyBakReader ar(longer);
  EXPECT_FALSE(bak.CheckFile(ar));
}
