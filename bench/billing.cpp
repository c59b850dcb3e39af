// The computation of 200 card books of 500 customers (main meters with
// sub-meters, power-factor modes 1 to 4, a segmented tariff, losses) of a
// year file made with the business schema, against writing the same DLDF
// and DLDFPer rows in one transaction: through the layer's bulk insert
// ("x_write"), and straight on SQLite with prepared inserts of the values
// as stored ("x_direct"); on PostgreSQL (VY_BENCH_ENGINE=pg) by COPY.
// VY_BENCH_CUSTOMERS sets another size; VY_BENCH_DUMP=file writes the
// charge tables as computed, to compare two builds byte for byte;
// VY_BENCH_PLANS=1 prints the plans of the hot statements.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "bench/BusinessYearFile.h"
#include "business/billing/CBBookRec.h"
#include "business/billing/StoredRow.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlParams.h"
#include "business/model/DlRecBase.h"
#include "business/model/DlSchema.h"
#include "business/model/UserInfoRec.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"
#include "platform/text/Gbk.h"
#include "shell/VyApp.h"

namespace {

constexpr int kPerBook = 500;
constexpr const char* kDb = "dld00012026";
constexpr const char* kMonth = "202603";

int g_customers = 100000;
std::unique_ptr<CVyApp> g_app;
std::string g_root;
std::vector<std::string> g_books;

using vybench::Seconds;

CVyDatabase& Db() { return g_app->m_session.m_db; }

void Fill() {
  CVyDatabase& db = Db();
  db.BeginTrans();
  for (const char* sql :
       {"INSERT INTO DirSheet(Cl,T,OPNO) VALUES('1','202601','101')",
        "INSERT INTO DirSheet(Cl,T,OPNO) VALUES('2','202601','101')",
        "INSERT INTO DirSheet(Cl,T,OPNO) VALUES('3','202601','101')",
        "INSERT INTO DirSheet(Cl,T,OPNO) VALUES('5','202601','101')",
        "INSERT INTO ElPriceCl(KNO,NA) VALUES('01','居民')", "INSERT INTO ElPriceCl(KNO,NA) VALUES('02','工业')",
        "INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','01','0','0.52')",
        "INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202601','02','1','0,500,0.40,0.60')",
        "INSERT INTO Bh1(T,RN,RL,FeDl0,FeDl1,CuDl0,CuDl1) VALUES('202601',0,50,100,300,2,6)",
        "INSERT INTO Bh1(T,RN,RL,FeDl0,FeDl1,CuDl0,CuDl1) VALUES('202601',1,315,120,320,2.5,4)",
        "INSERT INTO DnbDl(T,KNO,Dl) VALUES('202601','D1',2)", "INSERT INTO Dnb(KNO,NA,ZL,XL) VALUES('D1','表',6,1)",
        "INSERT INTO LLiPercent(T,Dci,LLi,Perc) VALUES('202601',0.90,0.80,2.5)",
        "INSERT INTO LLiPercent(T,Dci,LLi,Perc) VALUES('202601',0.90,0.90,-0.5)"})
    db.ExecSQL(sql);
  {
    vy::sql::BulkInsert u(db, "UserInfo",
                          {"BCl", "HO", "KO", "JO", "HA", "UO", "WO", "DNFS", "CCI", "HGBZ", "DLY00", "DLY01", "DLY10",
                           "DLY11", "BNUM0", "BNUM1", "LLQH", "LLLevel", "ZB", "DLRon", "GDF", "GDFNote", "MBO",
                           "DJCL0", "DLPer0", "DJJPer0", "DJCL1", "DLPer1", "DJJPer1", "DJCL2", "DLPer2", "DJJPer2",
                           "DJCL3", "DLPer3", "DJJPer3", "DJCL4", "DLPer4", "DJJPer4", "BState", "T0", "T1", "BH000"});
    std::string main;
    for (int i = 0; i < g_customers; ++i) {
      const std::string book = g_books[static_cast<size_t>(i / kPerBook)];
      const std::string ho = vy::Format("%08d", i), ko = book + vy::Format("%03d", i % kPerBook);
      int c = 0;
      u.SetInt(c++, 0), u.SetText(c++, ho), u.SetText(c++, ko), u.SetText(c++, ho), u.SetText(c++, "户" + ho);
      u.SetText(c++, "01"), u.SetText(c++, "0101");
      const int kind = i % 10;
      std::string cci = "0", llqh = "1", mbo;
      double level = 0.9;
      if (kind == 0) cci = "2", main = ho;
      if (kind >= 1 && kind <= 3) cci = "1", mbo = kind == 3 ? "00000000-" + main : main;
      if (kind == 4) llqh = "3", mbo = main;
      if (kind == 5) llqh = "2", level = 1.5;
      if (kind == 6) llqh = "4", level = 0.01;
      u.SetText(c++, "1"), u.SetText(c++, cci), u.SetText(c++, kind == 7 ? "1" : "0");
      u.SetInt(c++, 100), u.SetInt(c++, 5), u.SetInt(c++, 0), u.SetInt(c++, 100), u.SetInt(c++, 1), u.SetInt(c++, 1);
      u.SetText(c++, llqh), u.SetDouble(c++, level), u.SetInt(c++, kind == 0 ? 315 : 0);
      u.SetDouble(c++, kind == 8 ? 0 : 50), u.SetDouble(c++, 2), u.SetText(c++, ""), u.SetText(c++, mbo);
      u.SetText(c++, "01"), u.SetInt(c++, 50), u.SetInt(c++, 100), u.SetText(c++, "02"), u.SetInt(c++, 50),
          u.SetInt(c++, 50);
      for (int k = 2; k < 5; ++k) u.SetText(c++, ""), u.SetInt(c++, 0), u.SetInt(c++, 0);
      u.SetText(c++, "1"), u.SetText(c++, "202501"), u.SetText(c++, ""), u.SetText(c++, "D1");
      u.Add();
    }
    u.Flush();
  }
  for (int i = 0; i < g_customers; ++i) {
    CDlDfRec r;
    r.HO = vy::Format("%08d", i), r.KO = g_books[static_cast<size_t>(i / kPerBook)] + vy::Format("%03d", i % kPerBook);
    r.JO = r.HO, r.UO = "01", r.WO = "0101", r.MT = kMonth, r.T[0] = "05";
    r.DL[0][0][0] = i % 1000, r.DL[0][0][1] = i % 1000 + 40 + i % 17 + (i % 10 == 0 ? 400 : 0);
    r.DL[1][0][0] = 10, r.DL[1][0][1] = 25 + i % 11 + (i % 10 == 0 ? 100 : 0);
    db.ExecSQL(r.GetInsertSql());
  }
  for (const std::string& b : g_books) {
    CCBBookRec s;
    s.MT = "03", s.BKO = b, s.CB = s.LR = s.SH = "101", s.CDT = s.LDT = s.SDT = "05";
    s.Save(&db);
  }
  db.CommitTrans();
}

void SetUp() {
  if (const char* n = std::getenv("VY_BENCH_CUSTOMERS")) g_customers = std::max(kPerBook, std::atoi(n));
  for (int b = 0; b * kPerBook < g_customers; ++b) g_books.push_back(vy::Format("11%03d", b));
  g_root = vybench::SignInNewYearFile("billing", kDb, g_app);
  DlRecParams().m_nParams[6] = 8;
  DlRecParams().m_nParams[14] = 200;
  const double t = Seconds(Fill);
  // A server's year file has its statistics by the time a month is
  // computed (autovacuum keeps them).
  if (vybench::OnPg()) Db().RefreshStatistics();
  // VY_BENCH_PLANS: the engine's text and plan of a record's rewrite (a
  // month of one stored row, and one of more with the settled probe) and of
  // the book's read of its records, as the computation sends them.
  if (std::getenv("VY_BENCH_PLANS")) {
    const std::string w = StoredRowWhere("00000001", "202603");
    const std::string rewrite = "Update DLDF Set JFDL=5,DLDF=12.50,OPNO1='101' Where " + w;
    const std::string probed = rewrite + " And 0=(Select Count(*) From DLDF Where " + w + " And OPNO2<>'')";
    const std::string read = "Select HO,KO,BJDL0,DLDF,Case When KO Like '11000%' And OPNO2='' Then 'Y' Else 'N' End "
                             "From DLDF Where HO In ('00000001','00000002') And Rtrim(MT)='202603'";
    // The book's versions, each with whether its customer has more than
    // one, and its customers' stored parts.
    const std::string valid = " T0<='202603' And (T1>='202603' Or T1='') And BState<>'0'";
    const std::string versions =
        "Select HO,KO,CCI,Case When (Select Count(*) From UserInfo x Where x.HO=UserInfo.HO)<2 Then 'N' When "
        "(Select Count(*) From UserInfo x Where x.HO=UserInfo.HO And x.T0<='202603' And (x.T1>='202603' Or "
        "x.T1='') And x.BState<>'0')>1 Then 'Y' Else 'N' End From UserInfo Where KO Like '11000%' And" +
        valid;
    const std::string parts = "Select HO From DLDFPer Where HO In ('00000001','00000002') And MT='202603'";
    for (const std::string* q : {&rewrite, &probed, &read, &versions, &parts})
      std::fprintf(stderr, "%s\n\n", Db().engine()->Explain(*q).c_str());
  }
  std::fprintf(stderr, "fixture: %d customers in %zu books, %.1f s\n", g_customers, g_books.size(), t);
}

// The computed rows, written again with prepared statements; their values
// are taken out of the text they were read as beforehand, so that only the
// write is timed.
double PlainWrite() {
  CVyDatabase& db = Db();
  std::vector<CDlDfRec> rows;
  // The parts as the computation holds them: texts, counts and amounts.
  struct Part {
    std::string texts[9];
    long long ints[3];
    double reals[12];
  };
  std::vector<Part> parts;
  {
    CVyDbRd rd(0, 0, 0, &db);
    rd.OpenSql(CDlDfRec::GetSelectSql(rd, &db));
    for (; !rd.IsEOF(); rd.MoveNext()) rows.emplace_back(), rows.back().ReadRow(rd);
    CVyDbRd pr(0, 0, 24, &db);
    pr.OpenSql("Select HO,KO,JO,WO,UO,MT,DJCL,CCI,T2,DL,DJDL,BhDL,JBDF,DF,LLDF,DJDF,DYDL,QTDF,BhDF,ZN,SZN,YE,BC1,BC2 "
               "From DLDFPer");
    for (; !pr.IsEOF(); pr.MoveNext()) {
      const std::vector<std::string>& v = pr.m_sValues;
      Part& q = parts.emplace_back();
      for (size_t c = 0; c < 9; ++c) q.texts[c] = v[c];
      for (size_t c = 0; c < 3; ++c) q.ints[c] = std::atoll(v[9 + c].c_str());
      for (size_t c = 0; c < 12; ++c) q.reals[c] = std::atof(v[12 + c].c_str());
    }
  }
  std::vector<std::string> classes;  // each row's class as its text column holds it
  classes.reserve(rows.size());
  for (const CDlDfRec& r : rows) classes.push_back(std::to_string(r.CCI));
  std::vector<std::string> ints, reals, texts;
  CDlDfRec::GetColumnNames(ints, reals, texts);
  std::vector<std::string> cols = texts;
  cols.insert(cols.end(), ints.begin(), ints.end());
  cols.insert(cols.end(), reals.begin(), reals.end());
  db.ExecSQL("Delete From DLDF");
  db.ExecSQL("Delete From DLDFPer");
  return Seconds([&] {
    db.BeginTrans();
    {
      vy::sql::BulkInsert d(db, "DLDF", cols);
      for (size_t i = 0; i < rows.size(); ++i) {
        const CDlDfRec& r = rows[i];
        int c = 0;
        for (const std::string* s : {&r.HO, &r.KO, &r.JO, &r.WO, &r.UO, &r.MT, &r.FPO, &r.ZNO}) d.SetText(c++, *s);
        d.SetText(c++, classes[i]);
        for (const auto& s : r.OPNO) d.SetText(c++, s);
        for (const auto& s : r.T) d.SetText(c++, s);
        for (const int* a : {r.TZDL, r.FeDL, r.CuDL, r.ZBDL, r.BJDL})
          for (int k = 0; k < 2; ++k) d.SetInt(c++, a[k]);
        for (int v : {r.XSDL, r.JFDL, r.DJDL}) d.SetInt(c++, v);
        for (double v : {r.LL, r.JBDF, r.DLDF, r.LLDF, r.DJDF, r.DYDL, r.QTDF, r.YE, r.BC1, r.BC2, r.FL, r.ZN, r.SZN,
                         r.BhDF})
          d.SetDouble(c++, v);
        for (int k = 0; k < 2; ++k)
          for (int m = 0; m < 3; ++m)
            for (int x = 0; x < 2; ++x) d.SetDouble(c++, r.DL[k][m][x]);
        d.Add();
      }
      d.Flush();
      vy::sql::BulkInsert p(db, "DLDFPer",
                            {"HO", "KO", "JO", "WO", "UO", "MT", "DJCL", "CCI", "T2", "DL", "DJDL", "BhDL", "JBDF",
                             "DF", "LLDF", "DJDF", "DYDL", "QTDF", "BhDF", "ZN", "SZN", "YE", "BC1", "BC2"});
      for (const Part& q : parts) {
        for (int c = 0; c < 9; ++c) p.SetText(c, q.texts[c]);
        for (int c = 0; c < 3; ++c) p.SetInt(9 + c, q.ints[c]);
        for (int c = 0; c < 12; ++c) p.SetDouble(12 + c, q.reals[c]);
        p.Add();
      }
      p.Flush();
    }
    db.CommitTrans();
  });
}

// The rows of a table as SQLite stores them, packed: per value its type
// and then 8 bytes of number or a length and the bytes.
struct StoredRows {
  int columns = 0;
  std::string data;
};

StoredRows ReadStored(sqlite3* d, const std::string& table) {
  StoredRows out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(d, ("SELECT * FROM " + table).c_str(), -1, &st, nullptr);
  out.columns = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < out.columns; ++c) {
      const int type = sqlite3_column_type(st, c);
      out.data += static_cast<char>(type);
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        char b[8];
        if (type == SQLITE_INTEGER) {
          const sqlite3_int64 v = sqlite3_column_int64(st, c);
          std::memcpy(b, &v, 8);
        } else {
          const double v = sqlite3_column_double(st, c);
          std::memcpy(b, &v, 8);
        }
        out.data.append(b, 8);
      } else if (type != SQLITE_NULL) {
        const int n = sqlite3_column_bytes(st, c);
        const char* t = static_cast<const char*>(sqlite3_column_blob(st, c));
        out.data.append(reinterpret_cast<const char*>(&n), sizeof n);
        out.data.append(t ? t : "", static_cast<size_t>(n));
      }
    }
  sqlite3_finalize(st);
  return out;
}

// Binds the next row of p to the parameters from first on; p moves past it.
void BindStored(sqlite3_stmt* st, int first, int columns, const char*& p) {
  for (int c = first; c < first + columns; ++c) {
    const int type = *p++;
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
      if (type == SQLITE_INTEGER) {
        sqlite3_int64 v;
        std::memcpy(&v, p, 8);
        sqlite3_bind_int64(st, c, v);
      } else {
        double v;
        std::memcpy(&v, p, 8);
        sqlite3_bind_double(st, c, v);
      }
      p += 8;
    } else if (type == SQLITE_NULL) {
      sqlite3_bind_null(st, c);
    } else {
      int n;
      std::memcpy(&n, p, sizeof n);
      p += sizeof n;
      if (type == SQLITE_TEXT)
        sqlite3_bind_text(st, c, p, n, SQLITE_STATIC);
      else
        sqlite3_bind_blob(st, c, p, n, SQLITE_STATIC);
      p += n;
    }
  }
}

// The rows inserted 16 to a statement, the rest one by one.
void WriteStored(sqlite3* d, const std::string& table, const StoredRows& rows) {
  constexpr int kGroup = 16;
  std::string tuple = "(";
  for (int c = 0; c < rows.columns; ++c) tuple += c ? ",?" : "?";
  tuple += ")";
  std::string many = "INSERT INTO " + table + " VALUES" + tuple;
  for (int r = 1; r < kGroup; ++r) many += "," + tuple;
  sqlite3_stmt *one = nullptr, *group = nullptr;
  sqlite3_prepare_v2(d, ("INSERT INTO " + table + " VALUES" + tuple).c_str(), -1, &one, nullptr);
  sqlite3_prepare_v2(d, many.c_str(), -1, &group, nullptr);
  const char* p = rows.data.data();
  const char* end = p + rows.data.size();
  const char* groupStart = p;
  int inGroup = 0;
  auto step = [](sqlite3_stmt* st) {
    sqlite3_step(st);
    sqlite3_reset(st);
  };
  while (p < end) {
    BindStored(group, 1 + inGroup * rows.columns, rows.columns, p);
    if (++inGroup == kGroup) step(group), inGroup = 0, groupStart = p;
  }
  for (p = groupStart; inGroup > 0; --inGroup) {
    BindStored(one, 1, rows.columns, p);
    step(one);
  }
  sqlite3_finalize(one);
  sqlite3_finalize(group);
}

// The floor on SQLite written by hand: the year file opened straight, the
// rows as stored (same types, collation and indexes) inserted with
// prepared statements of 16 rows in one transaction.
double StraightWrite() {
  sqlite3* d = vybench::OpenStraight(g_root, kDb);
  if (!d) return 0;
  sqlite3_busy_timeout(d, 10000);
  sqlite3_exec(d, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  const std::vector<std::string> tables{"DLDF", "DLDFPer"};
  std::vector<StoredRows> rows;
  for (const std::string& t : tables) rows.push_back(ReadStored(d, t));
  for (const std::string& t : tables) sqlite3_exec(d, ("DELETE FROM " + t).c_str(), nullptr, nullptr, nullptr);
  const double s = Seconds([&] {
    sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (size_t t = 0; t < tables.size(); ++t) WriteStored(d, tables[t], rows[t]);
    sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
  });
  sqlite3_close(d);
  return s;
}

// On PostgreSQL: the same rows written by COPY straight through libpq, in
// the program's encoding.
double CopyWrite() {
  std::string conninfo = "postgresql:///" + std::string(kDb) + "?host=" + vybench::PgCluster() +
                         "&port=5433&user=postgres&client_encoding=GBK";
  PGconn* c = PQconnectdb(conninfo.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    std::fprintf(stderr, "%s", PQerrorMessage(c));
    PQfinish(c);
    return 0;
  }
  std::vector<std::string> tables{"dldf", "dldfper"};
  std::vector<std::string> data(tables.size());
  for (size_t t = 0; t < tables.size(); ++t) {
    PQclear(PQexec(c, ("COPY " + tables[t] + " TO STDOUT").c_str()));
    char* line = nullptr;
    int n;
    while ((n = PQgetCopyData(c, &line, 0)) > 0) {
      data[t].append(line, static_cast<size_t>(n));
      PQfreemem(line);
    }
    PQclear(PQgetResult(c));
  }
  for (const std::string& t : tables) PQclear(PQexec(c, ("DELETE FROM " + t).c_str()));
  PQclear(PQexec(c, "VACUUM dldf, dldfper"));
  const double s = Seconds([&] {
    PQclear(PQexec(c, "BEGIN"));
    for (size_t t = 0; t < tables.size(); ++t) {
      PQclear(PQexec(c, ("COPY " + tables[t] + " FROM STDIN").c_str()));
      PQputCopyData(c, data[t].data(), static_cast<int>(data[t].size()));
      PQputCopyEnd(c, nullptr);
      PQclear(PQgetResult(c));
    }
    PQclear(PQexec(c, "COMMIT"));
  });
  PQfinish(c);
  return s;
}

// With VY_BENCH_DUMP=file: every value of the charge tables after the
// computation, in the order of their keys, one row a line, to compare
// builds byte for byte.
void Dump() {
  const char* file = std::getenv("VY_BENCH_DUMP");
  if (!file || !*file) return;
  FILE* f = std::fopen(file, "wb");
  if (!f) return;
  for (const char* sql : {"Select * From DLDF Order By HO,MT", "Select * From DLDFPer Order By HO,MT,DJCL",
                          "Select * From CBBook Order By MT,BKO"}) {
    vy::sql::RecordSet rs(&Db());
    rs.Open(sql);
    std::fprintf(f, "%s\n", sql);
    for (; !rs.IsEOF(); rs.MoveNext()) {
      for (int c = 0; c < rs.GetColumnCount(); ++c)
        std::fprintf(f, "%s%s", c ? "|" : "", rs.IsNull(c) ? "NULL" : rs.GetText(c).c_str());
      std::fputc('\n', f);
    }
  }
  std::fclose(f);
}

void BM_ComputeBooks(benchmark::State& state) {
  double total = 0, floor = 0, direct = 0, cpu = 0, waits = 0, preempted = 0, faults = 0;
  for (auto _ : state) {
    // The process's CPU time beside the wall clock: on a shared machine it
    // tells a change in the work from the load of others, and the context
    // switches tell waiting (for the disk or a lock: voluntary) from being
    // put aside for other processes (involuntary); the page faults tell
    // memory handed back to the system and taken again.
    timespec c0, c1;
    rusage r0, r1;
    getrusage(RUSAGE_SELF, &r0);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
    total += Seconds([] { CDlDfRec::ComputeBooks(kMonth, g_books); });
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
    getrusage(RUSAGE_SELF, &r1);
    cpu += (c1.tv_sec - c0.tv_sec) + (c1.tv_nsec - c0.tv_nsec) / 1e9;
    waits += double(r1.ru_nvcsw - r0.ru_nvcsw), preempted += double(r1.ru_nivcsw - r0.ru_nivcsw);
    faults += double(r1.ru_minflt - r0.ru_minflt);
    const int stamped = GetSqlInt(&Db(), "Select Count(*) From CBBook Where JF='101'");
    const int parts = GetSqlInt(&Db(), "Select Count(*) From DLDFPer");
    if (stamped != static_cast<int>(g_books.size()) || parts < g_customers) state.SkipWithError("books not computed");
    state.counters["parts"] = parts;
    Dump();
    // The least of three writes, on a loaded machine.
    floor = vybench::OnPg() ? CopyWrite() : PlainWrite();
    for (int k = 0; k < 2; ++k) floor = std::min(floor, vybench::OnPg() ? CopyWrite() : PlainWrite());
    if (!vybench::OnPg()) {
      direct = StraightWrite();
      for (int k = 0; k < 2; ++k) direct = std::min(direct, StraightWrite());
    }
  }
  const double compute = total / double(state.iterations());
  state.counters["x_write"] = compute / floor;
  state.counters["compute_s"] = compute;
  state.counters["compute_cpu_s"] = cpu / double(state.iterations());
  state.counters["write_s"] = floor;
  state.counters["waits"] = waits / double(state.iterations());
  state.counters["preempted"] = preempted / double(state.iterations());
  state.counters["faults"] = faults / double(state.iterations());
  if (direct > 0) state.counters["x_direct"] = compute / direct, state.counters["direct_s"] = direct;
}
BENCHMARK(BM_ComputeBooks)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  SetUp();
  return vybench::RunAndRemove(argc, argv, g_app, g_root);
}
