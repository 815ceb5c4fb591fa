/*
 * Reads a seller's shop into a TaobaoShop and the shop window's free places into a count. Both
 * refuse an answer without a "shop" element with rc::kServiceError.
 */
#include "pelmora/answer_shop.h"

namespace pelmora {
namespace {

// Each score is the first of its name anywhere below "shop_score", and it is 0 when missing.
void ReadShopScore(TaobaoShop& shop, const AnswerNode& score) {
  shop.item_score = AnswerNumber(FirstBelow(score, u"item_score"));
  shop.service_score = AnswerNumber(FirstBelow(score, u"service_score"));
  shop.delivery_score = AnswerNumber(FirstBelow(score, u"delivery_score"));
}

using ShopDecoded = DecodedTextField<TaobaoShop>;

// "pic_path" and "pic_url" both name the shop's picture; the later one in the answer wins.
const FieldRule<TaobaoShop> kShopRules[] = {
    {u"sid", &TaobaoShop::sid},
    {u"cid", &TaobaoShop::cid},
    {u"nick", &TaobaoShop::nick},
    {u"title", &TaobaoShop::title},
    {u"desc", ShopDecoded{&TaobaoShop::desc}},
    {u"bulletin", ShopDecoded{&TaobaoShop::bulletin}},
    {u"pic_path", &TaobaoShop::pic_path},
    {u"pic_url", &TaobaoShop::pic_path},
    {u"created", &TaobaoShop::created},
    {u"modified", &TaobaoShop::modified},
    {u"shop_score", &ReadShopScore},
    {u"remain_count", &TaobaoShop::remain_count},
};

}  // namespace

ResultCode ReadShopAnswer(const AnswerNode* root, std::unique_ptr<TaobaoShop>& shop) {
  return ReadRecordAnswer(root, u"shop_get_response", u"shop", RecordReader(kShopRules), shop);
}

ResultCode ReadRemainShowcaseAnswer(const AnswerNode* root, int32_t& count) {
  return ReadAnswer(root, u"shop_remainshowcase_get_response", [&](const AnswerNode& answer) {
    if (!FirstInAnswer(answer, u"shop")) return rc::kServiceError;
    // "remain_count" is looked up across the whole answer, not only inside "shop". The INT32_MAX
    // cap keeps the cast from turning negative, and an overflow throws before `count` is written.
    count = static_cast<int32_t>(AnswerNumber(FirstInAnswer(answer, u"remain_count"), INT32_MAX));
    return rc::kOk;
  });
}

}  // namespace pelmora
