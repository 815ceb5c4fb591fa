#pragma once
// What many tests say about text: UTF-8 in the tests' own strings and the program's wide text,
// both ways, and a result code written as "0x%08x", so that a failed comparison shows the code
// readably. A test file takes them with using-declarations, which may be repeated where files are
// compiled together.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "shared/tstring.h"

namespace test_text {

inline tstring T(std::string_view utf8) { return platform::Utf8ToUtf16(utf8); }
inline std::string U8(tstring_view text) { return platform::Utf16ToUtf8(text); }

inline std::string Hex(int32_t code) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08x", static_cast<unsigned>(code));
  return text;
}

}  // namespace test_text
