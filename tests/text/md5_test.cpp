#include "shared/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string Hex(const unsigned char (&digest)[kMd5DigestSize]) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

// Digests the message fed in pieces of the given size (0: in one call).
std::string Digest(const std::string& message, size_t pieceSize = 0) {
  MD5_CTX context;
  MD5Init(&context);
  const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
  if (pieceSize == 0) pieceSize = message.size() + 1;
  for (size_t done = 0; done < message.size(); done += pieceSize)
    MD5Update(&context, bytes + done, std::min(pieceSize, message.size() - done));
  unsigned char digest[kMd5DigestSize];
  MD5Final(digest, &context);
  return Hex(digest);
}

struct Vector {
  std::string message;
  const char* digest;
};

// The test suite published with RFC 1321, and messages around the padding boundaries
// (55 bytes still fit the length in the same block, 56 do not; 64 fills a block exactly).
const Vector kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(57, 'a'), "652b906d60af96844ebd21b674f35e93"},
    {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
    {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
    {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
    {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
};

TEST(Md5, KnownDigestsInOneCall) {
  for (const Vector& v : kVectors) EXPECT_EQ(Digest(v.message), v.digest) << "length " << v.message.size();
}

// Feeding the same bytes in pieces that straddle block edges in every way gives the same digest.
TEST(Md5, PiecewiseUpdatesMatchOneCall) {
  for (const Vector& v : kVectors) {
    for (size_t piece : {1, 3, 7, 63, 64, 65, 100}) {
      EXPECT_EQ(Digest(v.message, piece), v.digest) << "length " << v.message.size() << " piece " << piece;
    }
  }
}

TEST(Md5, AllByteValuesAndEmptyUpdates) {
  std::string message;
  for (int i = 0; i < 256; ++i) message.push_back(static_cast<char>(i));
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, nullptr, 0);
  MD5Update(&context, reinterpret_cast<const unsigned char*>(message.data()), message.size());
  MD5Update(&context, nullptr, 0);
  unsigned char digest[kMd5DigestSize];
  MD5Final(digest, &context);
  EXPECT_EQ(Hex(digest), "e2c865db4162bed963bfaa9ef6ac18f0");
}

// A context started again after Final digests as a fresh one.
TEST(Md5, ContextReusedAfterInit) {
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const unsigned char*>("junk"), 4);
  unsigned char first[kMd5DigestSize];
  MD5Final(first, &context);
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const unsigned char*>("abc"), 3);
  unsigned char second[kMd5DigestSize];
  MD5Final(second, &context);
  EXPECT_EQ(Hex(second), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
