#pragma once
// Buying one item directly, the way the item page's buy-now button does: the item page's buy form
// posted with the quantity and SKU, the order form that comes back filled with the delivery
// address and postage choice, and, after an optional check code, the order placed.
#include <memory>

#include "pelmora/buy_context.h"
#include "pelmora/param_map.h"

class CBuyNowForm final : public CBuyContext {
 public:
  static constexpr BuyContextKind kKind = BuyContextKind::kBuyNow;

  // The web-page client is not owned and must outlive the form.
  explicit CBuyNowForm(CTaobaoWebService* client) : CBuyContext(kKind, client) {}

  void* Handle() override { return this; }

  // Reads the item page, posts its buy form and fills the order form that comes back. 0 when
  // the order can be placed; 0x89020206 when a check code is needed (its picture address is
  // then set); 0x89020205 when one is needed but the page names no picture that can be fetched;
  // 0x89010101 for an item sold by SKU without a SKU id (nothing posted); else the failing
  // step's code.
  ResultCode OpenOrder(const tag_BuyNowRequest& request, AbortHandle abort);
  // Places the order with the typed check code (none when empty) and hands out the result.
  ResultCode SubmitOrder(std::unique_ptr<TaobaoWebBuyResult>& result, AbortHandle abort,
                         tstring_view checkCode);

  const pelmora::CParamMap& FieldMap() const { return fields_; }

 private:
  pelmora::CParamMap fields_;
};
