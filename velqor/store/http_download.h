#pragma once
// One blocking HTTP GET of a picture address into a file. The picture index, the description
// pictures and the picture strip fetch pictures this way themselves, on job or worker threads,
// without the service plug-in and without its HTTP session: every call has its own connection.
//
// The request offers gzip ("Accept-Encoding: gzip, x-gzip, identity, *;q=0"); a body that comes
// gzip- or x-gzip-encoded is decoded on the way and must be whole, with the right CRC and length.
// Only http and https addresses are fetched, also on redirects; TLS peers are verified. There is
// no credentials dialog: 401 and 407 are failures like every other status but 200.
#include <optional>
#include <string>

#include "shared/abort_handle.h"
#include "shared/tstring.h"

// An address as a download reads it: the URL libcurl is given (without user name, password and
// fragment) and the host libcurl connects to, as libcurl itself parsed them. Whoever checks where
// a download goes checks this host, so the check and the request read the address the same way.
struct DownloadAddress {
  std::string url;
  std::string host;
};
// None for an address that is never fetched: one holding a NUL or any other control character,
// one of another scheme than http or https, or one libcurl cannot parse. An address without a
// scheme is read as an http address.
std::optional<DownloadAddress> ReadDownloadAddress(tstring_view address);

// True when the answer was 200 and its whole body (decoded when it came encoded) was written to
// `file` in one atomic replacement; false otherwise, and then nothing was written. The address is
// read by ReadDownloadAddress; one it refuses is never fetched. `stop` (may be null) ends the transfer promptly
// once set: false without a log line. Every other failure writes its line at log level 6.
bool HttpDownload(tstring_view address, AbortHandle stop, tstring_view file);
// The same download kept in memory: true with the whole (decoded) body in `bytes`, which is left
// as it was otherwise. The same failures, with the same log lines, but no file is written.
bool HttpDownloadBytes(tstring_view address, AbortHandle stop, std::string& bytes);
