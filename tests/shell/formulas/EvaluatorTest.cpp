// The report formula evaluator over a signed-in year database: variables,
// its own report functions, the module hook and the read-only guards.
#include <gtest/gtest.h>

#include "shell/formulas/CaculateChild.h"
#include "tests/shell/formulas/FormulaFixture.h"

namespace {

using Evaluator = FormulaTest;

// A business module as the modules answer the hook: dl(codes) builds a
// code condition and a prefix, fails with its own code on "bad".
class FetchModule : public CVyDataType {
 public:
  // The last statement built, kept so that a test can check its prefix and condition, or see that
  // none was built.
  std::string lastSql;
  // Returns 1 when the function was answered, 0 when the name is not the module's own so that the
  // search can go on, and -1 when it failed with m_nErrorCode already set.
  int CallFunction(CCaculate* eval, std::string_view name, std::string_view args, std::string* value,
                   int* type) override {
    auto* e = static_cast<CCaculateChild*>(eval);
    if (name == "bad") {
      e->m_nErrorCode = -207;
      return -1;
    }
    if (name != "dl") return 0;
    // Takes the code list and, if given, the year file. The list stays raw text here, since
    // BuildCodeCondition interprets it and replaces it with the finished condition.
    if (!e->CheckArgRange(args, 1, 2)) return -1;
    std::string codes = CCaculate::GetArg(args, 0);
    if (!e->BuildCodeCondition(&codes, "KNO", "")) return -1;
    std::string year = CCaculate::GetArg(args, 1);
    // Without a year file the variable #z is evaluated instead, which gives the signed-in
    // database, dld00012005 in these tests.
    if (!CCaculate::IsNotBlank(year)) year = "#z";
    std::string database;
    int t = 0;
    // The argument is a formula itself. It runs on a nested evaluator, so the outer calculation,
    // which is still in progress, keeps its own state.
    auto nested = e->NewNested();
    if (!e->EvalOn(*nested, year, &database, &t)) return -1;
    // The name goes straight into the SQL text, so it must first be accepted as an existing year
    // database. On success database holds a prefix such as dld00012005.dbo. with its final dot.
    if (!MakeDbPrefix(&database, e->m_pDB)) {
      e->m_nErrorCode = CCaculateChild::kErrOpenDb;
      return -1;
    }
    lastSql = "Select Sum(DL) From " + database + "DLDF Where " + codes;
    *value = std::to_string(GetSqlInt(e->m_pDB, lastSql));
    *type = CCaculate::kNumber;
    return 1;
  }
};

TEST_F(Evaluator, ColumnFormulaWithVariablesCodeConditionsAndModuleFunction) {
  auto* module = new FetchModule;
  app->AddModule(module, nullptr);
  Exec(db(), "Create Table DLDF(KNO Char(6),DL Int)");
  Exec(db(), "Insert Into DLDF Values('0101',10)");
  Exec(db(), "Insert Into DLDF Values('0203',20)");
  Exec(db(), "Insert Into DLDF Values('0301',40)");
  CCaculateChild e;
  SystemVariables(e);
  // A variable's value is a formula, not plain text, so a string needs its own quotation marks
  // inside.
  e.m_vars.Add(CVyVarItem("#k", "\"01;02\"", CVyVarItem::kString, ""));
  // The braces and the text after the slashes are remarks within the formula; what counts is 0.5.
  e.m_vars.Add(CVyVarItem("#r", "{单价}0.5 // 每度", CVyVarItem::kNumber, ""));
  ASSERT_TRUE(e.Prepare());
  // Codes 01 and 02 match 0101 with 10 and 0203 with 20, but not 0301. The sum 30 times 0.5 plus 1
  // gives 16.
  Result r = Eval(e, "dl(01;02)*#r+1");
  ASSERT_TRUE(r.ok) << r.code;
  EXPECT_EQ(r.value, "16");
  EXPECT_EQ(module->lastSql, "Select Sum(DL) From dld00012005.dbo.DLDF Where (KNO Like '01%' OR KNO Like '02%')");
  // The codes given by a variable, the year file named explicitly.
  r = Eval(e, "dl(#k, \"dld00012005\")");
  ASSERT_TRUE(r.ok) << r.code;
  EXPECT_EQ(r.value, "30");
  // A year file that is no year database never reaches the statement.
  module->lastSql.clear();
  // The recorded statement was cleared just before, so finding it empty afterwards shows that the
  // function gave up before building any SQL.
  r = Eval(e, "dl(03, \"master\")");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, CCaculateChild::kErrOpenDb);
  EXPECT_TRUE(module->lastSql.empty());
  // A module's own error stays; a name nobody answers is -7.
  EXPECT_EQ(Eval(e, "bad(1)").code, -207);
  r = Eval(e, "nobody(1)");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, CCaculate::kErrFunction);
  std::string text;
  int code = 0, pos = 0;
  e.GetError(&code, &text, &pos);
  EXPECT_EQ(text, "函数名出错！");
}

// A variable declared as number or string must yield that type, while kAuto takes whatever its
// formula gives. The variables #p, #q and #r form a ring through iif and round, so cycles are also
// found inside function arguments.
TEST_F(Evaluator, VariableTypesAndCycles) {
  CCaculateChild e;
  e.m_vars.Add(CVyVarItem("#n", "\"abc\"", CVyVarItem::kNumber, ""));
  e.m_vars.Add(CVyVarItem("#s", "12", CVyVarItem::kString, ""));
  e.m_vars.Add(CVyVarItem("#a", "12", CVyVarItem::kAuto, ""));
  e.m_vars.Add(CVyVarItem("#b", "\"x\"", CVyVarItem::kAuto, ""));
  e.m_vars.Add(CVyVarItem("#self", "#self+1", CVyVarItem::kAuto, ""));
  e.m_vars.Add(CVyVarItem("#p", "1+#q", CVyVarItem::kAuto, ""));
  e.m_vars.Add(CVyVarItem("#q", "iif(1, #r, 0)", CVyVarItem::kAuto, ""));
  e.m_vars.Add(CVyVarItem("#r", "round(#p)", CVyVarItem::kAuto, ""));
  e.m_vars.Add(CVyVarItem("#twice", "#a+#a", CVyVarItem::kAuto, ""));
  struct Case {
    const char* expr;
    bool ok;
    const char* value;
    int code;
  } cases[] = {
      {"#n", false, "", CCaculate::kErrType},
      {"#s", false, "", CCaculate::kErrType},
      {"#a", true, "12", 0},
      {"#b", true, "x", 0},
      {"#twice", true, "24", 0},  // the same variable twice is no cycle
      {"#self", false, "", CCaculateChild::kErrVarCycle},
      {"#p", false, "", CCaculateChild::kErrVarCycle},
      {"#zz", false, "", CCaculate::kErrVariable},
  };
  for (const Case& c : cases) {
    Result r = Eval(e, c.expr);
    EXPECT_EQ(r.ok, c.ok) << c.expr;
    if (c.ok) EXPECT_EQ(r.value, c.value) << c.expr;
    else EXPECT_EQ(r.code, c.code) << c.expr;
  }
  // The last case of the table left the error of #zz behind, so #p is evaluated again before its
  // message is read.
  Eval(e, "#p");
  std::string text;
  int code = 0, pos = 0;
  EXPECT_TRUE(e.GetError(&code, &text, &pos));
  // The chain is named, so the outcome line shows which variables to mend.
  EXPECT_EQ(text, "变量的公式中有循环引用！（#p→#q→#r→#p）");
}

// Checks the results and exact error codes of day, zw and co. For day, 2004 is a leap year and
// gives 29. For co, 1 and 2 read KJ and T1 from SYSTAB, 3 gives the operator of the session, and
// 0, 9 or no argument give the unit name. The fraction in 1.9 is dropped, so it counts as 1.
TEST_F(Evaluator, DayZwCoAndSystemVariables) {
  CCaculateChild e;
  SystemVariables(e);
  // The month comes from the sheet and not from the date: it shows up as 7 in #y and as the range
  // 1:7 in #y1.
  e.m_defSheet.m_nMonth = 7;
  struct Case {
    const char* expr;
    bool ok;
    const char* value;
    int code;
  } cases[] = {
      {"day(2004,2)", true, "29", 0},
      {"day(2005,2)", true, "28", 0},
      {"day(2005,13)", false, "", -205},
      {"day(-1,1)", false, "", -204},
      {"day(2005)", false, "", -11},
      {"day(\"a\",1)", false, "", -14},
      {"day(2005,0)", false, "", -205},
      {"zw()", true, "dld00012005", 0},
      {"zw(1)", false, "", -12},
      {"co(1)", true, "李四", 0},
      {"co()", true, "第一供电所", 0},
      {"co(0)", true, "第一供电所", 0},
      {"co(9)", true, "第一供电所", 0},
      {"co(1.9)", true, "李四", 0},
      {"co(2)", true, "王五", 0},
      {"co(3)", true, "张三", 0},
      {"co(1,\"dld00012006\")", true, "赵六", 0},
      {"co(1,2,3)", false, "", -12},
      {"#y", true, "7", 0},
      {"#y1", true, "1:7", 0},
  };
  for (const Case& c : cases) {
    Result r = Eval(e, c.expr);
    EXPECT_EQ(r.ok, c.ok) << c.expr;
    if (c.ok) EXPECT_EQ(r.value, c.value) << c.expr;
    else EXPECT_EQ(r.code, c.code) << c.expr;
  }
  EXPECT_EQ(Eval(e, "zw()").type, CCaculate::kString);
}

TEST_F(Evaluator, SqlRunsQueriesWithoutSeparators) {
  Exec(db(), "Create Table T(N Int, S Char(10))");
  // Runs for 0, 100 and so on up to 1200, which makes the 13 rows counted below.
  for (int i = 0; i < 1234; i += 100) Exec(db(), "Insert Into T Values(" + std::to_string(i) + ",'x')");
  Exec(db(), "Create Table Big(N Int)");
  // Seven digits, so that a thousands separator would show in the result.
  Exec(db(), "Insert Into Big Values(1234567)");
  CCaculateChild e;
  Result r = Eval(e, "sql(\"Select N From Big\")");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.value, "1234567");
  EXPECT_EQ(r.type, CCaculate::kNumber);
  r = Eval(e, "sql(\"Select N From Big\", 1)");
  EXPECT_EQ(r.value, "1234567");
  // The second argument chooses the result type: 2 returns the same digits as a string, where the
  // call without it gave a number.
  r = Eval(e, "sql(\"Select N From Big\", 2)");
  EXPECT_EQ(r.type, CCaculate::kString);
  EXPECT_EQ(r.value, "1234567");
  r = Eval(e, "sql(\"Select Count(*) From T\")");
  EXPECT_EQ(r.value, "13");
  // A blank statement fails without a code of its own.
  r = Eval(e, "sql(\" \")");
  // The code stays 0 here, so a caller has to go by the return value to notice the failure.
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, 0);
}

// Formulas arrive in report files from other offices: nothing they hold may
// change data through sql() or co().
TEST_F(Evaluator, HostileFormulasCannotWrite) {
  Exec(db(), "Create Table T(N Int)");
  Exec(db(), "Insert Into T Values(5)");
  CCaculateChild e;
  SystemVariables(e);
  // Covers writing statements of several kinds, a second statement behind a semicolon, and Select
  // Into, which begins like a query but creates a table. All must end with the same code, also
  // when a string result is asked for.
  const char* hostile[] = {
      "sql(\"Delete From T\")",
      "sql(\"Drop Table T\")",
      "sql(\"Update T Set N=0\")",
      "sql(\"Insert Into T Values(9)\")",
      "sql(\"Select N From T; Delete From T\")",
      "sql(\"Select N Into T2 From T\")",
      "sql(\"Create Table T3(N Int)\")",
      "sql(\"Drop Database dld00012006\")",
      "sql(\"Delete From T\", 2)",
  };
  for (const char* f : hostile) {
    Result r = Eval(e, f);
    EXPECT_FALSE(r.ok) << f;
    EXPECT_EQ(r.code, CCaculateChild::kErrSqlWrite) << f;
  }
  // The second argument of co becomes part of a table name, so anything but an existing year
  // database must be refused. dld0001200 is one digit short of the form.
  const char* names[] = {
      "co(1, \"dld00012005.dbo.T; Delete From T --\")",
      "co(1, \"master\")",
      "co(1, \"dld99992005\")",  // the form of a year database, but none on the server
      "co(1, \"dld0001200\")",
      "co(1, \"x.dbo.SYSTAB Where 1=0; Drop Table T --\")",
  };
  for (const char* f : names) {
    Result r = Eval(e, f);
    EXPECT_FALSE(r.ok) << f;
    EXPECT_EQ(r.code, CCaculateChild::kErrOpenDb) << f;
  }
  // The error codes alone do not prove that nothing ran, so the data is checked too: T keeps its
  // one row, T2 and T3 were not created and the second database is still there. No message box may
  // appear either.
  EXPECT_EQ(GetSqlInt(&db(), "Select Count(*) From T"), 1);
  EXPECT_EQ(TableExists(&db(), "T2"), 0);
  EXPECT_EQ(TableExists(&db(), "T3"), 0);
  EXPECT_EQ(DatabaseExists(&db(), "dld00012006"), 1);
  EXPECT_TRUE(vy::test::Messages().Shown().empty());
}

// The name is replaced in place. Blank input succeeds with an empty prefix, surrounding spaces are
// removed and the case is kept. On refusal the name is emptied, so it cannot slip into a
// statement; dld00012007 has the right form but was not created by the fixture.
TEST_F(Evaluator, MakeDbPrefixAcceptsOnlyExistingYearDatabases) {
  struct Case {
    const char* name;
    bool ok;
    const char* prefix;
  } cases[] = {
      {"", true, ""},
      {"   ", true, ""},
      {" dld00012006 ", true, "dld00012006.dbo."},
      {"DLD00012005", true, "DLD00012005.dbo."},
      {"dld00012007", false, ""},
      {"master", false, ""},
      {"dld0001200x", false, ""},
      {"dld00012005.dbo.X", false, ""},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    EXPECT_EQ(MakeDbPrefix(&name, &db()), c.ok) << c.name;
    EXPECT_EQ(name, c.prefix) << c.name;
  }
}

TEST_F(Evaluator, CellReferences) {
  CCaculateChild e;
  // Columns and rows count from 0. AB is 1*26+2=28, so column 27, and row 12 becomes 11. At most
  // two capital letters and three digits are taken, row 0 does not exist, and other text after a
  // complete reference, as in A1x, is ignored.
  struct Case {
    const char* text;
    bool ok;
    int col, row;
  } cases[] = {
      {"A1", true, 0, 0}, {"AB12", true, 27, 11}, {"A1x", true, 0, 0}, {"Z999", true, 25, 998},
      {"a1", false, 0, 0}, {"ABC1", false, 0, 0}, {"A1234", false, 0, 0}, {"A0", false, 0, 0},
      {"1A", false, 0, 0}, {"A", false, 0, 0},   {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    int cell[2] = {-1, -1};
    // Reset for each case, so an error found afterwards was set by this call and not left by an
    // earlier one.
    e.m_nErrorCode = 0;
    EXPECT_EQ(e.ParseCellRef(c.text, cell), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(cell[0], c.col) << c.text;
      EXPECT_EQ(cell[1], c.row) << c.text;
    } else {
      EXPECT_EQ(e.m_nErrorCode, CCaculateChild::kErrRange) << c.text;
    }
  }
  int a[2], b[2];
  // The corners stay in the order written and are not sorted: a is C3 with column 2, and b is A1
  // with row 0.
  ASSERT_TRUE(e.ParseCellRange("C3:A1", a, b));
  EXPECT_EQ(a[0], 2);
  EXPECT_EQ(b[1], 0);
  // A single cell counts as a range whose two ends are the same, but a colon with nothing after it
  // is refused.
  ASSERT_TRUE(e.ParseCellRange("B2", a, b));
  EXPECT_EQ(b[0], 1);
  EXPECT_FALSE(e.ParseCellRange("B2:", a, b));
}

TEST_F(Evaluator, CodeConditions) {
  CCaculateChild e;
  // With a suffix, a code matches either itself or longer codes that go on with the suffix, so 01
  // and 9 give '01' or '019%'. An underscore is a Like wildcard, so the first half then needs Like
  // on the trimmed column instead of an equals sign.
  struct Case {
    const char* codes;
    const char* suffix;
    const char* condition;
  } cases[] = {
      {"01;02", "", "(KNO Like '01%' OR KNO Like '02%')"},
      {"01;02", "9", "(KNO='01' Or KNO Like '019%' OR KNO='02' Or KNO Like '029%')"},
      {"0_1", "9", "(Rtrim(KNO) Like '0_1' Or KNO Like '0_19%')"},
      {"\"0'1\"", "", "(KNO Like '0''1%')"},            // a formula's value is quoted
      {"\"01;0\"+\"2\"", "", "(KNO Like '01%' OR KNO Like '02%')"},  // a formula giving the list
  };
  for (const Case& c : cases) {
    std::string codes = c.codes;
    ASSERT_TRUE(e.BuildCodeCondition(&codes, "KNO", c.suffix)) << c.codes;
    EXPECT_EQ(codes, c.condition) << c.codes;
  }
  // A list that starts a formula is evaluated first, so an unknown variable fails here with the
  // evaluator's own error code.
  std::string codes = "#none";
  EXPECT_FALSE(e.BuildCodeCondition(&codes, "KNO", ""));
  EXPECT_EQ(e.m_nErrorCode, CCaculate::kErrVariable);
}

}  // namespace
