#pragma once
// The simulated marketplace's state: one seeded seller with a shop, the catalogue, members,
// trades, postage templates and a picture space, all in memory. The gateway reads and changes
// it; tests look at it through With().
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/marketsim/shop_records.h"
#include "tools/marketsim/shop_sessions.h"

namespace marketsim {

struct ShopData {
  std::string pictureBaseUrl;  // scheme://host[:port] of the picture servers
  std::string itemBaseUrl;     // scheme://host[:port] of the item pages

  ShopInfo shop;
  std::vector<Member> members;
  std::vector<Item> items;
  std::vector<ItemCat> itemCats;
  std::map<uint64_t, std::vector<ItemProp>> propsByCid;  // leaf category → its properties
  std::vector<Product> products;
  std::vector<ShopCat> shopCats;
  std::vector<SellerCat> sellerCats;
  std::vector<Postage> postages;
  std::vector<ShippingAddress> addresses;
  std::vector<Area> areas;
  std::vector<Trade> trades;
  std::vector<TextFields> shippings;  // logistics orders
  std::vector<PictureCategory> pictureCategories;
  std::vector<Picture> pictures;
  std::map<std::string, std::string, std::less<>> pictureBytes;  // picture key → JPEG bytes
  uint64_t nextId = 0;

  // A new id, used for items, SKUs, pictures and picture records alike.
  uint64_t NextId() { return nextId++; }

  Item* FindItem(uint64_t numIid);
  const Member* FindMember(std::string_view nick) const;
  const ItemCat* FindItemCat(uint64_t cid) const;
  // The shop-window places left for the seller's items.
  int64_t RemainShowcase() const;

  // The folder below which a member's uploaded pictures are kept.
  std::string PictureFolderOf(std::string_view nick) const;
  // Keeps the bytes under a new key below the given folder and returns the key.
  std::string StorePicture(std::string_view folder, std::string bytes);
  // Addresses of a kept picture: as item pictures carry them, and as the picture space does.
  std::string ItemPictureUrl(std::string_view key) const;
  std::string SpacePictureUrl(std::string_view key) const;
  // The key of an address on the picture servers, or of a picture-space path; empty when it is
  // neither.
  std::string PictureKeyOf(std::string_view urlOrPath) const;
};

class Shop {
 public:
  // The seller's session key that tests use without a log-in.
  static constexpr std::string_view kSellerNick = "测试卖家";
  static constexpr std::string_view kSellerSessionKey = "6100seller0simulator0session0key";

  // The seeded shop; picture addresses start with pictureBaseUrl, item pages with itemBaseUrl.
  Shop(std::string pictureBaseUrl, std::string itemBaseUrl);
  Shop(const Shop&) = delete;
  Shop& operator=(const Shop&) = delete;

  // Runs f with the shop's data under its lock and returns what f returns.
  template <class F>
  decltype(auto) With(F&& f) {
    std::lock_guard<std::mutex> guard(mutex_);
    return std::forward<F>(f)(data_);
  }
  template <class F>
  decltype(auto) With(F&& f) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return std::forward<F>(f)(static_cast<const ShopData&>(data_));
  }

  SessionStore& sessions() { return sessions_; }
  // A new session key for the nick (the session container hands these out).
  std::string IssueSession(std::string_view nick) { return sessions_.Issue(nick); }
  void ExpireSession(std::string_view key) { sessions_.Expire(key); }

 private:
  mutable std::mutex mutex_;
  ShopData data_;
  SessionStore sessions_;
};

// Fills the data with the seeded shop. Deterministic: the same data every time.
void SeedShop(ShopData& data);

// The small JPEG that stands for every seeded picture.
const std::string& PlaceholderJpeg();

}  // namespace marketsim
