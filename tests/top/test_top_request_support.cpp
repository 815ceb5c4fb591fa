/*
 * Helpers for the request-layer tests: they rebuild the gateway's signature, split a multipart
 * body into parts, and pick the text fields and part names out of it. They also make settings that
 * point at a local server, a whole HTTP answer to serve, and a split of the raw request bytes that
 * a server captured. Parse failures are reported through gtest, and the function returns whatever
 * it had read by then.
 */
#include "tests/top/test_top_request_support.h"

#include <cctype>

#include "pelmora/digest.h"

namespace toptest {

// Fields is a std::map, so names come in byte order. With {a:"1", b:"", sign:"x"} and secret "s",
// the text is "sa1s", and its uppercase MD5 hex is returned.
std::string ExpectedSign(const Fields& fields, const std::string& secret) {
  std::string text = secret;
  for (const auto& [name, value] : fields) {
    if (name == "sign" || value.empty()) continue;
    text += name + value;
  }
  text += secret;
  return U8(pelmora::Md5HexUpper(text));
}

std::vector<Part> ParseMultipart(const std::string& body, const std::string& boundary) {
  std::vector<Part> parts;
  const std::string first = "--" + boundary + "\r\n";
  const std::string between = "\r\n--" + boundary + "\r\n";
  const std::string last = "\r\n--" + boundary + "--\r\n";
  // The size check comes before the compare so that body.size() - last.size() cannot wrap below
  // zero.
  if (body.rfind(first, 0) != 0 || body.size() < first.size() + last.size() ||
      body.compare(body.size() - last.size(), last.size(), last) != 0) {
    ADD_FAILURE() << "multipart framing is wrong";
    return parts;
  }
  // With the opening and closing boundary lines cut off, the inner text holds only parts joined by
  // the middle boundary.
  const std::string inner = body.substr(first.size(), body.size() - first.size() - last.size());
  size_t start = 0;
  for (;;) {
    const size_t end = inner.find(between, start);
    const std::string raw =
        inner.substr(start, end == std::string::npos ? std::string::npos : end - start);
    Part part;
    const size_t headEnd = raw.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
      ADD_FAILURE() << "a part without a blank line after its headers";
      return parts;
    }
    size_t lineStart = 0;
    const std::string head = raw.substr(0, headEnd);
    // The <= keeps the last header line, which has no CRLF after it. For "A\r\nB" this gives "A",
    // then "B", and then lineStart is 6, which ends the loop. An empty head still yields one empty
    // header, so front() below has an element.
    while (lineStart <= head.size()) {
      size_t lineEnd = head.find("\r\n", lineStart);
      if (lineEnd == std::string::npos) lineEnd = head.size();
      part.headers.push_back(head.substr(lineStart, lineEnd - lineStart));
      lineStart = lineEnd + 2;
    }
    part.content = raw.substr(headEnd + 4);
    // The first header line is taken as the part's Content-Disposition.
    const std::string& disposition = part.headers.front();
    auto quoted = [&](const std::string& key) {
      // The leading "; " stops a search for name from matching inside filename=".
      const std::string marker = "; " + key + "=\"";
      const size_t at = disposition.find(marker);
      if (at == std::string::npos) return std::string();
      const size_t from = at + marker.size();
      return disposition.substr(from, disposition.find('"', from) - from);
    };
    part.name = quoted("name");
    part.fileName = quoted("filename");
    parts.push_back(std::move(part));
    if (end == std::string::npos) break;
    start = end + between.size();
  }
  return parts;
}

Fields TextParts(const std::vector<Part>& parts) {
  Fields fields;
  for (const Part& part : parts) {
    // A repeated name fails the test, and the first value is kept.
    if (part.name == "image") continue;
    EXPECT_TRUE(fields.emplace(part.name, part.content).second) << "repeated " << part.name;
  }
  return fields;
}

std::vector<std::string> PartNames(const std::vector<Part>& parts) {
  std::vector<std::string> names;
  for (const Part& part : parts) names.push_back(part.name);
  return names;
}

PelmoraSettings SettingsFor(const std::string& hostAndPort) {
  PelmoraSettings settings;
  settings.gateway = T("http://" + hostAndPort);
  settings.container = settings.gateway;
  settings.appKey = T(kAppKey);
  settings.appSecret = T(kAppSecret);
  settings.pictureDomain = T(kPictureDomain);
  return settings;
}

std::string RawHttpAnswer(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: text/xml;charset=UTF-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string RawRequest::Header(std::string_view name) const {
  for (const std::string& line : headers) {
    const size_t colon = line.find(':');
    // The colon must sit exactly at the name's length, which rules out other names and lines with
    // no colon before any characters are compared.
    if (colon != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < colon; ++i)
      same = same && std::tolower(line[i]) == std::tolower(name[i]);
    // Spaces after the colon are skipped.
    if (same) return line.substr(line.find_first_not_of(' ', colon + 1));
  }
  return {};
}

RawRequest SplitRawRequest(const std::string& bytes) {
  RawRequest request;
  const size_t headEnd = bytes.find("\r\n\r\n");
  if (headEnd == std::string::npos) {
    ADD_FAILURE() << "no complete request head";
    return request;
  }
  size_t start = 0;
  // The first line before the blank line is the request line, and every later line is a header.
  while (start < headEnd) {
    const size_t end = bytes.find("\r\n", start);
    const std::string line = bytes.substr(start, end - start);
    if (request.requestLine.empty()) {
      request.requestLine = line;
    } else {
      request.headers.push_back(line);
    }
    start = end + 2;
  }
  request.body = bytes.substr(headEnd + 4);
  return request;
}

}  // namespace toptest
