#pragma once
// The goods record and the service's item record: the record as the service saves it, the
// request that creates a new item through the web publish path from the new-item template, and
// what a save or a creation hands back written into the record.
//
// The item record carries 32-bit picture and video ids while the goods record keeps 64-bit ones:
// sending takes the low 32 bits, copying back sets the high half to 0.
#include <cstdint>
#include <optional>

#include "shared/service_records.h"
#include "shared/tstring.h"
#include "velqor/store/goods_record.h"

class CMyString;
class IUploadProgress;

// Ids as the service's records carry them: decimal text. ParseDecimalId gives nothing for a text
// that is not 1 to 19 decimal digits or does not fit.
tstring DecimalText(int64_t id);
std::optional<int64_t> ParseDecimalId(tstring_view text);

// The address a picture is sent with: its marketplace address, or, without one, its file in the
// store's picture folder "<data folder>/__pictures/<local id>.jpg". Nothing for a picture with
// neither (or a local id that is no plain file name): such a picture is not sent.
std::optional<tstring> PictureSource(tstring_view url, tstring_view localId);

// Fills `item` from the record. `props` gets the SKUs' property pairs merged in; with
// `withLists` the SKUs, videos, item pictures and property pictures go along (pictures without a
// source are left out). The description is read from its file first when needed.
void GoodsToTopItem(tag_TbGoods& goods, CTOPItem& item, bool withLists);

// Fills `item` for creating the record's item through the web publish path: the template's
// values, and the record's own text for every text field that the template marks "*".
void BuildAddRequest(const tag_TbGoods& newItemTemplate, CTOPItem& item, tag_TbGoods& goods);

// Copies the ids of a save back into the record: the id, position and address of each picture,
// property picture, SKU id and video the marketplace answered for. The answer's entries pair with
// the entries that were sent, in order. A new item's id is the record's before this
// (TakeNewItemId).
void ApplySaveResult(tag_TbGoods& goods, const CTOPItem& result);

// After a successful upload: removes the item pictures on the marketplace without a local
// picture, the property pictures on the marketplace without a picture of the picture index, and
// the SKUs on the marketplace with a quantity of 0. Entries not on the marketplace stay.
void DropUnsyncedEntries(tag_TbGoods& goods);

// A new item's id taken by the record through the upload's progress (upload_progress.h; null: by
// the record alone). False for an id that is not a decimal number, or one the record cannot take.
bool TakeNewItemId(tag_TbGoods& goods, tstring_view numIid, IUploadProgress* progress);

// What the web publish path's answer does to a record that is not on the marketplace yet. With
// a new id the record takes it (TakeNewItemId) and is on the marketplace: 0. Otherwise the reason
// is appended to `message` and a nonzero result returned, so that the record is not saved (and so
// created a second time): the service's own failure (`stopped`: it was cancelled; otherwise in
// words, ServiceFailureReason with `errorText`, the service's last error text), or 0x80000000 when
// it gave no id, an empty one, or one the record could not take.
int32_t ApplyWebCreation(tag_TbGoods& goods, int32_t result, const tstring* newId, bool stopped,
                         tstring_view errorText, CMyString& message, IUploadProgress* progress = nullptr);

// What a save's answer does to the record: the ids written back (ApplySaveResult) and 0, or the
// failure's message and a nonzero result: the service's own (`stopped`: it was cancelled, the
// message appended to; otherwise the message replaced, with the failure in words:
// ServiceFailureReason with `errorText`), or 0x80000000 when
// the service reported success without the saved record. A save of a new item that answered with
// the item's id hands it to the record (TakeNewItemId) also when a step after the add failed: the
// item is on the marketplace, and the failure is one of a change of it. So does a save of an
// existing item that answered with another id: the marketplace had lost the item and added it.
int32_t ApplySaveOutcome(tag_TbGoods& goods, int32_t result, const CTOPItem* saved, bool isNew, bool stopped,
                         tstring_view errorText, CMyString& message, IUploadProgress* progress = nullptr);
