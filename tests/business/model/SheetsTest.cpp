/*
 * Checks the dated sheets kept in DirSheet, the parameter rows stored under each sheet's month,
 * and the tariff calculations based on them. The sheet tests insert rows directly, queue the
 * message answers, call the record class and then compare the tables and the texts shown.
 * HeldWhileAsked is placed in front of the scripted messages to prove that no question is asked
 * inside an open transaction. The tariff tests work on the fixed list from Prices, and the last
 * test covers saves that must replace a row completely or leave it alone.
 */
#include <gtest/gtest.h>

#include "business/model/DirSheet.h"
#include "business/model/DlParamTables.h"
#include "business/model/UserInfoRec.h"
#include "tests/business/model/BusinessFixture.h"

namespace {

// Answers as the scripted messages do and notes whether the year file was
// held in a transaction while a question was open.
class HeldWhileAsked : public vy::ui::MessageSink {
 public:
  // Install returns the sink in use until now, which is kept both to answer and to be put back by
  // the destructor. The object must therefore be created after, and destroyed before, the sink it
  // covers.
  HeldWhileAsked(CVyDatabase& db) : m_db(db), m_prev(vy::ui::Install(this)) {}
  ~HeldWhileAsked() override { vy::ui::Install(m_prev); }
  // Looks only at yes/no questions; plain notices do not count. Once set, held stays set, so one
  // check at the end covers every question asked.
  vy::ui::Answer Show(const vy::ui::Message& m) override {
    if (m.buttons == vy::ui::Buttons::YesNo) held = held || m_db.InTransaction();
    return m_prev->Show(m);
  }
  bool held = false;

 private:
  CVyDatabase& m_db;
  vy::ui::MessageSink* m_prev;
};

class SheetsTest : public BusinessTest {
 protected:
  // 101 is the operator the tests run as, so sheets are his own unless another number is given.
  void AddSheet(int cl, const std::string& t, const std::string& opno = "101") {
    Exec(vy::Format("INSERT INTO DirSheet(Cl,T,OPNO) VALUES('%d','%s','%s')", cl, t.c_str(), opno.c_str()));
  }
  // One "month/operator;" entry per sheet of the class, in the order LoadList returns them, so a
  // single comparison covers content, order and count.
  std::string Sheets(int cl) {
    std::vector<CDirSheetRec> list;
    CDirSheetRec::LoadList(cl, list);
    std::string s;
    for (const auto& r : list) s += r.T + "/" + r.OPNO + ";";
    return s;
  }
};

TEST_F(SheetsTest, SheetValidInAMonth) {
  AddSheet(2, "202601");
  AddSheet(2, "202607");
  // A sheet of another class lying between the two: a search that ignored the class would return
  // 202603 for 202606.
  AddSheet(1, "202603");
  CDirSheetRec r;
  // The sheet valid in a month is the latest one starting in or before it: 202606 gives 202601,
  // 202607 its own. An empty month gives the latest sheet, and a month before the first sheet
  // finds none.
  const std::pair<const char*, const char*> cases[] = {
      {"202606", "202601"}, {"202607", "202607"}, {"202612", "202607"}, {"", "202607"}, {"202512", nullptr}};
  for (auto [month, want] : cases) {
    // A fresh record for each case, so that a month left by the case before cannot pass as a
    // result.
    r = CDirSheetRec();
    EXPECT_EQ(r.FindForMonth(2, month), want != nullptr) << month;
    if (want) {
      EXPECT_EQ(r.T, want) << month;
    }
  }
  std::vector<std::string> items;
  EXPECT_EQ(CDirSheetRec::FillComboBox(2, items), 2);
  EXPECT_EQ(items[1], "202607 101");
}

TEST_F(SheetsTest, AddedOnlyAtTheEndOfItsClass) {
  AddSheet(2, "202607");
  CDirSheetRec r;
  r.T = "202605", r.OPNO = "101";
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(r.Add(2));
  r.T = "202607";  // the month of an existing sheet
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(r.Add(2));
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>(2, "此对象作用期内已有该对象，不能增加此对象！")));
  EXPECT_EQ(Sheets(2), "202607/101;");
  // This month also lies before the existing sheet, so the text about the year shows that the year
  // is checked first.
  r.T = "202505";
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(r.Add(2));
  EXPECT_EQ(Messages().Texts().back(), "不能增加非本年度对象！");

  // Charge records from the month on: asked first, outside a transaction.
  AddCharge("00000001", "1100101", "202609", 10);
  // The new sheet of 202608 would cover the charge record of 202609, which is what triggers the
  // question.
  HeldWhileAsked sink(db());
  Messages().Clear();
  Messages().Push(Ans::No);
  r.T = "202608";
  EXPECT_FALSE(r.Add(2));
  Messages().Push(Ans::Yes);
  EXPECT_TRUE(r.Add(2));
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>(2, "源、目标月份间已有电量电费记录,还要增加吗?！")));
  EXPECT_EQ(Messages().Shown()[0].icon, vy::ui::Icon::Information);
  EXPECT_FALSE(sink.held);
  // One new sheet after two attempts: the one answered No wrote nothing.
  EXPECT_EQ(Sheets(2), "202607/101;202608/101;");
  // Signed into last year's data.
  app_->m_session.m_nYear = 2025;
  Messages().Push(Ans::Ok);
  r.AddForCurrentYear(2);
  EXPECT_EQ(Messages().Texts().back(), "不能增加非当前年度对象！");
}

TEST_F(SheetsTest, MovedWithItsRowsAfterTheQuestion) {
  AddSheet(2, "202601");
  AddSheet(2, "202607");
  Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202607','01','0','0.5')");
  Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','01','0','0.4')");
  AddCharge("00000001", "1100101", "202606", 10);
  HeldWhileAsked sink(db());
  CDirSheetRec r;
  // The record carries the new month, the argument of Modify the old one. Moving from 202607 to
  // 202605 passes the charge record of 202606, so a confirmation is asked.
  r.T = "202605", r.OPNO = "101";
  Messages().Push(Ans::No);
  EXPECT_FALSE(r.Modify(2, "202607"));
  EXPECT_EQ(Sheets(2), "202601/101;202607/101;");
  Messages().Push(Ans::Yes);
  EXPECT_TRUE(r.Modify(2, "202607"));
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>(2, "源、目标月份间已有电量电费记录,还要修改吗?！")));
  EXPECT_FALSE(sink.held);
  EXPECT_EQ(Sheets(2), "202601/101;202605/101;");
  // The price row follows its sheet: the 0.5 entered under 202607 is now found under 202605, and
  // the 0.4 of the other sheet stays.
  EXPECT_EQ(Str("Select PRI From ElPrice Where T='202605'"), "0.5");
  EXPECT_EQ(Count("Select Count(*) From ElPrice"), 2);
  // Not past the sheet before it.
  r.T = "202601";
  Messages().Push(Ans::Ok);
  // 202601 is the month of the preceding sheet; reaching it is refused just like passing it.
  EXPECT_FALSE(r.Modify(2, "202605"));
  EXPECT_EQ(Messages().Texts().back(), "目标月份后已该对象，不能从中插入此对象！");
}

TEST_F(SheetsTest, DeletedWithItsRowsByItsMakerOnly) {
  AddSheet(3, "202601");
  AddSheet(3, "202604", "102");
  Exec("INSERT INTO Bh1(T,RN,RL) VALUES('202604',0,50)");
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(CDirSheetRec::Delete(3, "202604"));
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{"不能删除别人处理的对象！"}));
  // Makes the operator the maker, so the next refusal can only come from the customer record of
  // 202605, which lies in the period of the sheet of 202604.
  Exec("UPDATE DirSheet Set OPNO='101'");
  AddCustomer("00000001", "1100101", 0, 1, "202605");
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(CDirSheetRec::Delete(3, "202604"));
  EXPECT_EQ(Messages().Texts().back(), "此对象作用期内已有用户信息表审核归档，不能删除此对象！");
  EXPECT_EQ(Count("Select Count(*) From DirSheet"), 2);
  Exec("DELETE FROM UserInfo");
  EXPECT_TRUE(CDirSheetRec::Delete(3, "202604"));
  EXPECT_EQ(Sheets(3), "202601/101;");
  // The Bh1 row of the same month goes with its class 3 sheet.
  EXPECT_EQ(Count("Select Count(*) From Bh1"), 0);
}

// CL selects how PRI is read. "0" is a single price. "1" is a list of lower limits followed by as
// many prices, and "2" has limits followed by tariff codes in place of prices.
std::vector<CElPriceRec> Prices() {
  std::vector<CElPriceRec> p(4);
  p[0].KNO = "01", p[0].CL = "1", p[0].PRI = "0,100,200,0.45,0.50,0.60";
  p[1].KNO = "02", p[1].CL = "0", p[1].PRI = "0.528";
  p[2].KNO = "03", p[2].CL = "1", p[2].PRI = "0,0.5";
  p[3].KNO = "11", p[3].CL = "2", p[3].PRI = "0,500,11,12";
  return p;
}

TEST(TariffPrices, SegmentedSingleAndUnknown) {
  const auto p = Prices();
  // The result is an average price. For 250 it is (100 x 0.45 + 100 x 0.50 + 50 x 0.60) / 250 =
  // 0.5, for 1000 it is 575 / 1000 = 0.575. Negative energy is priced by its size; zero energy, a
  // composite tariff and an unknown code give 0.
  const std::tuple<const char*, int, double> cases[] = {
      {"01", 250, 0.5}, {"01", -250, 0.5}, {"01", 80, 0.45}, {"01", 0, 0.0},  {"02", 9, 0.528},
      {"03", 777, 0.5}, {"11", 800, 0.0},  {"99", 10, 0.0},  {"01", 1000, 0.575}};
  for (auto [code, energy, price] : cases) EXPECT_NEAR(LookUpTariffPrice(code, energy, p), price, 1e-9) << code << energy;
}

TEST_F(SheetsTest, CompositeTariffExpanded) {
  auto p = Prices();
  CUserInfoRec u;
  u.Reset();
  u.DJCL[0] = "02", u.DLPer[0] = 40;
  u.DJCL[1] = "11", u.DLPer[1] = 60, u.DJJPer[1] = 100;
  std::vector<int> parts;
  // Code 11 splits all 800 at the limit 500: 500 go to 11 and 300 to 12. 500 / 800 = 62.5 is cut
  // to 62 and the last share takes the remaining 38, so the shares add up to 100. The former share
  // of 02 is replaced, and both parts take over the 100 in DJJPer.
  ASSERT_TRUE(ExpandCompositeTariff(u, 800, p, parts));
  EXPECT_EQ(u.DJCL, (std::vector<std::string>{"11", "12", "", "", ""}));
  EXPECT_EQ(u.DLPer, (std::vector<int>{62, 38, 0, 0, 0}));
  EXPECT_EQ(u.DJJPer, (std::vector<int>{100, 100, 0, 0, 0}));
  EXPECT_EQ(parts, (std::vector<int>{500, 300, 0, 0, 0}));
  // A class repeated among the segments is one part.
  p[3].PRI = "0,100,200,11,12,11";
  u.DJCL[0] = "11";
  ASSERT_TRUE(ExpandCompositeTariff(u, 300, p, parts));
  EXPECT_EQ(u.DJCL, (std::vector<std::string>{"11", "12", "", "", ""}));
  // The segments 0-100 and 200-300 both belong to 11, giving 200, and the middle one gives 100 to
  // 12.
  EXPECT_EQ(parts, (std::vector<int>{200, 100, 0, 0, 0}));
  EXPECT_EQ(u.DLPer[0] + u.DLPer[1], 100);
  // No composite class: nothing changes.
  u.DJCL = {"02", "", "", "", ""};
  EXPECT_FALSE(ExpandCompositeTariff(u, 300, p, parts));
  EXPECT_EQ(u.DJCL[0], "02");
}

TEST_F(SheetsTest, ParameterRowsSavedWholeOrNotAtAll) {
  CLLiPercentRec l;
  l.LLI = 0.85, l.PERC = 2.5;
  ASSERT_TRUE(l.Save("202601", 0.9, l, true));
  std::vector<CLLiPercentRec> rows;
  // The key is matched within a small tolerance, because a decimal such as 0.9 has no exact binary
  // form: 0.8999999 finds the row, 0.899 does not.
  EXPECT_EQ(CLLiPercentRec().LoadAll("202601", 0.8999999, rows), 1);
  EXPECT_EQ(CLLiPercentRec().LoadAll("202601", 0.899, rows), 0);

  CElPriceRec e;
  e.KNO = "01", e.CL = "0", e.PRI = "0.5";
  ASSERT_TRUE(e.Save("202601", e));
  CElPriceRec changed = e;
  changed.KNO = "02", changed.PRI = "0.6";
  // The second argument is the row as it was before the edit. It identifies what to replace, so
  // changing KNO from 01 to 02 leaves one row, not two.
  ASSERT_TRUE(changed.Save("202601", e));
  std::vector<CElPriceRec> prices;
  ASSERT_EQ(CElPriceRec().LoadAll(prices, "202601"), 1);
  EXPECT_EQ(prices[0].KNO + prices[0].PRI + prices[0].T, "020.6202601");

  CBh2Rec b;
  b.RL = 100, b.CuDl0 = 1.5;
  ASSERT_TRUE(b.Save("202601", b, true));
  // An insert the table refuses keeps the old row.
  Exec("DROP TABLE Bh2");
  // With just three columns the table cannot take the record's full insert. The old row must still
  // be there afterwards and no transaction may stay open.
  Exec("CREATE TABLE Bh2(T Char(6),RL INT,CuDl0 Numeric(7,4))");
  Exec("INSERT INTO Bh2(T,RL,CuDl0) VALUES('202601',100,1.5)");
  b.CuDl0 = 2;
  Messages().Push(Ans::Ok);
  EXPECT_FALSE(b.Save("202601", b, false));
  EXPECT_EQ(Count("Select Count(*) From Bh2"), 1);
  EXPECT_FALSE(db().InTransaction());
}

}  // namespace
