// 用户明细表 without windows: the remembered search, the versions of a month
// (one per customer) and the column texts.
#include <gtest/gtest.h>

#include "business/customers/UserBook.h"
#include "forms/VyFormDef.h"
#include "tests/business/customers/CustomersFixture.h"

namespace {

// Lets each test add its own customers and compare a whole search result as one short string, so
// that number, version and order are checked together.
class UserBookTest : public CustomersTest {
 protected:
  // Writes each row found as number, dot and version, as in "000001.0;000002.0;". The default
  // state of -1 puts no limit on the state.
  std::string Listed(const std::string& month, int kind, const std::string& text, int state = -1) {
    std::vector<CUserInfoRec> list;
    std::string out;
    // The search runs once, in the loop's start: it fills the list and returns the number of rows.
    for (int i = 0, n = FindUserBookVersions(month, kind, text, state, list); i < n; ++i)
      out += vy::Format("%s.%d;", list[i].HO.c_str(), list[i].BCl);
    return out;
  }
};

TEST_F(UserBookTest, SearchIsRememberedInFiveParameters) {
  // Not five: all five start again, with January of the data year.
  std::vector<std::string> params = {"3", "x"};
  // Reading also repairs: a list of the wrong length is rewritten in place, so the caller's
  // parameters are valid afterwards.
  UserBookQuery q = ReadUserBookQuery(params, 2026);
  EXPECT_EQ(params, (std::vector<std::string>{"0", "", "0", "202601", ""}));
  EXPECT_EQ(q.kind, 0);
  EXPECT_EQ(q.month, "202601");

  // Single quotes are stored as double quotes and turned back on reading, so the condition returns
  // unchanged.
  StoreUserBookQuery({13, "", 1, "202604", "HA='张三'"}, params);
  EXPECT_EQ(params, (std::vector<std::string>{"13", "", "1", "202604", "HA=\"张三\""}));
  q = ReadUserBookQuery(params, 2026);
  EXPECT_EQ(q.kind, 13);
  EXPECT_EQ(q.state, 1);
  EXPECT_EQ(q.month, "202604");
  EXPECT_EQ(q.condition, "HA='张三'");

  // 199 ASCII bytes and a two-byte character: the character does not fit.
  StoreUserBookQuery({13, "", 0, "202601", std::string(199, 'a') + "张"}, params);
  // The cut falls before the whole character, since keeping one byte of it would leave half a
  // character at the end.
  EXPECT_EQ(params[4], std::string(199, 'a'));
}

TEST_F(UserBookTest, OneVersionPerCustomerValidInTheMonth) {
  // In 202602 this version applies (202601 to 202603); in 202605 it is version 1, open since
  // 202604.
  AddCustomer("000001", "0100101", 0, 6, "202601", "202603");
  AddCustomer("000001", "0100101", 1, 1, "202604");
  // Archived and in use, with a change not yet audited.
  AddCustomer("000002", "0100102", 0, 1, "202601");
  // A version without a start month does not replace the archived one: state -1 lists 000002.0,
  // and only a search for state 0 finds 000002.1.
  AddCustomer("000002", "0100102", 1, 0, "");
  // New, not yet audited: listed as it is.
  AddCustomer("000003", "0100103", 0, 0, "");
  // Closed before the month.
  AddCustomer("000004", "0100104", 0, 7, "202601", "202601");
  // Kind 0 looks for the text in the customer number, while kind 13 takes it as an SQL condition.
  // An empty list is a valid result, as for "9".
  struct Case {
    const char* month;
    int kind;
    const char* text;
    int state;
    const char* listed;
  } cases[] = {
      {"202602", 0, "0000", -1, "000001.0;000002.0;000003.0;"},
      {"202605", 0, "0000", -1, "000001.1;000002.0;000003.0;"},
      {"202601", 0, "0000", -1, "000001.0;000002.0;000003.0;000004.0;"},
      {"202605", 0, "0000", 0, "000002.1;000003.0;"},
      {"202605", 0, "000002", 1, "000002.0;"},
      {"202605", 13, "HA='户000002'", -1, "000002.0;"},
      {"202605", 0, "9", -1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Listed(c.month, c.kind, c.text, c.state), c.listed) << c.month << c.text;
  EXPECT_EQ(UserBookCountText(0), "共 0 户");
  EXPECT_EQ(UserBookCountText(3), "共 3 户");
  EXPECT_EQ(UserBookMonthText("202605"), "2026年05月");
  EXPECT_EQ(UserBookMonthText(""), "");
}

TEST_F(UserBookTest, ColumnTextsFromTheListsLoadedOnce) {
  Exec("INSERT INTO GlBank(KNO,NA) VALUES('01','城南银行')");
  Exec("INSERT INTO UserClass(KNO,NA) VALUES('01','居民')");
  Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('01','照明')");
  Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('0','202601','102')");
  // 202605 lies before this sheet, so Load settles on 202601 and node 0101 is named 东一线.
  Exec("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('0','202607','102')");
  Exec("INSERT INTO Elnet(T,KNO,NA) VALUES('202601','0101','东一线')");
  Exec("INSERT INTO Elnet(T,KNO,NA) VALUES('202607','0101','新东一线')");
  AddCustomer("000001", "0100101", 0, 1, "202601", "",
              "ADR,MMAN,TELNO,MBO,DNFS,CCI,DJCL0,DLPer0,DJJPer0,DYA,DLRon,ZB,DFJS,TSBank,TSBankZH,GDFNote,BH001",
              "'东街1号','王','5551','000009',1,3,'01',100,100,10.5,315.125,400,2,'01','6222','备','M1'");
  Exec("UPDATE UserInfo SET ZB=400");
  UserBookLists lists;
  lists.Load("202605");
  EXPECT_EQ(lists.sheetMonth, "202601");
  std::vector<CUserInfoRec> found;
  ASSERT_EQ(FindUserBookVersions("202605", 0, "000001", -1, found), 1);
  const std::vector<std::string> t = UserBookRowTexts(found[0], lists);
  ASSERT_EQ(t.size(), size_t(kUserBookColumns));
  std::string current, voltage, active, reactive;
  found[0].GetRatioTexts(current, voltage);
  found[0].GetMeterNumberTexts(active, reactive);
  // Ratio and meter texts are taken from the record itself, so this checks their place among the
  // columns and not their form.
  EXPECT_EQ(t, (std::vector<std::string>{"000001", "000001", "0100101", "户000001", "东街1号", "王", "5551",
                                         "(0101)东一线", "(01)居民", "高供低计", "母子表", "000009", current, voltage,
                                         active, reactive, "照明100％100％", "不需力率考核", "10.5", "315.125", "400",
                                         "银行托收", "城南银行", "6222", "备"}));
  // Without a network sheet the node stays empty; an unknown bank too.
  found[0].TSBank = "09";
  // Column 7 is the network node and column 22 the bank name; both must be empty texts, so that
  // the columns after them keep their places.
  lists.sheetMonth.clear();
  const std::vector<std::string> u = UserBookRowTexts(found[0], lists);
  EXPECT_EQ(u[7], "");
  EXPECT_EQ(u[22], "");
}

// Number columns left NULL by another tool show as 0, never as the
// record set's stand-in.
TEST_F(UserBookTest, ANullNumberShowsAsZero) {
  // The two customers are alike but for number and name. One then gets NULL and the other 0 in the
  // same columns, so a difference in the remaining texts can only come from the NULLs.
  for (const char* ho : {"000001", "000002"})
    AddCustomer(ho, "0100101", 0, 1, "202601", "", "DJCL0,DLPer0,DJJPer0,DYA,DLRon,LLQH,LLLevel",
                "'01',100,100,10.5,315,'2',1.5");
  Exec("UPDATE UserInfo SET DYA=NULL,DLRon=NULL,ZB=NULL,LLLevel=NULL,DLPer0=NULL,DLY00=NULL WHERE HO='000001'");
  Exec("UPDATE UserInfo SET DYA=0,DLRon=0,ZB=0,LLLevel=0,DLPer0=0,DLY00=0 WHERE HO='000002'");
  UserBookLists lists;
  lists.Load("202605");
  std::vector<CUserInfoRec> found;
  ASSERT_EQ(FindUserBookVersions("202605", 0, "00000", -1, found), 2);
  std::vector<std::string> t[2] = {UserBookRowTexts(found[0], lists), UserBookRowTexts(found[1], lists)};
  // The first four columns identify the customer and would differ anyway.
  for (auto& texts : t) texts.erase(texts.begin(), texts.begin() + 4);  // numbers and name
  EXPECT_EQ(t[0], t[1]);
}

TEST_F(UserBookTest, DefaultFormShowsTheNameAlways) {
  CVyFormDef def;
  DefineUserBookForm(def);
  DefineUserBookColumns(def);
  DefineUserBookNotes(def);
  EXPECT_EQ(def.m_sTitle, "用户明细表");
  EXPECT_EQ(def.nTopNum, 2);
  // A wrong count must stop the test here, because the loop reads one formula for each column.
  ASSERT_EQ(def.m_Formulas.size(), size_t(kUserBookColumns));
  for (int i = 0; i < kUserBookColumns; ++i) {
    // Formula types follow the column order from 101 on: column 3, the customer's name, has type
    // 104 and is the one with visibility 1.
    EXPECT_EQ(def.m_Formulas[size_t(i)].nType, 101 + i);
    EXPECT_EQ(UserBookColumnVisibility(def, i), i == 3 ? 1 : 2) << i;
  }
  ASSERT_EQ(def.m_HeadNotes.size(), 6u);
  EXPECT_EQ(def.m_HeadNotes[0].sNote, "户数");
  EXPECT_EQ(def.m_HeadNotes[5].sWords, "#yy年 #mm月 #dd日");
}

}  // namespace
