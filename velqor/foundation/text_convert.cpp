/*
 * Both directions hand the work to the platform codec with the system code page.
 */
#include "velqor/foundation/text_convert.h"

#include "platform/codepage.h"

std::string ToMultiChars(tstring_view text) {
  // Empty in, empty out, without calling the codec.
  if (text.empty()) return std::string();
  return platform::EncodeText(text, platform::kSystemCodePage);
}

tstring ToTChars(std::string_view bytes) {
  if (bytes.empty()) return tstring();
  return platform::DecodeBytes(bytes, platform::kSystemCodePage);
}
