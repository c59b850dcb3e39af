// Statements recognised as another text of a shape already run: the same
// meaning as a text lexed afresh, whatever the literals hold.
#include <gtest/gtest.h>

#include "platform/sqlserver/Tokenizer.h"
#include "tests/platform/sqlserver/Fixture.h"

namespace vy::sql::test {
namespace {

ShapeSample SampleOf(const std::string& sql) {
  ShapeSample s;
  std::string key;
  std::vector<std::string> lits;
  ScanShape(sql, &key, &lits, &s);
  s.text = sql;
  return s;
}

TEST(ShapeTest, RecognisedOnlyWhereLexingGivesTheSameTokens) {
  struct Case {
    const char* sample;
    const char* text;
    bool same;
  } cases[] = {
      {"Select DLDF From DLDF Where HO='00000001' And MT='200503'",
       "Select DLDF From DLDF Where HO='it''s ''' And MT=''", true},
      {"Update T Set a=1,b=2.5,c=1e3 Where k='x'", "Update T Set a=12345,b=0.75,c=2.5E-3 Where k='\xB5\xE7'", true},
      {"Select a From t Where x=N'1'", "Select a From t Where x=N'abc'", true},
      {"Select a+.5 From t", "Select a+.25 From t", true},
      {"Select a+.5 From t", "Select a+0.5 From t", false},
      // The literal's kind is part of the shape.
      {"Update T Set a=1 Where k='x'", "Update T Set a=1.5 Where k='x'", false},
      {"Update T Set a=1 Where k='x'", "Update T Set a='1' Where k='x'", false},
      {"Update T Set a=1.5 Where k='x'", "Update T Set a=1e5 Where k='x'", false},
      // A name before a literal takes what follows it when it can.
      {"Select abc'x'", "Select abcN'x'", false},
      {"Select a From t Where x='1'", "Select a From t Where x=N'1'", false},
      {"Select a From t Where x=N'1'", "Select a From t Where x='1'", false},
      // A digit after a number belongs to it; a name after one is an error.
      {"Select 1 From t", "Select 1e From t", false},
      {"Select x From t Where a=1 And b=2", "Select x From t Where a=1 And b=2x", false},
      // Unclosed, cut short, longer, or spaced otherwise.
      {"Select a From t Where x='1'", "Select a From t Where x='1", false},
      {"Select a From t Where x='1'", "Select a From t Where x=", false},
      {"Select a From t Where x='1'", "Select a From t Where x='1' Or 1=1", false},
      {"Select a From t Where x='1'", "Select a From t Where x= '1'", false},
      {"Select a From t Where x='1' -- c", "Select a From t Where x='2' -- c", true},
      {"Select a From t Where x=1", "Select a From t Where x=1 -- c", false},
  };
  for (const Case& c : cases) {
    ShapeSample s = SampleOf(c.sample);
    std::vector<std::string> lits{"left over"};
    bool same = MatchShape(s, c.text, &lits);
    EXPECT_EQ(same, c.same) << c.sample << " / " << c.text;
    if (!same) continue;
    // Recognised means exactly what a fresh scan gives.
    std::string key, sampleKey;
    std::vector<std::string> fresh, sampleLits;
    ScanShape(c.text, &key, &fresh);
    ScanShape(c.sample, &sampleKey, &sampleLits);
    EXPECT_EQ(key, sampleKey) << c.text;
    EXPECT_EQ(lits, fresh) << c.text;
    // The same values as views, into the text or undoubled beside it.
    std::vector<std::string_view> views{"left over"};
    std::vector<std::string> spare{"spare"};
    ASSERT_TRUE(MatchShape(s, c.text, &views, &spare)) << c.text;
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), fresh) << c.text;
  }
}

// A connection's memo of shapes gives for each text exactly what a fresh
// scan gives, whatever texts came before it: more shapes than it keeps,
// texts that differ from a kept one only in a literal's opening or in
// spacing, a text that does not lex, one too long to keep.
TEST(ShapeTest, MemoGivesWhatAFreshScanGives) {
  std::vector<std::string> texts = {
      "Insert Into T(a,b) Values('1',2.5)", "Insert Into T(a,b) Values('it''s',-3.25)",
      "Insert Into T(a,b) Values(N'1',2.5)", "Insert Into T(a,b) Values('1',25)",
      "Insert Into T(a,b) Values('1', 2.5)", "Insert Into T(a,b) Values('1',2.5e1)",
      "Select a From T Where b='x' -- 'y'", "Select a From T Where b='z' -- 'y'",
      "Select a From T Where b=.5", "Select a From T Where b=0.5",
  };
  // more shapes than are kept, then the first ones again
  for (int i = 0; i < 10; ++i) texts.push_back("Update T Set c" + std::to_string(i) + "=" + std::to_string(i) + " Where a='k'");
  texts.push_back("Insert Into T(a,b) Values('\xB5\xE7',7.75)");
  texts.push_back("Update T Set c3=33 Where a='kk'");
  texts.push_back("Select a From T Where b='" + std::string(20000, 'x') + "'");
  texts.push_back("Select a From T Where b='" + std::string(20000, 'y') + "'");
  ShapeMemo memo;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& t : texts) {
      std::string key;
      std::vector<std::string> fresh, lits{"left over"};
      ScanShape(t, &key, &fresh);
      EXPECT_EQ(memo.Scan(t, &lits), key) << t.substr(0, 60);
      EXPECT_EQ(lits, fresh) << t.substr(0, 60);
    }
    // a text that does not lex is refused as by a fresh scan, and leaves
    // nothing behind
    std::vector<std::string> lits;
    EXPECT_THROW(memo.Scan("Insert Into T(a,b) Values('1,2.5)", &lits), SqlError);
    EXPECT_THROW(memo.Scan("Insert Into T(a,b) Values('1',2.5x)", &lits), SqlError);
  }
}

using ShapeRunTest = ServerTest;

// Texts of one shape in a row, as the system sends them: each gives what it
// gives alone, also where the translation depends on a literal's value.
TEST_F(ShapeRunTest, RecognisedTextsRunWithTheirOwnValues) {
  auto c = Create("dld00012005");
  c->ExecuteSQL("CREATE TABLE T(HO Char(8),KO Char(12),N Int,YE Numeric(14,2))");
  for (const char* sql : {"Insert Into T(HO,KO,N,YE) Values('00000001','0101',1,1.005)",
                          "Insert Into T(HO,KO,N,YE) Values('00000002','0211',2,2.5)",
                          "Insert Into T(HO,KO,N,YE) Values('o''neil','1x1',3,-0.125)"})
    c->ExecuteSQL(sql);
  EXPECT_EQ(Text(*c, "Select KO From T Where HO='00000002'"), "0211        ");
  EXPECT_EQ(Text(*c, "Select KO From T Where HO='o''neil'"), "1x1         ");
  EXPECT_EQ(Text(*c, "Select YE From T Where HO='00000001'"), "1.01");
  EXPECT_EQ(Text(*c, "Select YE From T Where HO='o''neil'"), "-0.13");
  // A prefix pattern runs as a range of the index, any other pattern as LIKE.
  EXPECT_EQ(Long(*c, "Select Count(*) From T Where KO Like '01%'"), 1);
  EXPECT_EQ(Long(*c, "Select Count(*) From T Where KO Like '%1'"), 3);
  EXPECT_EQ(Long(*c, "Select Count(*) From T Where KO Like '0%'"), 2);
  EXPECT_EQ(Long(*c, "Select Count(*) From T Where KO Like '_1%'"), 1);
  // A value that does not fit is refused each time, not only when first seen.
  EXPECT_EQ(Error(*c, "Update T Set KO='0101' Where HO='00000001'"), "");
  EXPECT_NE(Error(*c, "Update T Set KO='0123456789ABC' Where HO='00000001'"), "");
  EXPECT_EQ(Text(*c, "Select KO From T Where HO='00000001'"), "0101        ");
  // Open record sets of one shape keep their own values.
  RecordSet a(c.get()), b(c.get());
  a.Open("Select HO,N From T Where KO Like '0%' Order By HO");
  b.Open("Select HO,N From T Where KO Like '1%' Order By HO");
  ASSERT_FALSE(a.IsEOF());
  ASSERT_FALSE(b.IsEOF());
  EXPECT_EQ(b.GetText(0), "o'neil  ");
  EXPECT_EQ(a.GetText(0), "00000001");
  EXPECT_EQ(a.GetText(1), "1");
  a.MoveNext();
  EXPECT_EQ(a.GetLong(1), 2);
  EXPECT_EQ(a.GetText(0), "00000002");
  b.MoveNext();
  EXPECT_TRUE(b.IsEOF());
}

// A parameter keeps its binding while its literal is the one it was last
// bound from: after a statement refused half bound, from a text rewritten in
// place, and with record sets of one shape open at once, each statement
// runs with its own values.
TEST_F(ShapeRunTest, RepeatedLiteralsKeepTheirOwnValues) {
  auto c = Create("dld00012005");
  c->ExecuteSQL("CREATE TABLE T(HO Char(8),KO Char(4),N Int,YE Numeric(14,2))");
  c->ExecuteSQL("Insert Into T(HO,KO,N,YE) Values('1','a',0,0)");
  // N is bound to 2 before KO is refused: the next 1 is bound again.
  EXPECT_EQ(Error(*c, "Update T Set N=1,KO='ab' Where HO='1'"), "");
  EXPECT_NE(Error(*c, "Update T Set N=2,KO='abcde' Where HO='1'"), "");
  EXPECT_EQ(Error(*c, "Update T Set N=1,KO='ab' Where HO='1'"), "");
  EXPECT_EQ(Long(*c, "Select N From T Where HO='1'"), 1);
  EXPECT_EQ(Text(*c, "Select KO From T Where HO='1'"), "ab  ");
  // The same text literal again, from a buffer rewritten in place with the
  // literal elsewhere in it: its value comes from no old place of the text.
  std::string sql;
  sql.reserve(64);
  for (const char* text : {"Update T Set YE=1.5,KO='abcd' Where HO='1'", "Update T Set YE=2.5,KO='wxyz' Where HO='1'"}) {
    sql = text;
    c->ExecuteSQL(sql);
  }
  sql = "Update T Set YE=12.5,KO='wxyz' Where HO='1'";
  c->ExecuteSQL(sql);
  EXPECT_EQ(c->GetRowCount(), 1);
  EXPECT_EQ(Text(*c, "Select KO From T Where HO='1'"), "wxyz");
  EXPECT_EQ(Text(*c, "Select YE From T Where HO='1'"), "12.50");
  // Record sets of one shape open at once keep their own values.
  c->ExecuteSQL("Insert Into T(HO,KO,N,YE) Values('2','b',2,0)");
  RecordSet a(c.get()), b(c.get());
  a.Open("Select N From T Where HO='1' And KO<>''");
  b.Open("Select N From T Where HO='2' And KO<>''");
  RecordSet again(c.get());
  again.Open("Select N From T Where HO='1' And KO<>''");
  ASSERT_FALSE(a.IsEOF() || b.IsEOF() || again.IsEOF());
  EXPECT_EQ(a.GetLong(0), 1);
  EXPECT_EQ(b.GetLong(0), 2);
  EXPECT_EQ(again.GetLong(0), 1);
}

// The bytes between two literals are compared whole at every run length:
// a text that differs from the sample in any one of them is not the shape.
TEST(ShapeTest, EveryByteBetweenLiteralsCounts) {
  for (size_t n = 1; n <= 20; ++n) {
    std::string run = ",";
    for (size_t k = 1; k < n; ++k) run += static_cast<char>('a' + k % 26);
    run.back() = '=';
    const std::string head = "Update T Set a=1", tail = "2 Where k='x'";
    ShapeSample s = SampleOf(head + run + tail);
    std::vector<std::string> lits;
    EXPECT_TRUE(MatchShape(s, head + run + tail, &lits)) << n;
    EXPECT_TRUE(MatchShape(s, "Update T Set a=98" + run + "7 Where k='yz'", &lits)) << n;
    for (size_t at = 1; at + 1 < n; ++at) {
      std::string other = run;
      other[at] = 'Z';
      EXPECT_FALSE(MatchShape(s, head + other + tail, &lits)) << n << " at " << at;
    }
  }
}

}  // namespace
}  // namespace vy::sql::test
