#pragma once
// The category picker as the download dialogs call it: the dialogs offer it behind their "..."
// button when the caller hands one in (the button is hidden otherwise).
#include <cstdint>
#include <functional>
#include <optional>

#include "shared/tstring.h"

class QWidget;

struct CategoryChoice {
  int32_t id = 0;
  tstring path;  // the category's path, root first, as the list shows it
};

// Runs the picker over `parent`; nothing when it was cancelled.
using CategoryPicker = std::function<std::optional<CategoryChoice>(QWidget* parent)>;

class IPrompt;

// The marketplace's category picker over the program's category tables (any category may be
// chosen); `prompt` shows its messages (null: boxes over the picker).
CategoryPicker MarketCategoryPicker(IPrompt* prompt);
