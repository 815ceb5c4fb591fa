/*
 * Digests files through one helper that opens the file read-only, makes sure it is a regular file,
 * and reads the size fstat reports in 1024-byte blocks. The public functions turn the helper's
 * three outcomes into their return values. ReadOnlyFile closes the descriptor on every return
 * path, and MD5FinalAndReset leaves the context ready for the next message.
 */
#include "velqor/foundation/md5_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "velqor/foundation/folders.h"

namespace {

constexpr size_t kReadBlock = 1024;

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(tstring_view file)
      : fd_(::open(NativePath(file).c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void MD5FinalAndReset(MD5_CTX* context, unsigned char digest[kMd5DigestSize]) {
  MD5Final(digest, context);
  MD5Init(context);
}

namespace {

enum class FileDigest { kDigested, kEmpty, kUnreadable };

FileDigest DigestFileInto(tstring_view file, MD5_CTX* context, unsigned char digest[kMd5DigestSize]) {
  ReadOnlyFile in(file);
  // A file that cannot be opened, or that is not a regular file, returns before the context or the
  // digest is touched.
  if (in.fd() < 0) return FileDigest::kUnreadable;
  struct stat info {};
  if (::fstat(in.fd(), &info) != 0 || !S_ISREG(info.st_mode)) return FileDigest::kUnreadable;
  MD5Init(context);
  uint64_t left = static_cast<uint64_t>(info.st_size);
  // This is recorded before the loop, because left reaches 0 either way; a 0-byte file skips the
  // loop, and Final gives the digest of no bytes.
  const bool empty = left == 0;
  unsigned char block[kReadBlock];
  while (left > 0) {
    // For example, 2500 bytes are read as 1024, 1024, then 452.
    const size_t want = left < kReadBlock ? static_cast<size_t>(left) : kReadBlock;
    const ssize_t got = ::read(in.fd(), block, want);
    if (got < 0) {
      // An interrupted read is simply retried.
      if (errno == EINTR) continue;
      MD5Init(context);  // a half-read file has no digest
      return FileDigest::kUnreadable;
    }
    if (got == 0) break;  // the file became shorter: digest what there was
    MD5Update(context, block, static_cast<size_t>(got));
    left -= static_cast<uint64_t>(got);
  }
  MD5FinalAndReset(context, digest);
  return empty ? FileDigest::kEmpty : FileDigest::kDigested;
}

}  // namespace

bool MD5DigestFile(tstring_view file, MD5_CTX* context, unsigned char digest[kMd5DigestSize]) {
  // An empty file returns false here, even though digest holds the digest of no bytes.
  return DigestFileInto(file, context, digest) == FileDigest::kDigested;
}

Md5Digest Md5Buffer(std::string_view bytes) {
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  Md5Digest digest{};
  MD5Final(digest.data(), &context);
  return digest;
}

std::optional<Md5Digest> Md5File(tstring_view file) {
  MD5_CTX context;
  Md5Digest digest{};
  // Only kUnreadable gives none; kEmpty still returns the digest of no bytes.
  if (DigestFileInto(file, &context, digest.data()) == FileDigest::kUnreadable) return std::nullopt;
  return digest;
}
