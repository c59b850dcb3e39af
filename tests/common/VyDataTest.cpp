/*
 * Checks how a table class describes its columns and how its queries follow from that. The markers
 * in the column names are parsed into a layout with key flags, and BuildWhere and BuildOrderBy
 * turn these and the current values into clauses for one search mode at a time. The first tests
 * compare the generated text without a database. The Accounts tests then run the same modes on a
 * small tree of codes, together with deleting, renaming and checking rows that other tables refer
 * to.
 */
#include "common/VyData.h"

#include "common/VyDatabase.h"
#include "tests/common/VyDatabaseFixture.h"

namespace {

// A code table with every kind of column and marker.
class Sample : public CVyData {
 public:
  std::unique_ptr<CVyData> CreateObject() const override { return std::make_unique<Sample>(); }
  // The sizes must agree with GetTableInfo, whose names come in the same order: two integers, one
  // double, three strings.
  void InitFields() override {
    m_nValues.resize(2);
    m_dValues.resize(1);
    m_sValues.resize(3);
  }
  void GetTableInfo(std::string& table, std::vector<std::string>& names) const override {
    table = "Smp";
    // "#" marks a key column, "|" the level column and "?" the name column. "#-#" marks a key that
    // is also the tree code, with "-" between its parts. Blanks around a name are dropped.
    names = {"N", "  |LV ", "#X", "#-#CODE", " ?NA ", "#K"};
  }
};

TEST(VyData, ColumnMarkers) {
  Sample s;
  std::string table, sep;
  CVyData::Layout l;
  std::vector<std::string> names;
  std::vector<bool> keys;
  s.GetColumnLayout(table, l, sep, names, keys);
  EXPECT_EQ(table, "Smp");
  EXPECT_EQ(names, (std::vector<std::string>{"N", "LV", "X", "CODE", "NA", "K"}));
  EXPECT_EQ(keys, (std::vector<bool>{false, false, true, true, false, true}));
  EXPECT_EQ(sep, "-");
  // These positions count within the values of one type, not over all columns: CODE is string 0,
  // NA is string 1 and LV is integer 1.
  EXPECT_EQ(l.nCodeCol, 0);
  EXPECT_EQ(l.nNameCol, 1);
  EXPECT_EQ(l.nLevelCol, 1);
  EXPECT_EQ(CVyData::JoinColumnNames(names), "N,LV,X,CODE,NA,K");

  s.m_dValues[0] = 1.5;
  s.m_sValues = {"7-1", "n", "k'"};
  // A double is written with six decimals and a quote in a text is doubled. The columns without a
  // key mark, N, LV and NA, stay out of the clause.
  EXPECT_EQ(s.BuildWhere(l, sep, names, keys, kVyExactKey), "Where X=1.500000 And CODE='7-1' And K='k'''");
  // "7-1" has two parts, so its children are at level 3. The other keys still have to be equal.
  EXPECT_EQ(s.BuildWhere(l, sep, names, keys, kVyChildren),
            "Where X=1.500000 And CODE Like '7-1-%' And  LV=3 And K='k'''");

  // Doubles in a key are compared with a tolerance: a difference of 5e-8 is the same key, 2e-7 is
  // another one.
  Sample t = s;
  t.m_dValues[0] = 1.5 + 5e-8;
  EXPECT_TRUE(s.IsSameKey(t));
  t.m_dValues[0] = 1.5 + 2e-7;
  EXPECT_FALSE(s.IsSameKey(t));
  t = s;
  t.m_nValues[0] = 9;  // not a key column
  EXPECT_TRUE(s.IsSameKey(t));
}

// The prefix always includes the separator, so "01-%" leaves out the unrelated code "010". An
// empty code stands for the top of the tree: its children are level 1, and the whole tree needs no
// condition.
TEST(VyData, ClausesOfTheAccountList) {
  CZwSubt a;
  std::string table, sep;
  CVyData::Layout l;
  std::vector<std::string> names;
  std::vector<bool> keys;
  a.GetColumnLayout(table, l, sep, names, keys);
  EXPECT_EQ(table, "Subt");
  EXPECT_EQ(sep, "-");
  a.KNO() = "01";
  EXPECT_EQ(a.BuildWhere(l, sep, names, keys, kVyExactKey), "Where KNO='01'");
  EXPECT_EQ(a.BuildWhere(l, sep, names, keys, kVyCodeAndBelow), "Where (KNO='01' Or KNO Like '01-%')");
  EXPECT_EQ(a.BuildWhere(l, sep, names, keys, kVyChildren), "Where KNO Like '01-%' And  CLAS=2");
  // Cutting the first 3 characters, "01-", leaves the last part of a child's code, which is then
  // sorted as a number. Below the empty code nothing is cut.
  EXPECT_EQ(a.BuildOrderBy(l, sep, names, kVyChildren), "Order By Cast(stuff(KNO,1,3,'') As INT)");
  EXPECT_EQ(a.BuildOrderBy(l, sep, names, kVyCodeAndBelow), "Order By KNO");
  EXPECT_EQ(a.BuildOrderBy(l, sep, names, kVyExactKey), "");
  a.KNO() = "";
  EXPECT_EQ(a.BuildWhere(l, sep, names, keys, kVyChildren), "Where CLAS=1");
  EXPECT_EQ(a.BuildWhere(l, sep, names, keys, kVyCodeAndBelow), "");
  EXPECT_EQ(a.BuildOrderBy(l, sep, names, kVyChildren), "Order By Cast(stuff(KNO,1,0,'') As INT)");
  l.nLevelCol = -1;  // a table without a level column
  a.KNO() = "01";
  // Without a level column, the second condition is what keeps out grandchildren such as 01-02-03.
  EXPECT_EQ(a.BuildWhere(l, sep, names, keys, kVyChildren), "Where KNO Like '01-%' And KNO Not Like '01-%-%'");
  CZwSubt x(0);
  x.GetColumnLayout(table, l, sep, names, keys);
  EXPECT_EQ(table, "XM");

  std::vector<CVyFieldDef> defs;
  a.DefineFields(defs);
  ASSERT_EQ(defs.size(), 5u);
  EXPECT_EQ(defs[3].m_sCaption, "账户代码");
  EXPECT_EQ(defs[3].m_nCheckParam, 25);
  EXPECT_EQ(defs[3].m_bMayBeEmpty, 0);
}

class Accounts : public YearDbTest {
 protected:
  // The tables that may refer to an account are created too, since CanDelete and RenameReferences
  // look into them.
  void SetUp() override {
    YearDbTest::SetUp();
    Exec(db, {"Create Table Subt(CLAS INT,DLF INT,DLW INT,KNO Char(30),NA Char(30),OP Char(1),FZ Char(1),"
              "FZN Char(10),DL Char(1),K0 Char(10),K1 Char(10),DW Char(10))",
              "Create Table P0(KNO Char(30))", "Create Table Wbt(HO Char(30))", "Create Table PM(KNO Char(30))",
              "Create Table AST(KNO Char(30),MO Char(30),ZO Char(30))", "Create Table PzMakerKno(ZWNO Char(30))"});
    // 01 has the children 01-9, 01-10 and 01-02, the last with a child of its own. 010 begins with
    // the same characters but is a separate top account, which catches prefix matches without the
    // separator.
    for (const char* k : {"01", "01-9", "01-10", "01-02", "01-02-03", "010", "02"}) Add(k);
  }
  // The provider outlives the test that sets it, so it is cleared here before the next test can
  // run with it.
  void TearDown() override {
    SetKeyColumnsProvider(nullptr);
    YearDbTest::TearDown();
  }
  void Add(const std::string& kno) {
    int level = 1;
    // The level is one more than the number of separators: 01-02-03 gets 3.
    for (char c : kno) level += c == '-';
    ASSERT_TRUE(db.ExecSQL(vy::Format("Insert Into Subt(CLAS,DLF,DLW,KNO,NA,OP,FZ) Values(%d,0,0,'%s','n%s','0','1')",
                                      level, kno.c_str(), kno.c_str())));
  }
  CZwSubt Account(const std::string& kno) {
    CZwSubt a;
    a.KNO() = kno;
    return a;
  }
};

// FindRows returns the number of matches and loads the first one into the object, which overwrites
// the code searched for. That is why the account is set up anew before each search. Without a
// match the fields stay as they were.
TEST_F(Accounts, FindRowsByMode) {
  CZwSubt a = Account("01");
  EXPECT_EQ(a.FindRows(&db, kVyChildren, true), 3);
  EXPECT_EQ(a.KNO(), "01-02");
  ASSERT_TRUE(db.ExecSQL("Delete From Subt Where KNO='01-02'"));
  a = Account("01");
  EXPECT_EQ(a.FindRows(&db, kVyChildren, true), 2);
  EXPECT_EQ(a.KNO(), "01-9");  // numeric order of the last part: 9 before 10
  a = Account("01");
  EXPECT_EQ(a.FindRows(&db, kVyCodeAndBelow, true), 4);  // 01, 01-9, 01-10, 01-02-03; not 010
  a = Account("");
  EXPECT_EQ(a.FindRows(&db, kVyChildren, true), 3);
  a = Account("01-10");
  EXPECT_EQ(a.FindRows(&db, kVyExactKey, false), 1);
  EXPECT_EQ(a.CLAS(), 2);
  EXPECT_EQ(a.NA(), "n01-10");
  a = Account("77");
  a.NA() = "keep";
  EXPECT_EQ(a.FindRows(&db, kVyExactKey, false), 0);
  EXPECT_EQ(a.NA(), "keep");
}

// 1 allows the deletion, 0 refuses it and 2 marks an account that is the only child of its parent.
// The message is written on a refusal for a reference or a missing row, and left alone when
// deletion is allowed.
TEST_F(Accounts, CanDeleteFollowsTheReferencesAndTheTree) {
  std::string msg = "untouched";
  CZwSubt a = Account("01-02");
  EXPECT_EQ(a.CanDelete(&db, msg), 1);
  EXPECT_EQ(msg, "untouched");

  // The reference is to a code below 01-02, and it blocks 01-02 as well.
  Exec(db, {"Insert Into P0(KNO) Values('01-02-03')"});
  EXPECT_EQ(a.CanDelete(&db, msg), 0);  // 01 has three children
  EXPECT_EQ(msg, "“01-02”已被引用，不能删除！");
  a = Account("01-02-03");
  EXPECT_EQ(a.CanDelete(&db, msg), 2);  // the only child of 01-02

  Exec(db, {"Insert Into AST(KNO,MO,ZO) Values('x','02','y')"});
  a = Account("02");
  EXPECT_EQ(a.CanDelete(&db, msg), 0);
  // The pattern has no separator, so 010 goes too and 02 is the last row left.
  Exec(db, {"Delete From Subt Where KNO Like '01%'"});
  EXPECT_EQ(a.CanDelete(&db, msg), 0);  // alone at the top, no lower levels
  Exec(db, {"Delete From Subt"});
  EXPECT_EQ(a.CanDelete(&db, msg), 0);
  EXPECT_EQ(msg, "“02”已不存在！");
}

TEST_F(Accounts, RenamingCarriesTheNewCodeIntoEveryReference) {
  Exec(db, {"Create Table Extra(ZW Char(30))"});
  // The provider adds a further table and column for the kind "SUBT", and the renaming must treat
  // it like the built-in ones.
  SetKeyColumnsProvider([](const std::string& kind, std::vector<std::string>& t, std::vector<std::string>& c) {
    if (kind == "SUBT") {
      t.push_back("Extra");
      c.push_back("ZW");
    }
  });
  for (const char* v : {"01", "01-02", "010"}) {
    Exec(db, {vy::Format("Insert Into P0(KNO) Values('%s')", v).c_str(),
              vy::Format("Insert Into Wbt(HO) Values('%s')", v).c_str(),
              vy::Format("Insert Into PM(KNO) Values('%s')", v).c_str(),
              vy::Format("Insert Into AST(KNO,MO,ZO) Values('%s','%s','%s')", v, v, v).c_str(),
              vy::Format("Insert Into PzMakerKno(ZWNO) Values('%s')", v).c_str(),
              vy::Format("Insert Into Extra(ZW) Values('%s')", v).c_str()});
  }
  CZwSubt before = Account("01");
  EXPECT_TRUE(before.IsReferenced(&db));
  CZwSubt after = Account("05");
  // The old code comes from the row passed in, the new one from the object itself.
  after.RenameReferences(&db, before);
  for (const char* tc : {"P0.KNO", "Wbt.HO", "PM.KNO", "AST.KNO", "AST.MO", "AST.ZO", "PzMakerKno.ZWNO", "Extra.ZW"}) {
    std::string t(tc), table = t.substr(0, t.find('.')), col = t.substr(t.find('.') + 1);
    // The three rows 01, 01-02 and 010 must now be 05, 05-02 and 010. A count of 3 proves that the
    // lower code moved along and that 010 was not touched.
    const std::string sql = "Select Count(*) From " + table + " Where " + col + " In ('05','05-02','010')";
    EXPECT_EQ(GetSqlInt(&db, sql), 3) << tc;
  }
}

// The result must be read together with FZ, as a non-zero one does not always change it: for 01,
// which has lower levels, the flag is set back to "0", for 02 it stays "1".
TEST_F(Accounts, CheckRowOfTheDetailFlag) {
  CZwSubt oldRow = Account("01");
  CZwSubt newRow = Account("01");
  newRow.FZ() = "0";
  EXPECT_NE(newRow.CheckRow(&db, newRow, oldRow), 0);
  newRow.FZ() = "1";
  oldRow.FZ() = "0";
  // The old flag was "0", and the change to "1" passes here although 01 has lower levels.
  EXPECT_EQ(newRow.CheckRow(&db, newRow, oldRow), 0);
  oldRow.FZ() = "1";
  EXPECT_NE(newRow.CheckRow(&db, newRow, oldRow), 0);  // 01 has lower levels
  EXPECT_EQ(newRow.FZ(), "0");
  newRow = Account("02");
  newRow.FZ() = "1";
  EXPECT_NE(newRow.CheckRow(&db, newRow, oldRow), 0);
  EXPECT_EQ(newRow.FZ(), "1");
  EXPECT_EQ(newRow.NA(), "");  // the row being edited is not overwritten by the read
  newRow = Account("99");
  newRow.FZ() = "1";
  // A code that is not in the table yet passes.
  EXPECT_EQ(newRow.CheckRow(&db, newRow, oldRow), 0);
}

}  // namespace
