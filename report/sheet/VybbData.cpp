/*
 * Sets a sheet's starting values and fills it from the report tables. LoadInfo comes first,
 * because its row and column counts decide how many cells the sub table's values are placed into
 * and its name serves as the title of the main report. LoadByName joins these steps for a report
 * named in a formula and reads the values alone, without formats or formulas.
 */
#include "report/sheet/VybbData.h"

#include "common/SqlQuote.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "shell/formulas/CaculateChild.h"

void CVybbData::InitDefaults() {
  sTitle.clear();
  srptNo.clear();
  sFmtText.clear();
  sNa.clear();
  sCopyRight = kSignature;
  sWritePsd.clear();
  sReadPsd.clear();
  nRowNum = nColNum = 0;
  nScrFact = nLpFact = 100;
  nCurCol = nCurRow = nFirstChar = nCaret = nSelMode = nCharAnchor = nCharEnd = 0;
  rectSel = VyRect4{};
  rectBound = VyRect4{200, 250, 200, 200};
  rectStatic = VyRect4{1, 2, 1, 1};
  sizePaper = {2100, 2970};
  bIsRowFirst = 0;
  arNodeLine.insert(arNodeLine.begin(), VyIntPair(1, 1));
  arNodeColor.insert(arNodeColor.begin(), VyIntPair(0xC0C0C0, 0xC0C0C0));
  varTable.m_items.clear();
}

// --- Report tables ------------------------------------------------------------

bool CVybbData::LoadInfo(const std::string& prefix, int nNo, vy::sql::Connection* db) {
  CVyDbRd rd(2, 0, 4, db);
  if (!rd.OpenSql(vy::Format("Select nRowNum,nColNum,rtrim(sNa),rtrim(sCopyRight),rtrim(sWritePsd),\t\t"
                             "rtrim(sReadPsd) From %sbbInfo Where nNo=%d",
                             prefix.c_str(), nNo)) ||
      rd.IsEOF())
    return false;
  // A negative count from the table becomes 0, so the sizes computed from it later cannot wrap to
  // huge numbers.
  nRowNum = rd.m_nValues[0] > 0 ? rd.m_nValues[0] : 0;
  nColNum = rd.m_nValues[1] > 0 ? rd.m_nValues[1] : 0;
  sNa = rd.m_sValues[0];
  sCopyRight = rd.m_sValues[1];
  sWritePsd = rd.m_sValues[2];
  sReadPsd = rd.m_sValues[3];
  sTitle = sNa;
  return true;
}

// With plain, a cell ends up holding just its value. Otherwise the cells must already hold text,
// fetch and audit formula from LoadTexts: a third separator is added and the value goes behind it,
// where SplitCellText finds it.
void CVybbData::LoadSubTableFromDb(const std::string& prefix, int nNo, const std::string& subNo, bool plain,
                                   vy::sql::Connection* db) {
  const size_t cells = static_cast<size_t>(CellCount());
  arCellText.resize(cells);
  for (auto& t : arCellText) {
    if (plain)
      t.clear();
    else
      t += kPartSeparator;
  }
  CVyDbRd rd(2, 0, 1, db);
  if (rd.OpenSql(vy::Format("Select nx,ny,Rtrim(sValue) From %sbbInfo6 Where nNo=%d And sSubNo='%s'",
                            prefix.c_str(), nNo, SqlQuote(subNo).c_str()))) {
    for (; !rd.IsEOF(); rd.MoveNext()) {
      // nx and ny count from 1. With 5 columns, nx 2 and ny 3 give 1 + 2 * 5 = 11. The 64-bit
      // product cannot overflow.
      const long long index = static_cast<long long>(rd.m_nValues[0] - 1) + static_cast<long long>(rd.m_nValues[1] - 1) * nColNum;
      if (index >= 0 && index < static_cast<long long>(cells)) arCellText[static_cast<size_t>(index)] += rd.m_sValues[0];
    }
  }
  LoadSubTableNames(prefix, nNo, subNo, db);
}

void CVybbData::LoadSubTableNames(const std::string& prefix, int nNo, const std::string& subNo,
                                  vy::sql::Connection* db) {
  CVyDbRd rd(0, 0, 2, db);
  if (!rd.OpenSql(vy::Format("Select rtrim(sNa),rtrim(srptNo) From %sbbInfo7 Where nNo=%d And sSubNo='%s'",
                             prefix.c_str(), nNo, SqlQuote(subNo).c_str())) ||
      rd.IsEOF())
    return;
  // An empty subNo means the main report, whose title is the name LoadInfo has read.
  sTitle = subNo.empty() ? sNa : rd.m_sValues[0];
  srptNo = rd.m_sValues[1];
}

bool CVybbData::LoadByName(const std::string& reference, vy::sql::Connection* db) {
  std::string database, subNo;
  int number = 0;
  if (!db || util.ParseReportPath(reference, &database, &number, &subNo) != CVyUtil::kSubTableFolder) return false;
  // The database part comes from a formula: only an existing year database
  // of this server is ever named in a statement.
  if (!MakeDbPrefix(&database, db)) return false;
  LoadInfo(database, number, db);
  LoadSubTableFromDb(database, number, subNo, true, db);
  return true;
}
