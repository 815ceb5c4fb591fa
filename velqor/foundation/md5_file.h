#pragma once
// MD5 digests of buffers and files. The program names every picture of its store by the digest
// of the picture file. The RFC 1321 core is shared/md5.h (the struct MD5_CTX with MD5Init,
// MD5Update and MD5Final); these free functions add what the program needs on top of it.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "shared/md5.h"
#include "shared/tstring.h"

using Md5Digest = std::array<unsigned char, kMd5DigestSize>;

// MD5Final, then a fresh start, so the context can digest the next message at once.
void MD5FinalAndReset(MD5_CTX* context, unsigned char digest[kMd5DigestSize]);

// Starts `context` anew and digests the file as it is now: its size is taken when it is opened
// and that many bytes are read, 1024 at a time. True when the file was opened, is not empty and
// was read without error; an empty file gives false and the digest of no bytes; a file that
// cannot be opened or read gives false and leaves `digest` untouched.
bool MD5DigestFile(tstring_view file, MD5_CTX* context, unsigned char digest[kMd5DigestSize]);

// MD5 of a byte buffer.
Md5Digest Md5Buffer(std::string_view bytes);
// MD5 of a file's bytes (of no bytes for an empty file); none when it cannot be opened or read.
std::optional<Md5Digest> Md5File(tstring_view file);
