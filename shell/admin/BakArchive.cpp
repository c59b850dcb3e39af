/*
 * Encodes values into the bytes of a backup file, decodes them again and hashes those bytes on the
 * side. The writer gathers small values in a 64 KB buffer and sends them through Emit to a file or
 * a string, and to the hash if one is set. The reader keeps a window of the file in a string,
 * refilled on demand, and uses the file's size to refuse lengths that cannot fit. The hash queues
 * 1 MB pieces for one worker thread, so bytes must be added in file order and the digest taken
 * last.
 */
#include "shell/admin/BakArchive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/paths/Paths.h"

namespace {
constexpr size_t kBufferSize = 1 << 16;
// Fewer, larger reads of a file that is read whole.
constexpr size_t kReadSize = 1 << 20;
}  // namespace

// --- Checksum ---------------------------------------------------------------

namespace {
constexpr size_t kHashPiece = 1 << 20;
constexpr size_t kHashPieces = 16;  // waiting at most: 16 MB
}  // namespace

VyBakHash::VyBakHash() {
  // Picks the fastest implementation of the processor.
  static const bool ready = sodium_init() >= 0;
  (void)ready;
  crypto_generichash_init(&state_, nullptr, 0, kBytes);
  piece_.reserve(kHashPiece);
}

VyBakHash::~VyBakHash() {
  // After Hex the thread is already joined. Without Hex the worker may still wait for pieces, and
  // destroying a joinable std::thread ends the program.
  if (thread_.joinable()) Hand(true);
}

void VyBakHash::Add(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // piece_ never grows past 1 MB: 1.5 MB added to an empty piece hands over the first 1 MB and
    // keeps 0.5 MB for later.
    const size_t n = std::min(size, kHashPiece - piece_.size());
    piece_.append(p, n);
    p += n;
    size -= n;
    if (piece_.size() == kHashPiece) Hand(false);
  }
}

void VyBakHash::Hand(bool last) {
  // The worker starts with the first piece handed over, so less than 1 MB of input starts it only
  // in Hex.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  {
    std::unique_lock<std::mutex> l(m_);
    // With 16 pieces waiting, the caller blocks here until the worker takes one, which bounds the
    // memory when the hash is slower than the file.
    room_.wait(l, [&] { return pieces_.size() < kHashPieces; });
    if (!piece_.empty()) pieces_.push_back(std::move(piece_));
    if (last) done_ = true;
    ready_.notify_one();
  }
  piece_ = std::string();
  piece_.reserve(kHashPiece);
  // The join also hands state_ back: between start and join only the worker may touch it.
  if (last) thread_.join();
}

void VyBakHash::Run() {
  for (;;) {
    std::string piece;
    {
      std::unique_lock<std::mutex> l(m_);
      // done_ alone does not end the worker: it leaves only once the queue is empty, so pieces
      // queued before the end are still hashed.
      ready_.wait(l, [&] { return !pieces_.empty() || done_; });
      if (pieces_.empty()) return;
      piece = std::move(pieces_.front());
      pieces_.pop_front();
      room_.notify_one();
    }
    // Hashed outside the lock, so that Add can queue the next piece meanwhile. A single worker
    // taking from the front keeps the byte order.
    crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
  }
}

std::string VyBakHash::Hex() {
  Hand(true);
  unsigned char digest[kBytes];
  crypto_generichash_final(&state_, digest, kBytes);
  char hex[2 * kBytes + 1];
  sodium_bin2hex(hex, sizeof hex, digest, kBytes);
  return hex;
}

bool WriteBakChecksum(const std::string& path, const std::string& hexDigest) {
  const std::string sum = path + kBakChecksumExtension;
  const std::string temp = sum + ".tmp";
  FILE* f = fopen(vy::NativePath(temp).c_str(), "wb");
  if (!f) return false;
  const size_t slash = path.find_last_of('/');
  // Only the name goes into the line, without its folder, so the check works from inside the
  // folder wherever that is moved.
  const std::string line =
      hexDigest + "  " + vy::NativePath(slash == std::string::npos ? path : path.substr(slash + 1)) + "\n";
  bool ok = fwrite(line.data(), 1, line.size(), f) == line.size();
  // stdio may write its last bytes only on closing, so a full disk can show up here first.
  if (fclose(f) != 0) ok = false;
  if (ok && std::rename(vy::NativePath(temp).c_str(), vy::NativePath(sum).c_str()) != 0) ok = false;
  if (!ok) std::remove(vy::NativePath(temp).c_str());
  return ok;
}

std::string ReadBakChecksum(const std::string& path) {
  const std::string native = vy::NativePath(path + kBakChecksumExtension);
  struct stat st;
  if (lstat(native.c_str(), &st) != 0) return std::string();
  // lstat does not follow links, so a link in this place gives "?" just as a folder does.
  if (!S_ISREG(st.st_mode)) return "?";
  FILE* f = fopen(native.c_str(), "rb");
  if (!f) return "?";
  char text[2 * VyBakHash::kBytes + 1] = {};
  const size_t n = fread(text, 1, 2 * VyBakHash::kBytes, f);
  fclose(f);
  if (n != 2 * VyBakHash::kBytes) return "?";
  std::string hex;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    // Upper case is folded to lower, so the result can be compared as text with Hex().
    if (c >= 'A' && c <= 'F')
      hex += static_cast<char>(c - 'A' + 'a');
    else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))
      hex += c;
    else
      return "?";
  }
  return hex;
}

// --- Writer -------------------------------------------------------------------

VyBakWriter::VyBakWriter(FILE* file) : file_(file), buf_(new char[kBufferSize]) {}

VyBakWriter::VyBakWriter(std::string* out) : out_(out), buf_(new char[kBufferSize]) {}

VyBakWriter::~VyBakWriter() = default;

void VyBakWriter::Emit(const void* data, size_t size) {
  if (hash_) hash_->Add(data, size);
  if (out_)
    out_->append(static_cast<const char*>(data), size);
  else if (fwrite(data, 1, size, file_) != size)
    failed_ = true;
  // Counted even when the write failed: Position tells what was written by the caller, and Flush
  // whether it arrived.
  written_ += size;
}

// Takes what no longer fits. The buffer goes out first to keep the order: with 65000 bytes held
// and 1000 coming, the 65000 are emitted and the 1000 start the new buffer. Data larger than the
// whole buffer bypasses it.
void VyBakWriter::Spill(const void* data, size_t size) {
  if (used_ > 0) {
    Emit(buf_.get(), used_);
    used_ = 0;
  }
  if (size > kBufferSize) {
    Emit(data, size);
    return;
  }
  std::memcpy(buf_.get(), data, size);
  used_ = size;
}

// Also gets short texts that did not fit the rest of the buffer. A text of 300 bytes starts with
// FF 2C 01; one of 65534 already needs the 32-bit form, because FFFE and FFFF in the 16-bit field
// are markers.
void VyBakWriter::WriteLongText(std::string_view text) {
  const size_t n = text.size();
  if (n < 255) {
    unsigned char b = static_cast<unsigned char>(n);
    WriteBytes(&b, 1);
  } else if (n < 0xFFFE) {
    unsigned char b[3] = {0xFF, static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8)};
    WriteBytes(b, 3);
  } else {
    unsigned char b[3] = {0xFF, 0xFF, 0xFF};
    WriteBytes(b, 3);
    WriteInt(static_cast<int32_t>(n));
  }
  WriteBytes(text.data(), n);
}

bool VyBakWriter::Flush() {
  if (used_ > 0) {
    Emit(buf_.get(), used_);
    used_ = 0;
  }
  if (out_) return !failed_;
  if (fflush(file_) != 0 || ferror(file_)) failed_ = true;
  return !failed_;
}

// --- Reader -------------------------------------------------------------------

VyBakReader::VyBakReader(FILE* file) : file_(file) {
  struct stat st;
  // If the size cannot be had, size_ stays 0 and ReadTextLength refuses the first text as
  // truncated.
  if (fstat(fileno(file), &st) == 0) size_ = static_cast<uint64_t>(st.st_size);
}

VyBakReader::VyBakReader(std::string_view bytes) : size_(bytes.size()), buf_(bytes) {}

// Drops the bytes already read and appends up to 1 MB behind the unread ones. This moves the
// contents of buf_, which is what ends the life of a view from ReadTextView.
bool VyBakReader::Fill() {
  if (!file_) return false;
  if (at_ > 0) {
    buf_.erase(0, at_);
    at_ = 0;
  }
  const size_t have = buf_.size();
  buf_.resize(have + kReadSize);
  size_t got = fread(buf_.data() + have, 1, kReadSize, file_);
  buf_.resize(have + got);
  if (hash_ && got > 0) hash_->Add(buf_.data() + have, got);
  return got > 0;
}

void VyBakReader::Need(size_t n) {
  // A loop, since a long text can need several fills. Nothing is consumed here; the callers
  // advance at_ and pos_ together.
  while (buf_.size() - at_ < n)
    if (!Fill()) throw VyBakFormatError(VyBakFormatError::kTruncated);
}

size_t VyBakReader::ReadRaw(void* data, size_t size) {
  while (buf_.size() - at_ < size && Fill()) {
  }
  size_t n = std::min(size, buf_.size() - at_);
  std::memcpy(data, buf_.data() + at_, n);
  at_ += n;
  pos_ += n;
  return n;
}

uint64_t VyBakReader::ReadTextLength() {
  Need(1);
  uint64_t n = static_cast<unsigned char>(buf_[at_]);
  at_ += 1;
  pos_ += 1;
  if (n == 0xFF) {
    Need(2);
    n = static_cast<unsigned char>(buf_[at_]) | (static_cast<unsigned char>(buf_[at_ + 1]) << 8);
    at_ += 2;
    pos_ += 2;
    // 0xFFFE marks a wide-character text, which this system never writes.
    if (n == 0xFFFE) throw VyBakFormatError{};
    // The cast through uint32_t keeps a length of 2 GB or more positive, so that the size check
    // below judges it.
    if (n == 0xFFFF) n = static_cast<uint32_t>(ReadInt());
  }
  // A length past the end of the file is a damaged file, not a reason to
  // allocate.
  if (pos_ + n > size_) throw VyBakFormatError(VyBakFormatError::kTruncated);
  return n;
}

std::string VyBakReader::ReadText() {
  std::string s;
  ReadTextInto(s);
  return s;
}

void VyBakReader::ReadTextInto(std::string& out) {
  const uint64_t n = ReadTextLength();
  Need(static_cast<size_t>(n));
  out.assign(buf_.data() + at_, static_cast<size_t>(n));
  at_ += static_cast<size_t>(n);
  pos_ += n;
}

std::string_view VyBakReader::ReadTextView() {
  const uint64_t n = ReadTextLength();
  Need(static_cast<size_t>(n));
  const std::string_view v(buf_.data() + at_, static_cast<size_t>(n));
  at_ += static_cast<size_t>(n);
  pos_ += n;
  return v;
}

void VyBakReader::SkipText() {
  const uint64_t n = ReadTextLength();
  Need(static_cast<size_t>(n));
  at_ += static_cast<size_t>(n);
  pos_ += n;
}

bool VyBakReader::AtEnd() {
  if (buf_.size() > at_) return false;
  // An empty buffer does not prove the end, so another read is tried; bytes it finds stay in the
  // buffer for the next call.
  return !Fill();
}
