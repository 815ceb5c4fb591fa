// The item reading operations. Each clears its outputs, sends its request through its call
// wrapper and reads the accepted answer; the codes the reader adds (another answer root, a missing
// item, a number too large for its field) are returned but not kept as the thread's last code.
// A missing request record is refused before anything is sent.
#include "pelmora/answer_handout.h"
#include "pelmora/answer_items.h"
#include "pelmora/service.h"
#include "pelmora/top_calls.h"

using namespace pelmora;

// After a successful read that produced an item, the queried num_iid is reported to unshownItems_
// as shown.
ResultCode CTBService::GetItem(const tag_ItemGetQuery* query, CTOPItem** item, AbortHandle abort) noexcept {
  if (item) *item = nullptr;
  if (!query) return rc::kFail;
  return Guarded([&] {
    const ResultCode code = CallAndRead([&](CXmlNodeRef& tree) { return CallItemGet(*this, *query, abort, tree); },
                                        ReadInto(&ReadItemGetAnswer, item));
    // Both conditions are needed: a null item output, or a read that handed nothing out, leaves
    // unshownItems_ untouched even when the code is kOk.
    if (code == rc::kOk && item && *item) unshownItems_.Shown(query->num_iid);
    return code;
  });
}

// total is not cleared beforehand, unlike the category reads; it is written only through
// ReadCountedInto, together with the item list.
ResultCode CTBService::GetItems(const tag_ItemsQuery* query, int32_t* total,
                                std::list<CTOPItemReference>** items, AbortHandle abort) noexcept {
  if (items) *items = nullptr;
  if (!query) return rc::kFail;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallItemsGet(*this, *query, abort, tree); },
                       ReadCountedInto(&ReadItemsGetAnswer, total, items));
  });
}

ResultCode CTBService::SearchItems(const tag_ItemsQuery* query, int32_t* total,
                                   std::list<CResultCategorySearchItems>** categories,
                                   std::list<CTOPItemReference>** items, AbortHandle abort) noexcept {
  if (categories) *categories = nullptr;
  if (items) *items = nullptr;
  if (!query) return rc::kFail;
  // The custom reader hands out all three outputs only when ReadItemsSearchAnswer returns kOk. A
  // failed read leaves categories and items null and total as the caller had it.
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallItemsSearch(*this, *query, abort, tree); },
                       [&](const AnswerNode* root) {
                         ItemSearchAnswer read;
                         const ResultCode code = ReadItemsSearchAnswer(root, read);
                         if (code == rc::kOk) {
                           HandOut(total, read.total);
                           HandOut(categories, std::move(read.categories));
                           HandOut(items, std::move(read.items));
                         }
                         return code;
                       });
  });
}

// There is no request record to refuse here, so the call is sent even when fields or numIids is
// null; TextArg converts them as they are.
ResultCode CTBService::GetItemsList(const char16_t* fields, const char16_t* numIids, std::list<CTOPItem>** items,
                                    AbortHandle abort) noexcept {
  if (items) *items = nullptr;
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) { return CallItemsListGet(*this, TextArg(fields), TextArg(numIids), abort, tree); },
        ReadInto(&ReadItemsListAnswer, items));
  });
}

// This follows GetItems, but with the download call and its reader; the list holds item
// references.
ResultCode CTBService::DownloadItems(const tag_ItemsDownloadQuery* query, int32_t* total,
                                     std::list<CTOPItemReference>** items, AbortHandle abort) noexcept {
  if (items) *items = nullptr;
  if (!query) return rc::kFail;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallItemsDownload(*this, *query, abort, tree); },
                       ReadCountedInto(&ReadItemsDownloadAnswer, total, items));
  });
}

// This follows the same counted pattern, but the list holds full items read from the on-sale
// answer.
ResultCode CTBService::GetItemsOnsale(const tag_ItemsOnsaleQuery* query, int32_t* total,
                                      std::list<CTOPItem>** items, AbortHandle abort) noexcept {
  if (items) *items = nullptr;
  if (!query) return rc::kFail;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallItemsOnsaleGet(*this, *query, abort, tree); },
                       ReadCountedInto(&ReadItemsOnsaleAnswer, total, items));
  });
}

// This is the same counted pattern for the inventory answer, again with full items in the list.
ResultCode CTBService::GetItemsInventory(const tag_ItemsInventoryQuery* query, int32_t* total,
                                         std::list<CTOPItem>** items, AbortHandle abort) noexcept {
  if (items) *items = nullptr;
  if (!query) return rc::kFail;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallItemsInventoryGet(*this, *query, abort, tree); },
                       ReadCountedInto(&ReadItemsInventoryAnswer, total, items));
  });
}
