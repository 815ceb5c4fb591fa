#pragma once
// Checking out the whole cart the way a buyer does in the browser: the cart read into shops with
// their items, the order confirmation with each shop's postage fares and order key, the delivery
// address filled in, the check code tested, and the order placed with a postage choice and a
// memo per shop. The caller reads the shops, the grand total and the check-code picture through
// the context's handle (COrderContextView); the rest is the plug-in's.
#include <list>
#include <memory>

#include "pelmora/buy_context.h"
#include "pelmora/param_map.h"

class COrderContext final : public COrderContextView, public CBuyContext {
 public:
  static constexpr BuyContextKind kKind = BuyContextKind::kCartOrder;

  // The web-page client is not owned and must outlive the context.
  explicit COrderContext(CTaobaoWebService* client) : CBuyContext(kKind, client) {}

  void* Handle() override { return static_cast<COrderContextView*>(this); }

  // The cart page read into the shops and the grand total; an empty cart counts as success
  // with no shops.
  ResultCode ReadCart(AbortHandle abort);
  // Reads the cart and asks for the order confirmation of every item in it, then fills in the
  // delivery address and each shop's order key. 0 when the order can be placed; 0x89020206 when
  // a check code is needed (its picture address is then set); 0x89020205 when one is needed but
  // the page names none; 0x89020203 when the cart holds no item (nothing is asked for); else the
  // failing step's code.
  ResultCode PrepareOrder(const tag_CartOrderRequest& request, AbortHandle abort);
  // The check-code test's answer for the code in the form; empty when the request failed.
  tstring VerifyCheckCode(AbortHandle abort);
  // Places the order with the caller's choices (check code, postage option and memo per shop)
  // and hands out the result.
  ResultCode SubmitOrder(std::unique_ptr<TaobaoWebBuyResult>& result, AbortHandle abort,
                         const tag_OrderChoice& choice);

  const pelmora::CParamMap& FieldMap() const { return fields_; }
  // Shows the picture's bytes through the view (null: none).
  void ShowCheckCodePicture(const std::string* bytes);

 private:
  // Writes the postage choice and memo of every shop that has an order key into the form.
  void WriteShopChoices(const tag_OrderChoice& choice);

  pelmora::CParamMap fields_;
};

namespace pelmora {

// Appends the order keys of an order-info text: for every ":2:", the text from the nearest ":"
// before it (or from the start) up to it, in order.
void SplitOrderInfo(tstring_view text, std::list<tstring>& keys);

}  // namespace pelmora
