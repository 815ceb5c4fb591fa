// The check of a picture file before it goes into a goods record: a whole JPEG that the image
// library decodes, else the reason in Chinese.
#include "velqor/store/picture_check.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "test_download_support.h"
#include "test_jpeg_support.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/image_library.h"

namespace {

using foundation_test::WriteBytes;
using store_test::EncodeJpeg;
using store_test::Rgb;

constexpr char16_t kPictureCheckCut[] = u"图片数据不完整，文件可能没有下载或复制完整";
constexpr char16_t kPictureCheckBroken[] = u"图片数据已损坏";

std::string PictureCheckGradient(int width, int height, bool progressive = false) {
  const auto colour = [](int x, int y) { return Rgb{x * 7 % 256, y * 5 % 256, 90}; };
  return EncodeJpeg(width, height, JCS_RGB, colour, progressive);
}

// The JPEG with the byte at `offset` from the start of the first segment of that marker replaced.
std::string PictureCheckWithSegmentByte(std::string jpeg, const char* marker, size_t offset, char value) {
  const size_t at = jpeg.find(marker);
  EXPECT_NE(at, std::string::npos);
  jpeg[at + offset] = value;
  return jpeg;
}

// The JPEG with `damage` written over its picture data, a little after the start of its first scan.
std::string PictureCheckWithDamagedData(std::string jpeg, std::string_view damage) {
  const size_t scan = jpeg.find("\xFF\xDA");
  EXPECT_NE(scan, std::string::npos);
  const size_t at = scan + 2 + (size_t{static_cast<uint8_t>(jpeg[scan + 2])} << 8 | static_cast<uint8_t>(jpeg[scan + 3])) + 10;
  EXPECT_LT(at + damage.size() + 2, jpeg.size());
  jpeg.replace(at, damage.size(), damage);
  return jpeg;
}

std::string PictureCheckText(const std::optional<tstring>& text) {
  return text ? platform::Utf16ToUtf8(*text) : "(none)";
}

TEST(JpegProblem, WholePicturesPassAndEveryOtherKindOfFileHasItsReason) {
  const std::string whole = PictureCheckGradient(64, 48);
  const struct {
    const char* what;
    std::string bytes;
    std::optional<tstring> problem;
  } cases[] = {
      {"a whole picture", whole, std::nullopt},
      {"a progressive picture", PictureCheckGradient(64, 48, true), std::nullopt},
      {"a greyscale picture", EncodeJpeg(16, 16, JCS_GRAYSCALE, [](int, int) { return Rgb{128, 0, 0}; }), std::nullopt},
      {"a picture with bytes of its own after its end", whole + "camera notes", std::nullopt},
      {"nothing", "", u"文件是空的"},
      {"text", "这不是图片", u"文件内容不是JPG图片"},
      {"a PNG picture", "\x89PNG\r\n\x1a\n....", u"文件内容是PNG图片，不是JPG图片"},
      {"a GIF picture", "GIF89a....", u"文件内容是GIF图片，不是JPG图片"},
      {"a WEBP picture", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), u"文件内容是WEBP图片，不是JPG图片"},
      {"a start and an end without a picture", "\xFF\xD8\xFF\xD9", kPictureCheckBroken},
      {"a picture cut short", whole.substr(0, whole.size() - 1), kPictureCheckCut},
      {"a picture whose end became zeros", whole.substr(0, whole.size() / 2) + std::string(whole.size() / 2, '\0'),
       kPictureCheckCut},
      {"a picture cut inside a table", whole.substr(0, whole.find("\xFF\xDB") + 10), kPictureCheckCut},
      // Whole files, end and all, whose bytes were damaged in between: not cut short.
      {"a whole picture whose table's length runs past its end",
       PictureCheckWithSegmentByte(PictureCheckWithSegmentByte(whole, "\xFF\xDB", 2, '\x7F'), "\xFF\xDB", 3, '\xFF'),
       kPictureCheckBroken},
      {"a whole picture whose data holds a segment running past its end",
       PictureCheckWithDamagedData(whole, std::string_view("\xFF\xE1\xFF\xFF", 4)), kPictureCheckBroken},
      {"a whole picture whose data holds a marker no picture has",
       PictureCheckWithDamagedData(whole, std::string_view("\xFF\x45\x00\x10", 4)), kPictureCheckBroken},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureCheckText(JpegProblem(c.bytes)), PictureCheckText(c.problem)) << c.what;
}

// Whatever length a picture is cut to (a download or a copy that stopped), it is never whole.
TEST(JpegProblem, EveryCutOfAPictureIsRefused) {
  for (const std::string& picture : {PictureCheckGradient(40, 30), PictureCheckGradient(40, 30, true)}) {
    for (size_t length = 1; length < picture.size(); ++length)
      ASSERT_TRUE(JpegProblem(picture.substr(0, length)).has_value()) << length << " of " << picture.size();
  }
}

TEST(JpegProblem, APictureOfNoSizeOrTooLargeForTheLibraryIsRefused) {
  const std::string whole = PictureCheckGradient(64, 48);
  std::string noSize = whole;
  const size_t frame = noSize.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  noSize[frame + 7] = 0;  // the width's two bytes
  noSize[frame + 8] = 0;
  EXPECT_EQ(PictureCheckText(JpegProblem(noSize)), PictureCheckText(tstring(kPictureCheckBroken)));
  std::string huge = whole;
  huge[frame + 5] = static_cast<char>(20000 >> 8);
  huge[frame + 6] = static_cast<char>(20000 & 0xff);
  huge[frame + 7] = static_cast<char>(20000 >> 8);
  huge[frame + 8] = static_cast<char>(20000 & 0xff);
  EXPECT_EQ(PictureCheckText(JpegProblem(huge)), "图片太大（20000×20000像素）");
}

class PictureFileProblemTest : public store_test::StoreFolderTest {
 protected:
  void TearDown() override {
    UnloadJorlith();
    StoreFolderTest::TearDown();
  }
};

// A file is read whole; what cannot be read gives the system's reason in Chinese, and a picture
// whose markers are in order but whose data the image library refuses is none either.
TEST_F(PictureFileProblemTest, TheFileIsReadAndDecodedWhenTheLibraryIsThere) {
  const std::string whole = PictureCheckGradient(64, 48);
  // A Huffman table of an index no decoder has: the markers stand, the data cannot be decoded.
  const std::string undecodable = PictureCheckWithSegmentByte(whole, "\xFF\xC4", 4, 0x3F);
  ASSERT_FALSE(JpegProblem(undecodable).has_value());
  WriteBytes(Path("whole.jpg"), whole);
  WriteBytes(Path("undecodable.jpg"), undecodable);
  WriteBytes(Path("text.jpg"), "not a picture");

  EXPECT_EQ(PictureCheckText(PictureFileProblem(WidePath("missing.jpg"))),
            PictureCheckText(GetSystemErrorText(ENOENT)));
  EXPECT_EQ(PictureCheckText(PictureFileProblem(WidePath(""))), PictureCheckText(GetSystemErrorText(EISDIR)));
  EXPECT_EQ(PictureCheckText(PictureFileProblem(WidePath("text.jpg"))), "文件内容不是JPG图片");
  // Without the library only the markers are checked.
  EXPECT_FALSE(PictureFileProblem(WidePath("undecodable.jpg")).has_value());
  ASSERT_TRUE(LoadJorlith(platform::Utf8ToUtf16(VELQOR_BIN_DIR)));
  EXPECT_FALSE(PictureFileProblem(WidePath("whole.jpg")).has_value());
  EXPECT_EQ(PictureCheckText(PictureFileProblem(WidePath("undecodable.jpg"))), "图片数据已损坏，无法显示");
}

}  // namespace
