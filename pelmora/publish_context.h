#pragma once
// Publishing an item the way a seller does in the browser: the publish page's category step, the
// publish form with its hidden fields, and the whole item posted back as one multipart form whose
// answer redirects to the new item. One context serves one publish and is dropped afterwards.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pelmora/param_map.h"
#include "shared/abort_handle.h"
#include "shared/result_codes.h"
#include "shared/service_records.h"
#include "shared/tstring.h"

class CTaobaoWebService;

// The marketplace's publish form is written for this boundary; it is sent as it is, which is
// why every part is checked against it before anything is posted.
inline constexpr char kPublishBoundary[] = "---------------------------7da1e4230ada";

// The thread's last error text when the publish post got no answer that names the new item: the
// item may have been created all the same, so nobody should post it again without looking.
inline constexpr char16_t kPublishOutcomeUnknown[] =
    u"发布结果未知，宝贝可能已经发布，请到店铺中查看";

class CPublishContext {
 public:
  // The web-page client is not owned and must outlive the context.
  explicit CPublishContext(CTaobaoWebService* client);

  // Copies the item, keeps the picture path, then opens and submits the publish form. 0 with
  // NewItemId() set; else the first failing step's code. A null item does nothing and gives 0.
  ResultCode PublishItem(const CTOPItem* item, tstring_view picturePath, AbortHandle abort);
  // The category page (its step's fields posted back unchanged) and then the publish form,
  // whose fields fill FormMap().
  ResultCode OpenPublishForm(AbortHandle abort);
  // Posts the multipart form and reads the new item id from where the answer redirected.
  // 0x80000000 without such a redirect (the thread's last error text is then
  // kPublishOutcomeUnknown) or when the body cannot be built safely (nothing is posted).
  ResultCode SubmitPublishForm(AbortHandle abort);

  const CTOPItem& Item() const { return item_; }
  const tstring& PicturePath() const { return picturePath_; }
  void SetPicturePath(tstring_view path) { picturePath_.assign(path); }
  const tstring& NewItemId() const { return newItemId_; }
  const pelmora::CParamMap& FormMap() const { return formMap_; }
  pelmora::CParamMap& FormMap() { return formMap_; }

  // Only a file inside one of these folders is sent as the main picture; any other path is
  // sent as an unreadable file would be: the part without bytes.
  const std::vector<tstring>& AllowedPictureFolders() const { return pictureFolders_; }
  void SetAllowedPictureFolders(std::vector<tstring> folders) { pictureFolders_ = std::move(folders); }

 private:
  friend void CopyTopItem(const CTOPItem& source, CPublishContext& context);

  CTaobaoWebService* const client_;
  CTOPItem item_;
  tstring picturePath_;
  tstring newItemId_;
  pelmora::CParamMap formMap_;
  std::vector<tstring> pictureFolders_;
};

// The multipart body of the publish post, in the system code page; nothing when a part would
// contain the boundary or a part's name or file name cannot stand in its header line.
std::optional<std::string> BuildPublishBody(const CPublishContext& context);

// Every field of the item (texts, numbers, flags, and the picture, property-picture, SKU and
// video lists) becomes the context's item.
void CopyTopItem(const CTOPItem& source, CPublishContext& context);

// The new item's id in a redirect address: the letters A-Z lowered, the decimal digits after
// "item_num_id=" (else after "itemnumid=") up to the next "&" or the end. Empty when neither
// is there or what follows is not a number.
tstring ItemIdFromRedirect(tstring_view address);
