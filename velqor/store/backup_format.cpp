/*
 * Writes and reads the backup's block layout. The Append functions build a little-endian byte
 * string in memory, and CBackupFileReader with ReadBackupBlock walks it back from disk. A block's
 * data is written piece by piece, and each piece is kept compressed only when that makes it
 * smaller. The reader tracks its own position against the file's size, so every length taken from
 * the file is checked against the bytes left before anything is read.
 */
#include "velqor/store/backup_format.h"

#include <sys/stat.h>
#include <zlib.h>

#include "platform/ini_file.h"
#include "velqor/foundation/folders.h"

tstring WithBackupExtension(tstring_view file) {
  // The suffix test ignores ASCII letter case: "a.TDB" is kept as it is, and "a.txt" becomes
  // "a.txt.tdb".
  constexpr tstring_view kExtension = u".tdb";
  if (file.size() >= kExtension.size() &&
      platform::EqualsNoCaseAscii(file.substr(file.size() - kExtension.size()), kExtension))
    return tstring(file);
  return tstring(file) + tstring(kExtension);
}

void AppendBackupU32(std::string& out, uint32_t value) {
  // Least significant byte first, so 0x1000 is written as 00 10 00 00.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xFF));
}

void AppendBackupI64(std::string& out, int64_t value) {
  // The unsigned cast keeps the two's-complement bits, so -1 is written as eight 0xFF bytes and
  // ReadI64 gives -1 back.
  const auto bits = static_cast<uint64_t>(value);
  for (int shift = 0; shift < 64; shift += 8) out.push_back(char((bits >> shift) & 0xFF));
}

void AppendBackupBlock(std::string& out, uint32_t tag, std::string_view data, std::vector<unsigned char>& compressBuffer) {
  // It is resized on every call, so a caller's empty buffer works. Its size bounds what compress2
  // may write, and a result that does not fit falls back to the raw piece.
  compressBuffer.resize(kBackupChunkBufferSize);
  AppendBackupU32(out, tag);
  // Empty data writes no chunk at all, only the tag and the zero terminator, which is 8 bytes.
  for (size_t offset = 0; offset < data.size(); offset += kBackupPieceSize) {
    const std::string_view piece = data.substr(offset, kBackupPieceSize);
    uLongf packedSize = uLongf(compressBuffer.size());
    const int result = compress2(compressBuffer.data(), &packedSize, reinterpret_cast<const Bytef*>(piece.data()),
                                 uLong(piece.size()), 9);
    // Compressed bytes are kept only when they are strictly smaller. A failed compress2 or no gain
    // stores the piece raw, so no chunk is ever larger than 1 MiB.
    if (result == Z_OK && packedSize < piece.size()) {
      // packedSize is below 1 MiB here, so the length never reaches bit 31 and cannot collide with
      // the flag.
      AppendBackupU32(out, uint32_t(packedSize) | kBackupCompressedBit);
      out.append(reinterpret_cast<const char*>(compressBuffer.data()), packedSize);
    } else {
      AppendBackupU32(out, uint32_t(piece.size()));
      out.append(piece);
    }
  }
  // A zero word can only mean the end of the block, because every chunk holds at least one byte.
  AppendBackupU32(out, 0);
}

bool CBackupFileReader::Open(tstring_view file) {
  // A second Open while a file is held is refused; Close must come first.
  if (file_) return false;
  file_ = std::fopen(NativePath(file).c_str(), "rb");
  if (!file_) return false;
  struct stat st {};
  // Only a regular file's st_size is taken as its length, and Remaining depends on that length.
  if (::fstat(::fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) {
    Close();
    return false;
  }
  size_ = uint64_t(st.st_size);
  position_ = 0;
  return true;
}

void CBackupFileReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  size_ = 0;
  position_ = 0;
}

bool CBackupFileReader::Read(void* bytes, size_t count) {
  // The count is checked against size_ - position_ before reading, so a length read from the file
  // can never ask for more than is left.
  if (!file_ || count > Remaining()) return false;
  if (count != 0 && std::fread(bytes, 1, count, file_) != count) return false;
  position_ += count;
  return true;
}

bool CBackupFileReader::ReadU32(uint32_t& value) {
  unsigned char bytes[4];
  if (!Read(bytes, sizeof bytes)) return false;
  value = 0;
  // Bytes are joined from the last one down, mirroring AppendBackupU32: 00 10 00 00 gives 0x1000.
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
  return true;
}

bool CBackupFileReader::ReadI64(int64_t& value) {
  unsigned char bytes[8];
  if (!Read(bytes, sizeof bytes)) return false;
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
  value = static_cast<int64_t>(bits);
  return true;
}

bool CBackupFileReader::Seek(uint64_t position) {
  // Positions past the known size are refused, so Remaining cannot underflow.
  if (!file_ || position > size_) return false;
  if (::fseeko(file_, off_t(position), SEEK_SET) != 0) return false;
  position_ = position;
  return true;
}

bool ReadBackupBlock(CBackupFileReader& file, uint32_t tag, BackupReadBuffers& buffers,
                     const std::function<void(std::string_view)>& sink, uint64_t maxBytes) {
  uint32_t readTag = 0;
  if (!file.ReadU32(readTag) || readTag != tag) return false;
  uint64_t total = 0;
  for (;;) {
    uint32_t word = 0;
    if (!file.ReadU32(word)) return false;
    if (word == 0) return true;
    // Clearing bit 31 leaves the stored length. It is checked against the chunk buffer first, and
    // then Read checks it against the rest of the file.
    const size_t length = word & ~kBackupCompressedBit;
    if (length > buffers.chunk.size() || !file.Read(buffers.chunk.data(), length)) return false;
    std::string_view piece;
    if (word & kBackupCompressedBit) {
      uLongf expanded = uLongf(buffers.piece.size());
      // uncompress fails when the output would not fit the 1 MiB piece buffer, so an expanded
      // piece is bounded as well.
      if (uncompress(buffers.piece.data(), &expanded, buffers.chunk.data(), uLong(length)) != Z_OK) return false;
      piece = std::string_view(reinterpret_cast<const char*>(buffers.piece.data()), expanded);
    } else {
      // The writer never stores a piece larger than 1 MiB as it is.
      if (length > kBackupPieceSize) return false;
      piece = std::string_view(reinterpret_cast<const char*>(buffers.chunk.data()), length);
    }
    total += piece.size();
    // The running total bounds the whole block, so many chunks that each expand to 1 MiB still
    // stop at maxBytes. The test comes before sink, so the piece that goes over is never handed
    // on.
    if (total > maxBytes) return false;
    if (sink) sink(piece);
  }
}
