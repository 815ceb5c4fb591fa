#pragma once
// The ribbon's tooltips ("VelqorTips.xml" in the program folder): each child element of the root
// that has a child element of its own is one tooltip, with the command id in its attribute "ID"
// ("File", in any letter case, stands for the system button), the label in "Lable" and the text
// in its first child element.
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/tstring.h"

// The command id of the ribbon's system button, written "File" in the file.
inline constexpr int32_t kSystemButtonCommand = 61565;

struct tag_Tooltip {
  int32_t commandId = 0;
  std::optional<tstring> label;
  std::optional<tstring> text;
};

// The tooltips in file order; nothing when the file does not parse ("XML解析%s失败" is logged).
// Elements without an id, with an id of 0 or with neither label nor text are skipped.
std::optional<std::vector<tag_Tooltip>> LoadTooltipFile(tstring_view file);
// The tooltip of the command id, or null.
const tag_Tooltip* FindTooltipIn(const std::vector<tag_Tooltip>& tooltips, int32_t commandId);
