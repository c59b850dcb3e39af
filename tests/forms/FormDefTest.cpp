/*
 * Checks how a column descriptor is split and written, and how a whole form definition is stored,
 * loaded, marked open and deleted. CVyFormFormula is tested in memory; the CVyFormDef tests build
 * a sample under a kind and form number, store it, and read the tables back through a second
 * object or by direct SQL. Print settings travel with a form, so the deletion and failed-rewrite
 * tests follow them too.
 */
#include <gtest/gtest.h>

#include "common/VyPageSet.h"
#include "forms/VyFormDef.h"
#include "tests/forms/FormsFixture.h"

namespace {

struct DescriptorCase {
  const char* text;
  const char* title;
  const char* type;
  const char* align;
  int kind;
  const char* formula;
  int scale;
  int total;
};

TEST(Descriptor, ParsesEveryPartWithItsDefault) {
  // The parts are title, type, alignment, a digit code, scale and formula; the formula takes all
  // the rest, so "#c3/#c4" keeps its slash. The code's last digit is the kind: 123 gives 3. Its
  // first digit must be 1 for a total, so "02" and "x1" give 0; with no code, NUMBER has a total
  // and the other types here have none.
  const DescriptorCase cases[] = {
      {"应收电费/NUMBER/RIGHT", "应收电费", "NUMBER", "RIGHT", 0, "", 0, 1},
      {"户号/STRING/MID/1", "户号", "STRING", "MID", 1, "", 0, 0},
      {"比率/NUMBER/RIGHT/12/-2/#c3/#c4", "比率", "NUMBER", "RIGHT", 2, "#c3/#c4", -2, 1},
      {"", "", "MDBSTRING", "LEFT", 0, "", 0, 0},
      {"电\\费\\月/MDBSTRING/MID", "电\\费\\月", "MDBSTRING", "MID", 0, "", 0, 0},
      {"a/NUMBER//02/x", "a", "NUMBER", "LEFT", 2, "", 0, 0},
      {"a/NUMBER/LEFT/123/3", "a", "NUMBER", "LEFT", 3, "", 3, 1},
      {"a/NUMBERX/LEFT/11", "a", "NUMBERX", "LEFT", 1, "", 0, 0},
      {"a/NUMBER/LEFT/x1/ab/f", "a", "NUMBER", "LEFT", 1, "f", 0, 0},
      {"/NUMBER", "", "NUMBER", "LEFT", 0, "", 0, 1},
  };
  for (const DescriptorCase& c : cases) {
    CVyFormFormula f(100, 1010, 0, 2, c.text);
    std::string title, type, align, formula;
    // Values no case expects, so an output that ParseDescriptor left unwritten would show up.
    int kind = -1, scale = -1, total = -1;
    f.ParseDescriptor(&title, &type, &align, &kind, &formula, &scale, &total);
    EXPECT_EQ(title, c.title) << c.text;
    EXPECT_EQ(type, c.type) << c.text;
    EXPECT_EQ(align, c.align) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
    EXPECT_EQ(formula, c.formula) << c.text;
    EXPECT_EQ(scale, c.scale) << c.text;
    EXPECT_EQ(total, c.total) << c.text;
  }
}

TEST(Descriptor, FormatDropsTheCodeOfComputedColumnsAndTheTotalOfTexts) {
  CVyFormFormula f(105, 1010, 0, 2, "");
  // The code "11" is the total followed by the kind. Having a formula turns 105 into 100: still
  // shown, but without code 5.
  f.FormatDescriptor("金额", "NUMBER", "RIGHT", 1, "#c1*2", -1, 1);
  EXPECT_EQ(f.sFormula, "金额/NUMBER/RIGHT/11/-1/#c1*2");
  EXPECT_EQ(f.nType, 100);
  CVyFormFormula g(7, 1010, 0, 2, "");
  // Empty type and alignment become STRING and LEFT. A text has no total, and kind 5 is written as
  // 0; without a formula the column keeps its code 7.
  g.FormatDescriptor("户名", "", "", 5, "", 0, 1);
  EXPECT_EQ(g.sFormula, "户名/STRING/LEFT/00/0/");
  EXPECT_EQ(g.nType, 7);
}

class FormDef : public FormsTest {
 protected:
  CVyFormDef Sample(int kind, int form) {
    CVyFormDef d;
    d.SetKey(&db(), kind, form);
    d.m_sTitle = "月报";
    d.nTopNum = 2;
    d.m_Formulas = {{101, 1010, 0, 0, "户号/MDBSTRING/MID"}, {102, 1212, 0, 2, "电费/NUMBER/RIGHT"}};
    d.m_TopWords = {{1, 1, 1, 2, "户号"}, {2, 1, 2, 2, "电费"}};
    // The quote inside the first text must survive the SQL of Store. Head row 1 is left empty on
    // purpose of the row count: notes stand in rows 0 and 2.
    d.m_HeadNotes = {{0, 0, 1050, 0, 1, "单位", "甲'乙"}, {0, 2, 1010, 1, 0, "日期", ""}, {1, 0, 520, 0, 1, "制表", ""}};
    return d;
  }
};

TEST_F(FormDef, StoredFormLoadsAsItWasWithThePageSumMark) {
  CVyFormDef d = Sample(181, 0);
  d.bPageSum = true;
  ASSERT_TRUE(d.Store(nullptr, false));
  // The page sum mark is stored as a tab before the title; Load turns it back into bPageSum and a
  // clean title.
  EXPECT_EQ(GetSqlString(&db(), "SELECT RTrim(sFna) FROM VyFormList WHERE nFlag=181"), "\t月报");
  CVyFormDef e;
  e.SetKey(&db(), 181, 0);
  ASSERT_TRUE(e.Load());
  EXPECT_TRUE(e.bPageSum);
  EXPECT_EQ(e.m_sTitle, "月报");
  EXPECT_TRUE(e == d);
  // Form 1 was never stored. The failed Load must also clear what form 0 left in the object.
  e.SetKey(&db(), 181, 1);
  EXPECT_FALSE(e.Load());
  EXPECT_TRUE(e.m_Formulas.empty());
  EXPECT_EQ(e.m_sTitle, "");
}

TEST_F(FormDef, CountNoteRows) {
  CVyFormDef d = Sample(181, 0);
  // The count is the highest row plus one, so rows 0 and 2 give 3. With false, only notes in use
  // count: the head note in row 2 is, the tail note is not.
  EXPECT_EQ(d.CountNoteRows(0, true), 3);
  EXPECT_EQ(d.CountNoteRows(0, false), 3);
  EXPECT_EQ(d.CountNoteRows(1, false), 0);
  EXPECT_EQ(d.CountNoteRows(1, true), 1);
  d.m_HeadNotes.clear();
  EXPECT_EQ(d.CountNoteRows(0, true), 0);
}

TEST_F(FormDef, FixOpenFlagsKeepsOneOpenFormOrStoresFormZero) {
  for (int form : {3, 1, 2}) {
    CVyFormDef d = Sample(190, form);
    d.nOpen = 1;
    ASSERT_TRUE(d.Store(nullptr, false));
  }
  // Form 9 is not stored; FixOpenFlags moves the object to the one form it leaves open.
  CVyFormDef open;
  open.SetKey(&db(), 190, 9);
  open.FixOpenFlags();
  EXPECT_EQ(Count("SELECT Count(*) FROM VyFormList WHERE nFlag=190 AND nOpen=1"), 1);
  EXPECT_EQ(Count("SELECT nForm FROM VyFormList WHERE nFlag=190 AND nOpen=1"), open.nForm);

  CVyFormDef fresh = Sample(191, 7);
  fresh.bPageSum = true;
  // Kind 191 has no stored form, so the object's own content is stored as form 0, opened, with the
  // page sum switched off.
  EXPECT_TRUE(fresh.LoadOpenForm());
  EXPECT_EQ(fresh.nForm, 0);
  EXPECT_EQ(fresh.nOpen, 1);
  EXPECT_FALSE(fresh.bPageSum);
  EXPECT_EQ(Count("SELECT Count(*) FROM VyFormFormula WHERE nFlag=191 AND nForm=0"), 2);

  // With forms stored but none open, form 0 gets the flag back.
  ASSERT_TRUE(db().ExecSQL("UPDATE VyFormList SET nOpen=0 WHERE nFlag=191"));
  fresh.FixOpenFlags();
  EXPECT_EQ(Count("SELECT nOpen FROM VyFormList WHERE nFlag=191 AND nForm=0"), 1);
}

TEST_F(FormDef, DeleteFormTakesItsPrintSettingsAlong) {
  CVyPageSet print;
  print.PageLeft = 321;
  print.m_Widths = {10, 12};
  ASSERT_TRUE(Sample(181, 4).Store(&print, false));
  ASSERT_TRUE(Sample(181, 5).Store(&print, false));
  EXPECT_EQ(Count("SELECT Count(*) FROM VYPAGESET WHERE nFlag=181"), 2);
  ASSERT_TRUE(CVyFormDef::DeleteForm(181, 4, &db()));
  for (const char* t : {"VyFormList", "VyFormFormula", "VyFormTopWord", "VyFormHeadNote"})
    EXPECT_EQ(Count(std::string("SELECT Count(*) FROM ") + t + " WHERE nForm=4"), 0) << t;
  EXPECT_EQ(Count("SELECT Count(*) FROM VYPAGESET WHERE nFlag=181"), 1);
  // FIELDWIDTH holds one row per column width, keyed by the form number as text; form 5 must keep
  // its two.
  EXPECT_EQ(Count("SELECT Count(*) FROM FIELDWIDTH WHERE nFlag=181 AND RTrim(SFIELDMODE)='4'"), 0);
  EXPECT_EQ(Count("SELECT Count(*) FROM FIELDWIDTH WHERE nFlag=181 AND RTrim(SFIELDMODE)='5'"), 2);
}

TEST_F(FormDef, FailedRewriteKeepsTheOldForm) {
  CVyPageSet print;
  print.PageTop = 111;
  ASSERT_TRUE(Sample(181, 0).Store(&print, false));
  // The notes table is gone: the rewrite fails at its last form table.
  ASSERT_TRUE(db().ExecSQL("DROP TABLE VyFormHeadNote"));
  CVyFormDef changed = Sample(181, 0);
  changed.m_sTitle = "新";
  changed.m_Formulas.resize(1);
  CVyPageSet other;
  other.PageTop = 222;
  // Answers for the messages of the failed Store; Clear then drops whatever is left.
  Messages().Push({Ans::Ok, Ans::Ok});
  EXPECT_FALSE(changed.Store(&other, true));
  Messages().Clear();
  // Load reads this table too, so it has to exist again. It comes back empty, which is why the
  // notes are not compared.
  ASSERT_TRUE(db().ExecSQL("CREATE TABLE VyFormHeadNote(nFlag INT,nForm INT,bIsTail INT,nRow INT,nColPecent INT,"
                           "bIsUse INT,bIsSystem INT,sNote Char(20),sWords Char(200))"));
  CVyFormDef back;
  back.SetKey(&db(), 181, 0);
  ASSERT_TRUE(back.Load());
  EXPECT_EQ(back.m_sTitle, "月报");
  EXPECT_EQ(back.m_Formulas.size(), 2u);
  CVyPageSet kept;
  // The print settings must be as old as the form: 111, not the 222 of the failed rewrite.
  kept.Load(&db(), 181, "0");
  EXPECT_EQ(kept.PageTop, 111);
}

}  // namespace
