#pragma once
// What the buy-now context ("pay_now") and the cart checkout context ("pay_cart") share: their
// kind, the check-code picture's address, the pay address, and the placing of the order, which
// happens at most once per context. The service keeps every context it hands out in a
// CBuyContexts, so a handle the caller gives back is only ever used when it names a live context
// of the kind the operation expects.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "pelmora/param_map.h"
#include "shared/abort_handle.h"
#include "shared/result_codes.h"
#include "shared/service_records.h"
#include "shared/tstring.h"

class CTaobaoWebService;

enum class BuyContextKind { kBuyNow, kCartOrder };

class CBuyContext {
 public:
  virtual ~CBuyContext() = default;
  CBuyContext(const CBuyContext&) = delete;
  CBuyContext& operator=(const CBuyContext&) = delete;

  BuyContextKind Kind() const { return kind_; }
  // The pointer the caller holds for this context.
  virtual void* Handle() = 0;

  const tstring& CheckCodePictureUrl() const { return pictureUrl_; }
  const tstring& PayUrl() const { return payUrl_; }
  // Whether the order form may still be posted: neither placed nor posted with an outcome that
  // is not known.
  bool MayPostOrder() const { return orderState_ == OrderState::kOpen; }

  // The check-code picture's bytes, fetched from its address without a cookie line of our own.
  // 0x80000000 when the context has no picture address.
  ResultCode FetchCheckCodePicture(std::string& bytes, AbortHandle abort);

 protected:
  // The web-page client is not owned and must outlive the context.
  CBuyContext(BuyContextKind kind, CTaobaoWebService* client) : kind_(kind), client_(client) {}

  CTaobaoWebService& client() const { return *client_; }
  void SetCheckCodePictureUrl(tstring url) { pictureUrl_ = std::move(url); }

  // One request to the buy host, with a body in the system code page; a referrer path names a
  // page of the same host.
  ResultCode BuyHostRequest(const char16_t* verb, tstring_view path, const char16_t* headers,
                            tstring_view body, std::string& answer, AbortHandle abort,
                            tstring_view refererPath = {});

  // Posts the order form to the path and reads the page that follows into the pay address, then
  // hands out a new result read from that address (also when the address holds no trade ids, the
  // result then being 0x80000000). An order is posted at most once with effect: once a page said
  // that it is being processed, a later call answers from the kept pay address as the first did;
  // once a post went out and its answer was lost, a later call answers with that failure (the
  // thread's last error text says the outcome is not known). After a page that refused the
  // order (a wrong check code, an error box), or a request that never reached the marketplace,
  // the form may be posted again.
  ResultCode PlaceOrder(const char16_t* path, const pelmora::CParamMap& fields,
                        std::unique_ptr<TaobaoWebBuyResult>& result, AbortHandle abort);

 private:
  const BuyContextKind kind_;
  CTaobaoWebService* const client_;
  tstring pictureUrl_;
  tstring payUrl_;
  enum class OrderState { kOpen, kPlaced, kOutcomeUnknown };
  OrderState orderState_ = OrderState::kOpen;
  ResultCode lostAnswer_ = rc::kOk;  // the failure of a post whose outcome is not known
};

// The thread's last error text when an order post went out and its answer was lost: the order
// may have been placed, so it is not posted again from the same context.
inline constexpr char16_t kOrderOutcomeUnknown[] =
    u"下单结果未知，订单可能已经提交，请到已买到的宝贝中查看";

// The contexts a service has handed out and not yet taken back, by the handle the caller holds.
class CBuyContexts {
 public:
  // Keeps the context and gives the caller's handle for it.
  void* Keep(std::unique_ptr<CBuyContext> context);
  // The live context behind the handle when it is of that kind; nullptr for a context of the
  // other kind, an unknown handle or null.
  CBuyContext* Find(void* handle, BuyContextKind kind) const;
  template <typename Context>
  Context* Find(void* handle) const {
    return static_cast<Context*>(Find(handle, Context::kKind));
  }
  // Frees the context behind the handle when it is of that kind; false (nothing freed) otherwise.
  bool Release(void* handle, BuyContextKind kind);

 private:
  mutable std::mutex lock_;
  std::map<void*, std::unique_ptr<CBuyContext>> live_;
};

namespace pelmora {

// The order pages' postage choices: none, when the seller pays the postage and there is nothing
// to choose; and express delivery, the one taken when the caller names none.
inline constexpr char16_t kPostageNone[] = u"0";
inline constexpr char16_t kPostageExpress[] = u"2";

// Whether a caller's address id asks for a new delivery address: empty or "0".
inline bool IsNewAddress(tstring_view addressId) { return addressId.empty() || addressId == u"0"; }

// The address to fetch a check-code picture from, as an order page gives it: an http or https
// address as it stands; a relative one ("/path", "//host/path" or "path") resolved against the
// buy host's order pages; empty (refused) for any other scheme or an empty address.
tstring ResolveCheckCodeAddress(tstring_view address, tstring_view buyHostSetting);

}  // namespace pelmora
