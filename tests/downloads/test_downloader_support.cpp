/*
 * Provides the downloader test fixture's shared pieces: a scripted log-in, a set-up that ties the
 * program-wide resource tables to this test's store and accounts and logs the seller in, and
 * helpers that reshape the simulated shop and seed local goods records. It also has readers that
 * turn recorded gateway request bodies back into their form fields. TearDown detaches the tables
 * before the base fixture tears down.
 */
#include "tests/downloads/test_downloader_support.h"

#include <filesystem>

#include "velqor/foundation/program_clock.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"

namespace downloadtest {

namespace {

// A '+' becomes a space, and '%' with two hex digits becomes one byte, so "a%2Bb+c" gives "a+b c".
// A '%' with fewer than two characters after it is kept as it is.
std::string PercentDecode(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      decoded += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

std::map<std::string, std::string> FormFields(std::string_view body) {
  std::map<std::string, std::string> fields;
  while (!body.empty()) {
    // find gives npos when no '&' is left, so the last piece runs to the end of the body.
    const size_t end = std::min(body.find('&'), body.size());
    const std::string_view piece = body.substr(0, end);
    const size_t eq = piece.find('=');
    // A piece without '=' maps its whole text to an empty value, and a repeated key keeps its last
    // value: "method=x&flag" gives {method: x, flag: ""}.
    fields[std::string(piece.substr(0, eq))] =
        eq == std::string_view::npos ? std::string() : PercentDecode(piece.substr(eq + 1));
    // end + 1 skips the '&'; for the last piece it is clamped to the size, which empties the body
    // and ends the loop.
    body.remove_prefix(std::min(end + 1, body.size()));
  }
  return fields;
}

}  // namespace

// An existing log-in answers 1 without a dialog, and ask == 0 answers 0 without counting one.
// Otherwise a dialog is counted, and it logs in only when dialogAccount is set.
int TestLogin::EnsureLogin(int ask) {
  if (loggedIn) return 1;
  if (ask == 0) return 0;
  ++dialogs;
  if (dialogAccount) {
    loggedIn = true;
    account = dialogAccount;
  }
  return loggedIn ? 1 : 0;
}

DownloaderTest::DownloaderTest()
    : LinkStoreTest({u"num_iid", u"title", u"flagtaobao", u"approve_status", u"seller_cids"}) {}

void DownloaderTest::SetUp() {
  LinkStoreTest::SetUp();
  if (HasFatalFailure()) return;
  // The program-wide tables start afresh for this test's store and follow its accounts.
  ResMgr().FreeUserCategories();
  // The source captures this fixture, so TearDown resets it before the fixture goes away.
  ResMgr().SetCurrentAccountSource([this] { return accounts.CurrentName(); });
  TbResMgr().SetTableSource(&link);
  LogInSeller();
  login.loggedIn = true;
  login.account = seller;
  // Only the requests made after this point are seen by Sent and FetchedIds.
  sim().ClearRequests();  // the log-in's
}

void DownloaderTest::TearDown() {
  TbResMgr().SetTableSource(nullptr);
  ResMgr().SetCurrentAccountSource({});
  ResMgr().FreeUserCategories();
  LinkStoreTest::TearDown();
}

DownloadStore DownloaderTest::Store() { return DownloadStore{link, accounts, goods, pictures}; }

DownloadHost DownloaderTest::Host() { return DownloadHost{Store(), login, prompt, jobs, &window}; }

void DownloaderTest::FillOnSale(int count) {
  shop().With([count](marketsim::ShopData& data) {
    std::vector<marketsim::Item> onSale;
    for (const marketsim::Item& item : data.items)
      if (item.approveStatus == "onsale") onSale.push_back(item);
    // Copies cycle through the seller's on-sale items. With 3 on sale and count 5, copies of items
    // 0 and 1 get ids 15200001001 and 15200001002; at or above count, nothing is added.
    for (int k = 0; static_cast<int>(onSale.size()) + k < count; ++k) {
      marketsim::Item copy = onSale[static_cast<size_t>(k) % onSale.size()];
      copy.numIid = 15200001001 + static_cast<uint64_t>(k);
      data.items.push_back(copy);
    }
  });
}

std::vector<marketsim::Item> DownloaderTest::ShopItems(const std::string& approveStatus) {
  return shop().With([&](const marketsim::ShopData& data) {
    std::vector<marketsim::Item> found;
    for (const marketsim::Item& item : data.items)
      if (item.nick == linktest::kSeller && item.approveStatus == approveStatus) found.push_back(item);
    return found;
  });
}

void DownloaderTest::SetShopState(uint64_t numIid, const std::string& approveStatus) {
  shop().With([&](marketsim::ShopData& data) {
    marketsim::Item* item = data.FindItem(numIid);
    // ASSERT_NE only leaves the lambda, but it still records a fatal failure for the test.
    ASSERT_NE(item, nullptr) << numIid;
    item->approveStatus = approveStatus;
  });
}

tag_TbGoods* DownloaderTest::StoreLocal(uint64_t numIid, tstring_view approveStatus, bool onMarketplace) {
  auto record = std::make_unique<tag_TbGoods>();
  EXPECT_TRUE(SetGoodsField(kFieldNumIid, DecimalText(static_cast<int64_t>(numIid)), *record));
  record->title = T("本地的旧标题");
  record->uploadState = 4;
  record->s_flags = onMarketplace ? kGoodsOnMarketplace : 0;
  record->approve_status = approveStatus;
  record->changeStamp = ProgramClockNow();
  // This is the base fixture's Store overload, which takes ownership of the record.
  return Store(std::move(record));
}

tag_TbGoods* DownloaderTest::Local(uint64_t numIid) { return goods.FindUserGoods(seller, static_cast<int64_t>(numIid)); }

std::vector<std::map<std::string, std::string>> DownloaderTest::Sent(const std::string& method) const {
  std::vector<std::map<std::string, std::string>> found;
  for (const marketsim::RecordedRequest& request : RequestsTo("/router/rest")) {
    std::map<std::string, std::string> fields = FormFields(request.body);
    if (fields["method"] == method) found.push_back(std::move(fields));
  }
  return found;
}

std::vector<std::string> DownloaderTest::FetchedIds() const {
  std::vector<std::string> ids;
  // at() throws when a request has no num_iid field.
  for (const auto& fields : Sent("taobao.item.get")) ids.push_back(fields.at("num_iid"));
  return ids;
}

std::string DownloaderTest::PictureFile(tstring_view localId) {
  const std::optional<tstring> path = PictureFilePath(localId);
  // Empty when the index has no path or the file is not on disk.
  if (!path || !std::filesystem::exists(U8(*path))) return {};
  return U8(*path);
}

}  // namespace downloadtest
