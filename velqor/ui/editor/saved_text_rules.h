#pragma once
// What the editor's typed texts must not hold to be saved as typed. The goods record's lists are
// texts with separators of their own (a SKU is "price:quantity:outer id:pairs|id;", an alias
// "pid:vid:alias;", free property texts are joined by "," and ";"), and the goods file ends a
// text at a NUL; a text holding one of those characters would come back cut or split. The editor
// refuses such a text with a message that names the field and the character, and keeps the form
// as typed.
#include <optional>

#include "shared/tstring.h"

namespace saved_text {

// The characters a SKU's price, quantity and outer id cannot carry.
inline constexpr char16_t kSkuCellSeparators[] = u":;|";
// The characters a colour value's alias and a free property text cannot carry.
inline constexpr char16_t kListSeparators[] = u",;:";
// The longest title the editor saves.
inline constexpr size_t kMaxTitleLength = 32767;

// The refusal for `text` of the field `field`: it holds a NUL, or one of `forbidden`; nothing
// when it can be saved as it is.
std::optional<tstring> Refusal(tstring_view field, tstring_view text, tstring_view forbidden = {});

}  // namespace saved_text
