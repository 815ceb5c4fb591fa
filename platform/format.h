#pragma once
// printf-style formatting over UTF-16 text. The system's message patterns are printf patterns
// with %s standing for a wide text; swprintf cannot serve (wchar_t is 32 bits here), so this is
// the one formatter every layer uses.
//
// Supported: flags "-", "0", "+", " ", "#"; width and precision (digits or "*"); length
// modifiers h, l, ll, I64, z (accepted and ignored: the argument's own type decides);
// conversions d i u x X o c s S f F e E g G p and "%%". An argument of the wrong kind, or a
// missing argument, prints nothing for that conversion instead of reading garbage.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

struct FormatArg {
  enum class Kind { kSigned, kUnsigned, kDouble, kText, kNarrowText, kPointer };
  Kind kind;
  int64_t i = 0;
  uint64_t u = 0;
  bool wide = false;  // a 64-bit integer: %u and %x of a negative value keep all 64 bits
  double d = 0;
  std::u16string_view text;
  std::string_view narrow;
  const void* p = nullptr;

  FormatArg(char16_t c) : kind(Kind::kUnsigned), u(c) {}
  FormatArg(char c) : kind(Kind::kSigned), i(c) {}
  FormatArg(bool b) : kind(Kind::kSigned), i(b ? 1 : 0) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T> &&
                                             !std::is_same_v<T, char> && !std::is_same_v<T, bool>,
                                         int> = 0>
  FormatArg(T v) : kind(Kind::kSigned), i(v), wide(sizeof(T) > 4) {}
  template <typename T,
            std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> &&
                                 !std::is_same_v<T, char16_t> && !std::is_same_v<T, bool>,
                             int> = 0>
  FormatArg(T v) : kind(Kind::kUnsigned), u(v) {}
  template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
  FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
  FormatArg(double v) : kind(Kind::kDouble), d(v) {}
  FormatArg(float v) : kind(Kind::kDouble), d(v) {}
  FormatArg(const std::u16string& s) : kind(Kind::kText), text(s) {}
  FormatArg(std::u16string_view s) : kind(Kind::kText), text(s) {}
  // Another type of wide text that reads as a view (and may also turn into a string).
  template <typename T, std::enable_if_t<std::is_class_v<T> && std::is_convertible_v<const T&, std::u16string_view> &&
                                             !std::is_same_v<T, std::u16string> &&
                                             !std::is_same_v<T, std::u16string_view>,
                                         int> = 0>
  FormatArg(const T& s) : kind(Kind::kText), text(std::u16string_view(s)) {}
  FormatArg(const char16_t* s) : kind(Kind::kText), text(s ? std::u16string_view(s) : std::u16string_view()) {}
  FormatArg(const std::string& s) : kind(Kind::kNarrowText), narrow(s) {}
  FormatArg(const char* s) : kind(Kind::kNarrowText), narrow(s ? std::string_view(s) : std::string_view()) {}
  FormatArg(const void* ptr) : kind(Kind::kPointer), p(ptr) {}
};

std::u16string FormatV(std::u16string_view pattern, const std::vector<FormatArg>& args);

template <typename... Args>
std::u16string Format(std::u16string_view pattern, const Args&... args) {
  return FormatV(pattern, std::vector<FormatArg>{FormatArg(args)...});
}

}  // namespace platform
