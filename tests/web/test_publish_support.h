#pragma once
// What the publish and seller-page tests share: a strict reader of the publish form's multipart
// body, a valid item to publish, and the simulator with its log-in, publish and seller hosts,
// whose pages only serve the web session of the fixture's own log-in.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/service_records.h"
#include "tests/web/test_login_support.h"
#include "tools/marketsim/web_publish.h"
#include "tools/marketsim/web_seller.h"

namespace publishtest {

using logintest::Gbk;
using logintest::Hex;
using logintest::T;
using logintest::U8;

inline constexpr char kBoundary[] = "---------------------------7da1e4230ada";

// One part of a multipart body; texts as sent (system code page).
struct Part {
  std::string name;
  bool hasFileName = false;
  std::string fileName;
  std::string contentType;  // empty when the part has no Content-Type line
  std::string value;
};

// Reads the body written with kBoundary, failing the test (and giving nothing) unless it is
// exactly: the first delimiter line with no CR LF before it, parts each with one
// Content-Disposition line (and for a file a Content-Type line), an empty line and the value,
// CR LF and a delimiter line between parts, and CR LF, the delimiter, "--" and CR LF at the end.
std::optional<std::vector<Part>> ReadMultipart(const std::string& body);

// Name and value (UTF-8) of every part whose name is one of `names`, in body order.
using Pairs = std::vector<std::pair<std::string, std::string>>;
Pairs Select(const std::vector<Part>& parts, const std::vector<std::string>& names);
Pairs AllPairs(const std::vector<Part>& parts);

// A new fixed-price item that passes the publish check and that the simulator takes: a leaf
// category, Chinese title and description, buyer-paid postage with fees.
CTOPItem ValidItem();

// The simulator with its publish and seller pages beside the log-in host. The pages serve a
// request only when its "cookie2" is the one the fixture's LogIn() received.
class SellerWebTest : public logintest::WebLoginTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Logs the seeded seller in and lets the pages serve that session.
  void LogIn();
  // A file of these bytes in the folder the service may send pictures from; its path.
  std::string PictureFile(const std::string& name, const std::string& bytes);
  // A copy of the shop's item, or nothing.
  std::optional<marketsim::Item> ShopItem(uint64_t numIid);
  size_t ShopItemCount();

  std::unique_ptr<marketsim::WebPublishHost> publish;
  std::unique_ptr<marketsim::WebSellerHost> seller;
  std::string pictureFolder;

 private:
  std::string LiveNick(std::string_view cookieHeader);

  std::mutex liveLock_;
  std::string liveToken_;
};

}  // namespace publishtest
