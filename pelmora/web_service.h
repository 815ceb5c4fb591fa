#pragma once
// The web-page half of the service object: the marketplace's web log-in with its check-code
// picture, the log-out, the check that the web session is still alive and the single-sign-on
// addresses, over the library's HTTP session. It keeps the cookie line ("Cookie: " plus the
// marketplace cookies) for the pages that send one.
//
// Nothing here writes the password, the ticket, the credential or a single-sign-on address to
// any log or message.
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pelmora/cart_records.h"
#include "pelmora/param_map.h"
#include "pelmora/service_base.h"
#include "pelmora/settings.h"
#include "shared/abort_handle.h"
#include "shared/result_codes.h"
#include "shared/service_records.h"
#include "shared/tstring.h"

class CHttpSession;

// Who the single-sign-on addresses log in: the nick and credential of the last accepted log-in.
struct SsoIdentity {
  tstring nick;
  tstring credential;
};

class CTaobaoWebService : public virtual CServiceBase {
 public:
  tstring CookieLine() const {
    std::lock_guard<std::mutex> guard(serviceLock());
    return cookieLine_;
  }
  void SetCookieLine(tstring_view line) {
    std::lock_guard<std::mutex> guard(serviceLock());
    cookieLine_.assign(line);
  }

  // One log-in attempt: posts the login body to the login host, keeping the cookies the answer
  // sets. 0 when the answer accepts the log-in; a refusal code (0x87017901..0x87017906), with
  // the answer as the thread's last error text; or the transport's code.
  ResultCode WebLogin(tstring_view user, tstring_view password, tstring_view checkCode,
                      AbortHandle abort);
  // The form body of one log-in attempt, stamped with the current time.
  tstring BuildLoginBody(tstring_view checkCode, tstring_view user, tstring_view password) const;
  // The check-code picture of the login check-code host, its bytes as they arrived.
  ResultCode GetCheckCodePicture(std::string& picture, AbortHandle abort);
  // The log-out page; the marketplace cookies leave the jar whatever the request gave.
  ResultCode WebLogout(AbortHandle abort);
  // Rebuilds the cookie line from the jar's marketplace cookies and returns it.
  tstring UpdateCookieHeader();
  // 0 when the shop host's quick-menu data, asked for with the cookie line, proves a live web
  // session; 0x80000000 for any other answer; else the transport's code.
  ResultCode CheckQuickMenu(AbortHandle abort);
  // The credential kept for single sign-on: 32 lower-case hexadecimal digits.
  tstring BuildCredential(tstring_view password) const;
  // The single-sign-on address that opens `target` logged in as `who`; 0x80000000 before the
  // first accepted log-in (an empty nick or credential).
  ResultCode BuildSsoUrl(const SsoIdentity& who, tstring_view target, tstring& url) const;
  // The same as an address to post to and, apart, its form body in the system code page.
  ResultCode BuildSsoPost(const SsoIdentity& who, tstring_view target, tstring& address,
                          std::string& body) const;

  // ---- The buyer's pages: search, promotion, item page (web_search_pages.cpp) and the cart
  // (web_cart.cpp) ----
  // The search page for the query (its page and page size may be rewritten, see
  // BuildSearchQuery): with a negative page size only the total; else the total and a new list
  // of the result rows (0x89020201 and no list when the page has none).
  ResultCode WebSearch(int32_t& total, std::unique_ptr<std::list<CTaobaoItemOfLimitPromotion>>& items,
                       tag_WebSearchQuery& query, AbortHandle abort);
  // The promotion text of an item: the text between "='" and "';" of the answer (blanks
  // removed); empty when either mark is missing.
  ResultCode QueryLimitPromotion(tstring& text, AbortHandle abort, tstring_view auctionId,
                                 tstring_view userId);
  // The item page, asked for by the item id or, when that is empty, by the item number id: its
  // buy form's fields into `form` and the SKU flag (1 when the item is sold by SKU).
  // 0x89020201 without a buy form, 0x81010101 for an empty page, or the transport's code.
  ResultCode GetItemPage(pelmora::CParamMap& form, int32_t& skuFlag, tstring_view itemId,
                         tstring_view itemNumId, AbortHandle abort);
  // Whether the web session may buy: 0 logged in; bit 0 not logged in; bit 1 the answer reports
  // a failure; 0x89020202 for an answer without the indicator; else the item page's code.
  ResultCode CheckLoginIndicator(AbortHandle abort, tstring_view itemId, tstring_view itemNumId);
  // The cart page as it arrived. With `redirects`, the addresses it redirected through are kept.
  ResultCode GetCartPage(std::string& page, AbortHandle abort, std::vector<tstring>* redirects = nullptr);
  // The cart's rows; an empty cart gives 0x89020203.
  ResultCode GetCartIds(std::list<pelmora::tag_CartId>& ids, AbortHandle abort,
                        std::vector<tstring>* redirects = nullptr);
  // Deletes every row of the cart; 0 also when the cart was empty.
  ResultCode ClearCartItems(AbortHandle abort);
  // Deletes the rows; 0x89010101 when the answer does not begin with "ok".
  ResultCode DeleteCartItems(const std::list<pelmora::tag_CartId>& ids, AbortHandle abort);
  // Adds the item (by its SKU when it is sold by SKU) to the cart. 0x89010101 for an item sold by
  // SKU without a SKU id (nothing added); 0x89010201 when the answer reports an error (the answer
  // is the thread's last error text); 0x89010202 when the answer is not the cart result.
  ResultCode AddCartItem(tstring_view itemId, tstring_view itemNumId, tstring_view skuId,
                         int32_t quantity, AbortHandle abort);
  // The buy-now and checkout contexts send their requests through this client's session.
  friend class CBuyContext;
  // ---- end of the buyer's pages ----

  // ---- The seller's own pages (seller_pages.cpp) and the publish form (publish_context.cpp) ----
  // The shop-window posts for a whole list of item ids; only the transport's result counts.
  ResultCode PostRecommendItems(AbortHandle abort, const std::list<tstring>& ids);
  ResultCode PostUnrecommendItems(AbortHandle abort, const std::list<tstring>& ids);
  // The logistics trace of a trade as the logistics host answers it (a JSON text).
  ResultCode QueryLogisticsTrace(AbortHandle abort, tstring_view tradeId, tstring& text);
  // The publish flow sends its requests through this client's session.
  friend class CPublishContext;
  // ---- end of the seller pages and the publish form ----

 protected:
  explicit CTaobaoWebService(CHttpSession* session) : webSession_(session) {}
  ~CTaobaoWebService() = default;

  // The library's global session; not owned.
  CHttpSession* webSession() const { return webSession_; }

 private:
  // One request to the host of a host setting ("scheme://host[:port]"). A referrer path names
  // a page of the same host (none when empty); with `redirects` the addresses the answer
  // redirected through are captured there.
  ResultCode WebRequest(tstring_view hostSetting, const char16_t* verb, const char16_t* path,
                        const char16_t* headers, const char16_t* cookieLine, std::string_view body,
                        bool captureCookies, std::string& answer, AbortHandle abort,
                        tstring_view refererPath = {},
                        std::vector<tstring>* redirects = nullptr);
  // A plain page read: GET with the ordinary headers and the session's own cookies, none taken
  // from the answer.
  ResultCode WebGet(tstring_view hostSetting, const char16_t* path, std::string& answer,
                    AbortHandle abort);
  // The parameters of a single-sign-on address, from "uid=" to the error address.
  ResultCode BuildSsoParameters(const SsoIdentity& who, tstring_view target,
                                tstring& parameters) const;

  tstring cookieLine_;
  CHttpSession* const webSession_;
};

namespace pelmora {

// The query text of the search page: "cat", "ex_q", "loc", "q" and "sort" always, "jumpto" for a
// page of 1 or more, "s" and "n" for a positive page size, "uniq" when asked for, in key order,
// values percent-encoded; then the fixed tail that asks for items on a time-limited promotion.
// A page size of 0 with a page of 1 or more becomes 40, and a page below 1 with a positive page
// size becomes 1, in the caller's record.
tstring BuildSearchQuery(tag_WebSearchQuery& query);

}  // namespace pelmora
