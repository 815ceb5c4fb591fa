// The shell's rules that need no window: item ids in addresses, the scheduling-offset items, the
// log-in's refusal messages, the desktop launcher's text, the page addresses and file filters.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/link/link_fixture.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/shell/delist_offsets.h"
#include "velqor/ui/shell/desktop_shortcut.h"
#include "velqor/ui/item_id.h"
#include "velqor/ui/shell/login_jobs.h"
#include "velqor/ui/shell/shop_pages.h"

namespace {

using linktest::T;
using linktest::U8;

std::string Id(const char* address) {
  const std::optional<tstring> id = ParseItemId(T(address));
  return id ? U8(*id) : "<none>";
}

// An upper-case key still counts, the value stops before the X, the "id" that ends ali_refid is
// skipped, an address without the key comes back whole and upper-cased, and only the empty address
// gives no value at all.
TEST(ItemAddress, IdIsTheKeyAtTheQueryStartOrAfterAnAmpersand) {
  const struct {
    const char* address;
    const char* id;
  } cases[] = {
      {"http://item.taobao.com/item.htm?id=123456789", "123456789"},
      {"http://item.taobao.com/item.htm?spm=a1z10&ID=12AB34X", "12AB34"},
      // The key inside another key's name does not count.
      {"http://item.taobao.com/item.htm?ali_refid=a1&id=123", "123"},
      {"http://item.taobao.com/item.htm?ali_refid=a1ff", "HTTP://ITEM.TAOBAO.COM/ITEM.HTM?ALI_REFID=A1FF"},
      {"id=42", "42"},
      {"http://item.taobao.com/item.htm?id=", ""},
      {"0123456789abcdef0123456789ABCDEF", "0123456789ABCDEF0123456789ABCDEF"},
      {"", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Id(c.address), c.id) << c.address;
}

// Lengths 33 to 39 lie between the two accepted ranges, so both edges are checked: 31 and 33
// around 32, and 39 just below 40.
TEST(ItemAddress, OnlyThirtyTwoOrAtLeastFortyCharactersAreTaken) {
  for (size_t length : {0, 31, 33, 35, 39}) EXPECT_FALSE(IsItemAddressLength(length)) << length;
  for (size_t length : {32, 40, 41, 200}) EXPECT_TRUE(IsItemAddressLength(length)) << length;
}

// Negative values count before the delist time, positive ones after, and zero means at once; the
// rest splits into days, hours, minutes and seconds with zero parts left out, so 90061 = 86400 +
// 3600 + 60 + 1 names one of each and -7200 names only 2 hours.
TEST(DelistOffsets, TextsNameTheDistanceBeforeOrAfterTheDelistTime) {
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {
      {-1800, "下架前30分钟执行"}, {0, "下架后立即执行"},          {300, "下架后5分钟执行"},
      {90061, "下架后1天1小时1分钟1秒执行"}, {-7200, "下架前2小时执行"}, {45, "下架后45秒执行"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(DelistOffsetText(c.value)), c.text) << c.value;
}

// From "300,0,600" the 0 is dropped for not rising above 300, and 600 then takes 60002, not 60003:
// ids number the items taken, not the fields read.
TEST(DelistOffsets, OnlyRisingValuesAreTakenWithConsecutiveIds) {
  const std::vector<DelistOffsetItem> items = DelistOffsetItems(u"300,0,600", kCmdAutoRelistFirst);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].commandId, 60001);
  EXPECT_EQ(U8(items[0].text), "下架后5分钟执行");
  EXPECT_EQ(items[1].commandId, 60002);
  EXPECT_EQ(items[1].value, 600);
  EXPECT_EQ(U8(items[1].text), "下架后10分钟执行");

  // The shipped default list, blanks and all.
  const std::vector<DelistOffsetItem> defaults = DelistOffsetItems(u"-1800,-900,-300,0,300, 900,1800,3600,7200", 60001);
  ASSERT_EQ(defaults.size(), 9u);
  EXPECT_EQ(defaults[5].value, 900);
  EXPECT_EQ(defaults.back().commandId, 60009);

  // 35 rising fields: only the first 29 are read.
  tstring many;
  for (int i = 1; i <= 35; ++i) many += T(std::to_string(i * 60) + ",");
  // The 29th item, holding 29 * 60 = 1740, takes kCmdAutoShowcaseLast, so with consecutive ids
  // from kCmdAutoShowcaseFirst the cap and the id range end together.
  const std::vector<DelistOffsetItem> capped = DelistOffsetItems(many, kCmdAutoShowcaseFirst);
  ASSERT_EQ(capped.size(), 29u);
  EXPECT_EQ(capped.back().commandId, kCmdAutoShowcaseLast);
  EXPECT_EQ(capped.back().value, 29 * 60);

  // An empty list gives no items; in ",-5,10" below, the empty field is 0 and taken, -5 does not
  // rise above it and is dropped, and 10 is taken, giving two.
  EXPECT_TRUE(DelistOffsetItems(u"", 60001).empty());
  // An empty field is 0 and takes part like any other value.
  EXPECT_EQ(DelistOffsetItems(u",-5,10", 60001).size(), 2u);
}

// Rows give the code, whether a check-code picture came, the refusal's text, the expected message
// and whether the dialog closes. A check-code code closes the dialog only without a picture; a
// refusal with empty text, like an unlisted code such as 0x80000005, gives the network-error
// message with the code in hex.
TEST(LoginRefusals, EachCodeHasItsMessage) {
  const struct {
    int32_t result;
    bool picture;
    const char* error;
    const char* text;
    bool closes;
  } cases[] = {
      {kLoginWrongPassword, false, "x", "密码错误", false},
      {kLoginNoSuchUser, false, "", "用户不存在", false},
      {kLoginCheckCodeNeeded, true, "", "为了您的帐户安全，请输入验证码", false},
      {kLoginCheckCodeNeeded, false, "", "获取验证码失败！", true},
      {kLoginWrongCheckCode, true, "", "验证码输入错误，请重新输入", false},
      {kLoginWrongCheckCode, false, "", "获取验证码失败！", true},
      {kLoginRefusedWithText, false, "账户已冻结", "账户已冻结", false},
      {kLoginRefusedWithText, false, "", "网络错误，请检查网络连接状态，错误编码：0x87017905", false},
      {static_cast<int32_t>(0x80000005), false, "", "网络错误，请检查网络连接状态，错误编码：0x80000005", false},
      {kLoginFailed, false, "连接超时", "连接超时", false},
  };
  for (const auto& c : cases) {
    const LoginRefusal refusal = LoginRefusalMessage(c.result, c.picture, T(c.error));
    EXPECT_EQ(U8(refusal.text), c.text) << std::hex << c.result;
    EXPECT_EQ(refusal.closeDialog, c.closes) << std::hex << c.result;
  }
  // rfind at position 0 can match only at the start, so only the opening of this message is fixed.
  const std::string protectedText = U8(LoginRefusalMessage(kLoginProtected, false, u"").text);
  EXPECT_EQ(protectedText.rfind("您的淘宝帐户开启了网页保护功能。\r\n请前往：", 0), 0u);
}

// The path carries a space, double quotes and a dollar sign so each escaping rule of the Exec line
// is hit, while the Path line takes the folder unquoted and unescaped.
TEST(DesktopLauncher, ExecQuotesThePathAndTheFolderIsTheProgramsFolder) {
  const std::optional<std::string> text = DesktopEntryText(T("/opt/my \"app\"/$bin/velqor"), u"/opt/icon.png");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("[Desktop Entry]\nType=Application\n"), std::string::npos);
  // Inside the quotes '"' and '$' are escaped; the entry format then doubles every backslash.
  EXPECT_NE(text->find("Exec=\"/opt/my \\\\\"app\\\\\"/\\\\$bin/velqor\"\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("Path=/opt/my \"app\"/$bin\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("Icon=/opt/icon.png\n"), std::string::npos);
  EXPECT_NE(DesktopEntryText(u"/opt/100%/velqor", u"")->find("Exec=\"/opt/100%%/velqor\""), std::string::npos);
  EXPECT_FALSE(DesktopEntryText(u"/opt/a\nb/velqor", u""));
}

// Each address comes from an environment variable, overwritten so nothing set earlier in the
// process leaks in; a trailing slash on the base is not doubled, a missing one is added, and an
// empty variable or a command that is no page gives no address.
TEST(ShopPages, AddressesComeFromThePluginsHostSettings) {
  setenv("PELMORA_MYTAOBAO", "http://i.example.test:81/", 1);
  setenv("PELMORA_SELLER", "http://seller.example.test", 1);
  setenv("PELMORA_DISTRIBUTION", "http://gx.example.test", 1);
  setenv("PELMORA_SUPPLIER_ID", "778899", 1);
  setenv("PELMORA_DESIGN", "", 1);  // set but empty: not configured
  EXPECT_EQ(U8(*TaobaoPageAddress(kCmdPageMyTaobao, u"")), "http://i.example.test:81/my_taobao.htm");
  EXPECT_EQ(U8(*TaobaoPageAddress(kCmdPageSellerAdmin, u"")), "http://i.example.test:81/seller_admin.htm");
  const std::string onSale = U8(*TaobaoPageAddress(kCmdPageOnSale, u""));
  EXPECT_EQ(onSale.rfind("http://seller.example.test/auction/goods/goods_on_sale.htm?nekot=", 0), 0u);
  // The token runs to the end of the address, so its length is the size less the key's position
  // and the six characters of "nekot=".
  EXPECT_EQ(onSale.size() - onSale.find("nekot=") - 6, 33u);  // 20 token characters and 13 digits
  EXPECT_FALSE(TaobaoPageAddress(kCmdPageShopDesign, u""));
  EXPECT_FALSE(TaobaoPageAddress(kCmdLogin, u""));
  EXPECT_TRUE(IsTaobaoPageCommand(kCmdPagePictureSpace));
  EXPECT_FALSE(IsTaobaoPageCommand(kCmdCollectOne));
  EXPECT_EQ(U8(*DistributionPageAddress(u"")), "http://gx.example.test/shop_home.htm?supplierId=778899");
  // A supplier id holding '&' makes the address fail outright instead of going into the query.
  setenv("PELMORA_SUPPLIER_ID", "1&x=2", 1);
  EXPECT_FALSE(DistributionPageAddress(u""));
}

}  // namespace
