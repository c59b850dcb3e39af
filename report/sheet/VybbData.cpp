#include "report/sheet/VybbData.h"

#include <cstdio>

#include "common/SqlQuote.h"
#include "common/VyDbRd.h"
#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "report/sheet/VyArchive.h"
#include "shell/formulas/CaculateChild.h"

namespace {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* f = std::fopen(vy::NativePath(path).c_str(), "rb");
  if (!f) return false;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->insert(bytes->end(), buf, buf + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

void ShowReadError(const std::string& path) { vy::ui::Stop(vy::Format("读取%s时出现意外错误。", path.c_str())); }

template <class T>
void SizeTo(std::vector<T>& v, long long n) {
  v.assign(static_cast<size_t>(n), T());
}

}  // namespace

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

// --- Report files -------------------------------------------------------------

bool CVybbData::LoadHeader(CVyArchiveReader& ar) {
  std::string signature, writePsd, readPsd;
  if (!ar.Text(&signature)) return false;
  if (signature != kSignature) {
    vy::ui::Stop("非岱湖帆报表软件！");
    return false;
  }
  if (!ar.Text(&writePsd) || !ar.Text(&readPsd)) return false;
  sCopyRight = signature;
  sWritePsd = writePsd;
  sReadPsd = readPsd;
  return true;
}

bool CVybbData::LoadCells(CVyArchiveReader& ar) {
  int nc = 0, nr = 0;
  if (!ar.Int(&nc)) return false;
  if (nc <= 0) {
    vy::ui::Stop("空文件！");
    return false;
  }
  if (!ar.Int(&nr)) return false;
  if (nr <= 0) {
    vy::ui::Stop("空文件！");
    return false;
  }
  // Every cell text takes at least one byte: a size the file cannot hold is
  // a truncated (or forged) file, refused before anything is allocated.
  const long long cells = static_cast<long long>(nr) * nc;
  if (cells > static_cast<long long>(ar.Remaining())) {
    ar.Fail();
    return false;
  }
  nColNum = nc;
  nRowNum = nr;
  SizeTo(arCellText, cells);
  for (auto& t : arCellText)
    if (!ar.Text(&t)) return false;
  return true;
}

bool CVybbData::Load(CVyArchiveReader& ar) {
  if (!LoadHeader(ar) || !LoadCells(ar)) return false;
  const long long cells = CellCount();
  const long long nodes = NodeCount();
  if (cells * 32 + nodes * 16 > static_cast<long long>(ar.Remaining())) {
    ar.Fail();
    return false;
  }
  SizeTo(arAlign, cells);
  SizeTo(arSpanFrom, cells);
  SizeTo(arSpanTo, cells);
  SizeTo(arBkColor, cells);
  SizeTo(arNumFmt, cells);
  SizeTo(arNodeLine, nodes);
  SizeTo(arNodeColor, nodes);
  for (long long i = 0; i < cells; ++i) {
    auto k = static_cast<size_t>(i);
    if (!ar.Pair(&arAlign[k].first, &arAlign[k].second) || !ar.Pair(&arSpanFrom[k].first, &arSpanFrom[k].second) ||
        !ar.Pair(&arSpanTo[k].first, &arSpanTo[k].second))
      return false;
  }
  for (auto& c : arBkColor)
    if (!ar.UInt(&c)) return false;
  for (auto& p : arNumFmt)
    if (!ar.Pair(&p.first, &p.second)) return false;
  for (auto& p : arNodeLine)
    if (!ar.Pair(&p.first, &p.second)) return false;
  for (auto& p : arNodeColor)
    if (!ar.Pair(&p.first, &p.second)) return false;
  SizeTo(arColWidth, nColNum);
  SizeTo(arRowHeight, nRowNum);
  for (auto& w : arColWidth)
    if (!ar.Int(&w)) return false;
  for (auto& h : arRowHeight)
    if (!ar.Int(&h)) return false;
  if (!ar.Int(&nLpFact) || !ar.Int(&nScrFact) || !ar.Pair(&nCurCol, &nCurRow) || !ar.Int(&nFirstChar) ||
      !ar.Int(&nCaret) || !ar.Int(&nSelMode) || !ar.Int(&nCharAnchor) || !ar.Int(&nCharEnd) ||
      !ar.Pair(&rectSel.left, &rectSel.top) || !ar.Pair(&rectSel.right, &rectSel.bottom))
    return false;
  auto readRect = [&ar](VyRect4& r) { return ar.Pair(&r.left, &r.top) && ar.Pair(&r.right, &r.bottom); };
  int count = 0;
  if (!ar.Int(&count)) return false;
  if (count > 0) {
    if (static_cast<long long>(count) * 16 > static_cast<long long>(ar.Remaining())) return ar.Fail();
    SizeTo(arSelRect, count);
    for (auto& r : arSelRect)
      if (!readRect(r)) return false;
  }
  if (!readRect(rectBound) || !readRect(rectStatic) || !ar.Pair(&sizePaper.first, &sizePaper.second)) return false;
  for (std::vector<int>* list : {&arColBreak, &arRowBreak}) {
    if (!ar.Int(&count)) return false;
    if (count > 0) {
      if (static_cast<long long>(count) * 4 > static_cast<long long>(ar.Remaining())) return ar.Fail();
      SizeTo(*list, count);
      for (auto& v : *list)
        if (!ar.Int(&v)) return false;
    }
  }
  if (!ar.Int(&bIsRowFirst) || !ar.Int(&count)) return false;
  if (count > 0) {
    if (static_cast<long long>(count) * 7 > static_cast<long long>(ar.Remaining())) return ar.Fail();
    varTable.m_items.resize(static_cast<size_t>(count));
    for (auto& v : varTable.m_items)
      if (!ar.Text(&v.m_strVar) || !ar.Text(&v.m_strExp) || !ar.Int(&v.m_nType) || !ar.Text(&v.m_strNote))
        return false;
  }
  if (bIsRowFirst / 2) std::swap(sizePaper.first, sizePaper.second);
  return true;
}

bool CVybbData::ReadReportFile(const std::string& path, bool headerOnly) {
  const std::string ext = util.GetFileExt(path);
  if (!headerOnly && ext != "QVT" && ext != "BSJ") return false;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) {
    vy::ui::Stop(vy::Format("%s\n打开文档失败。", path.c_str()));
    return false;
  }
  if (bytes.empty()) return false;
  CVyArchiveReader ar(std::move(bytes));
  bool ok;
  if (headerOnly)
    ok = LoadHeader(ar);
  else if (ext == "QVT")
    ok = Load(ar);
  else
    ok = LoadCells(ar);
  if (!ok && ar.Failed()) ShowReadError(path);
  return ok;
}

void CVybbData::StoreHeader(CVyArchiveWriter& ar) const {
  ar.Text(sCopyRight);
  ar.Text(sWritePsd);
  ar.Text(sReadPsd);
}

void CVybbData::StoreCells(CVyArchiveWriter& ar) const {
  ar.Int(nColNum);
  ar.Int(nRowNum);
  for (int i = 0; i < CellCount(); ++i) ar.Text(i < static_cast<int>(arCellText.size()) ? arCellText[i] : "");
}

void CVybbData::Store(CVyArchiveWriter& ar) const {
  StoreHeader(ar);
  StoreCells(ar);
  auto at = [](const auto& v, int i) { return i < static_cast<int>(v.size()) ? v[i] : typename std::decay_t<decltype(v)>::value_type(); };
  for (int i = 0; i < CellCount(); ++i) {
    ar.Pair(at(arAlign, i).first, at(arAlign, i).second);
    ar.Pair(at(arSpanFrom, i).first, at(arSpanFrom, i).second);
    ar.Pair(at(arSpanTo, i).first, at(arSpanTo, i).second);
  }
  for (int i = 0; i < CellCount(); ++i) ar.UInt(at(arBkColor, i));
  for (int i = 0; i < CellCount(); ++i) ar.Pair(at(arNumFmt, i).first, at(arNumFmt, i).second);
  for (int i = 0; i < NodeCount(); ++i) ar.Pair(at(arNodeLine, i).first, at(arNodeLine, i).second);
  for (int i = 0; i < NodeCount(); ++i) ar.Pair(at(arNodeColor, i).first, at(arNodeColor, i).second);
  for (int i = 0; i < nColNum; ++i) ar.Int(at(arColWidth, i));
  for (int i = 0; i < nRowNum; ++i) ar.Int(at(arRowHeight, i));
  ar.Int(nLpFact);
  ar.Int(nScrFact);
  ar.Pair(nCurCol, nCurRow);
  ar.Int(nFirstChar);
  ar.Int(nCaret);
  ar.Int(nSelMode);
  ar.Int(nCharAnchor);
  ar.Int(nCharEnd);
  ar.Pair(rectSel.left, rectSel.top);
  ar.Pair(rectSel.right, rectSel.bottom);
  ar.Int(static_cast<int>(arSelRect.size()));
  auto rect = [&ar](const VyRect4& r) { ar.Pair(r.left, r.top), ar.Pair(r.right, r.bottom); };
  for (const auto& r : arSelRect) rect(r);
  rect(rectBound);
  rect(rectStatic);
  if (bIsRowFirst / 2)
    ar.Pair(sizePaper.second, sizePaper.first);
  else
    ar.Pair(sizePaper.first, sizePaper.second);
  for (const std::vector<int>* list : {&arColBreak, &arRowBreak}) {
    ar.Int(static_cast<int>(list->size()));
    for (int v : *list) ar.Int(v);
  }
  ar.Int(bIsRowFirst);
  ar.Int(varTable.GetSize());
  for (const auto& v : varTable.m_items) {
    ar.Text(v.m_strVar);
    ar.Text(v.m_strExp);
    ar.Int(v.m_nType);
    ar.Text(v.m_strNote);
  }
}

bool CVybbData::WriteReportFile(const std::string& path) {
  const std::string ext = util.GetFileExt(path);
  CVyArchiveWriter ar;
  if (ext == "QVT" || ext == "BSJ") {
    if (nRowNum < 0 || nColNum < 0) {
      vy::ui::Stop("空文件，不予存盘");
    } else if (ext == "QVT") {
      Store(ar);
    } else {
      StoreCells(ar);
    }
  }
  FILE* f = std::fopen(vy::NativePath(path).c_str(), "wb");
  if (!f) {
    vy::ui::Stop(vy::Format("%s\n保存文档失败。", path.c_str()));
    return false;
  }
  const auto& bytes = ar.Bytes();
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) vy::ui::Stop(vy::Format("写入%s时出现意外错误。", path.c_str()));
  return ok;
}

// --- Report tables ------------------------------------------------------------

bool CVybbData::LoadInfo(const std::string& prefix, int nNo, vy::sql::Connection* db) {
  CVyDbRd rd(2, 0, 4, db);
  if (!rd.OpenSql(vy::Format("Select nRowNum,nColNum,rtrim(sNa),rtrim(sCopyRight),rtrim(sWritePsd),\t\t"
                             "rtrim(sReadPsd) From %sbbInfo Where nNo=%d",
                             prefix.c_str(), nNo)) ||
      rd.IsEOF())
    return false;
  nRowNum = rd.m_nValues[0] > 0 ? rd.m_nValues[0] : 0;
  nColNum = rd.m_nValues[1] > 0 ? rd.m_nValues[1] : 0;
  sNa = rd.m_sValues[0];
  sCopyRight = rd.m_sValues[1];
  sWritePsd = rd.m_sValues[2];
  sReadPsd = rd.m_sValues[3];
  sTitle = sNa;
  return true;
}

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
