/*
 * Lookups and picture-address helpers over ShopData, plus the Shop constructor that seeds it. The
 * finds are linear scans that return pointers into the vectors, so a pointer holds only until its
 * vector grows. StorePicture keeps bytes under a key built from a folder and a fresh id.
 * ItemPictureUrl and SpacePictureUrl put a key below one of two folders on pictureBaseUrl, and
 * PictureKeyOf strips either folder off again.
 */
#include "tools/marketsim/shop.h"

#include <algorithm>

namespace marketsim {

namespace {

constexpr std::string_view kSpaceFolder = "/imgextra/";
constexpr std::string_view kUploadFolder = "/bao/uploaded/";

}  // namespace

const std::string& TextFields::Get(std::string_view name) const {
  // A function-local static lets an absent field be returned by reference past the end of the
  // call.
  static const std::string kEmpty;
  for (const auto& [n, v] : fields_) {
    if (n == name) return v;
  }
  return kEmpty;
}

void TextFields::Set(std::string_view name, std::string value) {
  for (auto& [n, v] : fields_) {
    if (n == name) {
      v = std::move(value);
      return;
    }
  }
  fields_.emplace_back(std::string(name), std::move(value));
}

Item* ShopData::FindItem(uint64_t numIid) {
  const auto found = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.numIid == numIid; });
  return found == items.end() ? nullptr : &*found;
}

const Member* ShopData::FindMember(std::string_view nick) const {
  const auto found = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.nick == nick; });
  return found == members.end() ? nullptr : &*found;
}

const ItemCat* ShopData::FindItemCat(uint64_t cid) const {
  const auto found = std::find_if(itemCats.begin(), itemCats.end(), [&](const ItemCat& c) { return c.cid == cid; });
  return found == itemCats.end() ? nullptr : &*found;
}

int64_t ShopData::RemainShowcase() const {
  const auto shown =
      std::count_if(items.begin(), items.end(), [&](const Item& i) { return i.nick == shop.nick && i.hasShowcase; });
  return std::max<int64_t>(0, shop.showcaseTotal - shown);
}

std::string ShopData::PictureFolderOf(std::string_view nick) const {
  const Member* member = FindMember(nick);
  // An unknown nick falls back to user id 0, giving "i1/0".
  return "i1/" + std::to_string(member ? member->userId : 0);
}

std::string ShopData::StorePicture(std::string_view folder, std::string bytes) {
  std::string key(folder);
  key += "/T1";
  // Each call takes a new id, so keys do not collide: folder "i1/5" with id 7 gives
  // "i1/5/T17.jpg".
  key += std::to_string(NextId());
  key += ".jpg";
  pictureBytes[key] = std::move(bytes);
  return key;
}

std::string ShopData::ItemPictureUrl(std::string_view key) const {
  return pictureBaseUrl + std::string(kUploadFolder) + std::string(key);
}

std::string ShopData::SpacePictureUrl(std::string_view key) const {
  return pictureBaseUrl + std::string(kSpaceFolder) + std::string(key);
}

std::string ShopData::PictureKeyOf(std::string_view urlOrPath) const {
  // Example: pictureBaseUrl + "/bao/uploaded/i1/5/T17.jpg" gives "i1/5/T17.jpg". Any other address
  // containing "://" gives empty, and a bare path comes back as it stands.
  for (const std::string_view folder : {kSpaceFolder, kUploadFolder}) {
    const size_t at = urlOrPath.find(folder);
    if (at != std::string_view::npos) return std::string(urlOrPath.substr(at + folder.size()));
  }
  if (urlOrPath.find("://") != std::string_view::npos) return std::string();
  return std::string(urlOrPath);
}

Shop::Shop(std::string pictureBaseUrl, std::string itemBaseUrl) {
  data_.pictureBaseUrl = std::move(pictureBaseUrl);
  data_.itemBaseUrl = std::move(itemBaseUrl);
  SeedShop(data_);
  // The seller's fixed session is registered at once, so tests can act as the seller without
  // issuing a session.
  sessions_.Add(std::string(kSellerSessionKey), std::string(kSellerNick));
}

}  // namespace marketsim
