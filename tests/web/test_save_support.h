#pragma once
// What the item-saving tests share: the simulator's gateway with a fixed clock, a service object
// pointed at it as the seeded seller, an item of the tests' own on the marketplace, pictures with
// short names, and renderings of the call log, of the shop's item and of a saved record as short
// texts that a table of cases can spell out.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pelmora/service.h"
#include "pelmora/settings.h"
#include "tests/test_text.h"
#include "tools/marketsim/gateway.h"
#include "tools/marketsim/server.h"

namespace savetest {

using test_text::T;
using test_text::U8;
using test_text::Hex;

// The marketplace's item the update cases save over, and one it has never heard of.
inline constexpr uint64_t kItemId = 7001;
inline constexpr char kItemIdText[] = "7001";
inline constexpr char kUnknownItemId[] = "7999";
// Ids the simulator hands out from here on render as "new".
inline constexpr uint64_t kFirstNewId = 9000;

// Colour and size pairs of the seeded category.
inline constexpr char kWhiteS[] = "1627207:28320;20509:28314";
inline constexpr char kWhiteM[] = "1627207:28320;20509:28315";
inline constexpr char kBlackS[] = "1627207:28341;20509:28314";
inline constexpr char kWhite[] = "1627207:28320";
inline constexpr char kBlack[] = "1627207:28341";
inline constexpr char kRed[] = "1627207:28326";

struct SkuSpec {
  std::string properties;
  std::string quantity;
  std::string price;
  std::string skuId = {};  // given SKUs only
};

// A picture by short name: the name stands for a picture on the picture servers (an empty name
// for an empty address).
struct PictureSpec {
  uint32_t id = 0;
  std::string name;
  uint32_t position = 0;
};

struct PropSpec {
  uint32_t id = 0;
  std::string name;
  std::string properties;
};

// What the marketplace holds of the item before a save.
struct MarketItem {
  std::vector<SkuSpec> skus = {};
  std::vector<PictureSpec> pictures = {};
  std::vector<PropSpec> props = {};
};

// Public, so that the lambdas of a table of cases can use it.
class SaveTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The address of the picture of that name on the picture servers; it exists there.
  std::string Url(std::string_view name);
  // A picture file inside the folder the service may upload from.
  tstring LocalPicture(std::string_view fileName);

  // Puts the tests' item on the marketplace as given.
  void PutItem(const MarketItem& market);
  // An item that passes the publishing check, with the given SKUs and pictures.
  CTOPItem GivenItem(const std::string& numIid, const std::vector<SkuSpec>& skus = {},
                     const std::vector<PictureSpec>& pictures = {}, const std::vector<PropSpec>& props = {});

  // The item calls the gateway received since the last ClearCalls, rendered: the method without
  // "taobao.item.", then the parameters that tell its steps apart.
  std::vector<std::string> Calls() const;
  void ClearCalls();

  // The shop's item, rendered: SKUs as "properties quantity price", pictures as "id name @position",
  // property pictures as "id name properties". Ids handed out during the test are "new"; a picture
  // uploaded from a file is named "file".
  std::vector<std::string> ShopSkus(uint64_t numIid = kItemId);
  std::vector<std::string> ShopPictures(uint64_t numIid = kItemId);
  std::vector<std::string> ShopProps(uint64_t numIid = kItemId);
  std::string ShopTitle(uint64_t numIid = kItemId);
  size_t ShopItemCount();

  // The same renderings of a saved record; an empty address is "-".
  static std::vector<std::string> RecordSkus(const CTOPItem& item);
  std::vector<std::string> RecordPictures(const CTOPItem& item) const;
  std::vector<std::string> RecordProps(const CTOPItem& item) const;

  // The code and the saved record (null when none was handed out: a failure that added nothing)
  // of one SaveItem.
  struct Saved {
    ResultCode code = 0;
    std::unique_ptr<CTOPItem> record;
  };
  Saved Save(const CTOPItem& item, AbortHandle abort = nullptr);

  marketsim::Server sim;
  std::unique_ptr<marketsim::Gateway> gateway;
  PelmoraSettings settings;
  CTBService service;
  std::filesystem::path pictureFolder;

 private:
  std::string NameOf(std::string_view url) const;
  std::string IdOf(uint64_t id) const;
};

}  // namespace savetest
