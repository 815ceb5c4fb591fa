// Multipart bodies: exact bytes with a fixed boundary, the part order of each upload method,
// the boundary drawn per request and drawn again when a part contains it.
#include <set>

#include "pelmora/digest.h"
#include "pelmora/top_builders.h"
#include "pelmora/top_multipart.h"
#include "pelmora/top_post.h"
#include "tests/top/test_top_request_support.h"

namespace {

using namespace pelmora;
using toptest::Fields;
using toptest::ParseMultipart;
using toptest::PartNames;
using toptest::TextParts;
using toptest::U8;

// kCaller carries a member session and kNoSession an empty one. Comparing the two shows which
// builders still write an empty session part (img upload) and which leave it out entirely (item
// add).
const TopCaller kCaller{u"test-app-key", u"test-app-secret", u"member-session"};
const TopCaller kNoSession{u"test-app-key", u"test-app-secret", u""};

// Bytes a JPEG starts with, a line break, two hyphens and a NUL: a picture is sent as it is.
constexpr char kPictureText[] = "\xFF\xD8\xFF\xE0 fake jpeg bytes\r\n--\x00\xFF";
// The length is taken from sizeof minus the terminating NUL, so the embedded NUL and the bytes
// after it stay in the string. Building it from the bare char pointer would stop at that NUL.
const std::string kPictureBytes(kPictureText, sizeof kPictureText - 1);
// MD5 of kPictureBytes, computed outside this project.
constexpr char kPictureDigest[] = "31AE5363DC26958F1C685E82A35A6E87";

// The path only matters to builders that name the file after it, such as picture upload. Item and
// prop image uploads name the file from the MD5 of the bytes instead.
PictureFile Picture(const char16_t* path = u"/store/pics/主图.jpg") {
  return PictureFile{path, kPictureBytes};
}

// The boundary already begins with two hyphens, so every delimiter line in the body carries four
// ("--" plus the boundary). The Content-Type header carries the boundary exactly as given.
constexpr char kFixedBoundary[] = "--test-boundary";

TEST(TopMultipartBody, IsWrittenByteForByte) {
  MultipartForm form;
  form.parts = {{"app_key", "k"}, {"title", "夏装"}, {"empty", ""}};
  form.fileName = "A.jpg";
  form.picture = std::string("\x01\x02", 2);
  // The expected layout is one delimiter line per part, then its headers, a blank line and the raw
  // content. Each following delimiter is preceded by CRLF, so content never gets its own trailing
  // line break. A part with empty content is still written. The picture always comes last, with
  // filename, image/jpeg and binary transfer headers. The close is the delimiter plus "--" and
  // CRLF.
  EXPECT_EQ(EncodeMultipart(form, kFixedBoundary),
            "----test-boundary\r\n"
            "Content-Disposition: form-data; name=\"app_key\"\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n\r\n"
            "k"
            "\r\n----test-boundary\r\n"
            "Content-Disposition: form-data; name=\"title\"\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n\r\n"
            "\xE5\xA4\x8F\xE8\xA3\x85"
            "\r\n----test-boundary\r\n"
            "Content-Disposition: form-data; name=\"empty\"\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n\r\n"
            "\r\n----test-boundary\r\n"
            "Content-Disposition: form-data; name=\"image\"; filename=\"A.jpg\"\r\n"
            "Content-Type: image/jpeg\r\n"
            "Content-Transfer-Encoding: binary\r\n\r\n"
            "\x01\x02"
            "\r\n----test-boundary--\r\n");
  // The two headers are joined by a single CRLF with none at the end. U8 is applied because
  // MultipartHeaders returns a UTF-16 string.
  EXPECT_EQ(U8(MultipartHeaders(kFixedBoundary)),
            "Accept: */*\r\nContent-Type: multipart/form-data; boundary=--test-boundary");
}

// The signature over the text parts, as the gateway checks it (the picture is not signed).
void ExpectSigned(const Fields& parts) {
  // Recomputes the signature from the received text parts with the app secret and compares it to
  // the sign part. Since only text parts are passed in, a change to the picture bytes cannot
  // affect it.
  EXPECT_EQ(parts.at("sign"), toptest::ExpectedSign(parts, "test-app-secret"));
}

void ExpectPicturePart(const toptest::Part& part, const std::string& fileName) {
  EXPECT_EQ(part.name, "image");
  EXPECT_EQ(part.fileName, fileName);
  // All three header lines are compared exactly, in order. Any reordering or extra header in the
  // encoder fails here.
  EXPECT_EQ(part.headers,
            (std::vector<std::string>{
                "Content-Disposition: form-data; name=\"image\"; filename=\"" + fileName + "\"",
                "Content-Type: image/jpeg", "Content-Transfer-Encoding: binary"}));
  // A byte-for-byte comparison, so the CRLF, the "--" and the NUL inside the picture must pass
  // through unescaped and without ending the part early.
  EXPECT_EQ(part.content, kPictureBytes);
}

TEST(TopMultipartForms, ItemImgUploadPartsInOrder) {
  // Arguments trace to parts as follows: "1500" becomes num_iid, "31" becomes id, 2 becomes
  // position, and 1 becomes is_major "true".
  const MultipartForm form = BuildItemImgUpload(kCaller, u"1500", u"31", 2, 1, Picture());
  const auto parts = ParseMultipart(EncodeMultipart(form, kFixedBoundary), kFixedBoundary);
  // The text parts come out in alphabetical order by name, with the image part appended after
  // them.
  EXPECT_EQ(PartNames(parts),
            (std::vector<std::string>{"app_key", "format", "id", "is_major", "method", "num_iid",
                                      "position", "session", "sign", "sign_method", "timestamp",
                                      "v", "image"}));
  const Fields text = TextParts(parts);
  EXPECT_EQ(text.at("method"), "taobao.item.img.upload");
  EXPECT_EQ(text.at("id"), "31");
  EXPECT_EQ(text.at("is_major"), "true");
  EXPECT_EQ(text.at("position"), "2");
  EXPECT_EQ(text.at("session"), "member-session");
  ExpectSigned(text);
  // The file name is the MD5 of the picture bytes plus ".jpg", not the base name of the path.
  ExpectPicturePart(parts.back(), std::string(kPictureDigest) + ".jpg");
}

TEST(TopMultipartForms, ItemImgUploadLeavesOutAnEmptyIdButNotAnEmptySession) {
  // An empty id drops the id part entirely. An empty session is still written as an empty part and
  // still signed. A position of 0 is still sent, and an is_major of 0 becomes "false".
  const MultipartForm form = BuildItemImgUpload(kNoSession, u"1500", u"", 0, 0, Picture());
  const auto parts = ParseMultipart(EncodeMultipart(form, kFixedBoundary), kFixedBoundary);
  EXPECT_EQ(PartNames(parts), (std::vector<std::string>{"app_key", "format", "is_major", "method",
                                                        "num_iid", "position", "session", "sign",
                                                        "sign_method", "timestamp", "v", "image"}));
  const Fields text = TextParts(parts);
  EXPECT_EQ(text.at("session"), "");
  EXPECT_EQ(text.at("is_major"), "false");
  ExpectSigned(text);
}

TEST(TopMultipartForms, ItemPropimgUploadPartsInOrder) {
  // The third argument is empty and adds no part of its own, while the fourth becomes properties.
  const MultipartForm form =
      BuildItemPropimgUpload(kCaller, u"1500", u"", u"1627207:28320", Picture());
  const auto parts = ParseMultipart(EncodeMultipart(form, kFixedBoundary), kFixedBoundary);
  // This order is not alphabetical: num_iid comes before method, so this builder fixes its own
  // sequence rather than sorting.
  EXPECT_EQ(PartNames(parts), (std::vector<std::string>{"app_key", "format", "num_iid", "method",
                                                        "properties", "session", "sign",
                                                        "sign_method", "timestamp", "v", "image"}));
  const Fields text = TextParts(parts);
  EXPECT_EQ(text.at("method"), "taobao.item.propimg.upload");
  EXPECT_EQ(text.at("properties"), "1627207:28320");
  ExpectSigned(text);
  ExpectPicturePart(parts.back(), std::string(kPictureDigest) + ".jpg");
}

TEST(TopMultipartForms, PictureUploadIsNamedAfterTheBaseName) {
  const struct {
    const char16_t* path;
    const char* baseName;
  } cases[] = {
      {u"/store/pics/主图.jpg", "主图.jpg"},
      {u"C:\\pics\\side.png", "side.png"},
      {u"plain", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baseName);
    // BuildPictureUpload returns an optional because some names cannot be placed in a header. With
    // an empty second argument the title part is written empty, and picture_category_id falls back
    // to "0".
    const std::optional<MultipartForm> form = BuildPictureUpload(kCaller, u"", Picture(c.path));
    ASSERT_TRUE(form);
    const auto parts = ParseMultipart(EncodeMultipart(*form, kFixedBoundary), kFixedBoundary);
    EXPECT_EQ(PartNames(parts),
              (std::vector<std::string>{"app_key", "format", "image_input_title", "method",
                                        "picture_category_id", "session", "sign", "sign_method",
                                        "timestamp", "title", "v", "image"}));
    const Fields text = TextParts(parts);
    EXPECT_EQ(text.at("image_input_title"), c.baseName);
    EXPECT_EQ(text.at("picture_category_id"), "0");
    EXPECT_EQ(text.at("title"), "");  // no title: an empty part, and not signed
    ExpectSigned(text);
    ExpectPicturePart(parts.back(), std::string(c.baseName) + ".jpg");
  }
}

TEST(TopMultipartForms, PictureUploadRefusesANameThatWouldBreakItsHeader) {
  // A double quote would end the filename="..." value early, and a CRLF would start a new header
  // line. Either one in the base name makes the builder return no form instead of a corrupted
  // header.
  EXPECT_FALSE(BuildPictureUpload(kCaller, u"t", Picture(u"/pics/a\".jpg")));
  EXPECT_FALSE(BuildPictureUpload(kCaller, u"t", Picture(u"/pics/a\r\nX: y.jpg")));
}

// MinimalItem sets only the values item add needs, so removing any one of them should yield no
// form. The price has three decimals to show how it is cut down.
CTOPItem MinimalItem() {
  CTOPItem item;
  item.cid = 16;
  item.num = 2;
  item.price = u"10.999";
  item.type = u"fixed";
  item.stuff_status = u"new";
  item.title = u"夏装";
  item.desc = u"描述文字足够长了吧。";
  item.location_state = u"浙江";
  item.location_city = u"杭州";
  return item;
}

TEST(TopMultipartForms, ItemAddWritesOnlyTheItemValuesItHas) {
  // With an empty session this builder writes no session part at all. Defaults such as valid_thru,
  // the has_* flags, auto_repost, postage_id and auction_point are written even though the item
  // never set them.
  const std::optional<MultipartForm> form =
      BuildItemAddMultipart(kNoSession, MinimalItem(), Picture());
  ASSERT_TRUE(form);
  const auto parts = ParseMultipart(EncodeMultipart(*form, kFixedBoundary), kFixedBoundary);
  EXPECT_EQ(PartNames(parts),
            (std::vector<std::string>{
                "app_key",        "format",        "method",       "cid",         "num",
                "price",          "type",          "stuff_status", "title",       "desc",
                "location.state", "location.city", "valid_thru",   "has_invoice", "has_warranty",
                "has_discount",   "auto_repost",   "has_showcase", "postage_id",  "auction_point",
                "sign",           "sign_method",   "timestamp",    "v",           "image"}));
  const Fields text = TextParts(parts);
  // "10.999" becomes "10.99", so extra decimals are cut off rather than rounded; rounding would
  // have given "11.00".
  EXPECT_EQ(text.at("price"), "10.99");
  EXPECT_EQ(text.at("valid_thru"), "7");
  ExpectSigned(text);
  ExpectPicturePart(parts.back(), std::string(kPictureDigest) + ".jpg");
}

TEST(TopMultipartForms, ItemAddWritesEveryItemValueInItsPlace) {
  CTOPItem item = MinimalItem();
  item.approve_status = u"instock";
  item.props = u"1:2";
  item.freight_payer = u"buyer";
  item.seller_cids = u",3,";
  item.post_fee = u"5";
  item.express_fee = u"8";
  item.list_time = u"2012-03-01 10:00:00";
  item.increment = u"1";
  item.ems_fee = u"20";
  item.postage_id = 9;
  item.property_alias = u"1:2:红";
  // A single SKU fills sku_properties, sku_quantities, sku_prices and sku_outer_ids. The outer id
  // list ends with a comma after each entry, so "o1" is sent as "o1,".
  item.skus = {{u"", u"1:2", u"1", u"10", u"o1"}};
  item.input_pids = u"20000";
  item.input_str = u"牌子";
  item.outer_id = u"OUT";
  // pic_url is set only to prove it is never sent: no part for it appears below, and the picture
  // travels as the image part instead.
  item.pic_url = u"http://never.sent/x.jpg";
  const std::optional<MultipartForm> form = BuildItemAddMultipart(kCaller, item, Picture());
  ASSERT_TRUE(form);
  const auto parts = ParseMultipart(EncodeMultipart(*form, kFixedBoundary), kFixedBoundary);
  EXPECT_EQ(PartNames(parts), (std::vector<std::string>{"app_key",
                                                        "format",
                                                        "method",
                                                        "approve_status",
                                                        "cid",
                                                        "props",
                                                        "num",
                                                        "price",
                                                        "type",
                                                        "stuff_status",
                                                        "title",
                                                        "desc",
                                                        "location.state",
                                                        "location.city",
                                                        "freight_payer",
                                                        "valid_thru",
                                                        "has_invoice",
                                                        "has_warranty",
                                                        "seller_cids",
                                                        "has_discount",
                                                        "post_fee",
                                                        "express_fee",
                                                        "list_time",
                                                        "increment",
                                                        "auto_repost",
                                                        "has_showcase",
                                                        "ems_fee",
                                                        "postage_id",
                                                        "auction_point",
                                                        "property_alias",
                                                        "sku_properties",
                                                        "sku_quantities",
                                                        "sku_prices",
                                                        "sku_outer_ids",
                                                        "input_pids",
                                                        "input_str",
                                                        "outer_id",
                                                        "session",
                                                        "sign",
                                                        "sign_method",
                                                        "timestamp",
                                                        "v",
                                                        "image"}));
  const Fields text = TextParts(parts);
  EXPECT_EQ(text.at("sku_outer_ids"), "o1,");
  EXPECT_EQ(text.at("input_str"), "牌子");
  ExpectSigned(text);
}

TEST(TopMultipartForms, ItemAddWithoutARequiredValueGivesNoForm) {
  CTOPItem item = MinimalItem();
  // Clearing the title alone is enough for the builder to return no form at all.
  item.title.clear();
  EXPECT_FALSE(BuildItemAddMultipart(kCaller, item, Picture()));
}

// ---- the boundary ----------------------------------------------------------------------------

TEST(TopMultipartBoundary, IsDrawnAtRandom) {
  std::set<std::string> drawn;
  for (int i = 0; i < 3; ++i) {
    const std::string boundary = DrawMultipartBoundary();
    // Each boundary is 28 characters: four hyphens followed by 24 lowercase hex digits, checked
    // from offset 4 on.
    ASSERT_EQ(boundary.size(), 28u);
    EXPECT_EQ(boundary.substr(0, 4), "----");
    EXPECT_EQ(boundary.find_first_not_of("0123456789abcdef", 4), std::string::npos) << boundary;
    drawn.insert(boundary);
  }
  // Three draws must give three distinct values. A boundary held fixed or reused between requests
  // would collide here.
  EXPECT_EQ(drawn.size(), 3u);
}

TEST(TopMultipartBoundary, IsDrawnAgainWhenAPartContainsIt) {
  MultipartForm form;
  form.parts = {{"title", "see ----AAAA here"}};
  form.picture = "bytes ----BBBB more";
  std::vector<std::string> draws = {"----AAAA", "----BBBB", "----CCCC"};
  size_t next = 0;
  // The draw function is injected so the test can script the boundaries. "----AAAA" is rejected
  // because the title text contains it, and "----BBBB" because the picture does. "----CCCC" is
  // accepted, and next being 3 proves drawing stops at the first boundary found in no part.
  const MultipartBody body = EncodeMultipartSafely(form, [&] { return draws.at(next++); });
  EXPECT_EQ(next, 3u);
  EXPECT_EQ(body.boundary, "----CCCC");
  // Once a boundary passes, the body is exactly what plain EncodeMultipart writes with it, so the
  // safe encoder only adds the choice of boundary.
  EXPECT_EQ(body.bytes, EncodeMultipart(form, "----CCCC"));
}

TEST(TopMultipartBoundary, GivesUpWhenEveryDrawCollides) {
  MultipartForm form;
  form.picture = "----SAME";
  // The draw returns the same colliding value on every call. The encoder still stops after a
  // bounded number of attempts and reports failure as an empty boundary with empty bytes, not by
  // throwing.
  const MultipartBody body = EncodeMultipartSafely(form, [] { return std::string("----SAME"); });
  EXPECT_EQ(body.boundary, "");
  EXPECT_EQ(body.bytes, "");
}

// ---- sent to the gateway ---------------------------------------------------------------------

class TopMultipartPost : public toptest::RawGatewayTest {
 protected:
  // Every request to the raw gateway is answered with this img upload response and captured, so
  // the test can inspect the bytes actually sent.
  TopMultipartPost()
      : RawGatewayTest(
            "<item_img_upload_response><item_img><id>7</id></item_img></"
            "item_img_upload_response>") {}
};

TEST_F(TopMultipartPost, SendsTheBodyWithItsOwnBoundaryEachTime) {
  const MultipartForm form = BuildItemImgUpload(kCaller, u"1500", u"", 1, 0, Picture());
  for (int i = 0; i < 2; ++i) {
    CXmlNodeRef tree;
    // Each post draws a fresh boundary for the same form, and both posts must return kOk with the
    // parsed response root.
    ASSERT_EQ(PostTopMultipart(service, form, nullptr, tree), rc::kOk);
    ASSERT_NE(tree.get(), nullptr);
    EXPECT_EQ(tree.get()->name, u"item_img_upload_response");
  }
  EXPECT_EQ(ThreadLastCode(), rc::kOk);

  const auto requests = Captured();
  ASSERT_EQ(requests.size(), 2u);
  std::vector<std::string> boundaries;
  for (const auto& request : requests) {
    EXPECT_EQ(request.requestLine, "POST /router/rest? HTTP/1.0");
    EXPECT_EQ(request.Header("Accept"), "*/*");
    const std::string type = request.Header("Content-Type");
    const std::string prefix = "multipart/form-data; boundary=";
    // rfind with position 0 is a starts-with check: the Content-Type must begin with the prefix,
    // and whatever follows is the boundary.
    ASSERT_EQ(type.rfind(prefix, 0), 0u) << type;
    const std::string boundary = type.substr(prefix.size());
    // Re-encoding the form with the boundary read from the header must reproduce the sent body
    // exactly, which ties the header and the body to the same draw.
    EXPECT_EQ(request.body, EncodeMultipart(form, boundary));
    boundaries.push_back(boundary);
  }
  // Two posts of one form must not share a boundary.
  EXPECT_NE(boundaries[0], boundaries[1]);
}

class TopMultipartErrorAnswer : public toptest::GatewayTest {};

TEST_F(TopMultipartErrorAnswer, IsRecordedAsTheLastCode) {
  ScriptGateway("<error_response><code>15</code><msg>Remote service error</msg></error_response>");
  CXmlNodeRef tree;
  const MultipartForm form = BuildItemImgUpload(kCaller, u"1500", u"", 1, 0, Picture());
  // An error_response from the gateway yields kServiceError with no tree, and the same code
  // becomes the thread's last code.
  EXPECT_EQ(PostTopMultipart(service, form, nullptr, tree), rc::kServiceError);
  EXPECT_EQ(tree.get(), nullptr);
  EXPECT_EQ(ThreadLastCode(), rc::kServiceError);
  // The last error text joins the answer's code and msg with a colon, followed by "; :" with
  // nothing after it.
  EXPECT_EQ(ThreadLastErrorText(), u"15:Remote service error; :");
}

}  // namespace
