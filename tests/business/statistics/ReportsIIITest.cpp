// The energy and charge detail sheet, the upload summary file and the
// statistics over its pre-summed tables on the worked example: the rows and
// footer of the sheet, the Dlrpt rows restored from the written file, the
// report over them, and a run whose insert fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "business/model/DlSchema.h"
#include "business/statistics/DldfSheet.h"
#include "business/statistics/DlReport.h"
#include "business/statistics/UploadSummary.h"
#include "common/StrUtil.h"
#include "common/VyCsTab.h"
#include "platform/paths/Paths.h"
#include "shell/admin/VyMDBBak.h"
#include "tests/business/statistics/StatsFixture.h"

namespace {

// The command with its file chosen and, when failDlrpt2, a Dlrpt2 that
// refuses the inserts (a column missing).
class TestUpload : public CUploadSummary {
 public:
  explicit TestUpload(std::string path, bool failDlrpt2 = false) : path_(std::move(path)), fail_(failDlrpt2) {}
  bool AskPath(const std::string& folder, const std::string& name, std::string& path) override {
    folder_ = folder, name_ = name;
    path = path_;
    return true;
  }
  void CreateTables(CVyDatabase& temp) override {
    CUploadSummary::CreateTables(temp);
    if (!fail_) return;
    temp.ExecSQL("Drop Table Dlrpt2");
    temp.ExecSQL("Create Table Dlrpt2(KO Char(7),KNO Char(10),MT Char(8),T2 Char(6))");
  }
  std::string path_, folder_, name_;
  bool fail_;
};

bool Exists(const std::string& path) { return std::ifstream(vy::NativePath(path)).good(); }
std::string Content(const std::string& path) {
  std::ifstream in(vy::NativePath(path), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A list's rows a line each; on the server, whose grouping without an
// order comes in an order of its own, sorted.
std::vector<std::string> Lines(const CDlrptList& list) {
  std::vector<std::string> out;
  for (const CDlrptRow& r : list.rows) {
    std::string l = r.KNO + "|" + r.KO + "|" + r.MT + "|" + r.T2;
    for (int v : r.m_nValues) l += vy::Format("|%d", v);
    for (double v : r.m_dValues) l += vy::Format("|%.2lf", v);
    out.push_back(l);
  }
  if (std::string(vy::test::Dsn()) != "MQIS") std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

class ReportsIIITest : public StatsTest {
 protected:
  void SetUp() override {
    StatsTest::SetUp();
    ex_->kMonth = kMonth = vy::Format("%d05", DlSessionYear());
    BuildWorkedExample();
    ex_->AddArrearsAndCheckMeters();
    H4 = ex_->H4;
    Messages().Clear();
  }
  // The sheet with every column shown, its rows as Requery leaves them.
  std::unique_ptr<StatData<CDldfSheetReport>> Sheet(int kind, const std::string& value, const std::string& month) {
    auto d = std::make_unique<StatData<CDldfSheetReport>>(195);
    d->BuildForm();
    if (d->FindColumn(30) < 0) {
      for (CVyFormFormula& f : d->m_FormDef.m_Formulas) f.nType = f.nType % 100 + 100;
      EXPECT_TRUE(d->m_FormDef.Store(nullptr, true));
      d->BuildForm();
    }
    d->GetReport().SetQuery({kind, value, month});
    d->Requery();
    return d;
  }
  std::string File(const char* name) { return dir_->data() + "/" + name; }
  // The sum of a Dlrpt column over a condition, as text.
  std::string Sum(CVyDatabase& on, const std::string& table, const std::string& col, const std::string& where) {
    return NumToStr(GetSqlDouble(&on, "Select Sum(" + col + ") From " + table + " Where " + where), 0, 0, 2);
  }
  int Databases() {
    CVyDatabase master;
    EXPECT_TRUE(master.OpenEx((std::string("DSN=") + vy::test::Dsn())));
    return GetSqlInt(&master, "Select Count(*) From sysdatabases");
  }

  std::string H4;
};

TEST_F(ReportsIIITest, DetailSheetOfACardBookInAMonth) {
  auto d = Sheet(2, "01001", "05");
  ASSERT_EQ(d->GetRowCount(), 2);
  const int h1 = d->Cell(0, 2) == H1 ? 0 : 1, h2 = 1 - h1;
  EXPECT_EQ(d->Cell(h1, 2), H1);
  EXPECT_EQ(d->Cell(h2, 2), H2);
  const std::vector<std::vector<std::string>> want = {{"1000", "1120", "120", "60.00", "0.50"},
                                                      {"500", "580", "80", "40.00", "0.50"}};
  for (int r : {h1, h2}) {
    const auto& w = want[size_t(r == h1 ? 0 : 1)];
    EXPECT_EQ((std::vector<std::string>{d->Cell(r, 30), d->Cell(r, 31), d->Cell(r, 44), d->Cell(r, 51),
                                        d->Cell(r, 60)}),
              w);
    EXPECT_EQ(d->Cell(r, 5), "户" + d->Cell(r, 2));
  }
  // A customer with one active meter leaves the second meter's cells empty.
  EXPECT_EQ(d->Cell(h1, 32), "");
  CDldfSheetReport& s = d->GetReport();
  const DldfSheetFoot f = s.Foot(0, d->GetRowCount());
  EXPECT_EQ(CDldfSheetReport::CountText(f.records), "合计：2票");
  EXPECT_EQ(f.namePos, d->FindColumn(5));
  auto foot = [&](int code) {
    for (size_t i = 0; i < f.positions.size(); ++i)
      if (f.positions[i] == d->FindColumn(code)) return f.texts[i];
    return std::string("-");
  };
  EXPECT_EQ(foot(44), "200");
  EXPECT_EQ(foot(51), "100.00");
  EXPECT_EQ(foot(57), "100.00");
  CVyFormHeadNote note;
  note.sNote = "报表时间";
  ASSERT_TRUE(s.GetNoteValue(note));
  EXPECT_EQ(note.sWords, vy::Format("%d年05月", DlSessionYear()));
  note.sNote = "代征资金注";
  ASSERT_TRUE(s.GetNoteValue(note));
  EXPECT_EQ(note.sWords, "注：每kw·h收代征资金0.00元。");
  DlRecParams().m_dParams[0] = 0.025;
  ASSERT_TRUE(s.GetNoteValue(note));
  EXPECT_EQ(note.sWords, "注：每kw·h收代征资金0.025元。");
}

TEST_F(ReportsIIITest, DetailSheetOfOneCustomerOverAllMonths) {
  auto d = Sheet(0, H4, "");
  ASSERT_EQ(d->GetRowCount(), 2);
  const int y = DlSessionYear();
  EXPECT_EQ(d->Cell(0, 171), "04.15");
  EXPECT_EQ(d->Cell(1, 171), "05.15");
  EXPECT_EQ(d->Cell(0, 157), "30.00");
  EXPECT_EQ(d->Cell(1, 157), "45.00");
  const DldfSheetFoot f = d->GetReport().Foot(0, 2);
  EXPECT_EQ(f.records, 2);
  EXPECT_NE(std::find(f.texts.begin(), f.texts.end(), "75.00"), f.texts.end());
  CVyFormHeadNote note;
  note.sNote = "报表时间";
  ASSERT_TRUE(d->GetReport().GetNoteValue(note));
  EXPECT_EQ(note.sWords, "");
  (void)y;

  // A record whose customer has no valid version (empty 户名) still
  // counts, as its sums do; an empty result counts nothing.
  Exec(vy::Format("UPDATE UserInfo SET BState='0' WHERE HO='%s'", H2.c_str()));
  d = Sheet(2, "01001", "05");
  ASSERT_EQ(d->GetRowCount(), 2);
  EXPECT_EQ(d->GetReport().Foot(0, 2).records, 2);
  d = Sheet(2, "09", "05");
  EXPECT_EQ(d->GetRowCount(), 0);
  EXPECT_EQ(d->GetReport().Foot(0, 1).records, 0);
}

// Tables 0 to 2 take their sums from one pass grouped finer: each table's
// rows are those of its own statement, in its order: codes with letters
// order as their columns compare (trade and transformer case-blind) and
// the office prefix by its bytes; trades and transformers shared across
// offices and months, settled and open records.
TEST_F(ReportsIIITest, UploadSumsOfThreeTablesFromOnePass) {
  const std::string y = vy::Format("%d", DlSessionYear());
  struct Extra {
    const char *ho, *ko, *uo, *wo;
    int month;
    bool settled;
  };
  for (const Extra& e : {Extra{"000021", "a1001", "b1", "a10101", 3, true}, Extra{"000022", "B1001", "C1", "B10101", 3, false},
                         Extra{"000023", "a1001", "C1", "B10101", 4, true}, Extra{"000024", "01001", "b1", "a10101", 5, false},
                         Extra{"000025", "B1001", "01", "010101", 5, true}, Extra{"000026", "01002", "b1", "B10101", 3, true}}) {
    CDlDfRec r;
    r.HO = r.JO = e.ho, r.KO = e.ko, r.UO = e.uo, r.WO = e.wo, r.MT = vy::Format("%s%02d", y.c_str(), e.month);
    if (e.settled) r.T[2] = vy::Format("%s%02d15", y.c_str(), e.month + 1);
    r.JFDL = 11, r.DLDF = 5.55, r.BC1 = e.settled ? 5.55 : 0;
    Exec(r.GetInsertSql());
  }
  std::vector<std::vector<CDlrptRow>> sums;
  ASSERT_TRUE(CUploadSummary::ReadChargeSums(db(), sums));
  ASSERT_EQ(sums.size(), 3u);
  for (int t = 0; t < 3; ++t) {
    CDlrptList own, shared;
    ASSERT_TRUE(CUploadSummary::CollectDlrpt(t, db(), own));
    ASSERT_TRUE(CUploadSummary::CollectDlrpt(t, db(), shared, &sums[size_t(t)]));
    EXPECT_EQ(Lines(shared), Lines(own)) << t;
    EXPECT_GE(sums[size_t(t)].size(), 4u) << t;
  }
  EXPECT_TRUE(Messages().Texts().empty());
}

// The customer counts of tables 0 to 2 from one statement grouped finer,
// their sums over offices of double-byte codes and NULL amounts, and the
// tariff-class sums of table 3 from one scan of the parts: each
// table's rows those of its own statements, in their order, over codes
// that order by their column's collation or by their bytes, customers of
// several months, closed, changed, with no end or a NULL one, and rows the
// statements leave out.
TEST_F(ReportsIIITest, UploadCountsAndClassSumsAsTheirOwnStatements) {
  const int y = DlSessionYear();
  struct Customer {
    const char *ho, *ko, *uo, *wo, *state, *t0, *t1;
    int bcl;
    const char* cci;
  };
  for (const Customer& c : {Customer{"000031", "a1001", "b1", "a10101", "1", "01", "", 0, "0"},
                            Customer{"000032", "B1001", "C1", "B10101", "7", "02", "03", 1, "0"},
                            Customer{"000033", "a1002", "C1", "B10101", "1", "03", nullptr, 2, "1"},
                            Customer{"000034", "01001", "b1", "a10101", "7", "01", "02", 0, "3"},
                            Customer{"000035", "B1001", "01", "010101", "1", "04", "  ", 1, "0"},
                            Customer{"000036", "01002", "b1", "B10101", "1", "02", "", 0, "4"},
                            Customer{"000037", "a1001", "b1", "a10101", "1", nullptr, "", 0, "0"},
                            Customer{"000038", "a1001", "b1", "a10101", nullptr, "02", "02", -1, "0"}}) {
    auto month = [y](const char* m) {
      return m ? vy::Format("'%s'", (*m && *m != ' ') ? vy::Format("%d%s", y, m).c_str() : m) : std::string("NULL");
    };
    // A BCl of -1 or a state of nullptr stands for NULL.
    Exec(vy::Format("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,UO,WO,BState,T0,T1,CCI) VALUES(%s,'%s','%s','%s','户',"
                    "'%s','%s',%s,%s,%s,'%s')",
                    c.bcl < 0 ? "NULL" : vy::Format("%d", c.bcl).c_str(), c.ho, c.ko, c.ho, c.uo, c.wo,
                    c.state ? vy::Format("'%s'", c.state).c_str() : "NULL", month(c.t0).c_str(), month(c.t1).c_str(),
                    c.cci));
  }
  struct Part {
    const char *ho, *ko, *djcl, *t2, *cci;
    int month;
    double df;
  };
  for (const Part& p : {Part{"000031", "a1001", "b1", "", "0", 3, 1.11}, Part{"000032", "B1001", "C1", "15", "0", 3, 2.22},
                        Part{"000033", "a1002", "C1", "15", "1", 4, 3.33}, Part{"000034", "01001", "b1", "", "3", 4, 4.44},
                        Part{"000035", "B1001", "01", "20", "0", 3, 5.55}, Part{"000036", "01002", "b1", "", "4", 3, 6.66},
                        Part{"000031", "a1001", "C1", "15", "0", 3, 0.07}, Part{"000038", "城1001", "b1", "", "0", 4, 0.10},
                        Part{"000039", "城2001", "b1", "", "0", 4, 0.20}}) {
    const std::string t2 = *p.t2 ? vy::Format("%d%02d%s", y, p.month + 1, p.t2) : std::string();
    Exec(vy::Format("INSERT INTO DLDFPer(HO,KO,JO,MT,DJCL,DL,DF,BC1,CCI,T2) VALUES('%s','%s','%s','%d%02d','%s',7,%.2f,"
                    "%.2f,'%s','%s')",
                    p.ho, p.ko, p.ho, y, p.month, p.djcl, p.df, *p.t2 ? p.df : 0.0, p.cci, t2.c_str()));
  }
  // Charge records of double-byte offices, with NULL amounts.
  for (const char* ko : {"城1001", "城2001", "城1002"})
    Exec(vy::Format("INSERT INTO DLDF(HO,KO,JO,UO,WO,MT,T2,JFDL,DLDF,BC1,CCI) VALUES('000040','%s','000040','b1',"
                    "'城0101','%d04','%d0501',5,0.35,NULL,'0')",
                    ko, y, y));
  std::vector<std::vector<CDlrptRow>> charges;
  ASSERT_TRUE(CUploadSummary::ReadChargeSums(db(), charges));
  for (int t = 0; t < 3; ++t) {
    CDlrptList own, shared;
    ASSERT_TRUE(CUploadSummary::CollectDlrpt(t, db(), own));
    ASSERT_TRUE(CUploadSummary::CollectDlrpt(t, db(), shared, &charges[size_t(t)]));
    EXPECT_EQ(Lines(shared), Lines(own)) << t;
  }
  const int last = CUploadSummary::LatestMonth(db());
  ASSERT_GE(last, 4);
  std::vector<std::vector<CDlrptCounts>> counts;
  ASSERT_TRUE(CUploadSummary::ReadCounts(db(), last, counts));
  ASSERT_EQ(counts.size(), 3u);
  for (int t = 0; t < 3; ++t) {
    CDlrptList own, shared;
    ASSERT_TRUE(CUploadSummary::CollectDlrpt(t, db(), own));
    ASSERT_TRUE(CUploadSummary::CollectDlrpt(t, db(), shared, nullptr, &counts[size_t(t)]));
    EXPECT_EQ(Lines(shared), Lines(own)) << t;
    EXPECT_GE(counts[size_t(t)].size(), 3u) << t;
  }
  std::vector<CDlrptRow> sums;
  ASSERT_TRUE(CUploadSummary::ReadClassSums(db(), sums));
  CDlrptList own, shared;
  ASSERT_TRUE(CUploadSummary::CollectDlrpt(3, db(), own));
  ASSERT_TRUE(CUploadSummary::CollectDlrpt(3, db(), shared, &sums));
  EXPECT_EQ(Lines(shared), Lines(own));
  EXPECT_GE(sums.size(), 6u);
  // Without a month with charges there are no counts.
  ASSERT_TRUE(CUploadSummary::ReadCounts(db(), 0, counts));
  for (const auto& c : counts) EXPECT_TRUE(c.empty());
  EXPECT_TRUE(Messages().Texts().empty());
}

TEST_F(ReportsIIITest, UploadSummaryRestoredAndReportedOver) {
  const std::string path = File("汇总.dldrpt");
  const int before = Databases();
  {
    TestUpload up(path);
    Messages().Push(vy::ui::Answer::Ok);
    up.Generate();
    EXPECT_EQ(up.folder_, "");
    EXPECT_EQ(up.name_, CUploadSummary::DefaultName(""));
  }
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{vy::Format("已成功地生成上报数据文件：%s！", path.c_str())}));
  ASSERT_TRUE(Exists(path));
  EXPECT_FALSE(Exists(path + ".tmp"));
  EXPECT_EQ(Databases(), before);
  {
    CVyCsTab cs(GetLocalDb());
    EXPECT_EQ(cs.GetValue(VyCs::kLastFiles, VyCs::kUploadFileCsN), path);
  }

  // Restored (mode 3) into a scratch database.
  CreateYear("scratch");
  CVyDatabase scratch;
  ASSERT_TRUE(scratch.OpenEx((std::string("DSN=") + vy::test::Dsn() + ";DATABASE=scratch")));
  CVyMDBBak bak(&scratch);
  bak.m_createTables = [](CVyDatabase* on) {
    CDlParams p;
    CreateBusinessTables(on, p);
  };
  ASSERT_TRUE(bak.Restore(path, 3));
  EXPECT_EQ(bak.m_sDatabaseName, "VyReportMDB");
  EXPECT_EQ(bak.m_nProductNo, 16);
  const std::string may = kMonth, office = "KO='01' And KNO='01' And MT='" + may + "'";
  const std::string paid = office + " And T2='" + may + "'", open = office + " And T2=''";
  const std::vector<std::pair<std::string, std::string>> want = {
      {"v20", "3"}, {"v51", "290"}, {"v72", "145"}, {"v91", "130"}, {"v92", "15"}, {"v93", "1.2"}};
  for (const auto& [col, value] : want) EXPECT_EQ(Sum(scratch, "Dlrpt0", col, paid), value) << col;
  EXPECT_EQ(GetSqlInt(&scratch, "Select Count(*) From Dlrpt0 Where " + paid), 1);
  EXPECT_EQ(Sum(scratch, "Dlrpt0", "v1", open), "4");
  EXPECT_EQ(Sum(scratch, "Dlrpt0", "v20", open), "1");
  EXPECT_EQ(Sum(scratch, "Dlrpt0", "v72", open), "45");
  // Count rows for January to May, the latest month with charges.
  std::vector<std::string> months;
  CVyDbRd rd(0, 0, 1, &scratch);
  ASSERT_TRUE(rd.OpenSql("Select MT From Dlrpt0 Where v1>0 Order By MT"));
  for (; !rd.IsEOF(); rd.MoveNext()) months.push_back(rd.m_sValues[0].substr(4));
  EXPECT_EQ(months, (std::vector<std::string>{"01", "02", "03", "04", "05"}));
  // Tariff classes carry no counts; the code tables came along.
  EXPECT_EQ(ColumnExists(&scratch, "Dlrpt3", "v1"), 0);
  EXPECT_EQ(Sum(scratch, "Dlrpt3", "v72", "KNO='01' And MT='" + may + "'"), "190");
  EXPECT_EQ(GetSqlString(&scratch, "Select NA From Depart Where KNO='01'"), "城区营业所");
  EXPECT_EQ(GetSqlInt(&scratch, "Select Count(*) From UserInfo"), 0);

  // The statistics by business office over the restored tables.
  StatData<CDlReportReport> r(240);
  r.BuildForm();
  CVyFormDef& def = r.m_FormDef;
  def.m_Formulas.resize(2);
  for (const char* c : {"M1", "MM72", "MN72"})
    def.m_Formulas.emplace_back(100, 1010, c[1] == '1' ? 0 : 2, c[1] == '1' ? 0 : 2, std::string("项/NUMBER/RIGHT/1/0/") + c);
  ASSERT_TRUE(def.Store(nullptr, true));
  r.BuildForm();
  r.GetReport().SetMonthAndOffice("05", "");
  r.m_pDb = &scratch;
  r.Requery();
  const int key = r.m_nShowCount;
  int row = -1;
  for (int i = 0; i < r.GetRowCount(); ++i)
    if (r.m_Rows[size_t(i)][size_t(key)] == "01") row = i;
  ASSERT_GE(row, 0);
  EXPECT_EQ((std::vector<std::string>{r.m_Rows[size_t(row)][2], r.m_Rows[size_t(row)][3], r.m_Rows[size_t(row)][4]}),
            (std::vector<std::string>{"4", "145.00", "190.00"}));
  scratch.Close();
}

TEST_F(ReportsIIITest, AFailedInsertWritesNoFile) {
  const std::string path = File("汇总.dldrpt");
  {
    std::ofstream old(vy::NativePath(path), std::ios::binary);
    old << "earlier";
  }
  const int before = Databases();
  Messages().Push(vy::ui::Answer::Ok);
  TestUpload(path, true).Generate();
  EXPECT_EQ(Content(path), "earlier");
  EXPECT_FALSE(Exists(path + ".tmp"));
  for (const std::string& t : Messages().Texts()) EXPECT_EQ(t.find("已成功地生成上报数据文件"), std::string::npos) << t;
  ASSERT_FALSE(Messages().Texts().empty());
  EXPECT_EQ(Messages().Texts()[0].find("执行下列SQL语句时出错！"), 0u);
  EXPECT_EQ(Databases(), before);

  Messages().Clear();
  TestUpload again(path);
  Messages().Push(vy::ui::Answer::Ok);
  again.Generate();
  // The folder of the last file is remembered, also after the failure.
  EXPECT_EQ(again.folder_, dir_->data());
  EXPECT_EQ(Messages().Texts(), (std::vector<std::string>{vy::Format("已成功地生成上报数据文件：%s！", path.c_str())}));
  EXPECT_NE(Content(path), "earlier");
}
