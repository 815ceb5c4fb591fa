/*
 * Reads the publish form's multipart body strictly into parts and turns them into UTF-8 name/value
 * pairs, builds one sample item, and sets up the seller-page fixture. ReadMultipart checks the
 * outer delimiter lines, splits the inner text on the delimiter between parts, and hands each
 * piece to ReadPart, failing the test on the first piece it rejects. SetUp wires the publish and
 * seller hosts to LiveNick, which answers the seller's nick only for the cookie2 token that
 * LogIn() stored under liveLock_, so the pages serve nothing until LogIn() has run. SetUp also
 * creates a temporary picture folder that TearDown removes.
 */
#include "tests/web/test_publish_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "shared/http/http_session.h"
#include "pelmora/globals.h"

namespace publishtest {
namespace {

// Accepts one header layout only: the Content-Disposition prefix and a quoted name, followed
// either by nothing or by a quoted filename and exactly one Content-Type line. The value is
// everything after the first CR LF CR LF, so a value may itself hold CR LF. For example
// "Content-Disposition: form-data; name=\"title\"\r\n\r\nabc" gives name "title", value "abc" and
// no file name. On a false return the part may be partly filled.
bool ReadPart(std::string_view text, Part& part) {
  static constexpr std::string_view kDisposition = "Content-Disposition: form-data; name=\"";
  const size_t headersEnd = text.find("\r\n\r\n");
  if (headersEnd == std::string_view::npos || text.substr(0, kDisposition.size()) != kDisposition) {
    return false;
  }
  std::string_view headers = text.substr(kDisposition.size(), headersEnd - kDisposition.size());
  part.value.assign(text.substr(headersEnd + 4));
  const size_t nameEnd = headers.find('"');
  if (nameEnd == std::string_view::npos) return false;
  part.name.assign(headers.substr(0, nameEnd));
  headers.remove_prefix(nameEnd + 1);
  static constexpr std::string_view kFileName = "; filename=\"";
  if (headers.substr(0, kFileName.size()) == kFileName) {
    headers.remove_prefix(kFileName.size());
    const size_t fileEnd = headers.find('"');
    if (fileEnd == std::string_view::npos) return false;
    part.hasFileName = true;
    part.fileName.assign(headers.substr(0, fileEnd));
    headers.remove_prefix(fileEnd + 1);
    static constexpr std::string_view kType = "\r\nContent-Type: ";
    if (headers.substr(0, kType.size()) != kType) return false;
    part.contentType.assign(headers.substr(kType.size()));
    // The Content-Type runs to the end of the headers, so any further header line would leave a CR
    // LF inside it and is rejected here.
    return part.contentType.find("\r\n") == std::string::npos;
  }
  // A part without a file name must have nothing after its name's closing quote, not even a
  // Content-Type line.
  return headers.empty();
}

}  // namespace

std::optional<std::vector<Part>> ReadMultipart(const std::string& body) {
  const std::string first = std::string("--") + kBoundary + "\r\n";
  const std::string between = std::string("\r\n--") + kBoundary + "\r\n";
  const std::string last = std::string("\r\n--") + kBoundary + "--\r\n";
  // The size check comes before the end comparison, so a body shorter than both delimiter lines
  // never reaches that comparison. A body of exactly the first and last lines leaves an empty
  // inner text, which ReadPart rejects as "malformed part after 0 parts".
  if (body.compare(0, first.size(), first) != 0 || body.size() < first.size() + last.size() ||
      body.compare(body.size() - last.size(), last.size(), last) != 0) {
    ADD_FAILURE() << "the body does not begin and end with the delimiter lines";
    return std::nullopt;
  }
  const std::string_view inner =
      std::string_view(body).substr(first.size(), body.size() - first.size() - last.size());
  std::vector<Part> parts;
  size_t start = 0;
  for (;;) {
    // When no further delimiter is found, end stays npos and substr takes the rest of the inner
    // text as the last part, so the loop always reads at least one part.
    const size_t end = inner.find(between, start);
    Part part;
    if (!ReadPart(inner.substr(start, end == std::string_view::npos ? end : end - start), part)) {
      ADD_FAILURE() << "malformed part after " << parts.size() << " parts";
      return std::nullopt;
    }
    parts.push_back(std::move(part));
    if (end == std::string_view::npos) break;
    start = end + between.size();
  }
  return parts;
}

// Output follows body order, and a name listed twice in names yields that part twice. The name is
// returned as the caller gave it; only the value goes through logintest::FromGbk.
Pairs Select(const std::vector<Part>& parts, const std::vector<std::string>& names) {
  Pairs selected;
  for (const Part& part : parts) {
    for (const std::string& name : names) {
      if (part.name == name) selected.emplace_back(name, logintest::FromGbk(part.value));
    }
  }
  return selected;
}

// Unlike Select, both the name and the value go through logintest::FromGbk.
Pairs AllPairs(const std::vector<Part>& parts) {
  Pairs all;
  for (const Part& part : parts) all.emplace_back(logintest::FromGbk(part.name), logintest::FromGbk(part.value));
  return all;
}

CTOPItem ValidItem() {
  CTOPItem item;
  item.title = T("2012春装新款 雪纺碎花连衣裙");
  item.desc = T("<p>雪纺面料，轻盈飘逸，春夏皆宜。</p>");
  item.type = u"fixed";
  item.cid = 50010850;
  item.price = u"129.00";
  item.num = 20;
  item.stuff_status = u"new";
  item.approve_status = u"onsale";
  item.freight_payer = u"buyer";
  item.post_fee = u"10.00";
  item.express_fee = u"15.00";
  item.location_state = T("浙江");
  item.location_city = T("杭州");
  item.seller_cids = u"11,22";
  item.props = u"1627207:28320;20509:28314";
  item.input_pids = u"13021751";
  item.input_str = u"XL-2012";
  item.valid_thru = 14;
  item.has_invoice = 1;
  item.has_showcase = 1;
  return item;
}

void SellerWebTest::SetUp() {
  logintest::WebLoginTest::SetUp();
  // Stops when the base log-in setup failed, so no hosts are built on a broken simulator.
  if (HasFatalFailure()) return;
  marketsim::SellerPageOptions options;
  // The hosts call this for each request to learn whose session it is; the lambda captures this,
  // so the hosts must not outlive the fixture.
  options.webSessionNick = [this](std::string_view cookieHeader) { return LiveNick(cookieHeader); };
  publish = std::make_unique<marketsim::WebPublishHost>(sim, gateway->shop(), options);
  seller = std::make_unique<marketsim::WebSellerHost>(sim, gateway->shop(), options);
  settings.publish = T(Named("publish"));
  settings.seller = T(Named("seller"));
  settings.logistics = T(Named("wuliu"));

  // mkdtemp replaces the XXXXXX in place, so the template must be a writable array. The created
  // folder becomes the only one the service may send pictures from.
  char folder[] = "/tmp/publish_test_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  pictureFolder = folder;
  service.SetAllowedPictureFolders({T(pictureFolder)});
}

void SellerWebTest::TearDown() {
  logintest::WebLoginTest::TearDown();
  // pictureFolder stays empty when SetUp stopped before mkdtemp; removal errors are ignored.
  if (!pictureFolder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(pictureFolder, ignored);
  }
}

void SellerWebTest::LogIn() {
  LoginSeller();
  const std::string token = marketsim::CookieValue(JarText(), "cookie2");
  ASSERT_FALSE(token.empty());
  // The token is written under liveLock_, the same lock LiveNick reads it under.
  std::lock_guard<std::mutex> guard(liveLock_);
  liveToken_ = token;
}

std::string SellerWebTest::LiveNick(std::string_view cookieHeader) {
  const std::string token = marketsim::CookieValue(cookieHeader, "cookie2");
  std::lock_guard<std::mutex> guard(liveLock_);
  // An empty stored token never matches, so before LogIn() every request gets the empty nick, even
  // one whose cookie2 is empty too.
  return !liveToken_.empty() && token == liveToken_ ? std::string(logintest::kSeller) : std::string();
}

std::string SellerWebTest::PictureFile(const std::string& name, const std::string& bytes) {
  const std::string path = pictureFolder + "/" + name;
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::optional<marketsim::Item> SellerWebTest::ShopItem(uint64_t numIid) {
  // The item is copied inside the callback, so no pointer into the shop's data leaves it.
  return gateway->shop().With([&](marketsim::ShopData& data) -> std::optional<marketsim::Item> {
    const marketsim::Item* item = data.FindItem(numIid);
    if (item == nullptr) return std::nullopt;
    return *item;
  });
}

size_t SellerWebTest::ShopItemCount() {
  return gateway->shop().With([](const marketsim::ShopData& data) { return data.items.size(); });
}

}  // namespace publishtest
