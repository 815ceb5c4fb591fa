/*
 * Builds the multipart/form-data body for picture uploads and the matching request header.
 * EncodeMultipartSafely draws a boundary through the given function, rejects it when it is empty
 * or appears in any part name, value, file name or picture bytes, and encodes only with a boundary
 * that passed; after eight failed draws it returns an empty body. EncodeMultipart writes the text
 * parts, then the image part, framed by that boundary, and MultipartHeaders carries the same
 * boundary into the Content-Type header, so both must use one drawn value.
 */
#include "pelmora/top_multipart.h"

#include <random>

#include "platform/codepage.h"

namespace pelmora {
namespace {

// Beyond this many collisions the drawing is broken, not unlucky.
constexpr int kMaxBoundaryDraws = 8;

bool FormContains(const MultipartForm& form, std::string_view text) {
  for (const auto& [name, value] : form.parts) {
    if (name.find(text) != std::string::npos || value.find(text) != std::string::npos) return true;
  }
  return form.fileName.find(text) != std::string::npos ||
         form.picture.find(text) != std::string::npos;
}

}  // namespace

std::string DrawMultipartBoundary() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device source;
  std::uniform_int_distribution<int> digit(0, 15);
  std::string boundary = "----";
  // Each of the 24 digits is drawn separately from the device, giving 96 random bits after the
  // fixed "----".
  for (int i = 0; i < 24; ++i) boundary.push_back(kHex[digit(source)]);
  return boundary;
}

std::string EncodeMultipart(const MultipartForm& form, std::string_view boundary) {
  const std::string delimiter = "--" + std::string(boundary);
  std::string body;
  body.reserve(form.picture.size() + 256 * (form.parts.size() + 1));
  body += delimiter;
  body += "\r\n";
  for (const auto& [name, value] : form.parts) {
    body += "Content-Disposition: form-data; name=\"";
    body += name;
    body += "\"\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n";
    body += value;
    body += "\r\n";
    body += delimiter;
    body += "\r\n";
  }
  body += "Content-Disposition: form-data; name=\"image\"; filename=\"";
  body += form.fileName;
  body += "\"\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: binary\r\n\r\n";
  body += form.picture;
  body += "\r\n";
  body += delimiter;
  body += "--\r\n";
  return body;
}

MultipartBody EncodeMultipartSafely(const MultipartForm& form,
                                    const std::function<std::string()>& drawBoundary) {
  for (int draw = 0; draw < kMaxBoundaryDraws; ++draw) {
    std::string boundary = drawBoundary();
    if (boundary.empty() || FormContains(form, boundary)) continue;
    MultipartBody body;
    body.bytes = EncodeMultipart(form, boundary);
    body.boundary = std::move(boundary);
    return body;
  }
  return {};
}

tstring MultipartHeaders(std::string_view boundary) {
  return u"Accept: */*\r\nContent-Type: multipart/form-data; boundary=" +
         platform::Utf8ToUtf16(boundary);
}

}  // namespace pelmora
