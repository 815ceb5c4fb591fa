/*
 * Checks the MD5 hex helpers: one digest turned into lowercase narrow text and uppercase wide
 * text, byte strings hashed to known digests, wide text hashed through its system-code-page bytes,
 * and files hashed by path. The file tests share a fixture that makes a per-process temporary
 * folder in SetUp, writes each file there and removes the folder in TearDown. A file's digest is
 * compared with the digest of the bytes written to it, and a path that cannot be read gives empty
 * text.
 */
#include "pelmora/digest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/codepage.h"

namespace pelmora {
namespace {

namespace fs = std::filesystem;

TEST(Digest, HexFormsOfOneDigest) {
  // The bytes include 00, 0f, f0, ff, 7f and 80, so both hex digits of a byte are checked at their
  // extremes in both letter cases.
  const unsigned char digest[kMd5DigestSize] = {0x00, 0x01, 0x0f, 0x10, 0x7f, 0x80, 0xab, 0xcd,
                                                0xef, 0xf0, 0xfe, 0xff, 0x12, 0x34, 0x56, 0x9a};
  EXPECT_EQ(DigestToHexLower(digest), "00010f107f80abcdeff0feff1234569a");
  EXPECT_EQ(DigestToHexUpper(digest), u"00010F107F80ABCDEFF0FEFF1234569A");
}

TEST(Digest, LowerAndUpperFormsOfTheSameBytes) {
  struct Case {
    std::string bytes;
    const char* lower;
  };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Md5HexLower(c.bytes), c.lower);
    const std::string lower = c.lower;
    tstring upper;
    // The expected wide form is the lower form with each ASCII character uppercased and widened,
    // so "d41d..." becomes u"D41D..."; only the letters a to f change.
    for (char ch : lower) upper.push_back(static_cast<char16_t>(std::toupper(static_cast<unsigned char>(ch))));
    EXPECT_EQ(Md5HexUpper(c.bytes), upper);
  }
}

// Wide text is digested as its system-code-page bytes (GB18030 "中文" is D6 D0 CE C4).
TEST(Digest, TextIsDigestedInTheSystemCodePage) {
  EXPECT_EQ(Md5TextHexUpper(u"中文"), u"BCCE109775E8E1972E9F5FCDA3E12895");
  // Comparing with the narrow digest of the same four bytes shows that the text was converted
  // before hashing.
  EXPECT_EQ(Md5TextHexUpper(u"中文"), Md5HexUpper("\xD6\xD0\xCE\xC4"));
  EXPECT_EQ(Md5TextHexUpper(u"abc"), u"900150983CD24FB0D6963F7D28E17F72");
}

class Md5FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes running at the same time from sharing
    // one folder.
    dir_ = fs::temp_directory_path() / ("velqor_md5_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  tstring WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;  // names are UTF-8 bytes here
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The path goes back as wide text converted from its UTF-8 form, the form Md5FileHexUpper
    // takes.
    return platform::Utf8ToUtf16(path.string());
  }

  fs::path dir_;
};

// Files are read in 1024-byte pieces: sizes around that edge digest like their bytes.
TEST_F(Md5FileTest, FileDigestEqualsDigestOfItsBytes) {
  for (size_t size : {0, 1, 1023, 1024, 1025, 2048, 5000}) {
    std::string bytes;
    // Byte i is (i*31+7) mod 256, so 7, 38, 69 and so on; 31 is odd, so any 256 positions in a row
    // hold every byte value once.
    for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>((i * 31 + 7) & 0xFF));
    const tstring path = WriteFile(std::to_string(size) + ".jpg", bytes);
    EXPECT_EQ(Md5FileHexUpper(path), Md5HexUpper(bytes)) << "size " << size;
  }
  EXPECT_EQ(Md5FileHexUpper(WriteFile("abc.txt", "abc")), u"900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(Md5FileTest, NonAsciiPath) {
  EXPECT_EQ(Md5FileHexUpper(WriteFile("宝贝图片.jpg", "abc")), u"900150983CD24FB0D6963F7D28E17F72");
}

TEST_F(Md5FileTest, UnreadableFileGivesEmptyText) {
  EXPECT_EQ(Md5FileHexUpper(platform::Utf8ToUtf16((dir_ / "missing.jpg").string())), u"");
  EXPECT_EQ(Md5FileHexUpper(u""), u"");
  // A folder opens but cannot be read as a file.
  EXPECT_EQ(Md5FileHexUpper(platform::Utf8ToUtf16(dir_.string())), u"");
}

}  // namespace
}  // namespace pelmora
