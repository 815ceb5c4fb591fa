/*
 * Builds canned picture answers, sending the JPEG bytes either as they are or gzip-compressed in a
 * single deflate pass, with a Content-Encoding header that names the requested encoding.
 */
#include "tools/marketsim/canned_answer.h"

#include <zlib.h>

#include <stdexcept>

namespace marketsim {

std::string GzipCompress(const std::string& bytes) {
  z_stream stream{};
  // 16 + window bits asks zlib for the gzip wrapper instead of the zlib one.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // The buffer is deflateBound plus some slack, so one Z_FINISH call can finish the whole stream;
  // total_out then gives the real length, and the string is cut down to it.
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  const size_t written = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(written);
  return out;
}

CannedAnswer CannedAnswer::Picture(const std::string& bytes, const std::string& contentEncoding) {
  CannedAnswer a;
  a.headers.emplace_back("Content-Type", "image/jpeg");
  if (contentEncoding.empty()) {
    a.body = bytes;
  } else {
    // Any non-empty name is sent as given, but the body is gzip whichever name is used.
    a.headers.emplace_back("Content-Encoding", contentEncoding);
    a.body = GzipCompress(bytes);
  }
  return a;
}

}  // namespace marketsim
