#pragma once
// What an add of a record's item sent, kept while the record carries the mark of that add
// (new_item_way.h): the title, category, price and seller's code the shop's item shows when that
// add made it, and the marketplace's time when the add was about to leave. The seller may change
// the record before its retry (in the editor, with a batch change), and the look for the item the
// add may have made must still know what it looks for and since when, also after a restart or a
// kill. One small file per record, beside the goods files and not among them
// ("<data>/<owner>/AddSent/<local id>.csv", goods_file.h), so that the goods file keeps its format.
// It is written before the mark and the add go out, and stays until the mark goes or the record's
// files are under its item's id.
#include <cstdint>
#include <optional>

#include "shared/service_records.h"
#include "shared/tstring.h"

struct AddSentValues {
  CTOPItem sent;        // title, cid, price and outer_id
  int64_t markTime = 0;  // the marketplace's clock, seconds since 1970; 0: not known
};

// Writes the values for the record of that owner and id, in one atomic write. False, with errno
// set, when the disk refused it or there is no such path.
bool WriteAddSentValues(tstring_view owner, tstring_view id, const AddSentValues& values);
// The values; nothing when there is no such file or it does not read whole.
std::optional<AddSentValues> ReadAddSentValues(tstring_view owner, tstring_view id);
// Deletes the file; nothing to do when there is none.
void RemoveAddSentValues(tstring_view owner, tstring_view id);
