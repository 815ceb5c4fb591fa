#pragma once
// The description tests that need the marketplace: a manager bound to the real plug-in against
// the in-process simulator (test_link_manager_support.h), with the simulator's picture-space pages
// and the application of this test program.
#include <memory>

#include "tests/link/test_link_manager_support.h"
#include "tools/marketsim/web_picture_space.h"

namespace description_test {

class DescriptionSimTest : public managertest::ManagerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Logs the seller in through the manager and makes the account current.
  void LogIn();
  // A record of the seller's account in the manager's store, with a description file.
  tag_TbGoods* StoreGoods(const tstring& description);
  // The description file's text; empty when there is none.
  tstring DescriptionFile(tag_TbGoods& record);

 private:
  std::unique_ptr<marketsim::WebPictureSpaceHost> pictureSpace_;
};

}  // namespace description_test
