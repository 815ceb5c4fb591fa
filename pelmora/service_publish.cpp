// Publishing an item through the web form.
#include "pelmora/publish_context.h"
#include "pelmora/service.h"
#include "pelmora/top_item_check.h"

ResultCode CTBService::AddItemByWeb(const CTOPItem* item, const char16_t* mainPictureFile,
                                    tstring** numIid, AbortHandle abort) noexcept {
  if (item == nullptr || numIid == nullptr) return rc::kFail;
  *numIid = nullptr;
  return Guarded([&]() -> ResultCode {
    // An item the marketplace would refuse is never sent; the check leaves its message.
    if (!pelmora::CheckItemForPublish(*item)) return rc::kFail;
    CPublishContext context(this);
    context.SetAllowedPictureFolders(AllowedPictureFolders());
    const ResultCode result = context.PublishItem(
        item, mainPictureFile != nullptr ? tstring_view(mainPictureFile) : tstring_view(), abort);
    if (result == rc::kOk) {
      *numIid = new tstring(context.NewItemId());
      unshownItems_.Added(**numIid);
    }
    return result;
  });
}
