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
#include <vector>

#include "shared/tstring.h"
#include "velqor/store/goods_list_nodes.h"

// Whether the encodings carry the entry exactly: written into a list text (the goods file's form
// or the exchange file's) and read back, it is the same entry. A text field that holds a
// separator where the reader would take it for the end of the field or of the element cannot be
// carried: a local id with ":" or ";" (or, for item pictures and videos, one that begins with
// "|"), an address with ";", property-picture properties with "|" or ";", a SKU price with ":",
// ";" or "|", an outer id with ":", SKU properties with "|", with a piece after the first that
// holds two ":" or more, or of one or two characters.
//
// Lists never hold such an entry: the readers drop an element that reads as one, the writers
// leave one out, and the add operations (goods_lists.h) refuse one. So a list reads back what
// was written for every text the readers accept, and nothing shifts into another field.
bool FitsListText(const tag_GoodsImg& entry);
bool FitsListText(const tag_GoodsPropImg& entry);
bool FitsListText(const tag_GoodsVideo& entry);
bool FitsListText(const tag_GoodsSku& entry);

// A text of two characters or fewer gives an empty chain.
GoodsImgList ParseItemImgs(tstring_view text);
GoodsPropImgList ParsePropImgs(tstring_view text);
GoodsVideoList ParseVideos(tstring_view text);
GoodsSkuList ParseSkus(tstring_view text);

// The local picture id of each element of an item-picture (or main-picture) list text, or of a
// property-picture list text, in order, exactly as the parsed chain's entries would hold them (an
// element the parser drops gives none), appended to `ids` as parts of `text`, without making the
// chain.
void AppendItemImgLocalIds(tstring_view text, std::vector<tstring_view>& ids);
void AppendPropImgLocalIds(tstring_view text, std::vector<tstring_view>& ids);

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
