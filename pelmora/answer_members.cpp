/*
 * Turns the member answers into records: ReadUserSelfAnswer fills one TOPUserSelf from the first
 * "user" element, and ReadUsersAnswer builds a list of TOPUserInfo from the "user" children of
 * "users". Both go through ReadAnswer, so a wrong root name or an overflowing number returns
 * rc::kBadAnswer and leaves the output as the caller set it. Each child element is matched against
 * a rule table. The credit and location children go to small readers that flatten their nested
 * values into prefixed fields of the record.
 */
#include "pelmora/answer_members.h"

namespace pelmora {
namespace {

// "buyer_credit" and "seller_credit": the first "good_num", "level", "score" and "total_num"
// below each.
template <typename R>
void ReadBuyerCredit(R& member, const AnswerNode& credit) {
  // FirstBelow searches the whole subtree, so a "good_num" nested deeper still counts when it
  // comes first. A missing one yields 0, and a number above UINT32_MAX throws out to ReadAnswer.
  member.buyer_credit_good_num = AnswerNumber(FirstBelow(credit, u"good_num"));
  member.buyer_credit_level = AnswerNumber(FirstBelow(credit, u"level"));
  member.buyer_credit_score = AnswerNumber(FirstBelow(credit, u"score"));
  member.buyer_credit_total_num = AnswerNumber(FirstBelow(credit, u"total_num"));
}

template <typename R>
void ReadSellerCredit(R& member, const AnswerNode& credit) {
  member.seller_credit_good_num = AnswerNumber(FirstBelow(credit, u"good_num"));
  member.seller_credit_level = AnswerNumber(FirstBelow(credit, u"level"));
  member.seller_credit_score = AnswerNumber(FirstBelow(credit, u"score"));
  member.seller_credit_total_num = AnswerNumber(FirstBelow(credit, u"total_num"));
}

// The member type of each entry chooses how the child is read (text, number or flag), while the
// credit and location children go through their own readers.
const FieldRule<TOPUserInfo> kUserInfoRules[] = {
    {u"buyer_credit", &ReadBuyerCredit<TOPUserInfo>},
    {u"seller_credit", &ReadSellerCredit<TOPUserInfo>},
    {u"created", &TOPUserInfo::created},
    {u"last_visit", &TOPUserInfo::last_visit},
    {u"nick", &TOPUserInfo::nick},
    {u"user_id", &TOPUserInfo::user_id},
    {u"location", &ReadStateAndCity<TOPUserInfo>},
};

const FieldRule<TOPUserSelf> kUserSelfRules[] = {
    {u"user_id", &TOPUserSelf::user_id},
    {u"nick", &TOPUserSelf::nick},
    {u"sex", &TOPUserSelf::sex},
    {u"created", &TOPUserSelf::created},
    {u"last_visit", &TOPUserSelf::last_visit},
    {u"birthday", &TOPUserSelf::birthday},
    {u"type", &TOPUserSelf::type},
    {u"auto_repost", &TOPUserSelf::auto_repost},
    {u"promoted_type", &TOPUserSelf::promoted_type},
    {u"status", &TOPUserSelf::status},
    {u"alipay_bind", &TOPUserSelf::alipay_bind},
    {u"alipay_account", &TOPUserSelf::alipay_account},
    {u"alipay_no", &TOPUserSelf::alipay_no},
    {u"buyer_credit", &ReadBuyerCredit<TOPUserSelf>},
    {u"seller_credit", &ReadSellerCredit<TOPUserSelf>},
    {u"location", &ReadStateAndCity<TOPUserSelf>},
    {u"has_more_pic", &TOPUserSelf::has_more_pic},
    {u"consumer_protection", &TOPUserSelf::consumer_protection},
    {u"item_img_num", &TOPUserSelf::item_img_num},
    {u"item_img_size", &TOPUserSelf::item_img_size},
    {u"prop_img_num", &TOPUserSelf::prop_img_num},
    {u"prop_img_size", &TOPUserSelf::prop_img_size},
};

}  // namespace

ResultCode ReadUserSelfAnswer(const AnswerNode* root, std::unique_ptr<TOPUserSelf>& user) {
  return ReadAnswer(root, u"user_get_response", [&](const AnswerNode& answer) {
    const AnswerNode* element = FirstInAnswer(answer, u"user");
    // The record is built in a local first, so an overflow thrown while reading leaves `user` as
    // the caller set it. When there is no "user", the caller's record is still replaced by null.
    std::unique_ptr<TOPUserSelf> read;
    if (element) read = std::make_unique<TOPUserSelf>(ReadRecord(*element, kUserSelfRules));
    user = std::move(read);
    return rc::kOk;
  });
}

ResultCode ReadUsersAnswer(const AnswerNode* root, AnswerList<TOPUserInfo>& users) {
  // Children of "users" with any name other than "user" are skipped, and a missing "users" still
  // gives an empty list.
  return ReadNamedChildrenAnswer(root, u"users_get_response", u"users", u"user", RecordReader(kUserInfoRules),
                                 users);
}

}  // namespace pelmora
