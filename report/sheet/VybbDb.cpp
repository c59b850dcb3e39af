// The report sheet in the report tables bbInfo to bbInfo7 of a year
// database (and its variables in VYVAR).
#include <algorithm>
#include <cstdio>

#include "common/SqlQuote.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "platform/text/Gbk.h"
#include "report/sheet/OwnTransaction.h"
#include "report/sheet/ReportPassword.h"
#include "report/sheet/VybbData.h"

namespace {

constexpr int kReportOwner = 3;  // the report module's variables in VYVAR
// Used in two ways: in bbInfo5 it takes the place of an apostrophe, and in bbInfo4 it closes each
// piece of the format text.
constexpr char kQuoteStandIn = '\x0F';

bool Exec(vy::sql::Connection* db, const std::string& sql) { return ExecSqlOn(db, sql); }

// SaveTexts puts the result straight between the quotes of a statement. With every apostrophe
// replaced, nothing in the text can end the literal early, and the text keeps its length.
// FromStandIn turns the bytes back on loading.
std::string ToStandIn(const std::string& part) {
  std::string s = part;
  for (char& c : s)
    if (c == '\'') c = kQuoteStandIn;
  return s;
}

// What rtrim() leaves of a padded text.
void TrimBlanks(std::string* s) {
  const size_t end = s->find_last_not_of(' ');
  // A text of blanks alone gives npos and is emptied. Tabs and other white space at the end stay.
  s->erase(end == std::string::npos ? 0 : end + 1);
}

void FromStandIn(std::string* s) {
  for (char& c : *s)
    if (c == kQuoteStandIn) c = '\'';
}

// "a b c d" -> four ints (missing ones 0).
void ParseInts(const std::string& text, int* out, int count) {
  // All outputs are set first, because the loop below stops at the first piece that is no number:
  // "200 250" read for four ints gives 200, 250, 0, 0.
  for (int i = 0; i < count; ++i) out[i] = 0;
  const char* p = text.c_str();
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p) break;
    out[i] = static_cast<int>(v);
    p = end;
  }
}

bool IsDefaultPair(const VyIntPair& p, int a, int b) { return p.first == a && p.second == b; }

// A sheet's arrays may be shorter than its grid; a new sheet has a single node entry, for
// instance. The saves read through this, so that a missing entry counts as the default instead of
// being read past the end.
template <class T>
T At(const std::vector<T>& v, size_t i, T def) {
  return i < v.size() ? v[i] : def;
}

// The pieces of the format text: whole characters up to 27 bytes or more.
std::vector<std::string> FormatTextPieces(const std::string& text) {
  std::vector<std::string> pieces;
  size_t i = 0;
  while (i < text.size()) {
    std::string piece;
    // The length is tested before each character, so a piece can reach 28 bytes: after 26 single
    // bytes a two-byte character is still taken whole.
    while (i < text.size() && piece.size() < 27) {
      // A byte with the high bit set starts a two-byte character. Cutting between its bytes would
      // leave halves in two table rows. Such a byte at the very end of the text is taken alone.
      const size_t n = (static_cast<unsigned char>(text[i]) & 0x80) && i + 1 < text.size() ? 2 : 1;
      piece.append(text, i, n);
      i += n;
    }
    pieces.push_back(piece);
  }
  return pieces;
}

// The parts 0, 1, 2 of a cell text and what follows a third separator.
void SplitCellText(const std::string& text, std::string parts[3], std::string* value) {
  size_t start = 0;
  for (int k = 0; k < 3; ++k) {
    const size_t sep = text.find(CVybbData::kPartSeparator, start);
    if (sep == std::string::npos) {
      parts[k] = text.substr(start);
      // SaveTexts and SaveSubTableToDb reuse the same parts for every cell, so the ones not found
      // must be emptied or the previous cell's formulas would be saved again.
      for (int m = k + 1; m < 3; ++m) parts[m].clear();
      if (value) value->clear();
      return;
    }
    parts[k] = text.substr(start, sep - start);
    start = sep + 1;
  }
  // For "a", "b", "c" and "7" joined by separators, the parts are a, b and c and the value is 7.
  // The value may itself contain further separators, since the search ends at the third.
  if (value) *value = text.substr(start);
}

}  // namespace

// --- Loads --------------------------------------------------------------------

bool CVybbData::LoadReportFromDb(const std::string& prefix, int nNo, const std::string& subNo, bool headerOnly,
                                 vy::sql::Connection* db) {
  // Must run first: the other loads size their arrays and check their indexes by the row and
  // column counts it reads.
  if (!LoadInfo(prefix, nNo, db)) return false;
  if (!headerOnly) {
    LoadPage(prefix, nNo, db);
    LoadBreaks(prefix, nNo, db);
    LoadSizes(prefix, nNo, db);
    LoadFormats(prefix, nNo, db);
    LoadTexts(prefix, nNo, db);
  }
  // This follows LoadTexts because the values are appended to the cell texts. In a header-only
  // load the cells have no formulas, so headerOnly is passed as plain and each cell holds its
  // value alone.
  if (!subNo.empty())
    LoadSubTableFromDb(prefix, nNo, subNo, headerOnly, db);
  else
    LoadSubTableNames(prefix, nNo, subNo, db);  // the mother's reporting number
  // The variables are looked up by owner and report number, so both are set before Load. They are
  // set in a header-only load too, though no variables are read then.
  varTable.m_nSoft = kReportOwner;
  varTable.m_nNo = nNo;
  if (!headerOnly) {
    // Variables of a report loaded earlier into this object are dropped before the new ones are
    // read.
    varTable.m_items.clear();
    varTable.Load(prefix, db);
  }
  return true;
}

void CVybbData::LoadPage(const std::string& prefix, int nNo, vy::sql::Connection* db) {
  CVyDbRd rd(3, 0, 3, db);
  if (!rd.OpenSql(vy::Format("Select bIsRowFirst,nScrFact,nLpFact,rtrim(rectBound),rtrim(rectStatic),rtrim(sizePaper)"
                             "\t\tFrom %sbbInfo1 Where nNo=%d",
                             prefix.c_str(), nNo)) ||
      rd.IsEOF())
    return;
  // Without a bbInfo1 row this point is not reached and the page settings stay as they were.
  bIsRowFirst = rd.m_nValues[0];
  nScrFact = rd.m_nValues[1];
  nLpFact = rd.m_nValues[2];
  int v[4];
  ParseInts(rd.m_sValues[0], v, 4);
  rectBound = VyRect4{v[0], v[1], v[2], v[3]};
  ParseInts(rd.m_sValues[1], v, 4);
  rectStatic = VyRect4{v[0], v[1], v[2], v[3]};
  ParseInts(rd.m_sValues[2], v, 2);
  // The table holds the paper size unturned. With bIsRowFirst at 2 or 3 the halves are swapped:
  // "2100 2970" becomes (2970, 2100). SavePage swaps them back.
  sizePaper = bIsRowFirst / 2 ? VyIntPair(v[1], v[0]) : VyIntPair(v[0], v[1]);
  // The cursor and selection are not kept in the table and would otherwise still refer to the
  // sheet held before.
  nCurCol = nCurRow = nFirstChar = nCaret = nSelMode = nCharAnchor = nCharEnd = 0;
  rectSel = VyRect4{};
}

void CVybbData::LoadBreaks(const std::string& prefix, int nNo, vy::sql::Connection* db) {
  // The lists are emptied before the query, so a failed query leaves a sheet without breaks and
  // the old ones do not stay. The selection rectangles go as well.
  arColBreak.clear();
  arRowBreak.clear();
  arSelRect.clear();
  CVyDbRd rd(0, 0, 2, db);
  if (!rd.OpenSql(vy::Format("Select rtrim(sFlg),rtrim(sValue) From %sbbInfo2 Where nNo=%d", prefix.c_str(), nNo)))
    return;
  for (; !rd.IsEOF(); rd.MoveNext()) {
    // The position is stored as text, and a text that is no number gives 0.
    const int value = static_cast<int>(std::strtol(rd.m_sValues[1].c_str(), nullptr, 10));
    (rd.m_sValues[0] == "0" ? arColBreak : arRowBreak).push_back(value);
  }
}

void CVybbData::LoadSizes(const std::string& prefix, int nNo, vy::sql::Connection* db) {
  arRowHeight.resize(static_cast<size_t>(nRowNum), 0);
  arColWidth.resize(static_cast<size_t>(nColNum), 0);
  CVyDbRd rd(2, 0, 1, db);
  if (!rd.OpenSql(vy::Format("Select nxy,nValue,rtrim(sFlg) From %sbbInfo3 Where nNo=%d", prefix.c_str(), nNo)))
    return;
  for (; !rd.IsEOF(); rd.MoveNext()) {
    const int nxy = rd.m_nValues[0];
    // nxy counts from 1. A value below 1 would become a huge index once converted to size_t.
    if (nxy <= 0) continue;
    if (rd.m_sValues[0] == "1") {
      if (nxy <= nRowNum) arRowHeight[static_cast<size_t>(nxy - 1)] = rd.m_nValues[1];
    } else if (nxy <= nColNum) {
      arColWidth[static_cast<size_t>(nxy - 1)] = rd.m_nValues[1];
    }
  }
}

void CVybbData::LoadFormats(const std::string& prefix, int nNo, vy::sql::Connection* db) {
  const size_t nodes = static_cast<size_t>(NodeCount());
  const size_t cells = static_cast<size_t>(CellCount());
  // These defaults must match the ones SaveFormats leaves out: it writes no row for a default
  // value, so a missing row has to come back as exactly that value. Changing one side alone would
  // alter reports already saved.
  arNodeLine.assign(nodes, VyIntPair(1, 1));
  arNodeColor.assign(nodes, VyIntPair(0, 0));
  arBkColor.assign(cells, 0xFFFFFFu);
  arAlign.assign(cells, VyIntPair(0, 0));
  arSpanFrom.assign(cells, VyIntPair(0, 0));
  arSpanTo.assign(cells, VyIntPair(0, 0));
  arNumFmt.assign(cells, VyIntPair(2, 2));
  sFmtText.clear();
  CVyDbRd rd(2, 0, 2, db);
  if (!rd.OpenSql(vy::Format("Select nx,ny,rtrim(sFlg),rtrim(sValue) From %sbbInfo4 Where nNo=%d", prefix.c_str(),
                             nNo)))
    return;
  // The format text's pieces, put in order by (nx, ny) afterwards.
  std::vector<std::pair<std::pair<int, int>, std::string>> pieces;
  for (; !rd.IsEOF(); rd.MoveNext()) {
    const std::string& flag = rd.m_sValues[0];
    const std::string& value = rd.m_sValues[1];
    if (flag.size() != 1) continue;
    const char f = flag[0];
    // The subtraction is done in 64 bits, so even the smallest int in the table cannot overflow
    // before the range checks below.
    const long long x = rd.m_nValues[0] - 1LL, y = rd.m_nValues[1] - 1LL;
    if (f == '7') {
      std::string piece;
      for (size_t i = 0; i < value.size(); ++i) {
        // Drops the closing blank and mark that SaveFormats adds. The mark keeps rtrim from
        // removing blanks that belong to the text: a piece "abc " is stored as "abc", two blanks
        // and the mark, and comes back with its one blank.
        if (value[i] == ' ' && i + 1 < value.size() && value[i + 1] == kQuoteStandIn) {
          ++i;
          continue;
        }
        piece += value[i];
      }
      pieces.push_back({{rd.m_nValues[0], rd.m_nValues[1]}, piece});
      continue;
    }
    int v[2];
    ParseInts(value, v, 2);
    const VyIntPair pair(v[0], v[1]);
    if (f == '0' || f == '1') {
      // Nodes are the corners of the cells, so each line of nodes has one more than there are
      // columns. With 5 columns, nx 6 and ny 2 give 5 + 1 * 6 = 11.
      const long long index = x + y * (nColNum + 1LL);
      if (index < 0 || index >= static_cast<long long>(nodes)) continue;
      (f == '0' ? arNodeLine : arNodeColor)[static_cast<size_t>(index)] = pair;
    } else if (f >= '2' && f <= '6') {
      const long long index = x + y * static_cast<long long>(nColNum);
      if (index < 0 || index >= static_cast<long long>(cells)) continue;
      const size_t i = static_cast<size_t>(index);
      switch (f) {
        // The colour is stored as one signed decimal number, and the cast restores its bits:
        // 12632256 gives 0xC0C0C0. ParseInts leaves the unused second number at 0.
        case '2': arBkColor[i] = static_cast<uint32_t>(v[0]); break;
        case '3': arAlign[i] = pair; break;
        case '4': arSpanFrom[i] = pair; break;
        case '5': arSpanTo[i] = pair; break;
        default: arNumFmt[i] = pair; break;
      }
    }
  }
  // The query has no fixed order, so the pieces are sorted by position. SaveFormats writes them
  // with nx 0 and ny counting up from 0. Pieces with an equal position stay in the order they were
  // read.
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& p : pieces) sFmtText += p.second;
}

void CVybbData::LoadTexts(const std::string& prefix, int nNo, vy::sql::Connection* db) {
  const size_t cells = static_cast<size_t>(CellCount());
  arCellText.resize(cells);
  // One pass over the rows; each cell ends as text 0x01 fetch 0x01 audit,
  // every part in the order the server returns its rows.
  std::vector<std::string> parts[3];
  // Index 0 stays empty, since the text part is gathered directly in arCellText.
  parts[1].resize(cells);
  parts[2].resize(cells);
  for (auto& t : arCellText) t.clear();
  CVyDbRd rd(2, 0, 2, db);
  // The blanks that pad the columns are trimmed here rather than by the
  // server: the same texts, at a fraction of the cost for a large sheet.
  if (rd.OpenSql(vy::Format("Select nx,ny,sFlg,sValue From %sbbInfo5 Where nNo=%d", prefix.c_str(), nNo))) {
    for (; !rd.IsEOF(); rd.MoveNext()) {
      const std::string& flag = rd.m_sValues[0];
      // The flag is read with its padding, so blanks after the digit are accepted. Other flags are
      // passed over, which also keeps the index k below within 0 to 2.
      if (flag.empty() || flag[0] < '0' || flag[0] > '2' || flag.find_first_not_of(' ', 1) != std::string::npos) continue;
      const long long index = rd.m_nValues[0] - 1LL + (rd.m_nValues[1] - 1LL) * nColNum;
      if (index < 0 || index >= static_cast<long long>(cells)) continue;
      std::string& v = rd.m_sValues[1];
      TrimBlanks(&v);
      FromStandIn(&v);
      const int k = flag[0] - '0';
      (k == 0 ? arCellText : parts[k])[static_cast<size_t>(index)] += v;
    }
  }
  for (size_t i = 0; i < cells; ++i) {
    std::string& t = arCellText[i];
    t.reserve(t.size() + parts[1][i].size() + parts[2][i].size() + 2);
    // Both separators are added even to an empty cell and even when the query failed.
    // LoadSubTableFromDb relies on this: its own separator must be the third for the value to be
    // found.
    t += kPartSeparator;
    t += parts[1][i];
    t += kPartSeparator;
    t += parts[2][i];
  }
}

// --- Saves --------------------------------------------------------------------

bool CVybbData::SaveInfo(const std::string& prefix, int nNo, vy::sql::Connection* db,
                         const std::string& loadedSubNo) const {
  const std::string write = StoredReportPassword(sWritePsd), read = StoredReportPassword(sReadPsd);
  // An empty result for a password that is set counts as a failure. The test comes before the
  // Delete, so the stored row is still there when the save is refused.
  if ((!sWritePsd.empty() && write.empty()) || (!sReadPsd.empty() && read.empty())) return false;
  if (!Exec(db, vy::Format("Delete From %sbbInfo Where nNo=%d", prefix.c_str(), nNo))) return false;
  if (!Exec(db, vy::Format("Insert into %sbbInfo(nNo,sNa,sCopyRight,sWritePsd,\t\tsReadPsd,nRowNum,nColNum) "
                           "Values(%d,'%s','%s','%s','%s',%d,%d)",
                           prefix.c_str(), nNo, SqlQuote(sNa).c_str(), SqlQuote(sCopyRight).c_str(),
                           SqlQuote(write).c_str(), SqlQuote(read).c_str(), nRowNum, nColNum)))
    return false;
  // For the main report, or when no sub table is loaded, srptNo belongs to the report itself and
  // is saved with its name.
  if (loadedSubNo.empty()) return SaveSubTableNames(prefix, nNo, std::string(), db);
  // The sheet holds a sub table's reporting number: the mother keeps its own.
  const std::string stored = GetSqlString(
      db, vy::Format("Select rtrim(srptNo) From %sbbInfo7 Where nNo=%d And sSubNo=''", prefix.c_str(), nNo));
  // A temporary sheet carries just the two fields that SaveSubTableNames writes for an empty
  // subNo. The stored number has to be read beforehand, because that method deletes the row it
  // comes from.
  CVybbData mother;
  mother.sNa = sNa;
  mother.srptNo = stored;
  return mother.SaveSubTableNames(prefix, nNo, std::string(), db);
}

bool CVybbData::SavePage(const std::string& prefix, int nNo, vy::sql::Connection* db) const {
  // Turns the size back to the unturned form that LoadPage expects. Without this a landscape page
  // would change its orientation with every save and load.
  const VyIntPair paper = bIsRowFirst / 2 ? VyIntPair(sizePaper.second, sizePaper.first) : sizePaper;
  return Exec(db, vy::Format("Delete From %sbbInfo1 Where nNo=%d", prefix.c_str(), nNo)) &&
         Exec(db, vy::Format("Insert into %sbbInfo1(nNo,bIsRowFirst,nScrFact,nLpFact,\t\trectBound,rectStatic,sizePaper) "
                             "Values(%d,%d,%d,%d,'%d %d %d %d',\t\t'%d %d %d %d','%d %d')",
                             prefix.c_str(), nNo, bIsRowFirst, nScrFact, nLpFact, rectBound.left, rectBound.top,
                             rectBound.right, rectBound.bottom, rectStatic.left, rectStatic.top, rectStatic.right,
                             rectStatic.bottom, paper.first, paper.second));
}

bool CVybbData::SaveBreaks(const std::string& prefix, int nNo, vy::sql::Connection* db) const {
  // The old rows go first and the current breaks are inserted one by one. A failure in between
  // leaves the table half filled, so the callers run this within a transaction scope and pass the
  // result to Finish.
  if (!Exec(db, vy::Format("Delete From %sbbInfo2 Where nNo=%d", prefix.c_str(), nNo))) return false;
  const std::string head = vy::Format("Insert into %sbbInfo2(nNo,sFlg,sValue) Values", prefix.c_str());
  for (int b : arColBreak)
    if (!Exec(db, head + vy::Format("(%d,'0','%d')", nNo, b))) return false;
  for (int b : arRowBreak)
    if (!Exec(db, head + vy::Format("(%d,'1','%d')", nNo, b))) return false;
  return true;
}

bool CVybbData::SaveSizes(const std::string& prefix, int nNo, vy::sql::Connection* db) const {
  if (!Exec(db, vy::Format("Delete From %sbbInfo3 Where nNo=%d", prefix.c_str(), nNo))) return false;
  const std::string head = vy::Format("Insert into %sbbInfo3(nNo,sFlg,nxy,nValue) Values", prefix.c_str());
  // Every row and column gets a table row, even with size 0; unlike the formats, no default is
  // left out. Numbers count from 1, as LoadSizes expects.
  for (int r = 0; r < nRowNum; ++r)
    if (!Exec(db, head + vy::Format("(%d,'1',%d,%d)", nNo, r + 1, At(arRowHeight, size_t(r), 0)))) return false;
  for (int c = 0; c < nColNum; ++c)
    if (!Exec(db, head + vy::Format("(%d,'0',%d,%d)", nNo, c + 1, At(arColWidth, size_t(c), 0)))) return false;
  return true;
}

bool CVybbData::SaveFormats(const std::string& prefix, int nNo, vy::sql::Connection* db) const {
  if (!Exec(db, vy::Format("Delete From %sbbInfo4 Where nNo=%d", prefix.c_str(), nNo))) return false;
  const std::string head = vy::Format("Insert into %sbbInfo4(nNo,sFlg,nx,ny,sValue) Values", prefix.c_str());
  const char* h = head.c_str();
  // Writes one pair as "first second", the form ParseInts reads, and moves the position from
  // counting at 0 to counting at 1.
  auto pairRow = [&](char flag, int x, int y, const VyIntPair& p) {
    return Exec(db, vy::Format("%s(%d,'%c',%d,%d,'%d %d')", h, nNo, flag, x + 1, y + 1, p.first, p.second));
  };
  // Both loops include the upper bound because they go over nodes. A sheet of 2 rows and 3 columns
  // has 3 * 4 = 12 nodes but 6 cells.
  for (int y = 0; y <= nRowNum; ++y) {
    for (int x = 0; x <= nColNum; ++x) {
      const size_t node = size_t(x) + size_t(y) * size_t(nColNum + 1);
      // Only values that differ from the defaults get a table row, which keeps the number of
      // statements small for a mostly plain sheet. LoadFormats fills in the same defaults.
      const VyIntPair line = At(arNodeLine, node, VyIntPair(1, 1));
      const VyIntPair colour = At(arNodeColor, node, VyIntPair(0, 0));
      if (!IsDefaultPair(line, 1, 1) && !pairRow('0', x, y, line)) return false;
      if (!IsDefaultPair(colour, 0, 0) && !pairRow('1', x, y, colour)) return false;
      // Nodes on the right and bottom edges have no cell of their own. Without this check the cell
      // index would run into the next row or past the end.
      if (y >= nRowNum || x >= nColNum) continue;
      const size_t cell = size_t(x) + size_t(y) * size_t(nColNum);
      const uint32_t bk = At(arBkColor, cell, 0xFFFFFFu);
      if (bk != 0xFFFFFFu &&
          !Exec(db, vy::Format("%s(%d,'2',%d,%d,'%d')", h, nNo, x + 1, y + 1, static_cast<int>(bk))))
        return false;
      const VyIntPair align = At(arAlign, cell, VyIntPair(0, 0));
      const VyIntPair from = At(arSpanFrom, cell, VyIntPair(0, 0));
      const VyIntPair to = At(arSpanTo, cell, VyIntPair(0, 0));
      const VyIntPair num = At(arNumFmt, cell, VyIntPair(2, 2));
      if (!IsDefaultPair(align, 0, 0) && !pairRow('3', x, y, align)) return false;
      if (!IsDefaultPair(from, 0, 0) && !pairRow('4', x, y, from)) return false;
      if (!IsDefaultPair(to, 0, 0) && !pairRow('5', x, y, to)) return false;
      if (!IsDefaultPair(num, 2, 2) && !pairRow('6', x, y, num)) return false;
    }
  }
  const std::vector<std::string> pieces = FormatTextPieces(sFmtText);
  // ny carries the piece's number, by which LoadFormats restores the order. The blank and mark at
  // the end protect the piece's own trailing blanks from rtrim.
  for (size_t i = 0; i < pieces.size(); ++i)
    if (!Exec(db, vy::Format("%s(%d,'7',0,%d,'%s %c')", h, nNo, static_cast<int>(i), SqlQuote(pieces[i]).c_str(),
                             kQuoteStandIn)))
      return false;
  return true;
}

bool CVybbData::SaveTexts(const std::string& prefix, int nNo, vy::sql::Connection* db) const {
  if (!Exec(db, vy::Format("Delete From %sbbInfo5 Where nNo=%d", prefix.c_str(), nNo))) return false;
  const std::string head = "Insert into " + prefix + "bbInfo5" + "(nNo,sFlg,nx,ny,sValue) Values";
  std::string parts[3];
  for (int r = 0; r < nRowNum; ++r) {
    for (int c = 0; c < nColNum; ++c) {
      const size_t cell = size_t(c) + size_t(r) * size_t(nColNum);
      if (cell >= arCellText.size()) continue;
      // No value is asked for: what follows the third separator belongs to the sub table and is
      // saved by SaveSubTableToDb.
      SplitCellText(arCellText[cell], parts, nullptr);
      for (int k = 0; k < 3; ++k) {
        // An empty part needs no row, since LoadTexts adds the separators by itself. The part's
        // number k serves as the flag it is loaded by.
        if (parts[k].empty()) continue;
        if (!Exec(db, head + vy::Format("(%d,'%d',%d,%d,'%s')", nNo, k, c + 1, r + 1, ToStandIn(parts[k]).c_str())))
          return false;
      }
    }
  }
  return true;
}

bool CVybbData::SaveSubTableToDb(const std::string& prefix, int nNo, const std::string& subNoIn, bool plain,
                                 vy::sql::Connection* db) const {
  // SaveReportToDb and SaveReportChanges call this while their own scope on the same connection is
  // still open.
  CVyOwnTransaction scope(db);
  if (!scope.ok()) return false;
  std::string subNo = subNoIn;
  // Sub tables are stored with backslashes, so "a/b" is saved as "a\b". The loads compare the
  // number as it is given and therefore need the backslash form.
  for (char& ch : subNo)
    if (ch == '/') ch = '\\';
  const std::string sub = SqlQuote(subNo);
  bool ok = Exec(db, vy::Format("Delete From %sbbInfo6 Where nNo=%d And sSubNo='%s'", prefix.c_str(), nNo, sub.c_str()));
  const std::string head = "Insert into " + prefix + "bbInfo6" + "(nNo,sSubNo,nx,ny,sValue) Values";
  std::string parts[3], value;
  // ok is part of both loop conditions, so the first failed insert ends the whole walk and is
  // handed to Finish.
  for (int r = 0; ok && r < nRowNum; ++r) {
    for (int c = 0; ok && c < nColNum; ++c) {
      const size_t cell = size_t(c) + size_t(r) * size_t(nColNum);
      if (cell >= arCellText.size()) continue;
      // plain must match how the cells were loaded: a plain cell is the value itself, while a full
      // cell holds it behind the third separator. A full cell without that separator gives an
      // empty value and no row.
      if (plain)
        value = arCellText[cell];
      else
        SplitCellText(arCellText[cell], parts, &value);
      if (value.empty()) continue;
      ok = Exec(db, head + vy::Format("(%d,'%s',%d,%d,'%s')", nNo, sub.c_str(), c + 1, r + 1, SqlQuote(value).c_str()));
    }
  }
  // Takes subNo and not sub, because SaveSubTableNames quotes it itself.
  ok = ok && SaveSubTableNames(prefix, nNo, subNo, db);
  return scope.Finish(ok);
}

// Replaces the bbInfo7 row of one sub table, or of the report itself for an empty subNo. The
// report's name comes from sNa and a sub table's from sTitle, mirroring LoadSubTableNames.
bool CVybbData::SaveSubTableNames(const std::string& prefix, int nNo, const std::string& subNo,
                                  vy::sql::Connection* db) const {
  const std::string sub = SqlQuote(subNo);
  return Exec(db, vy::Format("Delete From %sbbInfo7 Where nNo=%d And sSubNo='%s'", prefix.c_str(), nNo, sub.c_str())) &&
         Exec(db, vy::Format("Insert into %sbbInfo7(nNo,sSubNo,sNa,srptNo) \t\tValues(%d,'%s','%s','%s')", prefix.c_str(),
                             nNo, sub.c_str(), SqlQuote(subNo.empty() ? sNa : sTitle).c_str(), SqlQuote(srptNo).c_str()));
}

bool CVybbData::SaveReportToDb(const std::string& prefix, int nNo, const std::string& subNo, bool plain,
                               vy::sql::Connection* db) const {
  CVyOwnTransaction scope(db);
  if (!scope.ok()) return false;
  // The chain stops at the first failure. SaveInfo is given subNo so that it can tell whether
  // srptNo belongs to the report or to the loaded sub table.
  bool ok = SaveInfo(prefix, nNo, db, subNo) && SavePage(prefix, nNo, db) && SaveBreaks(prefix, nNo, db) &&
            SaveSizes(prefix, nNo, db) && SaveFormats(prefix, nNo, db) && SaveTexts(prefix, nNo, db);
  if (ok && !subNo.empty()) ok = SaveSubTableToDb(prefix, nNo, subNo, plain, db);
  if (ok) {
    // The variables are saved from a copy under the target number, so saving a report under
    // another number leaves this sheet's own table as it is.
    CVyVarTable vars = varTable;
    vars.m_nSoft = kReportOwner;
    vars.m_nNo = nNo;
    ok = vars.Save(prefix, db);
  }
  return scope.Finish(ok);
}

// Writes only the groups that differ from earlier, or all of them when compare is false. A group
// found equal is left as it stands in the tables, so earlier must be the state they hold for this
// nNo.
bool CVybbData::SaveReportChanges(const CVybbData& earlier, bool compare, const std::string& prefix, int nNo,
                                  const std::string& subNo, vy::sql::Connection* db) const {
  CVyOwnTransaction scope(db);
  if (!scope.ok()) return false;
  bool ok = true;
  if (!(compare && IsInfoEqual(earlier))) ok = SaveInfo(prefix, nNo, db, subNo);
  if (ok && !(compare && IsPageEqual(earlier))) ok = SavePage(prefix, nNo, db);
  if (ok && !(compare && IsBreaksEqual(earlier))) ok = SaveBreaks(prefix, nNo, db);
  if (ok && !(compare && IsSizesEqual(earlier))) ok = SaveSizes(prefix, nNo, db);
  if (ok && !(compare && IsFormatsEqual(earlier))) ok = SaveFormats(prefix, nNo, db);
  if (ok && !(compare && IsTextsEqual(earlier))) ok = SaveTexts(prefix, nNo, db);
  // The sub table is written whenever one is named, without a comparison, and its values are taken
  // from behind the third separator.
  if (ok && !subNo.empty()) ok = SaveSubTableToDb(prefix, nNo, subNo, false, db);
  if (ok && !(compare && IsVarsEqual(earlier))) {
    CVyVarTable vars = varTable;
    vars.m_nSoft = kReportOwner;
    vars.m_nNo = nNo;
    ok = vars.Save(prefix, db);
  }
  return scope.Finish(ok);
}

// --- Comparisons --------------------------------------------------------------

bool CVybbData::IsInfoEqual(const CVybbData& e) const {
  return sNa == e.sNa && srptNo == e.srptNo && sCopyRight == e.sCopyRight && sWritePsd == e.sWritePsd &&
         sReadPsd == e.sReadPsd && nRowNum == e.nRowNum && nColNum == e.nColNum;
}

// The cursor and selection are left out, so moving about in a sheet does not cause a save.
bool CVybbData::IsPageEqual(const CVybbData& e) const {
  return bIsRowFirst == e.bIsRowFirst && nScrFact == e.nScrFact && nLpFact == e.nLpFact && rectBound == e.rectBound &&
         rectStatic == e.rectStatic && sizePaper == e.sizePaper;
}

bool CVybbData::IsBreaksEqual(const CVybbData& e) const {
  return arColBreak == e.arColBreak && arRowBreak == e.arRowBreak;
}

bool CVybbData::IsSizesEqual(const CVybbData& e) const {
  return arRowHeight == e.arRowHeight && arColWidth == e.arColWidth;
}

// The grid size counts even when the arrays are equal, because positions are derived from the
// width: cell index 3 is nx 1, ny 2 with 3 columns but nx 2, ny 2 with 2 columns.
bool CVybbData::IsFormatsEqual(const CVybbData& e) const {
  return nRowNum == e.nRowNum && nColNum == e.nColNum && arNodeLine == e.arNodeLine && arNodeColor == e.arNodeColor &&
         arBkColor == e.arBkColor && arAlign == e.arAlign && arSpanFrom == e.arSpanFrom && arSpanTo == e.arSpanTo &&
         arNumFmt == e.arNumFmt && sFmtText == e.sFmtText;
}

// Whole cell texts are compared, so a change to a sub table's value alone also makes SaveTexts
// run.
bool CVybbData::IsTextsEqual(const CVybbData& e) const {
  return nRowNum == e.nRowNum && nColNum == e.nColNum && arCellText == e.arCellText;
}

bool CVybbData::IsVarsEqual(const CVybbData& e) const { return varTable.IsEqual(e.varTable); }
