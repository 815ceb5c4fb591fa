/*
 * Walks the text once, so the first offending character decides the refusal: with forbidden ":;|",
 * the text "a;b:" is refused for ';'.
 */
#include "velqor/ui/editor/saved_text_rules.h"

#include "platform/format.h"

namespace saved_text {

std::optional<tstring> Refusal(tstring_view field, tstring_view text, tstring_view forbidden) {
  for (const char16_t c : text) {
    if (c == u'\0') return platform::Format(u"%s含有空字符（NUL），无法保存，请删除后再保存。", field);
    if (forbidden.find(c) != tstring_view::npos)
      return platform::Format(u"%s不能含有字符“%s”，请修改后再保存。", field, tstring(1, c));
  }
  return std::nullopt;
}

}  // namespace saved_text
