#pragma once
// What an upload learned, carried into a record that took the uploaded record's place while the
// upload ran. The upload works on a copy of the record as it took it (`before`) and ends with that
// copy as the marketplace answered (`after`); meanwhile the seller may have saved an edit of the
// record, or a download stored the item, in its place (`current`). The replacement keeps what it
// holds and gains what only the upload knows, so that its next upload changes the same item and
// neither adds it again nor doubles its pictures or SKUs:
//   - the marketplace id when the item was created (current still names the local id the
//     upload started from), with the on-marketplace flag; a record new until then becomes a
//     change of that item (state 1, 2, 3 give 6, 7, 8); where its files are on disk;
//   - the ids, addresses and positions the answer gave the pictures, property pictures, SKUs and
//     videos the replacement left as they were, and the end of those the upload dropped;
//   - the list and delist times, and the postage template and shop directories the upload
//     cleaned, where the replacement left them as they were.
// Its own upload state stays otherwise: its content is newer than what was uploaded.
#include "velqor/store/goods_record.h"

void MergeUploadInto(tag_TbGoods& current, const tag_TbGoods& before, const tag_TbGoods& after);
