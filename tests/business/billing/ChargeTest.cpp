// One customer-month: the worked example to the cent, the edge cases of the
// energy, loss, tariff and power-factor steps, and the save rules.
#include <charconv>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>

#include <regex>

#include "business/billing/StoredRow.h"
#include "common/StrUtil.h"
#include "platform/sqlserver/Engine.h"

#include "tests/business/billing/BillingFixture.h"

namespace {

class ChargeTest : public BillingTest {};

// The rewrite of a stored row keeps to the customer index where the
// statistics rate the month index better (one customer with many months),
// and the engine runs it without a function call: a call makes the embedded
// engine keep a statement journal for each rewrite.
TEST_F(ChargeTest, StoredRowRewriteOnTheCustomerIndexWithoutACall) {
  if (vy::test::OnServer()) GTEST_SKIP() << "the statement journal is the embedded engine's";
  db().BeginTrans();
  for (int m = 0; m < 60; ++m)
    Exec(vy::Format("INSERT INTO DLDF(HO,KO,MT,OPNO2) VALUES('00000001','%s','%04d%02d','')", kBook, 2021 + m / 12,
                m % 12 + 1));
  Exec(vy::Format("INSERT INTO DLDF(HO,KO,MT,OPNO2) VALUES('00000002','%s','202603','')", kBook));
  db().CommitTrans();
  db().RefreshStatistics();
  const std::string where = StoredRowWhere("00000001", kMonth);
  for (const std::string& sql : {"Update DLDF Set LL=1.5,OPNO1='101' Where " + where,
                                 "Update DLDF Set LL=1.5 Where " + where + " And 0=(Select Count(*) From DLDF Where " +
                                     where + " And OPNO2<>'')",
                                 "Delete From DLDF Where " + where}) {
    const std::string plan = db().engine()->Explain(sql);
    // The count of the subquery is an aggregate, not a call.
    const std::string text = std::regex_replace(plan.substr(0, plan.find('\n')), std::regex("count\\(\\*\\)"), "");
    EXPECT_NE(plan.find("DLDF$DLDF1 (HO=?)"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("DLDF$DLDF6"), std::string::npos) << plan;
    EXPECT_FALSE(std::regex_search(text, std::regex("[A-Za-z_]\\("))) << text;
  }
  // The same row as before: blanks after the month do not count.
  Exec("UPDATE DLDF SET MT='202603 ' WHERE HO='00000002'");
  EXPECT_TRUE(db().ExecSQL("Update DLDF Set LL=2 Where " + StoredRowWhere("00000002", kMonth)));
  EXPECT_EQ(db().GetRowCount(), 1);
}

// The short way of rounding amounts gives RoundTo's doubles bit for bit:
// halves that are and are not stored exactly, both signs, products of
// energies and prices, and values past the short way's range.
TEST(RoundAmount, SameAsRoundTo) {
  std::vector<double> values = {0.0, -0.0, 0.005, -0.005, 0.015, 2.675, -2.675, 1.005, 0.125, -0.125, 1e-12,
                                -1e-12, 0.0049999999, 999999.995, 1e6 + 0.005, 1e9 + 0.125, 123.4549999999};
  std::mt19937_64 g(26);
  for (int i = 0; i < 100000; ++i) {
    const double energy = static_cast<double>(g() % 200000) - 20000, cents = static_cast<double>(g() % 100000);
    values.push_back(energy * cents / 10000);  // price of four decimals
    values.push_back(energy * 0.52 * (static_cast<double>(g() % 2000) - 1000) * 0.0001);
    values.push_back(std::ldexp(static_cast<double>(g() >> 20), -static_cast<int>(g() % 40)));
  }
  int differ = 0;
  for (double v : values) {
    const double a = RoundAmount(v, 2), b = RoundTo(v, 2);
    if (std::memcmp(&a, &b, sizeof a) != 0 && ++differ < 5) ADD_FAILURE() << std::setprecision(17) << v;
  }
  EXPECT_EQ(differ, 0);
}

// The literals of a record's numbers are printf's fixed texts, and the
// check that one reads back agrees with reading it: values on and off
// their decimals, halves, both zeros, both signs, the edge of the short way
// and beyond it.
TEST(FixedText, SameAsTheLibrarysTexts) {
  std::vector<double> values = {0.0, -0.0, 0.125, -0.125, 0.375, 2.5, -2.5, 0.005, 0.015, 0.1, 0.7, 1e-300, -1e-300,
                                123456789.125, 2251799813685247.0, 2251799813685248.0, 4503599627370497.0, 1e15, -1e15,
                                std::nextafter(0.1, 1.0), std::nextafter(12.35, 0.0), 1e22, 1e300};
  std::mt19937_64 g(57);
  for (int i = 0; i < 100000; ++i) {
    const long long cents = static_cast<long long>(g() % 2000000000000ULL) - 1000000000000LL;
    values.push_back(static_cast<double>(cents) / 100);
    values.push_back(static_cast<double>(cents) / 1000);
    values.push_back(static_cast<double>(cents % 100000000) / 1e6);
    values.push_back(std::ldexp(static_cast<double>(g() >> 11), -static_cast<int>(g() % 60)));
    const double near = static_cast<double>(cents) / 100;
    values.push_back(std::nextafter(near, g() & 1 ? 1e300 : -1e300));
  }
  int differ = 0;
  for (double v : values)
    for (int decimals : {0, 2, 3, 6}) {
      char buf[400];
      const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
      const std::string want(buf, r.ptr);
      std::string got;
      DlAppendFixed(got, v, decimals);
      double back = 0;
      const auto b = std::from_chars(want.data(), want.data() + want.size(), back);
      const bool readsBack = b.ec == std::errc() && back == v;
      if ((got != want || DlFixedReadsBack(v, decimals) != readsBack) && ++differ < 5)
        ADD_FAILURE() << std::setprecision(17) << v << " " << decimals << ": " << got << " / " << want;
    }
  EXPECT_EQ(differ, 0);
}

TEST_F(ChargeTest, WorkedExampleToTheCent) {
  MakeSheets();
  Customer("00000001",
           "HGBZ='1',DLY00=75,DLY01=5,DNFS='1',CCI='0',ZB=200,DLRon=50,GDF=3,LLQH='1',LLLevel=0.90,BNUM1=1,"
           "DJCL0='01',DLPer0=50,DJJPer0=100,DJCL1='02',DLPer1=50,DJJPer1=0");
  Readings("00000001", 2000, 2101, 500, 550);
  EXPECT_EQ(Compute("00000001"), DlComputeResult::Saved);
  EXPECT_TRUE(Messages().Shown().empty());
  const CDlDfRec r = Record("00000001");
  EXPECT_EQ(r.BJDL[0], 1515);
  EXPECT_EQ(r.BJDL[1], 750);
  EXPECT_EQ(r.FeDL[0], 100);
  EXPECT_EQ(r.FeDL[1], 300);
  EXPECT_EQ(r.CuDL[0], 30);
  EXPECT_EQ(r.CuDL[1], 45);
  EXPECT_EQ(r.JFDL, 1645);
  EXPECT_EQ(r.DJDL, 822);
  EXPECT_DOUBLE_EQ(r.DLDF, 821.24);
  EXPECT_DOUBLE_EQ(r.DJDF, 16.44);
  EXPECT_DOUBLE_EQ(r.JBDF, 500.00);
  EXPECT_DOUBLE_EQ(r.QTDF, 3.00);
  EXPECT_DOUBLE_EQ(r.LL, 2.5);  // pf 0.83 takes the 0.80 row
  EXPECT_DOUBLE_EQ(r.LLDF, 33.03);
  EXPECT_NEAR(r.GetChargeTotal(), 1373.71, 1e-9);
  EXPECT_EQ(r.OPNO[1], "101");
  EXPECT_EQ(r.T[1], "31");  // not today's month: the month's last day
  EXPECT_EQ(Rows("DLDFPer", "DJCL,DL,DJDL,DF,DJDF,JBDF,LLDF,QTDF"),
            "01|822|822|427.44|16.44|260.24|17.19|1.56|\n"
            "02|823|0|393.80|0.00|239.76|15.84|1.44|\n");

  // The late fee of that total, computed on the 25th of April 2005 with
  // ten days' grace and settled on 15 May.
  CDlDfRec f = r;
  f.MT = "200504", f.T[1] = "25", f.T[2] = "20050515";
  DlRecParams().m_nParams[17] = 10;
  double in = 0, cross = 0;
  GetLateFeeRates("01", in, cross);
  f.ComputeLateFee(in, cross);
  EXPECT_EQ(f.T[3], "20050505");
  EXPECT_DOUBLE_EQ(f.FL, 1);
  EXPECT_DOUBLE_EQ(f.SZN, 13.74);
}

TEST_F(ChargeTest, EmptyNumberColumnsComputeAsZero) {
  // An imported version may leave its number columns NULL: the record is
  // computed as with zeros, never with the record set's placeholder.
  MakeSheets();
  const char* const kCommon = "HGBZ='0',DLY00=75,DLY01=5,DNFS='1',CCI='0',LLQH='1',LLLevel=0.90,DJCL0='01',DJJPer0=0,";
  Customer("00000001", std::string(kCommon) + "DLPer0=100,ZB=0,DLRon=0,GDF=0,DYA=0");
  Customer("00000002", std::string(kCommon) + "DLPer0=100,ZB=NULL,DLRon=NULL,GDF=NULL,DYA=NULL");
  for (const char* ho : {"00000001", "00000002"}) {
    Readings(ho, 2000, 2101, 500, 550);
    EXPECT_EQ(Compute(ho), DlComputeResult::Saved) << ho;
  }
  const CDlDfRec zero = Record("00000001"), empty = Record("00000002");
  EXPECT_GT(zero.GetChargeTotal(), 0);
  EXPECT_DOUBLE_EQ(empty.GetChargeTotal(), zero.GetChargeTotal());
  EXPECT_DOUBLE_EQ(empty.QTDF, 0);
  EXPECT_EQ(empty.JFDL, zero.JFDL);
}

TEST_F(ChargeTest, LossLookupsAndTags) {
  const std::vector<CBh1Rec> rating = [] {
    std::vector<CBh1Rec> v(2);
    v[0].RL = 50, v[0].FeDl0 = 100, v[0].FeDl1 = 300, v[0].CuDl0 = 2, v[0].CuDl1 = 6;
    v[1].RL = 100, v[1].FeDl0 = 150, v[1].FeDl1 = 400, v[1].CuDl0 = 1, v[1].CuDl1 = 5;
    return v;
  }();
  std::vector<CBh2Rec> energy(2);
  energy[0].RL = 1000, energy[0].CuDl0 = 1, energy[0].CuDl1 = 2;
  energy[1].RL = 5000, energy[1].CuDl0 = 3, energy[1].CuDl1 = 4;
  struct Case {
    const char* what;
    double dlron;
    int zb, dnfs, cci, llqh;
    const char* note;
    int fe0, cu0, fe1, cu1;
  } cases[] = {
      {"key equal to an RL takes that row", 50, 0, 1, 0, 1, "", 100, 20, 300, 60},
      {"key between rows takes the next", 60, 0, 1, 0, 0, "", 150, 10, 0, 0},
      {"key above every RL takes the last", 500, 0, 1, 0, 1, "", 150, 10, 400, 50},
      {"high-side metering has no loss", 50, 0, 2, 0, 1, "", 0, 0, 0, 0},
      {"a sub-meter has no loss", 50, 0, 1, 1, 1, "", 0, 0, 0, 0},
      {"&2:bh charges a sub-meter", 50, 0, 2, 1, 1, "&2:bh", 100, 20, 300, 60},
      {"&2:Fe wins over &2:Cu", 50, 0, 1, 0, 1, "&2:Cu&2:Fe", 100, 0, 300, 0},
      {"&2:Cu alone: copper only", 50, 0, 1, 0, 1, "&2:Cu", 0, 20, 0, 60},
      {"no transformers: by consumption", 0, 0, 1, 0, 1, "", 0, 10, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUserInfoRec u;
    u.Reset();
    u.DLRon = c.dlron, u.ZB = c.zb, u.DNFS = c.dnfs, u.CCI = c.cci, u.LLQH = c.llqh, u.GDFNote = c.note;
    CDlDfRec r;
    r.BJDL[0] = 1000, r.BJDL[1] = 1000;
    r.ComputeTransformerLoss(u, rating, {}, energy);
    EXPECT_EQ(r.FeDL[0], c.fe0);
    EXPECT_EQ(r.CuDL[0], c.cu0);
    EXPECT_EQ(r.FeDL[1], c.fe1);
    EXPECT_EQ(r.CuDL[1], c.cu1);
  }
  // Consumption below the first band takes the first row, in the table.
  CUserInfoRec u;
  u.Reset();
  CDlDfRec r;
  r.BJDL[0] = 400;
  r.ComputeTransformerLoss(u, rating, {}, energy);
  EXPECT_EQ(r.CuDL[0], 4);

  // The no-load table under parameter 21 = 2: a capacity below the first
  // row takes the first row; reaching the threshold charges nothing.
  DlRecParams().m_nParams[21] = 2;
  std::vector<CBh1Rec> noLoad(2);
  noLoad[0].RL = 100, noLoad[0].FeDl0 = 1000, noLoad[0].FeDl1 = 77;
  noLoad[1].RL = 400, noLoad[1].FeDl0 = 4000, noLoad[1].FeDl1 = 99;
  u.ZB = 50, u.GDFNote = "&0:0.5";
  EXPECT_EQ(r.GetNoLoadLoss(u, noLoad, 499), 77);
  EXPECT_EQ(r.GetNoLoadLoss(u, noLoad, 500), 0);
  u.ZB = 1000;
  EXPECT_EQ(r.GetNoLoadLoss(u, noLoad, 100), 99);
  r.BJDL[0] = 100;
  r.ComputeTransformerLoss(u, rating, noLoad, energy);
  EXPECT_EQ(r.FeDL[0], 99);
  EXPECT_EQ(r.CuDL[0], 0);
}

TEST_F(ChargeTest, MeterLossTopsUpTheBilledEnergy) {
  std::vector<CDnbDlRec> losses(2);
  losses[0].KNO = "D1", losses[0].DL = 5;
  losses[1].KNO = "D1", losses[1].DL = 8;  // the last row of a model counts
  CUserInfoRec u;
  u.Reset();
  u.BH[0][0][0] = "D1", u.BH[0][1][0] = "XX";  // no row: no loss
  CDlDfRec r;
  r.BJDL[0] = 3;
  r.ComputeBilledEnergy(0);
  r.ApplyMeterLoss(u, losses);
  EXPECT_EQ(r.CuDL[0], 5);
  EXPECT_EQ(r.JFDL, 8);
  r.BJDL[0] = 20, r.CuDL[0] = 0;
  r.ComputeBilledEnergy(0);
  r.ApplyMeterLoss(u, losses);
  EXPECT_EQ(r.CuDL[0], 0);
  EXPECT_EQ(r.JFDL, 20);
}

TEST_F(ChargeTest, TariffSplitRemaindersAndRuralFees) {
  MakeSheets();
  CDlChargeTables t;
  CDlDfRec::LoadChargeTables(kMonth, t);
  CUserInfoRec u;
  u.Reset();
  u.HO = "00000099";  // no stored version: the record passed in is used
  u.DJCL = {"01", "02", "", "03", "01"};
  u.DLPer = {50, 50, 30, 0, 0};
  u.DJJPer = {100, 100, 100, 100, 100};
  CDlDfRec r;
  r.HO = u.HO, r.MT = kMonth;
  r.JFDL = 101, r.BJDL[0] = 101;
  std::vector<CDlDfPerRec> parts;
  r.SplitByTariffClass(u, t.prices, parts);
  ASSERT_EQ(parts.size(), 2u);  // empty class and 0 % give no part
  EXPECT_EQ(parts[0].DL, 50);
  EXPECT_EQ(parts[1].DL, 51);
  EXPECT_EQ(parts[0].DJDL + parts[1].DJDL, 101);
  EXPECT_DOUBLE_EQ(parts[0].DF, 26.00);
  EXPECT_DOUBLE_EQ(parts[1].DF, 20.40);

  // Differential rural billing: the fee never lets the price fall below
  // the base price; an unlisted class keeps its whole price.
  DlRecParams().m_sParams[0] = "01:0.50;02:0.30";
  DlRecParams().m_dParams[2] = 0.15;
  int found = 0;
  EXPECT_NEAR(GetMaintenanceFeePerKwh("01", 0.52, found), 0.02, 1e-9);
  EXPECT_EQ(found, 1);
  EXPECT_NEAR(GetMaintenanceFeePerKwh("01", 0.45, found), -0.05, 1e-9);
  EXPECT_NEAR(GetMaintenanceFeePerKwh("02", 0.52, found), 0.15, 1e-9);
  EXPECT_NEAR(GetPriceLessMaintenance("02", 0.52, found), 0.37, 1e-9);
  EXPECT_EQ(GetMaintenanceFeePerKwh("05", 0.52, found), 0);
  EXPECT_EQ(found, 0);
  u.DNFS = 4;
  r.SplitByTariffClass(u, t.prices, parts);
  EXPECT_DOUBLE_EQ(parts[0].DYDL, 1.00);  // 50 x 0.02
  EXPECT_DOUBLE_EQ(parts[0].DF, 25.00);
  u.DNFS = 3;
  r.SplitByTariffClass(u, t.prices, parts);
  EXPECT_DOUBLE_EQ(parts[0].DYDL, 7.50);  // 50 x parameter 102
  EXPECT_DOUBLE_EQ(parts[0].DF, 26.00);

  // No tariff sheet: every price 0.
  Exec("DELETE FROM DirSheet WHERE Cl='2'");
  CDlDfRec::LoadChargeTables(kMonth, t);
  u.DNFS = 1;
  r.SplitByTariffClass(u, t.prices, parts);
  EXPECT_EQ(r.DLDF, 0);

  // The basic charge: not for time-of-use, sub-meters, check meters, or
  // below parameter 14.
  struct {
    int dnfs, cci, zb;
    double jbdf;
  } basic[] = {{1, 0, 200, 500}, {5, 0, 200, 0}, {1, 1, 200, 0}, {1, 4, 200, 0}, {1, 2, 199, 0}, {1, 3, 400, 1000}};
  for (const auto& c : basic) {
    u.DNFS = c.dnfs, u.CCI = c.cci, u.ZB = c.zb;
    r.ComputeBasicCharge(u);
    EXPECT_DOUBLE_EQ(r.JBDF, c.jbdf) << c.dnfs << c.cci << c.zb;
  }
}

TEST_F(ChargeTest, PowerFactorModes) {
  MakeSheets();
  CDlChargeTables t;
  CDlDfRec::LoadChargeTables(kMonth, t);
  CUserInfoRec u;
  u.Reset();
  CDlDfRec r;
  r.HO = "00000001", r.KO = kBook, r.MT = kMonth;
  r.DLDF = 1000, r.JBDF = 200, r.QTDF = 50, r.LLDF = 999;  // LLDF and QTDF never in the base
  struct {
    const char* what;
    int p, q;
    double ll;
  } mode1[] = {
      {"pf equal to a row's LLi takes it", 85, 53, 1},    // 0.8487 -> 0.85
      {"pf below the first row takes it", 60, 80, 2.5},   // 0.60
      {"negative percentage gives a rebate", 95, 20, -0.5},
  };
  u.LLQH = 1, u.LLLevel = 0.9;
  for (const auto& c : mode1) {
    SCOPED_TRACE(c.what);
    r.BJDL[0] = c.p, r.BJDL[1] = c.q;
    r.ComputePowerFactorCharge(u, &t);
    EXPECT_DOUBLE_EQ(r.LL, c.ll);
    EXPECT_DOUBLE_EQ(r.LLDF, RoundTo(c.ll * 1200 * 0.01, 2));
  }
  // Both energies 0: no message, no charge; one of them: the message.
  r.BJDL[0] = r.BJDL[1] = 0;
  r.ComputePowerFactorCharge(u, &t);
  EXPECT_EQ(r.LLDF, 0);
  EXPECT_TRUE(Messages().Shown().empty());
  r.BJDL[0] = 10;
  Messages().Push(Ans::Ok);
  r.ComputePowerFactorCharge(u, &t);
  EXPECT_EQ(r.LLDF, 0);
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"    户号为：00000001、卡本号为：1100101的用户的无功表\n"
                                                         "起数与止数异常，不能计算力率电费！"});
  Messages().Clear();
  // Fixed rate and fixed price.
  u.LLQH = 2, u.LLLevel = 3;
  r.ComputePowerFactorCharge(u);
  EXPECT_DOUBLE_EQ(r.LLDF, 36);
  u.LLQH = 4, u.LLLevel = 10;
  r.BJDL[0] = 55;
  r.ComputePowerFactorCharge(u);
  EXPECT_DOUBLE_EQ(r.LLDF, 5.5);
  // The main meter's factor: "A-B" takes A.
  u.LLQH = 3, u.MBO = "00000002-00000003";
  Messages().Push(Ans::Ok);
  r.ComputePowerFactorCharge(u);
  EXPECT_EQ(Messages().Texts(),
            std::vector<std::string>{"总表“00000001”的总表“00000002”不存在，无法为其计算力率电费！"});
  CDlDfRec main = AddCharge("00000002", kBook, kMonth, 0);
  Exec("UPDATE DLDF SET LL=1.5 WHERE HO='00000002'");
  r.ComputePowerFactorCharge(u);
  EXPECT_DOUBLE_EQ(r.LL, 1.5);
  EXPECT_DOUBLE_EQ(r.LLDF, 18);
}

TEST_F(ChargeTest, SaveRulesAndRefusals) {
  MakeSheets();
  // Equal readings and no fee: the row is gone after the computation.
  Customer("00000001", "");
  Readings("00000001", 100, 100);
  EXPECT_EQ(Compute("00000001"), DlComputeResult::Skipped);
  EXPECT_EQ(Count("Select Count(*) From DLDF Where HO='00000001'"), 0);
  // Power cut without energy: every charge 0, even the fixed fee.
  Customer("00000002", "BState='8',GDF=12,ZB=300");
  Readings("00000002", 100, 100);
  Compute("00000002");
  EXPECT_EQ(Count("Select Count(*) From DLDF Where HO='00000002'"), 0);
  // A check meter keeps everything but its metered energy.
  Customer("00000003", "CCI='4',GDF=12");
  Readings("00000003", 100, 150);
  Exec("UPDATE DLDF SET QTDF=7 WHERE HO='00000003'");
  EXPECT_EQ(Compute("00000003"), DlComputeResult::Saved);
  EXPECT_EQ(Record("00000003").BJDL[0], 50);
  EXPECT_EQ(Record("00000003").QTDF, 7);
  EXPECT_EQ(Count("Select Count(*) From DLDFPer Where HO='00000003'"), 0);
  // No to the question writes nothing.
  Customer("00000004", "");
  Readings("00000004", 100, 150);
  const std::string before = State();
  Messages().Push(Ans::No);
  EXPECT_EQ(Compute("00000004", true), DlComputeResult::Skipped);
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"“00000004”用户 202603 月份的电费计算完毕，要保存吗？"});
  EXPECT_EQ(State(), before);
  Messages().Clear();
  // A settled record is refused.
  Exec("UPDATE DLDF SET OPNO2='101' WHERE HO='00000004'");
  const std::string settled = State();
  Messages().Push(Ans::Ok);
  EXPECT_EQ(Compute("00000004"), DlComputeResult::Skipped);
  EXPECT_EQ(Messages().Texts(), std::vector<std::string>{"户号为“00000004”的用户 202603 月份的电费已结算！"});
  EXPECT_EQ(State(), settled);
  Messages().Clear();
  // A multiplier that does not divide evenly is not billed.
  Customer("00000005", "HGBZ='1',DLY00=75,DLY01=10");
  Readings("00000005", 100, 150);
  const std::string kept = State();
  Messages().Push(Ans::Ok);
  EXPECT_EQ(Compute("00000005"), DlComputeResult::Skipped);
  EXPECT_EQ(Messages().Texts(),
            std::vector<std::string>{"户号为“00000005”的用户的互感器变比不是整数倍率，不能计算电费！"});
  EXPECT_EQ(State(), kept);
  EXPECT_FALSE(db().InTransaction());
}

TEST_F(ChargeTest, SpreadWithoutEnergyChargeUsesTheShares) {
  MakeSheets();
  // Parts of a class the sheet prices at 0: the basic charge by DLPer.
  Exec("INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','09','0','0')");
  Exec("INSERT INTO ElPriceCl(KNO,NA) VALUES('09','免费')");
  Customer("00000001", "ZB=201");
  Exec("UPDATE UserInfo SET DJCL0='09',DLPer0=33,DJCL1='02',DLPer1=67 WHERE HO='00000001'");
  Exec("UPDATE ElPrice SET PRI='0' WHERE KNO='02'");
  Exec("UPDATE ElPrice SET CL='0' WHERE KNO='02'");
  Readings("00000001", 0, 10);
  EXPECT_EQ(Compute("00000001"), DlComputeResult::Saved);
  // 502.50 by 33 % and 67 %: 165.83 and 336.68, the rounding remainder
  // of 0.01 going to the first.
  EXPECT_EQ(Rows("DLDFPer", "DJCL,DL,JBDF"), "02|7|336.68|\n09|3|165.82|\n");
}

TEST_F(ChargeTest, LateFeeRatesAndDates) {
  struct {
    const char* param;
    const char* cls;
    double in, cross;
  } rates[] = {
      {"1;2:01;02,2;3", "01", 1, 2}, {"1;2:01;02,2;3", "02", 1, 2}, {"1;2:01;02,2;3", "05", 2, 3},
      {"2;3,1;2:01", "01", 0, 0},  // a group without classes that is not last
      {"1:01,2;3", "01", 0, 0},    // rates that are not two fields
      {"1;2:011", "01", 0, 0},
  };
  for (const auto& c : rates) {
    DlRecParams().m_sParams[4] = c.param;
    double in = -1, cross = -1;
    GetLateFeeRates(c.cls, in, cross);
    EXPECT_EQ(in, c.in) << c.param << " " << c.cls;
    EXPECT_EQ(cross, c.cross) << c.param << " " << c.cls;
  }
  DlRecParams().m_nParams[17] = 10;
  struct {
    const char* mt;
    const char* t1;
    const char* t2;
    const char* t3;
    double fl, szn;
  } dates[] = {
      {"202604", "25", "20260505", "20260505", 0, 0},   // on the start day: none
      {"202604", "25", "20260506", "20260505", 1, 1},   // one day later: one day
      {"202612", "25", "20270110", "20270104", 1, 6},   // moved into next year
      {"202612", "15", "20270105", "20261225", 2, 22},  // paid next year: cross-year rate
      {"202604", "", "20260420", "20260410", 1, 10},    // no computation day
      {"202604", "25", "", "20260505", 0, 0},           // not settled
  };
  DlRecParams().m_sParams[4] = "1;2:01;02,2;3";
  for (const auto& c : dates) {
    CDlDfRec r;
    r.MT = c.mt, r.T[1] = c.t1, r.T[2] = c.t2;
    r.DLDF = 1000;
    r.ComputeLateFee(1, 2);
    EXPECT_EQ(r.T[3], c.t3) << c.mt << c.t1;
    EXPECT_EQ(r.FL, c.fl) << c.mt << c.t1;
    EXPECT_DOUBLE_EQ(r.SZN, c.szn) << c.mt << c.t1;
  }
}

}  // namespace
