#pragma once
// What the gateway tests share: the simulator with its gateway on 127.0.0.1 at a fixed
// marketplace time, a client that signs and posts requests the way the plug-in does, and a
// small XML tree to read the answers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/marketsim/gateway.h"
#include "tools/marketsim/server.h"

namespace gatewaytest {

// 2012-02-25 12:30:30 in Asia/Shanghai.
inline constexpr int64_t kFixedNow = 1330144230;
inline constexpr std::string_view kFixedNowText = "2012-02-25 12:30:30";
inline constexpr uint64_t kFirstItem = 15200000001;  // on sale, in the shop window
inline constexpr uint64_t kInStockItem = 15200000031;
inline constexpr uint64_t kPlainOnsaleItem = 15200000011;  // on sale, not in the window

using Params = std::vector<std::pair<std::string, std::string>>;

struct XmlNode {
  std::string name;
  std::string text;
  std::vector<XmlNode> children;

  // The first child of that name; null when there is none.
  const XmlNode* Child(std::string_view childName) const;
  // Children of that name.
  std::vector<const XmlNode*> Children(std::string_view childName) const;
  // The text at a path of child names ("item/location/city"); empty when it is missing.
  std::string At(std::string_view path) const;
  // Whether a path of child names exists.
  bool Has(std::string_view path) const;
  std::vector<std::string> ChildNames() const;
};

// The document's root; fails the test (and gives an empty node) when it is not well-formed.
XmlNode ParseXml(const std::string& document);

// The signature of the parameters with the given secret, computed here independently of the
// simulator: names in byte order (all names are ASCII), empty values left out.
std::string Sign(const Params& params, std::string_view secret);

// Percent-encoding of everything but letters, digits and - . _ ~.
std::string UrlEncode(std::string_view text);

class GatewayTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // The common parameters for the method, then the given ones, with "session" when a key is
  // given; "sign" last.
  Params Signed(const std::string& method, Params params, const std::string& session = "") const;

  // Posts the method form-encoded and returns the answer body (empty when the exchange failed).
  std::string Post(const std::string& method, Params params, const std::string& session = "");
  // As Post, with the parameters as given (already signed or deliberately broken).
  std::string PostRaw(const Params& params, int readTimeoutMs = 5000);
  // Sends the method as a GET query.
  std::string Get(const std::string& method, Params params, const std::string& session = "");
  // Posts the method as multipart/form-data in the plug-in's form: every parameter a text part,
  // the picture last as the part "image".
  std::string PostMultipart(const std::string& method, Params params, const std::string& session,
                            const std::string& picture);
  std::string PostMultipartRaw(const Params& params, const std::string& picture);

  // Post, parsed.
  XmlNode Call(const std::string& method, Params params, const std::string& session = "");
  XmlNode SellerCall(const std::string& method, Params params);

  // GET of a path on the simulator; the body, or nullopt when the status is not 200.
  std::optional<std::string> Fetch(const std::string& path);

  static std::string SellerSession();

  marketsim::Server server;
  std::unique_ptr<marketsim::Gateway> gateway;
};

// The path of an address on the simulator ("http://host:port/path" → "/path").
std::string PathOf(const std::string& url);

}  // namespace gatewaytest
