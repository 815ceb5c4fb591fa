#pragma once
// What an upload learned, carried into a record that took the uploaded record's place while the
// upload ran. The upload works on a copy of the record as it took it (`before`) and ends with that
// copy as the marketplace answered (`after`); meanwhile the seller may have saved an edit of the
// record, or a download stored the item, in its place (`current`). The replacement keeps what it
// holds and gains what only the upload knows, so that its next upload changes the same item and
// neither adds it again nor doubles its pictures or SKUs:
//   - the marketplace id when the item was created (current still names the local id the
//     upload started from), with the on-marketplace flag; a record new until then becomes a
//     change of that item (state 1, 2, 3 give 6, 7, 8); where its files are on disk; the mark of
//     an add that was sent and not answered, which stays until the item is found or answered;
//   - the ids, addresses and positions the answer gave the pictures, property pictures, SKUs and
//     videos the replacement left as they were, and the end of those the upload dropped;
//   - the list and delist times, the listing state a listing put the item in, and the postage
//     template and shop directories the upload cleaned, where the replacement left them as they
//     were.
// Its own upload state stays otherwise: its content is newer than what was uploaded.
#include "velqor/store/goods_record.h"

void MergeUploadInto(tag_TbGoods& current, const tag_TbGoods& before, const tag_TbGoods& after);

// A record saved from a copy made before its upload created the item (a window opened the record
// then, and saved after the add answered) still names the local id that the listed record left
// for the marketplace's. It changes that item: it takes the listed record's id and where its files
// are, the on-marketplace flag (a new record becomes a change of the item: 1, 2, 3 give 6, 7, 8)
// without the mark of an add sent, and, for the pictures, property pictures, SKUs and videos it
// holds without a marketplace id, the ids and addresses the listed record holds for the same
// entry (the same local picture, the same property pairs), so none of them goes up a second time.
void MergeCreatedItemInto(tag_TbGoods& current, const tag_TbGoods& listed);

// A record nobody replaced while its upload ran may still have changed in place: a listing-state
// sync gives it the state the shop lists its item in (the upload leaves the record's upload state
// to its own end). The upload's copy holds the state from when the upload took the record; after
// an upload that did not go through, unless the upload itself changed the state, the one set
// meanwhile is the later news, and the copy takes it, with the upload state of a record in step
// following the list (StateForShopListing), as a sync run right after the upload would have left
// it. (An upload that went through sent its own state to the shop: the caller does not ask then.)
void TakeListingStateSetMeanwhile(tag_TbGoods& uploaded, const tag_TbGoods& before, const tag_TbGoods& current);
