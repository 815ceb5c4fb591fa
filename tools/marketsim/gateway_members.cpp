// Shops and members: a shop, its free shop-window places, the logged-in member, other members
// and the member's delivery addresses.
#include "tools/marketsim/gateway_error.h"
#include "tools/marketsim/gateway_methods.h"

namespace marketsim {

namespace {

// The data holds one shop, so any nick but its owner's is refused as a shop that does not exist.
const ShopInfo& ShopOf(Call& call, std::string_view nick) {
  if (call.shop.shop.nick != nick) throw ServiceRefusal("shop-not-exist", "店铺不存在");
  return call.shop.shop;
}

void ShopGet(Call& call, XmlWriter& xml) {
  const ShopInfo& shop = ShopOf(call, call.Required("nick"));
  xml.Open("shop");
  xml.Unsigned("sid", shop.sid);
  xml.Unsigned("cid", shop.cid);
  xml.Text("title", shop.title);
  xml.Text("nick", shop.nick);
  xml.Text("desc", shop.desc);
  xml.Text("bulletin", shop.bulletin);
  xml.Text("pic_path", shop.picPath);
  xml.Text("created", shop.created);
  xml.Text("modified", shop.modified);
  xml.Open("shop_score");
  xml.Number("item_score", shop.itemScore);
  xml.Number("service_score", shop.serviceScore);
  xml.Number("delivery_score", shop.deliveryScore);
  xml.Close();
  // The free count comes from the shop data, not from the shop record.
  xml.Number("remain_count", call.shop.RemainShowcase());
  xml.Close();
}

void ShopRemainshowcaseGet(Call& call, XmlWriter& xml) {
  const ShopInfo& shop = ShopOf(call, call.nick());
  const int64_t remain = call.shop.RemainShowcase();
  xml.Open("shop");
  xml.Number("remain_count", remain);
  xml.Number("all_count", shop.showcaseTotal);
  // Used places are derived: with 10 places in all and 3 free, used_count is 7.
  xml.Number("used_count", shop.showcaseTotal - remain);
  xml.Close();
}

void WriteCredit(XmlWriter& xml, std::string_view name, const Credit& credit) {
  xml.Open(name);
  xml.Number("good_num", credit.goodNum);
  xml.Number("level", credit.level);
  xml.Number("score", credit.score);
  xml.Number("total_num", credit.totalNum);
  xml.Close();
}

// What anyone may see of a member.
void WritePublicMember(XmlWriter& xml, const Member& member) {
  xml.Unsigned("user_id", member.userId);
  xml.Text("nick", member.nick);
  xml.Text("sex", member.sex);
  WriteCredit(xml, "buyer_credit", member.buyerCredit);
  WriteCredit(xml, "seller_credit", member.sellerCredit);
  xml.Open("location");
  xml.Text("city", member.city);
  xml.Text("state", member.state);
  // The country is fixed text and is not read from the member record.
  xml.Text("country", "中国");
  xml.Close();
  xml.Text("created", member.created);
  xml.Text("last_visit", member.lastVisit);
}

// The session's member, or the member named by "nick"; a member sees all of their own record.
void UserGet(Call& call, XmlWriter& xml) {
  // An explicit nick wins over the session's member. With neither, the call is refused as missing
  // nick; an unknown nick is refused as a missing user.
  const std::string nick = call.Text("nick").empty() ? call.nick() : call.Text("nick");
  if (nick.empty()) throw MissingArgument("nick");
  const Member* member = call.shop.FindMember(nick);
  if (!member) throw ServiceRefusal("user-not-exist", "用户不存在");
  xml.Open("user");
  WritePublicMember(xml, *member);
  // The private part is written only when the member looked up is the session's own member.
  if (member->nick == call.nick()) {
    xml.Text("birthday", member->birthday);
    xml.Text("type", member->type);
    xml.Flag("has_more_pic", member->hasMorePic);
    xml.Number("item_img_num", member->itemImgNum);
    xml.Number("item_img_size", member->itemImgSize);
    xml.Number("prop_img_num", member->propImgNum);
    xml.Number("prop_img_size", member->propImgSize);
    xml.Text("auto_repost", member->autoRepost);
    xml.Text("promoted_type", member->promotedType);
    xml.Text("status", member->status);
    xml.Text("alipay_bind", member->alipayBind);
    xml.Flag("consumer_protection", member->consumerProtection);
    xml.Text("alipay_account", member->alipayAccount);
    xml.Text("alipay_no", member->alipayNo);
  }
  xml.Close();
}

// Members by nick, in the order asked; unknown nicks are left out.
void UsersGet(Call& call, XmlWriter& xml) {
  // Nicks are answered in the order asked and are not deduplicated, so a repeated nick yields its
  // user twice. users is written even when empty.
  const std::vector<std::string> nicks = SplitList(call.Required("nicks"));
  xml.Open("users");
  for (const std::string& nick : nicks) {
    if (const Member* member = call.shop.FindMember(nick)) {
      xml.Open("user");
      WritePublicMember(xml, *member);
      xml.Close();
    }
  }
  xml.Close();
}

void ShippingAddressesGet(Call& call, XmlWriter& xml) {
  // Only the session member's addresses are answered, in stored order, and the list element is
  // written even when empty.
  xml.Open("shipping_addresss");
  for (const ShippingAddress& address : call.shop.addresses) {
    if (address.nick != call.nick()) continue;
    xml.Open("shipping_address");
    xml.Unsigned("address_id", address.addressId);
    xml.Text("receiver_name", address.receiverName);
    xml.Text("phone", address.phone);
    xml.Text("mobile", address.mobile);
    xml.Flag("is_default", address.isDefault);
    xml.Open("location");
    xml.Text("address", address.address);
    xml.Text("zip", address.zip);
    xml.Text("state", address.state);
    xml.Text("city", address.city);
    xml.Text("district", address.district);
    xml.Close();
    xml.Close();
  }
  xml.Close();
}

}  // namespace

// Shop and member lookups are open to all; the window count and the addresses require a session.
std::vector<MethodEntry> MemberMethods() {
  return {
      {"taobao.shop.get", SessionRule::kNone, ShopGet},
      {"taobao.shop.remainshowcase.get", SessionRule::kRequired, ShopRemainshowcaseGet},
      {"taobao.user.get", SessionRule::kOptional, UserGet},
      {"taobao.users.get", SessionRule::kNone, UsersGet},
      {"taobao.shipping.addresses.get", SessionRule::kRequired, ShippingAddressesGet},
  };
}

}  // namespace marketsim
