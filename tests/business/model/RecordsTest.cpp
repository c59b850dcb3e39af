/*
 * Exercises customer and charge records, from plain arithmetic to stored rows. The TEST cases fill
 * records in memory and check multipliers, column lists, energy and rewrite statements; the TEST_F
 * cases put rows into the fixture's database, call loaders or savers and check what comes back.
 * Cases that cross a year boundary also fill a second database for the year before, where the
 * loaders find the readings that precede January. Several checks pack two values into one number
 * or string, so a failure there may come from either.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "business/model/DlCodes.h"
#include "business/model/UserInfoRec.h"
#include "tests/business/model/BusinessFixture.h"

namespace {

using RecordsTest = BusinessTest;

TEST(CustomerRecord, MultiplierIsOneExactDivision) {
  // HGBZ, current ratio, voltage ratio, multiplier, whole number.
  const std::tuple<int, int, int, int, int, int, bool> cases[] = {
      {3, 100, 5, 10000, 100, 2000, true}, {1, 100, 0, 0, 100, 0, false}, {0, 0, 0, 0, 0, 1, true},
      {1, 75, 10, 0, 100, 7, false},      {2, 0, 5, 10000, 100, 100, true}, {3, 75, 10, 10, 5, 15, true},
      {3, 100, 5, 10, 0, 0, false}};
  // HGBZ 1 applies the current ratio, 2 the voltage ratio, 3 both and 0 neither. With both, the
  // products are divided once: 75/10 and 10/5 give 750/50 = 15, where truncating 75/10 first would
  // give 14. A zero divisor gives 0 and is not whole.
  for (auto [h, a, b, c, d, want, whole] : cases) {
    CUserInfoRec u;
    u.Reset();
    u.HGBZ = h, u.DLY[0][0] = a, u.DLY[0][1] = b, u.DLY[1][0] = c, u.DLY[1][1] = d;
    // Starts as the opposite of the expected flag, so the check fails if the call leaves it
    // unwritten.
    bool exact = !whole;
    EXPECT_EQ(u.GetMultiplier(&exact), want) << h << " " << a << "/" << b << " " << c << "/" << d;
    EXPECT_EQ(exact, whole) << h << " " << a << "/" << b << " " << c << "/" << d;
  }
}

TEST(CustomerRecord, ColumnsFollowThePartCount) {
  std::vector<std::string> ints, reals, texts;
  CUserInfoRec::GetColumnNames(ints, reals, texts);
  EXPECT_EQ(ints.size(), 18u);
  // Five parts give five DLPer columns from index 8 and five DJJPer columns from index 13, which
  // makes 18 in all.
  EXPECT_EQ(ints[8] + ints[13] + ints.back(), "DLPer0DJJPer0DJJPer4");
  EXPECT_EQ(reals, (std::vector<std::string>{"LLLevel", "GDF", "DYA", "DLRon"}));
  EXPECT_EQ(texts.size(), 38u);
  EXPECT_EQ(texts[21] + texts[32] + texts[33], "BH000BH121DJCL0");
  // The part count is a shared setting. With 0 parts the ten share columns and the five DJCL
  // columns go: 18 - 10 = 8 and 38 - 5 = 33, checked below as 833.
  DlRecParams().m_nParams[0] = 0;
  CUserInfoRec::GetColumnNames(ints, reals, texts);
  CUserInfoRec u;
  u.Reset();
  // Put back before the checks, since other tests read the same setting; u was sized by Reset
  // while the count was still 0.
  DlRecParams().SetDefaultParams();
  EXPECT_EQ(ints.size() * 100 + texts.size(), 833u);
  EXPECT_TRUE(u.DJCL.empty() && u.DLPer.empty());
  EXPECT_EQ(u.DLY[0][1] * 1000 + u.DLY[1][1], 5100);
  EXPECT_DOUBLE_EQ(u.DYA, 0.22);
}

TEST(CustomerRecord, PowerFactorGroupFromTheNote) {
  CUserInfoRec u;
  u.Reset();
  u.HO = "000001";
  u.LLQH = 1;
  u.GDFNote = "&1:000001,000002,000003,000002;000009";
  std::vector<std::string> group;
  // The customer's own number, the repeated 000002 and the number after the semicolon are left
  // out, so two remain.
  EXPECT_EQ(u.GetPowerFactorGroup(group), 2);
  EXPECT_EQ(group, (std::vector<std::string>{"000002", "000003"}));
  u.LLQH = 2;
  EXPECT_EQ(u.GetPowerFactorGroup(group), 0);
}

TEST_F(RecordsTest, VersionsByMonth) {
  AddCustomer("00000001", "1100101", 0, 6, "202602", "202605", "DJCL0,DLPer0", "'05',100");
  AddCustomer("00000001", "1100101", 1, 1, "202606", "", "DJCL0,DLPer0,GDF", "'06',100,12.5");
  AddCustomer("00000001", "1100101", 2, 0, "");
  AddCustomer("00000002", "1100102", 0, 0, "");
  CUserInfoRec u;
  u.Reset();
  // Version 0 starts in 202602, so no version covers January.
  EXPECT_FALSE(u.LoadForMonth("202601", "00000001"));
  ASSERT_TRUE(u.LoadForMonth("202603", "00000001"));
  EXPECT_EQ(u.BCl * 100 + u.BState, 6);
  // Version 1 has no end month and still holds in December. Version 2 has the higher BCl, but its
  // BState is 0 and it is passed over; for the same reason 00000002, whose one version has BState
  // 0, does not load below.
  ASSERT_TRUE(u.LoadForMonth("202612", "00000001"));
  EXPECT_EQ(u.BCl, 1);
  EXPECT_EQ(u.DJCL[0], "06");
  EXPECT_DOUBLE_EQ(u.GDF, 12.5);
  EXPECT_FALSE(u.LoadForMonth("202612", "00000002"));
  std::vector<CUserInfoRec> list;
  EXPECT_EQ(u.LoadList("Where HO='00000001' Order By BCl", list), 3);
  EXPECT_EQ(list[2].BState, 0);
  std::vector<std::string> customers;
  // Counts customers, not versions: four rows are stored for two customers.
  EXPECT_EQ(CUserInfoRec::GetBookCustomers(false, "11001", customers), 2);
}

TEST(ChargeRecord, MeteredEnergyFromReadings) {
  std::vector<CDnbRec> models(2);
  models[0].KNO = "04", models[0].ZL = 4;
  models[1].KNO = "03", models[1].ZL = 3;
  // model, start, end, multiplier (current ratio x/1), energy, BJDL0
  const std::tuple<const char*, double, double, int, double, int> cases[] = {
      {"", 100.5, 180.25, 40, 79.75, 3190}, {"", 50, 10, 1, 0, 0},        {"04", 9990, 10, 1, 19.99999, 20},
      {"03", 9990, 10, 1, 0, 0},            {"99", 9990, 10, 1, 0, 0}};
  // An end below the start counts as a meter that ran over only if its model is in the list with
  // enough digits. For 04, ZL is 4: 9999.99999 - 9990 + 10 = 19.99999, which BJDL rounds to 20.
  // Three digits cannot hold 9990, and model 99 is not listed, so both give 0. The first case is
  // (180.25 - 100.5) * 40 = 3190.
  for (auto [model, s, e, m, energy, bjdl] : cases) {
    CUserInfoRec u;
    u.Reset();
    u.HGBZ = 1, u.DLY[0][0] = m, u.DLY[0][1] = 1;
    u.BH[0][0][0] = model;
    CDlDfRec r;
    r.DL[0][0][0] = s, r.DL[0][0][1] = e;
    EXPECT_TRUE(r.ComputeMeteredEnergy(u, models));
    EXPECT_NEAR(r.MeterEnergy[0][0], energy, 1e-6) << s << "->" << e;
    EXPECT_EQ(r.BJDL[0], bjdl) << s << "->" << e;
  }
  // A ratio that does not divide evenly is said, and not billed truncated.
  CUserInfoRec u;
  u.Reset();
  u.HGBZ = 1, u.DLY[0][0] = 75, u.DLY[0][1] = 10;
  CDlDfRec r;
  r.DL[0][0][1] = 100;
  // The result is false because 75/10 is not whole, yet BJDL is still filled with the exact ratio:
  // 100 * 7.5 = 750, not 100 * 7 = 700.
  EXPECT_FALSE(r.ComputeMeteredEnergy(u, models));
  EXPECT_EQ(r.BJDL[0], 750);
}

TEST_F(RecordsTest, StoredReadAndCompared) {
  CDlDfRec r = AddCharge("00000001", "1100101", "202603", 123.456, 7);
  r.FPO = "A'1";
  r.DLDF = 12.34, r.LL = 0.9, r.JFDL = 77, r.CCI = 2, r.OPNO[3] = "101";
  // AddCharge has already stored a row for this customer and month; it goes first, so that the row
  // read back is the one written by GetInsertSql, with the quote in FPO.
  Exec("DELETE FROM DLDF");
  Exec(r.GetInsertSql());
  CDlDfRec back;
  back.HO = "00000001", back.MT = "202603";
  ASSERT_TRUE(back.Load());
  EXPECT_TRUE(back.IsEqual(r));
  // The comparison allows for rounding: a difference of 0.0000001 in LL is still equal, while
  // 0.0001 in a reading is not.
  back.LL += 0.0000001;
  EXPECT_TRUE(back.IsEqual(r));
  back.DL[0][0][1] += 0.0001;
  EXPECT_FALSE(back.IsEqual(r));

  // Readings of an unsettled row are saved; a settled row keeps its own.
  back.DL[0][0][1] = 200;
  EXPECT_EQ(back.SaveReadings(), DlSaveResult::Saved);
  // Here OPNO2 is what makes the row settled; OPNO[3] was set from the start and did not stop the
  // save above.
  Exec("UPDATE DLDF Set OPNO2='102'");
  back.DL[0][0][1] = 300;
  EXPECT_EQ(back.SaveReadings(), DlSaveResult::Settled);
  EXPECT_DOUBLE_EQ(GetSqlDouble(&db(), "Select DL001 From DLDF"), 200);

  // Initial readings replaced in one step.
  CDlDfRec init;
  init.HO = "00000001", init.MT = "202603";
  init.DL[0][1][0] = 5.5;
  ASSERT_TRUE(init.SaveInitialReadings());
  // Saving again must replace the month's row, not add a second one, hence the count of 1.
  ASSERT_TRUE(init.SaveInitialReadings());
  EXPECT_EQ(Count("Select Count(*) From BJDL"), 1);
  CDlDfRec got;
  got.HO = "00000001", got.MT = "202603";
  ASSERT_TRUE(got.LoadInitialReadings(nullptr));
  // One stored value is loaded as both start and end reading: 5.5 + 5.5 = 11.
  EXPECT_DOUBLE_EQ(got.DL[0][1][0] + got.DL[0][1][1], 11);
  EXPECT_TRUE(init.DeleteInitialReadings());
  EXPECT_FALSE(got.LoadInitialReadings(nullptr));
}

TEST_F(RecordsTest, JanuarySheetStartsFromThePreviousYear) {
  CVyDatabase& prev = MakePreviousYear();
  AddCustomer("00000001", "1100101", 0, 1, "202601");  // has this month's row
  AddCustomer("00000002", "1100102", 0, 1, "202601");  // last read in December
  AddCustomer("00000003", "1100103", 0, 1, "202601");  // initial readings of January
  AddCustomer("00000004", "1100104", 0, 0, "");        // not audited
  AddCustomer("00000005", "1200101", 0, 1, "202601");  // another book
  AddCharge("00000001", "1100101", "202601", 55);
  AddCharge("00000002", "1100102", "202511", 70, 0, &prev);
  AddCharge("00000002", "1100102", "202512", 80, 3, &prev);
  AddCharge("00000003", "1100103", "202512", 90, 0, &prev);
  Exec("INSERT INTO BJDL(MT,HO,DL00,DL01,DL02,DL10,DL11,DL12) VALUES('202601','00000003',7,0,0,0,0,0)");
  std::vector<CUserInfoRec> users;
  std::vector<CDlDfRec> records;
  std::vector<int> rows;
  ASSERT_EQ(CDlDfRec::LoadBookSheet("202601", "11001", false, users, records, rows), 3);
  // 1 marks a customer whose row for the month is already stored, 0 a record made up from earlier
  // readings. Customers 4 and 5 do not appear at all.
  EXPECT_EQ(rows, (std::vector<int>{1, 0, 0}));
  EXPECT_DOUBLE_EQ(records[0].DL[0][0][1], 55);
  EXPECT_EQ(records[1].MT, "202601");
  // The end reading of December, 80, becomes the start, ahead of November's 70. The end stays 0 on
  // the sheet until it is read.
  EXPECT_DOUBLE_EQ(records[1].DL[0][0][0], 80);
  EXPECT_DOUBLE_EQ(records[1].DL[1][0][0], 3);
  EXPECT_DOUBLE_EQ(records[1].DL[0][0][1], 0);
  EXPECT_DOUBLE_EQ(records[2].DL[0][0][0], 7);  // BJDL of the month over an older record

  // The date of the latest earlier reading.
  std::string date;
  CDlDfRec jan;
  jan.HO = "00000002", jan.MT = "202601";
  // Fails while the customer has no January row; once that is added, the date comes from the
  // December row in the other database.
  EXPECT_FALSE(jan.GetLastReadingDate(date));
  AddCharge("00000002", "1100102", "202601", 90);
  ASSERT_TRUE(jan.GetLastReadingDate(date));
  EXPECT_EQ(date, "20251215");
  // A new record of January starts from the year before.
  CDlDfRec fresh;
  fresh.HO = "00000002", fresh.MT = "202601";
  ASSERT_TRUE(fresh.LoadStartReadings());
  // Unlike the sheet, a new record gets its end filled with the start as well: 80 + 80 = 160.
  EXPECT_DOUBLE_EQ(fresh.DL[0][0][0] + fresh.DL[0][0][1], 160);
}

TEST_F(RecordsTest, SameMonthPrefersTheChargeRecord) {
  CVyDatabase& prev = MakePreviousYear();
  AddCharge("00000001", "1100101", "202512", 40, 0, &prev);
  ASSERT_TRUE(ExecSqlOn(&prev, "INSERT INTO BJDL(MT,HO,DL00,DL01,DL02,DL10,DL11,DL12) "
                               "VALUES('202512','00000001',9,0,0,0,0,0)"));
  CDlDfRec r;
  r.HO = "00000001", r.MT = "202601";
  // Both sources have a row for 202512, and the charge record's 40 wins over the initial reading
  // 9. The record keeps its own month 202601 rather than taking that of the row found.
  ASSERT_TRUE(r.LoadLatestEndReadings(&db(), &prev));
  EXPECT_DOUBLE_EQ(r.DL[0][0][0], 40);
  EXPECT_EQ(r.MT, "202601");
  r.HO = "00000009";
  EXPECT_FALSE(r.LoadLatestEndReadings(&db(), &prev));
}

TEST_F(RecordsTest, ReadingCardOfTwoYears) {
  CVyDatabase& prev = MakePreviousYear();
  AddCharge("00000001", "1100101", "202503", 30, 0, &prev);
  AddCharge("00000001", "1100101", "202511", 110, 0, &prev);
  CDlDfRec card;
  std::vector<CDlDfRec> slots;
  // The second year without a record: its first slot starts where the first ended.
  ASSERT_EQ(card.LoadYearRecords("00000001", slots, &prev, &db()), 24);
  EXPECT_EQ(slots[2].MT + slots[10].MT, "202503202511");
  EXPECT_DOUBLE_EQ(slots[12].DL[0][0][0], 110);
  // The second year's initial readings take their own slot.
  Exec("INSERT INTO BJDL(MT,HO,DL00,DL01,DL02,DL10,DL11,DL12) VALUES('202602','00000001',120,0,0,0,0,0)");
  AddCharge("00000001", "1100101", "202604", 150);
  ASSERT_EQ(card.LoadYearRecords("00000001", slots, &prev, &db()), 24);
  EXPECT_EQ(slots[13].MT, "202602");
  EXPECT_DOUBLE_EQ(slots[13].DL[0][0][0], 120);
  EXPECT_DOUBLE_EQ(slots[13].DL[0][0][1], 0);
  EXPECT_DOUBLE_EQ(slots[15].DL[0][0][1], 150);
  // Once the second year has rows of its own, nothing is carried over into its January slot.
  EXPECT_TRUE(slots[12].MT.empty());
  // A first year file with nothing: slot 0 from the year file before it.
  ASSERT_EQ(card.LoadYearRecords("00000001", slots, &db(), nullptr), 24);
  EXPECT_EQ(slots[1].MT, "202602");
  slots.clear();
  Exec("DELETE FROM BJDL");
  Exec("DELETE FROM DLDF");
  // Only the current year is passed in, so the call itself has to find the year before to get 110.
  // It also sizes the cleared list to 24.
  ASSERT_EQ(card.LoadYearRecords("00000001", slots, &db(), nullptr), 24);
  EXPECT_EQ(slots[0].MT, "202601");
  EXPECT_DOUBLE_EQ(slots[0].DL[0][0][0], 110);
}

TEST_F(RecordsTest, FindRecordsOfTheWindow) {
  AddCustomer("00000001", "1100101", 0, 1, "202601", "", "DFJS,TSBank,ADR,DJCL0", "'0','','O''Neil路','01'");
  AddCustomer("00000002", "1100102", 0, 1, "202601", "", "DFJS,TSBank,DJCL0,DJCL1", "'2','01','01','02'");
  AddCustomer("00000003", "1100103", 0, 1, "202601", "", "DFJS,TSBank", "'2','02'");
  AddCustomer("00000004", "1200101", 0, 1, "202601", "", "DFJS", "'0'");
  for (const char* ho : {"00000001", "00000002", "00000003", "00000004"}) AddCharge(ho, "1100101", "202603", 1);
  // The book is taken from KO of the charge row. All four rows were added under 11001, so without
  // this change customer 4 would be found there too.
  Exec("UPDATE DLDF Set KO='1200101' Where HO='00000004'");
  std::vector<std::string> found;
  std::vector<int> simple;
  const std::pair<const char*, const char*> cases[] = {
      {"11001.0", "00000001;"}, {"11001.2", "00000002;00000003;"}, {"11001.2.01", "00000002;"},
      {"11001.1.01", ""},       {"11001", "00000001;00000002;00000003;"}};
  // The value is the book, then optionally DFJS, then TSBank, parted by points. 11001.2 finds
  // customers 2 and 3, and adding .01 leaves only customer 2.
  for (auto [value, want] : cases) {
    CDlDfRec::FindRecords(11, value, "03", found, simple);
    std::string s;
    for (const auto& h : found) s += h + ";";
    EXPECT_EQ(s, want) << value;
  }
  // By name and address: a quote in the typed value is only text.
  EXPECT_EQ(CDlDfRec::FindRecords(6, "O'Neil", "03", found, simple), 1);
  EXPECT_EQ(simple, (std::vector<int>{1}));
  EXPECT_EQ(CDlDfRec::FindRecords(5, "户'x", "03", found, simple), 0);
  EXPECT_EQ(CDlDfRec::FindRecords(5, "户0000000", "03", found, simple), 4);
  // Customer 2 has a second class in DJCL1 and gets 0; the others get 1, even where no class was
  // given.
  EXPECT_EQ(simple, (std::vector<int>{1, 0, 1, 1}));
  EXPECT_EQ(CDlDfRec::FindRecords(2, "12001", "03", found, simple), 1);
  // The months of one customer.
  AddCharge("00000002", "1100102", "202601", 1);
  // With kind 0, found holds months instead of customer numbers, in ascending order although
  // 202603 was stored first.
  EXPECT_EQ(CDlDfRec::FindRecords(0, "00000002", "", found, simple), 2);
  EXPECT_EQ(found, (std::vector<std::string>{"202601", "202603"}));
  EXPECT_EQ(simple, (std::vector<int>{0, 0}));
  EXPECT_TRUE(Messages().Shown().empty());
}

TEST_F(RecordsTest, PartsWithPricesAndClassNames) {
  for (const char* sql : {"INSERT INTO DirSheet(Cl,T,OPNO) VALUES('2','202601','101')",
                          "INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','20','2','0,500,12,13')",
                          "INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','12','0','0.6')",
                          "INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','13','1','0,100,0.5,0.7')",
                          "INSERT INTO ElPriceCl(KNO,NA) VALUES('12','居民')",
                          "INSERT INTO DLDFPer(HO,MT,DJCL,DL,DF,BC1) VALUES('00000001','202603','12',500,300,12.5)",
                          "INSERT INTO DLDFPer(HO,MT,DJCL,DL,DF) VALUES('00000001','202603','13',300,190)"})
    Exec(sql);
  CUserInfoRec u;
  u.Reset();
  u.DJCL[0] = "20", u.DLPer[0] = 100, u.DJJPer[0] = 100;
  CDlDfRec r;
  r.HO = "00000001", r.MT = "202603", r.JFDL = 800;
  std::vector<CDlDfPerRec> parts(5);
  r.LoadParts(u, parts);
  // Class 13 has no row in ElPriceCl, so its code stands in for the name.
  EXPECT_EQ(parts[0].DJCL + parts[0].ClassName + parts[1].DJCL + parts[1].ClassName, "12居民1313");
  EXPECT_EQ(parts[0].DL * 1000 + parts[1].DL, 500300);
  EXPECT_DOUBLE_EQ(parts[0].BC1, 12.5);
  EXPECT_DOUBLE_EQ(parts[0].Price, 0.6);
  // 300 units in class 13 are 100 at 0.5 and 200 at 0.7, or 190 / 300, which matches the stored
  // DF.
  EXPECT_NEAR(parts[1].Price, (100 * 0.5 + 200 * 0.7) / 300, 1e-9);
  EXPECT_EQ(u.DLPer[0] + u.DLPer[1], 100);
  EXPECT_TRUE(parts[2].DJCL.empty());
}

TEST_F(RecordsTest, UpgradeSpreadsAmountsOverTheParts) {
  CDlDfRec r;
  r.HO = "00000001", r.MT = "202603", r.KO = "1100101";
  r.DLDF = 30, r.BC1 = 10, r.JBDF = 6, r.YE = 4.5, r.JFDL = 300, r.FeDL[0] = 8, r.CuDL[0] = 2, r.CCI = 1;
  r.T[2] = "20260310";
  Exec(r.GetInsertSql());
  for (const char* c : {"01", "02", "03"})
    Exec(std::string("INSERT INTO DLDFPer(HO,KO,MT,DJCL,DL,DF) VALUES('00000001','1100101','202603','") + c +
         "',100,10)");
  ASSERT_TRUE(UpgradeDlDfParts(&db(), "202603", "00000001"));
  // The reader takes one integer, five doubles and one text in column order; the literal 0 in the
  // statement fills the fifth double.
  CVyDbRd rd(1, 5, 1, &db());
  ASSERT_TRUE(rd.OpenSql("Select BhDL,BC1,JBDF,YE,BhDF,0,T2 From DLDFPer Order By DJCL"));
  std::string s;
  for (; !rd.IsEOF(); rd.MoveNext())
    s += vy::Format("%d/%.2f/%.2f/%.2f/%.2f/%s;", rd.m_nValues[0], rd.m_dValues[0], rd.m_dValues[1], rd.m_dValues[2],
                    rd.m_dValues[3], rd.m_sValues[0].c_str());
  rd.Close();
  // What does not divide evenly goes to the first part, so the sums hold: BhDL 8 + 2 = 10 as 4, 3,
  // 3 and BC1 10 as 3.34, 3.33, 3.33. YE is not divided. BhDF is BhDL at the average price 30 /
  // 300 = 0.1, which gives 1.00 for the record.
  EXPECT_EQ(s, "4/3.34/2.00/4.50/0.40/20260310;3/3.33/2.00/0.00/0.30/20260310;3/3.33/2.00/0.00/0.30/20260310;");
  EXPECT_DOUBLE_EQ(GetSqlDouble(&db(), "Select BhDF From DLDF"), 1.0);

  // No energy charge: everything on the first part.
  Exec("UPDATE DLDF Set DLDF=0,JFDL=0");
  ASSERT_TRUE(UpgradeDlDfParts(&db(), "202603", "00000001"));
  EXPECT_DOUBLE_EQ(GetSqlDouble(&db(), "Select BC1 From DLDFPer Where DJCL='01'"), 10);
  EXPECT_EQ(Count("Select BhDL From DLDFPer Where DJCL='01'"), 10);
  // The sum shows that the 3.33 left on the other parts by the first run was cleared, not added
  // to.
  EXPECT_DOUBLE_EQ(GetSqlDouble(&db(), "Select Sum(BC1) From DLDFPer"), 10);
  EXPECT_DOUBLE_EQ(GetSqlDouble(&db(), "Select BhDF From DLDF"), 0);
}

// The rewrite of a record names the columns whose values differ from the
// stored ones, in the order and with the texts of the full rewrite: a
// record differing in every column gives the full rewrite, one differing in
// none rewrites its day only, and a zero's sign is a difference.
TEST(ChangedRewrite, SameColumnsAndTextsAsTheFullRewrite) {
  // Values depend on k and on their position, so records filled with 1 and 2 differ in every
  // column; CCI does so because 1 and 2 differ modulo 4.
  auto fill = [](CDlDfRec& r, int k) {
    const std::string t = std::to_string(k);
    r.HO = "H" + t, r.KO = "K" + t, r.JO = "J" + t, r.WO = "W" + t, r.UO = "U" + t, r.MT = "M" + t;
    r.FPO = "F'" + t, r.ZNO = "Z" + t, r.CCI = k % 4;
    for (int i = 0; i < 5; ++i) r.OPNO[i] = "o" + std::to_string(k * 10 + i);
    for (int i = 0; i < 4; ++i) r.T[i] = "t" + std::to_string(k * 10 + i);
    int n = k * 100;
    for (int* a : {r.TZDL, r.FeDL, r.CuDL, r.ZBDL, r.BJDL}) a[0] = ++n, a[1] = -++n;
    r.XSDL = ++n, r.JFDL = ++n, r.DJDL = ++n;
    double d = k + 0.25;
    for (double* x : {&r.LL, &r.JBDF, &r.DLDF, &r.LLDF, &r.DJDF, &r.DYDL, &r.QTDF, &r.YE, &r.BC1, &r.BC2, &r.FL, &r.ZN,
                      &r.SZN, &r.BhDF})
      *x = -(d += 1.125);
    for (auto& m : r.DL)
      for (auto& p : m)
        for (double& x : p) x = (d += 10.0625);
  };
  CDlDfRec now, stored;
  fill(now, 1), fill(stored, 2);
  const std::string where = "HO='H1' And MT+''='M1'";
  EXPECT_EQ(now.GetChangedUpdateSql(stored, where), now.GetUpdateSql(where));
  // T1 is written only to keep the statement valid when nothing differs; the last check, with real
  // differences, has no T1.
  EXPECT_EQ(now.GetChangedUpdateSql(now, where), "Update DLDF Set T1='t11' Where " + where);
  CDlDfRec zero = now;
  // Plain == treats 0.0 and -0.0 as equal, so the comparison must not rest on it. The expected
  // columns follow the order of the full rewrite, not the order of these assignments.
  zero.QTDF = 0.0, now.QTDF = -0.0, zero.DJDL = now.DJDL + 1, zero.OPNO[2] = "x";
  EXPECT_EQ(now.GetChangedUpdateSql(zero, where), "Update DLDF Set OPNO2='o12',DJDL=" + std::to_string(now.DJDL) +
                                                       ",QTDF=-0.00 Where " + where);
}

}  // namespace
