#pragma once
// The marketplace's `stuff_status` code ("new", "second", "unused") for a choice of the goods
// dictionary's "GoodsStatus" list, which the batch field form offers.
#include "shared/tstring.h"
#include "velqor/store/res_manager.h"

// The key of the "TB_StuffStatus" pair whose text equals the text of the "GoodsStatus" pair with
// that key; empty when either pair is missing.
tstring GetStuffStatusName(tstring_view key, const tag_Dict* dict);
// The same over the program's "goods.dic" (CResMgr's, loaded once and kept).
tstring GetStuffStatusName(tstring_view key);
