#pragma once
// The encoded texts of a goods record's lists, as the goods files and the exchange file hold them.
// Each element is closed by ";" and its fields are separated by ":"; a field that begins with "|"
// runs to the element's end and may hold ":".
//
//   item pictures, main picture  local:id:position:|url;
//   property pictures            local:id:position:properties|url;
//   videos                       local:videorecord:video:|url;
//   SKUs                         price0000:quantity:outer:properties;|skuid;
//
// The export flag (the exchange file) writes picture ids as "0" for item pictures and "1" for
// property pictures, and leaves out the SKU ids.
#include <cstddef>
#include <cstdint>

#include "shared/tstring.h"
#include "velqor/store/goods_list_nodes.h"

// A text of two characters or fewer gives an empty chain.
GoodsImgList ParseItemImgs(tstring_view text);
GoodsPropImgList ParsePropImgs(tstring_view text);
GoodsVideoList ParseVideos(tstring_view text);
GoodsSkuList ParseSkus(tstring_view text);

// An empty chain gives an empty text.
tstring FormatItemImgs(const GoodsImgList& chain, bool exportFlag);
tstring FormatPropImgs(const GoodsPropImgList& chain, bool exportFlag);
tstring FormatVideos(const GoodsVideoList& chain);
tstring FormatSkus(const GoodsSkuList& chain, bool exportFlag);

// The position of the ";" that closes the first SKU element of the text, or npos when that
// element is the last one. Elements are read field by field from the left, so quantities, outer
// ids, property values and SKU ids that hold "0000" do not move the boundary.
size_t FindSkuEnd(tstring_view text);

// The leading decimal number of a text as the C library's 64-bit conversion reads it (blanks,
// sign, digits; 0 without digits), held at the 64-bit limits.
int64_t ParseDecimal64(tstring_view text);
