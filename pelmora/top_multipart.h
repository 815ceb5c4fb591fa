#pragma once
// The multipart/form-data body of a picture upload: text parts in a fixed order, then the
// picture as the part "image". Every value is written in UTF-8.
//
// The boundary is drawn at random for every request and the body is built again with a new
// one whenever any part contains it, so no value or picture can end a part early.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/tstring.h"

namespace pelmora {

// A local picture to upload: its path as the caller named it and the file's bytes.
struct PictureFile {
  tstring path;
  std::string bytes;
};

struct MultipartForm {
  std::vector<std::pair<std::string, std::string>> parts;  // name and value, in order
  std::string fileName;                                    // the picture part's file name
  std::string picture;                                     // the picture's bytes
};

struct MultipartBody {
  std::string boundary;  // empty when no usable boundary could be drawn
  std::string bytes;
};

// "----" followed by 24 random hexadecimal digits.
std::string DrawMultipartBoundary();

// The body with the given boundary, byte for byte: "--" + boundary before the first part,
// "\r\n--" + boundary + "\r\n" between parts, "\r\n--" + boundary + "--\r\n" at the end.
std::string EncodeMultipart(const MultipartForm& form, std::string_view boundary);

// Draws boundaries until one occurs in no value, file name or picture, and encodes with it.
MultipartBody EncodeMultipartSafely(
    const MultipartForm& form,
    const std::function<std::string()>& drawBoundary = DrawMultipartBoundary);

// The request's header text for a body with this boundary.
tstring MultipartHeaders(std::string_view boundary);

}  // namespace pelmora
