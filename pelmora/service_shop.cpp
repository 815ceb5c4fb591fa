// Listing, shop window, time, areas, trades, logistics, postage and the picture space. Each
// operation clears its outputs, sends its request through its call wrapper and reads the accepted
// answer; the codes the reader adds (another answer root, a missing shop, trade or postage
// template, a number too large for its field) are returned but not kept as the thread's last
// code. A missing request record is refused before anything is sent.
#include "pelmora/answer_handout.h"
#include "pelmora/answer_pictures.h"
#include "pelmora/answer_places.h"
#include "pelmora/answer_postage.h"
#include "pelmora/answer_shop.h"
#include "pelmora/answer_time.h"
#include "pelmora/answer_trades.h"
#include "pelmora/service.h"
#include "pelmora/top_calls.h"

using namespace pelmora;

// The listing and shop-window answers carry nothing the caller needs beyond their root.

ResultCode CTBService::DelistItem(const char16_t* numIid, AbortHandle abort) noexcept {
  // The id goes through TextArg without a null check here, and there is no output, so the result
  // is only the wrapper's code or the reader's, which expects the item_update_delisting_response
  // root.
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) { return CallItemUpdateDelisting(*this, TextArg(numIid), abort, tree); },
        [](const AnswerNode* root) { return ReadPlainAnswer(root, u"item_update_delisting_response"); });
  });
}

// The quantity is sent as given; no range is enforced on this side, so any refusal comes back from
// the marketplace answer.
ResultCode CTBService::ListItem(const char16_t* numIid, int32_t quantity, AbortHandle abort) noexcept {
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) { return CallItemUpdateListing(*this, TextArg(numIid), quantity, abort, tree); },
        [](const AnswerNode* root) { return ReadPlainAnswer(root, u"item_update_listing_response"); });
  });
}

// Like the listing calls, adding to the shop window has no output; a wrong root in the answer is
// the reader's code, not a success.
ResultCode CTBService::RecommendItem(const char16_t* numIid, AbortHandle abort) noexcept {
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) { return CallItemRecommendAdd(*this, TextArg(numIid), abort, tree); },
        [](const AnswerNode* root) { return ReadPlainAnswer(root, u"item_recommend_add_response"); });
  });
}

// Removal from the shop window mirrors RecommendItem with the item_recommend_delete_response root.
ResultCode CTBService::UnrecommendItem(const char16_t* numIid, AbortHandle abort) noexcept {
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) { return CallItemRecommendDelete(*this, TextArg(numIid), abort, tree); },
        [](const AnswerNode* root) { return ReadPlainAnswer(root, u"item_recommend_delete_response"); });
  });
}

// Without a shop in the answer the count stays as the caller set it.
ResultCode CTBService::GetRemainShowcase(int32_t* count, AbortHandle abort) noexcept {
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallShopRemainshowcaseGet(*this, abort, tree); },
                       [&](const AnswerNode* root) {
                         // Unlike the pointer outputs elsewhere, the count is not cleared first;
                         // the reader writes into a local, and only an accepted answer reaches the
                         // caller's count.
                         int32_t remain = 0;
                         const ResultCode code = ReadRemainShowcaseAnswer(root, remain);
                         if (code == rc::kOk) HandOut(count, remain);
                         return code;
                       });
  });
}

// Keeps the marketplace clock's offset from this machine's; the seconds go out only to a caller
// that asked for them.
ResultCode CTBService::GetServerTime(int64_t* seconds, AbortHandle abort) noexcept {
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallTimeGet(*this, abort, tree); },
                       [&](const AnswerNode* root) {
                         ServerTime time;
                         const ResultCode code = ReadServerTimeAnswer(root, time);
                         // A failed read returns before anything is kept, so both the stored
                         // offset and the caller's seconds stay as they were.
                         if (code != rc::kOk) return code;
                         // The offset is stored before the null check on seconds, so a call with a
                         // null pointer still refreshes the clock offset.
                         SetClockOffset(time.offset);
                         if (seconds) *seconds = time.seconds;
                         return rc::kOk;
                       });
  });
}

ResultCode CTBService::GetAreas(std::list<TOPArea>** areas, AbortHandle abort) noexcept {
  // Clearing happens before Guarded, so even a failure inside the wrapper leaves the caller's list
  // pointer null.
  if (areas) *areas = nullptr;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallAreasGet(*this, abort, tree); },
                       ReadInto(&ReadAreasAnswer, areas));
  });
}

ResultCode CTBService::GetShippingAddresses(std::list<TOPShippingAddress>** addresses, AbortHandle abort) noexcept {
  // The addresses are handed out as one new list through ReadInto; a failed call leaves the
  // pointer null.
  if (addresses) *addresses = nullptr;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallShippingAddressesGet(*this, abort, tree); },
                       ReadInto(&ReadShippingAddressesAnswer, addresses));
  });
}

ResultCode CTBService::GetLogisticsOrders(const tag_LogisticsQuery* query, int32_t* total,
                                          std::list<Shipping>** orders, AbortHandle abort) noexcept {
  // The list is cleared before the query is checked, so a refused call still leaves it null; the
  // total is not cleared here, and only the counted reader may write it.
  if (orders) *orders = nullptr;
  if (!query) return rc::kFail;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallLogisticsOrdersGet(*this, *query, abort, tree); },
                       ReadCountedInto(&ReadLogisticsOrdersAnswer, total, orders));
  });
}

ResultCode CTBService::GetTradeFullInfo(const char16_t* tid, TOPTrades** trade, AbortHandle abort) noexcept {
  // The trade id is not checked for null here; it reaches the request through TextArg.
  if (trade) *trade = nullptr;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallTradeFullinfoGet(*this, TextArg(tid), abort, tree); },
                       ReadInto(&ReadTradeFullInfoAnswer, trade));
  });
}

ResultCode CTBService::GetTradesBought(const tag_TradesBoughtQuery* query, int32_t* total,
                                       std::list<TOPTrades>** trades, AbortHandle abort) noexcept {
  // As with the logistics orders, a missing query is refused after the list is cleared and before
  // anything is sent.
  if (trades) *trades = nullptr;
  if (!query) return rc::kFail;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallTradesBoughtGet(*this, *query, abort, tree); },
                       ReadCountedInto(&ReadTradesBoughtAnswer, total, trades));
  });
}

ResultCode CTBService::GetTradesSold(const tag_TradesSoldQuery* query, int32_t* total,
                                     std::list<TOPTrades>** trades, AbortHandle abort) noexcept {
  // The sold query follows the same order as the bought query: clear the list, refuse a missing
  // record, then send.
  if (trades) *trades = nullptr;
  if (!query) return rc::kFail;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallTradesSoldGet(*this, *query, abort, tree); },
                       ReadCountedInto(&ReadTradesSoldAnswer, total, trades));
  });
}

ResultCode CTBService::GetPostage(const char16_t* postageId, const char16_t* nick, TOPPostage** postage,
                                  AbortHandle abort) noexcept {
  // Neither the postage id nor the nick is checked here; both go through TextArg into the request.
  if (postage) *postage = nullptr;
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) { return CallPostageGet(*this, TextArg(postageId), TextArg(nick), abort, tree); },
        ReadInto(&ReadPostageAnswer, postage));
  });
}

ResultCode CTBService::GetPostages(std::list<TOPPostage>** postages, AbortHandle abort) noexcept {
  // All postage templates come back as one list; a missing template is one of the reader's codes.
  if (postages) *postages = nullptr;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallPostagesGet(*this, abort, tree); },
                       ReadInto(&ReadPostagesAnswer, postages));
  });
}

ResultCode CTBService::GetPictures(const tag_PictureQuery* query, int32_t* total,
                                   std::list<TaobaoPicture>** pictures, AbortHandle abort) noexcept {
  // The picture query's total and list come from one counted read, so a failed read hands out
  // neither.
  if (pictures) *pictures = nullptr;
  if (!query) return rc::kFail;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallPictureGet(*this, *query, abort, tree); },
                       ReadCountedInto(&ReadPicturesAnswer, total, pictures));
  });
}

ResultCode CTBService::GetPictureCategories(const char16_t* pictureCategoryId,
                                            std::list<TaobaoPictureCategory>** categories,
                                            AbortHandle abort) noexcept {
  // The category id may be null; it reaches the request through TextArg like the other text
  // arguments.
  if (categories) *categories = nullptr;
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) { return CallPictureCategoryGet(*this, TextArg(pictureCategoryId), abort, tree); },
        ReadInto(&ReadPictureCategoriesAnswer, categories));
  });
}
