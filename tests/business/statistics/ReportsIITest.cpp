// The arrears reports, the line-loss assessment and the energy and charge
// statistics on the worked example: the rows, notes and totals they give,
// the checks of their dialogs and what of their conditions reaches SQL.
#include <gtest/gtest.h>

#include <functional>

#include "business/statistics/DfsqNotRows.h"
#include "business/statistics/DlDfCostRows.h"
#include "business/statistics/DlDfSumRows.h"
#include "common/StrUtil.h"
#include "tests/business/statistics/ArrearsLossFixture.h"

using namespace arrears_loss;

namespace {

// A report document without a window: the form comes from the report's
// own definitions.
class ReportDoc : public CVyDocData {
 public:
  ReportDoc(CVyDatabase* db, int kind, int extraCells, std::function<void(CVyFormDef&)> form,
            std::function<void(CVyFormDef&)> columns, std::function<int(const CVyFormDef&, int)> visibility)
      : form_(std::move(form)), columns_(std::move(columns)), visibility_(std::move(visibility)) {
    m_pDb = db;
    m_nDocKind = kind;
    BuildForm();
    m_nExtraCells = extraCells;
  }
  void DefineForm(CVyFormDef& def) override { form_(def); }
  void DefineColumns(CVyFormDef& def) override {
    columns_(def);
    ApplyColumnVisibility(def);
  }
  int GetColumnVisibility(const CVyFormDef& def, int column) override { return visibility_(def, column); }

  // The shown cells of the row joined by "|", the key cell after a "#".
  std::string Row(int r) const {
    std::string out;
    const auto& cells = m_Rows[size_t(r)];
    for (size_t p = 0; p < cells.size(); ++p) out += (p == size_t(m_nShowCount) ? "#" : p ? "|" : "") + cells[p];
    return out;
  }

 private:
  std::function<void(CVyFormDef&)> form_, columns_;
  std::function<int(const CVyFormDef&, int)> visibility_;
};

class ReportsIITest : public ArrearsLossTest {
 protected:
  std::unique_ptr<ReportDoc> Arrears(int kind) {
    return std::make_unique<ReportDoc>(
        &db(), kind, 0, [kind](CVyFormDef& d) { DefineDfsqNotForm(d, kind); },
        [kind](CVyFormDef& d) { DefineDfsqNotColumns(d, kind); }, DfsqNotColumnVisibility);
  }
  std::unique_ptr<ReportDoc> LineLoss() {
    return std::make_unique<ReportDoc>(&db(), 197, 0, DefineDlDfCostForm, DefineDlDfCostColumns,
                                       DlDfCostColumnVisibility);
  }
  // The statistics of a kind with the code and name columns and the item
  // columns of the period codes given.
  std::unique_ptr<ReportDoc> Sums(int kind, const std::vector<std::string>& codes) {
    const int type = DlDfSumType(kind);
    return std::make_unique<ReportDoc>(
        &db(), kind, 1, [type](CVyFormDef& d) { DefineDlDfSumForm(d, type, false); },
        [type, codes](CVyFormDef& d) {
          DefineDlDfSumColumns(d, type, false);
          d.m_Formulas.resize(2);
          for (const std::string& c : codes) {
            const int dec = StrToInt(c.substr(c.find_first_of("0123456789"))) >= 70 ? 2 : 0;
            d.m_Formulas.emplace_back(100, 1010, dec, dec, "项/NUMBER/RIGHT/1/0/" + c);
          }
        },
        DlDfSumColumnVisibility);
  }
};

TEST_F(ReportsIITest, ArrearsOfTheWorkedExample) {
  auto doc = Arrears(204);
  DfsqNotQuery q;
  q.books = {"01001", "01002"};
  q.all = 1;
  q.month = "202405";
  std::string books, band;
  BuildDfsqNotRows(*doc, 204, q, books, band);
  ASSERT_EQ(doc->GetRowCount(), 1);
  EXPECT_EQ(doc->Row(0), std::string(kH4) + "|01002|户10000004|路04号|||2|75.00");
  EXPECT_EQ(books, "卡本：01001,01002");
  EXPECT_EQ(band, "");
  DfsqNotTotals t = ComputeDfsqNotTotals(*doc, 0, doc->GetRowCount());
  EXPECT_EQ(DfsqNotCountText(t.customers), "合计：1户");
  EXPECT_DOUBLE_EQ(t.amount, 75.00);

  auto month = Arrears(206);
  BuildDfsqNotRows(*month, 206, q, books, band);
  ASSERT_EQ(month->GetRowCount(), 1);
  EXPECT_EQ(month->Row(0), std::string(kH4) + "|01002|户10000004|路04号|||45.00");

  // The band 50 to 100 keeps H4's 75.00 up to May, not its 45.00 of May.
  q.all = 0, q.lower = "50", q.upper = "100";
  BuildDfsqNotRows(*doc, 204, q, books, band);
  EXPECT_EQ(doc->GetRowCount(), 1);
  EXPECT_EQ(band, "注：50～100 元以内的用户。");
  BuildDfsqNotRows(*month, 206, q, books, band);
  EXPECT_EQ(month->GetRowCount(), 0);
}

TEST_F(ReportsIITest, ArrearsCountEveryListedCustomer) {
  // A customer in arrears whose version is closed keeps a row with its
  // number only, and is counted.
  Exec(vy::Format("UPDATE UserInfo SET BState='0' WHERE HO='%s'", kH4));
  auto doc = Arrears(204);
  DfsqNotQuery q;
  q.books = {"01002"};
  q.all = 1;
  q.month = "202405";
  std::string books, band;
  BuildDfsqNotRows(*doc, 204, q, books, band);
  ASSERT_EQ(doc->GetRowCount(), 1);
  EXPECT_EQ(doc->Row(0), std::string(kH4) + "||||||2|75.00");
  EXPECT_EQ(books, "卡本：(01002)二号卡本");
  const DfsqNotTotals t = ComputeDfsqNotTotals(*doc, 0, 1);
  EXPECT_EQ(t.customers, 1);
  EXPECT_EQ(t.namePos, doc->FindColumn(5));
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
  std::vector<std::string> params = {"x"};
  EXPECT_EQ(ReadDfsqNotQuery(params, 2024).month, "202412");
  EXPECT_EQ(params, (std::vector<std::string>{"", "0", "", "", "202412"}));
  params = {"0100101002010", "0", "", "", "202405"};
  EXPECT_EQ(ReadDfsqNotQuery(params, 2024).books, (std::vector<std::string>{"01001", "01002"}));

  // A stored limit that is no number is no limit, never SQL.
  auto doc = Arrears(204);
  DfsqNotQuery q;
  q.books = {"01002"};
  q.month = "202405";
  q.lower = "0";
  q.upper = "1 Or 1=1";
  std::string books, band;
  BuildDfsqNotRows(*doc, 204, q, books, band);
  EXPECT_EQ(doc->GetRowCount(), 1);
  EXPECT_EQ(band, "");
  EXPECT_TRUE(Messages().Texts().empty());
}

TEST_F(ReportsIITest, LineLossOfTheWorkedExample) {
  auto doc = LineLoss();
  DlDfCostRows rows;
  BuildDlDfCostRows(*doc, "05", rows);
  ASSERT_EQ(doc->GetRowCount(), 3);
  // HO, name, address, 户数, 抄表户数, meter, customers, loss, rate.
  EXPECT_EQ(doc->Row(0), std::string(kK1) + "|户90000001|路01号|2|2|400|200|200|50");
  EXPECT_EQ(doc->Row(1), std::string(kK2) + "|户90000002|路02号|2|2|200|180|20|10");
  EXPECT_EQ(doc->Row(2), std::string(kK3) + "|户90000003|路03号|2|2|0|200|-200|");
  EXPECT_EQ(rows.negativeNote, "注：1只考核表线损为负：90000003。");
  // The rate of the sums: 20 of 600.
  EXPECT_EQ(DlDfCostTotalRate(rows, 0, 3), "3.33");
  long long meter = 0, customers = 0, loss = 0;
  for (int r = 0; r < 3; ++r) {
    meter += rows.meter[size_t(r)], loss += rows.loss[size_t(r)];
    customers += StrToInt(doc->m_Rows[size_t(r)][size_t(doc->FindColumn(13))]);
  }
  EXPECT_EQ(meter, 600);
  EXPECT_EQ(customers, 580);
  EXPECT_EQ(loss, 20);
  // The scaling after a fetch keeps the empty rate empty.
  const std::vector<bool> empty = EmptyRates(*doc);
  doc->ScaleNumberColumns();
  KeepEmptyRates(*doc, empty);
  EXPECT_EQ(doc->m_Rows[2].back(), "");
  EXPECT_EQ(DlDfCostTotalRate(rows, 2, 3), "");

  EXPECT_EQ(DlDfCostNegativeNote({"1", "2", "3", "4"}), "注：4只考核表线损为负：1,2,3等。");
  std::vector<std::string> params = {"503"};
  EXPECT_EQ(ReadDlDfCostMonth(params, 7), "07");
  params = {"05"};
  EXPECT_EQ(ReadDlDfCostMonth(params, 7), "05");
  EXPECT_EQ(DlDfCostMonthOfItem(DlDfCostMonthItems()[4]), "05");
}

TEST_F(ReportsIITest, ChargeSumsByCardBookAndTransformer) {
  const std::vector<std::string> codes = {"M1", "MN51", "MM72", "MN72", "YN72"};
  DlDfSumQuery q;
  q.month = "05";
  for (int kind : {184, 188}) {
    auto doc = Sums(kind, codes);
    CDlDfSumRows sum(*doc);
    sum.SetQuery(kind, q, 2024);
    sum.Build();
    std::vector<std::string> rows;
    for (int r = 0; r < doc->GetRowCount(); ++r) rows.push_back(doc->Row(r));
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
  Exec("INSERT INTO UserInfo(BCl,HO,KO,JO,HA,UO,WO,CCI,BState,T0,T1,BNUM0,BNUM1,DLY00,DLY01,DLY10,DLY11,HGBZ,LLQH,ZB) "
       "VALUES(0,'10000005','01002','10000005','户10000005','01','','0','1','202401','',1,1,0,5,0,100,'0','0',0)");
  CDlDfRec r;
  r.HO = r.JO = "10000005", r.KO = "01002", r.UO = "01", r.MT = "202405", r.JFDL = 10, r.DLDF = 5;
  Exec(r.GetInsertSql());
  const std::vector<std::string> codes = {"M1", "MN51", "MN72"};
  DlDfSumQuery q;
  q.month = "05";
  for (int kind : {186, 187, 188}) {
    auto doc = Sums(kind, codes);
    CDlDfSumRows sum(*doc);
    sum.SetQuery(kind, q, 2024);
    sum.Build();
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
  auto doc = Sums(184, codes);
  CDlDfSumRows sum(*doc);
  sum.SetQuery(184, q, 2024);
  sum.Build();
  std::vector<std::string> rows;
  for (int row = 0; row < doc->GetRowCount(); ++row) rows.push_back(doc->Row(row));
  EXPECT_EQ(rows, (std::vector<std::string>{"01|城区营业所|1|90|45.00#01", "  002|二号卡本|1|90|45.00#01002"}));
  q.bank = "0'1";
  sum.SetQuery(184, q, 2024);
  sum.Build();
  EXPECT_EQ(doc->GetRowCount(), 0);
  EXPECT_TRUE(Messages().Texts().empty());
  params = {"05", "", "", "", "", "7", "01"};
  q = ReadDlDfSumQuery(params);
  EXPECT_EQ(q.mode + q.bank, "");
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
