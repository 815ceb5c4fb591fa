#pragma once
// The ".tdb" backup file, byte for byte (all integers little-endian, no padding):
//
//   header block            tag 0x1000, its data the header XML (backup_header.h)
//   record frame, per record:
//     0x2000                start tag, 4 bytes
//     id                    the record's num_iid as a signed 64-bit number
//     goods block           tag 0x2001, the goods file's bytes (empty when it was missing)
//     description block     tag 0x2002, the description file's bytes (empty when missing)
//     0x2FFF                end tag, 4 bytes
//
// A block is its 4-byte tag, then chunks, then a length word of 0. Its data is cut into pieces of
// at most 1 MiB; each piece becomes one chunk: a 4-byte length word and that many bytes. With
// bit 31 of the word set the bytes are a zlib stream (level 9) of the piece, stored only when
// that is smaller than the piece; otherwise they are the piece itself. There is no end marker
// after the last frame.
//
// Reading trusts no length in the file: every length is checked against the buffer it is read
// into and against the rest of the file before anything is read.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/tstring.h"

// The file choosers' filter for backup files.
inline constexpr char16_t kBackupFileFilter[] = u"备份文件（*.tdb）";
// The chosen name with ".tdb" appended unless it ends with it (letter case not counting).
tstring WithBackupExtension(tstring_view file);

inline constexpr uint32_t kBackupHeaderTag = 0x1000;
inline constexpr uint32_t kBackupFrameStartTag = 0x2000;
inline constexpr uint32_t kBackupGoodsTag = 0x2001;
inline constexpr uint32_t kBackupDescTag = 0x2002;
inline constexpr uint32_t kBackupFrameEndTag = 0x2FFF;

// The largest piece of a block's data in one chunk.
inline constexpr size_t kBackupPieceSize = 1048576;
// The buffer a piece is compressed into, and a chunk's bytes are read into.
inline constexpr size_t kBackupChunkBufferSize = 1398101;
// Bit 31 of a length word: the chunk is compressed.
inline constexpr uint32_t kBackupCompressedBit = 0x80000000u;
// The most a goods or description block may expand to: far more than any goods file or
// description the store writes. A larger block refuses the whole file, so that a small crafted
// backup (many pieces that each expand to 1 MiB) cannot make the restore build gigabytes.
inline constexpr uint64_t kBackupMaxRecordFileBytes = uint64_t{16} << 20;

// Appends one block (tag, chunks, terminator) for `data` to `out`. `compressBuffer` is the work
// buffer the caller keeps for the whole backup; it is sized to kBackupChunkBufferSize here.
void AppendBackupBlock(std::string& out, uint32_t tag, std::string_view data, std::vector<unsigned char>& compressBuffer);
void AppendBackupU32(std::string& out, uint32_t value);
void AppendBackupI64(std::string& out, int64_t value);

// A backup file open for reading, with what is left of it always known.
class CBackupFileReader {
 public:
  CBackupFileReader() = default;
  ~CBackupFileReader() { Close(); }
  CBackupFileReader(const CBackupFileReader&) = delete;
  CBackupFileReader& operator=(const CBackupFileReader&) = delete;

  // Opens an existing file for reading; false when it cannot be opened or is no regular file.
  bool Open(tstring_view file);
  void Close();

  uint64_t Position() const { return position_; }
  uint64_t Remaining() const { return size_ - position_; }
  // False, with nothing read, when fewer than `count` bytes are left or the read failed.
  bool Read(void* bytes, size_t count);
  bool ReadU32(uint32_t& value);
  bool ReadI64(int64_t& value);
  bool Seek(uint64_t position);

 private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};

// The two buffers a restore reads chunks with: one for a chunk's bytes as stored, one for a
// piece expanded from them.
struct BackupReadBuffers {
  BackupReadBuffers() : chunk(kBackupChunkBufferSize), piece(kBackupPieceSize) {}
  std::vector<unsigned char> chunk;
  std::vector<unsigned char> piece;
};

// Reads one block whose tag must be `tag` and hands each piece of its data, in order, to `sink`
// (may be empty: the block is only checked). False for another tag, a length beyond the buffer
// or the rest of the file, a stored piece over 1 MiB, a compressed piece that does not expand
// into 1 MiB, or data beyond `maxBytes` in all.
bool ReadBackupBlock(CBackupFileReader& file, uint32_t tag, BackupReadBuffers& buffers,
                     const std::function<void(std::string_view)>& sink, uint64_t maxBytes = UINT64_MAX);
