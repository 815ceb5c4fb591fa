// Every marketplace page the program opens in the desktop's browser is one the simulator serves:
// the dispatcher's shop pages, the distribution page, the management pane's postage list and
// shop-category page, and the item page of every item the shop holds, each as it stands and
// through the seller's single sign-on.
#include <gtest/gtest.h>

#include <httplib.h>

#include <string>
#include <vector>

#include "tests/ui/shell/shell_test_support.h"
#include "tools/marketsim/web_pages.h"
#include "velqor/link/item_page.h"
#include "velqor/ui/panes/manager_pages.h"
#include "velqor/ui/shell/shop_pages.h"

namespace {

using shelltest::OpenerRecorder;
using shelltest::PumpUntil;
using shelltest::T;
using shelltest::U8;

// The status the simulator answers for an address, following its redirects; whatever host the
// address names, the request goes to the simulator on `port` with that host in "Host". -1 when
// nothing answered or the address is not http.
int ServedStatus(std::string address, int port) {
  for (int hop = 0; hop < 5; ++hop) {
    if (address.rfind("http://", 0) != 0) return -1;
    const size_t pathStart = address.find('/', 7);
    const std::string authority = address.substr(7, pathStart == std::string::npos ? std::string::npos : pathStart - 7);
    const std::string path = pathStart == std::string::npos ? "/" : address.substr(pathStart);
    httplib::Client client("127.0.0.1", port);
    const httplib::Result answer = client.Get(path, httplib::Headers{{"Host", authority}});
    if (!answer) return -1;
    if (answer->status / 100 != 3) return answer->status;
    address = answer->get_header_value("Location");
  }
  return -1;
}

// The link alone, signed on through its own log-in; the application only pumps the events while
// the opener runs.
class PagesServed : public linktest::LinkTest {
 protected:
  PagesServed() { ui_test::TestApplication(); }
};

TEST_F(PagesServed, EveryPageTheProgramOpensAnswers) {
  marketsim::WebPagesHost pages(sim(), shop());
  std::vector<std::string> addresses;
  for (int id = 0; id < 65536; ++id)
    if (IsTaobaoPageCommand(id)) addresses.push_back(U8(*TaobaoPageAddress(id, BinFolder())));
  ASSERT_EQ(addresses.size(), 7u);
  addresses.push_back(U8(*DistributionPageAddress(BinFolder())));
  addresses.push_back(U8(*ManagerPageAddress(ManagerPage::kPostages, BinFolder())));
  addresses.push_back(U8(*ManagerPageAddress(ManagerPage::kShopCategories, BinFolder())));

  // The item pages, as the goods list opens them: through the opener, signed on.
  LogInSeller();
  const std::vector<uint64_t> items = shop().With([](const marketsim::ShopData& data) {
    std::vector<uint64_t> numbers;
    for (const marketsim::Item& item : data.items) numbers.push_back(item.numIid);
    return numbers;
  });
  ASSERT_FALSE(items.empty());
  {
    OpenerRecorder opener;
    for (uint64_t numIid : items) OpenItemPage(T(std::to_string(numIid)), true, &link);
    ASSERT_TRUE(PumpUntil([&] { return opener.Lines().size() == items.size(); }));
    for (const std::string& line : opener.Lines()) {
      EXPECT_NE(line.find("%2Fitem.htm%3Fid%3D"), std::string::npos) << line;
      addresses.push_back(line);
    }
  }
  // Each page also through the sign-on, as the seller's session opens them.
  const size_t plain = addresses.size() - items.size();
  for (size_t i = 0; i < plain; ++i) {
    tstring signedOn;
    ASSERT_EQ(link.GetSsoUrl(T(addresses[i]), signedOn), 1) << addresses[i];
    addresses.push_back(U8(signedOn));
  }

  for (const std::string& address : addresses) EXPECT_EQ(ServedStatus(address, sim().port()), 200) << address;
  // The page a web publish ends on names the item by "item_num_id".
  EXPECT_EQ(ServedStatus(HostOf("item") + "/item.htm?item_num_id=" + std::to_string(items.front()), sim().port()),
            200);
  // An id the shop does not hold is not an item page.
  EXPECT_EQ(ServedStatus(HostOf("item") + "/item.htm?id=1", sim().port()), 404);
  EXPECT_EQ(ServedStatus(HostOf("item") + "/item.htm?item_num_id=1", sim().port()), 404);
}

}  // namespace
