#include "velqor/store/picture_check.h"

#include <cerrno>
#include <cstdint>

#include "platform/atomic_file.h"
#include "platform/format.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/image_library.h"

namespace {

constexpr char16_t kEmpty[] = u"文件是空的";
constexpr char16_t kNotJpeg[] = u"文件内容不是JPG图片";
constexpr char16_t kOtherKind[] = u"文件内容是%s图片，不是JPG图片";
constexpr char16_t kCut[] = u"图片数据不完整，文件可能没有下载或复制完整";
constexpr char16_t kBroken[] = u"图片数据已损坏";
constexpr char16_t kUndecodable[] = u"图片数据已损坏，无法显示";
constexpr char16_t kTooLarge[] = u"图片太大（%d×%d像素）";

// Other kinds of picture a seller may have named ".jpg", by the bytes they start with.
constexpr struct {
  std::string_view start;
  size_t at;
  const char16_t* name;
} kOtherKinds[] = {
    {"\x89PNG", 0, u"PNG"}, {"GIF8", 0, u"GIF"}, {"BM", 0, u"BMP"}, {"WEBP", 8, u"WEBP"},
    {"II*", 0, u"TIFF"},    {"MM", 0, u"TIFF"},
};

uint8_t At(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

size_t Word(std::string_view bytes, size_t at) { return size_t{At(bytes, at)} << 8 | At(bytes, at + 1); }

// A frame header: the picture's size and how it is coded.
bool IsFrameMarker(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: the restart markers and TEM.
bool IsStandAloneMarker(uint8_t marker) { return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01; }

// Marker codes no picture holds (reserved): where one stands, the bytes are damaged.
bool IsReservedMarker(uint8_t marker) { return marker >= 0x02 && marker <= 0xBF; }

// A segment at `at` whose length runs past the end of the bytes. A file that stops inside it was
// cut short (a download or a copy that did not finish); one whose end-of-image marker still
// follows is whole, and the length is damaged data.
tstring SegmentPastTheEnd(std::string_view bytes, size_t at) {
  return tstring(bytes.find("\xFF\xD9", at) == std::string_view::npos ? kCut : kBroken);
}

}  // namespace

std::optional<tstring> JpegProblem(std::string_view bytes) {
  if (bytes.empty()) return tstring(kEmpty);
  if (bytes.size() < 2 || At(bytes, 0) != 0xFF || At(bytes, 1) != 0xD8) {
    for (const auto& kind : kOtherKinds)
      if (kind.at <= bytes.size() && bytes.substr(kind.at, kind.start.size()) == kind.start)
        return platform::Format(kOtherKind, kind.name);
    return tstring(kNotJpeg);
  }
  bool frame = false;
  bool scanned = false;
  size_t at = 2;
  for (;;) {
    // Bytes between two segments are no part of either (a decoder skips them); fill bytes 0xFF may
    // stand before a marker.
    while (at < bytes.size() && At(bytes, at) != 0xFF) ++at;
    while (at < bytes.size() && At(bytes, at) == 0xFF) ++at;
    if (at >= bytes.size()) return tstring(kCut);
    const uint8_t marker = At(bytes, at++);
    if (marker == 0xD9) return scanned ? std::nullopt : std::optional<tstring>(kBroken);
    if (marker == 0xD8 || marker == 0x00 || IsReservedMarker(marker)) return tstring(kBroken);
    if (IsStandAloneMarker(marker)) continue;
    if (at + 2 > bytes.size()) return tstring(kCut);
    const size_t length = Word(bytes, at);
    if (length < 2) return tstring(kBroken);
    if (at + length > bytes.size()) return SegmentPastTheEnd(bytes, at);
    if (IsFrameMarker(marker)) {
      // Precision, height, width: a picture of no size (or one whose height a later marker would
      // give, which decoders do not take) is none.
      if (length < 8 || Word(bytes, at + 3) == 0 || Word(bytes, at + 5) == 0) return tstring(kBroken);
      const size_t height = Word(bytes, at + 3);
      const size_t width = Word(bytes, at + 5);
      if (width * height > size_t{JORLITH_MAX_PIXELS})
        return platform::Format(kTooLarge, static_cast<int>(width), static_cast<int>(height));
      frame = true;
    }
    at += length;
    if (marker != 0xDA) continue;
    // The picture data of a scan runs to the next marker: 0xFF is followed there by 0 (a data
    // byte), by a restart marker, or by more 0xFF.
    if (!frame) return tstring(kBroken);
    for (;;) {
      while (at < bytes.size() && At(bytes, at) != 0xFF) ++at;
      if (at + 1 >= bytes.size()) return tstring(kCut);
      const uint8_t next = At(bytes, at + 1);
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        at += 2;
      } else if (next == 0xFF) {
        ++at;
      } else {
        break;
      }
    }
    scanned = true;
  }
}

std::optional<tstring> PictureFileProblem(tstring_view path) {
  errno = 0;
  const std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(path));
  if (!bytes) return GetSystemErrorText(errno != 0 ? errno : EIO);
  return PictureBytesProblem(*bytes);
}

std::optional<tstring> PictureBytesProblem(std::string_view bytes) {
  if (std::optional<tstring> problem = JpegProblem(bytes)) return problem;
  if (IsJorlithLoaded()) {
    const JorlithBitmapPtr bitmap = JorlithLoadImageBuff(bytes.data(), bytes.size());
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return tstring(kUndecodable);
  }
  return std::nullopt;
}
