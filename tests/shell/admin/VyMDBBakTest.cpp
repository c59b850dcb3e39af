#include "shell/admin/VyMDBBak.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/paths/Paths.h"
#include "platform/sqlserver/Engine.h"
#include "tests/shell/admin/AdminFixture.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(vy::NativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(vy::NativePath(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool FileExists(const std::string& path) { return std::ifstream(vy::NativePath(path)).good(); }

std::string Int32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

}  // namespace

class BackupTest : public AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    Exec(Db(), {
                   "Insert Into KindTab(N,D,S,N2,S2,D2) Values(1,12.5,'城南''供电',-7,'" + std::string(100, 'x') +
                       "',0.000001)",
                   "Insert Into KindTab(N,D,S,N2,S2,D2) Values(2147483647,-9999999999.99,'abc',-2147483647,"
                   "'用电营业管理数据汇总文件用电营业管理数据汇总文件',123456.789012)",
                   "Insert Into KindTab(N,D,S,N2,S2,D2) Values(NULL,NULL,NULL,0,'',NULL)",
                   "Insert Into KindTab(N,D,S,N2,S2,D2) Values(3,0,'  lead',4,'尾部空格  ',-1.5)",
                   "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9130,200,'单位''名称','城南')",
               });
    path_ = vy::DataDir() + "/" + kDb + ".bak";
  }

  // Replaces the year file's rows by others, so a restore has to bring the
  // backed-up ones back.
  void Scramble() {
    Exec(Db(), {"Delete From KindTab", "Insert Into KindTab(N) Values(99)", "Delete From SysCsTab Where Cs=4",
                "Insert Into EmptyTab(A,B) Values(1,'x')"});
  }

  std::string path_;
};

TEST_F(BackupTest, BackupThenRestoreGivesBackEveryTable) {
  const Dump before = DumpAll(Db());
  ASSERT_EQ(4u, before.at("KINDTAB").rows.size());
  ASSERT_TRUE(before.at("EMPTYTAB").rows.empty());
  {
    CVyMDBBak bak(Db());
    ASSERT_TRUE(bak.Backup(path_));
  }
  Scramble();
  ASSERT_NE(AsRestored(before), DumpAll(Db()));

  CVyMDBBak bak(Db());
  int64_t progressRows = 0;
  bak.m_progress = [&](const std::string&, int64_t rows) { progressRows += rows; };
  ASSERT_TRUE(bak.Restore(path_, 2));
  EXPECT_TRUE(Db()->IsOpen());
  EXPECT_EQ(kDb, Db()->GetDatabaseName());
  EXPECT_EQ(AsRestored(before), DumpAll(Db()));
  EXPECT_GT(progressRows, 0);
  // The NULL numbers come back as 0, the texts unchanged, quotes included.
  EXPECT_EQ(1, GetSqlInt(Db(), "Select Count(*) From KindTab Where N=0 And D=0 And D2=0"));
  EXPECT_EQ("城南'供电", GetSqlString(Db(), "Select S From KindTab Where N=1"));
  EXPECT_EQ("  lead", GetSqlString(Db(), "Select S From KindTab Where N=3"));
}

TEST_F(BackupTest, FileLayoutAndHeader) {
  CVyMDBBak bak(Db());
  ASSERT_TRUE(bak.Backup(path_));
  EXPECT_FALSE(FileExists(path_ + ".tmp"));
  const std::string bytes = ReadBytes(path_);
  const std::string sig = "\x09\x02\x03\x06\x04\x08\x1b\x15\x10\x07";
  ASSERT_EQ(sig, bytes.substr(0, 10));
  std::string expect = sig + "\x0b" + kDb + Int32(14) + Int32(2026) + "\x0a" + "城南供电所" + "\x0b" + "管理员(101)";
  EXPECT_EQ(expect, bytes.substr(0, expect.size()));
  // Integer columns first, then numeric, then text, each in table order;
  // SysTab and SysCsTab lead the tables.
  const size_t kinds = bytes.find("KindTab(N,N2,D,D2,S,S2)");
  EXPECT_NE(std::string::npos, kinds);
  const size_t systab = bytes.find("SYSTAB(");
  const size_t syscstab = bytes.find("SYSCSTAB(");
  EXPECT_LT(systab, syscstab);
  EXPECT_LT(syscstab, kinds);
  EXPECT_EQ(Int32(6) + Int32(2) + Int32(2) + Int32(2) + Int32(4),
            bytes.substr(kinds + 23, 20));  // the counts after the heading

  // A NULL integer is written as the null marker.
  EXPECT_NE(std::string::npos, bytes.find(Int32(1246576928)));

  CVyMDBBak header(Db());
  header.m_sDatabaseName.clear();
  header.m_sTimeStamp.clear();
  ASSERT_TRUE(header.Restore(path_, 1));
  EXPECT_EQ(kDb, header.m_sDatabaseName);
  EXPECT_EQ(14, header.m_nProductNo);
  EXPECT_EQ(2026, header.m_nYear);
  EXPECT_EQ("城南供电所", header.m_sUnitName);
  EXPECT_EQ("管理员(101)", header.m_sOperator);
  EXPECT_EQ(bak.m_sTimeStamp, header.m_sTimeStamp);
  EXPECT_NE(std::string::npos, header.m_sTimeStamp.find("\t日"));
}

TEST_F(BackupTest, ListTablesPutsSysTabFirstAndSkipsServerTables) {
  Exec(Db(), {"CREATE TABLE dtproperties(A INT)", "CREATE TABLE MenTab(A INT)"});
  CVyMDBBak bak(Db());
  std::vector<std::string> names;
  ASSERT_TRUE(bak.ListTables(names));
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ("SYSTAB", vy::GbkUpper(names[0]));
  EXPECT_EQ("SYSCSTAB", vy::GbkUpper(names[1]));
  for (const auto& n : names) {
    EXPECT_NE("DTPROPERTIES", vy::GbkUpper(n));
    EXPECT_NE("MENTAB", vy::GbkUpper(n));
  }
}

// Damaged files are refused before anything is dropped: the year file keeps
// every row it had.
TEST_F(BackupTest, DamagedFileIsRefusedAndYearFileUntouched) {
  {
    CVyMDBBak bak(Db());
    ASSERT_TRUE(bak.Backup(path_));
  }
  const std::string good = ReadBytes(path_);
  Scramble();
  const Dump before = DumpAll(Db());
  const size_t heading = good.find("KindTab(");
  // message: what the operator is told, after the file's name (empty: a
  // file that is not this program's backup of this year is refused
  // silently).
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  std::string longerHeading = good;
  longerHeading[heading - 1] = static_cast<char>(longerHeading[heading - 1] + 1);
  std::string badCount = good;
  badCount.replace(heading + 23, 4, Int32(7));
  std::string hugeText = good;
  hugeText[heading - 1] = static_cast<char>(0xFF);
  std::string badSignature = good;
  badSignature[3] = 'x';
  std::string otherProduct = good;
  otherProduct.replace(1 + 9 + 1 + 11, 4, Int32(15));
  std::string otherYear = good;
  otherYear.replace(1 + 9 + 1 + 11 + 4, 4, Int32(2025));
  // The block of KindTab, counted from 1.
  int block = 0;
  {
    CVyMDBBak lister(Db());
    std::vector<std::string> names;
    ASSERT_TRUE(lister.ListTables(names));
    for (size_t i = 0; i < names.size(); ++i)
      if (vy::GbkUpper(names[i]) == "KINDTAB") block = static_cast<int>(i) + 1;
  }
  const Case cases[] = {
      {"truncated in the header", good.substr(0, 30), "不完整：在文件头处中断！"},
      {"truncated in the rows", good.substr(0, heading + 60), "不完整：在KindTab表第1行处中断！"},
      {"last byte missing", good.substr(0, good.size() - 1), "不完整：在"},
      {"bytes after the last table", good + "x", "已损坏：最后一个表之后还有多余的数据！"},
      {"heading length altered", longerHeading, vy::Format("已损坏：第%d个表的表头有误！", block)},
      {"column count altered", badCount, "已损坏：KindTab表的表头有误！"},
      {"text length past the end", hugeText, vy::Format("不完整：在第%d个表的表头处中断！", block)},
      {"signature altered", badSignature, ""},
      {"other product", otherProduct, ""},
      {"other year", otherYear, ""},
  };
  const std::string damaged = vy::DataDir() + "/damaged.bak";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(damaged, c.bytes);
    vy::test::Messages().Clear();
    if (!c.message.empty()) vy::test::Messages().Push(vy::ui::Answer::Ok);
    CVyMDBBak bak(Db());
    EXPECT_FALSE(bak.Restore(damaged, 2));
    if (!c.message.empty()) {
      // One short message naming the file and what is wrong with it.
      const auto texts = vy::test::Messages().Texts();
      ASSERT_EQ(1u, texts.size());
      EXPECT_EQ(0u, texts[0].find("备份件“" + damaged + "”" + c.message)) << texts[0];
      // The dialog's own check of the whole file says the same.
      vy::test::Messages().Push(vy::ui::Answer::Ok);
      EXPECT_FALSE(CVyMDBBak().Verify(damaged));
      EXPECT_EQ(texts[0], vy::test::Messages().Texts().back());
    } else {
      EXPECT_TRUE(vy::test::Messages().Texts().empty());
    }
    ASSERT_TRUE(Db()->IsOpen());
    EXPECT_EQ(before, DumpAll(Db()));
  }
  // A file of another year is restored when the caller skips the checks.
  WriteBytes(damaged, otherYear);
  CVyMDBBak bak(Db());
  EXPECT_TRUE(bak.Restore(damaged, 3));
  EXPECT_EQ(2025, bak.m_nYear);
}

TEST_F(BackupTest, SignatureTest) {
  CVyMDBBak bak(Db());
  ASSERT_TRUE(bak.Backup(path_));
  const std::string good = ReadBytes(path_);
  const std::string file = vy::DataDir() + "/t.bak";
  const std::pair<std::string, bool> cases[] = {
      {good, true},
      {good.substr(0, 10), true},
      {good.substr(0, 8), false},
      {"", false},
      {"abcde" + good.substr(1, 9), true},  // anywhere in the first 15 bytes
      {std::string("\0", 1) + good.substr(1, 9), false},  // text ends at the zero byte
      {"not a backup file at all", false},
  };
  for (const auto& [bytes, ok] : cases) {
    WriteBytes(file, bytes);
    EXPECT_EQ(ok, bak.Restore(file, 0)) << bytes.size();
  }
  // A file of fewer than 9 bytes fails the header modes like an early end.
  WriteBytes(file, good.substr(0, 8));
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(bak.Restore(file, 1));
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(bak.Restore(vy::DataDir() + "/missing.bak", 0));
  EXPECT_EQ("打开文档失败。", vy::test::Messages().Texts().back());
}

TEST_F(BackupTest, DifferentTableCountAsksFirst) {
  CVyMDBBak bak(Db());
  ASSERT_TRUE(bak.Backup(path_));
  Exec(Db(), {"CREATE TABLE Extra(A INT)", "Delete From KindTab"});
  const Dump before = DumpAll(Db());
  vy::test::Messages().Push(vy::ui::Answer::No);
  EXPECT_FALSE(bak.Restore(path_, 2));
  EXPECT_EQ("备份集中的表数目与当前数据文件中的表数目不一致，继续吗！", vy::test::Messages().Texts().back());
  EXPECT_EQ(before, DumpAll(Db()));
  vy::test::Messages().Push(vy::ui::Answer::Yes);
  EXPECT_TRUE(bak.Restore(path_, 2));
  EXPECT_EQ(4, GetSqlInt(Db(), "Select Count(*) From KindTab"));
  EXPECT_EQ(0, TableExists(Db(), "Extra"));
}

// A table the program does not create cannot be filled: the messages are
// those of a refused row, and the year file keeps what it held, no
// temporary database is left behind.
TEST_F(BackupTest, FailureWhileFillingLeavesTheYearFileAsItWas) {
  Exec(Db(), {"CREATE TABLE Orphan(A INT)", "Insert Into Orphan(A) Values(1)"});
  CVyMDBBak bak(Db());
  ASSERT_TRUE(bak.Backup(path_));
  Scramble();
  const Dump before = DumpAll(Db());
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(bak.Restore(path_, 3));
  // One short message; the statement goes to the details only.
  ASSERT_EQ(1u, vy::test::Messages().Shown().size());
  const vy::ui::Message& shown = vy::test::Messages().Shown()[0];
  EXPECT_EQ("备份件“" + path_ + "”中Orphan表第1行插入记录行出错，恢复失败！", shown.text);
  EXPECT_EQ(0u, shown.details.find("Insert Into [Orphan]([A]) Values(1)\n"));
  EXPECT_GT(shown.details.size(), std::string("Insert Into [Orphan]([A]) Values(1)\n").size());  // the engine's reason
  ASSERT_TRUE(Db()->IsOpen());
  EXPECT_EQ(kDb, Db()->GetDatabaseName());
  EXPECT_EQ(before, DumpAll(Db()));
  EXPECT_EQ(std::vector<std::string>{std::string(kDb) + ".db"}, DatabaseFiles());
}

// Rows go in a group at a time: a row refused far into a table, inside a
// group, is still the one the operator is shown.
TEST_F(BackupTest, RefusedRowInsideAGroupIsTheOneShown) {
  Exec(Db(), {"CREATE TABLE Keyed(A INT, B Char(4))"});
  Db()->BeginTrans();
  for (int i = 0; i < 3000; ++i) Db()->ExecSQL(vy::Format("Insert Into Keyed(A,B) Values(%d,'%d')", i == 2500 ? 7 : i, i));
  Db()->CommitTrans();
  CVyMDBBak bak(Db());
  ASSERT_TRUE(bak.Backup(path_));
  bak.m_createTables = [](CVyDatabase* db) {
    GetApp()->CreateSystemTables(db);
    db->ExecSQL("CREATE TABLE Keyed(A INT PRIMARY KEY, B Char(4))");
  };
  const Dump before = DumpAll(Db());
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(bak.Restore(path_, 3));
  const auto& shown = vy::test::Messages().Shown();
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ("备份件“" + path_ + "”中Keyed表第2501行插入记录行出错，恢复失败！", shown[0].text);
  EXPECT_EQ(0u, shown[0].details.find("Insert Into [Keyed]([A],[B]) Values(7,'2500')\n"));
  EXPECT_EQ(before, DumpAll(Db()));
  EXPECT_EQ(std::vector<std::string>{std::string(kDb) + ".db"}, DatabaseFiles());
}

// Indexes of the new tables are built after the fill, and are there as
// they were created; a unique one still refuses the row at its insert.
TEST_F(BackupTest, IndexesOfTheNewTablesAreBuiltAfterTheFill) {
  Exec(Db(), {"CREATE TABLE Keyed(A INT, B Char(6), C INT)"});
  Db()->BeginTrans();
  for (int i = 0; i < 3000; ++i)
    Db()->ExecSQL(vy::Format("Insert Into Keyed(A,B,C) Values(%d,'b%d',%d)", i == 2500 ? 7 : i, i, i % 10));
  Db()->CommitTrans();
  CVyMDBBak bak(Db());
  ASSERT_TRUE(bak.Backup(path_));
  bak.m_createTables = [](CVyDatabase* db) {
    GetApp()->CreateSystemTables(db);
    db->ExecSQL("CREATE TABLE Keyed(A INT, B Char(6), C INT)");
    db->ExecSQL("CREATE INDEX KeyedA ON Keyed(A)");
    db->ExecSQL("CREATE UNIQUE INDEX KeyedB ON Keyed(B)");
    db->ExecSQL("CREATE INDEX KeyedCA ON Keyed(C, A)");
  };
  ASSERT_TRUE(bak.Restore(path_, 3));
  EXPECT_EQ(3000, GetSqlInt(Db(), "Select Count(*) From Keyed"));
  EXPECT_EQ(2, GetSqlInt(Db(), "Select Count(*) From Keyed Where A=7"));
  EXPECT_NE(std::string::npos, Db()->engine()->Explain("Select C From Keyed Where A=5").find("KeyedA"));
  EXPECT_NE(std::string::npos, Db()->engine()->Explain("Select C From Keyed Where B='b5'").find("KeyedB"));
  EXPECT_NE(std::string::npos, Db()->engine()->Explain("Select A From Keyed Where C=3").find("KeyedCA"));

  bak.m_createTables = [](CVyDatabase* db) {
    GetApp()->CreateSystemTables(db);
    db->ExecSQL("CREATE TABLE Keyed(A INT, B Char(6), C INT)");
    db->ExecSQL("CREATE INDEX KeyedB ON Keyed(B)");
    db->ExecSQL("CREATE UNIQUE INDEX KeyedA ON Keyed(A)");
  };
  const Dump before = DumpAll(Db());
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(bak.Restore(path_, 3));
  const auto& shown = vy::test::Messages().Shown();
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ("备份件“" + path_ + "”中Keyed表第2501行插入记录行出错，恢复失败！", shown[0].text);
  EXPECT_EQ(0u, shown[0].details.find("Insert Into [Keyed]([A],[C],[B]) Values(7,0,'b2500')\n"));
  EXPECT_EQ(before, DumpAll(Db()));
}

// A large table without keys is filled in parts on connections of their
// own and appended in order: the same rows in the same order, its index
// built; of two refused rows in two parts the first of the file is shown,
// whichever connection came to its own first.
TEST_F(BackupTest, LargeTableFilledInPartsIsRestoredAsInOne) {
  Exec(Db(), {"CREATE TABLE Big(A INT, B Char(12), C Numeric(12,2))"});
  auto texts = [](int i) { return i == 5000 || i == 7000 ? vy::Format("long%d", i) : vy::Format("%d", i % 97); };
  Db()->BeginTrans();
  for (int i = 0; i < 9000; ++i)
    Db()->ExecSQL(vy::Format("Insert Into Big(A,B,C) Values(%d,'%s',%d.25)", (i * 7919) % 9000, texts(i).c_str(), i));
  Db()->CommitTrans();
  const Dump before = DumpAll(Db());
  CVyMDBBak bak(Db());
  ASSERT_TRUE(bak.Backup(path_));
  bak.m_nPartRows = 2048;  // five parts
  for (int fillers : {2, 3}) {
    SCOPED_TRACE(fillers);
    bak.m_nFillers = fillers;
    bak.m_createTables = [](CVyDatabase* db) {
      GetApp()->CreateSystemTables(db);
      db->ExecSQL("CREATE TABLE Big(A INT, B Char(12), C Numeric(12,2))");
      db->ExecSQL("CREATE INDEX BigA ON Big(A)");
    };
    Scramble();
    Exec(Db(), {"Delete From Big Where A<100"});
    ASSERT_TRUE(bak.Restore(path_, 3));
    const Dump restored = DumpAll(Db());
    EXPECT_EQ(AsRestored(before), restored);
    EXPECT_NE(std::string::npos, Db()->engine()->Explain("Select C From Big Where A=5").find("BigA"));
    EXPECT_EQ(std::vector<std::string>{std::string(kDb) + ".db"}, DatabaseFiles());

    // Rows 5000 and 7000 do not fit; they are in the third and fourth part.
    bak.m_createTables = [](CVyDatabase* db) {
      GetApp()->CreateSystemTables(db);
      db->ExecSQL("CREATE TABLE Big(A INT, B Char(4), C Numeric(12,2))");
    };
    vy::test::Messages().Clear();
    vy::test::Messages().Push(vy::ui::Answer::Ok);
    EXPECT_FALSE(bak.Restore(path_, 3));
    const auto& shown = vy::test::Messages().Shown();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("备份件“" + path_ + "”中Big表第5001行插入记录行出错，恢复失败！", shown[0].text);
    EXPECT_EQ(0u, shown[0].details.find(vy::Format("Insert Into [Big]([A],[C],[B]) Values(%d,5000.250000,'long5000')\n",
                                                   (5000 * 7919) % 9000)));
    EXPECT_EQ(restored, DumpAll(Db()));
    EXPECT_EQ(std::vector<std::string>{std::string(kDb) + ".db"}, DatabaseFiles());
  }
}

// Another window's connection keeps the year file in use: the restore is
// refused as the drop of the year file was, before anything is built.
TEST_F(BackupTest, RestoreIsRefusedWhileTheYearFileIsInUse) {
  CVyMDBBak bak(Db());
  ASSERT_TRUE(bak.Backup(path_));
  Scramble();
  const Dump before = DumpAll(Db());
  CVyDatabase other;
  ASSERT_TRUE(other.OpenEx(std::string("DSN=MQIS;DATABASE=") + kDb));
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(bak.Restore(path_, 2));
  EXPECT_EQ(std::vector<std::string>{std::string("执行下列SQL语句时出错！\nDrop Database ") + kDb},
            vy::test::Messages().Texts());
  ASSERT_TRUE(Db()->IsOpen());
  EXPECT_EQ(before, DumpAll(Db()));
  EXPECT_EQ(std::vector<std::string>{std::string(kDb) + ".db"}, DatabaseFiles());
  other.Close();
  EXPECT_TRUE(bak.Restore(path_, 2));
  EXPECT_NE(before, DumpAll(Db()));
}

TEST_F(BackupTest, BackupRefusesOtherColumnTypesAndKeepsTheOldFile) {
  CVyMDBBak bak(Db());
  ASSERT_TRUE(bak.Backup(path_));
  const std::string good = ReadBytes(path_);
  Exec(Db(), {"CREATE TABLE Wide(A INT,V VARCHAR(10))"});
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(bak.Backup(path_));
  EXPECT_EQ("Wide表中有无效的栏(V-2)，备份失败！", vy::test::Messages().Texts().back());
  EXPECT_EQ(good, ReadBytes(path_));
  EXPECT_FALSE(FileExists(path_ + ".tmp"));

  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(bak.Backup(vy::DataDir() + "/no/such/folder/x.bak"));
  EXPECT_EQ("无效的文件名。", vy::test::Messages().Texts().back());
}

// The checksum file beside a backup: what "b2sum" writes, computed as the
// file was written. A restore checks the file against it: a file changed
// by one byte, which is still sound in form, is refused with the year file
// untouched; without its checksum file (an old copy, or one from
// elsewhere) it restores as before.
TEST_F(BackupTest, ChecksumFileGuardsTheRestore) {
  CVyMDBBak bak(Db());
  bak.m_bWriteChecksum = true;
  ASSERT_TRUE(bak.Backup(path_));
  const std::string good = ReadBytes(path_);
  const std::string sum = path_ + ".b2";
  {
    unsigned char digest[64];
    ASSERT_EQ(0, sodium_init() < 0);
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(good.data()), good.size(),
                       nullptr, 0);
    char hex[129];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    EXPECT_EQ(std::string(hex) + "  " + kDb + ".bak\n", ReadBytes(sum));
  }
  EXPECT_FALSE(FileExists(sum + ".tmp"));

  // The first row of KindTab has N=1: the file says 257 after the change.
  const size_t n = good.find("KindTab(N,N2,D,D2,S,S2)") + 23 + 20;
  ASSERT_EQ(Int32(1), good.substr(n, 4));
  std::string changed = good;
  changed[n + 1] = 1;
  WriteBytes(path_, changed);
  Scramble();
  const Dump before = DumpAll(Db());
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(bak.Restore(path_, 2));
  EXPECT_EQ(std::vector<std::string>{"备份件“" + path_ + "”已损坏：与校验文件“" + sum + "”不符！"},
            vy::test::Messages().Texts());
  EXPECT_EQ(before, DumpAll(Db()));
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(CVyMDBBak().Verify(path_));

  // A checksum file that holds no digest is no proof either way: refused.
  WriteBytes(sum, "not a digest\n");
  vy::test::Messages().Clear();
  vy::test::Messages().Push(vy::ui::Answer::Ok);
  EXPECT_FALSE(bak.Restore(path_, 2));
  EXPECT_EQ(std::vector<std::string>{"备份件“" + path_ + "”的校验文件“" + sum + "”无法读取！"},
            vy::test::Messages().Texts());
  EXPECT_EQ(before, DumpAll(Db()));

  // Without it the file restores as it always did, the change included.
  std::remove(vy::NativePath(sum).c_str());
  vy::test::Messages().Clear();
  EXPECT_TRUE(bak.Restore(path_, 2));
  EXPECT_EQ(1, GetSqlInt(Db(), "Select Count(*) From KindTab Where N=257"));

  // The good file with its checksum restores; a later backup into the same
  // place without a checksum takes the old checksum file away with it.
  WriteBytes(path_, good);
  ASSERT_TRUE(bak.Backup(path_));
  ASSERT_TRUE(FileExists(sum));
  EXPECT_TRUE(bak.Restore(path_, 2));
  EXPECT_TRUE(CVyMDBBak().Verify(path_));
  CVyMDBBak plain(Db());
  ASSERT_TRUE(plain.Backup(path_));
  EXPECT_FALSE(FileExists(sum));
}

// Only a regular file is opened, and without waiting: a FIFO named like a
// backup is refused at once in every mode.
TEST_F(BackupTest, FifoIsNotOpened) {
  const std::string fifo = vy::DataDir() + "/x_dld.bak";
  ASSERT_EQ(0, mkfifo(vy::NativePath(fifo).c_str(), 0600));
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    vy::test::Messages().Clear();
    vy::test::Messages().Push(vy::ui::Answer::Ok);
    CVyMDBBak bak(Db());
    EXPECT_FALSE(bak.Restore(fifo, mode));
    EXPECT_EQ(std::vector<std::string>{"打开文档失败。"}, vy::test::Messages().Texts());
  }
}
