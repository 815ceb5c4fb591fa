#pragma once
// What an add of a record's item sent, kept while its answer is unknown (the record carries
// kGoodsAddSent): the title, category, price and seller's code the shop's item shows when that
// add made it. The seller may change the record before its retry (in the editor, with a batch
// change), and the look for the item the add may have made must still know what it looks for,
// also after a restart or a kill. One small file per record, beside the goods files and not among
// them ("<data>/<owner>/AddSent/<local id>.csv", goods_file.h), so that the goods file keeps its
// format. It is written before the mark and the add go out, and goes with the mark: when the
// record takes its item's id, or with the record.
#include <optional>

#include "shared/service_records.h"
#include "shared/tstring.h"

// Writes the sent values (title, cid, price, outer_id) for the record of that owner and id, in
// one atomic write. False, with errno set, when the disk refused it or there is no such path.
bool WriteAddSentValues(tstring_view owner, tstring_view id, const CTOPItem& sent);
// The values; nothing when there is no such file or it does not read whole: the look then goes by
// the record alone.
std::optional<CTOPItem> ReadAddSentValues(tstring_view owner, tstring_view id);
// Deletes the file; nothing to do when there is none.
void RemoveAddSentValues(tstring_view owner, tstring_view id);
