#pragma once
// The marketplace's publish pages as the simulator plays them, all on one path
// ("/auction/publish/publish.htm"):
//  - GET: the category step, a form inside the element with class "category-filter";
//  - POST of that step's fields (form-encoded): the publish form "J_MainForm" with its hidden
//    fields "_tb_token_", "_fma.pu._0.i", "_fma.pu._0.au" and "catName";
//  - POST of the publish form (multipart): the item is created in the shop and the answer
//    redirects (302) to its item page, whose address carries "item_num_id=<new id>". A form that
//    the marketplace would refuse gets the publish form again, with the reason and no redirect.
// A step or form serves once. Pages are GBK.
#include <httplib.h>

#include <map>
#include <mutex>
#include <random>
#include <string>

#include "tools/marketsim/web_seller_session.h"

namespace marketsim {

class Server;
class Shop;

class WebPublishHost {
 public:
  // Registers the handlers. The host and the shop must outlive the server's serving.
  WebPublishHost(Server& server, Shop& shop, SellerPageOptions options = {});
  WebPublishHost(const WebPublishHost&) = delete;
  WebPublishHost& operator=(const WebPublishHost&) = delete;

  // The publish forms handed out and not yet posted.
  size_t OpenForms() const;

 private:
  struct Form {
    std::string token;  // "_tb_token_"
    std::string nick;   // whose form it is
  };

  void OnCategoryPage(const httplib::Request& req, httplib::Response& res);
  void OnPost(const httplib::Request& req, httplib::Response& res);
  void OnCategoryStep(const httplib::Request& req, const std::string& nick, httplib::Response& res);
  void OnPublish(const httplib::Request& req, const std::string& nick, httplib::Response& res);

  void AnswerCategoryPage(const std::string& auctionType, const std::string& notice,
                          httplib::Response& res);
  void AnswerPublishForm(const std::string& nick, const std::string& auctionType,
                         const std::string& refusal, httplib::Response& res);
  std::string NewToken(size_t hexDigits);

  Shop& shop_;
  const SellerPageOptions options_;

  mutable std::mutex mutex_;
  std::map<std::string, std::string> steps_;  // step token → auction type
  std::map<std::string, Form> forms_;         // "_fma.pu._0.i" → the form
  std::mt19937_64 random_{std::random_device{}()};
};

}  // namespace marketsim
