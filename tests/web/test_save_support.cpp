/*
 * Builds the fixture the item-saving tests share. SetUp starts the marketplace simulator and wraps
 * it in a gateway with a fixed clock and new ids from kFirstNewId. It points the service at that
 * gateway as the seeded seller and makes a temporary folder the only one it may upload pictures
 * from. Tests seed the shop with PutItem, build a given item with GivenItem and run Save. They
 * then compare short renderings of the gateway's call log, the shop's item and the returned
 * record. Pictures are addressed under save/<name>.jpg so NameOf can reduce any address back to
 * its short name, and IdOf shows handed-out ids as new.
 */
#include "test_save_support.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "platform/codepage.h"

namespace savetest {

namespace {

// Calls drops this many characters from the front of every logged method, so the SKU update method
// renders as "sku.update".
constexpr std::string_view kItemPrefix = "taobao.item.";
// Url files every picture under this folder; NameOf finds "/save/" in an address and keeps what
// follows, minus ".jpg".
constexpr std::string_view kNameFolder = "save/";

// The parameters that tell one step of a save from another, by kind of method.
std::vector<std::string_view> ShownParameters(std::string_view method) {
  // The match is on a substring, so SKU adds, updates and deletes all show properties, quantity
  // and price.
  if (method.find("sku") != std::string_view::npos) return {"properties", "quantity", "price"};
  // Also a substring match, so picture joins, picture deletes and property picture calls all take
  // this list; Calls skips whichever of these the call left empty.
  if (method.find("img") != std::string_view::npos) return {"id", "position", "is_major", "properties", "pic_path"};
  // Any other method, such as get or update, renders as its bare name.
  return {};
}

}  // namespace

void SaveTest::SetUp() {
  // The zone is set and applied before the simulator starts, so local times taken from the fixed
  // clock below fall in the shop's zone.
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  // A failed ASSERT ends SetUp here, but TearDown still runs; that is why TearDown checks gateway
  // and pictureFolder before using them.
  ASSERT_TRUE(sim.Start());
  marketsim::GatewayOptions options;
  options.clock = [] { return int64_t{1330144230}; };  // 2012-02-25 12:30:30 in the shop's zone
  gateway = std::make_unique<marketsim::Gateway>(sim, options);
  // New ids start at kFirstNewId, above seeded ids such as kItemId, so IdOf can tell ids handed
  // out during a test from seeded ones.
  gateway->shop().With([](marketsim::ShopData& data) { data.nextId = kFirstNewId; });
  settings.gateway = T("http://" + sim.HostAndPort());
  settings.appKey = T(gateway->options().appKey);
  settings.appSecret = T(gateway->options().appSecret);
  settings.pictureDomain = u".taobao.localhost";
  service.SetSettings(&settings);
  service.SetSessionKey(T(marketsim::Shop::kSellerSessionKey));
  service.SetNick(T(marketsim::Shop::kSellerNick));

  // mkdtemp replaces the trailing XXXXXX of the template in place, so folder holds the real name
  // once the call succeeds; it returns null on failure.
  std::string folder = (std::filesystem::temp_directory_path() / "velqor_save_XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  pictureFolder = folder;
  // Only this folder is allowed, and LocalPicture writes its files inside it.
  service.SetAllowedPictureFolders({T(pictureFolder.string())});
}

void SaveTest::TearDown() {
  // Removes any hook a test set on the item calls before the simulator stops; gateway is null when
  // SetUp stopped before creating it.
  if (gateway) gateway->itemCalls().SetHook({});
  sim.Stop();
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of TearDown; the path is
  // empty when SetUp stopped before mkdtemp succeeded.
  if (!pictureFolder.empty()) std::filesystem::remove_all(pictureFolder, ignored);
}

std::string SaveTest::Url(std::string_view name) {
  // For name "a" the key is "save/a.jpg". The same name always gives the same key, and emplace
  // leaves bytes already stored under it untouched, so calling twice changes nothing.
  const std::string key = std::string(kNameFolder) + std::string(name) + ".jpg";
  // The placeholder bytes are stored under the key first, so the address returned always has a
  // picture behind it.
  return gateway->shop().With([&](marketsim::ShopData& data) {
    data.pictureBytes.emplace(key, marketsim::PlaceholderJpeg());
    return data.ItemPictureUrl(key);
  });
}

tstring SaveTest::LocalPicture(std::string_view fileName) {
  const std::filesystem::path path = pictureFolder / std::string(fileName);
  // The temporary stream writes the placeholder bytes and is closed at the end of this statement,
  // before the path is returned.
  std::ofstream(path, std::ios::binary) << marketsim::PlaceholderJpeg();
  return T(path.string());
}

void SaveTest::PutItem(const MarketItem& market) {
  std::vector<std::string> urls;
  // The addresses are gathered here, before the shop().With below, because Url enters shop().With
  // itself.
  for (const PictureSpec& picture : market.pictures) urls.push_back(Url(picture.name));
  std::vector<std::string> propUrls;
  for (const PropSpec& prop : market.props) propUrls.push_back(Url(prop.name));
  gateway->shop().With([&](marketsim::ShopData& data) {
    marketsim::Item item;
    item.numIid = kItemId;
    item.nick = std::string(marketsim::Shop::kSellerNick);
    item.title = "旧款雪纺连衣裙";
    item.cid = 50010850;
    item.num = 10;
    item.price = "99.00";
    item.desc = "旧的宝贝描述，至少十个字。";
    item.state = "浙江";
    item.city = "杭州";
    // Seeded SKUs get ids 301, 302 and so on in the given order; the cases' given sku ids refer to
    // these.
    uint64_t skuId = 301;
    for (const SkuSpec& spec : market.skus) {
      marketsim::Sku sku;
      sku.skuId = skuId++;
      sku.properties = spec.properties;
      // SkuSpec holds quantity as text; stoll throws on text that is not a number.
      sku.quantity = std::stoll(spec.quantity);
      sku.price = spec.price;
      item.skus.push_back(sku);
    }
    for (size_t i = 0; i < market.pictures.size(); ++i) {
      const PictureSpec& picture = market.pictures[i];
      item.images.push_back(marketsim::ItemImage{picture.id, urls[i], picture.position, "2012-02-01 10:00:00"});
      // The picture at position 0 also becomes the item's main picture address.
      if (picture.position == 0) item.picUrl = urls[i];
    }
    for (size_t i = 0; i < market.props.size(); ++i) {
      const PropSpec& prop = market.props[i];
      // Each property picture takes its index as position, so they are numbered 0, 1, 2 in the
      // order given.
      item.propImages.push_back(
          marketsim::PropImage{prop.id, propUrls[i], prop.properties, static_cast<int64_t>(i), "2012-02-01 10:00:00"});
    }
    data.items.push_back(item);
  });
}

CTOPItem SaveTest::GivenItem(const std::string& numIid, const std::vector<SkuSpec>& skus,
                             const std::vector<PictureSpec>& pictures, const std::vector<PropSpec>& props) {
  CTOPItem item;
  item.num_iid = T(numIid);
  // Title, price, count and description differ from what PutItem seeds, so an update that went
  // through shows in the shop.
  item.title = u"新款雪纺连衣裙 夏季";
  item.desc = u"<p>新的宝贝描述，雪纺面料，清凉透气。</p>";
  item.type = u"fixed";
  item.cid = 50010850;
  item.num = 12;
  item.price = u"128.00";
  item.stuff_status = u"new";
  item.location_state = u"浙江";
  item.location_city = u"杭州";
  item.approve_status = u"onsale";
  item.freight_payer = u"seller";
  for (const SkuSpec& sku : skus) {
    // Each SKU keeps its text exactly as given, including an empty sku id.
    item.skus.push_back(CTOPItem::item_sku{T(sku.skuId), T(sku.properties), T(sku.quantity), T(sku.price), u""});
  }
  for (const PictureSpec& picture : pictures) {
    // An empty name gives an empty address instead of a picture, and that renders as "-".
    item.item_imgs.push_back(
        CTOPItem::item_img{picture.id, picture.name.empty() ? tstring() : T(Url(picture.name)), picture.position});
  }
  // Numbered 0, 1, 2 in order, the same as the positions PutItem gives from its index.
  uint32_t position = 0;
  for (const PropSpec& prop : props) {
    item.prop_imgs.push_back(CTOPItem::prop_img{prop.id, T(Url(prop.name)), T(prop.properties), position++});
  }
  return item;
}

std::vector<std::string> SaveTest::Calls() const {
  std::vector<std::string> rendered;
  for (const marketsim::ItemCall& call : gateway->itemCalls().All()) {
    std::string text = call.method.substr(kItemPrefix.size());
    for (const std::string_view name : ShownParameters(call.method)) {
      const std::string value = call.Param(name);
      // Parameters the call did not carry are left out, so a join for a new picture shows no id.
      if (value.empty()) continue;
      // pic_path gets a leading slash so NameOf can find "/save/". A value save/x.jpg renders as
      // pic_path=x; any other value renders as file.
      text += " " + std::string(name) + "=" + (name == "pic_path" ? NameOf("/" + value) : value);
    }
    // Marks a call that carried picture bytes rather than an address.
    if (call.withPicture) text += " +file";
    rendered.push_back(text);
  }
  return rendered;
}

void SaveTest::ClearCalls() { gateway->itemCalls().Clear(); }

std::vector<std::string> SaveTest::ShopSkus(uint64_t numIid) {
  return gateway->shop().With([&](marketsim::ShopData& data) {
    std::vector<std::string> rendered;
    // An unknown item renders as no lines rather than failing; ShopTitle likewise gives an empty
    // title.
    if (const marketsim::Item* item = data.FindItem(numIid)) {
      for (const marketsim::Sku& sku : item->skus)
        rendered.push_back(sku.properties + " " + std::to_string(sku.quantity) + " " + sku.price);
    }
    return rendered;
  });
}

std::vector<std::string> SaveTest::ShopPictures(uint64_t numIid) {
  return gateway->shop().With([&](marketsim::ShopData& data) {
    std::vector<std::string> rendered;
    if (const marketsim::Item* item = data.FindItem(numIid)) {
      for (const marketsim::ItemImage& image : item->images)
        rendered.push_back(IdOf(image.id) + " " + NameOf(image.url) + " @" + std::to_string(image.position));
    }
    return rendered;
  });
}

std::vector<std::string> SaveTest::ShopProps(uint64_t numIid) {
  return gateway->shop().With([&](marketsim::ShopData& data) {
    std::vector<std::string> rendered;
    if (const marketsim::Item* item = data.FindItem(numIid)) {
      for (const marketsim::PropImage& image : item->propImages)
        rendered.push_back(IdOf(image.id) + " " + NameOf(image.url) + " " + image.properties);
    }
    return rendered;
  });
}

std::string SaveTest::ShopTitle(uint64_t numIid) {
  return gateway->shop().With([&](marketsim::ShopData& data) {
    const marketsim::Item* item = data.FindItem(numIid);
    return item ? item->title : std::string();
  });
}

size_t SaveTest::ShopItemCount() {
  return gateway->shop().With([](marketsim::ShopData& data) { return data.items.size(); });
}

std::vector<std::string> SaveTest::RecordSkus(const CTOPItem& item) {
  std::vector<std::string> rendered;
  for (const CTOPItem::item_sku& sku : item.skus) {
    // The id is bracketed so that an empty one still shows, as "[]".
    rendered.push_back("[" + U8(sku.sku_id) + "] " + U8(sku.properties) + " " + U8(sku.quantity) + " " + U8(sku.price));
  }
  return rendered;
}

std::vector<std::string> SaveTest::RecordPictures(const CTOPItem& item) const {
  std::vector<std::string> rendered;
  for (const CTOPItem::item_img& image : item.item_imgs)
    rendered.push_back(IdOf(image.id) + " " + NameOf(U8(image.url)) + " @" + std::to_string(image.position));
  return rendered;
}

std::vector<std::string> SaveTest::RecordProps(const CTOPItem& item) const {
  std::vector<std::string> rendered;
  for (const CTOPItem::prop_img& image : item.prop_imgs)
    rendered.push_back(IdOf(image.id) + " " + NameOf(U8(image.url)) + " " + U8(image.properties));
  return rendered;
}

SaveTest::Saved SaveTest::Save(const CTOPItem& item, AbortHandle abort) {
  // The output keeps what the caller put there unless the save succeeds or added the item.
  CTOPItem callersValue;
  // SaveItem may repoint out at an object of its own, and only then is the record taken over; if
  // it writes into callersValue instead, record stays null.
  CTOPItem* out = &callersValue;
  Saved saved;
  saved.code = service.SaveItem(&item, &out, abort);
  if (out != &callersValue) saved.record.reset(out);
  if (saved.code == rc::kOk) {
    // A success must hand back a record; the tests dereference it.
    EXPECT_NE(saved.record, nullptr);
  }
  return saved;
}

std::string SaveTest::NameOf(std::string_view url) const {
  if (url.empty()) return "-";
  const size_t at = url.find(std::string("/") + std::string(kNameFolder));
  // Every address outside save/, such as that of an uploaded file, renders as "file".
  if (at == std::string_view::npos) return "file";
  std::string_view name = url.substr(at + 1 + kNameFolder.size());
  if (name.ends_with(".jpg")) name.remove_suffix(4);
  return std::string(name);
}

// With new ids starting at 9000, 102 renders as "102", 0 as "0", and 9000 or 9001 as "new".
std::string SaveTest::IdOf(uint64_t id) const { return id >= kFirstNewId ? "new" : std::to_string(id); }

}  // namespace savetest
