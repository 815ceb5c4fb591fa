// Item saving, SKU and picture operations.
#include "pelmora/service.h"
#include "pelmora/service_scaffold.h"

ResultCode CTBService::AddItem(const CTOPItem*, const char16_t*, tstring** numIid,
                               AbortHandle) noexcept {
  return NotAvailable(numIid);
}

ResultCode CTBService::UpdateItem(const CTOPItem*, AbortHandle) noexcept { return NotAvailable(); }

ResultCode CTBService::UploadItemImage(const char16_t*, int32_t, const char16_t*,
                                       tstring** pictureId, tstring** pictureUrl,
                                       AbortHandle) noexcept {
  return NotAvailable(pictureId, pictureUrl);
}

ResultCode CTBService::UploadPicture(const char16_t*, const char16_t*, tstring** picturePath,
                                     AbortHandle) noexcept {
  return NotAvailable(picturePath);
}

ResultCode CTBService::UploadItemImageUrl(const char16_t*, const char16_t*, int32_t,
                                          const char16_t*, tstring** pictureUrl,
                                          AbortHandle) noexcept {
  return NotAvailable(pictureUrl);
}

ResultCode CTBService::DeleteItemImage(const char16_t*, const char16_t*, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::DeleteItemPropImage(const char16_t*, const char16_t*, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::UploadItemPropImage(const char16_t*, const char16_t*, const char16_t*,
                                           tstring** pictureId, tstring** pictureUrl,
                                           AbortHandle) noexcept {
  return NotAvailable(pictureId, pictureUrl);
}

ResultCode CTBService::UploadItemPropImageUrl(const char16_t*, const char16_t*, const char16_t*,
                                              const char16_t*, tstring** pictureUrl,
                                              AbortHandle) noexcept {
  return NotAvailable(pictureUrl);
}

ResultCode CTBService::AddItemSku(const char16_t*, const char16_t*, const char16_t*,
                                  const char16_t*, const char16_t*, tstring** sku,
                                  AbortHandle) noexcept {
  return NotAvailable(sku);
}

ResultCode CTBService::GetItemSku(const char16_t*, const char16_t*, int32_t* value,
                                  AbortHandle) noexcept {
  return NotAvailable(value);
}

ResultCode CTBService::UpdateItemSku(const char16_t*, const char16_t*, const char16_t*,
                                     const char16_t*, const char16_t*, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::DeleteItemSku(const char16_t*, const char16_t*, const char16_t*,
                                     const char16_t*, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::GetItemSkus(const char16_t*, const char16_t*,
                                   std::list<CTOPItem::item_sku>** skus, AbortHandle) noexcept {
  return NotAvailable(skus);
}

ResultCode CTBService::SaveItem(const CTOPItem*, CTOPItem**, AbortHandle) noexcept {
  return NotAvailable();
}
