#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/gb_pairs.h"

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// iconv descriptors carry shift state, so one is used by one thread at a time; opening one is
// costly, so they are kept in a small pool per direction rather than opened per call. (Not in
// thread-local storage: this code is also compiled into the plug-in, and a thread-local object
// of the plug-in would be destroyed after the plug-in is unloaded.)
class IconvPool {
 public:
  IconvPool(const char* to, const char* from) : to_(to), from_(from) {}
  ~IconvPool() {
    for (iconv_t cd : idle_) iconv_close(cd);
  }
  IconvPool(const IconvPool&) = delete;
  IconvPool& operator=(const IconvPool&) = delete;

  iconv_t Acquire() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!idle_.empty()) {
        iconv_t cd = idle_.back();
        idle_.pop_back();
        return cd;
      }
    }
    return iconv_open(to_, from_);
  }
  void Release(iconv_t cd) {
    if (cd == kInvalid) return;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial shift state
    std::lock_guard<std::mutex> guard(lock_);
    if (idle_.size() < kMaxIdle) {
      idle_.push_back(cd);
      return;
    }
    iconv_close(cd);
  }

  static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

 private:
  static constexpr size_t kMaxIdle = 16;
  const char* to_;
  const char* from_;
  std::mutex lock_;
  std::vector<iconv_t> idle_;
};

// A descriptor borrowed from a pool for one conversion.
class Iconv {
 public:
  explicit Iconv(IconvPool& pool) : pool_(pool), cd_(pool.Acquire()) {}
  ~Iconv() { pool_.Release(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != IconvPool::kInvalid; }
  iconv_t get() const { return cd_; }
  void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  IconvPool& pool_;
  iconv_t cd_;
};

IconvPool& GbDecoders() {
  static IconvPool pool("UTF-16LE", "GB18030");
  return pool;
}
IconvPool& GbEncoders() {
  static IconvPool pool("GB18030", "UTF-16LE");
  return pool;
}

std::string ToLeBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

}  // namespace

namespace {

void AppendUtf8(std::string_view bytes, std::u16string& out) {
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    size_t extra;
    char32_t cp;
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07, minimum = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k <= extra && i + k < n; ++k) {
      const unsigned char b = static_cast<unsigned char>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) break;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (k <= extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      // A broken sequence is one replacement; decoding goes on after its last good byte.
      out.push_back(kReplacement);
      i += k;
      continue;
    }
    AppendCodePoint(out, cp);
    i += extra + 1;
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  AppendUtf8(bytes, out);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  AppendAsUtf8(text, out);
  return out;
}

void AppendAsUtf8(std::u16string_view text, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;  // a lone surrogate has no UTF-8 form
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
}

namespace {

// A byte that never continues a GB18030 sequence (continuation bytes are 0x30 to 0x39, 0x40 to
// 0x7E and 0x80 to 0xFE): whatever came before it, a decoder stands at a character boundary there.
bool EndsEveryGbSequence(unsigned char b) { return b < 0x30; }

// Decodes bytes through iconv: what ends in a bad or cut-off sequence gives one replacement
// character per byte skipped, and decoding goes on after it.
void DecodeGbBytes(Iconv& cd, std::string_view bytes, std::u16string& out) {
  char buffer[4096];
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
    const int err = errno;
    const size_t produced = static_cast<size_t>(outPtr - buffer);
    for (size_t k = 0; k + 1 < produced; k += 2) {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[k]) |
                                          (static_cast<unsigned char>(buffer[k + 1]) << 8)));
    }
    if (rc != static_cast<size_t>(-1) || err == E2BIG) continue;
    // Code page 936 maps the single byte 0x80 to the euro sign, which GB18030 does not;
    // any other bad or cut-off sequence is one replacement character.
    out.push_back(static_cast<unsigned char>(*in) == 0x80 ? u'\u20AC' : kReplacement);
    ++in;
    --inLeft;
    cd.reset();
  }
}

// The two-byte characters are looked up (GbPairCharacter); what else the text holds beside ASCII
// goes through iconv in runs. A run starts at a character boundary and ends before a byte that
// ends every sequence, so iconv sees each run exactly as it would have seen it within the whole text.
void AppendGb936(std::string_view bytes, std::u16string& out) {
  std::optional<Iconv> cd;  // borrowed at the first run that needs it
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    if (i + 1 < n) {
      if (const char16_t c = GbPairCharacter(b, static_cast<unsigned char>(bytes[i + 1]))) {
        out.push_back(c);
        i += 2;
        continue;
      }
    }
    size_t end = i + 1;
    while (end < n && !EndsEveryGbSequence(static_cast<unsigned char>(bytes[end]))) ++end;
    if (!cd) {
      cd.emplace(GbDecoders());
      if (cd->ok()) cd->reset();
    }
    if (cd->ok()) {
      DecodeGbBytes(*cd, bytes.substr(i, end - i), out);
      cd->reset();
    } else {
      for (const unsigned char c : bytes.substr(i, end - i)) out.push_back(c < 0x80 ? c : kReplacement);
    }
    i = end;
  }
}

}  // namespace

std::u16string Gb936ToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  AppendGb936(bytes, out);
  return out;
}

std::string Utf16ToGb936(std::u16string_view text) {
  std::string out;
  if (text.empty()) return out;
  out.reserve(text.size() * 2);
  Iconv cd(GbEncoders());
  if (!cd.ok()) {
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }
  cd.reset();
  std::string le = ToLeBytes(text);
  char buffer[4096];
  char* in = le.data();
  size_t inLeft = le.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t rc = iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
    int err = errno;
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (rc == static_cast<size_t>(-1)) {
      if (err == E2BIG) continue;
      // A lone surrogate: write '?' and go on with the next code unit.
      out.push_back('?');
      size_t skip = inLeft < 2 ? inLeft : 2;
      in += skip;
      inLeft -= skip;
      cd.reset();
    }
  }
  return out;
}

std::u16string DecodeBytes(std::string_view bytes, CodePage cp) {
  return cp == CodePage::kUtf8 ? Utf8ToUtf16(bytes) : Gb936ToUtf16(bytes);
}

void AppendDecodedBytes(std::string_view bytes, CodePage cp, std::u16string& out) {
  if (cp == CodePage::kUtf8) AppendUtf8(bytes, out);
  else AppendGb936(bytes, out);
}

std::string EncodeText(std::u16string_view text, CodePage cp) {
  return cp == CodePage::kUtf8 ? Utf16ToUtf8(text) : Utf16ToGb936(text);
}

std::string Utf16ToUtf16Le(std::u16string_view text, bool withBom) {
  std::string bytes = withBom ? std::string("\xFF\xFE", 2) : std::string();
  bytes += ToLeBytes(text);
  return bytes;
}

std::u16string Utf16LeToUtf16(std::string_view bytes) {
  size_t start = 0;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE)
    start = 2;
  std::u16string out;
  out.reserve((bytes.size() - start) / 2);
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                        (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return out;
}

}  // namespace platform
