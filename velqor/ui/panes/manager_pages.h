#pragma once
// The marketplace's pages where the seller manages postage templates and shop categories,
// opened from the management pane. Their hosts are the plug-in's settings ("seller", and
// "mytaobao" for the personal pages), so every marketplace host is configured in one place.
#include <optional>

#include "shared/tstring.h"

enum class ManagerPage { kPostages, kShopCategories };

// The page's address; nothing when its host is not configured.
std::optional<tstring> ManagerPageAddress(ManagerPage page, tstring_view programFolder);
