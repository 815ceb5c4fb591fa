#pragma once
// The marketplace's pages that the main window opens for the seller. Their hosts are settings of
// the plug-in ("Plugs/pelmora.ini" beside the program, each overridable by PELMORA_<KEY>), so a
// seller configures every marketplace host in one place: "home", "seller" and "trade" are the
// plug-in's own keys; "mytaobao", "design", "picture_space" and "distribution" (with
// "supplier_id") name the hosts of the personal, shop-design, picture-space and distribution
// pages.
#include <optional>

#include "shared/tstring.h"

// Whether the command opens one of the pages of the table.
bool IsTaobaoPageCommand(int commandId);
// The page's address; nothing when the command has no page or its host is not configured.
std::optional<tstring> TaobaoPageAddress(int commandId, tstring_view programFolder);
// The distribution page of the configured supplier; nothing when either is not configured.
std::optional<tstring> DistributionPageAddress(tstring_view programFolder);
