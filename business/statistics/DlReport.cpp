/*
 * Runs the report on pre-summed tables, one count statement and then one sum statement per letter
 * pair. The statements may return different groups, since every row goes through a merge by group
 * code, and subtotals and names follow once the last pair is read. The base class supplies the
 * decoded columns and the month texts, so the query must be set before any statement is built.
 */
#include "business/statistics/DlReport.h"

#include "business/model/DlRecBase.h"
#include "common/SqlQuote.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"

using vy::Format;

int DlReportTable(int type) {
  if (type <= 1) return type;
  return type == 5 ? 3 : 2;
}

// Substations and lines share dlrpt2 with type 4 and differ in how much of KNO they keep. With
// parameters 1 and 2 at 3 and 2, type 2 groups by Left(KNO,3) and type 3 by Left(KNO,5).
std::string DlReportGroupExpr(int type) {
  if (type == 2) return Format("Left(KNO,%d)", DlIntParam(1));
  if (type == 3) return Format("Left(KNO,%d)", DlIntParam(1) + DlIntParam(2));
  return "KNO";
}

// Starts from a fresh query, so trade, node, price class, mode and bank fall back to empty.
void CDlReportReport::SetMonthAndOffice(const std::string& month, const std::string& office) {
  DlDfSumQuery q;
  q.month = month;
  q.book = office;
  SetQuery(q);
}

std::string CDlReportReport::OfficeCondition() const {
  if (m_q.book.empty()) return std::string();
  return "Where KO Like '" + SqlQuote(m_q.book) + "%'";
}

void CDlReportReport::Requery() {
  SetQuery(GetQuery());
  // Must follow SetQuery, which builds the query texts, and precede the statements, which select
  // and group by this expression.
  m_sGroup = DlReportGroupExpr(m_nType);
  Begin();
  QueryCustomerCounts(m_keys, m_cols);
  for (const std::string& pair : DlDfSumLetterPairs()) QuerySums(pair, m_keys, m_cols);
  Finish();
}

void CDlReportReport::QueryCustomerCounts(const DlDfSumKeys& keys, const std::vector<DlDfSumColumn>& cols) {
  std::vector<int> at;
  std::string select = "Select ";
  for (size_t p = 0; p < cols.size(); ++p) {
    const DlDfSumColumn& c = cols[p];
    // Items below 20 are counts; QuerySums takes those from 20 on, so no column is filled by both.
    if (c.kind == 2 || c.item >= 20) continue;
    // The stored counts are monthly: the year form adds the months up to
    // and with the statistics month.
    select += Format("Sum(case when MT%s='%s' then v%d else 0 end),", c.first == 'Y' ? "<" : "",
                     m_sStatMonth.c_str(), c.item);
    at.push_back(int(p));
  }
  if (at.empty()) return;
  CVyDbRd rd(int(at.size()), 0, 1, m_doc.m_pDb);
  if (!rd.OpenSql(select + Format("%s From dlrpt%d %s Group By %s Order By %s", m_sGroup.c_str(),
                                  DlReportTable(m_nType), OfficeCondition().c_str(), m_sGroup.c_str(),
                                  m_sGroup.c_str())))
    return;
  for (; rd.IsOpen() && !rd.IsEOF(); rd.MoveNext()) {
    std::vector<std::string> row;
    std::string flag;
    m_doc.InitBlankRow(row, flag);
    for (size_t k = 0; k < at.size(); ++k) row[size_t(at[k])] = Format("%d", rd.m_nValues[k]);
    MergeRow(keys, row, flag, rd.m_sValues[0], cols);
  }
}

void CDlReportReport::QuerySums(const std::string& pair, const DlDfSumKeys& keys,
                                const std::vector<DlDfSumColumn>& cols) {
  if (pair.size() != 2) return;
  std::vector<int> ints, money;
  std::string sums;
  // Integers first, then money: ReadSums expects the sums in that order.
  for (int kind : {0, 1})
    for (size_t p = 0; p < cols.size(); ++p) {
      const DlDfSumColumn& c = cols[p];
      if (c.kind != kind || c.item < 20 || c.first != pair[0] || c.second != pair[1]) continue;
      sums += Format("Sum(v%d),", c.item);
      (kind ? money : ints).push_back(int(p));
    }
  if (ints.empty() && money.empty()) return;
  const char* m = m_sStatMonth.c_str();
  const char* y = m_sYear.c_str();
  std::string where = OfficeCondition();
  auto add = [&where](const std::string& c) {
    if (!c.empty()) where += (where.empty() ? "Where " : " And ") + c;
  };
  // With month 202405 and year 2024, M takes 202405, Y takes 202401 to 202405 and L everything
  // before 2024.
  switch (pair[0]) {
    case 'M': add(Format("MT='%s'", m)); break;
    case 'Y': add(Format("MT<='%s' And Left(MT,4)='%s'", m, y)); break;
    case 'L': add(Format("Left(MT,4)<'%s'", y)); break;
  }
  // An empty T2 passes both m and y, but m also admits earlier months while y wants later ones.
  switch (pair[1]) {
    case 'M': add(Format("T2='%s'", m)); break;
    case 'm': add(Format("T2<>'%s'", m)); break;
    case 'Y': add(Format("T2<='%s' And Left(T2,4)='%s'", m, y)); break;
    case 'y': add(Format("(T2>'%s' Or T2='')", m)); break;
  }
  ReadSums("Select " + sums +
               Format("%s From dlrpt%d %s Group By %s Order By %s", m_sGroup.c_str(), DlReportTable(m_nType),
                      where.c_str(), m_sGroup.c_str(), m_sGroup.c_str()),
           ints, money, keys, cols);
}
