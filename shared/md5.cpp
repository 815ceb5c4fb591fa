/*
 * Computes MD5 in 64-byte blocks. MD5Update gathers input in the context's buffer and hands each
 * full block, or whole blocks straight from the input, to Transform, which folds them into the
 * four state words. MD5Final feeds the padding and the bit count back through MD5Update, so the
 * last block is transformed like any other. The context carries state, count and buffer between
 * the calls, which must run MD5Init, then any number of MD5Update calls, then MD5Final.
 */
#include "shared/md5.h"

#include <cstring>

namespace {

// Per-step additive constants: the integer part of 2^32 * |sin(i + 1)|.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left-rotation amounts, four per round.
constexpr unsigned kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Only the kShift amounts, 4 to 23, are ever passed, so neither shift reaches 32.
constexpr uint32_t RotateLeft(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// Words are little-endian whatever the host's byte order.
uint32_t LoadLe(const unsigned char* p) {
  // Example: the bytes 01 02 03 04 load as 0x04030201.
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void StoreLe(uint32_t v, unsigned char* p) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

void Transform(uint32_t state[4], const unsigned char block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = LoadLe(block + 4 * i);

  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (unsigned step = 0; step < 64; ++step) {
    const unsigned round = step / 16;
    uint32_t f;
    unsigned word;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        word = step;
        break;
      case 1:
        f = (b & d) | (c & ~d);
        // Round 1 visits the words out of order: step 16 gives 81 % 16 = 1, and step 17 gives 86 %
        // 16 = 6.
        word = (5 * step + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        word = (3 * step + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        word = (7 * step) % 16;
        break;
    }
    // The four registers move one place per step, and only b takes the newly mixed value.
    const uint32_t rotated = RotateLeft(a + f + x[word] + kSine[step], kShift[round][step % 4]);
    a = d;
    d = c;
    c = b;
    b = b + rotated;
  }
  // Adding this block's result to the incoming state chains each block onto the ones before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void MD5Init(MD5_CTX* context) {
  context->count[0] = context->count[1] = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
  std::memset(context->buffer, 0, sizeof context->buffer);
}

void MD5Update(MD5_CTX* context, const unsigned char* input, size_t length) {
  if (length == 0) return;
  // The number of bytes already buffered is the bit count divided by 8, modulo 64.
  size_t index = (context->count[0] >> 3) & 0x3F;

  // The count is 64 bits held in two words. The low word takes length * 8 with a carry, and the
  // high word takes the bits shifted out. For example, 2^29 bytes add 0 to the low word and 1 to
  // the high word.
  const uint32_t lowBits = static_cast<uint32_t>(length << 3);
  context->count[0] += lowBits;
  if (context->count[0] < lowBits) ++context->count[1];
  context->count[1] += static_cast<uint32_t>(length >> 29);

  const size_t room = 64 - index;
  size_t i = 0;
  // Example: with 60 bytes buffered and 70 arriving, 4 bytes complete the buffer, input bytes 4 to
  // 67 are transformed directly, and the last 2 bytes are kept.
  if (length >= room) {
    std::memcpy(context->buffer + index, input, room);
    Transform(context->state, context->buffer);
    for (i = room; i + 63 < length; i += 64) Transform(context->state, input + i);
    index = 0;
  }
  std::memcpy(context->buffer + index, input + i, length - i);
}

void MD5Final(unsigned char digest[kMd5DigestSize], MD5_CTX* context) {
  unsigned char bits[8];
  // The count is captured before padding, because the padding itself advances the count.
  StoreLe(context->count[0], bits);
  StoreLe(context->count[1], bits + 4);

  // Pad to 56 bytes modulo 64 with 0x80 and zeros, then append the bit count.
  static constexpr unsigned char kPadding[64] = {0x80};
  const size_t index = (context->count[0] >> 3) & 0x3F;
  // Example: at index 56 the code pads 64 bytes to reach 120, so the 8 count bytes end at 128,
  // which is exactly two blocks.
  const size_t padLength = index < 56 ? 56 - index : 120 - index;
  MD5Update(context, kPadding, padLength);
  // These 8 bytes complete the final block, so the buffer ends empty and the state holds the
  // finished digest.
  MD5Update(context, bits, sizeof bits);

  for (int i = 0; i < 4; ++i) StoreLe(context->state[i], digest + 4 * i);
  // The context held the message's last bytes; leave nothing of them behind.
  std::memset(context, 0, sizeof *context);
}
