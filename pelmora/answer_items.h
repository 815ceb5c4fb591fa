#pragma once
// Readers of the item answers: one full item, lists of full items, the short item references of
// the list and search answers, and the ids with change times of the items download.
#include "pelmora/answer_reading.h"
#include "shared/service_records.h"

namespace pelmora {

// One "item" element into a fresh item. Shared by every answer that carries full items.
CTOPItem ReadItem(const AnswerNode& item);
// One child of "items" into a fresh reference.
CTOPItemReference ReadItemReference(const AnswerNode& element);

// "item_get_response": the first "item"; 0x81010102 when there is none.
ResultCode ReadItemGetAnswer(const AnswerNode* root, std::unique_ptr<CTOPItem>& item);

// "items_get_response": the count; when it is not 0 and "items" exists, every child of "items".
ResultCode ReadItemsGetAnswer(const AnswerNode* root, CountedList<CTOPItemReference>& out);

// The search answer: the count and, when it is not 0 and "item_search" exists, both lists below
// "item_search" (each possibly empty).
struct ItemSearchAnswer {
  int32_t total = 0;
  AnswerList<CResultCategorySearchItems> categories;
  AnswerList<CTOPItemReference> items;
};
ResultCode ReadItemsSearchAnswer(const AnswerNode* root, ItemSearchAnswer& out);

// "items_list_get_response": always a list, of the "item" children of "items".
ResultCode ReadItemsListAnswer(const AnswerNode* root, AnswerList<CTOPItem>& items);

// "items_download_response": the count; when it is not 0, a list (empty without "items") of the
// "item" children, each with only num_iid and its "modified" in delist_time.
ResultCode ReadItemsDownloadAnswer(const AnswerNode* root, CountedList<CTOPItemReference>& out);

// "items_onsale_get_response" and "items_inventory_get_response": the count; when it is not 0, a
// list (empty without "items") of the "item" children as full items.
ResultCode ReadItemsOnsaleAnswer(const AnswerNode* root, CountedList<CTOPItem>& out);
ResultCode ReadItemsInventoryAnswer(const AnswerNode* root, CountedList<CTOPItem>& out);

}  // namespace pelmora
