// Description pictures moved into the seller's picture space: the real plug-in against the
// simulator, whose picture servers hold pictures of other sellers' folders, under the headless
// job runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/foundation/test_folders_support.h"
#include "tests/link/link_fixture.h"
#include "tests/link/link_store_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/link/desc_images.h"
#include "velqor/store/goods_file.h"

namespace {

using linktest::T;
using linktest::U8;
using Kind = CHeadlessWait::Call::Kind;
namespace fs = std::filesystem;

// A folder of another seller on the picture servers.
constexpr uint64_t kForeignFolder = 668800123;

// "{NAME}" in the template replaced by the value of NAME.
std::string Fill(std::string text, const std::map<std::string, std::string>& values) {
  for (const auto& [name, value] : values) {
    const std::string token = "{" + name + "}";
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
      text.replace(at, token.size(), value);
  }
  return text;
}

class DescImagesMoveTest : public linktest::LinkStoreTest {
 protected:
  DescImagesMoveTest() : LinkStoreTest({u"num_iid", u"title", u"flagtaobao"}) {}

  void SetUp() override {
    LinkStoreTest::SetUp();
    if (HasFatalFailure()) return;
    LogInSeller();
    if (HasFatalFailure()) return;
    sellerId_ = shop().With([](const marketsim::ShopData& data) {
      return data.FindMember(linktest::kSeller)->userId;
    });
    pictureBase_ = shop().With([](const marketsim::ShopData& data) { return data.pictureBaseUrl; });
    DescImageMap().LoadDescImageIndex(T(linktest::kSeller), static_cast<int64_t>(sellerId_));
    sim().ClearRequests();  // the log-in's
  }
  void TearDown() override {
    DescImageMap().FreeDescImageIndex();
    LinkStoreTest::TearDown();
  }

  // A picture of another seller on the picture servers, with bytes of its own; its address.
  std::string ForeignPicture(const std::string& bytes) {
    return shop().With([&](marketsim::ShopData& data) {
      return data.ItemPictureUrl(data.StorePicture("i1/" + std::to_string(kForeignFolder), bytes));
    });
  }
  static std::string PictureBytes(const std::string& name) {
    return std::string("\xFF\xD8\xFF\xE0", 4) + "picture " + name + std::string(2000, static_cast<char>(name.size()));
  }
  // The bytes the picture servers keep for an address; empty when none.
  std::string ServedBytes(const std::string& address) {
    return shop().With([&](const marketsim::ShopData& data) {
      const auto found = data.pictureBytes.find(data.PictureKeyOf(address));
      return found == data.pictureBytes.end() ? std::string() : found->second;
    });
  }
  static std::string PathOf(const std::string& address) { return address.substr(address.find('/', 8)); }
  static std::string FileNameOf(const std::string& address) { return address.substr(address.rfind('/') + 1); }

  // The picture-space address the map holds for a foreign picture; empty when none.
  std::string MovedTo(const std::string& address) {
    const auto moved = DescImageMap().FindPicture(kForeignFolder, T(FileNameOf(address)));
    return moved ? U8(moved->newimgsrc) : std::string();
  }
  // The pictures in the sellers' picture spaces.
  size_t SpacePictures() {
    return shop().With([](const marketsim::ShopData& data) { return data.pictures.size(); });
  }
  std::string StoreFolder(const std::string& name) const { return U8(StoreRoot()) + "/" + name; }
  static size_t FilesIn(const std::string& folder) {
    std::error_code ignored;
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder, ignored), fs::directory_iterator()));
  }

  CUploadQueue queue{accounts, nullptr};
  uint64_t sellerId_ = 0;
  std::string pictureBase_;
};

TEST_F(DescImagesMoveTest, ForeignPicturesAreMovedOnceAndOnlyTheirAddressesChange) {
  const std::string a = ForeignPicture(PictureBytes("a"));
  const std::string b = ForeignPicture(PictureBytes("b"));
  const std::string missing = pictureBase_ + "/bao/uploaded/i1/" + std::to_string(kForeignFolder) + "/T1missing.jpg";
  const std::string own = pictureBase_ + "/bao/uploaded/i1/" + std::to_string(sellerId_) + "/T1own.jpg";
  const std::string page =
      "<p align=\"center\">2012春装新款 雪纺连衣裙&nbsp;</p>\r\n<img src=\"{A}\" alt='碎花'><br>\n"
      "<IMG SRC='{B}' width=750>\t<img src=\"{OWN}\"><img src=http://www.example.invalid/3/p.jpg>"
      "<img src=\"{MISSING}\"><p><img src={A2}></p><!-- <img src=\"{COMMENT}\"> -->\r\n";
  const std::string before = Fill(page, {{"A", a}, {"A2", a}, {"COMMENT", a}, {"B", b + "?x=1&amp;y=2"},
                                         {"OWN", own}, {"MISSING", missing}});

  const size_t spacePictures = SpacePictures();
  CHeadlessWait wait;
  tstring converted = u"untouched";
  int failed = -1;
  ASSERT_EQ(ConvertDescImages(wait, link, T(before), converted, &failed), 1);

  // Both foreign pictures are in the seller's own folder of the picture space now, with their bytes.
  const std::string newA = MovedTo(a);
  const std::string newB = MovedTo(b);
  const std::string sellerFolder = "/imgextra/i1/" + std::to_string(sellerId_) + "/";
  ASSERT_NE(newA.find(sellerFolder), std::string::npos) << newA;
  ASSERT_NE(newB.find(sellerFolder), std::string::npos) << newB;
  EXPECT_NE(newA, newB);
  EXPECT_EQ(ServedBytes(newA), PictureBytes("a"));
  EXPECT_EQ(ServedBytes(newB), PictureBytes("b"));

  // Every qualifying address replaced, every other character as it was; the comment is no picture.
  EXPECT_EQ(U8(converted), Fill(page, {{"A", newA}, {"A2", newA}, {"COMMENT", a}, {"B", newB}, {"OWN", own},
                                       {"MISSING", missing}}));
  EXPECT_EQ(failed, 1) << "the picture that could not be downloaded";

  // A picture used twice is fetched and uploaded once; the missing one was asked for once.
  EXPECT_EQ(RequestsTo(PathOf(a)).size(), 1u);
  EXPECT_EQ(RequestsTo(PathOf(b)).size(), 1u);
  EXPECT_EQ(RequestsTo(PathOf(missing)).size(), 1u);
  EXPECT_TRUE(RequestsTo(PathOf(own)).empty());
  EXPECT_EQ(SpacePictures(), spacePictures + 2);

  // The copies are kept under names of their addresses; nothing is left in the temporary folder.
  const auto recordA = DescImageMap().FindPicture(kForeignFolder, T(FileNameOf(a)));
  ASSERT_TRUE(recordA.has_value());
  EXPECT_EQ(U8(recordA->imgsrcurl), a);
  EXPECT_EQ(recordA->userid, static_cast<int64_t>(kForeignFolder));
  EXPECT_EQ(U8(recordA->localfile),
            StoreFolder("data/") + linktest::kSeller + "/descimage/" + U8(LocalCopyName(T(a), T(FileNameOf(a)))));
  EXPECT_EQ(foundation_test::ReadBytes(U8(recordA->localfile)), PictureBytes("a"));
  EXPECT_EQ(FilesIn(StoreFolder("TMP")), 0u);
  EXPECT_FALSE(DescImageMap().FindPicture(kForeignFolder, u"T1missing.jpg").has_value());

  // The single job offers no cancel, shows its text and counts the six pictures.
  const std::vector<CHeadlessWait::Call> calls = wait.Calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, Kind::kEnableCancel);
  EXPECT_FALSE(calls[0].flag);
  EXPECT_EQ(calls[1].kind, Kind::kSetText);
  EXPECT_EQ(calls[1].text, u"\u3000\u3000正在进行宝贝描述引用图片转换....");
  EXPECT_EQ(calls[2].kind, Kind::kSetRange);
  EXPECT_EQ(calls[2].high, 6);

  // The map file is written and reads back.
  ASSERT_TRUE(DescImageMap().SaveDescImageIndex());
  const std::string mapFile =
      StoreFolder("data/") + linktest::kSeller + "/descimagemap/" + std::to_string(kForeignFolder) + "_imgidx.csv";
  const auto saved = ReadDescImageMapFile(T(mapFile));
  ASSERT_TRUE(saved.has_value());
  ASSERT_EQ(saved->size(), 2u);
  EXPECT_EQ(U8((*saved)[0].newimgsrc), newA);
  EXPECT_EQ(U8((*saved)[1].imgsrcurl), b + "?x=1&y=2");
  EXPECT_EQ(U8((*saved)[1].newimgsrc), newB);
}

TEST_F(DescImagesMoveTest, AMovedPictureIsReusedByLaterDescriptionsWithoutAnyRequest) {
  const std::string a = ForeignPicture(PictureBytes("a"));
  tstring first;
  CHeadlessWait wait;
  ASSERT_EQ(ConvertDescImages(wait, link, T("<img src=\"" + a + "\">"), first), 1);
  const std::string newA = MovedTo(a);
  ASSERT_FALSE(newA.empty());

  // As after a new log-in: the map comes back from its files.
  DescImageMap().FreeDescImageIndex();
  DescImageMap().LoadDescImageIndex(T(linktest::kSeller), static_cast<int64_t>(sellerId_));
  sim().ClearRequests();

  // Another picture server and another letter case of the file name: the same picture.
  std::string elsewhere = a;
  elsewhere.replace(elsewhere.find("img01."), 6, "img02.");
  elsewhere.replace(elsewhere.rfind(".jpg"), 4, ".JPG");
  tstring second;
  CHeadlessWait again;
  ASSERT_EQ(ConvertDescImages(again, link, T("<html><body>\n<img src=\"" + elsewhere + "\">\n</body></html>"), second), 1);
  EXPECT_EQ(U8(second), "\n<img src=\"" + newA + "\">\n") << "the body's content";
  EXPECT_TRUE(sim().Requests().empty());
}

TEST_F(DescImagesMoveTest, DescriptionsWithoutForeignPicturesStayAsTheyAre) {
  const std::string own = pictureBase_ + "/bao/uploaded/i1/" + std::to_string(sellerId_) + "/T1own.jpg";
  const std::string html = "<p><img src=\"" + own + "\"><img src=\"http://www.example.invalid/1/p.jpg\">"
                           "<img src=\"pictures/2/p.jpg\"><img></p>";
  CHeadlessWait wait;
  tstring converted = u"untouched";
  int failed = -1;
  EXPECT_EQ(ConvertDescImages(wait, link, T(html), converted, &failed), 0);
  EXPECT_EQ(converted, u"untouched");
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(sim().Requests().empty());
  EXPECT_TRUE(DescImageMap().Entries().empty());
}

TEST_F(DescImagesMoveTest, AFailedUploadKeepsTheAddressAndIsTriedAgainNextTime) {
  const std::string a = ForeignPicture(PictureBytes("a"));
  const tstring html = T("<img src=\"" + a + "\">");
  faults().Add("taobao.picture.upload",
               marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isv.picture-upload-failed", "图片上传失败")));
  CHeadlessWait wait;
  tstring converted = u"untouched";
  int failed = -1;
  EXPECT_EQ(ConvertDescImages(wait, link, html, converted, &failed), 0);
  EXPECT_EQ(converted, u"untouched");
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(DescImageMap().Entries().empty());
  EXPECT_EQ(FilesIn(StoreFolder("TMP")), 0u);
  EXPECT_EQ(FilesIn(StoreFolder("data/") + linktest::kSeller + "/descimage"), 0u);

  CHeadlessWait again;
  EXPECT_EQ(ConvertDescImages(again, link, html, converted, &failed), 1);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(U8(converted), "<img src=\"" + MovedTo(a) + "\">");
  EXPECT_EQ(RequestsTo(PathOf(a)).size(), 2u);
}

// A goods record of the seller in an upload state, whose description is only in its file.
std::unique_ptr<tag_TbGoods> WithDescriptionFile(std::unique_ptr<tag_TbGoods> goods, const std::string& title,
                                                 const std::string& description, int32_t state = 1) {
  goods->title = T(title);
  goods->uploadState = state;
  goods->desc = T(description);
  goods->flags |= kGoodsDescLoaded | kGoodsDescChanged;
  EXPECT_TRUE(SaveGoodsDesc(*goods));
  goods->desc.clear();
  goods->flags &= ~(kGoodsDescLoaded | kGoodsDescChanged);
  return goods;
}

// The new descriptions are changes like any other: records on the marketplace become "changed"
// (to be uploaded again), every changed record is stamped and its files are written at once.
TEST_F(DescImagesMoveTest, TheGoodsListJobMarksTheDescriptionsItChanged) {
  const std::string a = ForeignPicture(PictureBytes("a"));
  const std::string b = ForeignPicture(PictureBytes("b"));
  const std::string own = pictureBase_ + "/bao/uploaded/i1/" + std::to_string(sellerId_) + "/T1own.jpg";
  tag_TbGoods* foreign =
      Store(WithDescriptionFile(NewGoods(), "碎花连衣裙", "<p>说明</p><img src=\"" + a + "\"><p>尾</p>", 4));
  tag_TbGoods* inStock = Store(WithDescriptionFile(NewGoods(), "库存连衣裙", "<img src=\"" + b + "\">", 5));
  tag_TbGoods* fresh = Store(WithDescriptionFile(NewGoods(), "新宝贝", "<img src=\"" + a + "\">", 1));
  tag_TbGoods* ownOnly = Store(WithDescriptionFile(NewGoods(), "自家图片", "<img src=\"" + own + "\">", 4));
  auto noDescription = NewGoods();
  noDescription->title = u"no description";
  noDescription->desc.clear();
  noDescription->flags = (noDescription->flags | kGoodsDescLoaded) & ~kGoodsDescChanged;
  tag_TbGoods* empty = Store(std::move(noDescription));
  for (tag_TbGoods* record : {foreign, inStock, fresh, ownOnly, empty}) record->changeStamp = 0;
  const int32_t localBefore = seller->localCount;
  const int32_t onSaleBefore = seller->onSaleCount;
  view.Clear();
  const int64_t later = ProgramClockNow() + 60;
  SetProgramClock(later);

  CHeadlessWait wait;
  int failed = -1;
  ASSERT_EQ(ConvertGoodsDescImages(wait, link, goods, queue, {foreign, inStock, fresh, ownOnly, empty}, &failed), 1);
  EXPECT_EQ(failed, 0);

  const std::string newA = MovedTo(a);
  const std::string newB = MovedTo(b);
  EXPECT_EQ(U8(foreign->desc), "<p>说明</p><img src=\"" + newA + "\"><p>尾</p>");
  EXPECT_EQ(U8(inStock->desc), "<img src=\"" + newB + "\">");
  EXPECT_EQ(U8(fresh->desc), "<img src=\"" + newA + "\">");
  // On the marketplace: changed, to be uploaded again; a new record stays new. All three stamped.
  EXPECT_EQ(foreign->uploadState, 6);
  EXPECT_EQ(inStock->uploadState, 6);
  EXPECT_EQ(fresh->uploadState, 1);
  for (tag_TbGoods* record : {foreign, inStock, fresh}) {
    EXPECT_EQ(record->changeStamp, later);
    // The description file holds the new text, and nothing is left to save.
    EXPECT_EQ(record->flags & kGoodsDescChanged, 0u);
    tag_TbGoods reread;
    reread.owner = record->owner;
    reread.num_iid = record->num_iid;
    EXPECT_EQ(U8(GetGoodsDesc(reread)), U8(record->desc));
    const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(*GoodsFilePath(*record));
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(onDisk->uploadState, record->uploadState);
  }
  // Counted again in their new state: the local count stays, the on-sale count follows the flag.
  EXPECT_EQ(seller->localCount, localBefore);
  EXPECT_EQ(seller->onSaleCount, onSaleBefore);
  // Rows redrawn for the changed records only.
  std::vector<tstring> updates;
  for (const tstring& call : view.Calls())
    if (call.starts_with(u"row ")) updates.push_back(call);
  EXPECT_EQ(updates, (std::vector<tstring>{u"row " + foreign->num_iid, u"row " + inStock->num_iid,
                                           u"row " + fresh->num_iid}));

  EXPECT_EQ(U8(ownOnly->desc), "<img src=\"" + own + "\">");
  EXPECT_EQ(ownOnly->uploadState, 4);
  EXPECT_EQ(ownOnly->changeStamp, 0);
  EXPECT_EQ(ownOnly->flags & kGoodsDescChanged, 0u);
  EXPECT_EQ(empty->flags & kGoodsDescChanged, 0u);
  EXPECT_EQ(empty->changeStamp, 0);

  // The goods on the main bar, each title on the detail line, the pictures on the second bar.
  std::vector<std::string> details;
  int goodsRange = -1;
  std::vector<int> pictureRanges;
  for (const CHeadlessWait::Call& call : wait.Calls()) {
    if (call.kind == Kind::kSetDetailText) details.push_back(U8(call.text));
    if (call.kind == Kind::kSetRange) goodsRange = call.high;
    if (call.kind == Kind::kSetRange2) pictureRanges.push_back(call.high);
  }
  EXPECT_EQ(details, (std::vector<std::string>{"", "碎花连衣裙", "库存连衣裙", "新宝贝", "自家图片", "no description"}));
  EXPECT_EQ(goodsRange, 5);
  EXPECT_EQ(pictureRanges, (std::vector<int>{1, 1, 1, 1, 0}));
}

TEST_F(DescImagesMoveTest, CancellingTheGoodsListJobStopsAfterTheCurrentPicture) {
  const std::string a = ForeignPicture(PictureBytes("a"));
  const std::string b = ForeignPicture(PictureBytes("b"));
  const std::string c = ForeignPicture(PictureBytes("c"));
  tag_TbGoods* first = Store(WithDescriptionFile(NewGoods(), "first", "<img src=\"" + a + "\"><img src=\"" + b + "\">"));
  tag_TbGoods* second = Store(WithDescriptionFile(NewGoods(), "second", "<img src=\"" + c + "\">"));

  CHeadlessWait wait;
  wait.OnCall([&wait](const CHeadlessWait::Call& call) {
    if (call.kind == Kind::kSetPos2) wait.Cancel();
  });
  EXPECT_EQ(ConvertGoodsDescImages(wait, link, goods, queue, {first, second}), 1);
  EXPECT_EQ(U8(first->desc), "<img src=\"" + MovedTo(a) + "\"><img src=\"" + b + "\">");
  EXPECT_EQ(second->flags & kGoodsDescChanged, 0u);
  EXPECT_TRUE(RequestsTo(PathOf(b)).empty());
  EXPECT_TRUE(RequestsTo(PathOf(c)).empty());
}

}  // namespace
