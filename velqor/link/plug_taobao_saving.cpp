// The service link's saving: one goods record saved with its lists, created first through the
// web publish path when the settings ask for it, and pictures uploaded into the picture space.
#include "velqor/foundation/my_string.h"
#include "velqor/foundation/preferences.h"
#include "velqor/link/added_item.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/service_failure.h"
#include "velqor/link/upload_progress.h"
#include "shared/result_codes.h"
#include "shared/service_error_text.h"

namespace {

constexpr char16_t kNoNewItemTemplate[] = u"没有新建宝贝的模板（res/tbnew_tmp.csv）";

// The service's last error text for a failure that was not a cancellation; empty otherwise.
tstring FailureText(CPlugTaobao& link, int32_t result, AbortHandle stop) {
  if (result == 0 || IsAbortSet(stop)) return tstring();
  return link.GetLastErrorText().value_or(tstring());
}

}  // namespace

int32_t CPlugTaobao::UploadPicture(tstring_view path, CMyString& text) {
  IPelmora2* service = Service();
  if (!service) return rc::kFail;
  const tstring file(path);
  ServiceReturned<tstring> address(*service, u"tstring");
  const int32_t result = service->UploadPicture(u"title", file.c_str(), address.out(), nullptr);
  if (result != 0) return result;
  // An answer without the picture's address is no upload the caller could use.
  if (!address) return rc::kFail;
  text.Format(u"%s", *address);
  return 0;
}

int32_t CPlugTaobao::SaveItem(AbortHandle stop, tag_TbGoods& goods, CMyString& message, bool isNew,
                              bool* picturesLeft, IUploadProgress& progress) {
  IPelmora2* service = Service();
  if (!service) return rc::kFail;
  CTOPItem request;
  GoodsToTopItem(goods, request, true);
  if (isNew) request.num_iid.clear();
  if (picturesLeft) {
    *picturesLeft = !request.item_imgs.empty() || !request.prop_imgs.empty();
    request.item_imgs.clear();
    request.prop_imgs.clear();
  }
  ServiceReturned<CTOPItem> saved(*service, u"CTOPItem");
  const int32_t result = service->SaveItem(&request, saved.out(), stop);
  return ApplySaveOutcome(goods, result, saved.get(), isNew, IsAbortSet(stop), FailureText(*this, result, stop),
                          message, &progress);
}

int32_t CPlugTaobao::AddNewItem(AbortHandle stop, tag_TbGoods& goods, CMyString& message, IUploadProgress& progress) {
  tstring refusal;
  if (!progress.BeforeAdd(goods, AddedItemValues(goods), refusal)) {
    message.Format(u"新建商品失败，%s", refusal);
    return rc::kFail;
  }
  // The pictures go up only once the item's id is the record's, and on disk: a save that fails or
  // stops among them then leaves a record that names the item, never one that adds it again. The
  // add itself carries the SKUs; the item it made is then saved in full, as an existing one.
  bool pictures = false;
  const int32_t added = SaveItem(stop, goods, message, true, &pictures, progress);
  if (added != 0 || !pictures) return added;
  if (!progress.GoOn()) {
    message.Append(u"宝贝已从本地删除，图片没有上传");
    return rc::kFail;
  }
  // The plug-in never adds in this save an item it has just added: the marketplace may not show
  // it yet. Unlike the add, the save ends once the record is deleted.
  return SaveItem(progress.RequestStop(stop), goods, message, false, nullptr, progress);
}

int32_t CPlugTaobao::CreateThroughWeb(IPelmora2& service, AbortHandle stop, tag_TbGoods& goods, CMyString& message,
                                      IUploadProgress& progress) {
  const tag_TbGoods* shape = NewItemTemplate();
  // No template, no request: there is no service error to tell.
  if (!shape)
    return ApplyWebCreation(goods, rc::kFail, nullptr, IsAbortSet(stop), kNoNewItemTemplate, message, &progress);
  CTOPItem request;
  BuildAddRequest(*shape, request, goods);
  request.num_iid.clear();
  tstring refusal;
  if (!progress.BeforeAdd(goods, request, refusal)) {
    message.Format(u"新建商品失败，%s", refusal);
    return rc::kFail;
  }
  ServiceReturned<tstring> newId(service, u"tstring");
  const int32_t created = service.AddItemByWeb(&request, nullptr, newId.out(), stop);
  return ApplyWebCreation(goods, created, newId.get(), IsAbortSet(stop), FailureText(*this, created, stop), message,
                          &progress);
}

int32_t CPlugTaobao::UploadGoods(tag_TbGoods& goods, AbortHandle stop, IUploadProgress* given) {
  CRecordOnlyProgress recordOnly;
  IUploadProgress& progress = given ? *given : static_cast<IUploadProgress&>(recordOnly);
  CMyString message;
  int32_t result = 0;
  // Every request but an add ends once the record is deleted.
  const AbortHandle requestStop = progress.RequestStop(stop);
  IPelmora2* service = Service();
  if (!service) {
    result = rc::kFail;
  } else if (goods.s_flags & kGoodsOnMarketplace) {
    // A record on the marketplace only ever changes its item there. The save adds an item the
    // marketplace answers it does not know, which for this record would list it a second time
    // (its id lost, or the item deleted on the marketplace): such a save is refused instead. Any
    // other refusal of the read says nothing about the item: the upload fails with it.
    tag_ItemGetQuery query;
    query.fields = u"num_iid";
    query.num_iid = goods.num_iid;
    ServiceReturned<CTOPItem> item(*service, u"CTOPItem");
    const int32_t found = FetchItem(*service, query, requestStop, item);
    const tstring failure = FailureText(*this, found, requestStop);
    if (found == rc::kServiceError && ErrorTextSaysNoSuchItem(failure)) {
      message.Format(u"更新商品失败，淘宝网上没有编号为%s的宝贝，不会再次发布：%s", goods.num_iid, failure);
      result = found;
    } else if (found != 0) {
      message.Format(u"更新商品失败，%s",
                     IsAbortSet(requestStop) ? tstring(u"用户取消操作") : ServiceFailureReason(found, failure));
      result = found;
    }
  } else if (goods.s_flags & kGoodsAddSent) {
    // An add of it went out and got no answer: the item it may have made is looked for first.
    tstring numIid;
    result = FindAddedItem(requestStop, goods, progress, numIid);
    if (result != 0) {
      message.Format(u"查找上次发布的宝贝失败，暂不重新发布：%s",
                     ServiceFailureReason(result, FailureText(*this, result, requestStop)));
    } else if (!numIid.empty() && !TakeNewItemId(goods, numIid, &progress)) {
      message.Append(u"新建商品成功，系统内部错误2");
      result = rc::kFail;
    }
  }
  if (result == 0 && service && !(goods.s_flags & kGoodsOnMarketplace) && GetPreferences().TbAdvanceUpload)
    result = CreateThroughWeb(*service, stop, goods, message, progress);

  goods.failed_reason.clear();
  if (result == 0) {
    result = (goods.s_flags & kGoodsOnMarketplace) ? SaveItem(requestStop, goods, message, false, nullptr, progress)
                                                   : AddNewItem(stop, goods, message, progress);
  }
  if (result == 0) {
    DropUnsyncedEntries(goods);
  } else if (message.length() != 0) {
    goods.failed_reason = tstring(message.view());
  }
  StampGoods(goods);
  return Noted(result);
}
