#pragma once
// Saving a whole item: the item with its SKUs, item pictures and property pictures brought onto
// the marketplace by the service's own operations, one after another on the calling thread.
//
// An item with a num_iid is updated when the marketplace has it: SKUs are matched, changed,
// added and removed, the item is updated, pictures are replaced, uploaded and removed. An item
// without one is added and its pictures uploaded; so is one the marketplace answers it has not
// (its no-such-item sub-code), unless the caller says that such an answer says nothing about the
// item (an item just added, which the marketplace may not show yet). Any other failure to read the
// marketplace's copy ends the save without adding.
//
// A failing step does not stop the steps after it (so the marketplace's copy ends up as complete
// as it can be), but the save then fails with the first failing step's code and error text and
// hands out no record, unless the save added the item: the new item is on the marketplace from
// then on, whatever follows, and its caller must learn its id so as never to add it again. An
// answer accepted without the id or address the save needs counts as a failure of its step. A set
// abort handle ends the save at the step it made fail, with that step's code.
#include <cstdint>
#include <functional>
#include <memory>

#include "shared/abort_handle.h"
#include "shared/pelmora_interface.h"
#include "shared/result_codes.h"
#include "shared/service_records.h"
#include "shared/tstring.h"

namespace pelmora {

// Replaces an item picture in place, at the picture's own position: the interface's replacement
// (UploadItemImageUrl) has no position to give and would move the picture to the front. Hands
// out the new address as UploadItemImageUrl does.
using ReplaceItemPicture =
    std::function<ResultCode(const tstring& numIid, const tstring& pictureId, int32_t position, int32_t isMajor,
                             const tstring& picture, tstring** pictureUrl, AbortHandle abort)>;

// What a save does when the marketplace answers that it has no item of the given num_iid: adds it,
// or fails with that answer.
enum class WhenNotFound { kAdd, kFail };

// Saves the item through the service's operations (and `replace` for changed pictures). On 0
// `saved` holds what the marketplace now has: the num_iid, the SKUs as given (an added one
// without its sku_id; none after an add, whose SKUs travel in the add itself), one picture per
// given picture in the given order and one property picture per given one, each with the
// marketplace's id and address. On failure `saved` is left alone, but for a failure (or an abort)
// after the add went through: `saved` then holds the new item's num_iid and its pictures as far as
// they went up (the others without an address), beside the failure's code. An item that fails the
// publishing check gives 0x80000000 and nothing is sent.
ResultCode SaveItemSequence(IPelmora2& service, const ReplaceItemPicture& replace, const CTOPItem& item,
                            WhenNotFound whenNotFound, std::unique_ptr<CTOPItem>& saved, AbortHandle abort);

// Whether two SKU property texts name the same set of "pid:vid" pairs: the order of the pairs,
// empty pieces (doubled, leading or trailing semicolons) and repeated pairs make no difference.
bool SamePropertyPairs(tstring_view a, tstring_view b);

}  // namespace pelmora
