/*
 * Sets up the editor's test fixture and the helpers its tests share. SetUp wires the marketplace
 * tables, the resource manager and the editor's services to the fixture's link, store and
 * recorders, and TearDown unhooks the tables before the base fixture goes. Other helpers download
 * an item into a goods record, seed shop directories, write test JPEGs, and flatten records,
 * picture lists and marketplace items into comparable text.
 */
#include "tests/ui/editor/editor_test_support.h"

#include <QImage>
#include <QPainter>
#include <set>

#include "tests/ui/ui_test_app.h"
#include "velqor/foundation/folders.h"
#include "velqor/link/downloaded_goods.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/foundation/typed_value.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_lists.h"
#include "velqor/ui/qt_text.h"

namespace editortest {

// Every call records "title|filter", even once the script is empty. Answers are taken front first,
// and a scripted nullopt stands for a cancelled dialog.
std::optional<tstring> ScriptedFiles::ChooseOpenFile(tstring_view filter, tstring_view title) {
  asked.push_back(tstring(title) + u"|" + tstring(filter));
  if (answers.empty()) return std::nullopt;
  std::optional<tstring> answer = answers.front();
  answers.pop_front();
  return answer;
}

tstring BinResFolder() { return linktest::T(VELQOR_BIN_DIR) + u"/res"; }

EditorTest::EditorTest()
    : LinkStoreTest({u"num_iid", u"title", u"cid", u"price", u"num", u"seller_cids", u"item_imgs", u"skus",
                     u"prop_imgs", u"flagtaobao"}) {}

// The test application must exist before any Qt object is made. The base SetUp must have run
// before `seller`, `goods`, `link` and `accounts` are used, so a fatal failure there stops here.
void EditorTest::SetUp() {
  ui_test::TestApplication();
  LinkStoreTest::SetUp();
  if (HasFatalFailure()) return;
  tables.UseFolders(TbResFolders{StoreRoot(), DataFolder(), BinResFolder()});
  tables.SetTableSource(&link);
  resources.UseFolders(ResMgrFolders{DataFolder(), BinResFolder(), BinFolder()});
  resources.SetCurrentAccountSource([this] { return accounts.CurrentName(); });
  // Every box is answered OK unless a test changes `prompt.answer`.
  prompt.answer = kIdOk;
  services.tbRes = [this](int32_t cid) { return tables.GetTbRes(cid); };
  services.prompt = &prompt;
  services.files = &files;
  services.jobs = &jobs;
  services.link = [this] { return &link; };
  services.loggedIn = [] { return false; };
  // The seller's goods view is made last because it needs `goods` and `*seller` from the base
  // fixture.
  sellerGoods = std::make_unique<CGoodsStore::AccountGoods>(goods, *seller);
}

// The tables hold a pointer to the base fixture's link, so they are detached and their caches
// freed before the base TearDown.
void EditorTest::TearDown() {
  tables.SetTableSource(nullptr);
  tables.FreeTbResCaches();
  LinkStoreTest::TearDown();
}

GoodsFormSources EditorTest::FormSources() {
  GoodsFormSources sources;
  sources.dict = resources.GetGoodsDict();
  sources.tables = &tables;
  sources.tbRes = services.tbRes;
  sources.resources = &resources;
  sources.pictures = &pictures;
  sources.account = seller;
  sources.goodsAccount = sellerGoods.get();
  return sources;
}

std::unique_ptr<tag_TbGoods> DownloadItem(CPlugTaobao& link, CPictureStore& pictures, tstring_view owner,
                                          uint64_t numIid) {
  CTOPItem item;
  // A nonzero result is shown in hex, but it only fails the expectation, and the record is still
  // built from whatever `item` holds.
  EXPECT_EQ(linktest::Hex(link.GetItem(nullptr, u"", T(std::to_string(numIid)), item)), linktest::Hex(0));
  auto record = std::make_unique<tag_TbGoods>();
  record->uploadState = 1;
  SetGoodsField(kFieldNumIid, item.num_iid, *record);
  ItemToGoods(*record, item, DownloadedGoodsOptions{.own = true, .saleProperties = true}, pictures, nullptr);
  MarkOwnGoods(*record, false);
  record->owner = tstring(owner);
  return record;
}

void AddSellerShopDirs(CTBResManager& tables, tstring_view account, bool withoutDresses) {
  tag_TbShopDirTable* table = tables.GetUserShopDirs(account);
  // This ASSERT returns only from this helper, not from the calling test.
  ASSERT_NE(table, nullptr);
  AddShopDir(T("新品上架"), 1, table, 1001, 0);
  AddShopDir(T("女装专区"), 2, table, 1002, 0);
  // Directory 1003 has parent 1002.
  if (!withoutDresses) AddShopDir(T("连衣裙"), 1, table, 1003, 1002);
}

tstring JpegFile(const std::string& name, int width, int height, int split) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::blue);
  // Columns 0 to split-1 are painted red. For example, JpegFile("x", 16, 16, 8) gives a left half
  // that is red and a right half that is blue.
  QPainter(&image).fillRect(0, 0, split, height, Qt::red);
  const tstring path = StoreRoot() + u"/TMP/" + T(name);
  // The save is saved at JPEG quality 95; if it fails, the failure is recorded but the path is
  // still returned.
  EXPECT_TRUE(image.save(ToQString(path), "JPG", 95));
  return path;
}

std::map<std::string, std::string> Fields(const tag_TbGoods& source) {
  // Fields are read from a CopyGoods copy, not from `source` itself.
  tag_TbGoods record = *CopyGoods(source);
  std::map<std::string, std::string> fields;
  for (int id = kFirstGoodsField; id <= kLastGoodsField; ++id) {
    // Keys are decimal field ids such as "146". Fields that GetGoodsField does not report are left
    // out of the map.
    if (id == kFieldDesc || id == kFieldOwner) continue;
    tag_GoodsValue value;
    if (GetGoodsField(id, record, value)) fields[std::to_string(id)] = U8(TypedValueToCompactText(value));
  }
  return fields;
}

std::vector<std::string> Pictures(tstring_view itemImgs) {
  std::vector<std::string> lines;
  for (const tag_GoodsImg& picture : ParseItemImgs(itemImgs))
    lines.push_back(U8(picture.localId) + " #" + std::to_string(picture.id) + " @" +
                    std::to_string(picture.position) + " " + U8(picture.url));
  return lines;
}

namespace {

// The pairs of a props text, each once.
std::set<std::string> PropPairs(const std::string& props) {
  std::set<std::string> pairs;
  // Empty pieces are dropped, and duplicates and order stop mattering. For example, "1:2;;3:4;1:2"
  // gives {"1:2", "3:4"}.
  for (size_t start = 0; start < props.size();) {
    size_t end = props.find(';', start);
    if (end == std::string::npos) end = props.size();
    if (end > start) pairs.insert(props.substr(start, end - start));
    start = end + 1;
  }
  return pairs;
}

}  // namespace

void ExpectUntouchedItemFields(const marketsim::Item& before, const marketsim::Item& after) {
  EXPECT_EQ(after.sellerCids, before.sellerCids);
  EXPECT_EQ(after.productId, before.productId);
  // The upload sends the record's props with the SKUs' pairs added: the same pairs.
  EXPECT_EQ(PropPairs(after.props), PropPairs(before.props));
  // The form closes the alias with ";".
  EXPECT_EQ(after.propertyAlias, before.propertyAlias + ";");
  EXPECT_EQ(after.inputPids, before.inputPids);
  EXPECT_EQ(after.inputStr, before.inputStr);
  EXPECT_EQ(after.images.size(), before.images.size());
  EXPECT_EQ(after.propImages.size(), before.propImages.size());
  EXPECT_EQ(after.price, before.price);
  EXPECT_EQ(after.num, before.num);
  EXPECT_EQ(after.outerId, before.outerId);
  EXPECT_EQ(after.freightPayer, before.freightPayer);
  EXPECT_EQ(after.postFee, before.postFee);
  EXPECT_EQ(after.validThru, before.validThru);
  EXPECT_EQ(after.approveStatus, before.approveStatus);
  EXPECT_EQ(after.hasDiscount, before.hasDiscount);
  EXPECT_EQ(after.stuffStatus, before.stuffStatus);
  EXPECT_EQ(after.autoRepost, before.autoRepost);
  EXPECT_EQ(after.listTime, before.listTime);
  EXPECT_EQ(after.state, before.state);
  EXPECT_EQ(after.city, before.city);
}

std::unique_ptr<tag_TbGoods> EditorTest::DownloadedItem(uint64_t numIid) {
  // The seller logs in only when the link holds no user name yet.
  if (link.KeptUserName().empty()) LogInSeller();
  return DownloadItem(link, pictures, seller->name, numIid);
}

void EditorTest::AddShopDirs(bool withoutDresses) { AddSellerShopDirs(tables, seller->name, withoutDresses); }

std::string EditorTest::SimulatorPictureAddress() {
  // The placeholder JPEG is stored in the seller's picture folder inside the shop's data, and that
  // picture's item address is returned.
  return shop().With([](marketsim::ShopData& data) {
    return data.ItemPictureUrl(
        data.StorePicture(data.PictureFolderOf(marketsim::Shop::kSellerNick), marketsim::PlaceholderJpeg()));
  });
}

}  // namespace editortest
