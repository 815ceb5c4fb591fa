// The goods record and the service's item record: what a save sends (props merged with the SKUs'
// pairs, pictures by address or local file, pictures without either left out), the web publish
// request from the new-item template, the ids a save hands back paired with what was sent, the
// entries dropped after an upload, the messages and results of a creation's or a save's answer,
// the failure of a call told in words, and which of the shop's items an add that got no answer may
// have made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/link/link_fixture.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/my_string.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/link/goods_downloader_lists.h"
#include "velqor/link/service_failure.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_lists.h"

namespace linktest {
namespace {

using Lines = std::vector<std::string>;

// Each sent picture becomes one "id @position url" line, so a whole list compares as one vector
// and a mismatch shows every entry.
Lines SentPictures(const CTOPItem& item) {
  Lines lines;
  for (const CTOPItem::item_img& picture : item.item_imgs)
    lines.push_back(std::to_string(picture.id) + " @" + std::to_string(picture.position) + " " + U8(picture.url));
  return lines;
}

// The same for the per-property pictures, with the property pair between the position and the
// address.
Lines SentPropPictures(const CTOPItem& item) {
  Lines lines;
  for (const CTOPItem::prop_img& picture : item.prop_imgs) {
    lines.push_back(std::to_string(picture.id) + " @" + std::to_string(picture.position) + " " +
                    U8(picture.properties) + " " + U8(picture.url));
  }
  return lines;
}

// The record's pictures also show their local id, so an empty local id or address leaves adjacent
// spaces, as in "0 @1  ".
Lines RecordPictures(tag_TbGoods& goods) {
  Lines lines;
  for (const tag_GoodsImg& picture : GoodsItemImgs(goods)) {
    lines.push_back(std::to_string(picture.id) + " @" + std::to_string(picture.position) + " " +
                    U8(picture.localId) + " " + U8(picture.url));
  }
  return lines;
}

Lines RecordPropPictures(tag_TbGoods& goods) {
  Lines lines;
  for (const tag_GoodsPropImg& picture : GoodsPropImgs(goods)) {
    lines.push_back(std::to_string(picture.id) + " @" + std::to_string(picture.position) + " " +
                    U8(picture.properties) + " " + U8(picture.localId) + " " + U8(picture.url));
  }
  return lines;
}

// One "[skuId] pairs xquantity" line per SKU, to show which SKUs a save or a drop kept and which
// ids they hold afterwards.
Lines RecordSkus(tag_TbGoods& goods) {
  Lines lines;
  for (const tag_GoodsSku& sku : GoodsSkus(goods))
    lines.push_back("[" + std::to_string(sku.skuId) + "] " + U8(sku.properties) + " x" + std::to_string(sku.quantity));
  return lines;
}

// The path a picture held only by local id is expected to be sent as: the data folder's pictures
// folder, the id, then ".jpg".
std::string LocalFile(const std::string& localId) { return U8(DataFolder()) + "/__pictures/" + localId + ".jpg"; }

TEST_F(LinkTest, PropsTakeTheSkusPairsEachOnceInTheOrderFirstMet) {
  struct Case {
    const char16_t* props;
    std::vector<const char16_t*> skus;
    const char16_t* sent;
  };
  // "1:2" gains a ";" before the SKUs' pairs, while a props already ending in ";" gets no second
  // one. With no SKUs the props go unchanged and get no ";". In the last case 1627207:28320 is
  // already in props and 20509:28314 repeats, so six pairs send as four.
  const Case cases[] = {
      {u"1:2", {u"3:4;", u"3:5;"}, u"1:2;3:4;3:5;"},
      {u"1:2;", {u"3:4;"}, u"1:2;3:4;"},
      {u"", {u"3:4;", u"3:5;"}, u"3:4;3:5;"},
      {u"1:2", {}, u"1:2"},
      {u"1627207:28320", {u"1627207:28320;20509:28314;", u"1627207:28341;20509:28314;", u"1627207:28320;20509:28315;"},
       u"1627207:28320;20509:28314;1627207:28341;20509:28315;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.props));
    auto goods = NewGoods();
    goods->props = c.props;
    // Only the SKUs' pairs matter here; price, quantity, outer id and SKU id are placeholders.
    for (const char16_t* pairs : c.skus) AddGoodsSku(*goods, u"10.00", 1, u"", pairs, 0);
    CTOPItem item;
    GoodsToTopItem(*goods, item, false);
    EXPECT_EQ(U8(item.props), U8(c.sent));
    // With false the SKU list is left empty, but the SKUs' pairs are still merged into props.
    EXPECT_TRUE(item.skus.empty()) << "the lists go only when asked for";
    // The record's own props stay as they were.
    EXPECT_EQ(goods->props, c.props);
  }
}

TEST_F(LinkTest, EveryFieldGoesToItsMemberAndTheDescriptionComesFromItsFile) {
  auto goods = NewGoods();
  // Each field gets a value of its own, so a field landing in the wrong member shows in the
  // expectations below.
  goods->num_iid = u"15200000001";
  goods->num = 7;
  goods->valid_thru = 7;
  goods->postage_id = 5200002;
  goods->auction_point = 5;
  goods->auto_repost = goods->has_discount = goods->has_invoice = goods->has_warranty = true;
  goods->is_virtual = goods->is_ex = goods->one_station = true;
  goods->has_showcase = true;
  goods->product_id = 12345678;
  goods->iid = u"abcdef";
  goods->pic_url = u"http://img01.taobao.localhost/main.jpg";
  goods->input_pids = u"13021751";
  goods->input_str = u"YS2012100";
  goods->seller_cids = u",1002,1003,";
  goods->post_fee = u"10.00";
  goods->express_fee = u"15.00";
  goods->ems_fee = u"25.00";
  goods->increment = u"2.00";
  goods->property_alias = T("1627207:28320:米白色");
  goods->list_time = u"2012-03-01 09:00:00";
  goods->delist_time = u"2012-03-08 09:00:00";
  goods->outer_id = u"YS-1";
  goods->freight_payer = u"buyer";
  // The description is in its file, not yet read.
  goods->desc = T("<p>文件里的描述</p>");
  // The description is written to its file, then cleared, and the loaded and changed flags are
  // dropped, so the item's desc can only come from reading that file back.
  ASSERT_TRUE(SaveGoodsDesc(*goods));
  goods->desc.clear();
  goods->flags &= ~(kGoodsDescLoaded | kGoodsDescChanged);

  CTOPItem item;
  GoodsToTopItem(*goods, item, true);
  EXPECT_EQ(item.num_iid, u"15200000001");
  // cid, title, type, states, location and price are not set here, so these expectations see the
  // values of the record NewGoods made.
  EXPECT_EQ(item.cid, static_cast<uint32_t>(kLeafCid));
  EXPECT_EQ(item.num, 7u);
  EXPECT_EQ(item.valid_thru, 7u);
  EXPECT_EQ(item.postage_id, 5200002u);
  EXPECT_EQ(item.auction_point, 5u);
  // is_taobao and is_3D were never set on the record and go as 0.
  EXPECT_EQ((std::vector<int>{item.auto_repost, item.has_discount, item.has_invoice, item.has_warranty,
                              item.is_virtual, item.is_taobao, item.is_ex, item.is_3D, item.one_station}),
            (std::vector<int>{1, 1, 1, 1, 1, 0, 1, 0, 1}));
  // Never sent: the shop-window flag, the product, the iid and the main picture.
  EXPECT_EQ(item.has_showcase, 0);
  EXPECT_EQ(item.product_id, 0u);
  EXPECT_EQ(item.pic_url, u"");
  EXPECT_EQ(U8(item.title), U8(goods->title));
  EXPECT_EQ(item.type, u"fixed");
  EXPECT_EQ(item.stuff_status, u"new");
  EXPECT_EQ(item.approve_status, u"onsale");
  EXPECT_EQ(U8(item.location_state), "浙江");
  EXPECT_EQ(U8(item.location_city), "杭州");
  EXPECT_EQ(item.price, u"129.00");
  EXPECT_EQ(item.input_pids, u"13021751");
  EXPECT_EQ(item.input_str, u"YS2012100");
  EXPECT_EQ(item.seller_cids, u",1002,1003,");
  EXPECT_EQ(item.post_fee, u"10.00");
  EXPECT_EQ(item.express_fee, u"15.00");
  EXPECT_EQ(item.ems_fee, u"25.00");
  EXPECT_EQ(item.increment, u"2.00");
  EXPECT_EQ(U8(item.property_alias), "1627207:28320:米白色");
  EXPECT_EQ(item.list_time, u"2012-03-01 09:00:00");
  EXPECT_EQ(item.delist_time, u"2012-03-08 09:00:00");
  EXPECT_EQ(item.outer_id, u"YS-1");
  EXPECT_EQ(item.freight_payer, u"buyer");
  EXPECT_EQ(U8(item.desc), "<p>文件里的描述</p>");
}

TEST_F(LinkTest, PicturesGoByAddressOrLocalFileAndWithoutEitherNotAtAll) {
  auto goods = NewGoods();
  // 0x1'0000'0005: the item record keeps the low 32 bits.
  AddGoodsItemImg(*goods, u"", 0x100000005LL, 0, u"http://img01.taobao.localhost/a.jpg");
  // Neither a local id nor an address: this picture is left out of the list.
  AddGoodsItemImg(*goods, u"", 0, 1, u"");
  AddGoodsItemImg(*goods, u"abc", 0, 2, u"");
  // This local id is not sent as a file either; only "abc" reaches the list as a local file.
  AddGoodsItemImg(*goods, u"../../etc/passwd", 0, 3, u"");
  // A property picture with neither is left out as well; the other two keep their own ids and
  // positions.
  AddGoodsPropImg(*goods, u"", 0, 0, u"", u"1627207:28320");
  AddGoodsPropImg(*goods, u"", 9, 1, u"0123456789abcdef0123456789abcdef", u"1627207:28341");
  AddGoodsPropImg(*goods, u"http://img01.taobao.localhost/p.jpg", 8, 2, u"", u"1627207:28326");
  AddGoodsSku(*goods, u"129.00", 5, u"A-1", u"1627207:28320;20509:28314;", 0);
  // This SKU id, 0x2'0000'0007, goes whole as the text 8589934599, unlike the picture and video
  // ids.
  AddGoodsSku(*goods, u"119.00", 0, u"", u"1627207:28341;20509:28314;", 0x200000007LL);
  // The video's ids 0x3'0000'0011 and 0x4'0000'0013 keep only their low 32 bits, 0x11 and 0x13.
  AddGoodsVideo(*goods, u"", 0x300000011LL, 0x400000013LL, u"http://img01.taobao.localhost/v.jpg");

  CTOPItem item;
  GoodsToTopItem(*goods, item, true);
  // Positions are the record's own: the local file is sent at position 2 although position 1 was
  // left out, and it goes with id 0.
  EXPECT_EQ(SentPictures(item), (Lines{"5 @0 http://img01.taobao.localhost/a.jpg", "0 @2 " + LocalFile("abc")}));
  EXPECT_EQ(SentPropPictures(item), (Lines{"9 @1 1627207:28341 " + LocalFile("0123456789abcdef0123456789abcdef"),
                                           "8 @2 1627207:28326 http://img01.taobao.localhost/p.jpg"}));
  ASSERT_EQ(item.skus.size(), 2u);
  // A SKU without an id goes as "0".
  EXPECT_EQ(item.skus.front().sku_id, u"0");
  EXPECT_EQ(item.skus.front().quantity, u"5");
  EXPECT_EQ(item.skus.front().price, u"129.00");
  EXPECT_EQ(item.skus.front().outer_id, u"A-1");
  EXPECT_EQ(item.skus.front().properties, u"1627207:28320;20509:28314;");
  EXPECT_EQ(item.skus.back().sku_id, u"8589934599");
  EXPECT_EQ(item.skus.back().quantity, u"0");
  ASSERT_EQ(item.videos.size(), 1u);
  EXPECT_EQ(item.videos.front().id, 0x11u);
  EXPECT_EQ(item.videos.front().video_id, 0x13u);
  EXPECT_EQ(item.videos.front().url, u"http://img01.taobao.localhost/v.jpg");
}

TEST_F(LinkTest, TheShippedTemplateTakesTheRecordsTextsWhereItHoldsAStar) {
  // The fixture's link ships a template for new items; the rest of the test dereferences it.
  ASSERT_NE(link.NewItemTemplate(), nullptr);
  auto goods = NewGoods();
  // cid, num, props and input_str are set on the record, so the request shows whether the
  // template's values or its silence win over them.
  goods->cid = 162104;
  goods->num = 9;
  goods->props = u"20000:3275069;";
  goods->input_str = u"YS2012100";
  goods->post_fee = u"10.00";
  goods->outer_id = u"YS-1";
  AddGoodsSku(*goods, u"129.00", 5, u"", u"1627207:28320;20509:28314;", 0);

  CTOPItem request;
  BuildAddRequest(*link.NewItemTemplate(), request, *goods);
  // The template's own values.
  EXPECT_EQ(request.cid, static_cast<uint32_t>(kLeafCid));
  // num is the template's 1, not the record's 9, and cid is kLeafCid, not 162104.
  EXPECT_EQ(request.num, 1u);
  EXPECT_EQ(request.valid_thru, 14u);
  // Its stars: the record's texts.
  EXPECT_EQ(U8(request.title), U8(goods->title));
  EXPECT_EQ(request.type, u"fixed");
  EXPECT_EQ(U8(request.desc), U8(goods->desc));
  EXPECT_EQ(request.price, u"129.00");
  EXPECT_EQ(request.post_fee, u"10.00");
  EXPECT_EQ(U8(request.location_city), "杭州");
  EXPECT_EQ(request.outer_id, u"YS-1");
  EXPECT_EQ(request.approve_status, u"onsale");
  // Fields the template does not name stay empty; no list goes along.
  EXPECT_EQ(request.props, u"");
  EXPECT_EQ(request.input_str, u"");
  EXPECT_EQ(request.num_iid, u"");
  EXPECT_TRUE(request.skus.empty());
}

TEST_F(LinkTest, AStarredPropsIsTheRecordsOwnAndTheMainPictureItsStoredText) {
  // A template built by hand: props, main picture and title starred, price given as a value.
  tag_TbGoods shape;
  for (const int id : {kFieldProps, kFieldPicUrl, kFieldTitle}) ASSERT_TRUE(SetGoodsField(id, u"*", shape));
  ASSERT_TRUE(SetGoodsField(kFieldPrice, u"1.00", shape));  // a template value, not a star
  auto goods = NewGoods();
  goods->props = u"20000:3275069";
  AddGoodsSku(*goods, u"129.00", 5, u"", u"1627207:28320;20509:28314;", 0);
  // The main picture gets both a local id and an address; the request carries the field's stored
  // text, in whatever form SetGoodsMainPic left it.
  SetGoodsMainPic(*goods, u"0123456789abcdef0123456789abcdef", u"http://img01.taobao.localhost/main.jpg");

  CTOPItem request;
  BuildAddRequest(shape, request, *goods);
  EXPECT_EQ(request.props, u"20000:3275069") << "the SKUs' pairs are not merged into a starred props";
  EXPECT_EQ(request.pic_url, CurrentGoodsListText(*goods, kFieldPicUrl));
  EXPECT_FALSE(request.pic_url.empty());
  EXPECT_EQ(U8(request.title), U8(goods->title));
  // The template's own price, not the SKU's 129.00.
  EXPECT_EQ(request.price, u"1.00");
}

TEST_F(LinkTest, TheSaveResultPairsWithTheEntriesThatWereSent) {
  auto goods = NewGoods();
  const tstring oldId = goods->num_iid;
  AddGoodsItemImg(*goods, u"", 0, 0, u"http://img01.taobao.localhost/a.jpg");
  AddGoodsItemImg(*goods, u"", 0, 1, u"");  // not sent
  AddGoodsItemImg(*goods, u"abc", 0, 2, u"");
  AddGoodsItemImg(*goods, u"def", 0, 3, u"");
  AddGoodsPropImg(*goods, u"", 0, 0, u"", u"1627207:28320");  // not sent
  AddGoodsPropImg(*goods, u"", 0, 1, u"ghi", u"1627207:28341");
  AddGoodsSku(*goods, u"129.00", 5, u"", u"1627207:28320;20509:28314;", 0);
  AddGoodsSku(*goods, u"129.00", 3, u"", u"1627207:28341;20509:28314;", 555);
  AddGoodsVideo(*goods, u"", 0, 0, u"http://img01.taobao.localhost/v.jpg");
  // The changed marks are cleared after the additions, so the marks checked at the end can only
  // come from applying the answer.
  goods->flags &= ~(kGoodsItemImgsChanged | kGoodsPropImgsChanged | kGoodsSkusChanged | kGoodsVideosChanged);

  CTOPItem sent;
  GoodsToTopItem(*goods, sent, true);
  // Three of four pictures and one of two property pictures are sent; the answer's entries pair
  // with positions 0, 2 and 3 and with position 1.
  ASSERT_EQ(sent.item_imgs.size(), 3u);
  ASSERT_EQ(sent.prop_imgs.size(), 1u);

  CTOPItem result;
  result.num_iid = u"1600000123";
  // The answer's pictures pair with the sent ones in order: 11 with position 0, 12 with position
  // 2, 13 with position 3; position 1 was not sent and stays as it was.
  result.item_imgs = {{11, u"http://img01.taobao.localhost/A.jpg", 0},
                      {12, u"", 2},  // its upload failed: the record keeps what it had
                      {13, u"http://img01.taobao.localhost/D.jpg", 3}};
  result.prop_imgs = {{21, u"http://img01.taobao.localhost/G.jpg", u"1627207:28341", 1}};
  // Neither answered SKU has an id: "0" and "" both leave 0, so the second SKU's 555 is gone
  // afterwards.
  result.skus = {{u"0", u"", u"", u"", u""}, {u"", u"", u"", u"", u""}};
  result.videos = {{31, 32, u"http://img01.taobao.localhost/V.jpg"}};
  CMyString message;
  // Result code 0 with a record and not stopped: 0 comes back and the message stays empty.
  EXPECT_EQ(ApplySaveOutcome(*goods, 0, &result, true, false, u"", message), 0);
  EXPECT_EQ(U8(message.view()), "");

  // A record not yet on the marketplace takes the answer's id and is marked as on it.
  EXPECT_EQ(goods->num_iid, u"1600000123");
  EXPECT_NE(goods->num_iid, oldId);
  EXPECT_EQ(goods->s_flags & kGoodsOnMarketplace, kGoodsOnMarketplace);
  // A picture answered with an address keeps its local id beside the new id: "def" stays next to
  // D.jpg.
  EXPECT_EQ(RecordPictures(*goods), (Lines{"11 @0  http://img01.taobao.localhost/A.jpg", "0 @1  ", "0 @2 abc ",
                                           "13 @3 def http://img01.taobao.localhost/D.jpg"}));
  EXPECT_EQ(RecordPropPictures(*goods),
            (Lines{"0 @0 1627207:28320  ", "21 @1 1627207:28341 ghi http://img01.taobao.localhost/G.jpg"}));
  // A SKU the marketplace answered without an id has none.
  EXPECT_EQ(RecordSkus(*goods), (Lines{"[0] 1627207:28320;20509:28314; x5", "[0] 1627207:28341;20509:28314; x3"}));
  ASSERT_EQ(GoodsVideos(*goods).size(), 1u);
  EXPECT_EQ(GoodsVideos(*goods).front().recordId, 31);
  EXPECT_EQ(GoodsVideos(*goods).front().videoId, 32);
  // The changed lists are written into their texts when the record is saved.
  EXPECT_EQ(goods->flags & (kGoodsItemImgsChanged | kGoodsPropImgsChanged | kGoodsSkusChanged | kGoodsVideosChanged),
            kGoodsItemImgsChanged | kGoodsPropImgsChanged | kGoodsSkusChanged | kGoodsVideosChanged);
}

TEST_F(LinkTest, AnUpdateKeepsTheRecordsIdAndUnchangedListsStayUnmarked) {
  auto goods = NewGoods();
  // The record is already on the marketplace, so the answer's different id must not replace its
  // own.
  goods->s_flags |= kGoodsOnMarketplace;
  const tstring id = goods->num_iid;
  AddGoodsSku(*goods, u"129.00", 5, u"", u"1627207:28320;20509:28314;", 0);
  goods->flags &= ~kGoodsSkusChanged;
  CTOPItem result;
  result.num_iid = u"1600000999";
  // The answered SKU matches the record's list, so the SKU list is not marked changed.
  result.skus = {{u"0", u"1627207:28320;20509:28314;", u"5", u"129.00", u""}};
  ApplySaveResult(*goods, result);
  EXPECT_EQ(goods->num_iid, id);
  EXPECT_EQ(goods->flags & kGoodsSkusChanged, 0u);
}

TEST_F(LinkTest, AfterAnUploadEntriesOnTheMarketplaceThatAreNotKeptHereGo) {
  auto goods = NewGoods();
  // The entries marked "goes" hold a marketplace id: a picture with id 11 and no local id, a
  // property picture with id 21 whose local id is "short" while the kept one has 32 characters,
  // and a SKU with id 301 and quantity 0. Entries with id 0 all stay.
  AddGoodsItemImg(*goods, u"", 11, 0, u"http://img01.taobao.localhost/a.jpg");  // goes
  AddGoodsItemImg(*goods, u"abc", 12, 1, u"http://img01.taobao.localhost/b.jpg");
  AddGoodsItemImg(*goods, u"", 0, 2, u"http://img01.taobao.localhost/c.jpg");
  AddGoodsPropImg(*goods, u"http://img01.taobao.localhost/p.jpg", 21, 0, u"short", u"1627207:28320");  // goes
  AddGoodsPropImg(*goods, u"http://img01.taobao.localhost/q.jpg", 22, 1, u"0123456789abcdef0123456789abcdef",
                  u"1627207:28341");
  AddGoodsPropImg(*goods, u"", 0, 2, u"", u"1627207:28326");
  AddGoodsSku(*goods, u"129.00", 0, u"", u"1627207:28320;20509:28314;", 301);  // goes
  AddGoodsSku(*goods, u"129.00", 0, u"", u"1627207:28341;20509:28314;", 0);
  AddGoodsSku(*goods, u"129.00", 4, u"", u"1627207:28326;20509:28314;", 302);

  DropUnsyncedEntries(*goods);
  EXPECT_EQ(RecordPictures(*goods), (Lines{"12 @1 abc http://img01.taobao.localhost/b.jpg",
                                           "0 @2  http://img01.taobao.localhost/c.jpg"}));
  EXPECT_EQ(RecordPropPictures(*goods),
            (Lines{"22 @1 1627207:28341 0123456789abcdef0123456789abcdef http://img01.taobao.localhost/q.jpg",
                   "0 @2 1627207:28326  "}));
  EXPECT_EQ(RecordSkus(*goods), (Lines{"[0] 1627207:28341;20509:28314; x0", "[302] 1627207:28326;20509:28314; x4"}));
  // The texts follow the chains.
  FlushSkus(*goods);
  EXPECT_EQ(goods->skus.find(u"301"), tstring::npos);
}

TEST_F(LinkTest, ACreationsAnswerEitherNamesTheRecordOrStopsTheUpload) {
  struct Case {
    const char* label;
    int32_t result;
    std::optional<tstring> newId;
    bool stopped;
    int32_t returned;
    const char* message;
    bool onMarketplace;
  };
  const Case cases[] = {
      {"created", 0, u"1600000321", false, 0, "", true},
      {"no id", 0, std::nullopt, false, rc::kFail, "新建商品失败，系统内部错误", false},
      {"an empty id", 0, u"", false, rc::kFail, "新建商品成功，系统内部错误2", false},
      {"an id that is no number", 0, u"16x", false, rc::kFail, "新建商品成功，系统内部错误2", false},
      {"refused", rc::kServiceError, std::nullopt, false, rc::kServiceError, "新建商品失败，类目错误", false},
      {"not connected", rc::kConnectFailed, std::nullopt, false, rc::kConnectFailed,
       "新建商品失败，无法连接淘宝网（错误代码0x8f010101）", false},
      {"cancelled", rc::kReadFailed, std::nullopt, true, rc::kReadFailed, "新建商品失败，操作被终止", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto goods = NewGoods();
    const tstring localId = goods->num_iid;
    CMyString message;
    // The id goes as a pointer, so no id (null) is told apart from an empty one.
    const int32_t returned = ApplyWebCreation(*goods, c.result, c.newId ? &*c.newId : nullptr, c.stopped,
                                              T("类目错误"), message);
    EXPECT_EQ(Hex(returned), Hex(c.returned));
    EXPECT_EQ(U8(message.view()), c.message);
    EXPECT_EQ((goods->s_flags & kGoodsOnMarketplace) != 0, c.onMarketplace);
    // Without the mark the record keeps the local id it had.
    EXPECT_EQ(goods->num_iid, c.onMarketplace ? *c.newId : localId);
  }
}

TEST_F(LinkTest, ASavesAnswerWritesTheIdsBackOrTellsWhyItFailed) {
  CTOPItem saved;
  // Only the "saved" case passes this record, so only there may the record take 1600000654.
  saved.num_iid = u"1600000654";
  struct Case {
    const char* label;
    int32_t result;
    const CTOPItem* saved;
    bool stopped;
    int32_t returned;
    const char* message;  // the message held "earlier; " before
  };
  // A refusal and a send failure replace the earlier message; a cancel and a success without a
  // record append to it; a real success leaves it as it was.
  const Case cases[] = {
      {"saved", 0, &saved, false, 0, "earlier; "},
      {"refused: the message is replaced", rc::kServiceError, nullptr, false, rc::kServiceError,
       "更新商品失败，15:Remote service error"},
      {"timed out: said in words, whatever text an older call left", rc::kSendFailed, nullptr, false,
       rc::kSendFailed, "更新商品失败，无法连接淘宝网（错误代码0x8f010103）"},
      {"cancelled: the message is added to", rc::kReadFailed, nullptr, true, rc::kReadFailed,
       "earlier; 更新商品失败，用户取消操作"},
      {"success without a record is no success", 0, nullptr, false, rc::kFail, "earlier; 更新商品失败，系统内部错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto goods = NewGoods();
    CMyString message;
    message.Append(u"earlier; ");
    const int32_t returned =
        ApplySaveOutcome(*goods, c.result, c.saved, true, c.stopped, u"15:Remote service error", message);
    EXPECT_EQ(Hex(returned), Hex(c.returned));
    EXPECT_EQ(U8(message.view()), c.message);
    EXPECT_EQ(goods->num_iid == u"1600000654", c.returned == 0 && c.saved != nullptr);
  }
}

// Every failure of a call is told in words, the same for the downloads and the uploads: the
// service's own text where it gave one, else what the code means, with the code.
TEST(ServiceFailureReasonTest, EveryFailureIsToldInWords) {
  struct Case {
    ResultCode code;
    const char16_t* text;
    const char16_t* reason;
  };
  // A connect failure uses its words even when the service gave text, and a refused session has
  // fixed words. A service error or a plain failure takes the service's text when there is one,
  // else the code's words with the code in hex.
  const Case cases[] = {
      {rc::kSendFailed, u"", u"无法连接淘宝网（错误代码0x8f010103）"},
      {rc::kConnectFailed, u"15:Remote service error; isp.timeout:超时", u"无法连接淘宝网（错误代码0x8f010101）"},
      {rc::kReadFailed, u"", u"无法连接淘宝网（错误代码0x8f010106）"},
      {rc::kSessionInvalid, u"27:Invalid session; :", u"淘宝网拒绝了当前的登录（登录已失效）"},
      {rc::kServiceError, u"15:Remote service error; isv.invalid-parameter:参数错误",
       u"15:Remote service error; isv.invalid-parameter:参数错误"},
      {rc::kServiceError, u"", u"淘宝网没有接受这次操作（错误代码0x81010102）"},
      {rc::kBadAnswer, u"", u"淘宝网的回答无法读取（错误代码0x81010101）"},
      {rc::kNotAResponse, u"", u"淘宝网的回答无法读取（错误代码0x81010104）"},
      {rc::kEmptyAnswer, u"", u"淘宝网的回答无法读取（错误代码0x81010110）"},
      {rc::kFail, u"【宝贝标题】不能为空", u"【宝贝标题】不能为空"},
      {rc::kFail, u"", u"操作没有完成（错误代码0x80000000）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.code));
    EXPECT_EQ(U8(ServiceFailureReason(c.code, c.text)), U8(c.reason));
    // A ListFailure built from the same code and text must give the same reason.
    EXPECT_EQ(U8((ListFailure{c.code, c.text}.Reason())), U8(c.reason)) << "the downloads say it otherwise";
  }
}

}  // namespace
}  // namespace linktest
