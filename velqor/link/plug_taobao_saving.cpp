// The service link's saving: one goods record saved with its lists, created first through the
// web publish path when the settings ask for it, and pictures uploaded into the picture space.
#include "velqor/foundation/my_string.h"
#include "velqor/foundation/preferences.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/link/plug_taobao.h"
#include "shared/result_codes.h"

namespace {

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

int32_t CPlugTaobao::SaveItem(AbortHandle stop, tag_TbGoods& goods, CMyString& message, bool isNew) {
  IPelmora2* service = Service();
  if (!service) return rc::kFail;
  CTOPItem request;
  GoodsToTopItem(goods, request, true);
  if (isNew) request.num_iid.clear();
  ServiceReturned<CTOPItem> saved(*service, u"CTOPItem");
  const int32_t result = service->SaveItem(&request, saved.out(), stop);
  return ApplySaveOutcome(goods, result, saved.get(), isNew, IsAbortSet(stop), FailureText(*this, result, stop),
                          message);
}

int32_t CPlugTaobao::UploadGoods(tag_TbGoods& goods, AbortHandle stop) {
  CMyString message;
  int32_t result = 0;
  IPelmora2* service = Service();
  if (!service) {
    result = rc::kFail;
  } else if (goods.s_flags & kGoodsOnMarketplace) {
    // A record on the marketplace only ever changes its item there. The save adds an item the
    // marketplace answers it does not know, which for this record would list it a second time
    // (its id lost, or the item deleted on the marketplace): such a save is refused instead.
    tag_ItemGetQuery query;
    query.fields = u"num_iid";
    query.num_iid = goods.num_iid;
    ServiceReturned<CTOPItem> item(*service, u"CTOPItem");
    const int32_t found = FetchItem(*service, query, stop, item);
    if (found == rc::kServiceError && !IsAbortSet(stop)) {
      message.Format(u"更新商品失败，淘宝网上没有编号为%s的宝贝，不会再次发布：%s", goods.num_iid,
                     FailureText(*this, found, stop));
      result = found;
    } else if (found != 0) {
      message.Format(u"更新商品失败 %08X %s", static_cast<uint32_t>(found), FailureText(*this, found, stop));
      result = found;
    }
  } else if (!(goods.s_flags & kGoodsOnMarketplace) && GetPreferences().TbAdvanceUpload) {
    if (const tag_TbGoods* shape = NewItemTemplate()) {
      CTOPItem request;
      BuildAddRequest(*shape, request, goods);
      request.num_iid.clear();
      ServiceReturned<tstring> newId(*service, u"tstring");
      const int32_t created = service->AddItemByWeb(&request, nullptr, newId.out(), stop);
      result = ApplyWebCreation(goods, created, newId.get(), IsAbortSet(stop), FailureText(*this, created, stop),
                                message);
    } else {
      // No template, no request: there is no service error to tell.
      result = ApplyWebCreation(goods, rc::kFail, nullptr, IsAbortSet(stop), u"", message);
    }
  }

  goods.failed_reason.clear();
  if (result == 0) result = SaveItem(stop, goods, message, !(goods.s_flags & kGoodsOnMarketplace));
  if (result == 0) {
    DropUnsyncedEntries(goods);
  } else if (message.length() != 0) {
    goods.failed_reason = tstring(message.view());
  }
  StampGoods(goods);
  return Noted(result);
}
