// The seeded shop: one seller ("测试卖家") with forty items of women's and men's clothing, the
// categories and properties they use, members, trades, postage templates, the picture space,
// delivery addresses and areas. Everything is fixed, so every run starts from the same shop.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/marketsim/shop.h"

namespace marketsim {

namespace {

// Seeded items get the ids kFirstItemId + i, outside the sequence that NextId hands out.
constexpr uint64_t kFirstItemId = 15200000001;
// Ids the shop hands out (pictures, SKUs, new items) stay within 32 bits: the item record
// carries picture ids as 32-bit numbers.
constexpr uint64_t kFirstGeneratedId = 1600000001;
// Of the items, those with an index below kOnsaleCount are on sale and the rest are in stock.
// Those below kShowcaseCount are in the shop window, so RemainShowcase starts at 10 − 5 = 5.
constexpr int kItemCount = 40;
constexpr int kOnsaleCount = 30;
constexpr int kShowcaseCount = 5;

// Member user ids are this value plus 0 to 3, and the seller's picture folder "i1/<id>" is built
// from it.
constexpr uint64_t kSellerId = 158000001;
constexpr std::string_view kBuyerNick = "买家小王";
constexpr std::string_view kSecondBuyerNick = "快乐购物123";
constexpr std::string_view kOtherSellerNick = "优品数码旗舰店";

constexpr uint64_t kBrandPid = 20000;
constexpr uint64_t kSeriesPid = 21921;
constexpr uint64_t kArticlePid = 13021751;
constexpr uint64_t kStylePid = 20663;
constexpr uint64_t kColourPid = 1627207;
constexpr uint64_t kSizePid = 20509;
// The one brand value with a cascade child: ValuesOf marks it as a parent, and items with this
// brand also carry a series value.
constexpr uint64_t kCascadeBrandVid = 3275069;

constexpr uint64_t kFreePostageId = 5200001;
constexpr uint64_t kRegionalPostageId = 5200002;
constexpr uint64_t kProductId = 12345678;

// Every seeded time falls in one fixed year. Days are not checked against the calendar, but the
// callers keep them at 28 or below.
std::string Time(int month, int day, int hour, int minute) {
  char text[32];
  std::snprintf(text, sizeof(text), "2012-%02d-%02d %02d:%02d:00", month, day, hour, minute);
  return text;
}

// Builds "pid:vid", the unit of every property list; joined with ";" these form item props and SKU
// properties.
std::string Pair(uint64_t pid, uint64_t vid) { return std::to_string(pid) + ":" + std::to_string(vid); }

// A leaf category, whether its sizes are the men's table, and the nouns its item titles take in
// turn.
struct Leaf {
  uint64_t cid;
  bool men;
  std::vector<std::string> nouns;
};

// Built once on first use. The order matters because item i uses leaf i mod 7.
const std::vector<Leaf>& Leaves() {
  static const std::vector<Leaf> kLeaves = {
      {50010850, false, {"雪纺连衣裙", "碎花连衣裙", "蕾丝连衣裙", "针织连衣裙", "长款连衣裙", "A字连衣裙"}},
      {50000671, false, {"纯棉T恤", "印花T恤", "圆领短袖T恤", "宽松T恤", "条纹T恤", "V领T恤"}},
      {162104, false, {"雪纺衬衫", "格子衬衫", "白衬衫", "长袖衬衫", "娃娃领衬衫", "牛仔衬衫"}},
      {50000697, false, {"开衫毛衣", "套头毛衣", "针织开衫", "镂空针织衫", "马海毛毛衣", "短款针织衫"}},
      {50000436, true, {"纯棉T恤", "Polo衫", "圆领T恤", "印花T恤", "V领T恤", "运动T恤"}},
      {50010158, true, {"休闲夹克", "立领夹克", "工装夹克", "棒球服夹克", "牛仔夹克", "皮夹克"}},
      {3035, true, {"休闲裤", "直筒休闲裤", "修身休闲裤", "工装裤", "九分休闲裤", "束脚休闲裤"}},
  };
  return kLeaves;
}

struct Value {
  uint64_t vid;
  const char* name;
};

constexpr Value kBrands[] = {{kCascadeBrandVid, "云裳"}, {3275070, "墨尚"}, {3275071, "简织"}};
constexpr Value kSeries[] = {{3301001, "春语系列"}, {3301002, "夏韵系列"}};
constexpr Value kStyles[] = {{3267959, "通勤"}, {3267960, "街头"}, {3267961, "甜美"}, {3267962, "简约"}};
constexpr Value kColours[] = {{28320, "白色"}, {28341, "黑色"}, {28326, "红色"}, {28338, "蓝色"}, {28335, "绿色"}};
constexpr Value kWomenSizes[] = {{28314, "S"}, {28315, "M"}, {28316, "L"}, {28317, "XL"}};
constexpr Value kMenSizes[] = {{28315, "M"}, {28316, "L"}, {28317, "XL"}, {28318, "XXL"}};

template <size_t N>
std::vector<PropValue> ValuesOf(const Value (&values)[N]) {
  // Sort orders are 1-based, and only kCascadeBrandVid is marked as a cascade parent.
  std::vector<PropValue> list;
  for (size_t i = 0; i < N; ++i) {
    list.push_back(
        PropValue{values[i].vid, values[i].name, "", values[i].vid == kCascadeBrandVid, static_cast<int64_t>(i + 1)});
  }
  return list;
}

// The properties of a leaf category: a required key property (brand) with a cascade child
// (series), an input property, a multi-choice property, and the two sale properties.
std::vector<ItemProp> LeafProperties(bool men) {
  std::vector<ItemProp> props;
  ItemProp brand;
  brand.pid = kBrandPid;
  brand.name = "品牌";
  brand.isKeyProp = brand.isEnumProp = brand.isInputProp = brand.must = true;
  brand.sortOrder = 1;
  brand.values = ValuesOf(kBrands);
  props.push_back(brand);

  ItemProp series;
  series.pid = kSeriesPid;
  // The series shows only under brand value kCascadeBrandVid, matching SeededItem, which adds a
  // series value only for that brand.
  series.parentPid = kBrandPid;
  series.parentVid = kCascadeBrandVid;
  series.name = "系列";
  series.isKeyProp = series.isEnumProp = true;
  series.sortOrder = 2;
  series.values = ValuesOf(kSeries);
  props.push_back(series);

  ItemProp article;
  article.pid = kArticlePid;
  article.name = "货号";
  article.isInputProp = article.isItemProp = true;
  article.sortOrder = 3;
  props.push_back(article);

  ItemProp style;
  style.pid = kStylePid;
  style.name = "风格";
  style.isEnumProp = style.isItemProp = style.multi = true;
  style.sortOrder = 4;
  style.values = ValuesOf(kStyles);
  props.push_back(style);

  ItemProp colour;
  colour.pid = kColourPid;
  colour.name = "颜色分类";
  colour.isSaleProp = colour.isColorProp = colour.isEnumProp = colour.multi = colour.must = true;
  colour.isAllowAlias = true;
  colour.sortOrder = 5;
  colour.values = ValuesOf(kColours);
  props.push_back(colour);

  ItemProp size;
  size.pid = kSizePid;
  size.name = "尺码";
  size.isSaleProp = size.isEnumProp = size.multi = size.must = true;
  size.sortOrder = 6;
  // The men's and women's size tables share the M, L and XL vids and differ only at their ends.
  size.values = men ? ValuesOf(kMenSizes) : ValuesOf(kWomenSizes);
  props.push_back(size);
  return props;
}

void SeedCatalogue(ShopData& data) {
  // Two top categories with leaf children. Every cid in Leaves() appears here, so each seeded
  // item's cid finds its properties in propsByCid.
  data.itemCats = {
      {16, 0, "女装/女士精品", true, "normal", 1},    {50010850, 16, "连衣裙", false, "normal", 1},
      {50000671, 16, "T恤", false, "normal", 2},      {162104, 16, "衬衫", false, "normal", 3},
      {50000697, 16, "毛针织衫", false, "normal", 4}, {30, 0, "男装", true, "normal", 2},
      {50000436, 30, "T恤", false, "normal", 1},      {50010158, 30, "夹克", false, "normal", 2},
      {3035, 30, "休闲裤", false, "normal", 3},
  };
  for (const Leaf& leaf : Leaves()) data.propsByCid[leaf.cid] = LeafProperties(leaf.men);

  data.shopCats = {
      {14, 0, "服装", true},     {1401, 14, "女装", false}, {1402, 14, "男装", false},  {15, 0, "鞋包配饰", true},
      {1501, 15, "女鞋", false}, {1502, 15, "箱包", false}, {17, 0, "数码家电", false},
  };
}

void SeedMembers(ShopData& data) {
  Member seller;
  seller.userId = kSellerId;
  seller.nick = std::string(Shop::kSellerNick);
  seller.sex = "f";
  seller.buyerCredit = {12, 1, 12, 12};
  seller.sellerCredit = {1286, 8, 1290, 1302};
  seller.created = "2009-06-18 10:20:30";
  seller.lastVisit = "2012-03-20 21:15:00";
  seller.birthday = "1985-05-20";
  seller.state = "浙江";
  seller.city = "杭州";
  seller.hasMorePic = true;
  seller.autoRepost = "true";
  seller.promotedType = "authentication";
  seller.consumerProtection = true;
  seller.alipayAccount = "seller@example.com";
  seller.alipayNo = "20880012345678";
  data.members.push_back(seller);

  Member buyer;
  buyer.userId = kSellerId + 1;
  buyer.nick = std::string(kBuyerNick);
  buyer.sex = "m";
  buyer.buyerCredit = {56, 3, 56, 57};
  buyer.created = "2010-01-05 08:00:00";
  buyer.lastVisit = "2012-03-19 12:00:00";
  buyer.state = "上海";
  buyer.city = "上海";
  data.members.push_back(buyer);

  // Copying the buyer keeps its created and last-visit times and its empty seller credit.
  Member second = buyer;
  second.userId = kSellerId + 2;
  second.nick = std::string(kSecondBuyerNick);
  second.sex = "f";
  second.buyerCredit = {3, 1, 3, 3};
  second.state = "广东";
  second.city = "深圳";
  data.members.push_back(second);

  Member other;
  other.userId = kSellerId + 3;
  other.nick = std::string(kOtherSellerNick);
  other.type = "B";
  other.sellerCredit = {52013, 15, 52010, 52500};
  other.created = "2008-11-11 11:11:11";
  other.lastVisit = "2012-03-20 09:30:00";
  other.state = "广东";
  other.city = "深圳";
  data.members.push_back(other);
}

void SeedShopInfo(ShopData& data) {
  ShopInfo& shop = data.shop;
  shop.sid = 35000001;
  shop.cid = 1401;
  shop.nick = std::string(Shop::kSellerNick);
  shop.title = "测试卖家的时尚小店";
  shop.desc = "专注女装与休闲男装 & 正品保证 <七天无理由退换>";
  shop.bulletin = "<p>店铺公告：全场满99元包邮！</p>";
  // No earlier seeding step takes an id, so the logo's key uses the first generated id.
  const std::string logo = data.StorePicture("shop/" + std::to_string(kSellerId), PlaceholderJpeg());
  shop.picPath = data.ItemPictureUrl(logo);
  shop.created = "2009-06-20 09:00:00";
  shop.modified = "2012-03-01 10:00:00";
  shop.itemScore = 5;
  shop.serviceScore = 5;
  shop.deliveryScore = 4;
  shop.showcaseTotal = 10;

  data.sellerCats = {
      {1001, 0, shop.nick, "新品上架", "", 1},  {1002, 0, shop.nick, "女装专区", "", 2},
      {1003, 1002, shop.nick, "连衣裙", "", 1}, {1004, 1002, shop.nick, "T恤衬衫", "", 2},
      {1005, 0, shop.nick, "男装专区", "", 3},  {1006, 1005, shop.nick, "男士上装", "", 1},
  };
  // The first seller category shows the same logo address as the shop.
  data.sellerCats[0].picUrl = shop.picPath;

  Postage free;
  free.postageId = kFreePostageId;
  free.nick = shop.nick;
  free.name = "全国包邮";
  free.memo = "全国包邮 & 偏远地区除外";
  free.postPrice = free.postIncrease = free.expressPrice = free.expressIncrease = "0.00";
  free.emsPrice = free.emsIncrease = "0.00";
  free.created = "2011-05-01 10:00:00";
  free.modified = "2011-05-01 10:00:00";
  data.postages.push_back(free);

  Postage regional;
  regional.postageId = kRegionalPostageId;
  regional.nick = shop.nick;
  regional.name = "江浙沪优惠";
  regional.memo = "江浙沪<5元>，其他地区10元";
  regional.postPrice = "10.00";
  regional.postIncrease = "5.00";
  regional.expressPrice = "15.00";
  regional.expressIncrease = "8.00";
  regional.emsPrice = "25.00";
  regional.emsIncrease = "10.00";
  regional.created = "2011-06-01 10:00:00";
  regional.modified = "2012-02-01 10:00:00";
  // The destinations are the ids of three province-level (type 2) areas seeded by SeedPlaces.
  regional.modes = {{5210001, "post", "330000,310000,320000", "5.00", "2.00"},
                    {5210002, "express", "330000,310000,320000", "8.00", "4.00"}};
  data.postages.push_back(regional);
}

void SeedPictureSpace(ShopData& data) {
  const std::string nick(Shop::kSellerNick);
  data.pictureCategories = {{10001, nick, "宝贝图片", 1, "user-define", "2011-03-01 10:00:00", "2011-03-01 10:00:00"},
                            {10002, nick, "描述图片", 2, "user-define", "2011-03-01 10:05:00", "2011-03-01 10:05:00"}};
  const char* titles[] = {"主图-连衣裙-白.jpg", "主图-连衣裙-黑.jpg", "主图-T恤.jpg", "主图-夹克.jpg",
                          "细节图1.jpg",        "细节图2.jpg",        "尺码表.jpg",   "旧的活动图.jpg"};
  for (int i = 0; i < 8; ++i) {
    Picture picture;
    picture.pictureId = data.NextId();
    // The first four pictures go into category 10001 and the next four into 10002. The last one is
    // marked deleted and lies outside the range Description uses.
    picture.categoryId = i < 4 ? 10001 : 10002;
    picture.nick = nick;
    // The folder comes from the seller's member record, so SeedMembers must run first; otherwise
    // the keys would land under "i1/0".
    picture.key = data.StorePicture(data.PictureFolderOf(nick), PlaceholderJpeg());
    picture.title = titles[i];
    picture.sizes = static_cast<int64_t>(PlaceholderJpeg().size());
    picture.pixel = "8x8";
    picture.deleted = i == 7;
    picture.created = Time(3, 1 + i, 10, 0);
    picture.modified = Time(3, 1 + i, 10, 30);
    data.pictures.push_back(picture);
  }
}

// A description with paragraphs and a picture of the picture space.
std::string Description(const ShopData& data, const std::string& title, int index) {
  // Uses pictures 4 to 6 only: index 3 gives 4 + 0 = 4 and index 5 gives 6. This needs
  // SeedPictureSpace to have run.
  const Picture& detail = data.pictures[4 + index % 3];
  return "<p>" + title + "</p><p>面料舒适，做工精细，实物拍摄 &amp; 无色差。</p><p><img src=\"" +
         data.SpacePictureUrl(detail.key) + "\" /></p>";
}

Item SeededItem(ShopData& data, int i) {
  static const char* kSeasons[] = {"2012春装新款", "2012夏季新品", "春秋款", "特价清仓", "包邮"};
  static const char* kWomenStyles[] = {"韩版修身", "甜美淑女", "通勤OL", "简约百搭", "欧美风"};
  static const char* kMenStyles[] = {"商务休闲", "潮流街头", "简约纯色", "修身型", "宽松大码"};
  static const char* kPrices[] = {"129.00", "89.00", "159.00", "68.00", "199.00", "239.00", "99.90", "45.00"};

  // Item i takes leaf i mod 7 and noun i / 7. For 40 items that noun index is at most 5, inside
  // each leaf's six nouns. Example: item 9 gets leaf 2 and noun 1.
  const Leaf& leaf = Leaves()[static_cast<size_t>(i) % Leaves().size()];
  const Value& brand = kBrands[i % 3];
  const Value& style = kStyles[i % 4];
  const Value& firstColour = kColours[i % 5];
  // The second colour is two places on in a five-colour table, so it always differs from the
  // first: item 9 gets colours 4 and 1.
  const Value& secondColour = kColours[(i + 2) % 5];
  const Value* sizes = leaf.men ? kMenSizes : kWomenSizes;
  // Even items get two sizes and odd items three, so an item has 4 or 6 SKUs: every colour in
  // every size.
  const int sizeCount = i % 2 == 0 ? 2 : 3;

  Item item;
  item.numIid = kFirstItemId + static_cast<uint64_t>(i);
  item.detailUrl = data.itemBaseUrl + "/item.htm?id=" + std::to_string(item.numIid);
  item.nick = std::string(Shop::kSellerNick);
  item.cid = leaf.cid;
  const char* const* styles = leaf.men ? kMenStyles : kWomenStyles;
  item.title = brand.name;
  for (const std::string& part : {std::string(kSeasons[i % 5]), std::string(styles[i % 5]),
                                  leaf.nouns[static_cast<size_t>(i) / Leaves().size()]}) {
    item.title += " " + part;
  }
  item.title += leaf.men ? " 男" : " 女";
  // One title shows that the answers escape what XML reserves.
  if (i == 8) item.title = "简织 纯棉T恤 & 短裤两件套 <限时特价>";
  item.price = kPrices[i % 8];
  item.props = Pair(kBrandPid, brand.vid) + ";";
  // For item 0, props holds seven pairs: brand, series, style, two colours and two sizes. Other
  // brands skip the series pair.
  if (brand.vid == kCascadeBrandVid) item.props += Pair(kSeriesPid, kSeries[i % 2].vid) + ";";
  item.props +=
      Pair(kStylePid, style.vid) + ";" + Pair(kColourPid, firstColour.vid) + ";" + Pair(kColourPid, secondColour.vid);
  for (int s = 0; s < sizeCount; ++s) item.props += ";" + Pair(kSizePid, sizes[s].vid);
  item.inputPids = std::to_string(kArticlePid);
  item.inputStr = "YS2012" + std::to_string(100 + i);
  // Every fourth item gives its first colour an alias.
  if (i % 4 == 0) item.propertyAlias = Pair(kColourPid, firstColour.vid) + ":米" + firstColour.name;
  item.outerId = item.inputStr;
  item.desc = Description(data, item.title, i);

  int k = 0;
  for (const Value* colour : {&firstColour, &secondColour}) {
    for (int s = 0; s < sizeCount; ++s, ++k) {
      Sku sku;
      sku.skuId = data.NextId();
      sku.properties = Pair(kColourPid, colour->vid) + ";" + Pair(kSizePid, sizes[s].vid);
      // Quantities run from 5 to 24, and num is their sum over the item's SKUs.
      sku.quantity = 5 + (i + k * 3) % 20;
      sku.price = item.price;
      sku.outerId = item.inputStr + "-" + std::to_string(k + 1);
      sku.created = Time(2, 1 + i % 28, 10, 0);
      sku.modified = sku.created;
      item.skus.push_back(sku);
      item.num += sku.quantity;
    }
  }

  const std::string folder = data.PictureFolderOf(item.nick);
  // Items with an index that is a multiple of 3 get three pictures and the others two. Each
  // picture's bytes get a key of their own.
  const int imageCount = i % 3 == 0 ? 3 : 2;
  for (int p = 0; p < imageCount; ++p) {
    const std::string url = data.ItemPictureUrl(data.StorePicture(folder, PlaceholderJpeg()));
    // The marketplace lists the main picture with the id 0.
    item.images.push_back(ItemImage{p == 0 ? 0 : data.NextId(), url, p, Time(2, 1 + i % 28, 10, 5)});
  }
  item.picUrl = item.images.front().url;
  int position = 0;
  // One property picture per colour, at positions 0 and 1.
  for (const Value* colour : {&firstColour, &secondColour}) {
    const std::string url = data.ItemPictureUrl(data.StorePicture(folder, PlaceholderJpeg()));
    item.propImages.push_back(
        PropImage{data.NextId(), url, Pair(kColourPid, colour->vid), position++, Time(2, 1 + i % 28, 10, 6)});
  }

  item.created = Time(2, 1 + i % 28, 10, 0);
  // Listing, delisting and modification share the hour and minute. Delisting falls seven days
  // after listing, and modification one day after listing.
  item.listTime = Time(3, 1 + i % 20, 9 + i % 10, (i * 7) % 60);
  item.delistTime = Time(3, 8 + i % 20, 9 + i % 10, (i * 7) % 60);
  item.modified = Time(3, 2 + i % 20, 9 + i % 10, (i * 7) % 60);
  item.approveStatus = i < kOnsaleCount ? "onsale" : "instock";
  item.hasShowcase = i < kShowcaseCount;
  item.state = "浙江";
  item.city = "杭州";
  item.freightPayer = "buyer";
  item.postFee = "10.00";
  item.expressFee = "15.00";
  item.emsFee = "25.00";
  // Items with an index that is a multiple of 3 have no postage template; the others alternate
  // between the two seeded templates.
  item.postageId = i % 3 == 0 ? 0 : (i % 3 == 1 ? kFreePostageId : kRegionalPostageId);
  item.hasDiscount = i % 2 == 0;
  item.hasWarranty = true;
  item.autoRepost = i % 5 == 0;
  // Dresses go under 1002 and 1003, other women's items under 1002 and 1004, and men's items under
  // 1005 and 1006. The first eight items also get 1001, as in ",1001,1002,1003,".
  item.sellerCids = leaf.men ? ",1005,1006," : (leaf.cid == 50010850 ? ",1002,1003," : ",1002,1004,");
  if (i < 8) item.sellerCids = ",1001" + item.sellerCids;
  item.volume = (i * 37) % 200;
  // Only item 0 is bound to the seeded product.
  if (i == 0) item.productId = kProductId;
  return item;
}

void SeedProduct(ShopData& data) {
  Product product;
  product.productId = kProductId;
  product.outerId = "YS-P-001";
  product.tsc = "6901234567890";
  product.cid = 50010850;
  product.catName = "连衣裙";
  product.props = Pair(kBrandPid, kCascadeBrandVid) + ";" + Pair(kSeriesPid, 3301001);
  product.propsStr = "品牌:云裳;系列:春语系列";
  product.name = "云裳 春语系列 雪纺连衣裙";
  product.binds = Pair(kStylePid, 3267961);
  product.bindsStr = "风格:甜美";
  product.saleProps = Pair(kColourPid, 28320) + ";" + Pair(kColourPid, 28341) + ";" + Pair(kSizePid, 28314) + ";" +
                      Pair(kSizePid, 28315);
  product.salePropsStr = "颜色分类:白色;颜色分类:黑色;尺码:S;尺码:M";
  product.price = "199.00";
  product.desc = "<p>云裳春语系列经典款 & 新色</p>";
  // The product's pictures live in a folder of their own, so they do not mix with the seller's
  // picture space.
  const std::string folder = "product/" + std::to_string(kProductId);
  product.picUrl = data.ItemPictureUrl(data.StorePicture(folder, PlaceholderJpeg()));
  product.images = {{data.NextId(), product.picUrl, 0},
                    {data.NextId(), data.ItemPictureUrl(data.StorePicture(folder, PlaceholderJpeg())), 1}};
  product.propImages = {
      {data.NextId(), Pair(kColourPid, 28320), data.ItemPictureUrl(data.StorePicture(folder, PlaceholderJpeg())), 0}};
  product.created = "2011-12-01 10:00:00";
  product.modified = "2012-01-15 10:00:00";
  data.products.push_back(product);
}

struct TradeSeed {
  uint64_t tid;
  std::string_view seller;
  std::string_view buyer;
  const char* status;
  int day;
  std::vector<const Item*> items;  // one order each; null for another seller's goods
  const char* otherTitle;          // the title of another seller's goods
};

// A trade with every field the full answer carries, its orders and, once the goods went
// out, its logistics order.
void AddTrade(ShopData& data, const TradeSeed& seed) {
  // Only trades whose goods went out get a consign time and a logistics order.
  const bool shipped =
      std::string_view(seed.status) == "WAIT_BUYER_CONFIRM_GOODS" || std::string_view(seed.status) == "TRADE_FINISHED";
  const bool paid = std::string_view(seed.status) != "WAIT_BUYER_PAY";
  const std::string tid = std::to_string(seed.tid);
  const std::string created = Time(3, seed.day, 14, 20);
  Trade trade;
  int64_t total = 0;
  int number = 0;
  for (const Item* item : seed.items) {
    const std::string title = item ? item->title : seed.otherTitle;
    const std::string price = item ? item->price : "299.00";
    // Turns a price with two decimals into cents: "99.90" gives 99 × 100 + 90 = 9990. Every price
    // used here has a '.' followed by two digits.
    const int64_t cents =
        std::stoll(price.substr(0, price.find('.'))) * 100 + std::stoll(price.substr(price.find('.') + 1));
    total += cents;
    char fee[32];
    std::snprintf(fee, sizeof(fee), "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    // The oid is tid × 10 plus the 1-based order number, so order ids follow their trade id with a
    // final digit from 1 up.
    trade.orders.push_back(TextFields{
        {"oid", std::to_string(seed.tid * 10 + static_cast<uint64_t>(++number))},
        {"num_iid", item ? std::to_string(item->numIid) : "15999000001"},
        {"title", title},
        {"price", price},
        {"num", "1"},
        {"pic_path", item ? item->picUrl : ""},
        {"sku_properties_name", item && !item->skus.empty() ? "颜色分类:白色;尺码:M" : ""},
        {"total_fee", fee},
        {"payment", fee},
        {"discount_fee", "0.00"},
        {"adjust_fee", "0.00"},
        {"status", seed.status},
        {"refund_status", "NO_REFUND"},
        {"buyer_rate", std::string_view(seed.status) == "TRADE_FINISHED" ? "true" : "false"},
        {"seller_rate", "false"},
        {"seller_type", item ? "C" : "B"},
    });
  }
  char totalFee[32];
  std::snprintf(totalFee, sizeof(totalFee), "%lld.%02lld", static_cast<long long>(total / 100),
                static_cast<long long>(total % 100));
  // Payment adds a fixed 10.00 postage. Example: orders at 89.00 and 239.00 give total_fee 328.00
  // and payment 338.00.
  char payment[32];
  std::snprintf(payment, sizeof(payment), "%lld.%02lld", static_cast<long long>((total + 1000) / 100),
                static_cast<long long>((total + 1000) % 100));
  // A single own item gives its title to the trade; several items get a combined title; another
  // seller's goods use otherTitle.
  const std::string title = seed.items.size() == 1 && seed.items[0] ? seed.items[0]->title : "多件宝贝合并付款";
  trade.fields = TextFields{
      {"tid", tid},
      {"seller_nick", std::string(seed.seller)},
      {"buyer_nick", std::string(seed.buyer)},
      {"title", seed.items[0] ? title : seed.otherTitle},
      {"type", "fixed"},
      {"created", created},
      {"sid", tid},
      {"shipping_type", "express"},
      {"alipay_no", paid ? "2012031" + tid : ""},
      {"payment", payment},
      {"discount_fee", "0.00"},
      {"adjust_fee", "0.00"},
      {"status", seed.status},
      {"seller_rate", "false"},
      {"buyer_rate", std::string_view(seed.status) == "TRADE_FINISHED" ? "true" : "false"},
      {"trade_memo", ""},
      {"buyer_memo", ""},
      {"seller_memo", seed.day % 2 == 0 ? "顾客要求发顺丰 & 周末送达" : ""},
      {"buyer_message", seed.day % 2 == 1 ? "请尽快发货，谢谢！" : ""},
      {"pay_time", paid ? Time(3, seed.day, 14, 35) : ""},
      {"end_time", std::string_view(seed.status) == "TRADE_FINISHED" ? Time(3, seed.day + 7, 9, 0) : ""},
      {"modified", Time(3, seed.day + 1, 9, 0)},
      {"consign_time", shipped ? Time(3, seed.day + 1, 10, 0) : ""},
      {"buyer_obtain_point_fee", "0"},
      {"point_fee", "0"},
      {"real_point_fee", "0"},
      {"total_fee", totalFee},
      {"post_fee", "10.00"},
      {"received_payment", std::string_view(seed.status) == "TRADE_FINISHED" ? payment : "0.00"},
      {"commission_fee", "0.00"},
      {"buyer_alipay_no", "buyer-" + tid + "@example.com"},
      {"receiver_name", seed.buyer == kBuyerNick ? "王小明" : "李华"},
      {"receiver_state", seed.buyer == kBuyerNick ? "上海" : "浙江省"},
      {"receiver_city", seed.buyer == kBuyerNick ? "上海市" : "杭州市"},
      {"receiver_district", seed.buyer == kBuyerNick ? "浦东新区" : "西湖区"},
      {"receiver_address", seed.buyer == kBuyerNick ? "世纪大道 88 号 12 楼" : "文三路 100 号 2 单元 301 室"},
      {"receiver_zip", seed.buyer == kBuyerNick ? "200120" : "310012"},
      {"receiver_mobile", "13800138000"},
      {"receiver_phone", "021-66668888"},
      {"buyer_email", "buyer@example.com"},
      {"seller_alipay_no", "seller@example.com"},
      {"seller_mobile", "13900139000"},
      {"seller_phone", "0571-88886666"},
      {"seller_name", "测试卖家"},
      {"seller_email", "seller@example.com"},
      {"available_confirm_fee", paid ? payment : "0.00"},
      {"has_post_fee", "true"},
      {"timeout_action_time", Time(3, seed.day + 10, 14, 20)},
      {"snapshot_url", "s:" + tid + "_1"},
      {"cod_fee", "0.00"},
      {"cod_status", "NEW_CREATED"},
      {"is_3D", "false"},
  };
  if (shipped) {
    data.shippings.push_back(TextFields{
        {"tid", tid},
        {"seller_nick", std::string(seed.seller)},
        {"buyer_nick", std::string(seed.buyer)},
        {"delivery_start", Time(3, seed.day + 1, 10, 0)},
        {"delivery_end", std::string_view(seed.status) == "TRADE_FINISHED" ? Time(3, seed.day + 3, 16, 0) : ""},
        {"out_sid", "YT" + tid},
        {"item_title", trade.fields.Get("title")},
        {"receiver_name", trade.fields.Get("receiver_name")},
        {"status", std::string_view(seed.status) == "TRADE_FINISHED" ? "SIGNED" : "CREATED"},
        {"type", "express"},
        {"freight_payer", "buyer"},
        {"seller_confirm", "yes"},
        {"company_name", "圆通速递"},
        {"created", Time(3, seed.day + 1, 10, 0)},
        {"modified", Time(3, seed.day + 1, 10, 5)},
    });
  }
  data.trades.push_back(std::move(trade));
}

void SeedTrades(ShopData& data) {
  // The pointers into data.items stay valid because AddTrade appends only to trades and shippings,
  // never to items.
  const auto item = [&](int i) { return &data.items[static_cast<size_t>(i)]; };
  const std::string_view seller = Shop::kSellerNick;
  // Four trades sell the seeded seller's items and cover each status once. In the last two, the
  // seeded seller is the buyer of another seller's goods, given as null items.
  const TradeSeed seeds[] = {
      {196850001001, seller, kBuyerNick, "WAIT_BUYER_PAY", 18, {item(0)}, nullptr},
      {196850001002, seller, kSecondBuyerNick, "WAIT_SELLER_SEND_GOODS", 16, {item(1), item(5)}, nullptr},
      {196850001003, seller, kBuyerNick, "WAIT_BUYER_CONFIRM_GOODS", 12, {item(2)}, nullptr},
      {196850001004, seller, kSecondBuyerNick, "TRADE_FINISHED", 5, {item(3)}, nullptr},
      {196850001005, kOtherSellerNick, seller, "TRADE_FINISHED", 3, {nullptr}, "优品 蓝牙耳机 无线运动款"},
      {196850001006, kOtherSellerNick, seller, "WAIT_SELLER_SEND_GOODS", 17, {nullptr}, "优品 移动电源 10000毫安"},
  };
  for (const TradeSeed& seed : seeds) AddTrade(data, seed);
}

void SeedPlaces(ShopData& data) {
  const std::string nick(Shop::kSellerNick);
  data.addresses = {
      {3100001, nick, "张三", "0571-88886666", "13800138000", true, "浙江省", "杭州市", "西湖区",
       "文三路 100 号 2 单元 301 室", "310012"},
      {3100002, nick, "张三", "", "13800138000", false, "上海", "上海市", "徐汇区", "漕溪北路 18 号", "200030"},
      {3100003, std::string(kBuyerNick), "王小明", "021-66668888", "13700137000", true, "上海", "上海市", "浦东新区",
       "世纪大道 88 号 12 楼", "200120"},
  };
  // The areas form a tree through parentId: the country (type 1), then provinces, cities and one
  // district.
  data.areas = {
      {1, 1, "中国", 0, ""},
      {330000, 2, "浙江省", 1, ""},
      {330100, 3, "杭州市", 330000, "310000"},
      {330106, 4, "西湖区", 330100, "310012"},
      {330200, 3, "宁波市", 330000, "315000"},
      {310000, 2, "上海", 1, ""},
      {310100, 3, "上海市", 310000, "200000"},
      {320000, 2, "江苏省", 1, ""},
      {320100, 3, "南京市", 320000, "210000"},
      {320500, 3, "苏州市", 320000, "215000"},
      {440000, 2, "广东省", 1, ""},
      {440100, 3, "广州市", 440000, "510000"},
      {440300, 3, "深圳市", 440000, "518000"},
      {110000, 2, "北京", 1, ""},
      {110100, 3, "北京市", 110000, "100000"},
  };
}

}  // namespace

void SeedShop(ShopData& data) {
  // Setting nextId first makes the generated ids come out the same on every run. The order matters
  // too: members come before the pictures, whose folders use the seller's user id; the picture
  // space comes before the items, whose descriptions point at its pictures; and the items come
  // before the trades, which point at them.
  data.nextId = kFirstGeneratedId;
  SeedCatalogue(data);
  SeedMembers(data);
  SeedShopInfo(data);
  SeedPictureSpace(data);
  for (int i = 0; i < kItemCount; ++i) data.items.push_back(SeededItem(data, i));
  SeedProduct(data);
  SeedTrades(data);
  SeedPlaces(data);
}

}  // namespace marketsim
