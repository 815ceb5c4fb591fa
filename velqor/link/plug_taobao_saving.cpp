// The service link's saving: one goods record saved with its lists, created first through the
// web publish path when the settings ask for it, and pictures uploaded into the picture space.
#include "velqor/foundation/my_string.h"
#include "velqor/foundation/preferences.h"
#include "velqor/link/added_item.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/service_failure.h"
#include "velqor/link/upload_progress.h"
#include "shared/item_publish_check.h"
#include "shared/result_codes.h"
#include "shared/service_error_text.h"
#include "velqor/store/new_item_way.h"

namespace {

constexpr char16_t kNoNewItemTemplate[] = u"没有新建宝贝的模板（res/tbnew_tmp.csv）";

// The look for an unanswered add's item could not be made; what the seller can do about it with
// the program's own commands when that stays so (the application may not list the shop's items).
constexpr char16_t kLookFailed[] =
    u"查找上次发布而未收到回复的宝贝失败，暂不重新发布：%s。"
    u"可先下载线上在售宝贝和线上库存宝贝：上次发布的宝贝若已在店内，下载会把它归到本宝贝；"
    u"确认店内没有它时，可把本宝贝复制粘贴为新本地仓库宝贝，删除本宝贝后上传复制的宝贝";
constexpr char16_t kSeveralCandidates[] =
    u"店内有%d件宝贝都可能是本宝贝上次发布而未收到回复时发布的（宝贝编号%s），无法确定是哪一件，"
    u"暂不重新发布，也不改动其中任何一件：请到淘宝网上查看，删除重复发布的宝贝后再上传";

// The service's last error text for a failure that was not a cancellation; empty otherwise.
tstring FailureText(CPlugTaobao& link, int32_t result, AbortHandle stop) {
  if (result == 0 || IsAbortSet(stop)) return tstring();
  return link.GetLastErrorText().value_or(tstring());
}

// Whether an add that failed with `result` and the error text `errorText` certainly made nothing:
// it never left (no connection stood, or the request could not be opened), or the marketplace
// refused it, with the session or for a reason of its own sub-code that is no fault of its
// platform. An answer without a reason (an add accepted without
// its item, a platform fault, a lost answer) says nothing about what was made.
bool AddWasNotMade(int32_t result, tstring_view errorText) {
  if (result == rc::kConnectFailed || result == rc::kOpenRequestFailed || result == rc::kSessionInvalid) return true;
  const tstring_view subCode = ErrorSubCode(errorText);
  return result == rc::kServiceError && !subCode.empty() && !IsPlatformFaultSubCode(subCode);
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

CTOPItem CPlugTaobao::SaveRequest(tag_TbGoods& goods, bool isNew, bool* picturesLeft) {
  CTOPItem request;
  GoodsToTopItem(goods, request, true);
  if (isNew) request.num_iid.clear();
  if (picturesLeft) {
    *picturesLeft = !request.item_imgs.empty() || !request.prop_imgs.empty();
    request.item_imgs.clear();
    request.prop_imgs.clear();
  }
  return request;
}

int32_t CPlugTaobao::SaveItem(AbortHandle stop, tag_TbGoods& goods, const CTOPItem& request, CMyString& message,
                              bool isNew, IUploadProgress& progress) {
  IPelmora2* service = Service();
  if (!service) return rc::kFail;
  ServiceReturned<CTOPItem> saved(*service, u"CTOPItem");
  const int32_t result = service->SaveItem(&request, saved.out(), stop);
  const tstring failure = FailureText(*this, result, stop);
  // The add was refused, or never left: the marketplace made nothing, and no look is owed.
  if (isNew && AddWasNotMade(result, failure)) progress.AddNotMade(goods);
  return ApplySaveOutcome(goods, result, saved.get(), isNew, IsAbortSet(stop), failure, message, &progress);
}

int32_t CPlugTaobao::AddNewItem(AbortHandle stop, tag_TbGoods& goods, CMyString& message, IUploadProgress& progress) {
  bool pictures = false;
  const CTOPItem request = SaveRequest(goods, true, &pictures);
  // An item the plug-in refuses before sending anything leaves no mark of an add: it fails as the
  // plug-in's own check fails it.
  if (const char16_t* refusal = PublishCheckRefusal(request))
    return ApplySaveOutcome(goods, rc::kFail, nullptr, true, false, refusal, message, &progress);
  tstring notMarked;
  if (!progress.BeforeAdd(goods, AddedItemValues(goods), notMarked)) {
    message.Format(u"新建商品失败，%s", notMarked);
    return rc::kFail;
  }
  // The pictures go up only once the item's id is the record's, and on disk: a save that fails or
  // stops among them then leaves a record that names the item, never one that adds it again. The
  // add itself carries the SKUs; the item it made is then saved in full, as an existing one.
  const int32_t added = SaveItem(stop, goods, request, message, true, progress);
  if (added != 0 || !pictures) return added;
  if (!progress.GoOn()) {
    message.Append(u"宝贝已从本地删除，图片没有上传");
    return rc::kFail;
  }
  // The plug-in never adds in this save an item it has just added: the marketplace may not show
  // it yet. Unlike the add, the save ends once the record is deleted.
  return SaveItem(progress.RequestStop(stop), goods, SaveRequest(goods, false, nullptr), message, false, progress);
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
  if (const char16_t* refusal = PublishCheckRefusal(request))
    return ApplyWebCreation(goods, rc::kFail, nullptr, false, refusal, message, &progress);
  tstring notMarked;
  if (!progress.BeforeAdd(goods, request, notMarked)) {
    message.Format(u"新建商品失败，%s", notMarked);
    return rc::kFail;
  }
  ServiceReturned<tstring> newId(service, u"tstring");
  // The form's answers carry no reason of the marketplace's, and the form goes in several
  // requests: a failed one never says that nothing was made, and the mark stays.
  const int32_t created = service.AddItemByWeb(&request, nullptr, newId.out(), stop);
  return ApplyWebCreation(goods, created, newId.get(), IsAbortSet(stop), FailureText(*this, created, stop), message,
                          &progress);
}

int32_t CPlugTaobao::TakeItemOfLostAdd(AbortHandle stop, tag_TbGoods& goods, CMyString& message,
                                       IUploadProgress& progress) {
  // The record took the item's id on disk, and its files could not follow: it is that item's.
  if (const int64_t moved = progress.MovedItem(goods)) {
    if (TakeNewItemId(goods, DecimalText(moved), &progress)) return 0;
    message.Append(u"新建商品成功，系统内部错误2");
    return rc::kFail;
  }
  if (!(goods.s_flags & kGoodsAddSent)) return 0;
  // An add of it went out and got no answer: the item it may have made is looked for first.
  std::vector<int64_t> candidates;
  const int32_t result = FindAddedItem(stop, LostAddOf(goods, NewItemTemplate()), progress, candidates);
  if (result != 0) {
    message.Format(kLookFailed, ServiceFailureReason(result, FailureText(*this, result, stop)));
    return result;
  }
  if (candidates.size() > 1) {
    message.Format(kSeveralCandidates, static_cast<int>(candidates.size()), CandidateIdsText(candidates));
    return rc::kFail;
  }
  if (!candidates.empty() && !TakeNewItemId(goods, DecimalText(candidates.front()), &progress)) {
    message.Append(u"新建商品成功，系统内部错误2");
    return rc::kFail;
  }
  return 0;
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
  } else {
    result = TakeItemOfLostAdd(requestStop, goods, message, progress);
  }
  if (result == 0 && service && !(goods.s_flags & kGoodsOnMarketplace) && GetPreferences().TbAdvanceUpload)
    result = CreateThroughWeb(*service, stop, goods, message, progress);

  goods.failed_reason.clear();
  if (result == 0) {
    result = (goods.s_flags & kGoodsOnMarketplace)
                 ? SaveItem(requestStop, goods, SaveRequest(goods, false, nullptr), message, false, progress)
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
