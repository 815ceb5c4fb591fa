#pragma once
// The editor's tests: the real plug-in against the in-process simulator over a private store
// (tests/link/link_store_support.h), with the marketplace tables fetched through the link, the
// program's dictionary and zone table, the seller's account current, and the editor's services
// played by recorders: boxes are recorded and answered, the open-file dialog answers from a
// script, jobs run on the headless runner.
#include <gtest/gtest.h>

#include <QApplication>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/link/link_recorders.h"
#include "tests/link/link_store_support.h"
#include "velqor/foundation/file_chooser.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/editor/editor_services.h"
#include "velqor/ui/editor/goods_form.h"

namespace editortest {

using linktest::T;
using linktest::U8;

// The seeded shop (tools/marketsim/shop_seed.cpp): the first item, in the leaf category
// kLeafCid, with brand 云裳 and its series 春语系列, style 通勤, colours 白色 and 红色, sizes S and M,
// four SKUs, three pictures, a colour alias, shop directories 1001, 1002 and 1003, no postage
// template, the standard product 12345678. The second item is a T-shirt (50000671) with a postage
// template and three sizes.
inline constexpr uint64_t kFirstItem = 15200000001;
inline constexpr uint64_t kSecondItem = 15200000002;
inline constexpr int32_t kBrandPid = 20000;
inline constexpr int32_t kSeriesPid = 21921;
inline constexpr int32_t kArticlePid = 13021751;
inline constexpr int32_t kStylePid = 20663;
inline constexpr int32_t kColourPid = 1627207;
inline constexpr int32_t kSizePid = 20509;
inline constexpr int32_t kCloudBrand = 3275069;  // 云裳, the brand with a series
inline constexpr int32_t kInkBrand = 3275070;    // 墨尚
inline constexpr int32_t kSpringSeries = 3301001;
inline constexpr int32_t kSweetStyle = 3267961;  // 甜美, the standard product's bound style
inline constexpr int32_t kWhite = 28320;
inline constexpr int32_t kBlack = 28341;
inline constexpr int32_t kRed = 28326;
inline constexpr int32_t kSizeS = 28314;
inline constexpr int32_t kSizeM = 28315;
inline constexpr int32_t kSizeL = 28316;

// The open-file dialog, answering from a script (nothing once the script is used up).
class ScriptedFiles final : public IFileChooser {
 public:
  std::optional<tstring> ChooseSaveFile(tstring_view) override { return std::nullopt; }
  std::optional<tstring> ChooseOpenFile(tstring_view filter, tstring_view title) override;
  std::optional<tstring> ChooseFolder() override { return std::nullopt; }

  std::deque<std::optional<tstring>> answers;
  std::vector<tstring> asked;  // "title|filter" of each dialog
};

// The seller's item as the own-shop download makes it: fetched through `link` (logged in), its
// pictures entered in `pictures`, on the marketplace in state 4, owned by `owner`.
std::unique_ptr<tag_TbGoods> DownloadItem(CPlugTaobao& link, CPictureStore& pictures, tstring_view owner,
                                          uint64_t numIid);
// The account's shop directories 1001 "新品上架" and 1002 "女装专区" (with 1003 "连衣裙" below it
// unless `withoutDresses`), as the shop-category download leaves them.
void AddSellerShopDirs(CTBResManager& tables, tstring_view account, bool withoutDresses);
// A JPEG file of the given size in the store's temporary folder, its left part (up to `split`
// columns) red and the rest blue; its path.
tstring JpegFile(const std::string& name, int width, int height, int split);
// Every field of a record by id, as the goods file would store it (the description and the owner
// left out).
std::map<std::string, std::string> Fields(const tag_TbGoods& record);
// The entries of a picture list: "local id #id @position address".
std::vector<std::string> Pictures(tstring_view itemImgs);

// The fields of the marketplace's item that going up after an edit of its title and SKU prices
// leaves as they were (the SKUs themselves are the caller's to compare).
void ExpectUntouchedItemFields(const marketsim::Item& before, const marketsim::Item& after);

class EditorTest : public linktest::LinkStoreTest {
 protected:
  EditorTest();
  void SetUp() override;
  void TearDown() override;

  // DownloadItem through the fixture's link (logged in first) into its picture store.
  std::unique_ptr<tag_TbGoods> DownloadedItem(uint64_t numIid);
  // The form over this test's tables and store.
  CGoodsForm Form() { return CGoodsForm(FormSources()); }
  GoodsFormSources FormSources();
  // AddSellerShopDirs for the seller in the fixture's tables.
  void AddShopDirs(bool withoutDresses);
  // An address on the simulator's picture servers that serves the placeholder picture.
  std::string SimulatorPictureAddress();

  CTBResManager tables;
  CResMgr resources;
  linktest::RecordingPrompt prompt;
  ScriptedFiles files;
  CHeadlessWait jobs;
  EditorServices services;
  std::unique_ptr<CGoodsStore::AccountGoods> sellerGoods;
};

// The programs' res folder.
tstring BinResFolder();

}  // namespace editortest
