// Report files: .QVT holds the whole sheet, .BSJ the size and cell texts
// of one sub table. Files travel between installations, so the layout is
// fixed byte for byte; a damaged or hostile file ends the read, never
// reading past its end nor allocating more than its length allows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/paths/Paths.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "report/sheet/VyArchive.h"
#include "report/sheet/VybbData.h"

namespace {

// Appends the file to bytes in blocks of up to 4096. The loop stops alike at the end of the file
// and on a read error, so ferror tells them apart; on false, bytes may already hold a part.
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

// Sizes v to n default values, dropping what it held. Callers compare an n read from a file with
// the bytes left first: a negative n would become a huge size_t.
template <class T>
void SizeTo(std::vector<T>& v, long long n) {
  v.assign(static_cast<size_t>(n), T());
}

// Null stands for std::fwrite; ReplaceFile looks here on each save.
CVybbData::WriteFn g_write = nullptr;

}  // namespace

// --- Report files -------------------------------------------------------------

bool CVybbData::LoadHeader(CVyArchiveReader& ar) {
  // Read into locals first, so a file that breaks off in the header leaves the three members as
  // they were.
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

// A .BSJ file is read by this alone: it has no header and starts with the column count.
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
  // The node count, (nr + 1) x (nc + 1), must fit an int as well.
  const long long cells = static_cast<long long>(nr) * nc;
  // With both sizes at least 1, (nr + 1) x (nc + 1) is at most 4 x nr x nc, so a quarter of
  // INT_MAX is a sufficient limit. A file claiming 3 columns and 2 rows needs 6 more bytes here.
  if (cells > static_cast<long long>(ar.Remaining()) || cells > INT_MAX / 4) {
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

// Reads in the order Store writes. Members are filled on the way, so after false the object may
// hold a mix of old and new parts.
bool CVybbData::Load(CVyArchiveReader& ar) {
  if (!LoadHeader(ar) || !LoadCells(ar)) return false;
  // In bytes, a cell takes 3 x 8 + 4 + 8 = 36 and a node 2 x 8 = 16. One row of two columns has 2
  // cells and 2 x 3 = 6 nodes: 72 + 96 + 12 = 180 bytes.
  const long long cells = CellCount();
  const long long nodes = NodeCount();
  // Per cell three pairs, a colour and a pair; per node two pairs; a width
  // per column and a height per row.
  if (cells * 36 + nodes * 16 + (static_cast<long long>(nColNum) + nRowNum) * 4 >
      static_cast<long long>(ar.Remaining())) {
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
  // Alignment and the two span pairs alternate cell by cell; colours and number formats follow as
  // runs of their own.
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
    // A rectangle is four ints, 16 bytes, and the check comes before the allocation. A count of
    // zero or less brings no rectangles.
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
    // The least a variable can take is 7 bytes: one for each of its three texts and four for the
    // int.
    if (static_cast<long long>(count) * 7 > static_cast<long long>(ar.Remaining())) return ar.Fail();
    varTable.m_items.resize(static_cast<size_t>(count));
    for (auto& v : varTable.m_items)
      if (!ar.Text(&v.m_strVar) || !ar.Text(&v.m_strExp) || !ar.Int(&v.m_nType) || !ar.Text(&v.m_strNote))
        return false;
  }
  // The flag follows the paper size in the file, so the sides can be swapped no earlier. 0 and 1
  // halve to 0 and leave them; 2 and 3 halve to 1 and swap them.
  if (bIsRowFirst / 2) std::swap(sizePaper.first, sizePaper.second);
  return true;
}

// With headerOnly the extension does not matter and just the header texts are read; otherwise the
// extension picks the layout.
bool CVybbData::ReadReportFile(const std::string& path, bool headerOnly) {
  const std::string ext = util.GetFileExt(path);
  if (!headerOnly && ext != "QVT" && ext != "BSJ") return false;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) {
    vy::ui::Stop(vy::Format("%s\n打开文档失败。", path.c_str()));
    return false;
  }
  // An empty file is refused without a message.
  if (bytes.empty()) return false;
  CVyArchiveReader ar(std::move(bytes));
  bool ok;
  if (headerOnly)
    ok = LoadHeader(ar);
  else if (ext == "QVT")
    ok = Load(ar);
  else
    ok = LoadCells(ar);
  // A wrong signature or an empty sheet has shown its own message; this one is for an archive that
  // failed.
  if (!ok && ar.Failed()) ShowReadError(path);
  return ok;
}

void CVybbData::StoreHeader(CVyArchiveWriter& ar) const {
  ar.Text(sCopyRight);
  ar.Text(sWritePsd);
  ar.Text(sReadPsd);
}

// The reader expects one text per cell, so cells past the end of arCellText are written as empty
// texts.
void CVybbData::StoreCells(CVyArchiveWriter& ar) const {
  ar.Int(nColNum);
  ar.Int(nRowNum);
  for (int i = 0; i < CellCount(); ++i) ar.Text(i < static_cast<int>(arCellText.size()) ? arCellText[i] : "");
}

// The mirror of Load: a change of order or width here must be made there too.
void CVybbData::Store(CVyArchiveWriter& ar) const {
  StoreHeader(ar);
  StoreCells(ar);
  // A vector may be shorter than the sheet. Missing entries are written as defaults, so the number
  // of values still agrees with the stored row and column counts.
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
  // Undoes the swap Load makes, so the file holds the sides unswapped.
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

// Applies to all sheets of the process; null brings back std::fwrite.
void CVybbData::SetWriteFunction(WriteFn fn) { g_write = fn; }

namespace {

// Writes bytes to a new file beside path, then puts it in path's place, so
// that the old file stays whole until the new one is complete and closed.
// A symbolic link is followed: the file it names is replaced.
bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string target = vy::NativePath(path);
  // realpath fails when the file does not exist yet, and target then stays the path as given.
  if (char* real = ::realpath(target.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  // The temporary file sits in target's own directory because rename cannot cross file systems.
  // mkostemp fills in the X's in place.
  std::string temp = target + ".~XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    vy::ui::Stop(vy::Format("%s\n保存文档失败。", path.c_str()));
    return false;
  }
  // The new file takes the old one's permissions (or the usual ones).
  struct stat st;
  // mkostemp makes a file for its owner alone, so the mode has to be set. The mask 07777 drops the
  // file type bits from st_mode.
  if (::stat(target.c_str(), &st) == 0) {
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  // Once fdopen succeeds, fclose closes fd as well; if it fails, fd must be closed by hand.
  FILE* f = ::fdopen(fd, "wb");
  bool ok = f != nullptr;
  if (!f) ::close(fd);
  const CVybbData::WriteFn put = g_write ? g_write : static_cast<CVybbData::WriteFn>(std::fwrite);
  // 10000 bytes go out as 4096, 4096 and 1808; a short write ends the loop.
  for (size_t done = 0; ok && done < bytes.size();) {
    const size_t n = std::min<size_t>(4096, bytes.size() - done);
    ok = put(bytes.data() + done, 1, n, f) == n;
    done += n;
  }
  // ok stands last so that each call runs even after a failure; fclose is needed either way to
  // release the stream. The data is synced before the rename, so the name does not move to content
  // still unwritten.
  if (f) {
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
  }
  // Until this rename a failure costs just the temporary file.
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    vy::ui::Stop(vy::Format("写入%s时出现意外错误。", path.c_str()));
    return false;
  }
  // Syncing the directory makes the rename itself last. The new file is already in place, so a
  // failure here is not reported. Keeping the slash lets "/a.QVT" open "/".
  const size_t slash = target.rfind('/');
  const int dir = ::open(slash == std::string::npos ? "." : target.substr(0, slash + 1).c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

// The content is complete in memory before ReplaceFile touches the disk.
bool CVybbData::WriteReportFile(const std::string& path) {
  const std::string ext = util.GetFileExt(path);
  CVyArchiveWriter ar;
  if (ext == "QVT" || ext == "BSJ") {
    // Nothing of such a sheet is written, and the old file stays.
    if (nRowNum < 0 || nColNum < 0) {
      vy::ui::Stop("空文件，不予存盘");
      return false;
    }
    if (ext == "QVT")
      Store(ar);
    else
      StoreCells(ar);
  }
  return ReplaceFile(path, ar.Bytes());
}
