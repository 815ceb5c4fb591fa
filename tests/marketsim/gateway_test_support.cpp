/*
 * Holds the helpers the gateway tests share. An expat parser builds an XmlNode tree from each
 * answer. The fixture starts the simulator's server and builds the gateway on it with a frozen
 * clock. Each request goes through the same chain: Signed adds the common parameters and the
 * signature, Post, Get or PostMultipart send the form to /router/rest, and Call parses the reply.
 * The fixture's Sign and UrlEncode are written here, so a test can catch a gateway that signs or
 * decodes requests differently.
 */
#include "tests/marketsim/gateway_test_support.h"

#include <expat.h>

#include <algorithm>
#include <cctype>

#include "shared/md5.h"

namespace gatewaytest {

namespace {

// The parser state: open is a stack of the elements whose end tag hasn't come yet, with the
// innermost last. A push_back into a parent's children can move that parent's earlier children,
// but those are already closed and off the stack. Ancestors sit in vectors that don't grow while
// they are open.
struct ParseState {
  XmlNode root;
  std::vector<XmlNode*> open;
};

// The first start tag names the root. Each later one appends a child to the innermost open element
// and opens that child. Attributes are ignored, so the gateway's answers are read only through
// element names and text.
void OnStart(void* data, const XML_Char* name, const XML_Char**) {
  auto* state = static_cast<ParseState*>(data);
  if (state->open.empty()) {
    state->root.name = name;
    state->open.push_back(&state->root);
    return;
  }
  XmlNode& parent = *state->open.back();
  parent.children.push_back(XmlNode{name, "", {}});
  state->open.push_back(&parent.children.back());
}

// Each end tag closes the innermost open element.
void OnEnd(void* data, const XML_Char*) { static_cast<ParseState*>(data)->open.pop_back(); }

// Expat may hand one element's text over in several pieces, so the text is appended, not assigned.
// Text before the root opens is dropped, and text on both sides of a child element joins into one
// string.
void OnText(void* data, const XML_Char* text, int length) {
  auto* state = static_cast<ParseState*>(data);
  if (!state->open.empty()) state->open.back()->text.append(text, static_cast<size_t>(length));
}

std::string Boundary() { return "----11e867f7b2b0c1d2e3"; }

}  // namespace

// Linear scan in document order, so with repeated names the first one wins.
const XmlNode* XmlNode::Child(std::string_view childName) const {
  for (const XmlNode& child : children) {
    if (child.name == childName) return &child;
  }
  return nullptr;
}

std::vector<const XmlNode*> XmlNode::Children(std::string_view childName) const {
  std::vector<const XmlNode*> found;
  for (const XmlNode& child : children) {
    if (child.name == childName) found.push_back(&child);
  }
  return found;
}

// Follows one child name per path segment. For "item/num_iid" it finds the item child, then its
// num_iid child, and returns that text. An empty path returns this node's own text. A missing step
// gives an empty string, the same as an element that is present but empty; Has tells the two
// apart.
std::string XmlNode::At(std::string_view path) const {
  const XmlNode* node = this;
  while (node && !path.empty()) {
    const size_t slash = path.find('/');
    node = node->Child(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return node ? node->text : std::string();
}

bool XmlNode::Has(std::string_view path) const {
  const XmlNode* node = this;
  while (node && !path.empty()) {
    const size_t slash = path.find('/');
    node = node->Child(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return node != nullptr;
}

std::vector<std::string> XmlNode::ChildNames() const {
  std::vector<std::string> names;
  for (const XmlNode& child : children) names.push_back(child.name);
  return names;
}

// The final flag passed to XML_Parse means the whole answer is parsed in one call. An empty body
// from a failed exchange is not well-formed, so it fails the test here. The empty node returned
// then makes every At read give an empty string.
XmlNode ParseXml(const std::string& document) {
  ParseState state;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  const bool ok = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  EXPECT_TRUE(ok) << "not well-formed: " << document;
  return ok ? std::move(state.root) : XmlNode{};
}

// The sign parameter and every empty value are dropped first. The sort orders the pairs by name,
// then by value. The text is the secret, then each name directly followed by its value, then the
// secret again. For {b:2, a:1} with secret S, the text is "Sa1b2S". Its MD5 digest is written as
// uppercase hex, two characters per byte.
std::string Sign(const Params& params, std::string_view secret) {
  Params sorted;
  for (const auto& p : params) {
    if (p.first != "sign" && !p.second.empty()) sorted.push_back(p);
  }
  std::sort(sorted.begin(), sorted.end());
  std::string text(secret);
  for (const auto& [name, value] : sorted) text += name + value;
  text += secret;
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  unsigned char digest[kMd5DigestSize];
  MD5Final(digest, &context);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (const unsigned char byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

// Works byte by byte, so each byte of a multi-byte UTF-8 character becomes its own %XX. A space
// becomes %20, not '+'.
std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// Without "://" the search for '/' starts at the beginning, so "img/a.jpg" gives "/a.jpg". An
// address with no path after the host gives "/".
std::string PathOf(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return path == std::string::npos ? "/" : url.substr(path);
}

// The server must be running before the gateway is built on it. The clock always returns
// kFixedNow, so every time the gateway writes into an answer equals kFixedNowText.
void GatewayTest::SetUp() {
  ASSERT_TRUE(server.Start());
  marketsim::GatewayOptions options;
  options.clock = [] { return kFixedNow; };
  gateway = std::make_unique<marketsim::Gateway>(server, options);
}

std::string GatewayTest::SellerSession() { return std::string(marketsim::Shop::kSellerSessionKey); }

// The timestamp is the same fixed time the gateway's clock gives. The session is included only
// when a key is given. The signature covers everything before it, including the session and the
// caller's parameters.
Params GatewayTest::Signed(const std::string& method, Params params, const std::string& session) const {
  Params all = {
      {"app_key", gateway->options().appKey},    {"format", "xml"}, {"method", method}, {"sign_method", "md5"},
      {"timestamp", std::string(kFixedNowText)}, {"v", "2.0"}};
  if (!session.empty()) all.emplace_back("session", session);
  for (auto& p : params) all.push_back(std::move(p));
  all.emplace_back("sign", Sign(all, gateway->options().appSecret));
  return all;
}

// The timeout is split into whole seconds and microseconds: 5000 ms gives (5, 0) and 1500 ms gives
// (1, 500000). Values are URL-encoded but names are not.
std::string GatewayTest::PostRaw(const Params& params, int readTimeoutMs) {
  std::string body;
  for (const auto& [name, value] : params) {
    if (!body.empty()) body += '&';
    body += name + "=" + UrlEncode(value);
  }
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(readTimeoutMs / 1000, (readTimeoutMs % 1000) * 1000);
  const auto result = client.Post("/router/rest", body, "application/x-www-form-urlencoded");
  return result && result->status == 200 ? result->body : std::string();
}

std::string GatewayTest::Post(const std::string& method, Params params, const std::string& session) {
  return PostRaw(Signed(method, std::move(params), session));
}

// The same signed parameters as Post, sent in the query string, with '?' before the first pair and
// '&' before the rest.
std::string GatewayTest::Get(const std::string& method, Params params, const std::string& session) {
  std::string query;
  for (const auto& [name, value] : Signed(method, std::move(params), session)) {
    query += (query.empty() ? "?" : "&") + name + "=" + UrlEncode(value);
  }
  httplib::Client client("127.0.0.1", server.port());
  const auto result = client.Get(("/router/rest" + query).c_str());
  return result && result->status == 200 ? result->body : std::string();
}

// Each parameter becomes a text part. The picture goes last, as raw binary bytes under the part
// name "image" with a fixed file name. The closing boundary carries the trailing "--".
std::string GatewayTest::PostMultipartRaw(const Params& params, const std::string& picture) {
  const std::string boundary = Boundary();
  std::string body;
  for (const auto& [name, value] : params) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n";
    body += "Content-Type: text/plain; charset=utf-8\r\n\r\n" + value + "\r\n";
  }
  body += "--" + boundary + "\r\n";
  body += "Content-Disposition: form-data; name=\"image\"; filename=\"0A1B2C.jpg\"\r\n";
  body += "Content-Type: image/jpeg\r\nContent-Transfer-Encoding: binary\r\n\r\n" + picture;
  body += "\r\n--" + boundary + "--\r\n";
  httplib::Client client("127.0.0.1", server.port());
  const auto result = client.Post("/router/rest", body, ("multipart/form-data; boundary=" + boundary).c_str());
  return result && result->status == 200 ? result->body : std::string();
}

std::string GatewayTest::PostMultipart(const std::string& method, Params params, const std::string& session,
                                       const std::string& picture) {
  return PostMultipartRaw(Signed(method, std::move(params), session), picture);
}

XmlNode GatewayTest::Call(const std::string& method, Params params, const std::string& session) {
  return ParseXml(Post(method, std::move(params), session));
}

XmlNode GatewayTest::SellerCall(const std::string& method, Params params) {
  return Call(method, std::move(params), SellerSession());
}

// Any transport failure or status other than 200 gives nullopt, so a comparison with the expected
// bytes fails instead of matching an empty body.
std::optional<std::string> GatewayTest::Fetch(const std::string& path) {
  httplib::Client client("127.0.0.1", server.port());
  const auto result = client.Get(path.c_str());
  if (!result || result->status != 200) return std::nullopt;
  return result->body;
}

}  // namespace gatewaytest
