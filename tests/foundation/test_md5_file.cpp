// Digests of buffers and files, and whole-file reading.
#include <gtest/gtest.h>

#include <string>

#include "test_folders_support.h"
#include "velqor/foundation/file_map.h"
#include "velqor/foundation/md5_file.h"
#include "velqor/foundation/text_fields.h"

namespace {

using foundation_test::TempFolderTest;
using foundation_test::WriteBytes;

// As the picture store names its files: 32 lower-case hexadecimal digits.
std::string Hex(const unsigned char* digest) { return platform::Utf16ToUtf8(DigestToHex(digest, false)); }
// The same lower-case hex for digests returned as Md5Digest.
std::string Hex(const Md5Digest& digest) { return Hex(digest.data()); }

// Pairs a message with its expected digest in lower-case hex.
struct Vector {
  const char* message;
  const char* digest;
};

// The test suite of RFC 1321.
const Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5Buffer, GivesTheRfc1321Digests) {
  for (const Vector& v : kRfc1321) EXPECT_EQ(Hex(Md5Buffer(v.message)), v.digest) << v.message;
}

TEST(Md5Final, LeavesTheContextReadyForTheNextMessage) {
  MD5_CTX context;
  MD5Init(&context);
  unsigned char first[kMd5DigestSize];
  unsigned char second[kMd5DigestSize];
  const std::string abc = "abc";
  MD5Update(&context, reinterpret_cast<const unsigned char*>(abc.data()), abc.size());
  // MD5FinalAndReset leaves the context initialised again, so the same bytes give the same digest
  // without another MD5Init.
  MD5FinalAndReset(&context, first);
  MD5Update(&context, reinterpret_cast<const unsigned char*>(abc.data()), abc.size());
  MD5FinalAndReset(&context, second);
  EXPECT_EQ(Hex(first), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Hex(second), Hex(first));
}

using Md5FileTest = TempFolderTest;

TEST_F(Md5FileTest, DigestsFilesAroundTheReadBlockSizeLikeTheirBytes) {
  // The sizes fall just below, at and above 1024 and twice it, plus one that spans many blocks.
  for (size_t size : {size_t{1}, size_t{1023}, size_t{1024}, size_t{1025}, size_t{2048}, size_t{70000}}) {
    std::string bytes(size, '\0');
    // A varied byte pattern, so that differing blocks would be noticed.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    WriteBytes(Path("f.bin"), bytes);
    MD5_CTX context;
    MD5Init(&context);
    const std::string junk = "left over from before";
    // The context is fed junk first; because the result equals the digest of the file alone,
    // MD5DigestFile must start the context fresh.
    MD5Update(&context, reinterpret_cast<const unsigned char*>(junk.data()), junk.size());
    unsigned char digest[kMd5DigestSize];
    ASSERT_TRUE(MD5DigestFile(WidePath("f.bin"), &context, digest)) << size;
    EXPECT_EQ(Hex(digest), Hex(Md5Buffer(bytes))) << size;
    // Md5File gives the same digest wrapped in an optional.
    EXPECT_EQ(Hex(*Md5File(WidePath("f.bin"))), Hex(Md5Buffer(bytes))) << size;
  }
}

TEST_F(Md5FileTest, AnEmptyFileGivesFalseAndTheDigestOfNoBytes) {
  WriteBytes(Path("empty"), "");
  MD5_CTX context;
  unsigned char digest[kMd5DigestSize] = {};
  // An empty file gives false, yet the digest is still written as the digest of no bytes.
  EXPECT_FALSE(MD5DigestFile(WidePath("empty"), &context, digest));
  EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
  // Unlike MD5DigestFile, Md5File still gives a value for an empty file.
  EXPECT_EQ(Hex(*Md5File(WidePath("empty"))), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(Md5FileTest, AFileThatCannotBeOpenedLeavesTheDigestUntouched) {
  MD5_CTX context;
  unsigned char digest[kMd5DigestSize];
  // A marker value shows whether the call wrote to the digest at all.
  std::fill(std::begin(digest), std::end(digest), 0xAB);
  EXPECT_FALSE(MD5DigestFile(WidePath("missing"), &context, digest));
  // An empty name gives the temporary folder itself, which cannot be read as a file.
  EXPECT_FALSE(MD5DigestFile(WidePath(""), &context, digest));  // the folder itself
  for (unsigned char b : digest) EXPECT_EQ(b, 0xAB);
  // A file that cannot be opened gives no value at all, unlike the empty file.
  EXPECT_EQ(Md5File(WidePath("missing")), std::nullopt);
}

using FileMapTest = TempFolderTest;

TEST_F(FileMapTest, HoldsTheWholeFileUntilClosedAndOpensOnlyOneAtATime) {
  // A NUL, 0xFF and CR LF must all come back unchanged, six bytes in all.
  const std::string bytes("a\0b\xFF\r\n", 6);
  WriteBytes(Path("f"), bytes);
  WriteBytes(Path("g"), "other");
  CFileMap map;
  ASSERT_TRUE(map.Open(WidePath("f")));
  EXPECT_TRUE(map.IsOpen());
  EXPECT_EQ(map.Size(), 6u);
  EXPECT_EQ(map.Bytes(), bytes);
  // View gives unsigned bytes, so 0xFF compares as 255.
  EXPECT_EQ(map.View()[3], 0xFF);
  // A second Open is refused while a file is held, and the held bytes stay as they were.
  EXPECT_FALSE(map.Open(WidePath("g")));  // one file at a time
  EXPECT_EQ(map.Bytes(), bytes);
  map.Close();
  EXPECT_FALSE(map.IsOpen());
  // Close sets the size back to 0.
  EXPECT_EQ(map.Size(), 0u);
  ASSERT_TRUE(map.Open(WidePath("g")));
  EXPECT_EQ(map.Bytes(), "other");
}

TEST_F(FileMapTest, MissingEmptyAndUnnamedFilesDoNotOpen) {
  WriteBytes(Path("empty"), "");
  CFileMap map;
  EXPECT_FALSE(map.Open(WidePath("missing")));
  EXPECT_FALSE(map.Open(WidePath("empty")));
  EXPECT_FALSE(map.Open(u""));
  // An empty name gives the temporary folder, which does not open.
  EXPECT_FALSE(map.Open(WidePath("")));  // a folder
  EXPECT_FALSE(map.IsOpen());
}

}  // namespace
