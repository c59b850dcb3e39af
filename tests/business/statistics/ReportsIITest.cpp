// The arrears reports, the line-loss assessment and the energy and charge
// statistics on the worked example: the rows, notes and totals they give,
// the checks of their dialogs and what of their conditions reaches SQL.
#include <gtest/gtest.h>

#include "business/statistics/DfsqNot.h"
#include "business/statistics/DlDfCost.h"
#include "business/statistics/DlDfSum.h"
#include "common/StrUtil.h"
#include "tests/business/statistics/StatsFixture.h"

namespace {

// A report document without a window whose rows are read before the
// scaling of the number columns.
template <class Report>
class ReportRows : public StatData<Report> {
 public:
  explicit ReportRows(int kind) : StatData<Report>(kind) { this->BuildForm(); }
  // The shown cells of the row joined by "|", the key cell after a "#".
  std::string Row(int r) const {
    std::string out;
    const auto& cells = this->m_Rows[size_t(r)];
    for (size_t p = 0; p < cells.size(); ++p) out += (p == size_t(this->m_nShowCount) ? "#" : p ? "|" : "") + cells[p];
    return out;
  }
  std::vector<std::string> All() const {
    std::vector<std::string> rows;
    for (int r = 0; r < this->GetRowCount(); ++r) rows.push_back(Row(r));
    return rows;
  }
};

// The line-loss document scales as its window's does.
class LossRows : public ReportRows<CDlDfCostReport> {
 public:
  LossRows() : ReportRows<CDlDfCostReport>(197) {}
  int ScaleNumberColumns() override { return GetReport().ScaleNumberColumns(); }
};

class ReportsIITest : public StatsTest {
 protected:
  void SetUp() override {
    StatsTest::SetUp();
    ex_->kMonth = kMonth = vy::Format("%d05", DlSessionYear());
    BuildWorkedExample();
    ex_->AddArrearsAndCheckMeters();
    H4 = ex_->H4, K1 = ex_->K1, K2 = ex_->K2, K3 = ex_->K3;
    may = kMonth;
  }
  std::unique_ptr<ReportRows<CDfsqNotReport>> Arrears(int kind, DfsqNotQuery q) {
    auto d = std::make_unique<ReportRows<CDfsqNotReport>>(kind);
    d->GetReport().SetQuery(q);
    d->Requery();
    return d;
  }
  // The statistics of a kind with the code and name columns and item
  // columns of the period codes given, stored as the template properties
  // store a changed form.
  std::unique_ptr<ReportRows<CDlDfSumReport>> Sums(int kind, const std::vector<std::string>& codes, DlDfSumQuery q) {
    auto d = std::make_unique<ReportRows<CDlDfSumReport>>(kind);
    CVyFormDef& def = d->m_FormDef;
    def.m_Formulas.resize(2);
    for (const std::string& c : codes) {
      const int dec = StrToInt(c.substr(c.find_first_of("0123456789"))) >= 70 ? 2 : 0;
      def.m_Formulas.emplace_back(100, 1010, dec, dec, "项/NUMBER/RIGHT/1/0/" + c);
    }
    EXPECT_TRUE(def.Store(nullptr, true));
    d->BuildForm();
    d->GetReport().SetQuery(q);
    d->Requery();
    return d;
  }
  DfsqNotQuery Books(std::vector<std::string> books, int all, const std::string& month) {
    DfsqNotQuery q;
    q.books = std::move(books);
    q.all = all;
    q.month = month;
    return q;
  }

  std::string H4, K1, K2, K3, may;
};

TEST_F(ReportsIITest, ArrearsOfTheWorkedExample) {
  DfsqNotQuery q = Books({"01001", "01002"}, 1, may);
  auto doc = Arrears(204, q);
  EXPECT_EQ(doc->All(), (std::vector<std::string>{H4 + "|01002|户" + H4 + "||||2|75.00"}));
  CDfsqNotReport& r = doc->GetReport();
  EXPECT_EQ(r.m_sBookNote, "卡本：01001,01002");
  EXPECT_EQ(r.m_sBandNote, "");
  const DfsqNotTotals t = r.Totals(0, doc->GetRowCount());
  EXPECT_EQ(DfsqNotCountText(t.customers), "合计：1户");
  EXPECT_DOUBLE_EQ(t.amount, 75.00);
  CVyFormHeadNote note;
  note.sNote = "截止月";
  ASSERT_TRUE(r.GetNoteValue(note));
  EXPECT_EQ(note.sWords, vy::Format("%d年 05月", DlSessionYear()));

  EXPECT_EQ(Arrears(206, q)->All(), (std::vector<std::string>{H4 + "|01002|户" + H4 + "||||45.00"}));

  // The band 50 to 100 keeps H4's 75.00 up to May, not its 45.00 of May.
  q.all = 0, q.lower = "50", q.upper = "100";
  doc = Arrears(204, q);
  EXPECT_EQ(doc->GetRowCount(), 1);
  EXPECT_EQ(doc->GetReport().m_sBandNote, "注：50～100 元以内的用户。");
  EXPECT_EQ(Arrears(206, q)->GetRowCount(), 0);
}

TEST_F(ReportsIITest, ArrearsCountEveryListedCustomer) {
  // A customer in arrears whose version is closed keeps a row with its
  // number only, and is counted.
  Exec(vy::Format("UPDATE UserInfo SET BState='0' WHERE HO='%s'", H4.c_str()));
  auto doc = Arrears(204, Books({"01002"}, 1, may));
  EXPECT_EQ(doc->All(), (std::vector<std::string>{H4 + "||||||2|75.00"}));
  EXPECT_EQ(doc->GetReport().m_sBookNote, "卡本：(01002)二号卡本");
  const DfsqNotTotals t = doc->GetReport().Totals(0, 1);
  EXPECT_EQ(t.customers, 1);
  EXPECT_EQ(t.namePos, doc->FindColumn(dfsq_not::kName));
}

TEST_F(ReportsIITest, ArrearsDialogChecksAndNotes) {
  struct Case {
    const char* office;
    int month;
    bool all;
    const char* lower;
    const char* upper;
    const char* message;
    int focus;
  } cases[] = {
      {"", 4, true, "", "", "未选择营业机构！", 0},
      {"01", -1, true, "", "", "未选择截止月份！", 1},
      {"01", 4, true, "abc", "1=1", "", -1},  // 全部 ignores the band texts
      {"01", 4, false, "", "", "", -1},
      {"01", 4, false, "100", "", "", -1},
      {"01", 4, false, "100", "50", "起止金额数不合适！", 2},
      {"01", 4, false, "-5", "50", "起止金额数不合适！", 2},
      {"01", 4, false, "0", "100) Or (1=1", "起止金额数不合适！", 2},
      {"01", 4, false, "1e3", "", "起止金额数不合适！", 2},
  };
  for (const Case& c : cases) {
    const DfsqNotCheck r = CheckDfsqNotConditions(c.office, c.month, c.all, c.lower, c.upper, 2024);
    EXPECT_EQ(r.message, c.message) << c.lower << "/" << c.upper;
    EXPECT_EQ(r.focus, c.focus);
    EXPECT_EQ(r.ok, !*c.message);
    if (r.ok) {
      EXPECT_EQ(r.month, "202405");
    }
  }
  EXPECT_EQ(DfsqNotBandNote(false, "0", "100"), "注：100 元以内的用户。");
  EXPECT_EQ(DfsqNotBandNote(false, "100", ""), "注：100 元以上的用户。");
  EXPECT_EQ(DfsqNotBandNote(false, "", ""), "");
  EXPECT_EQ(DfsqNotBandNote(true, "50", "100"), "");
  EXPECT_EQ(DfsqNotBookNote({"01001", "01002", "01003", "01004"}), "卡本：01001,01002,01003等4本");
  EXPECT_EQ(DfsqNotMonthNote("202405"), "2024年 05月");

  // Stored parameters of another size give the defaults; a short rest of
  // the book codes is dropped.
  ReportRows<CDfsqNotReport> defaults(204);
  EXPECT_EQ(defaults.QueryParams(), (std::vector<std::string>{"", "0", "", "", vy::Format("%d12", DlSessionYear())}));
  EXPECT_EQ(SplitBookCodes("0100101002010"), (std::vector<std::string>{"01001", "01002"}));

  // A stored limit that is no number is no limit, never SQL.
  DfsqNotQuery q = Books({"01002"}, 0, may);
  q.lower = "0";
  q.upper = "1 Or 1=1";
  auto doc = Arrears(204, q);
  EXPECT_EQ(doc->GetRowCount(), 1);
  EXPECT_EQ(doc->GetReport().m_sBandNote, "");
  EXPECT_TRUE(Messages().Texts().empty());
}

TEST_F(ReportsIITest, LineLossOfTheWorkedExample) {
  LossRows doc;
  CDlDfCostReport& r = doc.GetReport();
  r.SetMonth("05");
  doc.Open();
  // HO, name, address, 户数, 抄表户数, meter, customers, loss, rate.
  EXPECT_EQ(doc.All(), (std::vector<std::string>{K1 + "|户" + K1 + "||2|2|400|200|200|50",
                                                  K2 + "|户" + K2 + "||2|2|200|180|20|10",
                                                  K3 + "|户" + K3 + "||2|2|0|200|-200|"}));
  EXPECT_EQ(r.m_sNegativeNote, "注：1只考核表线损为负：" + K3 + "。");
  // The rate of the sums: 20 of 600, not the sum of the rates.
  EXPECT_EQ(r.TotalRate(0, 3), "3.33");
  EXPECT_EQ(r.TotalRate(2, 3), "");
  long long meter = 0, customers = 0, loss = 0;
  for (int row = 0; row < 3; ++row) {
    meter += StrToInt(doc.Cell(row, dldf_cost::kMeter));
    customers += StrToInt(doc.Cell(row, dldf_cost::kEnergy));
    loss += StrToInt(doc.Cell(row, dldf_cost::kLoss));
  }
  EXPECT_EQ(meter, 600);
  EXPECT_EQ(customers, 580);
  EXPECT_EQ(loss, 20);
  CVyFormHeadNote note;
  note.sNote = "报表时间";
  ASSERT_TRUE(r.GetNoteValue(note));
  EXPECT_EQ(note.sWords, vy::Format("%d年05月", DlSessionYear()));

  EXPECT_EQ(DlDfCostNegativeNote({"1", "2", "3", "4"}), "注：4只考核表线损为负：1,2,3等。");
  EXPECT_EQ(DlDfCostRateText(1, 8), "12.5");
  // A stored month that is no month gives today's.
  r.SetMonth("503");
  EXPECT_EQ(r.GetMonth(), r.DefaultParams()[0]);
  EXPECT_EQ(r.GetMonth().size(), 2u);
  EXPECT_EQ(DlDfCostMonthOfItem(DlDfCostMonthItems()[4]), "05");
}

TEST_F(ReportsIITest, ChargeSumsByCardBookAndTransformer) {
  const std::vector<std::string> codes = {"M1", "MN51", "MM72", "MN72", "YN72"};
  DlDfSumQuery q;
  q.month = "05";
  for (int kind : {184, 188}) {
    auto doc = Sums(kind, codes, q);
    const CDlDfSumReport& sum = doc->GetReport();
    const std::vector<std::string> rows = doc->All();
    if (kind == 184) {
      EXPECT_EQ(rows, (std::vector<std::string>{"01|城区营业所|4|380|145.00|190.00|220.00#01",
                                                "  001|一号卡本|2|200|100.00|100.00|100.00#01001",
                                                "  002|二号卡本|2|180|45.00|90.00|120.00#01002"}));
    } else {
      EXPECT_EQ(rows, (std::vector<std::string>{"01|城东变电站|4|380|145.00|190.00|220.00#01",
                                                "  01|东一线|2|200|100.00|100.00|100.00#0101",
                                                "    01|东一线1号变|2|200|100.00|100.00|100.00#010101",
                                                "  02|东二线|2|180|45.00|90.00|120.00#0102",
                                                "    01|东二线1号变|2|180|45.00|90.00|120.00#010201"}));
    }
    // The totals equal the top row.
    std::vector<double> totals(codes.size(), 0);
    for (int r = 0; r < doc->GetRowCount(); ++r)
      if (sum.CountsInTotals(r))
        for (size_t c = 0; c < codes.size(); ++c) totals[c] += StrToDouble(doc->m_Rows[size_t(r)][c + 2]);
    for (size_t c = 0; c < codes.size(); ++c)
      EXPECT_DOUBLE_EQ(totals[c], StrToDouble(doc->m_Rows[0][c + 2])) << kind << " " << codes[c];
  }
}

TEST_F(ReportsIITest, ChargeSumsKeepGroupsWithoutANodeAndFilterByMode) {
  // A customer without a network node: its group has an empty key, and
  // the totals still hold it once.
  ex_->Version("000005", "01002", 0);
  Exec("UPDATE UserInfo SET WO='' WHERE HO='000005'");
  CDlDfRec r;
  r.HO = r.JO = "000005", r.KO = "01002", r.UO = "01", r.MT = may, r.JFDL = 10, r.DLDF = 5;
  Exec(r.GetInsertSql());
  const std::vector<std::string> codes = {"M1", "MN51", "MN72"};
  DlDfSumQuery q;
  q.month = "05";
  for (int kind : {186, 187, 188}) {
    auto doc = Sums(kind, codes, q);
    const CDlDfSumReport& sum = doc->GetReport();
    double energy = 0;
    for (int row = 0; row < doc->GetRowCount(); ++row)
      if (sum.CountsInTotals(row)) energy += StrToDouble(doc->m_Rows[size_t(row)][3]);
    EXPECT_EQ(energy, 390) << kind;
  }

  // Bank collection through bank 01: only H3; a quote in the bank is a
  // text, and a stored prefix that is no number is dropped.
  std::vector<std::string> params = {"05", "01'--", "", "", "", "2", "01"};
  q = ReadDlDfSumQuery(params);
  EXPECT_EQ(q.book, "");
  auto doc = Sums(184, codes, q);
  EXPECT_EQ(doc->All(), (std::vector<std::string>{"01|城区营业所|1|90|45.00#01", "  002|二号卡本|1|90|45.00#01002"}));
  q.bank = "0'1";
  doc->GetReport().SetQuery(q);
  doc->Requery();
  EXPECT_EQ(doc->GetRowCount(), 0);
  EXPECT_TRUE(Messages().Texts().empty());
  params = {"05", "", "", "", "", "7", "01"};
  q = ReadDlDfSumQuery(params);
  EXPECT_EQ(q.mode + q.bank, "");
}

// A number column of a record or part left NULL by another tool sums as 0
// in every item of the statistics, each column in turn.
TEST_F(ReportsIITest, ChargeSumsTakeANullNumberAsZero) {
  DlDfSumQuery q;
  q.month = "05";
  for (const auto& [kind, table] : {std::pair{184, "DLDF"}, std::pair{189, "DLDFPer"}}) {
    std::vector<std::string> names, exprs, codes = {"M1"};
    std::vector<int> numbers;
    CDlParams::GetStatItems(false, kind == 189, names, numbers, exprs);
    for (int item : numbers)
      if (item >= 20) codes.push_back(vy::Format("MN%d", item));
    std::vector<std::string> columns;
    if (kind == 184) {
      std::vector<std::string> ints, reals, texts;
      CDlDfRec::GetColumnNames(ints, reals, texts);
      for (const auto* list : {&ints, &reals}) columns.insert(columns.end(), list->begin(), list->end());
    } else {
      columns = {"DL", "DJDL", "BhDL", "JBDF", "DF", "LLDF", "DJDF", "DYDL", "QTDF", "BhDF", "ZN", "SZN", "BC1", "BC2"};
    }
    const std::string where = vy::Format(" WHERE HO='%s' AND MT='%s'", ex_->H1.c_str(), may.c_str());
    for (const std::string& c : columns) {
      const std::string stored = Str(vy::Format("SELECT %s FROM %s", c.c_str(), table) + where);
      std::vector<std::string> rows[2];
      for (int v = 0; v < 2; ++v) {
        Exec(vy::Format("UPDATE %s SET %s=%s", table, c.c_str(), v ? "NULL" : "0") + where);
        rows[v] = Sums(kind, codes, q)->All();
      }
      EXPECT_EQ(rows[1], rows[0]) << table << "." << c;
      Exec(vy::Format("UPDATE %s SET %s=%s", table, c.c_str(), stored.empty() ? "0" : stored.c_str()) + where);
    }
  }
}

// The pairs of one first letter share a pass: the rows are those of one
// statement per pair merged in the pairs' order, also for groups that only
// a later pair finds (a book with a March record never settled comes after
// the book after it with one settled in May; tariff classes only in March)
// and for a pair that finds nothing in a group the others find.
TEST_F(ReportsIITest, ChargeSumsOfAllLetterPairsAsOnePassPerPair) {
  const std::string y = vy::Format("%d", DlSessionYear()), march = y + "03", april = y + "04";
  struct Extra {
    const char* ho;
    const char* ko;
    std::string mt, t2;
    const char* djcl;
  };
  for (const Extra& e : {Extra{"000011", "01003", march, "", "02"}, Extra{"000012", "01004", march, may + "12", "03"},
                         Extra{"000013", "01001", april, april + "20", "01"}, Extra{"000014", "01002", march, may + "03", "01"}}) {
    CDlDfRec r;
    r.HO = r.JO = e.ho, r.KO = e.ko, r.UO = "01", r.WO = "010101", r.MT = e.mt, r.T[2] = e.t2;
    r.JFDL = 7, r.DLDF = 3.35;
    Exec(r.GetInsertSql());
    Exec(vy::Format("INSERT INTO DLDFPer(HO,KO,JO,WO,UO,MT,DJCL,DL,DF,CCI,T2) VALUES('%s','%s','%s','010101','01','%s',"
                    "'%s',7,3.35,'0','%s')",
                    e.ho, e.ko, e.ho, e.mt.c_str(), e.djcl, e.t2.c_str()));
  }
  std::vector<std::string> codes = {"M1"};
  for (const std::string& pair : DlDfSumLetterPairs()) codes.push_back(pair + "72"), codes.push_back(pair + "51");
  DlDfSumQuery q;
  q.month = "05";
  for (int kind : {184, 189}) {
    auto doc = Sums(kind, codes, q);
    CDlDfSumReport& r = doc->GetReport();
    const std::vector<std::string> onePass = doc->All();
    r.Begin();
    if (kind != 189) r.QueryCustomerCounts(r.m_keys, r.m_cols);
    for (const std::string& pair : DlDfSumLetterPairs()) r.QuerySums(pair, r.m_keys, r.m_cols);
    r.Finish();
    EXPECT_EQ(onePass, doc->All()) << kind;
    EXPECT_GE(onePass.size(), 3u);
  }
  EXPECT_TRUE(Messages().Texts().empty());
}

TEST_F(ReportsIITest, PeriodCodesOfTheColumns) {
  const std::vector<int> items = {1, 10, 20, 51, 72};
  struct Case {
    const char* code;
    int mark;
    int item, kind;
    const char* letters;
  } cases[] = {
      {"M1", 1, 1, 0, "M"},        {"Y10", 1, 10, 0, "Y"},      {"MM72", 1, 72, 1, "MM"},
      {" Y\tN 51", 1, 51, 0, "YN"}, {"Ly72", 1, 72, 1, "Ly"},    {"MM72", 0, -1, 2, ""},
      {"MM1", 1, -1, 2, ""},       {"M72", 1, -1, 2, ""},       {"MX72", 1, -1, 2, ""},
      {"72", 1, -1, 2, ""},        {"M", 1, -1, 2, ""},         {"MM73", 1, -1, 2, ""},
      {"MM7a", 1, -1, 2, ""},
  };
  for (const Case& c : cases) {
    const DlDfSumColumn d = DecodePeriodCode(c.code, c.mark, items);
    EXPECT_EQ(d.item, c.item) << c.code;
    EXPECT_EQ(d.kind, c.kind) << c.code;
    std::string letters;
    if (d.first) letters += d.first;
    if (d.second) letters += d.second;
    EXPECT_EQ(letters, c.letters) << c.code;
  }
  EXPECT_EQ(DlDfSumLetterPairs().size(), 20u);
  EXPECT_EQ(DlDfSumLetterPairs().front() + DlDfSumLetterPairs().back(), "MMAN");
}

}  // namespace
