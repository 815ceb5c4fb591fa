/*
 * Turns item answers into records through field tables: kItemRules maps an item's elements to
 * CTOPItem members, entity-decoding three texts and handing location and the picture, SKU and
 * video lists to helper readers. ReadItem and ReadItemReference apply a table to one element and
 * serve every list reader here. The counted readers take the count through AnswerCount and look
 * for a list only when it is not 0; each builds its result in a local and moves it into the output
 * at the end of its callback, which then returns rc::kOk.
 */
#include "pelmora/answer_items.h"

namespace pelmora {
namespace {

// Each entry of a picture, SKU or video list takes every field afresh from the first element of
// that name below it, so nothing carries over from the entry before.
void ReadItemImages(CTOPItem& item, const AnswerNode& images) {
  AppendEveryChild(item.item_imgs, &images, [](const AnswerNode& child) {
    // id and position go through AnswerNumber and url through AnswerText; the braces fill
    // item_img's members in declaration order, so the order here must follow the struct's.
    return CTOPItem::item_img{AnswerNumber(FirstBelow(child, u"id")), AnswerText(FirstBelow(child, u"url")),
                              AnswerNumber(FirstBelow(child, u"position"))};
  });
}

void ReadPropImages(CTOPItem& item, const AnswerNode& images) {
  AppendEveryChild(item.prop_imgs, &images, [](const AnswerNode& child) {
    // properties comes between url and position, as in prop_img's members.
    return CTOPItem::prop_img{AnswerNumber(FirstBelow(child, u"id")), AnswerText(FirstBelow(child, u"url")),
                              AnswerText(FirstBelow(child, u"properties")),
                              AnswerNumber(FirstBelow(child, u"position"))};
  });
}

void ReadSkus(CTOPItem& item, const AnswerNode& skus) {
  AppendEveryChild(item.skus, &skus, [](const AnswerNode& child) {
    // Every SKU field, sku_id, quantity and price included, stays text.
    return CTOPItem::item_sku{AnswerText(FirstBelow(child, u"sku_id")), AnswerText(FirstBelow(child, u"properties")),
                              AnswerText(FirstBelow(child, u"quantity")), AnswerText(FirstBelow(child, u"price")),
                              AnswerText(FirstBelow(child, u"outer_id"))};
  });
}

void ReadVideos(CTOPItem& item, const AnswerNode& videos) {
  AppendEveryChild(item.videos, &videos, [](const AnswerNode& child) {
    // id and video_id are numbers; url is text.
    return CTOPItem::video{AnswerNumber(FirstBelow(child, u"id")), AnswerNumber(FirstBelow(child, u"video_id")),
                           AnswerText(FirstBelow(child, u"url"))};
  });
}

using ItemRule = FieldRule<CTOPItem>;
using ItemDecoded = DecodedTextField<CTOPItem>;

// In the order of the item's fields; only title, desc and property_alias are entity-decoded.
const ItemRule kItemRules[] = {
    {u"detail_url", &CTOPItem::detail_url},
    {u"num_iid", &CTOPItem::num_iid},
    {u"title", ItemDecoded{&CTOPItem::title}},
    {u"nick", &CTOPItem::nick},
    {u"type", &CTOPItem::type},
    {u"cid", &CTOPItem::cid},
    {u"seller_cids", &CTOPItem::seller_cids},
    {u"props", &CTOPItem::props},
    {u"input_pids", &CTOPItem::input_pids},
    {u"input_str", &CTOPItem::input_str},
    {u"desc", ItemDecoded{&CTOPItem::desc}},
    {u"pic_url", &CTOPItem::pic_url},
    {u"num", &CTOPItem::num},
    {u"valid_thru", &CTOPItem::valid_thru},
    {u"list_time", &CTOPItem::list_time},
    {u"delist_time", &CTOPItem::delist_time},
    {u"stuff_status", &CTOPItem::stuff_status},
    {u"location", &ReadStateAndCity<CTOPItem>},
    {u"price", &CTOPItem::price},
    {u"post_fee", &CTOPItem::post_fee},
    {u"express_fee", &CTOPItem::express_fee},
    {u"ems_fee", &CTOPItem::ems_fee},
    {u"has_discount", &CTOPItem::has_discount},
    {u"freight_payer", &CTOPItem::freight_payer},
    {u"has_invoice", &CTOPItem::has_invoice},
    {u"has_warranty", &CTOPItem::has_warranty},
    {u"has_showcase", &CTOPItem::has_showcase},
    {u"modified", &CTOPItem::modified},
    {u"increment", &CTOPItem::increment},
    {u"auto_repost", &CTOPItem::auto_repost},
    {u"approve_status", &CTOPItem::approve_status},
    {u"postage_id", &CTOPItem::postage_id},
    {u"product_id", &CTOPItem::product_id},
    {u"auction_point", &CTOPItem::auction_point},
    {u"property_alias", ItemDecoded{&CTOPItem::property_alias}},
    {u"item_imgs", &ReadItemImages},
    {u"prop_imgs", &ReadPropImages},
    {u"skus", &ReadSkus},
    {u"outer_id", &CTOPItem::outer_id},
    {u"is_virtual", &CTOPItem::is_virtual},
    {u"is_taobao", &CTOPItem::is_taobao},
    {u"is_ex", &CTOPItem::is_ex},
    {u"videos", &ReadVideos},
    {u"is_3D", &CTOPItem::is_3D},
    {u"score", &CTOPItem::score},
    {u"volume", &CTOPItem::volume},
    {u"one_station", &CTOPItem::one_station},
    {u"created", &CTOPItem::created},
};

// A reference decodes its title like a full item and reads location through the same
// ReadStateAndCity, instantiated for CTOPItemReference.
const FieldRule<CTOPItemReference> kReferenceRules[] = {
    {u"title", DecodedTextField<CTOPItemReference>{&CTOPItemReference::title}},
    {u"nick", &CTOPItemReference::nick},
    {u"pic_url", &CTOPItemReference::pic_url},
    {u"cid", &CTOPItemReference::cid},
    {u"price", &CTOPItemReference::price},
    {u"type", &CTOPItemReference::type},
    {u"delist_time", &CTOPItemReference::delist_time},
    {u"post_fee", &CTOPItemReference::post_fee},
    {u"score", &CTOPItemReference::score},
    {u"volume", &CTOPItemReference::volume},
    {u"location", &ReadStateAndCity<CTOPItemReference>},
    {u"num_iid", &CTOPItemReference::num_iid},
};

// The items download names only the item and the time it last changed, which the caller keeps in
// the reference's delist time.
const FieldRule<CTOPItemReference> kDownloadRules[] = {
    {u"num_iid", &CTOPItemReference::num_iid},
    {u"modified", &CTOPItemReference::delist_time},
};

// One child of item_categories: category_id and count, both numbers.
CResultCategorySearchItems ReadSearchCategory(const AnswerNode& element) {
  return CResultCategorySearchItems{AnswerNumber(FirstBelow(element, u"category_id")),
                                    AnswerNumber(FirstBelow(element, u"count"))};
}

// The counted answers of full items: no list while the count is 0, else the "item" children of
// "items", an empty list when "items" is missing.
ResultCode ReadCountedItems(const AnswerNode* root, tstring_view answerName, CountedList<CTOPItem>& out) {
  // Unlike ReadItemsGetAnswer, the list is created as soon as the count is not 0, before items is
  // looked up; AppendNamedChildren receives whatever FirstInAnswer returns.
  return ReadAnswer(root, answerName, [&](const AnswerNode& answer) {
    CountedList<CTOPItem> read;
    read.total = AnswerCount(answer);
    // Example: a count of 0 leaves read.list null, so the caller gets no list even when item
    // elements are present.
    if (read.total != 0) {
      read.list = std::make_unique<std::list<CTOPItem>>();
      AppendNamedChildren(*read.list, FirstInAnswer(answer, u"items"), u"item", ReadItem);
    }
    // The count and list reach out together, replacing whatever it held.
    out = std::move(read);
    return rc::kOk;
  });
}

}  // namespace

// Fills a fresh CTOPItem from kItemRules; the answer readers below pass this function rather than
// RecordReader(kItemRules), so every path reads an item the same way.
CTOPItem ReadItem(const AnswerNode& item) { return ReadRecord(item, kItemRules); }

CTOPItemReference ReadItemReference(const AnswerNode& element) { return ReadRecord(element, kReferenceRules); }

ResultCode ReadItemGetAnswer(const AnswerNode* root, std::unique_ptr<CTOPItem>& item) {
  return ReadRecordAnswer(root, u"item_get_response", u"item", ReadItem, item);
}

ResultCode ReadItemsGetAnswer(const AnswerNode* root, CountedList<CTOPItemReference>& out) {
  return ReadAnswer(root, u"items_get_response", [&](const AnswerNode& answer) {
    CountedList<CTOPItemReference> read;
    read.total = AnswerCount(answer);
    // Example: a count of 5 with no items element gives total 5 and a null list; a count of 0
    // skips the lookup and gives a null list too.
    const AnswerNode* items = read.total != 0 ? FirstInAnswer(answer, u"items") : nullptr;
    if (items) {
      read.list = std::make_unique<std::list<CTOPItemReference>>();
      AppendEveryChild(*read.list, items, ReadItemReference);
    }
    out = std::move(read);
    return rc::kOk;
  });
}

ResultCode ReadItemsSearchAnswer(const AnswerNode* root, ItemSearchAnswer& out) {
  return ReadAnswer(root, u"items_search_response", [&](const AnswerNode& answer) {
    ItemSearchAnswer read;
    read.total = AnswerCount(answer);
    const AnswerNode* search = read.total != 0 ? FirstInAnswer(answer, u"item_search") : nullptr;
    // Both lists are created once item_search is found, before their containers are looked up;
    // filling them is left to AppendEveryChild with whatever FirstBelow returns, and a count of 0
    // leaves both unset.
    if (search) {
      read.categories = std::make_unique<std::list<CResultCategorySearchItems>>();
      AppendEveryChild(*read.categories, FirstBelow(*search, u"item_categories"), ReadSearchCategory);
      read.items = std::make_unique<std::list<CTOPItemReference>>();
      AppendEveryChild(*read.items, FirstBelow(*search, u"items"), ReadItemReference);
    }
    out = std::move(read);
    return rc::kOk;
  });
}

// No count is read; ReadItem turns each item child of items into a full item.
ResultCode ReadItemsListAnswer(const AnswerNode* root, AnswerList<CTOPItem>& items) {
  return ReadNamedChildrenAnswer(root, u"items_list_get_response", u"items", u"item", ReadItem, items);
}

// Same shape as ReadCountedItems, but each item child goes through kDownloadRules, so a reference
// holds only num_iid and the modified time in delist_time.
ResultCode ReadItemsDownloadAnswer(const AnswerNode* root, CountedList<CTOPItemReference>& out) {
  return ReadAnswer(root, u"items_download_response", [&](const AnswerNode& answer) {
    CountedList<CTOPItemReference> read;
    read.total = AnswerCount(answer);
    if (read.total != 0) {
      read.list = std::make_unique<std::list<CTOPItemReference>>();
      AppendNamedChildren(*read.list, FirstInAnswer(answer, u"items"), u"item", RecordReader(kDownloadRules));
    }
    out = std::move(read);
    return rc::kOk;
  });
}

// The on-sale and inventory answers differ only in the answer name handed to ReadCountedItems.
ResultCode ReadItemsOnsaleAnswer(const AnswerNode* root, CountedList<CTOPItem>& out) {
  return ReadCountedItems(root, u"items_onsale_get_response", out);
}

ResultCode ReadItemsInventoryAnswer(const AnswerNode* root, CountedList<CTOPItem>& out) {
  return ReadCountedItems(root, u"items_inventory_get_response", out);
}

}  // namespace pelmora
