// Downloads that cannot finish an item leave the stored record as it was: a picture that fails,
// a connection dropped part-way, a cancel while a picture is on its way. And the item's properties
// stay as they are over download, edit and upload round trips.
#include <gtest/gtest.h>

#include <string>

#include "platform/format.h"
#include "platform/atomic_file.h"
#include "tests/downloads/test_downloader_support.h"
#include "tools/marketsim/canned_answer.h"
#include "velqor/link/goods_downloader.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_lists.h"

namespace downloadtest {
namespace {

// The path of an address, as the simulator's scripts name it.
std::string PathOf(const std::string& url) {
  const size_t host = url.find("://");
  return url.substr(url.find('/', host == std::string::npos ? 0 : host + 3));
}

class WholeDownloadTest : public DownloaderTest {
 protected:
  void SetUp() override {
    DownloaderTest::SetUp();
    if (HasFatalFailure()) return;
    for (const marketsim::Item& item : ShopItems("onsale")) {
      if (item.images.size() >= 2 && !item.propImages.empty()) {
        target = item;
        break;
      }
    }
    ASSERT_NE(target.numIid, 0u);
    // A first download stores every item whole.
    CGoodsGetList first(Store(), ExistingGoods::kReplace, false);
    ASSERT_EQ(RunDownloader(Host(), first), 1);
    ASSERT_EQ(first.Failed(), 0);
    stored = Local(target.numIid);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(GoodsItemImgs(*stored).size(), target.images.size());
    ASSERT_EQ(GoodsPropImgs(*stored).size(), target.propImages.size());
    fileBefore = GoodsFileBytes();
    ASSERT_FALSE(fileBefore.empty());
    onSale = static_cast<int>(ShopItems("onsale").size());
  }

  std::string GoodsFileBytes() {
    const tag_TbGoods* record = Local(target.numIid);
    if (!record) return {};
    return platform::ReadWholeFile(U8(GoodsFilePath(*record).value_or(u""))).value_or("");
  }

  // The target's record is the one the first download stored, with every picture, on disk too.
  void ExpectStoredRecordWhole() {
    // A replaced record is freed: nothing of `stored` is read unless it is still the account's.
    ASSERT_EQ(Local(target.numIid), stored) << "not replaced";
    EXPECT_EQ(GoodsItemImgs(*stored).size(), target.images.size());
    EXPECT_EQ(GoodsPropImgs(*stored).size(), target.propImages.size());
    EXPECT_EQ(GoodsMainPics(*stored).size(), 1u);
    for (const tag_GoodsImg& picture : GoodsItemImgs(*stored)) EXPECT_FALSE(PictureFile(picture.localId).empty());
    EXPECT_EQ(GoodsFileBytes(), fileBefore);
  }

  marketsim::Item target;
  tag_TbGoods* stored = nullptr;
  std::string fileBefore;
  int onSale = 0;
};

TEST_F(WholeDownloadTest, AnItemWhosePictureFailsDoesNotReplaceTheStoredRecordAndCountsAsFailed) {
  struct Case {
    const char* label;
    marketsim::CannedAnswer answer;
  };
  marketsim::CannedAnswer dropped = marketsim::CannedAnswer::Picture(marketsim::PlaceholderJpeg());
  dropped.closeAfterBytes = 10;
  const Case cases[] = {
      {"not found", marketsim::CannedAnswer::Page("gone", 404)},
      {"connection dropped part-way", dropped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    prompt.answer = kIdOk;
    // The second item picture fails; the item and its first picture come as usual.
    sim().Script(PathOf(target.images[1].url), c.answer);

    CGoodsGetList job(Store(), ExistingGoods::kReplace, false);
    ASSERT_EQ(RunDownloader(Host(), job), 1);

    EXPECT_EQ(job.Stored(), onSale - 1);
    EXPECT_EQ(job.Failed(), 1);
    ExpectStoredRecordWhole();
    EXPECT_EQ(view.StatusTexts().back(), platform::Format(u"%d件宝贝下载成功，1件下载失败！", onSale - 1));
    const Box box = prompt.Boxes().back();
    EXPECT_EQ(box.type, kMbOk | kMbIconWarning);
    EXPECT_EQ(box.text, platform::Format(u"从淘宝网下载数据完毕，1件宝贝下载失败，本地原有的记录未被改动。\r\n"
                                         u"宝贝%s的图片下载失败：%s",
                                         T(std::to_string(target.numIid)), T(target.images[1].url)));
  }
}

TEST_F(WholeDownloadTest, ACancelWhileAPictureIsOnItsWayLeavesTheStoredRecordWhole) {
  marketsim::CannedAnswer stalled = marketsim::CannedAnswer::Picture(marketsim::PlaceholderJpeg());
  stalled.delayBeforeHeadersMs = marketsim::kForever;
  stalled.onStall = [this] { jobs.Cancel(); };
  sim().Script(PathOf(target.propImages.front().url), stalled);

  CGoodsGetList job(Store(), ExistingGoods::kReplace, false);
  ASSERT_EQ(RunDownloader(Host(), job), 2);

  ExpectStoredRecordWhole();
  EXPECT_GE(job.Failed(), 1);
  EXPECT_EQ(view.StatusTexts().back(), platform::Format(u"操作被取消，已成功下载%d件宝贝，%d件下载失败！",
                                                        job.Stored(), job.Failed()));
}

TEST_F(WholeDownloadTest, DownloadEditUploadRoundTripsLeaveThePropertiesAsAfterTheFirst) {
  ASSERT_FALSE(target.skus.empty());
  std::vector<std::string> props;
  for (int cycle = 1; cycle <= 3; ++cycle) {
    SCOPED_TRACE(cycle);
    if (cycle > 1) {
      CGoodsGetList download(Store(), ExistingGoods::kReplace, false);
      ASSERT_EQ(RunDownloader(Host(), download), 1);
    }
    tag_TbGoods* record = Local(target.numIid);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(SetGoodsField(kFieldPrice, T(std::to_string(100 + cycle) + ".00"), *record));
    ASSERT_EQ(linktest::Hex(link.UploadGoods(*record, nullptr)), linktest::Hex(0)) << U8(record->failed_reason);
    props.push_back(ShopItem(target.numIid)->props);
  }
  EXPECT_EQ(props[1], props[0]);
  EXPECT_EQ(props[2], props[0]);
  // Each SKU pair is there once.
  for (const marketsim::Sku& sku : target.skus) {
    const std::string pair = sku.properties.substr(0, sku.properties.find(';'));
    size_t count = 0;
    for (size_t at = props[0].find(pair); at != std::string::npos; at = props[0].find(pair, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << pair << " in " << props[0];
  }
}

}  // namespace
}  // namespace downloadtest
