/*
 * Gives the description tests a manager against the marketplace simulator, with a picture-space
 * host built at set-up and the description image index freed at tear-down. SetUp makes the
 * application, runs the base set-up and stops there on a fatal failure. The picture-space host
 * reads the web session's nick through the simulator's login host. StoreGoods saves a record's
 * description file for DescriptionFile to read back, and LogIn also checks that the logged-in
 * account became the current one.
 */
#include "tests/ui/description/description_sim_fixture.h"

#include "tests/ui/description/description_test_app.h"
#include "velqor/foundation/text_files.h"
#include "velqor/link/desc_images_map.h"
#include "velqor/store/goods_file.h"

namespace description_test {

void DescriptionSimTest::SetUp() {
  DescriptionTestApp();
  ManagerTest::SetUp();
  if (HasFatalFailure()) return;
  marketsim::SellerPageOptions pages;
  marketsim::WebLoginHost* login = &loginHost();
  // The lambda holds a pointer to the fixture's login host, so the picture-space host must not
  // outlive the fixture; it is a member, so it is destroyed with the fixture.
  pages.webSessionNick = [login](std::string_view cookies) { return login->WebSessionNick(cookies); };
  pictureSpace_ = std::make_unique<marketsim::WebPictureSpaceHost>(sim(), shop(), loginHost(), pages);
}

void DescriptionSimTest::TearDown() {
  ManagerTest::TearDown();
  // The index is freed only after the base tear-down has run.
  DescImageMap().FreeDescImageIndex();
}

void DescriptionSimTest::LogIn() {
  LogInThroughManager();
  ASSERT_EQ(manager.Accounts().Current(), manager.LoggedInAccount());
}

tag_TbGoods* DescriptionSimTest::StoreGoods(const tstring& description) {
  std::unique_ptr<tag_TbGoods> goods = NewGoods();
  goods->desc = description;
  // The record is added to the seller account's goods; the description file is written only when a
  // record came back, and a null record fails the test but is still returned.
  tag_TbGoods* record = manager.Goods().AddUserGoods(&SellerAccount(), std::move(goods), true);
  EXPECT_NE(record, nullptr);
  if (record) {
    EXPECT_TRUE(SaveGoodsDesc(*record));
  }
  return record;
}


tstring DescriptionSimTest::DescriptionFile(tag_TbGoods& record) {
  const std::optional<tstring> path = GoodsDescPath(record);
  // Both a goods without a description path and a file that cannot be read give an empty string.
  if (!path) return tstring();
  return ReadAnsiTextFile(*path).value_or(tstring());
}

}  // namespace description_test
