// The business side of a year file of 100,000 customers with twelve months
// of charges, each against its floor in one run ("x_floor"):
// - a report of 200 dl cells against the same 200 queries sent straight
//   through GetCountedDouble, and against the same values selected by
//   statements written by hand for SQLite ("x_hand");
// - the year-end carry-forward into an empty year file against one
//   INSERT ... SELECT per table of the same rows through the layer, and
//   against the same rows in the same order written by hand for SQLite
//   ("x_hand": the faster of looking each customer's rows up by the HO
//   index and reading the tables in order, then sorting);
// - lengthening the customer number against one UPDATE per table through
//   the layer, and against the same end state written by hand for SQLite
//   ("x_hand").
// VY_BENCH_CUSTOMERS sets another number of customers (a quick look);
// VY_BENCH_CELLS=1 prints each dl cell's time beside its hand-written floor.
// VY_BENCH_ENGINE=pg puts the year files on a throwaway PostgreSQL server
// (the carry-forward, the dl cells against the same queries sent straight,
// and lengthening against its floor through the layer: the other floors
// are written for SQLite);
// VY_BENCH_DUMP writes every table of the carried year, row by row as
// stored, for a byte comparison of two builds, compares the program's
// carried year file with the hand-written floor's (sqlite3 .dump, rows in
// rowid order) and its lengthened year file with that of one UPDATE per
// table from the same start.
#include <benchmark/benchmark.h>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BusinessYearFile.h"
#include "business/model/DlApply.h"
#include "business/model/DlCarry.h"
#include "business/model/DlDfRec.h"
#include "business/model/DlFetch.h"
#include "business/model/DlParams.h"
#include "business/model/DlRecBase.h"
#include "business/model/DlSchema.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"
#include "shell/formulas/CaculateChild.h"

namespace {

int g_customers = 100000;
constexpr int kBook = 500;  // customers per card book
constexpr const char* kDb = "dld00012025";
constexpr const char* kNew = "dld00012026";
constexpr const char* kFloor = "dld00022026";

std::unique_ptr<CVyApp> g_app;
std::string g_root;

// Every question is answered Yes.
class YesSink : public vy::ui::MessageSink {
 public:
  vy::ui::Answer Show(const vy::ui::Message& m) override {
    ++shown;
    if (m.buttons == vy::ui::Buttons::Ok) std::fprintf(stderr, "message: %s\n", m.text.c_str());
    return m.buttons == vy::ui::Buttons::Ok ? vy::ui::Answer::Ok : vy::ui::Answer::Yes;
  }
  int shown = 0;
};
YesSink g_sink;

double Seconds(const std::function<void()>& f) {
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  f();
  clock_gettime(CLOCK_MONOTONIC, &t1);
  return (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
}

CVyDatabase& Db() { return g_app->m_session.m_db; }
std::string Book(int i) { return vy::Format("11%03d", i / kBook); }
void Exec(CVyDatabase& db, const std::string& sql) {
  if (!db.ExecSQL(sql)) {
    std::fprintf(stderr, "failed: %s\n", sql.c_str());
    std::exit(1);
  }
}

// The select list of a table with one column replaced by a value.
std::string ColumnsWith(CVyDatabase& db, const std::string& table, const std::string& col, const std::string& value) {
  std::vector<std::string> names;
  GetColumnNames(&db, table, names);
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ",") + (strcasecmp(n.c_str(), col.c_str()) == 0 ? value : n);
  return out;
}

// Six-digit customer numbers (so they can be lengthened), one card book
// per 500; months 1 to 10 settled, 11 and 12 open; one tariff part per
// charge; a prepayment, a remainder and a password for every tenth.
void Fill(CVyDatabase& db) {
  db.BeginTrans();
  for (const char* sql : {"INSERT INTO Dlco(KNO,NA) VALUES('1','公司')", "INSERT INTO UserClass(KNO,NA) VALUES('01','居民')",
                          "INSERT INTO DirSheet(Cl,T,OPNO) VALUES('2','202501','101')",
                          "INSERT INTO ElPrice(T,KNO,CL,PRI) VALUES('202501','01','0','0.5')"})
    Exec(db, sql);
  for (int b = 0; b * kBook < g_customers; ++b)
    Exec(db, vy::Format("INSERT INTO KBook(KNO,NA) VALUES('%s','卡本%d')", Book(b * kBook).c_str(), b));
  for (int i = 0; i < g_customers; ++i) {
    const std::string ho = vy::Format("%06d", i), ko = Book(i) + vy::Format("%03d", i % kBook);
    Exec(db, vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,ADR,UO,WO,DNFS,CCI,HGBZ,LLQH,DFJS,BState,T0,T1,"
                        "BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,ZB,DJCL0,DLPer0,DJJPer0,LLLevel,GDF,DYA,DLRon) "
                        "VALUES(%d,'%s','%s','%s','户%s','路%d号','01','0101','0','0','0','0','0','1','202501',"
                        "'',1,0,0,5,0,100,0,'01',100,100,0,0,0.22,0)",
                        i % 10 == 0 ? 1 : 0, ho.c_str(), ko.c_str(), ho.c_str(), ho.c_str(), i));
    CDlDfRec r;
    r.HO = ho, r.KO = ko, r.JO = ho, r.UO = "01", r.WO = "0101", r.MT = "202501";
    r.DL[0][0][0] = i % 1000, r.DL[0][0][1] = i % 1000 + 50, r.T[0] = "15";
    Exec(db, r.GetInsertSql());
  }
  // An older, closed version for every tenth customer (not carried).
  Exec(db, "Insert Into UserInfo(" + ColumnsWith(db, "UserInfo", "", "") + ") Select " +
               ColumnsWith(db, "UserInfo", "BCl", "0") + " From UserInfo Where BCl=1");
  Exec(db, "Update UserInfo Set BState='2',T1='202412' Where BCl=0 And HO In (Select HO From UserInfo Where BCl=1)");
  Exec(db, "Update DLDF Set CCI='0',OPNO1='101',JFDL=50,JBDF=1,DLDF=25,LLDF=0,DJDF=0,DYDL=0,QTDF=0");
  for (int m = 2; m <= 12; ++m)
    Exec(db, "Insert Into DLDF(" + ColumnsWith(db, "DLDF", "", "") + ") Select " +
                 ColumnsWith(db, "DLDF", "MT", vy::Format("'2025%02d'", m)) + " From DLDF Where MT='202501'");
  Exec(db, "Update DLDF Set OPNO2='101',T2=MT+'20',BC1=26 Where MT<='202510'");
  Exec(db, "Update DLDF Set OPNO2='',T2='' Where MT>'202510'");
  Exec(db,
       "Insert Into DLDFPer(HO,KO,JO,WO,UO,MT,DJCL,DL,DF,CCI,T2) Select HO,KO,JO,WO,UO,MT,'01',JFDL,DLDF,CCI,T2 From "
       "DLDF");
  Exec(db, "Insert Into BJDL(HO,MT) Select HO,'202512' From UserInfo Where BCl=0");
  Exec(db, "Insert Into YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) Select JO,'1201','',HO,'202512',Cast(HO As INT),1,100,'101','101' "
           "From UserInfo Where BCl=1");
  Exec(db, "Insert Into UserRest(JO,DfRest) Select JO,3.4 From UserInfo Where BCl=1");
  Exec(db, "Insert Into UserPsd(HO,Psd,T) Select HO,'x','20250101' From UserInfo Where BCl=1");
  db.CommitTrans();
}

void MakeYear(const char* name) {
  CVyDatabase master;
  master.OpenEx(vybench::Dsn());
  if (DatabaseExists(&master, name)) master.ExecSQL(std::string("Drop Database ") + name);
  Exec(master, std::string("Create Database ") + name);
}

void OpenYear(const char* name, CVyDatabase& db) {
  db.OpenEx(vybench::Dsn() + ";DATABASE=" + name);
  g_app->CreateSystemTables(&db);
  CDlParams p;
  CreateBusinessTables(&db, p);
}

void SetUp() {
  if (const char* n = std::getenv("VY_BENCH_CUSTOMERS")) g_customers = std::atoi(n);
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/vy-bench-yearend-XXXXXX";
  g_root = mkdtemp(tmpl.data());
  setenv("VYDL_DATA_DIR", g_root.c_str(), 1);
  if (vybench::OnPg() && !vybench::StartPg(g_root)) std::exit(1);
  vy::ui::Install(&g_sink);
  g_app = std::make_unique<CVyApp>();
  g_app->m_nProductNo = 14;
  g_app->m_sDbPrefix = "dld";
  g_app->m_connect.m_sDataSource = vybench::OnPg() ? "PG" : "MQIS";
  if (vybench::OnPg()) g_app->m_connect.m_sUserName = "postgres", g_app->m_connect.m_sPassword = "";
  g_app->InstallAccess();
  MakeYear(kDb);
  CVySession& s = g_app->m_session;
  OpenYear(kDb, s.m_db);
  s.SetSignIn(kDb, "101");
  s.m_nYear = 2025;
  DlRecParams().SetDefaultParams();
  DlRecParams().m_nParams[6] = 6;
  const double t = Seconds([] { Fill(Db()); });
  std::fprintf(stderr, "fixture: %d customers, books of %d, twelve months, %.1f s\n", g_customers, kBook, t);
}

// ---- dl cells ------------------------------------------------------------

struct Cell {
  std::string args;   // of dl
  std::string tail;   // the same query for GetCountedDouble
  std::string hand;   // the same value selected by hand on SQLite
  std::string keyed;  // the same through the card book's index (book cells)
  bool count;
};

std::vector<Cell> Cells() {
  static const struct {
    const char* period;
    int item;
  } kinds[] = {{"M", 1}, {"Y", 10}, {"MM", 77}, {"MY", 51}, {"YY", 77}, {"YM", 51}, {"Mm", 72}, {"LM", 51},
               {"My", 77}, {"Yy", 51}};
  CCaculateChild e;
  e.m_pDB = &Db();
  std::vector<Cell> out;
  const std::string prefix = std::string(kDb) + ".dbo.";
  for (int i = 0; out.size() < 200; ++i) {
    const auto& k = kinds[i % 10];
    const int month = 1 + i % 12;
    // Every other cell for one card book, the others for the whole file.
    const std::string code = i % 2 ? Book((i * 7919) % g_customers) : "";
    std::string book = code;
    Cell c;
    c.args = vy::Format("\"%s\",%d,%s,,,,%d,\"%s\"", k.period, k.item, book.c_str(), month, kDb);
    const std::string m = vy::Format("2025%02d", month);
    std::string tail;
    if (!DlBuildCountQuery(k.item, k.period, m, &tail)) DlBuildSumQuery(k.item, k.period, m, false, &tail);
    for (const char* t : {"From UserInfo", "From DlDf "}) {
      const size_t at = tail.find(t);
      if (at != std::string::npos) {
        tail.insert(at + 5, prefix);
        break;
      }
    }
    if (!book.empty()) {
      e.BuildCodeCondition(&book, "KO", "");
      tail += " And " + book;
    }
    c.tail = tail;
    // By hand: ranges on the months and the book, SQLite's own functions.
    if (k.item < 20) {
      const std::string y = m.substr(0, 4);
      const bool month = k.period[0] == 'M';
      std::string cond;
      if (k.item == 1)
        cond = month ? "T0<='" + m + "' AND (T1>='" + m + "' OR T1='')"
                     : "T0<'" + y + "\xFF' AND (T1>='" + y + "' OR T1='')";
      else
        cond = month ? "T0='" + m + "' AND BCl=0" : "T0<='" + m + "' AND T0>='" + y + "' AND BCl=0";
      c.hand = "SELECT count(*) FROM UserInfo WHERE CCI<'4' AND " + cond;
    } else {
      std::vector<std::string> names, exprs;
      std::vector<int> numbers;
      CDlParams::GetStatItems(false, false, names, numbers, exprs);
      std::string sum;
      for (size_t n = 0; n < numbers.size(); ++n)
        if (numbers[n] == k.item) sum = exprs[n];
      // SQLite's ifnull for IsNull, nothing else changed.
      std::string terms = DlZeroNulls(sum);
      for (size_t at = 0; (at = terms.find("IsNull(", at)) != std::string::npos;) terms.replace(at, 7, "ifnull(");
      c.hand = "SELECT sum(" + terms + ") FROM DLDF " + vybench::StraightPeriod(k.period, m, m.substr(0, 4));
    }
    if (!code.empty()) {
      c.hand += " AND KO>='" + code + "' AND KO<'" + code + "\xFF'";
      // The card book may be the selective key: by hand one would also try
      // naming its index, and keep the faster.
      const bool users = k.item < 20;
      const std::string from = users ? "FROM UserInfo " : "FROM DLDF ";
      c.keyed = c.hand;
      c.keyed.replace(c.keyed.find(from), from.size(),
                      from + (users ? "INDEXED BY \"UserInfo$UserInfo2\" " : "INDEXED BY \"DLDF$DLDF2\" "));
    }
    c.count = k.item < 70;
    out.push_back(c);
  }
  return out;
}

void BM_ReportOfDlCells(benchmark::State& state) {
  // The statistics a clerk's session has: sign-in refreshes them.
  Db().RefreshStatistics();
  // VY_BENCH_PLANS: the figures the planner has, beside the plans below.
  if (std::getenv("VY_BENCH_PLANS") && !vybench::OnPg()) {
    sqlite3* r = vybench::OpenStraight(g_root, kDb);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(r, "SELECT tbl||' '||idx||' '||stat FROM sqlite_stat1 WHERE tbl IN ('DLDF','UserInfo')", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) std::fprintf(stderr, "stat1: %s\n", (const char*)sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(r);
  }
  const std::vector<Cell> cells = Cells();
  CCaculateChild e;
  e.m_pDB = &Db();
  double total = 0, floor = 1e9;
  std::vector<double> each(cells.size());  // the last round's time of each cell
  for (auto _ : state) {
    std::vector<std::string> values(cells.size());
    const double before = total;
    total += Seconds([&] {
      for (size_t i = 0; i < cells.size(); ++i) {
        int type = 0;
        each[i] = Seconds([&] {
          if (DlCallFunction(&e, "dl", cells[i].args, &values[i], &type) != 1) state.SkipWithError(cells[i].args.c_str());
        });
      }
    });
    if (std::getenv("VY_BENCH_CELLS")) std::fprintf(stderr, "round: %.0f ms\n", (total - before) * 1000);
    std::vector<double> plain(cells.size());
    floor = std::min(floor, Seconds([&] {
                       for (size_t i = 0; i < cells.size(); ++i) plain[i] = GetCountedDouble(&Db(), cells[i].tail);
                     }));
    for (size_t i = 0; i < cells.size(); ++i)
      if (std::abs(StrToDouble(values[i]) - plain[i]) > 1e-6) state.SkipWithError(("differs: " + cells[i].args).c_str());
    vybench::DumpLines(".dlcells", values);
  }
  state.counters["x_floor"] = total / double(state.iterations()) / floor;
  state.counters["floor_ms"] = floor * 1000;
  if (std::getenv("VY_BENCH_CELLS") && vybench::OnPg())
    for (size_t i = 0; i < cells.size(); ++i)
      std::fprintf(stderr, "cell %3zu %-28s %8.1f ms\n", i, cells[i].args.c_str(), each[i] * 1000);
  // The floor written by hand is written for SQLite.
  if (vybench::OnPg()) return;
  // The floor written by hand, each value checked against the cell's.
  sqlite3* raw = vybench::OpenStraight(g_root, kDb);
  std::vector<double> best(cells.size(), 1e9);
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < cells.size(); ++i) {
      best[i] = std::min(best[i], Seconds([&] { vybench::StraightRows(raw, cells[i].hand); }));
      if (!cells[i].keyed.empty())
        best[i] = std::min(best[i], Seconds([&] { vybench::StraightRows(raw, cells[i].keyed); }));
    }
  double hand = 0;
  for (double b : best) hand += b;
  // VY_BENCH_CELLS=1: each cell's time beside its hand-written floor's.
  if (std::getenv("VY_BENCH_CELLS"))
    for (size_t i = 0; i < cells.size(); ++i)
      std::fprintf(stderr, "cell %3zu %-28s %8.1f ms  hand %8.1f ms\n", i, cells[i].args.c_str(), each[i] * 1000,
                   best[i] * 1000);
  for (size_t i = 0; i < cells.size(); ++i) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, cells[i].hand.c_str(), -1, &st, nullptr);
    const double v = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : -1;
    sqlite3_finalize(st);
    if (std::abs(v - GetCountedDouble(&Db(), cells[i].tail)) > 1e-6)
      state.SkipWithError(("hand-written differs: " + cells[i].hand).c_str());
    if (i < 10 && std::getenv("VY_BENCH_PLANS"))
      std::fprintf(stderr, "%s:%s\n  program: %s\n", cells[i].hand.c_str(),
                   vybench::StraightPlan(raw, cells[i].hand).c_str(),
                   Db().engine()->Explain("Select " + cells[i].tail).c_str());
  }
  sqlite3_close(raw);
  state.counters["x_hand"] = total / double(state.iterations()) / hand;
  state.counters["hand_ms"] = hand * 1000;
}
BENCHMARK(BM_ReportOfDlCells)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- carry-forward -------------------------------------------------------

// The rows the carry-forward writes, one INSERT ... SELECT per table.
void PlainCarry(CVyDatabase& target) {
  const std::string s = std::string(kDb) + ".dbo.";
  auto copy = [&](const std::string& table, const std::string& cond) {
    const std::string cols = ColumnsWith(target, table, "", "");
    Exec(target, "Insert Into " + table + "(" + cols + ") Select " + cols + " From " + s + table + " " + cond);
  };
  target.BeginTrans();
  for (const char* t : {"Dlco", "Depart", "UserClass", "KBook", "glBank", "ElPriceCl", "LLiDir", "Byq", "Dnb"})
    copy(t, "");
  copy("BJDL", "");
  copy("DlDf", "Where OPNO2='' And CCI<'4'");
  copy("DlDfPer", "Where T2=''");
  copy("UserInfo", "Where BState='1'");
  Exec(target, "Insert Into UserRest(JO,DfRest) Select JO,Sum(DfRest) From " + s + "UserRest Group By JO");
  Exec(target, "Insert Into YsBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) Select JO,'0101','','','',-Cast(JO As INT),sign(Sum(F*MY)),"
               "abs(Sum(F*MY)),'101','101' From " + s + "YsBook Group By JO");
  copy("UserPsd", "");
  copy("DirSheet", "");
  copy("ElPrice", "");
  target.CommitTrans();
}

// The same rows in the same order, written by hand for SQLite: the source
// attached, the carried customers numbered in the order of their first card
// book (a range on the KO index per book), then one INSERT ... SELECT per
// table, each customer's rows in source order ("ORDER BY C.Sq, S.rowid"),
// the balances in one GROUP BY over the remainders and the settled charges
// of the numbers that have one, the opening entries in one GROUP BY. The
// texts are stored padded; the comparisons with '' go through the columns'
// collation. With walk set each customer's rows are looked up through the
// HO index, else the source tables are read in order and sorted.
bool HandCarry(const char* into, bool walk) {
  sqlite3* raw = vybench::OpenStraight(g_root, into);
  if (!raw) return false;
  const std::string src = g_root + "/MQIS/" + kDb + ".db";
  const std::string set = std::string(kDb).substr(3, 4);
  // The customers' rows joined in either order.
  auto of = [walk](const std::string& table) {
    return walk ? "FROM temp.carry C CROSS JOIN src." + table + " S ON S.HO=C.HO "
                : "FROM src." + table + " S CROSS JOIN temp.carry C ON C.HO=S.HO ";
  };
  const std::string rest = "ifnull(JBDF,0)+ifnull(DLDF,0)+ifnull(LLDF,0)+ifnull(DJDF,0)+ifnull(DYDL,0)+ifnull(QTDF,0)-"
                           "ifnull(BC1,0)-ifnull(BC2,0)";
  auto needed = [](const char* u) {
    return vy::Format("(%s.BState='1' OR (%s.BState IN ('8','0') AND %s.BCl=(SELECT max(BCl) FROM src.UserInfo V "
                      "WHERE V.HO=%s.HO)) OR (%s.T1<>'' AND EXISTS(SELECT 1 FROM src.DLDF D WHERE D.HO=%s.HO AND "
                      "D.OPNO2='' AND D.CCI<'4' AND D.MT>=%s.T0 AND D.MT<=%s.T1)))",
                      u, u, u, u, u, u, u, u);
  };
  std::vector<std::string> sqls = {
      "ATTACH '" + src + "' AS src", "BEGIN",
      "CREATE TEMP TABLE carry(Sq INTEGER PRIMARY KEY, HO CHAR(8) COLLATE SSCI UNIQUE)",
      "INSERT INTO temp.carry(HO) SELECT HO FROM (SELECT U.HO AS HO, min(K.KNO) AS book FROM (SELECT DISTINCT "
      "rtrim(KNO) AS KNO FROM src.KBook) K JOIN src.UserInfo U ON U.KO>=K.KNO AND U.KO<substr(K.KNO,1,length(K.KNO)-1)"
      "||char(unicode(substr(K.KNO,-1))+1) GROUP BY U.HO) ORDER BY book, HO"};
  for (const char* t : {"Dlco", "Depart", "UserClass", "KBook", "glBank", "ElPriceCl", "LLiDir", "Byq", "Dnb"})
    sqls.push_back(std::string("INSERT INTO ") + t + " SELECT * FROM src." + t);
  sqls.push_back("INSERT INTO BJDL SELECT S.* " + of("BJDL") + "WHERE substr(S.MT,1,4)>'" + set +
                 "' ORDER BY C.Sq, S.MT, S.rowid");
  sqls.push_back("INSERT INTO DLDF SELECT S.* " + of("DLDF") + "WHERE S.OPNO2='' AND S.CCI<'4' ORDER BY C.Sq, S.rowid");
  sqls.push_back("INSERT INTO DLDFPer SELECT S.* " + of("DLDFPer") +
                 "WHERE upper(S.HO||S.MT) IN (SELECT upper(HO||MT) FROM main.DLDF) ORDER BY C.Sq, S.rowid");
  sqls.push_back("INSERT INTO UserInfo SELECT S.* " + of("UserInfo") + "WHERE " + needed("S") +
                 " ORDER BY C.Sq, S.rowid");
  sqls.push_back("INSERT INTO TXInfo SELECT S.* " + of("TXInfo") +
                 "WHERE EXISTS(SELECT 1 FROM src.UserInfo U WHERE U.HO=S.HO AND U.BCl=S.BCl AND U.BState='0' AND " +
                 needed("U") + ") ORDER BY C.Sq, S.rowid");
  sqls.push_back("INSERT INTO UserRest(JO,DfRest) SELECT JO, round(sum(r),2) FROM (SELECT JO, ifnull(DfRest,0) AS r, 0 "
                 "AS k FROM src.UserRest UNION ALL SELECT JO, " + rest + ", 1 FROM src.DLDF WHERE T2<>'' AND JO IN "
                 "(SELECT JO FROM src.DLDF WHERE T2<>'' AND " + rest + "<>0)) GROUP BY JO HAVING sum(r)>=0.001 "
                 "ORDER BY min(k), JO");
  sqls.push_back("INSERT INTO YSBook(JO,T,FPO,HO,MT,Rn,F,MY,OPNO0,OPNO1) SELECT JO,'0101','          ','        ',"
                 "'      ',-row_number() OVER (ORDER BY JO),CASE WHEN m>0.001 THEN 1 WHEN m<-0.001 THEN -1 ELSE 0 END,"
                 "abs(m),'101','101' FROM (SELECT JO, round(sum(MY*sign(F)),2) AS m FROM src.YSBook GROUP BY JO) "
                 "ORDER BY JO");
  sqls.push_back("INSERT INTO UserPsd SELECT * FROM src.UserPsd");
  // Each class of sheets from its latest sheet up to the earliest carried
  // month.
  static const char* const kSheets[] = {"Elnet", "LLiPercent", "ElPrice", "Bh1", "Bh2", "DnbDl"};
  for (int cl = 0; cl <= 5; ++cl) {
    const std::string from = vy::Format(
        "ifnull((SELECT max(T) FROM src.DirSheet WHERE Cl='%d' AND (T<=(SELECT min(MT) FROM main.DLDF) OR "
        "NOT EXISTS(SELECT 1 FROM main.DLDF))),'')", cl);
    sqls.push_back(std::string("INSERT INTO ") + kSheets[cl] + " SELECT * FROM src." + kSheets[cl] + " WHERE T>=" + from);
    sqls.push_back(vy::Format("INSERT INTO DirSheet SELECT * FROM src.DirSheet WHERE Cl='%d' AND T>=", cl) + from);
  }
  for (const char* sql : {"COMMIT", "DETACH src"}) sqls.push_back(sql);
  bool ok = true;
  for (const std::string& sql : sqls) {
    if (ok && std::getenv("VY_BENCH_PLANS") && sql.rfind("INSERT", 0) == 0)
      std::fprintf(stderr, "hand: %.100s\n %s\n", sql.c_str(), vybench::StraightPlan(raw, sql).c_str());
    char* err = nullptr;
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    if (ok && sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "refused: %s\n%s\n", err ? err : "", sql.c_str());
      ok = false;
    }
    sqlite3_free(err);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    const double ms = (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
    if (std::getenv("VY_BENCH_PLANS") && ms > 20) std::fprintf(stderr, "hand %8.1f ms %.60s\n", ms, sql.c_str());
  }
  sqlite3_close(raw);
  return ok;
}

std::string DumpYear(const std::string& to, const char* db);

// Every table of the year file, its rows as stored (no order asked).
void DumpYear(CVyDatabase& db) {
  if (!std::getenv("VY_BENCH_DUMP")) return;
  std::vector<std::string> lines;
  CVyDbRd names(0, 0, 1, &db);
  names.OpenSql("Select name From sysobjects Where xtype='U' Order By name");
  std::vector<std::string> tables;
  for (; !names.IsEOF(); names.MoveNext()) tables.push_back(names.m_sValues[0]);
  for (const std::string& t : tables) {
    std::vector<std::string> cols;
    GetColumnNames(&db, t, cols);
    lines.push_back("== " + t);
    CVyDbRd rd(0, 0, int(cols.size()), &db);
    rd.OpenSql("Select * From " + t);
    for (; !rd.IsEOF(); rd.MoveNext()) {
      std::string l;
      for (size_t i = 0; i < cols.size(); ++i) l += rd.m_sValues[i] + "|";
      lines.push_back(l);
    }
  }
  vybench::DumpLines(".carry", lines);
}

void BM_CarryForwardIntoEmptyYear(benchmark::State& state) {
  double total = 0, floor = 1e9, handWalk = 1e9, handScan = 1e9;
  for (auto _ : state) {
    CVyDatabase target, plain;
    MakeYear(kNew);
    OpenYear(kNew, target);
    const int shown = g_sink.shown;
    total += Seconds([&] {
      if (!DlCarryForward(0, "1", &Db(), &target, {})) state.SkipWithError("refused");
    });
    if (g_sink.shown != shown) state.SkipWithError("a message was shown");
    DumpYear(target);
    MakeYear(kFloor);
    OpenYear(kFloor, plain);
    floor = std::min(floor, Seconds([&] { PlainCarry(plain); }));
    for (const char* t : {"UserInfo", "DLDF", "DLDFPer", "BJDL", "UserRest", "YSBook", "UserPsd"}) {
      const std::string q = std::string("Count(*) From ") + t;
      if (GetCountedInt(&target, q) != GetCountedInt(&plain, q)) state.SkipWithError((std::string("rows of ") + t).c_str());
    }
    plain.Close();
    if (!vybench::OnPg()) {
      // The program's year file as sqlite3 .dump gives it, for a byte
      // comparison with the hand-written one's (VY_BENCH_DUMP).
      const std::string mine = std::getenv("VY_BENCH_DUMP") ? DumpYear(g_root + "/carried.sql", kNew) : "";
      for (int walk = 0; walk < 2; ++walk) {
        MakeYear(kFloor);
        OpenYear(kFloor, plain);
        plain.Close();
        bool ok = false;
        double& best = walk ? handWalk : handScan;
        best = std::min(best, Seconds([&] { ok = HandCarry(kFloor, walk); }));
        plain.OpenEx(vybench::Dsn() + ";DATABASE=" + kFloor);
        for (const char* t : {"UserInfo", "DLDF", "DLDFPer", "BJDL", "UserRest", "YSBook", "UserPsd"}) {
          const std::string q = std::string("Count(*) From ") + t;
          if (!ok || GetCountedInt(&target, q) != GetCountedInt(&plain, q))
            state.SkipWithError((std::string("rows of ") + t + " by hand").c_str());
        }
        plain.Close();
        if (mine.empty()) continue;
        const std::string theirs = DumpYear(g_root + "/hand.sql", kFloor);
        const bool same = !theirs.empty() && std::system(("cmp -s '" + mine + "' '" + theirs + "'").c_str()) == 0;
        std::fprintf(stderr, "carried year file by the program and by hand (%s): %s\n", walk ? "walk" : "scan",
                     same ? "identical" : "DIFFERENT");
        if (!same) std::system(("cp '" + theirs + "' '" + std::getenv("VY_BENCH_DUMP") + ".hand.sql' && cp '" + mine +
                                "' '" + std::getenv("VY_BENCH_DUMP") + ".carried.sql'").c_str());
        std::remove(theirs.c_str());
      }
      if (!mine.empty()) std::remove(mine.c_str());
    }
    target.Close();
  }
  state.counters["x_floor"] = total / double(state.iterations()) / floor;
  state.counters["floor_ms"] = floor * 1000;
  if (!vybench::OnPg()) {
    const double hand = std::min(handWalk, handScan);
    state.counters["x_hand"] = total / double(state.iterations()) / hand;
    state.counters["hand_ms"] = hand * 1000;
    state.counters["hand_walk_ms"] = handWalk * 1000;
    state.counters["hand_scan_ms"] = handScan * 1000;
    state.counters["program_ms"] = total / double(state.iterations()) * 1000;
  }
}
BENCHMARK(BM_CarryForwardIntoEmptyYear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// ---- customer number length ---------------------------------------------

// One UPDATE per table and column set, in one transaction.
void PlainLengthen(const std::string& z) {
  CVyDatabase& db = Db();
  db.BeginTrans();
  const std::string ho = "HO='" + z + "'+HO", jo = "JO='" + z + "'+JO";
  for (const std::string& sql :
       {"Update TXInfo Set " + ho, "Update UserInfo Set " + ho + "," + jo, "Update DLDF Set " + ho + "," + jo,
        "Update DLDFPer Set " + ho + "," + jo, "Update YSBook Set " + jo, "Update YSBook Set " + ho + " Where HO<>''",
        "Update BJDL Set " + ho, "Update UserPsd Set " + ho, "Update UserRest Set " + jo})
    Exec(db, sql);
  db.CommitTrans();
}

// The same end state, written by hand for SQLite: the tables rewritten
// whole without their number indexes (the operation log keeps its own),
// '0' before the padded CHAR(8) number, cut back to its eight bytes, one
// statement per table; the indexes built again and sampled, as the
// program leaves them.
bool HandLengthen() {
  sqlite3* raw = vybench::OpenStraight(g_root, kDb);
  auto exec = [&](const std::string& sql) { return sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; };
  static const char* const kIndexes[][3] = {{"UserInfo", "UserInfo1", "HO"}, {"UserInfo", "UserInfo3", "JO"},
                                            {"DLDF", "DLDF1", "HO"},         {"DLDF", "DLDF3", "JO"},
                                            {"DLDFPer", "DLDFPer1", "HO"},   {"DLDFPer", "DLDFPer3", "JO"},
                                            {"YSBook", "YSBook1", "JO"},     {"YSBook", "YSBook2", "HO"},
                                            {"BJDL", "BJDL", "MT,HO"},       {"UserPsd", "UserPsd", "HO"},
                                            {"UserRest", "UserRest", "JO"}};
  bool ok = exec("BEGIN");
  for (const auto& i : kIndexes) ok = ok && exec(vy::Format("DROP INDEX \"%s$%s\"", i[0], i[1]));
  const std::string ho = "HO=substr('0'||HO,1,8)", jo = "JO=substr('0'||JO,1,8)";
  for (const std::string& sql :
       {"UPDATE TXInfo SET " + ho, "UPDATE UserInfo SET " + ho + "," + jo, "UPDATE DLDF SET " + ho + "," + jo,
        "UPDATE DLDFPer SET " + ho + "," + jo, "UPDATE YSBook SET " + jo + ",HO=CASE WHEN HO<>'' THEN substr('0'||HO,1,8) ELSE HO END",
        "UPDATE BJDL SET " + ho, "UPDATE UserPsd SET " + ho, "UPDATE UserRest SET " + jo})
    ok = ok && exec(sql);
  for (const auto& i : kIndexes) ok = ok && exec(vy::Format("CREATE INDEX \"%s$%s\" ON %s(%s)", i[0], i[1], i[0], i[2]));
  ok = ok && exec("COMMIT") && exec("PRAGMA analysis_limit=1000");
  for (const auto& i : kIndexes) ok = ok && exec(vy::Format("ANALYZE \"%s$%s\"", i[0], i[1]));
  sqlite3_close(raw);
  return ok;
}

// The processor seconds of the process while f runs, the lesser of it and
// *cpu kept there; the wall-clock seconds returned.
double Timed(const std::function<void()>& f, double* cpu) {
  timespec c0, c1;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
  const double wall = Seconds(f);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
  *cpu = std::min(*cpu, (c1.tv_sec - c0.tv_sec) + (c1.tv_nsec - c0.tv_nsec) / 1e9);
  return wall;
}

// The year file as sqlite3's .dump gives it: the rows in their order, the
// schema sorted (rebuilt indexes come last in it), the statistics left out.
std::string DumpYear(const std::string& to, const char* db) {
  sqlite3* raw = vybench::OpenStraight(g_root, db);
  sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  const std::string file = g_root + "/MQIS/" + db + ".db";
  const std::string cmd = "sqlite3 '" + file + "' .dump | LC_ALL=C grep -a -v -e '^INSERT INTO sqlite_stat' -e '^ANALYZE' | " +
                          "awk '/^CREATE INDEX/{print > \"" + to + ".idx\"; next} {print}' > '" + to +
                          "' && LC_ALL=C sort '" + to + ".idx' >> '" + to + "' && rm -f '" + to + ".idx'";
  return std::system(cmd.c_str()) == 0 ? to : std::string();
}

// With VY_BENCH_DUMP set: lengthened from the same start by the program and
// by the statements of one UPDATE per table (the end state before the
// indexes were set aside), the two year files compared; the result goes
// to <VY_BENCH_DUMP>.lengthen.
void CompareLengthened() {
  const char* base = std::getenv("VY_BENCH_DUMP");
  if (!base || !*base) return;
  const std::string file = g_root + "/MQIS/" + kDb + ".db", start = g_root + "/start.db";
  DumpYear(g_root + "/start.sql", kDb);
  std::system(("cp '" + file + "' '" + start + "' && rm -f '" + g_root + "/start.sql'").c_str());
  if (!ApplyCustomerNumberLength(6, 7)) std::fprintf(stderr, "not lengthened\n");
  const std::string a = DumpYear(g_root + "/program.sql", kDb);
  Db().Close();
  std::system(("cp '" + start + "' '" + file + "' && rm -f '" + file + "-wal' '" + file + "-shm' '" + start + "'").c_str());
  Db().OpenEx(std::string("DSN=MQIS;DATABASE=") + kDb);
  PlainLengthen("0");
  StoreSystemParam(&Db(), 0, 6, "7");
  const std::string b = DumpYear(g_root + "/plain.sql", kDb);
  const bool same = !a.empty() && !b.empty() && std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
  std::fprintf(stderr, "year file lengthened by the program and by one UPDATE per table: %s\n",
               same ? "identical" : "DIFFERENT");
  if (FILE* f = std::fopen((std::string(base) + ".lengthen").c_str(), "wb")) {
    std::fprintf(f, "%s\n", same ? "identical" : "different");
    std::fclose(f);
  }
  std::system(("rm -f '" + a + "' '" + b + "'").c_str());
  if (!ApplyCustomerNumberLength(7, 6)) std::fprintf(stderr, "not shortened\n");
}

void BM_LengthenCustomerNumber(benchmark::State& state) {
  if (std::getenv("VY_BENCH_PLANS"))
    for (const char* t : {"UserInfo", "DLDF"})
      std::fprintf(stderr, "lengthen: %s\n",
                   Db().engine()->Explain(vy::Format("Update %s Set HO='0'+HO,JO='0'+JO Where Left(KO,5) In ('%s','%s')",
                                                     t, Book(0).c_str(), Book(kBook).c_str())).c_str());
  // On the server: the program against one UPDATE per table through the
  // layer (the hand-written floor and the file comparison are SQLite's).
  const bool pg = vybench::OnPg();
  if (!pg) CompareLengthened();
  double total = 0, floor = 1e9, hand = 1e9, cpu = 1e9, floorCpu = 1e9, handCpu = 1e9;
  for (auto _ : state) {
    total += Timed([&] {
      if (!ApplyCustomerNumberLength(6, 7)) state.SkipWithError("refused");
    }, &cpu);
    DlRecParams().m_nParams[6] = 7;
    if (GetCountedString(&Db(), "Max(HO) From DLDF") != vy::Format("0%06d", g_customers - 1))
      state.SkipWithError("not lengthened");
    if (!ApplyCustomerNumberLength(7, 6)) state.SkipWithError("not shortened");
    DlRecParams().m_nParams[6] = 6;
    floor = std::min(floor, Timed([] { PlainLengthen("0"); }, &floorCpu));
    StoreSystemParam(&Db(), 0, 6, "7");
    if (!ApplyCustomerNumberLength(7, 6)) state.SkipWithError("not shortened after the floor");
    if (pg) continue;
    bool ok = false;
    hand = std::min(hand, Timed([&] { ok = HandLengthen(); }, &handCpu));
    if (!ok || GetCountedString(&Db(), "Max(HO) From DLDF") != vy::Format("0%06d", g_customers - 1))
      state.SkipWithError("not lengthened by hand");
    StoreSystemParam(&Db(), 0, 6, "7");
    if (!ApplyCustomerNumberLength(7, 6)) state.SkipWithError("not shortened after the hand-written floor");
  }
  state.counters["program_ms"] = total / double(state.iterations()) * 1000;
  state.counters["x_floor"] = total / double(state.iterations()) / floor;
  state.counters["floor_ms"] = floor * 1000;
  state.counters["cpu_s"] = cpu;
  state.counters["floor_cpu_s"] = floorCpu;
  if (pg) return;
  state.counters["x_hand"] = total / double(state.iterations()) / hand;
  state.counters["hand_ms"] = hand * 1000;
  state.counters["hand_cpu_s"] = handCpu;
}
BENCHMARK(BM_LengthenCustomerNumber)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  SetUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_app.reset();
  vy::ui::Install(nullptr);
  if (!vybench::PgCluster().empty() && !vybench::StopThrowawayServer(vybench::PgCluster())) return 1;
  std::string rm = "rm -rf '" + g_root + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
