// The byte encoding of backup files (and of every file written in their
// format): texts with the archive's length prefix (one byte below 255; 0xFF
// and a 16-bit length up to 65533; 0xFF, 0xFFFF and a 32-bit length above),
// 32-bit little-endian integers and 8-byte little-endian IEEE doubles.
#pragma once
#include <cstdint>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <sodium.h>

// The checksum kept beside a backup file: BLAKE2b-512 of every byte of the
// file, as "b2sum" writes and checks it (hex digest, two blanks, the name).
// The bytes are hashed on a thread of its own, in pieces, so that writing
// or reading the file does not wait for the hash.
class VyBakHash {
 public:
  VyBakHash();
  ~VyBakHash();
  VyBakHash(const VyBakHash&) = delete;
  VyBakHash& operator=(const VyBakHash&) = delete;
  void Add(const void* data, size_t size);
  // The digest in lower-case hex, once all added is hashed; once only.
  std::string Hex();
  static constexpr size_t kBytes = crypto_generichash_BYTES_MAX;

 private:
  void Hand(bool last);
  void Run();
  crypto_generichash_state state_;
  std::string piece_;  // bytes not yet handed over
  std::mutex m_;
  std::condition_variable ready_, room_;
  std::deque<std::string> pieces_;
  bool done_ = false;
  std::thread thread_;
};

// The checksum file of a backup file: its path with this extension.
inline constexpr const char* kBakChecksumExtension = ".b2";
// Writes the checksum file of path (replacing it only once complete); false
// when that fails.
bool WriteBakChecksum(const std::string& path, const std::string& hexDigest);
// The digest held by the checksum file of path: empty when there is none;
// "?" when it is there but cannot be read or holds no digest.
std::string ReadBakChecksum(const std::string& path);

// Writes to an open file through a large buffer; errors are remembered and
// reported by Flush.
class VyBakWriter {
 public:
  explicit VyBakWriter(FILE* file);
  // Appends to out instead (the rows of a table read in parts, in the
  // order they are written out).
  explicit VyBakWriter(std::string* out);
  // Every byte written from now on also goes into hash (not owned).
  void HashInto(VyBakHash* hash) { hash_ = hash; }
  ~VyBakWriter();
  VyBakWriter(const VyBakWriter&) = delete;
  VyBakWriter& operator=(const VyBakWriter&) = delete;

  void WriteText(std::string_view text) {
    const size_t n = text.size();
    if (n < 255 && used_ + n + 1 <= kBufferSize) {
      buf_[used_++] = static_cast<char>(n);
      std::memcpy(buf_.get() + used_, text.data(), n);
      used_ += n;
      return;
    }
    WriteLongText(text);
  }
  void WriteInt(int32_t value) {
    uint32_t u = static_cast<uint32_t>(value);
    unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    WriteBytes(b, 4);
  }
  void WriteDouble(double value) {
    uint64_t u;
    std::memcpy(&u, &value, 8);
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    WriteBytes(b, 8);
  }
  // Bytes written so far.
  uint64_t Position() const { return written_ + used_; }
  // A backup writes tens of millions of small values: the usual case is a
  // copy into the buffer.
  void WriteBytes(const void* data, size_t size) {
    if (used_ + size <= kBufferSize) {
      std::memcpy(buf_.get() + used_, data, size);
      used_ += size;
      return;
    }
    Spill(data, size);
  }
  // Writes out the buffer; false when any write failed.
  bool Flush();

 private:
  static constexpr size_t kBufferSize = 1 << 16;
  void Spill(const void* data, size_t size);
  void WriteLongText(std::string_view text);
  void Emit(const void* data, size_t size);
  FILE* file_ = nullptr;
  std::string* out_ = nullptr;
  VyBakHash* hash_ = nullptr;
  std::unique_ptr<char[]> buf_;
  size_t used_ = 0;
  uint64_t written_ = 0;  // bytes handed to the file before the buffer's
  bool failed_ = false;
};

// Thrown by the reader when the file ends early or a length cannot be right;
// it never leaves the backup engine. Where it was found, as far as known, so
// that the operator is told what is wrong with the file.
struct VyBakFormatError {
  enum What {
    kDamaged,    // a value that cannot be right
    kTruncated,  // the file ends before what it says it holds
    kTrailing,   // bytes after the last table
    kChecksum,   // sound in form, but not the file its checksum file names
  };
  VyBakFormatError(What w = kDamaged) : what(w) {}  // NOLINT: thrown as VyBakFormatError{}
  What what;
  int block = 0;      // the table block (1-based; 0: in the header)
  std::string table;  // its table, once its heading was read
  int64_t row = 0;    // the row of the block (1-based; 0: heading or counts)
};

// Reads from an open file through a large buffer.
class VyBakReader {
 public:
  explicit VyBakReader(FILE* file);
  // Reads the bytes of a whole file held in memory.
  explicit VyBakReader(std::string_view bytes);
  // Every byte read from the file from now on also goes into hash (not
  // owned); by AtEnd() true, all of the file went in.
  void HashInto(VyBakHash* hash) { hash_ = hash; }
  VyBakReader(const VyBakReader&) = delete;
  VyBakReader& operator=(const VyBakReader&) = delete;

  std::string ReadText();
  // Reads past a text, checking it as ReadText does.
  void SkipText();
  // As ReadText into out, reusing its storage.
  void ReadTextInto(std::string& out);
  // As ReadText, without a copy: the bytes stay valid until the next read.
  std::string_view ReadTextView();
  // A restore reads tens of millions of values: the usual case is a load
  // from the buffer.
  int32_t ReadInt() {
    if (buf_.size() - at_ < 4) Need(4);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(buf_.data() + at_);
    const uint32_t u = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    at_ += 4;
    pos_ += 4;
    return static_cast<int32_t>(u);
  }
  double ReadDouble() {
    if (buf_.size() - at_ < 8) Need(8);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(buf_.data() + at_);
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
    at_ += 8;
    pos_ += 8;
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  // Up to size raw bytes; the number read.
  size_t ReadRaw(void* data, size_t size);
  // True when every byte of the file has been read.
  bool AtEnd();
  // Bytes read so far.
  uint64_t Position() const { return pos_; }

 private:
  void Need(size_t n);
  uint64_t ReadTextLength();
  bool Fill();
  FILE* file_ = nullptr;  // none: everything is in buf_
  VyBakHash* hash_ = nullptr;
  uint64_t size_ = 0;  // of the whole file, to refuse lengths past its end
  uint64_t pos_ = 0;
  std::string buf_;
  size_t at_ = 0;
};
