#include "shell/admin/VyMDBBak.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "common/SqlQuote.h"
#include "common/StrUtil.h"
#include "common/VyDatabase.h"
#include "common/VyDbRd.h"
#include "controls/VyEndRequest.h"
#include "platform/paths/Paths.h"
#include "platform/sqlserver/Connection.h"
#include "platform/sqlserver/Engine.h"
#include "platform/sqlserver/Server.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Message.h"
#include "shell/VyApp.h"
#include "shell/admin/BakArchive.h"
#include "shell/admin/YearDatabase.h"

namespace {

constexpr int kIntType = 7;
constexpr int kNumericType = 10;
constexpr int kCharType = 1;
constexpr int kTextWidth = 2000;
constexpr int64_t kProgressRows = 4096;
constexpr unsigned long long kMaxBlocks = 1 << 16;

bool SameName(const std::string& a, const char* b) { return vy::GbkUpper(a) == vy::GbkUpper(b); }

// The file that a failed save must not leave in place of an older good one.
std::string TempPathOf(const std::string& path) { return path + ".tmp"; }

// Opens a backup file for reading. Only a regular file is opened, and the
// open itself never waits (a FIFO named *.bak would wait for a writer for
// ever).
FILE* OpenForReading(const std::string& path) {
  const int fd = open(vy::NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, "rb");
  if (!f) close(fd);
  return f;
}

// The file a rename is about to replace, held open so that its blocks are
// given back when this descriptor closes rather than inside the rename
// (hundreds of megabytes of an older backup); -1 when there is none.
int HoldReplaced(const std::string& path) {
  const int fd = open(vy::NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Closed beside the caller, who goes on at once.
void ReleaseReplaced(int fd) {
  if (fd >= 0) std::thread([fd] { close(fd); }).detach();
}

// Starts the writing to the disk of what was written to fd so far, now and
// then until stopped, without waiting for it: a rename over an older file
// would otherwise start all of it at once, inside the rename.
class WriteBehind {
 public:
  explicit WriteBehind(int fd) : thread_([this, fd] { Run(fd); }) {}
  ~WriteBehind() {
    {
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

 private:
  void Run(int fd) {
    std::unique_lock<std::mutex> l(m_);
    while (!wake_.wait_for(l, std::chrono::milliseconds(100), [this] { return stop_; })) {
      l.unlock();
      sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      l.lock();
    }
  }
  std::mutex m_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// One short message naming the file and what is wrong with it.
std::string DamageText(const std::string& path, const VyBakFormatError& e) {
  switch (e.what) {
    case VyBakFormatError::kChecksum:
      return vy::Format("备份件“%s”已损坏：与校验文件“%s”不符！", path.c_str(),
                        (path + kBakChecksumExtension).c_str());
    case VyBakFormatError::kTrailing:
      return vy::Format("备份件“%s”已损坏：最后一个表之后还有多余的数据！", path.c_str());
    default: break;
  }
  std::string where;
  if (e.block == 0)
    where = "文件头";
  else if (e.table.empty())
    where = vy::Format("第%d个表的表头", e.block);
  else if (e.row == 0)
    where = vy::Format("%s表的表头", e.table.c_str());
  else
    where = vy::Format("%s表第%lld行", e.table.c_str(), static_cast<long long>(e.row));
  if (e.what == VyBakFormatError::kTruncated)
    return vy::Format("备份件“%s”不完整：在%s处中断！", path.c_str(), where.c_str());
  return vy::Format("备份件“%s”已损坏：%s有误！", path.c_str(), where.c_str());
}

void ReportDamage(const std::string& path, const VyBakFormatError& e) { vy::ui::Warn(DamageText(path, e)); }

// Checks the digest once the whole file went through the hash.
void CheckDigest(VyBakHash& hash, const std::string& expected) {
  if (!expected.empty() && hash.Hex() != expected) throw VyBakFormatError(VyBakFormatError::kChecksum);
}

// A table heading "name(col,col,...)" split into its parts.
bool SplitHeading(const std::string& heading, std::string& table, std::vector<std::string>& columns) {
  size_t open = heading.find('(');
  if (open == std::string::npos || open == 0 || heading.size() < open + 2 || heading.back() != ')') return false;
  table = heading.substr(0, open);
  columns.clear();
  std::string list = heading.substr(open + 1, heading.size() - open - 2);
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (name.empty()) return false;
    columns.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// A delimited identifier: the heading can then name only a table and its
// columns, whatever it holds.
void AppendQuotedName(std::string& out, const std::string& name) {
  out += '[';
  for (char c : name) {
    out += c;
    if (c == ']') out += ']';
  }
  out += ']';
}

std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return vy::Format("%d年%d月%d\t日%d时%d分", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
}

struct FileCloser {
  FILE* f;
  ~FileCloser() {
    if (f) fclose(f);
  }
};

// One table block of a backup file: its heading and counts.
struct BakBlock {
  std::string table;
  std::vector<std::string> columns;
  int ni = 0, nd = 0, ns = 0, rows = 0;
  // The conversions into the new table and where each column of the block
  // is in it; none: the values are converted as they are inserted.
  const vy::sql::TableFit* fit = nullptr;
  std::vector<int> fitCols;
};

// Rows of one block, read from the file and waiting to be inserted.
struct BakChunk {
  std::shared_ptr<const BakBlock> block;
  int first = 0;  // the number of its first row within the block
  int rows = 0;
  bool last = false;  // the block's last chunk
  std::vector<int32_t> ints;
  std::vector<double> numbers;
  std::string bytes;  // the texts one after another
  std::vector<uint32_t> starts, sizes;  // of each text in bytes, cut as TrimPartialChar cuts
  std::string_view Text(size_t i) const { return std::string_view(bytes).substr(starts[i], sizes[i]); }
  // The values as their columns store them, converted by the reader; the
  // file's own values above are kept for the message of a refused row.
  std::vector<double> fitted;
  std::vector<uint8_t> numberFitted;
  std::string fittedBytes;
  std::vector<uint32_t> fittedStarts, fittedSizes;  // kNotFitted: the text is set as read
  static constexpr uint32_t kNotFitted = UINT32_MAX;
  std::string_view FittedText(size_t i) const {
    return std::string_view(fittedBytes).substr(fittedStarts[i], fittedSizes[i]);
  }
};

// The null markers of the file are written as 0, as before.
int32_t IntToWrite(int32_t v) { return v == kVyNullInt ? 0 : v; }
double NumberToWrite(double v) { return std::fabs(v) > 1e18 ? 0.0 : v; }

// The conversions into the new database's tables, by upper-case name.
using TableFits = std::map<std::string, std::unique_ptr<vy::sql::TableFit>>;

constexpr int kChunkRows = 2048;

// Reads one table block. With sink, its rows are handed over in chunks (at
// least one, the last marked); sink returns false to stop the reading.
// Without, the block is only checked. Throws VyBakFormatError when the
// block is not sound.
bool ParseBlockRows(VyBakReader& ar, const std::function<bool(BakChunk&&)>* sink, const TableFits* fits,
                    std::string& table, int64_t& row);

bool ParseBlock(VyBakReader& ar, const std::function<bool(BakChunk&&)>* sink, int index, const TableFits* fits = nullptr) {
  std::string table;
  int64_t row = 0;
  try {
    return ParseBlockRows(ar, sink, fits, table, row);
  } catch (VyBakFormatError& e) {
    e.block = index + 1;
    e.table = table;
    e.row = row;
    throw;
  }
}

// table and row: how far the reading came, for the report of a damage.
bool ParseBlockRows(VyBakReader& ar, const std::function<bool(BakChunk&&)>* sink, const TableFits* fits,
                    std::string& table, int64_t& row) {
  auto block = std::make_shared<BakBlock>();
  BakBlock& b = *block;
  const std::string heading = ar.ReadText();
  const int columnCount = ar.ReadInt();
  b.ni = ar.ReadInt();
  b.nd = ar.ReadInt();
  b.ns = ar.ReadInt();
  b.rows = ar.ReadInt();
  if (b.ni < 0 || b.nd < 0 || b.ns < 0 || b.rows < 0 || static_cast<int64_t>(b.ni) + b.nd + b.ns != columnCount ||
      !SplitHeading(heading, b.table, b.columns) || static_cast<int>(b.columns.size()) != columnCount) {
    if (SplitHeading(heading, b.table, b.columns)) table = b.table;
    throw VyBakFormatError{};
  }
  table = b.table;
  // The values are converted by the thread that inserts them: this one
  // only reads and checks, and is the one all others wait for.
  if (sink && fits) {
    auto it = fits->find(vy::GbkUpper(b.table));
    if (it != fits->end()) {
      b.fit = it->second.get();
      for (const std::string& c : b.columns) b.fitCols.push_back(b.fit->Find(c));
    }
  }
  BakChunk chunk;
  auto start = [&](int first) {
    chunk = BakChunk{};
    chunk.block = block;
    chunk.first = first;
  };
  start(0);
  for (int r = 0; r < b.rows; ++r) {
    row = r + 1;
    for (int i = 0; i < b.ni; ++i) {
      const int32_t v = ar.ReadInt();
      if (sink) chunk.ints.push_back(v);
    }
    for (int i = 0; i < b.nd; ++i) {
      const double v = ar.ReadDouble();
      // No numeric column holds such a value: the file was altered.
      if (!std::isfinite(v)) throw VyBakFormatError{};
      if (sink) chunk.numbers.push_back(v);
    }
    if (!sink) {
      for (int i = 0; i < b.ns; ++i) ar.SkipText();
      continue;
    }
    for (int i = 0; i < b.ns; ++i) {
      const std::string_view t = TrimPartialCharView(ar.ReadTextView());
      chunk.starts.push_back(static_cast<uint32_t>(chunk.bytes.size()));
      chunk.sizes.push_back(static_cast<uint32_t>(t.size()));
      chunk.bytes.append(t);
    }
    // A chunk's offsets stay within 32 bits: texts are short, but a hand-made
    // file could hold long ones (their fitted forms past 2 GB are left to
    // the insert to convert).
    if (++chunk.rows == kChunkRows || chunk.bytes.size() > (1u << 30)) {
      const int next = r + 1;
      chunk.last = next == b.rows;
      if (!(*sink)(std::move(chunk))) return false;
      if (next == b.rows) return true;
      start(next);
    }
  }
  if (!sink) return true;
  chunk.last = true;
  return (*sink)(std::move(chunk));
}

// Chunks of rows handed from one thread to another, a few at a time: from
// the thread that reads a backup file to the one that inserts.
template <class Chunk>
class HandOver {
 public:
  explicit HandOver(size_t max = 8) : max_(max) {}
  // False when the taker has given up.
  bool Put(Chunk&& c) {
    std::unique_lock<std::mutex> l(m_);
    room_.wait(l, [&] { return q_.size() < max_ || stopped_; });
    if (stopped_) return false;
    q_.push_back(std::move(c));
    ready_.notify_one();
    return true;
  }
  // Nothing more will come; sound: all came that should have.
  void Finish(bool sound) {
    std::lock_guard<std::mutex> l(m_);
    finished_ = true;
    sound_ = sound;
    ready_.notify_one();
  }
  // The next chunk; false after the last. After a Finish that was not
  // sound, throws VyBakFormatError.
  bool Take(Chunk& c) {
    std::unique_lock<std::mutex> l(m_);
    ready_.wait(l, [&] { return !q_.empty() || finished_; });
    if (!q_.empty()) {
      c = std::move(q_.front());
      q_.pop_front();
      room_.notify_one();
      return true;
    }
    if (!sound_) throw VyBakFormatError{};
    return false;
  }
  // Put, waiting at most wait for room: 1 when put, 0 when there was none
  // (c is left as it was), -1 when the taker has given up.
  int PutWithin(Chunk& c, std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> l(m_);
    if (!room_.wait_for(l, wait, [&] { return q_.size() < max_ || stopped_; })) return 0;
    if (stopped_) return -1;
    q_.push_back(std::move(c));
    ready_.notify_one();
    return 1;
  }
  // Take, waiting at most wait: 1 when taken, 0 when nothing came, -1
  // after the last. Throws as Take.
  int TakeWithin(Chunk& c, std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> l(m_);
    if (!ready_.wait_for(l, wait, [&] { return !q_.empty() || finished_; })) return 0;
    if (!q_.empty()) {
      c = std::move(q_.front());
      q_.pop_front();
      room_.notify_one();
      return 1;
    }
    if (!sound_) throw VyBakFormatError{};
    return -1;
  }
  // The chunks put and not yet taken.
  size_t Size() {
    std::lock_guard<std::mutex> l(m_);
    return q_.size();
  }
  // The taker gives up.
  void Stop() {
    std::lock_guard<std::mutex> l(m_);
    stopped_ = true;
    room_.notify_one();
  }

 private:
  const size_t max_;
  std::mutex m_;
  std::condition_variable room_, ready_;
  std::deque<Chunk> q_;
  bool finished_ = false, sound_ = false, stopped_ = false;
};
using ChunkQueue = HandOver<BakChunk>;

// One row of a table as the record set converts it: NULL to its markers,
// texts cut to their width and trimmed.
void WriteRow(VyBakWriter& ar, const vy::sql::EngineCursor& cur, const vy::sql::EngineCursor::Cell* cells, int ni,
              int nd, int ns) {
  using Kind = vy::sql::Value::Kind;
  int col = 0;
  for (int i = 0; i < ni; ++i, ++col) {
    const vy::sql::EngineCursor::Cell& c = cells[col];
    ar.WriteInt(c.kind == Kind::Null                                          ? kVyNullInt
                : c.kind == Kind::Int && c.i >= INT32_MIN && c.i <= INT32_MAX ? static_cast<int32_t>(c.i)
                                                                              : static_cast<int32_t>(vy::sql::ValueAsLong(cur.Get(col))));
  }
  for (int i = 0; i < nd; ++i, ++col) {
    const vy::sql::EngineCursor::Cell& c = cells[col];
    ar.WriteDouble(c.kind == Kind::Null   ? kVyNullDouble
                   : c.kind == Kind::Real ? c.d
                   : c.kind == Kind::Int  ? static_cast<double>(c.i)  // a whole amount, stored as such
                                          : vy::sql::ValueAsDouble(cur.Get(col)));
  }
  for (int i = 0; i < ns; ++i, ++col) {
    const vy::sql::EngineCursor::Cell& c = cells[col];
    if (c.kind == Kind::Null) {
      ar.WriteText(std::string_view());
      continue;
    }
    std::string other;
    std::string_view t = c.kind == Kind::Text ? c.s : (other = vy::sql::ValueAsText(cur.Get(col)));
    ar.WriteText(TrimPartialCharView(vy::TrimRightView(t.substr(0, vy::GbkSafeCut(t, kTextWidth)))));
  }
}

// The written rows of one block of row keys.
struct RowBlock {
  std::string bytes;
  int64_t rows = 0;
  bool failed = false;
};

}  // namespace

std::string VyBakSignature() { return vy::Format("%c%c%c%c%c%c%c%c%c", 2, 3, 6, 4, 8, 27, 21, 16, 7); }

CVyMDBBak::CVyMDBBak() : m_sExpectedSignature(VyBakSignature()), m_sSignature(m_sExpectedSignature) {}

CVyMDBBak::CVyMDBBak(CVyDatabase* db) : CVyMDBBak() {
  m_pDb = db;
  if (db && db->IsOpen()) m_sDatabaseName = db->GetDatabaseName();
  if (const CVyApp* app = GetApp()) {
    m_nProductNo = app->m_nProductNo;
    m_nYear = app->m_session.GetYear();
    m_sUnitName = app->m_session.GetUnitName();
    m_sOperator = vy::Format("%s(%s)", app->m_session.GetOperatorName().c_str(), app->m_session.GetOperatorNo().c_str());
  }
  m_nAppProductNo = m_nProductNo;
  m_nAppYear = m_nYear;
  m_sTimeStamp = Now();
}

// --- Writing -----------------------------------------------------------------

bool CVyMDBBak::Backup(const std::string& path) {
  const std::string temp = TempPathOf(path);
  FILE* f = fopen(vy::NativePath(temp).c_str(), "wb");
  if (!f) {
    vy::ui::Warn("无效的文件名。");
    return false;
  }
  bool ok = false;
  bool written = false;
  VyBakHash hash;
  {
    WriteBehind behind(fileno(f));
    VyBakWriter ar(f);
    if (m_bWriteChecksum) ar.HashInto(&hash);
    ok = WriteSet(ar);
    written = ar.Flush();
    if (fflush(f) != 0) written = false;
  }
  if (fclose(f) != 0) written = false;
  // The checksum file of the file replaced goes first: a checksum never
  // stands beside a file it was not computed from.
  const std::string sum = path + kBakChecksumExtension;
  if (ok && written) {
    struct stat st;
    if (lstat(vy::NativePath(sum).c_str(), &st) == 0 && std::remove(vy::NativePath(sum).c_str()) != 0) written = false;
  }
  if (ok && written) {
    const int replaced = HoldReplaced(path);
    if (std::rename(vy::NativePath(temp).c_str(), vy::NativePath(path).c_str()) != 0) written = false;
    ReleaseReplaced(replaced);
  }
  if (!ok || !written) std::remove(vy::NativePath(temp).c_str());
  // Computed as the bytes were written: no second pass over the file.
  if (ok && written && m_bWriteChecksum && !WriteBakChecksum(path, hash.Hex())) written = false;
  if (ok && !written) vy::ui::Warn("保存文档失败。");
  return ok && written;
}

bool CVyMDBBak::WriteSet(VyBakWriter& ar) {
  if (!m_pDb) return false;
  // Every table is read inside one transaction that sees one moment, so
  // the row counts in the file agree with the rows that follow them, and
  // the tables with each other, even while another workstation writes.
  bool ownTransaction = false;
  if (!m_pDb->InTransaction() && m_pDb->engine()) {
    try {
      m_pDb->engine()->BeginSnapshot();
      ownTransaction = true;
    } catch (const vy::sql::SqlError&) {
    }
  }
  m_readInParts = ownTransaction;
  bool ok = false;
  std::vector<std::string> tables;
  if (ListTables(tables)) {
    ar.WriteText(m_sSignature);
    ar.WriteText(m_sDatabaseName);
    ar.WriteInt(m_nProductNo);
    ar.WriteInt(m_nYear);
    ar.WriteText(m_sUnitName);
    ar.WriteText(m_sOperator);
    ar.WriteText(m_sTimeStamp);
    ar.WriteInt(static_cast<int32_t>(tables.size()));
    ok = true;
    for (const std::string& t : tables)
      if (!WriteTable(t, ar)) {
        ok = false;
        break;
      }
  }
  if (ownTransaction) m_pDb->Rollback();
  m_readInParts = false;
  return ok;
}

bool CVyMDBBak::ListTables(std::vector<std::string>& names) {
  names.clear();
  if (!m_pDb) return false;
  CVyDbRd rs(0, 0, 1, m_pDb);
  if (!rs.OpenSql("Select name From sysobjects Where xtype='U'") || rs.IsEOF()) return false;
  for (; !rs.IsEOF(); rs.MoveNext()) {
    const std::string& n = rs.m_sValues[0];
    if (SameName(n, "dtproperties") || SameName(n, "mentab")) continue;
    names.push_back(n);
  }
  for (const char* first : {"SysCsTab", "SysTab"})
    for (size_t i = 0; i < names.size(); ++i)
      if (SameName(names[i], first)) {
        std::string n = names[i];
        names.erase(names.begin() + static_cast<long>(i));
        names.insert(names.begin(), n);
        break;
      }
  return true;
}

bool CVyMDBBak::WriteTable(const std::string& table, VyBakWriter& ar) {
  std::vector<std::string> groups[3];  // int, numeric, char
  {
    CVyDbRd rs(1, 0, 1, m_pDb);
    if (!rs.OpenSql(vy::Format("Select usertype,name From syscolumns Where id in \t\t(Select ID From sysobjects "
                               "Where name='%s' And xtype='U')",
                               SqlQuote(table).c_str())) ||
        rs.IsEOF())
      return false;
    for (; !rs.IsEOF(); rs.MoveNext()) {
      const int type = rs.m_nValues[0];
      const std::string& name = rs.m_sValues[0];
      if (type == kIntType) {
        groups[0].push_back(name);
      } else if (type == kNumericType) {
        groups[1].push_back(name);
      } else if (type == kCharType) {
        groups[2].push_back(name);
      } else {
        vy::ui::Stop(vy::Format("%s表中有无效的栏(%s-%d)，备份失败！", table.c_str(), name.c_str(), type));
        return false;
      }
    }
  }
  std::string columns;
  for (const auto& g : groups)
    for (const std::string& c : g) {
      if (!columns.empty()) columns += ',';
      columns += c;
    }
  const int ni = static_cast<int>(groups[0].size());
  const int nd = static_cast<int>(groups[1].size());
  const int ns = static_cast<int>(groups[2].size());
  ar.WriteText(table + "(" + columns + ")");
  ar.WriteInt(ni + nd + ns);
  ar.WriteInt(ni);
  ar.WriteInt(nd);
  ar.WriteInt(ns);
  // The row count goes before the rows. It is read in the backup's
  // transaction, so the rows that follow are as many; the file is written
  // straight on, which lets its checksum be computed as it is written. A
  // table read in parts is counted while its parts are being read.
  int64_t count = -1;
  auto writeCount = [&]() {
    try {
      std::unique_ptr<vy::sql::EngineCursor> cur = m_pDb->engine()->Query("Select COUNT(*) From " + table);
      if (cur->Next()) count = vy::sql::ValueAsLong(cur->Get(0));
    } catch (const vy::sql::SqlError&) {
    }
    if (count < 0 || count > INT32_MAX) {
      vy::ui::Stop(table + "表中的记录行无法打开，备份失败！");
      return false;
    }
    ar.WriteInt(static_cast<int32_t>(count));
    return true;
  };

  // The rows straight from the engine's cursor, without a copy of each row.
  int64_t rows = 0;
  std::vector<std::string> columnList;
  for (const auto& g : groups) columnList.insert(columnList.end(), g.begin(), g.end());
  const PartsResult parts = WriteInParts(table, columnList, ni, nd, ns, ar, rows, writeCount);
  if (parts == PartsResult::Failed) return false;
  if (parts == PartsResult::NotInParts) {
    if (!writeCount()) return false;
    try {
      std::unique_ptr<vy::sql::EngineCursor> cur = m_pDb->engine()->Query("Select " + columns + " From " + table);
      std::vector<vy::sql::EngineCursor::Cell> cells(static_cast<size_t>(ni + nd + ns));
      while (cur->Next()) {
        cur->RowCells(cells.data());
        WriteRow(ar, *cur, cells.data(), ni, nd, ns);
        if (++rows % kProgressRows == 0 && m_progress) m_progress(table, rows);
        // The program is ending: the file is given up (nothing but it was written).
        if (vy::IsEndRequested()) return false;
      }
    } catch (const vy::sql::SqlError&) {
      vy::ui::Stop(table + "表中的记录行无法打开，备份失败！");
      return false;
    }
  }
  if (rows != count) {
    vy::ui::Stop(table + "表中的记录行无法打开，备份失败！");
    return false;
  }
  if (m_progress) m_progress(table, rows);
  return true;
}

CVyMDBBak::PartsResult CVyMDBBak::WriteInParts(const std::string& table, const std::vector<std::string>& columns,
                                               int ni, int nd, int ns, VyBakWriter& ar, int64_t& rows,
                                               const std::function<bool()>& writeCount) {
  vy::sql::EngineConnection* engine = m_pDb->engine();
  long long first = 0, last = 0;
  const int64_t keys = std::max<int64_t>(1, m_nBlockKeys);
  if (!m_readInParts || m_nReaders < 2 || !engine || !engine->RowKeyRange(table, columns, &first, &last))
    return PartsResult::NotInParts;
  // Keys far apart would make too many blocks with no row: read in one go.
  const unsigned long long span = static_cast<unsigned long long>(last) - static_cast<unsigned long long>(first);
  if (span < 2 * static_cast<unsigned long long>(keys) || span / static_cast<unsigned long long>(keys) >= kMaxBlocks)
    return PartsResult::NotInParts;
  // Each reader takes every n-th block; the blocks are written out in key
  // order, which is the order of a plain read of the table.
  std::vector<std::unique_ptr<vy::sql::EngineConnection>> readers;
  try {
    for (int i = 0; i < m_nReaders; ++i) {
      std::unique_ptr<vy::sql::EngineConnection> r = engine->OpenSnapshotReader();
      if (!r) break;
      readers.push_back(std::move(r));
    }
  } catch (const vy::sql::SqlError&) {
  }
  if (readers.size() < 2) return PartsResult::NotInParts;
  const int n = static_cast<int>(readers.size());
  const int64_t blocks = static_cast<int64_t>(span / static_cast<unsigned long long>(keys)) + 1;
  std::vector<std::unique_ptr<HandOver<RowBlock>>> queues;
  for (int i = 0; i < n; ++i) queues.push_back(std::make_unique<HandOver<RowBlock>>());
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i)
    threads.emplace_back([&, i] {
      HandOver<RowBlock>& q = *queues[i];
      std::vector<vy::sql::EngineCursor::Cell> cells(columns.size());
      for (int64_t b = i; b < blocks; b += n) {
        RowBlock block;
        try {
          const long long from = first + b * keys;
          const long long to = b == blocks - 1 ? last : from + keys - 1;
          std::unique_ptr<vy::sql::EngineCursor> cur = readers[i]->QueryRowRange(table, columns, from, to);
          VyBakWriter w(&block.bytes);
          while (cur->Next()) {
            cur->RowCells(cells.data());
            WriteRow(w, *cur, cells.data(), ni, nd, ns);
            ++block.rows;
          }
          w.Flush();
        } catch (...) {
          block = RowBlock{};
          block.failed = true;
        }
        const bool failed = block.failed;
        if (!q.Put(std::move(block)) || failed) break;
      }
      q.Finish(true);
    });
  struct Joiner {
    std::vector<std::unique_ptr<HandOver<RowBlock>>>& queues;
    std::vector<std::thread>& threads;
    ~Joiner() {
      for (auto& q : queues) q->Stop();
      for (auto& t : threads) t.join();
    }
  } joiner{queues, threads};
  if (!writeCount()) return PartsResult::Failed;
  for (int64_t b = 0; b < blocks; ++b) {
    RowBlock block;
    if (!queues[b % n]->Take(block) || block.failed) {
      vy::ui::Stop(table + "表中的记录行无法打开，备份失败！");
      return PartsResult::Failed;
    }
    ar.WriteBytes(block.bytes.data(), block.bytes.size());
    const int64_t before = rows;
    rows += block.rows;
    if (m_progress && rows / kProgressRows != before / kProgressRows) m_progress(table, rows);
    if (vy::IsEndRequested()) return PartsResult::Failed;
  }
  return PartsResult::Written;
}

// --- Reading -----------------------------------------------------------------

bool CVyMDBBak::Restore(const std::string& path, int mode) {
  FILE* f = OpenForReading(path);
  if (!f) {
    vy::ui::Warn("打开文档失败。");
    return false;
  }
  FileCloser closer{f};
  VyBakReader ar(f);
  if (mode >= 2) {
    // Modes 2 and 3 read the whole file: its checksum file, when there is
    // one, must name these very bytes.
    m_sExpectedDigest = ReadBakChecksum(path);
    if (m_sExpectedDigest == "?") {
      vy::ui::Warn(vy::Format("备份件“%s”的校验文件“%s”无法读取！", path.c_str(),
                              (path + kBakChecksumExtension).c_str()));
      return false;
    }
  }
  try {
    return ReadSet(mode, ar, path);
  } catch (const VyBakFormatError& e) {
    if (m_pDb && m_pDb->InTransaction()) m_pDb->Rollback();
    ReportDamage(path, e);
    return false;
  }
}

bool CVyMDBBak::CheckFile(VyBakReader& ar) {
  try {
    CheckWhole(ar);
    return m_sSignature == m_sExpectedSignature;
  } catch (const VyBakFormatError&) {
    return false;
  }
}

void CVyMDBBak::CheckWhole(VyBakReader& ar, VyBakHash* hash, const std::string& expectedDigest) {
  m_sSignature = ar.ReadText();
  if (m_sSignature != m_sExpectedSignature) return;
  m_sDatabaseName = ar.ReadText();
  m_nProductNo = ar.ReadInt();
  m_nYear = ar.ReadInt();
  ReadHeaderTail(ar);
  const int count = ar.ReadInt();
  if (count < 0) throw VyBakFormatError{};
  ReadTables(count, ar);
  if (!ar.AtEnd()) throw VyBakFormatError(VyBakFormatError::kTrailing);
  if (hash) CheckDigest(*hash, expectedDigest);
}

bool CVyMDBBak::Verify(const std::string& path) {
  FILE* f = OpenForReading(path);
  if (!f) {
    vy::ui::Warn("打开文档失败。");
    return false;
  }
  FileCloser closer{f};
  const std::string expected = ReadBakChecksum(path);
  if (expected == "?") {
    vy::ui::Warn(vy::Format("备份件“%s”的校验文件“%s”无法读取！", path.c_str(),
                            (path + kBakChecksumExtension).c_str()));
    return false;
  }
  VyBakReader ar(f);
  VyBakHash hash;
  ar.HashInto(&hash);
  CVyMDBBak check;
  try {
    check.CheckWhole(ar, &hash, expected);
  } catch (const VyBakFormatError& e) {
    ReportDamage(path, e);
    return false;
  }
  return check.m_sSignature == check.m_sExpectedSignature;
}

void CVyMDBBak::ReadHeaderTail(VyBakReader& ar) {
  m_sUnitName = ar.ReadText();
  m_sOperator = ar.ReadText();
  m_sTimeStamp = ar.ReadText();
}

bool CVyMDBBak::ReadSet(int mode, VyBakReader& ar, const std::string& path) {
  if (mode == 0) {
    char raw[16] = {};
    size_t n = ar.ReadRaw(raw, 15);
    if (n < 9) return false;
    std::string text(raw);  // up to the first zero byte
    return text.find(m_sExpectedSignature) != std::string::npos;
  }
  const bool checks = mode == 1 || mode == 2;
  m_sSignature = ar.ReadText();
  if (m_sSignature != m_sExpectedSignature) return false;
  m_sDatabaseName = ar.ReadText();
  m_nProductNo = ar.ReadInt();
  if (checks && m_nProductNo != m_nAppProductNo) return false;
  m_nYear = ar.ReadInt();
  if (checks && m_nYear != m_nAppYear) return false;
  ReadHeaderTail(ar);
  if (mode == 1) return true;

  const int count = ar.ReadInt();
  if (count < 0) throw VyBakFormatError{};
  std::vector<std::string> tables;
  if (!ListTables(tables)) return false;
  if (mode == 2 && count != static_cast<int>(tables.size())) {
    // A damaged file is refused before the question.
    FILE* f = OpenForReading(path);
    if (!f) throw VyBakFormatError{};
    FileCloser closer{f};
    VyBakReader check(f);
    VyBakHash hash;
    check.HashInto(&hash);
    CVyMDBBak().CheckWhole(check, &hash, m_sExpectedDigest);
    if (vy::ui::MessageBox("备份集中的表数目与当前数据文件中的表数目不一致，继续吗！", vy::ui::Buttons::YesNo,
                           vy::ui::Icon::Question) != vy::ui::Answer::Yes)
      return false;
  }
  // The fill reads the whole file again and checks all of it, to its last
  // byte and its checksum, as it goes; the new database takes the year
  // file's place only when the check passed and every row is in, so a
  // damaged file, like any failure, leaves the year file as it was.
  auto fill = [&]() {
    try {
      return FillFrom(path, count);
    } catch (const VyBakFormatError& e) {
      if (m_pDb->InTransaction()) m_pDb->Rollback();
      ReportDamage(path, e);
    }
    return false;
  };
  return ReplaceYearDatabase(m_pDb, fill);
}

namespace {

// The chunk's values as their columns store them, where they fit.
void FitRows(BakChunk& c) {
  const BakBlock& b = *c.block;
  const size_t numbers = static_cast<size_t>(c.rows) * b.nd;
  const size_t texts = static_cast<size_t>(c.rows) * b.ns;
  c.fitted.assign(numbers, 0.0);
  c.numberFitted.assign(numbers, 0);
  c.fittedStarts.assign(texts, 0);
  c.fittedSizes.assign(texts, BakChunk::kNotFitted);
  if (!b.fit) return;
  c.fittedBytes.reserve(c.bytes.size() + c.bytes.size() / 2);
  std::string fitted;
  for (size_t k = 0; k < numbers; ++k) {
    const int col = b.fitCols[static_cast<size_t>(b.ni) + k % b.nd];
    c.numberFitted[k] = col >= 0 && b.fit->FitDouble(col, NumberToWrite(c.numbers[k]), &c.fitted[k]) ? 1 : 0;
  }
  for (size_t k = 0; k < texts; ++k) {
    const int col = b.fitCols[static_cast<size_t>(b.ni + b.nd) + k % b.ns];
    if (col < 0 || !b.fit->FitText(col, c.Text(k), &fitted) || c.fittedBytes.size() + fitted.size() > (1u << 31))
      continue;
    c.fittedStarts[k] = static_cast<uint32_t>(c.fittedBytes.size());
    c.fittedSizes[k] = static_cast<uint32_t>(fitted.size());
    c.fittedBytes.append(fitted);
  }
}

// Inserts the rows of one chunk into the table into (the chunk's or a part
// of it) through bulk, made when null; base: the rows bulk took before the
// chunk. -1 when all are in, else the refused row of the chunk.
int InsertRows(vy::sql::Connection& db, BakChunk& c, const std::string& into,
               std::unique_ptr<vy::sql::BulkInsert>& bulk, long long base, std::string* reason) {
  const BakBlock& b = *c.block;
  FitRows(c);
  int r = 0;
  try {
    if (!bulk && c.rows > 0) bulk = std::make_unique<vy::sql::BulkInsert>(db, into, b.columns);
    for (; r < c.rows; ++r) {
      const int32_t* ints = c.ints.data() + static_cast<size_t>(r) * b.ni;
      const double* numbers = c.numbers.data() + static_cast<size_t>(r) * b.nd;
      const size_t number0 = static_cast<size_t>(r) * b.nd;
      const size_t text0 = static_cast<size_t>(r) * b.ns;
      int col = 0;
      for (int i = 0; i < b.ni; ++i) bulk->SetInt(col++, IntToWrite(ints[i]));
      for (int i = 0; i < b.nd; ++i, ++col) {
        if (c.numberFitted[number0 + i])
          bulk->SetFittedDouble(col, c.fitted[number0 + i]);
        else
          bulk->SetDouble(col, NumberToWrite(numbers[i]));
      }
      for (int i = 0; i < b.ns; ++i, ++col) {
        if (c.fittedSizes[text0 + i] != BakChunk::kNotFitted)
          bulk->SetFittedText(col, c.FittedText(text0 + i));
        else
          bulk->SetText(col, c.Text(text0 + i));
      }
      bulk->Add();
    }
    // Every chunk is written before the next, so a refused row is one of it.
    if (bulk) bulk->Flush();
  } catch (const vy::sql::SqlError& e) {
    if (bulk) r = static_cast<int>(std::clamp<long long>(bulk->FailedRow() - base, 0, c.rows - 1));
    if (reason) *reason = e.what();
    return r;
  }
  return -1;
}

// A refused row: one short message naming the file, the table and the row;
// the statement it stands for and the engine's reason go to the details.
void ShowRefusedRow(const std::string& path, const BakChunk& c, int r, const std::string& reason) {
  const BakBlock& b = *c.block;
  const int32_t* ints = c.ints.data() + static_cast<size_t>(r) * b.ni;
  const double* numbers = c.numbers.data() + static_cast<size_t>(r) * b.nd;
  const size_t text0 = static_cast<size_t>(r) * b.ns;
  std::string sql = "Insert Into ";
  AppendQuotedName(sql, b.table);
  sql += '(';
  for (size_t k = 0; k < b.columns.size(); ++k) {
    if (k) sql += ',';
    AppendQuotedName(sql, b.columns[k]);
  }
  sql += ") Values(";
  char num[64];
  bool first = true;
  auto sep = [&] {
    if (!first) sql += ',';
    first = false;
  };
  for (int i = 0; i < b.ni; ++i) {
    sep();
    snprintf(num, sizeof num, "%d", IntToWrite(ints[i]));
    sql += num;
  }
  for (int i = 0; i < b.nd; ++i) {
    sep();
    snprintf(num, sizeof num, "%lf", NumberToWrite(numbers[i]));
    sql += num;
  }
  for (int i = 0; i < b.ns; ++i) {
    sep();
    sql += SqlLiteral(c.Text(text0 + i));
  }
  sql += ')';
  vy::ui::Message m;
  m.text = vy::Format("备份件“%s”中%s表第%lld行插入记录行出错，恢复失败！", path.c_str(), b.table.c_str(),
                      static_cast<long long>(c.first) + r + 1);
  m.details = sql + "\n" + reason;
  m.icon = vy::ui::Icon::Stop;
  vy::ui::Show(m);
}

void ReportProgress(const std::function<void(const std::string&, int64_t)>& progress, const BakChunk& c) {
  const int done = c.first + c.rows;
  if (progress && (c.last || done % kProgressRows == 0)) progress(c.block->table, c.last ? c.block->rows : done);
}

// A scratch database that holds one part at a time, with its filler's
// connection to it; used again for a later part once appended.
struct PartScratch {
  std::unique_ptr<vy::sql::DatabaseReplacement> database;
  vy::sql::Connection db;
  std::string table;  // of the part it holds or last held
};

class PartFiller;

// The parts that are filled and wait to be appended, by number.
class FinishedParts {
 public:
  struct Part {
    PartScratch* scratch = nullptr;
    PartFiller* filler = nullptr;  // to which it goes back once appended
  };
  void Add(int part, Part p) {
    std::lock_guard<std::mutex> l(m_);
    parts_[part] = p;
    ready_.notify_all();
  }
  // A filler stopped on a failure: the parts it held will not come.
  void Fail() {
    std::lock_guard<std::mutex> l(m_);
    failed_ = true;
    ready_.notify_all();
  }
  // Part n when it is in (with wait, once it comes); no scratch when it is
  // not, and with wait when a filler failed.
  Part Take(int n, bool wait) {
    std::unique_lock<std::mutex> l(m_);
    if (wait) ready_.wait(l, [&] { return parts_.count(n) || failed_; });
    auto it = parts_.find(n);
    if (it == parts_.end()) return {};
    const Part p = it->second;
    parts_.erase(it);
    return p;
  }

 private:
  std::mutex m_;
  std::condition_variable ready_;
  std::map<int, Part> parts_;
  bool failed_ = false;
};

// A connection of its own that fills parts of large tables, each into a
// scratch database, while the restore's connection fills the rest. A part
// complete is handed to done, and the restore's connection appends it while
// the next ones are filled, then gives its scratch database back: a few are
// used over and over, none made or removed while the rows go in.
class PartFiller {
 public:
  struct Job {
    BakChunk chunk;
    int part = -1;   // numbered over the whole restore, in the file's order
    int first = 0;   // the part's first row within its block
    bool lastOfPart = false;
    std::shared_ptr<const std::string> definition;
  };
  // Throws SqlError.
  // queue: the chunks it may hold, at least two parts' so that the others
  // are filled while one part is handed over.
  PartFiller(const std::string& connect, size_t queue, FinishedParts& done)
      : connect_(connect), done_(done), jobs_(queue) {
    // One now, so that a folder that cannot take them is known at once;
    // the others as the filler needs them.
    free_.push_back(MakeScratch());
  }
  ~PartFiller() { Finish(); }
  void Start() { thread_ = std::thread([this] { Run(); }); }
  // 1 when put, 0 when the filler has no room for it yet (j is left as
  // it was), -1 once it has stopped on a failure.
  int PutWithin(Job& j, std::chrono::milliseconds wait) { return jobs_.PutWithin(j, wait); }
  size_t Pending() { return jobs_.Size(); }
  // A part's scratch database, appended.
  void GiveBack(PartScratch* s) {
    std::lock_guard<std::mutex> l(freeMu_);
    free_.push_back(s);
  }
  // Waits until all put is in; the scratch databases are then removed.
  void Finish() {
    jobs_.Finish(true);
    if (thread_.joinable()) thread_.join();
    all_.clear();
  }
  static std::string PartName(int part) { return "part" + std::to_string(part); }
  // After Finish: the first part that failed (-1: none), and its refused
  // row (-1: not a row of it) in refused.
  int failedPart() const { return failedPart_; }
  int refusedRow() const { return refusedRow_; }
  const std::string& reason() const { return reason_; }
  const BakChunk& refused() const { return refused_; }

 private:
  PartScratch* MakeScratch() {
    auto s = std::make_unique<PartScratch>();
    s->database = vy::sql::Connection::BeginScratchDatabase(connect_);
    s->db.OpenReplacement(connect_, *s->database);
    all_.push_back(std::move(s));
    return all_.back().get();
  }
  PartScratch* FreeScratch() {
    {
      std::lock_guard<std::mutex> l(freeMu_);
      if (!free_.empty()) {
        PartScratch* s = free_.front();
        free_.pop_front();
        return s;
      }
    }
    return MakeScratch();
  }
  void Run() {
    std::unique_ptr<vy::sql::BulkInsert> bulk;
    int part = -1;
    PartScratch* s = nullptr;
    try {
      Job j;
      while (jobs_.Take(j)) {
        if (j.part != part) {
          part = j.part;
          s = FreeScratch();
          if (!s->db.BeginTrans()) throw vy::sql::SqlError("cannot begin", 0);
          if (!s->table.empty()) s->db.ExecuteSQL("Drop Table " + s->table);
          s->table = PartName(part);
          s->db.engine()->CreatePartTable(*j.definition, j.chunk.block->table, s->table);
        }
        const int r = InsertRows(s->db, j.chunk, s->table, bulk, j.chunk.first - j.first, &reason_);
        if (r >= 0) {
          failedPart_ = part;
          refusedRow_ = r;
          refused_ = std::move(j.chunk);
          break;
        }
        if (j.lastOfPart) {
          bulk.reset();
          if (!s->db.CommitTrans()) throw vy::sql::SqlError("cannot commit", 0);
          done_.Add(part, {s, this});
          s = nullptr;
        }
      }
    } catch (...) {
      failedPart_ = std::max(part, 0);
    }
    bulk.reset();
    if (s && s->db.InTransaction()) s->db.Rollback();
    // The restore puts nothing more once one part failed.
    if (failedPart_ >= 0) {
      jobs_.Stop();
      done_.Fail();
    }
  }

  const std::string connect_;
  FinishedParts& done_;
  std::vector<std::unique_ptr<PartScratch>> all_;  // after Start, made by the filler's thread only
  std::mutex freeMu_;
  std::deque<PartScratch*> free_;
  HandOver<Job> jobs_;
  std::thread thread_;
  int failedPart_ = -1, refusedRow_ = -1;
  BakChunk refused_;
  std::string reason_;
};

}  // namespace

bool CVyMDBBak::FillFrom(const std::string& path, int count) {
  if (m_createTables) {
    m_createTables(m_pDb);
  } else if (CVyApp* app = GetApp()) {
    app->CreateSystemTables(m_pDb);
  }
  // Second pass: the same file from its start, now inserting.
  FILE* f = OpenForReading(path);
  if (!f) {
    vy::ui::Warn("打开文档失败。");
    return false;
  }
  FileCloser closer{f};
  VyBakReader again(f);
  VyBakHash hash;
  again.HashInto(&hash);
  if (again.ReadText() != m_sExpectedSignature) throw VyBakFormatError{};
  again.ReadText();
  again.ReadInt();
  again.ReadInt();
  ReadHeaderTail(again);
  if (again.ReadInt() != count) throw VyBakFormatError{};
  // The rows filled here go in by transactions between the appends of the
  // parts filled elsewhere.
  if (!m_pDb->BeginTrans()) {
    vy::ui::Stop("数据恢复时提交数据失败！");
    return false;
  }
  // The indexes that refuse no row are built once the rows are in.
  std::vector<std::string> indexes;
  try {
    indexes = m_pDb->engine()->SetAsideIndexes();
  } catch (const vy::sql::SqlError&) {
    m_pDb->Rollback();
    vy::ui::Stop("数据恢复时提交数据失败！");
    return false;
  }
  // The file is read, checked and converted for the new tables on a thread
  // of its own while this one inserts what it has read.
  TableFits fits;
  {
    std::vector<std::string> tables;
    ListTables(tables);
    for (const std::string& t : tables) {
      try {
        fits[vy::GbkUpper(t)] = std::make_unique<vy::sql::TableFit>(*m_pDb, t);
      } catch (const vy::sql::SqlError&) {
        // Its rows are converted as they are inserted.
      }
    }
  }
  // Large tables that may be filled in parts elsewhere: the fillers, made
  // when the first comes, and the table of each part.
  const int partRows = std::max(1, m_nPartRows / kChunkRows) * kChunkRows;
  FinishedParts finished;
  std::vector<std::unique_ptr<PartFiller>> fillers;
  bool fillersFailed = m_nFillers < 2;
  std::vector<std::string> partTables;
  int appended = 0;  // the parts appended so far, in their order
  // Room for what the reader reads while a part is appended.
  ChunkQueue queue(32);
  // What the reader found wrong; set before it finishes the queue.
  VyBakFormatError readerError;
  std::thread reader([&queue, &again, &fits, &hash, &readerError, count, this] {
    bool sound = false;
    try {
      const std::function<bool(BakChunk&&)> sink = [&queue](BakChunk&& c) { return queue.Put(std::move(c)); };
      bool all = true;
      for (int i = 0; i < count && all; ++i) all = ParseBlock(again, &sink, i, &fits);
      if (all && !again.AtEnd()) throw VyBakFormatError(VyBakFormatError::kTrailing);
      if (all) CheckDigest(hash, m_sExpectedDigest);
      sound = all;
    } catch (const VyBakFormatError& e) {
      readerError = e;
    } catch (...) {
      // No memory for it: not restored either way.
    }
    queue.Finish(sound);
  });
  struct Joiner {
    ChunkQueue& queue;
    std::thread& thread;
    std::vector<std::unique_ptr<PartFiller>>& fillers;
    ~Joiner() {
      queue.Stop();
      thread.join();
      fillers.clear();
    }
  } joiner{queue, reader, fillers};
  // Appends the parts that are in, in their order, while the others are
  // filled; with wait, every part still to come. Each goes in on its own
  // (the rows filled here are committed first, which attaching needs).
  // False when a part will not come (a filler failed). Throws SqlError.
  auto appendParts = [&](bool wait) {
    while (appended < static_cast<int>(partTables.size())) {
      const FinishedParts::Part part = finished.Take(appended, wait);
      if (!part.scratch) return !wait;
      if (m_pDb->InTransaction() && !m_pDb->CommitTrans()) throw vy::sql::SqlError("cannot commit", 0);
      m_pDb->engine()->AppendParts(partTables[static_cast<size_t>(appended)],
                                   {{part.scratch->database->temporaryName(), part.scratch->table}});
      part.filler->GiveBack(part.scratch);
      ++appended;
    }
    return true;
  };
  constexpr std::chrono::milliseconds kAppendEvery(2);
  bool ok = true;
  bool appendFailed = false;
  BakChunk refused;  // of this connection
  int refusedRow = -1;
  std::string reason;
  try {
    std::unique_ptr<vy::sql::BulkInsert> bulk;
    std::shared_ptr<const std::string> definition;  // of the table being filled in parts
    int tablePart = -1, partFirst = 0;  // of the table being filled in parts
    size_t filler = 0;                  // that fills the part
    BakChunk chunk;
    for (;;) {
      // Parts are appended while the reader or the fillers are waited for.
      int took;
      try {
        while ((took = queue.TakeWithin(chunk, kAppendEvery)) == 0) appendParts(false);
      } catch (const VyBakFormatError&) {
        throw readerError;
      }
      if (took < 0) break;
      const BakBlock& b = *chunk.block;
      if (chunk.first == 0) {
        bulk.reset();
        definition.reset();
        tablePart = -1;
        if (b.rows >= 2 * partRows && !fillersFailed) {
          std::string d = m_pDb->engine()->PartTableDefinition(b.table);
          if (!d.empty() && fillers.empty()) {
            try {
              for (int i = 0; i < m_nFillers; ++i)
                fillers.push_back(
                    std::make_unique<PartFiller>(m_pDb->GetConnect(), 3 * partRows / kChunkRows, finished));
              for (auto& filler : fillers) filler->Start();
            } catch (const vy::sql::SqlError&) {
              fillers.clear();
              fillersFailed = true;  // filled here then, as any other table
            }
          }
          if (!d.empty() && !fillers.empty()) definition = std::make_shared<const std::string>(std::move(d));
        }
      }
      if (!definition) {
        // One transaction for the rows filled here between two appends.
        if (!m_pDb->InTransaction() && !m_pDb->BeginTrans()) throw vy::sql::SqlError("cannot begin", 0);
        refusedRow = InsertRows(*m_pDb, chunk, b.table, bulk, chunk.first, &reason);
        if (refusedRow >= 0) {
          refused = std::move(chunk);
          ok = false;
          break;
        }
        ReportProgress(m_progress, chunk);
        continue;
      }
      // A chunk belongs wholly to the part its first row is in.
      if (chunk.first / partRows != tablePart) {
        tablePart = chunk.first / partRows;
        partFirst = chunk.first;
        const int part = static_cast<int>(partTables.size());
        // The filler with the least still to do takes the part, so that
        // one held up does not hold up the rest.
        filler = static_cast<size_t>(part) % fillers.size();
        for (size_t k = 1; k < fillers.size(); ++k) {
          const size_t other = (static_cast<size_t>(part) + k) % fillers.size();
          if (fillers[other]->Pending() < fillers[filler]->Pending()) filler = other;
        }
        partTables.push_back(b.table);
      }
      PartFiller::Job job;
      job.part = static_cast<int>(partTables.size()) - 1;
      job.first = partFirst;
      job.lastOfPart = chunk.last || (chunk.first + chunk.rows) / partRows != tablePart;
      job.definition = definition;
      BakChunk done;
      done.block = chunk.block;
      done.first = chunk.first;
      done.rows = chunk.rows;
      done.last = chunk.last;
      job.chunk = std::move(chunk);
      int put;
      while ((put = fillers[filler]->PutWithin(job, kAppendEvery)) == 0) appendParts(false);
      if (put < 0) {
        ok = false;
        break;
      }
      ReportProgress(m_progress, done);
    }
    if (ok) ok = appendParts(true);
  } catch (const vy::sql::SqlError&) {
    ok = false;
    appendFailed = true;
  }
  // Every part is in: the fillers are done, and their scratch databases are
  // removed (the disk may be slow to give their blocks back) beside what
  // follows, before the restore returns.
  struct Disposal {
    std::thread thread;
    ~Disposal() {
      if (thread.joinable()) thread.join();
    }
  } disposal;
  if (ok) {
    disposal.thread = std::thread([&fillers] { fillers.clear(); });
  } else {
    // The first refused row in the file's order is the one shown: a
    // filler's parts all come before a row refused here, which stops the
    // filling.
    for (auto& filler : fillers) filler->Finish();
    const PartFiller* failed = nullptr;
    for (auto& filler : fillers)
      if (filler->failedPart() >= 0 && (!failed || filler->failedPart() < failed->failedPart())) failed = filler.get();
    if (m_pDb->InTransaction()) m_pDb->Rollback();
    if (failed && failed->refusedRow() >= 0)
      ShowRefusedRow(path, failed->refused(), failed->refusedRow(), failed->reason());
    else if (!failed && !appendFailed && refusedRow >= 0)
      ShowRefusedRow(path, refused, refusedRow, reason);
    else
      vy::ui::Stop("数据恢复时提交数据失败！");
    return false;
  }
  try {
    // The indexes are built once all rows are in.
    if (!m_pDb->InTransaction() && !m_pDb->BeginTrans()) throw vy::sql::SqlError("cannot begin", 0);
    m_pDb->engine()->RebuildIndexes(indexes);
  } catch (const vy::sql::SqlError&) {
    ok = false;
  }
  if (!ok || !m_pDb->CommitTrans()) {
    if (m_pDb->InTransaction()) m_pDb->Rollback();
    vy::ui::Stop("数据恢复时提交数据失败！");
    return false;
  }
  // The restored year is planned on its own rows, not on the old file's.
  m_pDb->RefreshStatistics();
  return true;
}

bool CVyMDBBak::ReadTables(int count, VyBakReader& ar) {
  for (int i = 0; i < count; ++i) ParseBlock(ar, nullptr, i);
  return true;
}
