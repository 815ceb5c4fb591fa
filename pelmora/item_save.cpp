#include "pelmora/item_save.h"

#include <algorithm>
#include <list>
#include <optional>
#include <utility>
#include <vector>

#include "pelmora/last_error.h"
#include "pelmora/text_util.h"
#include "pelmora/top_item_check.h"
#include "shared/service_error_text.h"

namespace pelmora {
namespace {

using Picture = CTOPItem::item_img;
using PropPicture = CTOPItem::prop_img;
using Sku = CTOPItem::item_sku;

// What the marketplace's copy must show for the update path to compare against it.
constexpr char16_t kCopyFields[] = u"item_img,prop_img,sku,videos";

// A returned picture id as the records keep it: the digits up to the first other character.
// Nothing for a text without a leading digit or a number that does not fit.
std::optional<uint32_t> ReturnedId(const tstring& text) {
  if (text.empty() || text.front() < u'0' || text.front() > u'9') return std::nullopt;
  uint64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + static_cast<uint64_t>(c - u'0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

std::vector<tstring_view> SortedPairs(tstring_view text) {
  std::vector<tstring_view> pairs;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u';', start);
    if (end == tstring_view::npos) end = text.size();
    if (end > start) pairs.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

// A text an operation handed out, given back through the same interface.
class ReturnedText {
 public:
  explicit ReturnedText(IPelmora2& service) : service_(service) {}
  ~ReturnedText() {
    if (text_) service_.ReleaseObject(u"tstring", text_);
  }
  ReturnedText(const ReturnedText&) = delete;
  ReturnedText& operator=(const ReturnedText&) = delete;

  tstring** out() { return &text_; }
  bool empty() const { return !text_ || text_->empty(); }
  const tstring& operator*() const { return *text_; }

 private:
  IPelmora2& service_;
  tstring* text_ = nullptr;
};

class SaveRun {
 public:
  SaveRun(IPelmora2& service, const ReplaceItemPicture& replace, const CTOPItem& item, WhenNotFound whenNotFound,
          AbortHandle abort)
      : service_(service), replace_(replace), item_(item), whenNotFound_(whenNotFound), abort_(abort) {}

  ResultCode Run(std::unique_ptr<CTOPItem>& saved) {
    if (!CheckItemForPublish(item_)) return rc::kFail;
    if (item_.num_iid.empty()) return AddPath(saved);

    tag_ItemGetQuery query;
    query.fields = kCopyFields;
    query.num_iid = item_.num_iid;
    CTOPItem* read = nullptr;
    SetThreadLastErrorText(u"");
    const ResultCode code = service_.GetItem(&query, &read, abort_);
    CTOPItem copy;
    if (read) {
      copy = std::move(*read);
      service_.ReleaseObject(u"CTOPItem", read);
    }
    // Only the marketplace's own answer that it has no such item makes this a new item; a
    // failure to ask (the network, the session, an answer that cannot be read, an abort) or a
    // refusal for another reason (a parameter, a permission, the service busy, a limit reached)
    // says nothing about the item, and adding it again would list it twice.
    const bool notFound = code == rc::kServiceError && ErrorTextSaysNoSuchItem(ThreadLastErrorText());
    if (notFound && whenNotFound_ == WhenNotFound::kAdd) return AddPath(saved);
    if (code != rc::kOk) {
      SetThreadLastCode(code);
      return code;
    }
    return UpdatePath(copy, saved);
  }

 private:
  // ---- The two paths ----------------------------------------------------------------------------

  ResultCode AddPath(std::unique_ptr<CTOPItem>& saved) {
    ReturnedText newId(service_);
    // No picture here: the form post; the pictures follow one by one.
    if (!Step([&] { return service_.AddItem(&item_, nullptr, newId.out(), abort_); }) || !Needs(newId)) {
      return Finish(nullptr, saved);
    }
    auto result = std::make_unique<CTOPItem>();
    result->num_iid = *newId;
    for (const Picture& given : item_.item_imgs) {
      if (aborted_) break;
      Picture entry{given.id, tstring(), given.position};
      UploadPicture(result->num_iid, given, entry);
      result->item_imgs.push_back(std::move(entry));
    }
    for (const PropPicture& given : item_.prop_imgs) {
      if (aborted_) break;
      PropPicture entry{given.id, tstring(), given.properties, given.position};
      UploadPropPicture(result->num_iid, given, entry);
      result->prop_imgs.push_back(std::move(entry));
    }
    // Added: whatever failed after the add, the item is the caller's to name from now on.
    return Finish(std::move(result), saved, HandOut::kAlways);
  }

  ResultCode UpdatePath(CTOPItem& copy, std::unique_ptr<CTOPItem>& saved) {
    auto result = std::make_unique<CTOPItem>();
    result->num_iid = item_.num_iid;
    SaveSkus(copy.skus, *result);
    if (aborted_) return Finish(nullptr, saved);
    // A refused update leaves the pictures alone: they belong to the item as the update gives it.
    if (!Step([&] { return service_.UpdateItem(&item_, abort_); })) return Finish(nullptr, saved);
    SavePictures(copy.item_imgs, *result);
    if (aborted_) return Finish(nullptr, saved);
    SavePropPictures(copy.prop_imgs, *result);
    return Finish(std::move(result), saved);
  }

  // ---- The steps of the update path ---------------------------------------------------------------

  // A given SKU changes the marketplace's SKU of the same property pairs, or is added; the
  // marketplace's SKUs that no given SKU names are removed. A changed SKU is named by the
  // marketplace's own properties text, the one it knows the SKU by.
  void SaveSkus(std::list<Sku>& copySkus, CTOPItem& result) {
    const char16_t* numIid = item_.num_iid.c_str();
    for (const Sku& given : item_.skus) {
      if (aborted_) return;
      const auto found = std::find_if(copySkus.begin(), copySkus.end(), [&](const Sku& sku) {
        return SamePropertyPairs(sku.properties, given.properties);
      });
      if (found != copySkus.end()) {
        Step([&] {
          return service_.UpdateItemSku(numIid, found->properties.c_str(), given.price.c_str(), given.quantity.c_str(),
                                        given.outer_id.c_str(), abort_);
        });
        result.skus.push_back(given);
        copySkus.erase(found);
      } else {
        ReturnedText unused(service_);
        Step([&] {
          return service_.AddItemSku(numIid, given.properties.c_str(), given.price.c_str(), given.quantity.c_str(),
                                     given.outer_id.c_str(), unused.out(), abort_);
        });
        result.skus.push_back(Sku{tstring(), given.properties, given.quantity, given.price, given.outer_id});
      }
    }
    for (const Sku& left : copySkus) {
      if (aborted_) return;
      Step([&] { return service_.DeleteItemSku(numIid, left.properties.c_str(), nullptr, nullptr, abort_); });
    }
  }

  // Each given picture is unchanged (the marketplace has it with the same address), changed (it
  // has it under another address: replaced in place) or new (uploaded). The marketplace's
  // pictures that no given picture names are removed, but for one listed without an id, which
  // cannot be named. The result holds the given pictures, in the given order.
  void SavePictures(std::list<Picture>& copyPictures, CTOPItem& result) {
    std::vector<Picture> entries(item_.item_imgs.begin(), item_.item_imgs.end());
    std::vector<size_t> changed;
    std::vector<size_t> added;
    for (size_t i = 0; i < entries.size(); ++i) {
      const Picture& given = entries[i];
      // A picture without an id is new unless it is the main picture, which the marketplace also
      // lists without one.
      if (given.id == 0 && given.position != 0) {
        added.push_back(i);
        continue;
      }
      const auto found = std::find_if(copyPictures.begin(), copyPictures.end(),
                                      [&](const Picture& picture) { return picture.id == given.id; });
      if (found == copyPictures.end()) {
        added.push_back(i);
        continue;
      }
      if (found->url != given.url) changed.push_back(i);
      copyPictures.erase(found);
    }

    for (const Picture& left : copyPictures) {
      if (aborted_) return;
      if (left.id == 0) continue;
      Step([&] { return service_.DeleteItemImage(item_.num_iid.c_str(), DecimalText(left.id).c_str(), abort_); });
    }
    for (const size_t i : changed) {
      if (aborted_) return;
      Picture& entry = entries[i];
      const int32_t isMajor = entry.position == 0 && entry.id == 0 ? 1 : 0;
      ReturnedText url(service_);
      const bool replaced = Step([&] {
        return replace_(item_.num_iid, DecimalText(entry.id), static_cast<int32_t>(entry.position), isMajor, entry.url,
                        url.out(), abort_);
      });
      entry.url = replaced && Needs(url) ? *url : tstring();
    }
    for (const size_t i : added) {
      if (aborted_) return;
      const Picture given = entries[i];
      UploadPicture(item_.num_iid, given, entries[i]);
    }
    result.item_imgs.assign(entries.begin(), entries.end());
  }

  // Property pictures are matched by their property pairs: a matched one keeps the marketplace's
  // id and position and is replaced when its address differs; the others are uploaded; the
  // marketplace's that no given one names are removed afterwards.
  void SavePropPictures(std::list<PropPicture>& copyPictures, CTOPItem& result) {
    for (const PropPicture& given : item_.prop_imgs) {
      if (aborted_) return;
      const auto found = std::find_if(copyPictures.begin(), copyPictures.end(), [&](const PropPicture& picture) {
        return SamePropertyPairs(picture.properties, given.properties);
      });
      if (found == copyPictures.end()) {
        PropPicture entry = given;
        UploadPropPicture(item_.num_iid, given, entry);
        result.prop_imgs.push_back(std::move(entry));
        continue;
      }
      PropPicture entry = *found;
      if (found->url != given.url) {
        ReturnedText url(service_);
        const bool replaced = Step([&] {
          return service_.UploadItemPropImageUrl(item_.num_iid.c_str(), given.properties.c_str(),
                                                 DecimalText(found->id).c_str(), given.url.c_str(), url.out(), abort_);
        });
        entry.url = replaced && Needs(url) ? *url : tstring();
      }
      result.prop_imgs.push_back(std::move(entry));
      copyPictures.erase(found);
    }
    for (const PropPicture& left : copyPictures) {
      if (aborted_) return;
      Step([&] { return service_.DeleteItemPropImage(item_.num_iid.c_str(), DecimalText(left.id).c_str(), abort_); });
    }
  }

  // ---- Uploads both paths share -------------------------------------------------------------------

  // Uploads the given picture at its position. The entry takes the new id and address; when the
  // upload fails its address is empty and its id stays.
  void UploadPicture(const tstring& numIid, const Picture& given, Picture& entry) {
    ReturnedText id(service_);
    ReturnedText url(service_);
    const bool uploaded = Step([&] {
      return service_.UploadItemImage(numIid.c_str(), static_cast<int32_t>(given.position), given.url.c_str(), id.out(),
                                      url.out(), abort_);
    });
    TakeUpload(uploaded, id, url, entry.id, entry.url);
  }

  void UploadPropPicture(const tstring& numIid, const PropPicture& given, PropPicture& entry) {
    ReturnedText id(service_);
    ReturnedText url(service_);
    const bool uploaded = Step([&] {
      return service_.UploadItemPropImage(numIid.c_str(), given.properties.c_str(), given.url.c_str(), id.out(),
                                          url.out(), abort_);
    });
    TakeUpload(uploaded, id, url, entry.id, entry.url);
  }

  void TakeUpload(bool uploaded, const ReturnedText& id, const ReturnedText& url, uint32_t& entryId,
                  tstring& entryUrl) {
    entryUrl.clear();
    if (!uploaded || !Needs(id) || !Needs(url)) return;
    const std::optional<uint32_t> newId = ReturnedId(*id);
    if (!newId) {
      Fail(rc::kBadAnswer);
      return;
    }
    entryId = *newId;
    entryUrl = *url;
  }

  // ---- Outcome of the steps -----------------------------------------------------------------------

  // Runs one operation. The thread's error text is cleared first, so that what a failing step
  // leaves there is its own. A failure while the abort handle is set stops the save.
  template <typename Operation>
  bool Step(Operation&& operation) {
    SetThreadLastErrorText(u"");
    const ResultCode code = operation();
    if (code == rc::kOk) return true;
    Fail(code);
    if (IsAbortSet(abort_) && !aborted_) {
      aborted_ = true;
      abortCode_ = code;
      abortText_ = ThreadLastErrorText();
    }
    return false;
  }

  // A step accepted without the text the save goes on with has failed all the same.
  bool Needs(const ReturnedText& text) {
    if (!text.empty()) return true;
    Fail(rc::kServiceError);
    return false;
  }

  void Fail(ResultCode code) {
    if (firstCode_ != rc::kOk) return;
    firstCode_ = code;
    firstText_ = ThreadLastErrorText();
  }

  // Whether a failed save still hands out what it made.
  enum class HandOut { kOnSuccess, kAlways };
  ResultCode Finish(std::unique_ptr<CTOPItem> result, std::unique_ptr<CTOPItem>& saved,
                    HandOut handOut = HandOut::kOnSuccess) {
    const ResultCode code = aborted_ ? abortCode_ : firstCode_;
    if (code == rc::kOk || handOut == HandOut::kAlways) saved = std::move(result);
    if (code != rc::kOk) {
      SetThreadLastCode(code);
      SetThreadLastErrorText(aborted_ ? abortText_ : firstText_);
    }
    return code;
  }

  IPelmora2& service_;
  const ReplaceItemPicture& replace_;
  const CTOPItem& item_;
  const WhenNotFound whenNotFound_;
  const AbortHandle abort_;

  ResultCode firstCode_ = rc::kOk;
  tstring firstText_;
  bool aborted_ = false;
  ResultCode abortCode_ = rc::kOk;
  tstring abortText_;
};

}  // namespace

ResultCode SaveItemSequence(IPelmora2& service, const ReplaceItemPicture& replace, const CTOPItem& item,
                            WhenNotFound whenNotFound, std::unique_ptr<CTOPItem>& saved, AbortHandle abort) {
  return SaveRun(service, replace, item, whenNotFound, abort).Run(saved);
}

bool SamePropertyPairs(tstring_view a, tstring_view b) { return SortedPairs(a) == SortedPairs(b); }

}  // namespace pelmora
