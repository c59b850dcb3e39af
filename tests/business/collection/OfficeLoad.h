// An office at work on one year file: counters settling their own
// settlement numbers, reading desks entering the month's readings and
// computing their books, statistics desks reading the collection reports,
// each a workstation process of its own. Shared by the load test and its
// benchmark; no test framework in here.
#pragma once
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "business/billing/CBBookRec.h"
#include "business/billing/ChargeTables.h"
#include "business/collection/Settlement.h"
#include "business/collection/YsBook.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlParams.h"
#include "business/model/DlRecBase.h"
#include "business/model/UserInfoRec.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "platform/sqlserver/Connection.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"

namespace office {

constexpr const char* kYear = "dld00012026";
constexpr const char* kMonth = "202603";
constexpr int kPerBook = 20;  // customers of a reading desk's book

struct Plan {
  int stations = 16;
  int numbers = 300;  // settlement numbers of each counter
  int books = 6;      // books of each reading desk
  std::string year = kYear;
  enum Role { Counter, Desk, Statistics };
  // Half the stations are counters, a quarter reading desks, the rest read
  // the reports; one station is a counter.
  int Counters() const { return std::max(1, stations / 2); }
  int Desks() const { return stations / 4; }
  Role RoleOf(int s) const { return s < Counters() ? Counter : s < Counters() + Desks() ? Desk : Statistics; }
  // Stations count from 0; operators from 201.
  static std::string Operator(int s) { return vy::Format("%d", 201 + s); }
  static std::string Number(int s, int i) { return vy::Format("J%02d%05d", s, i); }
  static std::string Book(int s, int b) { return vy::Format("12%02d%03d", s, b); }
};

inline double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

inline void SetParams() {
  CDlParams& p = DlRecParams();
  p.SetDefaultParams();
  p.m_nParams[6] = 8;
  p.m_nParams[13] = 0;
  p.m_nParams[14] = 200;
}

// The year's sheets, the counters' customers with two owed months (parts
// by two classes, every fourth number with a reviewed advance) and the
// desks' books of March, audited and not yet read.
inline void Fill(CVyDatabase& db, const Plan& plan) {
  db.BeginTrans();
  for (const char* sql :
       {"INSERT INTO DirSheet(Cl,T,OPNO) VALUES('1','202601','101')",
        "INSERT INTO DirSheet(Cl,T,OPNO) VALUES('2','202601','101')",
        "INSERT INTO DirSheet(Cl,T,OPNO) VALUES('3','202601','101')",
        "INSERT INTO ElPriceCl(KNO,NA) VALUES('01','居民')", "INSERT INTO ElPriceCl(KNO,NA) VALUES('02','工业')",
        "INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','01','0','0.52')",
        "INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','02','1','0,500,0.40,0.60')",
        "INSERT INTO Bh1(T,RN,RL,FeDl0,FeDl1,CuDl0,CuDl1) VALUES('202601',0,50,100,300,2,6)",
        "INSERT INTO LLiPercent(T,Dci,LLi,Perc) VALUES('202601',0.90,0.80,2.5)",
        "INSERT INTO LLiPercent(T,Dci,LLi,Perc) VALUES('202601',0.90,0.90,-0.5)"})
    db.ExecSQL(sql);
  {
    vy::sql::BulkInsert u(db, "UserInfo",
                          {"BCl", "HO", "KO", "JO", "HA", "UO", "WO", "DNFS", "CCI", "HGBZ", "LLQH", "LLLevel", "DLRon",
                           "GDF", "DJCL0", "DLPer0", "DJJPer0", "DJCL1", "DLPer1", "DJJPer1", "BState", "T0", "T1",
                           "DFJS"});
    auto customer = [&](const std::string& ho, const std::string& ko, const std::string& jo) {
      int c = 0;
      u.SetInt(c++, 0), u.SetText(c++, ho), u.SetText(c++, ko), u.SetText(c++, jo), u.SetText(c++, "户" + ho);
      u.SetText(c++, "01"), u.SetText(c++, "0101"), u.SetText(c++, "0"), u.SetText(c++, "0"), u.SetText(c++, "0");
      u.SetText(c++, "1"), u.SetDouble(c++, 0.9), u.SetDouble(c++, 0), u.SetDouble(c++, 0);
      u.SetText(c++, "01"), u.SetInt(c++, 60), u.SetInt(c++, 100), u.SetText(c++, "02"), u.SetInt(c++, 40),
          u.SetInt(c++, 100);
      u.SetText(c++, "1"), u.SetText(c++, "202501"), u.SetText(c++, ""), u.SetText(c++, "0");
      u.Add();
    };
    vy::sql::BulkInsert d(db, "DLDF",
                          {"HO", "KO", "JO", "WO", "UO", "MT", "FPO", "ZNO", "OPNO0", "OPNO1", "OPNO2", "OPNO3", "OPNO4",
                           "T0", "T1", "T2", "T3", "CCI", "JBDF", "DLDF", "LLDF", "DJDF", "DYDL", "QTDF", "YE", "BC1",
                           "BC2", "FL", "ZN", "SZN"});
    vy::sql::BulkInsert p(db, "DLDFPer",
                          {"HO", "KO", "JO", "MT", "DJCL", "DL", "DF", "JBDF", "LLDF", "DJDF", "DYDL", "QTDF", "T2",
                           "ZN", "SZN", "YE", "BC1", "BC2", "CCI"});
    vy::sql::BulkInsert y(db, "YSBook", {"JO", "T", "FPO", "HO", "MT", "Rn", "F", "MY", "OPNO0", "OPNO1"});
    int serial = 0;
    for (int s = 0; s < plan.Counters(); ++s)
      for (int i = 0; i < plan.numbers; ++i) {
        const std::string jo = Plan::Number(s, i), ho = vy::Format("9%02d%05d", s, i);
        customer(ho, vy::Format("13%02d%03d%03d", s, i / 500, i % 500), jo);
        for (const char* mt : {"202601", "202602"}) {
          const double dl = 80 + i % 37 + 0.13 * (i % 9), jb = 20.05;
          int c = 0;
          for (const std::string& v : {ho, vy::Format("13%02d%03d%03d", s, i / 500, i % 500), jo,
                                       std::string("0101"), std::string("01"), std::string(mt)})
            d.SetText(c++, v);
          d.SetText(c++, ""), d.SetText(c++, "");
          d.SetText(c++, "101"), d.SetText(c++, "101"), d.SetText(c++, ""), d.SetText(c++, "101"), d.SetText(c++, "");
          d.SetText(c++, "05"), d.SetText(c++, "10"), d.SetText(c++, ""), d.SetText(c++, ""), d.SetText(c++, "0");
          d.SetDouble(c++, jb), d.SetDouble(c++, dl);
          for (int k = 0; k < 10; ++k) d.SetDouble(c++, 0);
          d.Add();
          const double first = RoundTo(dl * 0.6, 2);
          for (int k = 0; k < 2; ++k) {
            c = 0;
            p.SetText(c++, ho), p.SetText(c++, vy::Format("13%02d%03d%03d", s, i / 500, i % 500)), p.SetText(c++, jo);
            p.SetText(c++, mt), p.SetText(c++, k ? "02" : "01"), p.SetInt(c++, 10);
            p.SetDouble(c++, k ? RoundTo(dl - first, 2) : first), p.SetDouble(c++, k ? 8.02 : 12.03);
            for (int z = 0; z < 4; ++z) p.SetDouble(c++, 0);
            p.SetText(c++, "");
            for (int z = 0; z < 5; ++z) p.SetDouble(c++, 0);
            p.SetText(c++, "0");
            p.Add();
          }
        }
        if (i % 4 == 0) {
          int c = 0;
          y.SetText(c++, jo), y.SetText(c++, "0102"), y.SetText(c++, "R"), y.SetText(c++, ""), y.SetText(c++, "");
          y.SetInt(c++, ++serial), y.SetInt(c++, 1), y.SetDouble(c++, 60.5), y.SetText(c++, "101"),
              y.SetText(c++, "102");
          y.Add();
        }
      }
    for (int s = plan.Counters(); s < plan.Counters() + plan.Desks(); ++s)
      for (int b = 0; b < plan.books; ++b)
        for (int i = 0; i < kPerBook; ++i) {
          const std::string ho = vy::Format("8%02d%03d%02d", s, b, i);
          customer(ho, Plan::Book(s, b) + vy::Format("%03d", i), ho);
        }
    u.Flush(), d.Flush(), p.Flush(), y.Flush();
  }
  for (int s = plan.Counters(); s < plan.Counters() + plan.Desks(); ++s)
    for (int b = 0; b < plan.books; ++b) {
      for (int i = 0; i < kPerBook; ++i) {
        CDlDfRec r;
        r.HO = vy::Format("8%02d%03d%02d", s, b, i), r.KO = Plan::Book(s, b) + vy::Format("%03d", i);
        r.JO = r.HO, r.UO = "01", r.WO = "0101", r.MT = kMonth, r.T[0] = "05";
        r.DL[0][0][0] = r.DL[0][0][1] = 100 + i;
        db.ExecSQL(r.GetInsertSql());
      }
      CCBBookRec k;
      k.MT = "03", k.BKO = Plan::Book(s, b), k.CB = k.LR = k.SH = "101", k.CDT = k.LDT = k.SDT = "05";
      k.Save(&db);
    }
  db.CommitTrans();
}

// Answers every box with Ok and keeps its text: a workstation under load
// reports what a clerk would have seen.
class KeptMessages : public vy::ui::MessageSink {
 public:
  vy::ui::Answer Show(const vy::ui::Message& m) override {
    texts.push_back(m.text);
    return vy::ui::Answer::Ok;
  }
  std::vector<std::string> texts;
};

// The counter's whole settlement of one number, as the cashier form runs
// it; true when committed.
inline bool SettleOne(const std::string& jo) {
  std::vector<CUserInfoRec> users;
  std::vector<CDlDfRec> recs;
  if (CDlDfRec::SettleAccount(jo, users, recs) == 0) return false;
  SettlementTotals t;
  std::string date = "20260320", invoice = "0000000001", receipt = "0000000001";
  CDlDfRec::PrepareSettlement(date, recs, t, 0.5, 1);
  t.prepayBalance = CYSBookRec::GetBalance(jo);
  CDlDfRec::ComputeSettlementAmounts(t);
  CDlDfRec::AllocatePayments(recs, t, DlOperatorNo(), invoice);
  std::vector<CYSBookRec> uses;
  CDlDfRec::BuildPrepaymentUses(recs, uses);
  CDlDfRec::DistributeLateFee(recs, t, receipt);
  if (!CDlDfRec::VerifySettlement(jo, recs, t)) return false;
  return CDlDfRec::WriteSettlement(recs, uses);
}

// One workstation's run of `seconds`, signed in as its operator on the
// data source dsn. Writes to <out>/station<s>: "settled <number> <ms>"
// per committed settlement, "book <book>" per computed book, "read <n>"
// per report read, "message <text>" per box shown; a counter ends with
// "elapsed <seconds>" it settled for. The exit code.
inline int RunStation(const std::string& dsn, const Plan& plan, int s, double seconds, const std::string& out) {
  KeptMessages boxes;
  vy::ui::MessageSink* old = vy::ui::Install(&boxes);
  CVyApp app;
  app.m_nProductNo = 14;
  app.m_sDbPrefix = "dld";
  app.m_sProgramName = "vydl";
  app.m_connect.m_sDataSource = dsn;
  app.InstallAccess();
  if (!app.m_session.m_db.OpenEx("DSN=" + dsn + ";DATABASE=" + plan.year)) return 100;
  app.m_session.SetSignIn(plan.year, Plan::Operator(s));
  app.m_session.m_nYear = 2026;
  SetParams();
  std::ofstream log(out + "/station" + std::to_string(s));
  const double end = Now() + seconds;
  switch (plan.RoleOf(s)) {
    case Plan::Counter: {
      const double start = Now();
      for (int i = 0; i < plan.numbers && Now() < end; ++i) {
        const double t0 = Now();
        if (SettleOne(Plan::Number(s, i))) log << "settled " << Plan::Number(s, i) << " " << (Now() - t0) * 1e3 << "\n";
      }
      log << "elapsed " << Now() - start << "\n";
      break;
    }
    case Plan::Desk:
      for (int b = 0; b < plan.books && Now() < end; ++b) {
        // Each reading saved as the clerk leaves its row, then the book.
        for (int i = 0; i < kPerBook; ++i)
          app.m_session.m_db.ExecSQL(vy::Format("Update DLDF Set DL001=%d,DL101=%d Where HO='8%02d%03d%02d' And MT='%s'",
                                                180 + 7 * i, 30 + i, s, b, i, kMonth));
        CDlChargeTables tables;
        CDlDfRec::LoadChargeTables(kMonth, tables);
        if (CDlDfRec::ComputeBook(kMonth, Plan::Book(s, b), tables)) log << "book " << Plan::Book(s, b) << "\n";
      }
      break;
    case Plan::Statistics:
      while (Now() < end) {
        std::vector<std::string> days;
        std::vector<std::array<int, 4>> counts;
        std::vector<std::array<double, 5>> amounts;
        const int n = CDlDfRec::LoadDailyCollections("20260301", "20260331", "", "", 9, "", days, counts, amounts);
        log << "read " << n << "\n";
        usleep(20000);
      }
      break;
  }
  for (const std::string& m : boxes.texts) log << "message " << m << "\n";
  log.close();
  app.m_session.m_db.Close();
  vy::ui::Install(old);
  return 0;
}

}  // namespace office
