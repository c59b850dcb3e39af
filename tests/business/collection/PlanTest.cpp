// The keyed statements of settlement, book computation, reading entry and
// the customer look-ups take the index of their key on a year whose shape
// misleads a planner that has no statistics: many records a month, few a
// customer, almost all unsettled.
#include <gtest/gtest.h>

#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"
#include "tests/business/collection/SettleFixture.h"

namespace {

// Cuts s at each sep and keeps empty pieces: "YSBook4|YSBook3" gives two names, a text without sep
// gives itself, and "" gives one empty piece. An index name must not be empty here, since an empty
// text is found in every plan and its case would pass whatever the server chose.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep)
      out.emplace_back();
    else
      out.back().push_back(c);
  }
  return out;
}

// Fills the year once per test with 3000 customers, then hands statements to the engine's Explain
// and looks for index names in the text that comes back. The checks concern the chosen path and
// not the rows found, so a statement may well match nothing.
class PlanTest : public SettleTest {
 protected:
  void SetUp() override {
    SettleTest::SetUp();
    // One transaction spans the five loaders, from before the first row until they are flushed.
    db().BeginTrans();
    // Values are set by position, so the fill below must follow the column order of these lists.
    // For DLDF the loop writes eight texts, HO to CCI, and the amount goes to the ninth column. A
    // column added in the middle shifts the values after it.
    vy::sql::BulkInsert d(db(), "DLDF", {"HO", "KO", "JO", "MT", "OPNO1", "OPNO2", "T2", "CCI", "DLDF"});
    vy::sql::BulkInsert p(db(), "DLDFPer", {"HO", "KO", "JO", "MT", "DJCL", "DF", "T2", "CCI"});
    vy::sql::BulkInsert y(db(), "YSBook", {"JO", "T", "HO", "MT", "Rn", "F", "MY"});
    vy::sql::BulkInsert u(db(), "UserInfo", {"BCl", "HO", "KO", "JO", "BState", "T0", "T1"});
    vy::sql::BulkInsert r(db(), "UserRest", {"JO", "DfRest"});
    for (int i = 0; i < 3000; ++i) {
      // The keys in the statements come from these formats. Number 7 is HO 00000007, JO J0000007
      // and KO 11000007; number 250 starts the next book with KO 11001000. Thus '11001%' covers
      // the 250 customers 250 to 499, and numbers 7 and 8 lie in '11000%'.
      const std::string ho = Format("%08d", i), jo = "J" + ho.substr(1), ko = Format("11%03d%03d", i / 250, i % 250);
      // Two months give 6000 records: 3000 share a month, but only two share a customer. An index
      // led by the month would therefore read half the table where the customer's key reads two
      // rows.
      for (const char* mt : {"202601", "202602"}) {
        int c = 0;
        for (const std::string& s : {ho, ko, jo, std::string(mt), std::string("101"), std::string(""),
                                     std::string(""), std::string("0")})
          d.SetText(c++, s);
        d.SetDouble(c++, 10);
        d.Add();
        c = 0;
        // One part for each record, with the same keys as its DLDF row and T2 left empty, so that
        // both tables have the same misleading shape.
        for (const std::string& s : {ho, ko, jo, std::string(mt), std::string("01")}) p.SetText(c++, s);
        p.SetDouble(c++, 10), p.SetText(c++, ""), p.SetText(c++, "0");
        p.Add();
      }
      // The ledger entries all fall on day 0102 with serials 1 to 3000. The day alone therefore
      // selects the whole table, while JO selects a single entry.
      int c = 0;
      for (const std::string& s : {jo, std::string("0102"), ho, std::string("202601")}) y.SetText(c++, s);
      y.SetInt(c++, i + 1), y.SetInt(c++, 1), y.SetDouble(c++, 5);
      y.Add();
      u.SetInt(0, 1);
      c = 1;
      for (const std::string& s : {ho, ko, jo, std::string("1"), std::string("202601"), std::string("")})
        u.SetText(c++, s);
      u.Add();
      // Every second number with a balance brought forward.
      if (i % 2 == 0) r.SetText(0, jo), r.SetDouble(1, 1.5), r.Add();
    }
    // The loaders must be flushed before the commit, so that their last rows belong to the same
    // transaction and are there when the statistics are taken.
    d.Flush(), p.Flush(), y.Flush(), u.Flush(), r.Flush();
    db().CommitTrans();
    // Taken after the fill, so that the figures describe the full tables and not the empty ones
    // the fixture began with.
    db().RefreshStatistics();
  }
  // The plan as one text. Its wording depends on the engine, which is why the test searches it for
  // names and compares nothing else.
  std::string Plan(const std::string& sql) { return db().engine()->Explain(sql); }
};

// Looks for the index name anywhere in the plan. The digit at the end matters: DLDF alone would
// also match the table's own name, while DLDF1 is not contained in DLDFPer1, so an index of the
// parts cannot pass for one of the records.
TEST_F(PlanTest, KeyedStatementsUseTheirKey) {
  // index holds one name or several separated by '|', of which one is enough. "INDEX " stands
  // before UserRest$UserRest because that name starts with the table's.
  struct Case {
    const char* sql;
    const char* index;
  } cases[] = {
      // The counter's settlement of one settlement number.
      {"Select HO,MT,OPNO2,T1 From DLDF Where JO='J0000007'", "DLDF3"},
      {"Select Count(*),sum(DfRest) From UserRest Where JO='J0000007'", "INDEX UserRest$UserRest"},
      {"Select Count(*),sum(BC1) From DlDf Where JO='J0000007' And T2<>''", "DLDF3"},
      {"Select HO,MT From DLDF Where JO='J0000007' And T2='' Order By HO,MT", "DLDF3"},
      {"Select DF,DJCL From DLDFPer Where HO='00000007' And MT='202601' Order By DJCL", "DLDFPer1"},
      {"Update DLDF Set T2='20260320',OPNO2='101' Where HO='00000007' And MT='202601' And OPNO2=''", "DLDF1"},
      {"Update DLDFPer Set T2='20260320' Where HO='00000007' And MT='202601' And DJCL='01'", "DLDFPer1"},
      {"Select Count(*) From YSBook Where JO='J0000007'", "YSBook1"},
      {"Select Count(*),sum(MY*sign(f)) From YSBook Where JO='J0000007' And (OPNO1<>'' Or F=-2)", "YSBook1"},
      // Either index led by the day (every entry is of that day).
      {"Select Count(*),max(Rn) From YSBook Where T='0102'", "YSBook4|YSBook3"},
      // The batch settlement and its undoing, book by book.
      {"Select Count(*),Max(MT) From DlDf Where MT='202601' And KO Like '11001%' And OPNO1='' And CCI<'4'", "DLDF2"},
      {"Select distinct HO From DlDf Where KO Like '11001%' And OPNO2='' And OPNO1<>'' And CCI<'4'", "DLDF2"},
      {"Select HO,MT From DlDf Where HO In ('00000007','00000008') And OPNO2='' And OPNO1<>''", "DLDF1"},
      {"Update DLDF Set BC1=1,OPNO2='101',T2='20260131' Where HO='00000007' And MT='202601' And OPNO2='' And "
       "OPNO1<>''",
       "DLDF1"},
      {"Update DLDFPer Set BC1=1,T2='20260131' Where HO='00000007' And MT='202601' And T2=''", "DLDFPer1"},
      {"Update DLDF Set OPNO2='',T2='' Where HO='00000007' And MT='202601' And OPNO4='' And OPNO2='101'", "DLDF1"},
      {"Update DLDFPer Set T2='' Where HO='00000007' And MT='202601' And T2<>''", "DLDFPer1"},
      {"Delete From YSBook Where MT='202601' And HO='00000007'", "YSBook2"},
      // The computation of a book and the entry of its readings.
      {"Select HO From UserInfo Where KO Like '11001%' And T0<='202601' And (T1>='202601' Or T1='') And "
       "BState<>'0'",
       "UserInfo2"},
      {"Select HO From DLDF Where HO In ('00000007','00000008') And Rtrim(MT)='202601' And KO Like '11000%' And "
       "OPNO2=''",
       "DLDF1"},
      {"Select Count(*) From DLDF Where KO Like '11001%' And MT='202601' And OPNO2=''", "DLDF2"},
      {"Select HO From DLDFPer Where HO In ('00000007','00000008') And MT='202601'", "DLDFPer1"},
      {"Select HO From UserInfo Where HO In ('00000007','00000008') And T0<='202601' And (T1>='202601' Or T1='')",
       "UserInfo1"},
      {"Update DLDF Set OPNO1='',T1='' Where MT='202601' And KO Like '11001%'", "DLDF2"},
      {"Delete From DLDFPer Where MT='202601' And KO Like '11001%'", "DLDFPer2"},
      {"Update DLDF Set OPNO0='101',T0='05' Where MT='202602' And KO Like '11001%'", "DLDF2"},
      {"Delete From DLDF Where HO='00000007' And MT='202601' And OPNO2=''", "DLDF1"},
      {"Delete From DLDFPer Where HO='00000007' And MT='202601' And T2=''", "DLDFPer1"},
      // A customer's records and versions.
      {"Select HO,MT From DLDF Where HO='00000007' And MT='202601'", "DLDF1"},
      {"Select MT From DLDF Where HO='00000007' And MT<'202602' Order By MT DESC", "DLDF1"},
      {"Select Count(*),Max(Rtrim(MT)) From DlDf Where MT<'202602' And HO='00000007'", "DLDF1"},
      {"Select HO,Max(Rtrim(MT)) From DlDf Where MT<'202602' And HO In ('00000007','00000008') Group By HO",
       "DLDF1"},
      {"Select HO From DlDf Where HO In ('00000007','00000008') And Rtrim(MT)='202601' Order By HO", "DLDF1"},
      {"Select MT From DLDF Where HO='00000007' And MT Like '2026%' Order By MT", "DLDF1"},
      {"Select HO From DlDf Where JO Like 'J0000007%' And MT='202601' Order By JO", "DLDF3"},
      {"Select HO From UserInfo Where HO='00000007' And BCl=1", "UserInfo1"},
      {"Select HO From UserInfo Where HO='00000007' Order By BCl DESC", "UserInfo1"},
      {"Select HO From UserInfo Where HO='00000007' And T0<='202601' And (T1>='202601' Or T1='') And "
       "BState<>'0'",
       "UserInfo1"},
      {"Select HO From UserInfo Where JO='J0000007' And BState>'0'", "UserInfo3"},
      {"Select Distinct HO,KO From UserInfo Where KO Like '11001%' Order By KO", "UserInfo2"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, because the server branch turns it to lower case in place.
    std::string plan = Plan(c.sql);
    bool found = false;
    for (std::string want : Split(c.index, '|')) {
      // The server's plans name an index in lower case, after its table.
      if (vy::test::OnServer()) {
        // Drops the word only at the very start, so "INDEX UserRest$UserRest" is sought as
        // "userrest$userrest" on the server.
        if (want.rfind("INDEX ", 0) == 0) want = want.substr(6);
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold.
        for (char& ch : want) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (char& ch : plan) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      }
      // Keeps an earlier hit: with "YSBook4|YSBook3" a plan that names YSBook4 still passes after
      // YSBook3 is not found.
      found = found || plan.find(want) != std::string::npos;
    }
    // Does not stop the test, so one run shows every statement that lost its index, each with the
    // plan it got.
    EXPECT_TRUE(found) << c.sql << "\n" << plan;
  }
}

}  // namespace
