#pragma once
// MD5 message digest (RFC 1321) over bytes. The plug-in signs requests and names uploaded
// pictures with it; the program names the pictures of its store with it. Both wrap these three
// calls, so nothing here knows about text or hexadecimal forms.
#include <cstddef>
#include <cstdint>

inline constexpr size_t kMd5DigestSize = 16;

struct MD5_CTX {
  uint32_t state[4];       // A, B, C, D
  uint32_t count[2];       // number of message bits so far, low word first
  unsigned char buffer[64];  // the pending partial block
};

// Starts a new digest.
void MD5Init(MD5_CTX* context);
// Adds `length` bytes to the digest; may be called any number of times.
void MD5Update(MD5_CTX* context, const unsigned char* input, size_t length);
// Pads, appends the bit count, writes the 16-byte digest and wipes the context; call MD5Init
// before using the context again.
void MD5Final(unsigned char digest[kMd5DigestSize], MD5_CTX* context);
