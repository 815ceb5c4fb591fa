// Item saving, SKU and picture operations. Each clears its outputs, sends its request through its
// call wrapper and reads the accepted answer; an answer accepted without the element that holds
// a returned text gives 0 with that output null. SaveItem runs the whole save (item_save.h)
// through these operations.
#include "pelmora/answer_handout.h"
#include "pelmora/item_save.h"
#include "pelmora/item_save_answers.h"
#include "pelmora/service.h"
#include "pelmora/top_calls.h"
#include "pelmora/top_picture_calls.h"

using namespace pelmora;

namespace {

// Hands out both texts of an accepted picture answer.
template <typename Read>
auto ReadPictureInto(Read read, tstring** pictureId, tstring** pictureUrl) {
  return [read, pictureId, pictureUrl](const AnswerNode* root) {
    ReturnedPicture answer;
    const ResultCode code = read(root, answer);
    if (code == rc::kOk) {
      HandOut(pictureId, std::move(answer.id));
      HandOut(pictureUrl, std::move(answer.url));
    }
    return code;
  };
}

// Hands out only the address of an accepted picture answer.
template <typename Read>
auto ReadPictureUrlInto(Read read, tstring** pictureUrl) {
  return ReadPictureInto(read, nullptr, pictureUrl);
}

// The item picture of that id takes the picture, at the given position. The interface's
// replacement sends position 0; the save sends the picture's own.
ResultCode ReplaceItemPictureAt(const CTOPService& service, tstring_view numIid, tstring_view pictureId,
                                int32_t position, int32_t isMajor, tstring_view picture, tstring** pictureUrl,
                                AbortHandle abort) {
  if (pictureUrl) *pictureUrl = nullptr;
  return CallAndRead(
      [&](CXmlNodeRef& tree) {
        return CallItemImgUpload(service, numIid, pictureId, position, isMajor, picture, abort, tree);
      },
      ReadPictureUrlInto(&ReadItemImageAnswer, pictureUrl));
}

auto PlainAnswer(tstring_view answerName) {
  return [answerName](const AnswerNode* root) { return ReadPlainAnswer(root, answerName); };
}

}  // namespace

ResultCode CTBService::AddItem(const CTOPItem* item, const char16_t* picture, tstring** numIid,
                               AbortHandle abort) noexcept {
  if (numIid) *numIid = nullptr;
  if (!item) return rc::kFail;
  return Guarded([&] {
    const ResultCode code =
        CallAndRead([&](CXmlNodeRef& tree) { return CallItemAdd(*this, TextArg(picture), *item, abort, tree); },
                    ReadInto(&ReadItemAddAnswer, numIid));
    if (code == rc::kOk && numIid && *numIid) unshownItems_.Added(**numIid);
    return code;
  });
}

ResultCode CTBService::UpdateItem(const CTOPItem* item, AbortHandle abort) noexcept {
  if (!item) return rc::kFail;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallItemUpdate(*this, *item, abort, tree); },
                       PlainAnswer(u"item_update_response"));
  });
}

// A new picture: the main picture exactly when it goes to position 0.
ResultCode CTBService::UploadItemImage(const char16_t* numIid, int32_t position, const char16_t* picture,
                                       tstring** pictureId, tstring** pictureUrl, AbortHandle abort) noexcept {
  if (pictureId) *pictureId = nullptr;
  if (pictureUrl) *pictureUrl = nullptr;
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) {
          return CallItemImgUpload(*this, TextArg(numIid), tstring_view(), position, position == 0 ? 1 : 0,
                                   TextArg(picture), abort, tree);
        },
        ReadPictureInto(&ReadItemImageAnswer, pictureId, pictureUrl));
  });
}

ResultCode CTBService::UploadPicture(const char16_t* title, const char16_t* filePath, tstring** picturePath,
                                     AbortHandle abort) noexcept {
  if (picturePath) *picturePath = nullptr;
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) { return CallPictureUpload(*this, TextArg(title), TextArg(filePath), abort, tree); },
        ReadInto(&ReadPictureUploadAnswer, picturePath));
  });
}

ResultCode CTBService::UploadItemImageUrl(const char16_t* numIid, const char16_t* pictureId, int32_t isMajor,
                                          const char16_t* picture, tstring** pictureUrl, AbortHandle abort) noexcept {
  if (pictureUrl) *pictureUrl = nullptr;
  return Guarded([&] {
    return ReplaceItemPictureAt(*this, TextArg(numIid), TextArg(pictureId), 0, isMajor, TextArg(picture), pictureUrl,
                                abort);
  });
}

ResultCode CTBService::DeleteItemImage(const char16_t* numIid, const char16_t* pictureId, AbortHandle abort) noexcept {
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) { return CallItemImgDelete(*this, TextArg(pictureId), TextArg(numIid), abort, tree); },
        PlainAnswer(u"item_img_delete_response"));
  });
}

ResultCode CTBService::DeleteItemPropImage(const char16_t* numIid, const char16_t* pictureId,
                                           AbortHandle abort) noexcept {
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) {
          return CallItemPropimgDelete(*this, TextArg(pictureId), TextArg(numIid), abort, tree);
        },
        PlainAnswer(u"item_propimg_delete_response"));
  });
}

ResultCode CTBService::UploadItemPropImage(const char16_t* numIid, const char16_t* properties, const char16_t* picture,
                                           tstring** pictureId, tstring** pictureUrl, AbortHandle abort) noexcept {
  if (pictureId) *pictureId = nullptr;
  if (pictureUrl) *pictureUrl = nullptr;
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) {
          return CallItemPropimgUpload(*this, TextArg(numIid), tstring_view(), TextArg(properties), TextArg(picture),
                                       abort, tree);
        },
        ReadPictureInto(&ReadPropImageAnswer, pictureId, pictureUrl));
  });
}

ResultCode CTBService::UploadItemPropImageUrl(const char16_t* numIid, const char16_t* properties,
                                              const char16_t* pictureId, const char16_t* picture, tstring** pictureUrl,
                                              AbortHandle abort) noexcept {
  if (pictureUrl) *pictureUrl = nullptr;
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) {
          return CallItemPropimgUpload(*this, TextArg(numIid), TextArg(pictureId), TextArg(properties),
                                       TextArg(picture), abort, tree);
        },
        ReadPictureUrlInto(&ReadPropImageAnswer, pictureUrl));
  });
}

// The answer's SKU is not handed out: nothing reads it, and the output stays null.
ResultCode CTBService::AddItemSku(const char16_t* numIid, const char16_t* properties, const char16_t* price,
                                  const char16_t* quantity, const char16_t* outerId, tstring** sku,
                                  AbortHandle abort) noexcept {
  if (sku) *sku = nullptr;
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) {
          return CallItemSkuAdd(*this, TextArg(numIid), TextArg(properties), TextArg(quantity), TextArg(price),
                                TextArg(outerId), abort, tree);
        },
        PlainAnswer(u"item_sku_add_response"));
  });
}

// Only the result code says whether the SKU is there; the output stays 0.
ResultCode CTBService::GetItemSku(const char16_t* numIid, const char16_t* skuId, int32_t* value,
                                  AbortHandle abort) noexcept {
  if (value) *value = 0;
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) { return CallItemSkuGet(*this, TextArg(skuId), TextArg(numIid), abort, tree); },
        PlainAnswer(u"item_sku_get_response"));
  });
}

ResultCode CTBService::UpdateItemSku(const char16_t* numIid, const char16_t* properties, const char16_t* price,
                                     const char16_t* quantity, const char16_t* outerId, AbortHandle abort) noexcept {
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) {
          return CallItemSkuUpdate(*this, TextArg(numIid), TextArg(properties), TextArg(quantity), TextArg(price),
                                   TextArg(outerId), abort, tree);
        },
        PlainAnswer(u"item_sku_update_response"));
  });
}

ResultCode CTBService::DeleteItemSku(const char16_t* numIid, const char16_t* properties, const char16_t* price,
                                     const char16_t* quantity, AbortHandle abort) noexcept {
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) {
          return CallItemSkuDelete(*this, TextArg(numIid), TextArg(properties), TextArg(quantity), TextArg(price),
                                   abort, tree);
        },
        PlainAnswer(u"item_sku_delete_response"));
  });
}

ResultCode CTBService::GetItemSkus(const char16_t* nick, const char16_t* numIids, std::list<CTOPItem::item_sku>** skus,
                                   AbortHandle abort) noexcept {
  if (skus) *skus = nullptr;
  return Guarded([&] {
    return CallAndRead(
        [&](CXmlNodeRef& tree) { return CallItemSkusGet(*this, TextArg(numIids), TextArg(nick), abort, tree); },
        ReadInto(&ReadItemSkusAnswer, skus));
  });
}

// Every step goes through this object's own operations, as any caller of the interface would
// make them; only a changed picture is replaced in place directly, at its own position.
ResultCode CTBService::SaveItem(const CTOPItem* item, CTOPItem** saved, AbortHandle abort) noexcept {
  if (!item) return rc::kFail;
  return Guarded([&] {
    const ReplaceItemPicture replace = [this](const tstring& numIid, const tstring& pictureId, int32_t position,
                                              int32_t isMajor, const tstring& picture, tstring** pictureUrl,
                                              AbortHandle stepAbort) {
      return ReplaceItemPictureAt(*this, numIid, pictureId, position, isMajor, picture, pictureUrl, stepAbort);
    };
    std::unique_ptr<CTOPItem> result;
    // An item this object added and no read has shown yet may only not be shown yet.
    const WhenNotFound whenNotFound = unshownItems_.IsUnshown(item->num_iid) ? WhenNotFound::kFail : WhenNotFound::kAdd;
    const ResultCode code =
        SaveItemSequence(static_cast<IPelmora2&>(*this), replace, *item, whenNotFound, result, abort);
    // A failed save hands out a record only when it added the item: the caller must learn the id.
    if (result) HandOut(saved, std::move(result));
    return code;
  });
}
