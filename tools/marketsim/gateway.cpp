/*
 * Registers the gateway's shared state with the server as two handlers, one for REST calls and one
 * for picture fetches. A REST request is parsed and logged first. A planned fault for its method
 * may then delay it, hold it at a gate or replace its answer. Otherwise the normal path checks the
 * common parameters, the signature, the method and the session, then runs the method's handler on
 * the locked shop to write XML. A GatewayError thrown anywhere in that path becomes an error XML
 * body, not an HTTP failure. Pictures are looked up in the shop by a key derived from the path.
 */
#include "tools/marketsim/gateway.h"

#include <atomic>

#include "tools/marketsim/gateway_error.h"
#include "tools/marketsim/gateway_methods.h"
#include "tools/marketsim/gateway_request.h"
#include "tools/marketsim/gateway_signature.h"

namespace marketsim {

namespace {

constexpr const char* kXmlContentType = "text/xml;charset=UTF-8";

// The port is read from the running server, which is why the gateway must be built after the
// server starts.
std::string DefaultPictureBase(const Server& server) {
  return "http://img01.taobao.localhost:" + std::to_string(server.port());
}

// The common parameters every request carries: first that each is there, then that each has
// a value the gateway takes.
void CheckCommonParameters(const GatewayRequest& request, const GatewayOptions& options) {
  // All seven names are checked for presence before any value is checked. A request that lacks one
  // name and has another malformed therefore reports the missing one, taking the first missing
  // name in this order.
  for (const char* name : {"app_key", "format", "method", "sign", "sign_method", "timestamp", "v"}) {
    if (!request.Find(name)) throw MissingArgument(name);
  }
  if (*request.Find("app_key") != options.appKey) throw InvalidArgument("app_key");
  if (*request.Find("format") != "xml") throw InvalidArgument("format");
  if (*request.Find("sign_method") != "md5") throw InvalidArgument("sign_method");
  if (!IsMarketTimeText(*request.Find("timestamp"))) throw InvalidArgument("timestamp");
  if (*request.Find("v") != "2.0") throw InvalidArgument("v");
}

// ASCII-only and case-insensitive, so the sign parameter matches the computed signature whether it
// is sent in upper or lower case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

struct Gateway::State {
  State(Server& server, GatewayOptions givenOptions)
      : server(server),
        options(std::move(givenOptions)),
        shop(options.pictureBaseUrl.empty() ? DefaultPictureBase(server) : options.pictureBaseUrl,
             options.itemBaseUrl.empty() ? server.BaseUrl() : options.itemBaseUrl) {
    // Filling in the clock here lets Answer call options.clock() without checking it first.
    if (!options.clock) options.clock = SystemSeconds;
  }

  void HandleRest(const httplib::Request& req, httplib::Response& res);
  std::string Answer(const GatewayRequest& request);
  void HandlePicture(const httplib::Request& req, httplib::Response& res);

  Server& server;
  GatewayOptions options;
  Shop shop;
  FaultPlan faults;
  ItemCallLog itemCalls;
  // Atomic because SetPictureLatency runs on the test's thread while HandlePicture reads the value
  // on the server's threads.
  std::atomic<int> pictureLatencyMs{0};
};

void Gateway::State::HandleRest(const httplib::Request& req, httplib::Response& res) {
  const GatewayRequest request = ParseGatewayRequest(req);
  const std::string* method = request.Find("method");
  const size_t logged = itemCalls.Record(request);
  if (method) {
    if (const std::optional<InjectedFault> fault = faults.Take(*method)) {
      // A false result means the server's stop ended the wait; the handler then returns and leaves
      // the response as it is.
      if (fault->delayMs != 0 && !server.Pause(fault->delayMs)) return;
      if (fault->gate) {
        fault->gate->Arrive();
        // Looks at the server between short waits: its stop ends the hold.
        while (!fault->gate->WaitOpen(std::chrono::milliseconds(20)))
          if (!server.Pause(0)) return;
      }
      // The normal answer is computed and thrown away, so the call still changes the shop as it
      // would. If neither rawBody nor error is set, control falls through to the normal answer
      // below, which runs Answer a second time.
      if (fault->carriedOut) Answer(request);
      if (fault->rawBody) {
        res.set_content(*fault->rawBody, fault->rawContentType.c_str());
        return;
      }
      if (fault->error) {
        res.set_content(ErrorResponseXml(*fault->error), kXmlContentType);
        return;
      }
    }
  }
  const std::string answer = Answer(request);
  // logged is an index only when Record found a method, so *method is non-null here. The new
  // num_iid is read from the answer XML; it is empty when the add was refused.
  if (logged != ItemCallLog::kNotKept && *method == "taobao.item.add") itemCalls.SetNumIid(logged, NewNumIidOf(answer));
  res.set_content(answer, kXmlContentType);
}

std::string Gateway::State::Answer(const GatewayRequest& request) {
  try {
    CheckCommonParameters(request, options);
    // The signature is checked only after the common parameters, so a malformed request reports
    // its parameter error rather than an invalid signature.
    if (!EqualsIgnoringCase(*request.Find("sign"), SignatureOf(request.params, options.appSecret))) {
      throw InvalidSignature();
    }
    const std::string& method = *request.Find("method");
    const MethodEntry* entry = FindMethod(method);
    if (!entry) throw InvalidMethod();
    std::string nick;
    // A kNone method ignores any session it is sent. For the other methods, a session that is sent
    // must resolve to a nick. kRequired also refuses a request with no session; otherwise the nick
    // stays empty.
    if (entry->session != SessionRule::kNone) {
      if (const std::string* key = request.Find("session")) {
        nick = shop.sessions().NickOf(*key);
        if (nick.empty()) throw InvalidSession();
      } else if (entry->session == SessionRule::kRequired) {
        throw InvalidSession();
      }
    }
    const std::string now = MarketTimeText(options.clock());
    // An error thrown by the handler abandons the partly written XML; the catch below answers with
    // the error XML instead.
    return shop.With([&](ShopData& data) {
      Call call(request, data, std::move(nick), now);
      XmlWriter xml;
      xml.Open(AnswerRootOf(method));
      entry->handler(call, xml);
      return xml.Finish();
    });
  } catch (const GatewayError& error) {
    return ErrorResponseXml(error);
  }
}

void Gateway::State::HandlePicture(const httplib::Request& req, httplib::Response& res) {
  // A latency of zero or less skips the wait.
  if (const int latency = pictureLatencyMs.load(); latency > 0 && !server.Pause(latency)) return;
  const std::string bytes = shop.With([&](const ShopData& data) {
    const auto found = data.pictureBytes.find(data.PictureKeyOf(req.path));
    // An empty string stands for "not found", so a stored empty picture also gets the 404.
    return found == data.pictureBytes.end() ? std::string() : found->second;
  });
  if (bytes.empty()) {
    res.status = 404;
    res.set_content("not found", "text/plain");
    return;
  }
  res.set_content(bytes, "image/jpeg");
}

Gateway::Gateway(Server& server, GatewayOptions options) : state_(std::make_shared<State>(server, std::move(options))) {
  // The lambdas hold copies of this pointer, which keeps the state alive for as long as the server
  // keeps the handlers.
  const std::shared_ptr<State> state = state_;
  server.RegisterHandler("*", "/router/rest",
                         [state](const httplib::Request& req, httplib::Response& res) { state->HandleRest(req, res); });
  server.RegisterHandler(
      "GET", "/(imgextra|bao/uploaded)/.+",
      [state](const httplib::Request& req, httplib::Response& res) { state->HandlePicture(req, res); });
}

Gateway::~Gateway() = default;

Shop& Gateway::shop() { return state_->shop; }

FaultPlan& Gateway::faults() { return state_->faults; }

void Gateway::SetPictureLatency(int ms) { state_->pictureLatencyMs.store(ms); }

ItemCallLog& Gateway::itemCalls() { return state_->itemCalls; }

const GatewayOptions& Gateway::options() const { return state_->options; }

}  // namespace marketsim
