// Jorlith loaded by absolute path through dlopen: the real library decodes JPEG bytes and files
// into bitmaps; a missing library or entry point gives null and its one log line.
#include "velqor/store/image_library.h"

#include <filesystem>
#include <string>

#include "platform/library.h"
#include "test_download_support.h"
#include "test_jpeg_support.h"

namespace {

using foundation_test::WriteBytes;
using store_test::EncodeJpeg;
using store_test::Rgb;
namespace fs = std::filesystem;

// Left half red, right half blue.
std::string RedBlueJpeg(int width = 32, int height = 16) {
  // For the default width 32, columns 0 to 15 are red and 16 to 31 are blue, on every row.
  return EncodeJpeg(width, height, JCS_RGB, [width](int x, int) { return x < width / 2 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; });
}

// The pixel's colour is the expected one within the losses of JPEG.
void ExpectPixel(const JorlithBitmap& bitmap, int x, int y, Rgb expected) {
  // The stride is in bytes, so dividing by 4 gives the row length in 32-bit pixels. Each pixel
  // holds alpha in its top byte, then red, green and blue; the alpha must be fully opaque. The
  // tolerance of 12 per channel allows for JPEG's loss.
  const uint32_t pixel = bitmap.pixels[static_cast<size_t>(y) * (bitmap.stride / 4) + x];
  EXPECT_EQ(pixel >> 24, 0xffu);
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xff), expected.r, 12) << "red at " << x << "," << y;
  EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xff), expected.g, 12) << "green at " << x << "," << y;
  EXPECT_NEAR(static_cast<int>(pixel & 0xff), expected.b, 12) << "blue at " << x << "," << y;
}

// The JPEG with the picture size in its frame header replaced.
std::string WithFrameSize(std::string jpeg, unsigned width, unsigned height) {
  // The baseline frame marker is followed by a two-byte length and a one-byte precision. The
  // height is at offsets 5 and 6 and the width at 7 and 8, both high byte first. The picture must
  // be baseline, because a progressive one has no such marker.
  const size_t frame = jpeg.find("\xFF\xC0");
  EXPECT_NE(frame, std::string::npos);
  jpeg[frame + 5] = static_cast<char>(height >> 8);
  jpeg[frame + 6] = static_cast<char>(height & 0xff);
  jpeg[frame + 7] = static_cast<char>(width >> 8);
  jpeg[frame + 8] = static_cast<char>(width & 0xff);
  return jpeg;
}

// kBinFolder holds the real library, and kPartialFolder holds the library built from
// test_jorlith_partial_library.cpp.
const tstring kBinFolder = platform::Utf8ToUtf16(VELQOR_BIN_DIR);
const tstring kPartialFolder = platform::Utf8ToUtf16(JORLITH_PARTIAL_DIR);

class JorlithTest : public store_test::StoreFolderTest {
 protected:
  // The loaded library and its bound entry points outlive the test. A later LoadJorlith keeps
  // whatever library is already there, so each test must unload it at the end.
  void TearDown() override {
    UnloadJorlith();
    StoreFolderTest::TearDown();
  }
};

TEST_F(JorlithTest, DecodesJpegBytesIntoABitmapTheCallerOwns) {
  ASSERT_TRUE(LoadJorlith(kBinFolder));
  const std::string jpeg = RedBlueJpeg();
  const JorlithBitmapPtr bitmap = JorlithLoadImageBuff(jpeg.data(), jpeg.size());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width, 32);
  EXPECT_EQ(bitmap->height, 16);
  // Four bytes per pixel and no row padding: 32 × 4 = 128.
  EXPECT_EQ(bitmap->stride, 32 * 4);
  // Columns 2 and 29 sit well inside each half, away from the middle where JPEG blurs the two
  // colours together.
  for (int y : {0, 7, 15}) {
    ExpectPixel(*bitmap, 2, y, {255, 0, 0});
    ExpectPixel(*bitmap, 29, y, {0, 0, 255});
  }
  // A successful decode writes no log line.
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(JorlithTest, DecodesAFileWhoseNameIsChinese) {
  ASSERT_TRUE(LoadJorlith(kBinFolder));
  WriteBytes(Path("宝贝图片.jpg"), RedBlueJpeg(40, 30));
  const JorlithBitmapPtr bitmap = JorlithLoadImageFile(WidePath("宝贝图片.jpg"));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width, 40);
  EXPECT_EQ(bitmap->height, 30);
  ExpectPixel(*bitmap, 37, 20, {0, 0, 255});
  EXPECT_EQ(JorlithLoadImageFile(WidePath("missing.jpg")), nullptr);
}

TEST_F(JorlithTest, DecodesGreyscaleAndCmykPictures) {
  ASSERT_TRUE(LoadJorlith(kBinFolder));
  // A greyscale picture is written from the red value. It must decode as that same grey in all
  // three channels.
  const std::string grey = EncodeJpeg(8, 8, JCS_GRAYSCALE, [](int, int) { return Rgb{128, 0, 0}; });
  const JorlithBitmapPtr greyBitmap = JorlithLoadImageBuff(grey.data(), grey.size());
  ASSERT_NE(greyBitmap, nullptr);
  ExpectPixel(*greyBitmap, 4, 4, {128, 128, 128});

  // Full cyan ink (0 inverted), no magenta or yellow: cyan on screen.
  const std::string cmyk = EncodeJpeg(8, 8, JCS_CMYK, [](int, int) { return Rgb{0, 255, 255}; });
  const JorlithBitmapPtr cmykBitmap = JorlithLoadImageBuff(cmyk.data(), cmyk.size());
  ASSERT_NE(cmykBitmap, nullptr);
  ExpectPixel(*cmykBitmap, 4, 4, {0, 255, 255});
}

TEST_F(JorlithTest, WhatIsNoDecodablePictureGivesNull) {
  ASSERT_TRUE(LoadJorlith(kBinFolder));
  const std::string jpeg = RedBlueJpeg();
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no bytes", ""},
      {"not a picture", "<html>this is a page, not a picture</html>"},
      {"only the start of the header", jpeg.substr(0, 20)},
      {"larger than the size limit", WithFrameSize(jpeg, 60000, 60000)},
      {"no size at all", WithFrameSize(jpeg, 0, 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JorlithLoadImageBuff(c.bytes.data(), c.bytes.size()), nullptr);
  }
  // A null buffer with length zero also gives null.
  EXPECT_EQ(JorlithLoadImageBuff(nullptr, 0), nullptr);
  // The library is still there and well.
  EXPECT_NE(JorlithLoadImageBuff(jpeg.data(), jpeg.size()), nullptr);
}

TEST_F(JorlithTest, WithoutTheLibraryEveryCallGivesNullAndOneLineSaysSo) {
  fs::create_directories(Path("empty"));
  // An empty folder has no library, so the load fails and logs its one line.
  EXPECT_FALSE(LoadJorlith(WidePath("empty")));
  EXPECT_FALSE(IsJorlithLoaded());
  const std::string jpeg = RedBlueJpeg();
  EXPECT_EQ(JorlithLoadImageBuff(jpeg.data(), jpeg.size()), nullptr);
  EXPECT_EQ(JorlithLoadImageFile(WidePath("x.jpg")), nullptr);
  // Init and deinit do nothing without the library, and they add no log line.
  JorlithInitModule();
  JorlithDeinitModule();
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"Jorlith.dll没有找到"});
}

TEST_F(JorlithTest, AMissingEntryPointIsLoggedOnceAndNotLookedUpAgain) {
  ASSERT_TRUE(LoadJorlith(kPartialFolder));
  ASSERT_TRUE(IsJorlithLoaded());
  // The loader called "InitModule" once with 0 and null.
  platform::Library partial;
  // Opening the same path again reaches the library that LoadJorlith loaded, so its counters are
  // the ones the loader changed. gLastContext starts out non-null, so a null value proves
  // InitModule set it.
  ASSERT_TRUE(partial.Open(JORLITH_PARTIAL_DIR "/libjorlith.so"));
  const auto initCalls = reinterpret_cast<int (*)()>(partial.Symbol("PartialInitCalls"));
  const auto lastReserved = reinterpret_cast<int (*)()>(partial.Symbol("PartialLastReserved"));
  const auto lastContext = reinterpret_cast<void* (*)()>(partial.Symbol("PartialLastContext"));
  ASSERT_TRUE(initCalls && lastReserved && lastContext);
  EXPECT_EQ(initCalls(), 1);
  EXPECT_EQ(lastReserved(), 0);
  EXPECT_EQ(lastContext(), nullptr);

  EXPECT_EQ(JorlithLoadImageFile(WidePath("x.jpg")), nullptr);
  // Two calls log only one line, because the missing entry point is logged once and not looked up
  // again.
  EXPECT_EQ(JorlithLoadImageFile(WidePath("x.jpg")), nullptr);
  // The partial library's LoadImageBuff sets the width to the byte count, here 5. This shows the
  // call went to it.
  const JorlithBitmapPtr bitmap = JorlithLoadImageBuff("12345", 5);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width, 5);
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"Jorlith No LoadImageFile method find"});

  UnloadJorlith();  // "DeinitModule" is missing too
  EXPECT_FALSE(IsJorlithLoaded());
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Jorlith No LoadImageFile method find",
                                                     "Jorlith No DeinitModule method find"}));
}

TEST_F(JorlithTest, AnotherLibraryLoadedLaterIsBoundAfresh) {
  ASSERT_TRUE(LoadJorlith(kPartialFolder));
  EXPECT_EQ(JorlithLoadImageFile(WidePath("x.jpg")), nullptr);
  UnloadJorlith();

  // After unloading, the real library's LoadImageFile is bound anew. The entry point found missing
  // in the partial library is not remembered.
  ASSERT_TRUE(LoadJorlith(kBinFolder));
  WriteBytes(Path("x.jpg"), RedBlueJpeg());
  const JorlithBitmapPtr bitmap = JorlithLoadImageFile(WidePath("x.jpg"));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->width, 32);
  // Loading again while loaded keeps the library that is there.
  EXPECT_TRUE(LoadJorlith(kPartialFolder));
  // The real library still decodes the file, so the second load replaced nothing.
  EXPECT_NE(JorlithLoadImageFile(WidePath("x.jpg")), nullptr);
}

}  // namespace
