#include "velqor/store/http_download.h"

#include <curl/curl.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "shared/http/curl_handles.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/system_reason.h"

namespace {

using curl_handles::EasyHandle;
using curl_handles::EqualsNoCase;
using curl_handles::HeaderList;
using curl_handles::InitCurlOnce;
using curl_handles::MultiHandle;
using curl_handles::TrimBlanks;

using Clock = std::chrono::steady_clock;

constexpr int kLogLevel = 6;
constexpr char kAgent[] = "Velqor";  // the application's name
constexpr char kAcceptLine[] = "Accept: */*";
constexpr char kAcceptEncodingLine[] = "Accept-Encoding: gzip, x-gzip, identity, *;q=0";
constexpr char kAllowedProtocols[] = "http,https";
constexpr long kMaxRedirects = 20;
// The decoder's output buffer.
constexpr size_t kPieceSize = 1024;
// How often the waiting transfer looks at the stop event.
constexpr int kPollMs = 25;
// The usual limits of a blocking download: a minute to connect, a minute without a byte.
constexpr long kConnectTimeoutMs = 60000;
constexpr auto kStallTimeout = std::chrono::seconds(60);
// The body is held until it is written in one piece; a larger one is refused rather than
// letting a server (or a small gzip body that inflates enormously) fill the memory.
constexpr size_t kMaxBodyBytes = size_t{256} << 20;

uint32_t LittleEndian32(const unsigned char* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// ---------------------------------------------------------------------------------------------
// The address

// The address in the system code page, as the platform's own HTTP layer sent it, with the bytes
// that cannot stand in an address (spaces, bytes above 0x7f) percent-encoded.
std::string WireAddress(tstring_view address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : platform::Utf16ToGb936(address)) {
    if (b == ' ' || b >= 0x80) {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    } else {
      out.push_back(char(b));
    }
  }
  return out;
}

enum class UrlParse { kOk, kNotAddress, kOtherScheme };

// Splits and joins the address again through libcurl's parser, without user name, password or
// fragment (the request goes to the host and port with no credentials), and gives the host as
// libcurl reads it.
UrlParse ParseUrl(const std::string& text, std::string& url, std::string& host) {
  CURLU* u = curl_url();
  if (u == nullptr) return UrlParse::kNotAddress;
  UrlParse result = UrlParse::kNotAddress;
  char* scheme = nullptr;
  char* whole = nullptr;
  char* hostPart = nullptr;
  if (curl_url_set(u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
    const std::string_view s(scheme);
    if (s != "http" && s != "https") {
      result = UrlParse::kOtherScheme;
    } else {
      curl_url_set(u, CURLUPART_USER, nullptr, 0);
      curl_url_set(u, CURLUPART_PASSWORD, nullptr, 0);
      curl_url_set(u, CURLUPART_FRAGMENT, nullptr, 0);
      if (curl_url_get(u, CURLUPART_URL, &whole, 0) == CURLUE_OK &&
          curl_url_get(u, CURLUPART_HOST, &hostPart, 0) == CURLUE_OK) {
        url = whole;
        host = hostPart;
        result = UrlParse::kOk;
      }
    }
  }
  curl_free(hostPart);
  curl_free(whole);
  curl_free(scheme);
  curl_url_cleanup(u);
  return result;
}

// libcurl takes the address as a C string: a NUL would end it early, and the request would go
// elsewhere than the text says. No control character belongs in an address.
bool HoldsControlCharacter(tstring_view address) {
  return std::any_of(address.begin(), address.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
}

}  // namespace

std::optional<DownloadAddress> ReadDownloadAddress(tstring_view address) {
  if (address.empty() || HoldsControlCharacter(address)) return std::nullopt;
  const std::string wire = WireAddress(address);
  DownloadAddress read;
  switch (ParseUrl(wire, read.url, read.host)) {
    case UrlParse::kOk:
      return read;
    case UrlParse::kOtherScheme:
      return std::nullopt;
    case UrlParse::kNotAddress:
      break;
  }
  // An address without a scheme is an http address.
  if (wire.find("://") == std::string::npos && ParseUrl("http://" + wire, read.url, read.host) == UrlParse::kOk)
    return read;
  return std::nullopt;
}

namespace {

// ---------------------------------------------------------------------------------------------
// The gzip body

// One gzip member (RFC 1952) fed in pieces as they arrive. The header is read byte by byte and
// skipped by our own code; the data goes through zlib's raw inflate with a sync flush into a
// 1024-byte buffer; the trailer's CRC-32 and length must match what came out.
class GzipBody {
 public:
  enum class Status { kOk, kBadHeader, kBadData };

  GzipBody() = default;
  ~GzipBody() {
    if (started_) inflateEnd(&stream_);
  }
  GzipBody(const GzipBody&) = delete;
  GzipBody& operator=(const GzipBody&) = delete;

  bool Start() {
    started_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
    return started_;
  }

  // Decodes one piece; what it yields is appended to `out`. Bytes after the member's trailer
  // belong to no picture and are passed over.
  Status Feed(std::string_view piece, std::string& out) {
    while (!piece.empty() && stage_ != Stage::kDone) {
      Status status = Status::kOk;
      if (stage_ < Stage::kData) {
        status = HeaderByte(static_cast<unsigned char>(piece.front()));
        piece.remove_prefix(1);
      } else if (stage_ == Stage::kData) {
        status = Inflate(piece, out);
      } else {
        status = TrailerBytes(piece);
      }
      if (status != Status::kOk) return status;
    }
    return Status::kOk;
  }

  bool HeaderRead() const { return stage_ >= Stage::kData; }
  bool Complete() const { return stage_ == Stage::kDone; }

 private:
  enum class Stage { kMagic1, kMagic2, kMethod, kFlags, kFixed, kExtraLength, kExtra, kName, kComment,
                     kHeaderCrc, kData, kTrailer, kDone };
  enum Flag : unsigned { kHeaderCrcFlag = 0x02, kExtraFlag = 0x04, kNameFlag = 0x08, kCommentFlag = 0x10 };

  // The stage after `done`: the optional header fields in their order, as the flags ask.
  Stage After(Stage done) {
    switch (done) {
      case Stage::kFixed:
        if (flags_ & kExtraFlag) {
          count_ = 2;
          extraLength_ = 0;
          return Stage::kExtraLength;
        }
        [[fallthrough]];
      case Stage::kExtra:
        if (flags_ & kNameFlag) return Stage::kName;
        [[fallthrough]];
      case Stage::kName:
        if (flags_ & kCommentFlag) return Stage::kComment;
        [[fallthrough]];
      case Stage::kComment:
        if (flags_ & kHeaderCrcFlag) {
          count_ = 2;
          return Stage::kHeaderCrc;
        }
        [[fallthrough]];
      default:
        return Stage::kData;
    }
  }

  Status HeaderByte(unsigned char b) {
    switch (stage_) {
      case Stage::kMagic1:
        if (b != 0x1f) return Status::kBadHeader;
        stage_ = Stage::kMagic2;
        break;
      case Stage::kMagic2:
        if (b != 0x8b) return Status::kBadHeader;
        stage_ = Stage::kMethod;
        break;
      case Stage::kMethod:
        if (b != Z_DEFLATED) return Status::kBadHeader;
        stage_ = Stage::kFlags;
        break;
      case Stage::kFlags:
        if (b >= 0x20) return Status::kBadHeader;  // reserved flags
        flags_ = b;
        count_ = 6;  // modification time, extra flags, operating system
        stage_ = Stage::kFixed;
        break;
      case Stage::kFixed:
        if (--count_ == 0) stage_ = After(Stage::kFixed);
        break;
      case Stage::kExtraLength:
        extraLength_ |= uint32_t(b) << (8 * (2 - count_));
        if (--count_ == 0) {
          count_ = extraLength_;
          stage_ = count_ == 0 ? After(Stage::kExtra) : Stage::kExtra;
        }
        break;
      case Stage::kExtra:
        if (--count_ == 0) stage_ = After(Stage::kExtra);
        break;
      case Stage::kName:
        if (b == 0) stage_ = After(Stage::kName);
        break;
      case Stage::kComment:
        if (b == 0) stage_ = After(Stage::kComment);
        break;
      case Stage::kHeaderCrc:
        if (--count_ == 0) stage_ = Stage::kData;
        break;
      default:
        break;
    }
    return Status::kOk;
  }

  Status Inflate(std::string_view& piece, std::string& out) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    stream_.avail_in = static_cast<uInt>(piece.size());
    unsigned char buffer[kPieceSize];
    for (;;) {
      stream_.next_out = buffer;
      stream_.avail_out = sizeof buffer;
      const int rc = inflate(&stream_, Z_SYNC_FLUSH);
      if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_STREAM_ERROR || rc == Z_MEM_ERROR) {
        return Status::kBadData;
      }
      const size_t produced = sizeof buffer - stream_.avail_out;
      crc_ = crc32(crc_, buffer, static_cast<uInt>(produced));
      length_ += produced;
      out.append(reinterpret_cast<const char*>(buffer), produced);
      if (rc == Z_STREAM_END) {
        stage_ = Stage::kTrailer;
        break;
      }
      if (stream_.avail_out != 0) break;  // the buffer was not filled: the piece is used up
    }
    piece.remove_prefix(piece.size() - stream_.avail_in);
    return Status::kOk;
  }

  Status TrailerBytes(std::string_view& piece) {
    const size_t take = std::min(sizeof trailer_ - trailerSize_, piece.size());
    for (size_t i = 0; i < take; ++i) trailer_[trailerSize_++] = static_cast<unsigned char>(piece[i]);
    piece.remove_prefix(take);
    if (trailerSize_ < sizeof trailer_) return Status::kOk;
    stage_ = Stage::kDone;
    const bool crcMatches = LittleEndian32(trailer_) == static_cast<uint32_t>(crc_);
    const bool lengthMatches = LittleEndian32(trailer_ + 4) == static_cast<uint32_t>(length_);
    return crcMatches && lengthMatches ? Status::kOk : Status::kBadData;
  }

  z_stream stream_{};
  bool started_ = false;
  Stage stage_ = Stage::kMagic1;
  unsigned flags_ = 0;
  uint32_t count_ = 0;
  uint32_t extraLength_ = 0;
  uLong crc_ = crc32(0L, Z_NULL, 0);
  uint64_t length_ = 0;
  unsigned char trailer_[8] = {};
  size_t trailerSize_ = 0;
};

// ---------------------------------------------------------------------------------------------
// One download in flight

// Why a transfer ended early from inside a callback.
enum class Failure { kNone, kStopped, kRefused, kBadHeader, kBadData, kTooLarge };

struct Download {
  AbortHandle stop = nullptr;
  long status = 0;
  bool hasLocation = false;
  bool finalHeaders = false;  // the headers of the answer that is neither interim nor followed
  std::string contentEncoding;
  std::unique_ptr<GzipBody> gzip;  // set when the answer is gzip-encoded
  std::string body;                // decoded, as it goes into the file
  Failure failure = Failure::kNone;
  Clock::time_point lastProgress = Clock::now();

  void OnStatusLine(std::string_view line) {
    status = 0;
    hasLocation = false;
    finalHeaders = false;
    contentEncoding.clear();
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return;
    for (size_t i = blank + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
      status = status * 10 + (line[i] - '0');
    }
  }

  void OnHeadersEnd() {
    if (status >= 100 && status < 200) return;                   // an interim answer
    if (status >= 300 && status < 400 && hasLocation) return;   // libcurl follows it
    finalHeaders = true;
    if (status == 200 && (EqualsNoCase(contentEncoding, "gzip") || EqualsNoCase(contentEncoding, "x-gzip"))) {
      gzip = std::make_unique<GzipBody>();
      if (!gzip->Start()) failure = Failure::kBadData;
    }
  }

  void OnHeaderLine(std::string_view raw) {
    lastProgress = Clock::now();
    if (raw.substr(0, 5) == "HTTP/") {
      OnStatusLine(raw);
      return;
    }
    if (finalHeaders) return;  // trailers of a chunked body
    const std::string_view line = TrimBlanks(raw);
    if (line.empty()) {
      OnHeadersEnd();
      return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view name = TrimBlanks(line.substr(0, colon));
    const std::string_view value = TrimBlanks(line.substr(colon + 1));
    if (EqualsNoCase(name, "Location")) {
      hasLocation = hasLocation || !value.empty();
    } else if (EqualsNoCase(name, "Content-Encoding")) {
      contentEncoding = value;
    }
  }

  // False ends the transfer.
  bool OnBody(std::string_view piece) {
    lastProgress = Clock::now();
    if (!finalHeaders) return true;  // the body of an answer that is followed: not the picture
    if (failure != Failure::kNone) return false;
    if (status != 200) {
      failure = Failure::kRefused;
      return false;
    }
    if (IsAbortSet(stop)) {
      failure = Failure::kStopped;
      return false;
    }
    if (gzip) {
      switch (gzip->Feed(piece, body)) {
        case GzipBody::Status::kOk:
          break;
        case GzipBody::Status::kBadHeader:
          failure = Failure::kBadHeader;
          return false;
        case GzipBody::Status::kBadData:
          failure = Failure::kBadData;
          return false;
      }
    } else {
      body.append(piece);
    }
    if (body.size() > kMaxBodyBytes) {
      failure = Failure::kTooLarge;
      return false;
    }
    return true;
  }
};

size_t OnHeader(char* data, size_t size, size_t count, void* userp) {
  auto* d = static_cast<Download*>(userp);
  try {
    d->OnHeaderLine(std::string_view(data, size * count));
  } catch (...) {
    d->failure = Failure::kTooLarge;
    return 0;
  }
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* userp) {
  auto* d = static_cast<Download*>(userp);
  try {
    return d->OnBody(std::string_view(data, size * count)) ? size * count : 0;
  } catch (...) {
    d->failure = Failure::kTooLarge;  // no memory for the body
    return 0;
  }
}


void LogDecodeFailure(Failure failure) {
  if (failure == Failure::kBadHeader) {
    WriteLogLevel(kLogLevel, u"An exception occured while decoding the download file\n");
  } else {
    WriteLogLevel(kLogLevel, u"An exception occured while decoding the download file");
  }
}

// The request's options; false when libcurl refuses one.
bool SetRequestOptions(CURL* e, const HeaderList& headers, Download& d) {
  bool ok = true;
  auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK; };
  set(CURLOPT_HTTPGET, 1L);
  set(CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  set(CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
  set(CURLOPT_USERAGENT, kAgent);
  set(CURLOPT_HTTPHEADER, headers.list);
  set(CURLOPT_HTTP_CONTENT_DECODING, 0L);  // the body is decoded here, checked to the last byte
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  set(CURLOPT_HEADERFUNCTION, &OnHeader);
  set(CURLOPT_HEADERDATA, &d);
  set(CURLOPT_WRITEFUNCTION, &OnBody);
  set(CURLOPT_WRITEDATA, &d);
  return ok;
}

bool Run(tstring_view address, AbortHandle stop, std::string& body) {
  InitCurlOnce();
  // Declared so that the multi handle lets go of the transfer before anything it uses ends.
  HeaderList headers;
  Download d;
  d.stop = stop;
  EasyHandle easy;
  MultiHandle multi;
  if (easy.handle == nullptr || multi.handle == nullptr) {
    WriteLogLevel(kLogLevel, u"Failed in call to InternetOpen, Error:%d", int(CURLE_FAILED_INIT));
    return false;
  }
  if (IsAbortSet(stop)) return false;

  const std::optional<DownloadAddress> url = ReadDownloadAddress(address);
  if (!url) {
    WriteLogLevel(kLogLevel, u"Failed to parse the URL: %s", address);
    return false;
  }
  const CURLcode urlSet = curl_easy_setopt(easy.handle, CURLOPT_URL, url->url.c_str());
  if (urlSet != CURLE_OK) {
    WriteLogLevel(kLogLevel, u"Failed in call to InternetConnect, Error:%d", int(urlSet));
    return false;
  }

  if (IsAbortSet(stop)) return false;
  if (!headers.Append(kAcceptLine) || !headers.Append(kAcceptEncodingLine) ||
      !SetRequestOptions(easy.handle, headers, d)) {
    WriteLogLevel(kLogLevel, u"Failed in call to HttpOpenRequest, Error:%d", int(CURLE_BAD_FUNCTION_ARGUMENT));
    return false;
  }
  if (IsAbortSet(stop)) return false;

  const CURLMcode added = curl_multi_add_handle(multi.handle, easy.handle);
  if (added != CURLM_OK) {
    WriteLogLevel(kLogLevel, u"Failed in call to HttpSendRequest, Error:%d", int(added));
    return false;
  }
  multi.added = easy.handle;

  CURLcode outcome = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.handle, &running) != CURLM_OK) {
      outcome = CURLE_RECV_ERROR;
      break;
    }
    if (running == 0) {
      int pending = 0;
      CURLMsg* msg = curl_multi_info_read(multi.handle, &pending);
      outcome = (msg != nullptr && msg->msg == CURLMSG_DONE) ? msg->data.result : CURLE_RECV_ERROR;
      break;
    }
    if (IsAbortSet(stop)) return false;
    if (Clock::now() - d.lastProgress > kStallTimeout) {
      outcome = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    if (curl_multi_poll(multi.handle, nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
      outcome = CURLE_RECV_ERROR;
      break;
    }
  }

  switch (d.failure) {
    case Failure::kStopped:
    case Failure::kRefused:
      return false;
    case Failure::kBadHeader:
    case Failure::kBadData:
      LogDecodeFailure(d.failure);
      return false;
    case Failure::kTooLarge:
      WriteLogLevel(kLogLevel, u"An exception occured while writing to the download file");
      return false;
    case Failure::kNone:
      break;
  }
  if (outcome != CURLE_OK) {
    if (d.finalHeaders && d.status != 200) return false;  // a refused answer whose body broke off
    if (d.finalHeaders) {
      WriteLogLevel(kLogLevel, u"Failed in call to InternetReadFile, Error:%d", int(outcome));
    } else {
      WriteLogLevel(kLogLevel, u"Failed in call to HttpSendRequest, Error:%d", int(outcome));
    }
    return false;
  }
  if (!d.finalHeaders || d.status != 200) return false;
  if (d.gzip && !d.gzip->Complete()) {
    // The body ended inside the header, or before the data's end and the trailer.
    LogDecodeFailure(d.gzip->HeaderRead() ? Failure::kBadData : Failure::kBadHeader);
    return false;
  }
  body = std::move(d.body);
  return true;
}

}  // namespace

bool HttpDownloadBytes(tstring_view address, AbortHandle stop, std::string& bytes) {
  try {
    return Run(address, stop, bytes);
  } catch (const std::bad_alloc&) {
    WriteLogLevel(kLogLevel, u"An exception occured while writing to the download file");
    return false;
  }
}

bool HttpDownload(tstring_view address, AbortHandle stop, tstring_view file) {
  std::string body;
  if (!HttpDownloadBytes(address, stop, body)) return false;
  if (!platform::WriteFileAtomic(NativePath(file), body)) {
    const int error = errno;
    WriteLogLevel(kLogLevel, u"Http下载无法打开目标文件 %s %s", file, GetSystemErrorLogText(error));
    errno = error;
    return false;
  }
  return true;
}
