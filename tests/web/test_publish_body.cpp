// The publish form's multipart body, part by part: the fixed parts in their order, the lists
// that become several parts, the postage and listing-time parts, the main picture, and bodies
// that could not be sent whole.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "pelmora/publish_context.h"
#include "tests/web/test_publish_support.h"

namespace publishtest {
namespace {

class PublishBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts with these four form fields already in the context. The full-body test
    // shows each one again in its own slot: "_fma.pu._0.i" as form-17, "_fma.pu._0.au" as b,
    // catName in the system code page and "_tb_token_" as tok3n.
    context.FormMap().Set(u"_fma.pu._0.i", u"form-17", true);
    context.FormMap().Set(u"_fma.pu._0.au", u"b", true);
    context.FormMap().Set(u"catName", T("女装/女士精品"), true);
    context.FormMap().Set(u"_tb_token_", u"tok3n", true);
  }

  // The item is copied into the context before the body is built, so the body mixes item fields
  // with whatever the context already holds: the form map, the picture path and the allowed
  // folders. An empty optional means the builder refused the body.
  std::optional<std::string> Build(const CTOPItem& item) {
    CopyTopItem(item, context);
    return BuildPublishBody(context);
  }

  // A missing body becomes a reported failure plus an empty list, and an unreadable multipart body
  // becomes an empty list. Either way, comparing against any non-empty expected list then fails
  // without further checks in the caller.
  std::vector<Part> Parts(const CTOPItem& item) {
    const std::optional<std::string> body = Build(item);
    if (!body) {
      ADD_FAILURE() << "no body";
      return {};
    }
    return ReadMultipart(*body).value_or(std::vector<Part>{});
  }

  CPublishContext context{nullptr};
};

// Clearing express_fee shows an empty fee sent as "0.0" in "_fma.pu._0.sec". The set list time is
// split into _date "2012-02-25", _hour "12" and _minute "30", besides going whole into
// "_fma.pu._0.sta".
TEST_F(PublishBodyTest, ANewItemSendsEveryPartInTheFormsOrder) {
  CTOPItem item = ValidItem();
  item.express_fee.clear();
  item.list_time = u"2012-02-25 12:30:00";
  item.has_discount = 1;
  item.auto_repost = 1;
  const std::optional<std::string> body = Build(item);
  ASSERT_TRUE(body);
  // The body begins with the delimiter line itself and carries its texts in the system code page.
  EXPECT_TRUE(body->starts_with(
      "-----------------------------7da1e4230ada\r\n"
      "Content-Disposition: form-data; name=\"action\"\r\n\r\npublish/publishAction\r\n"))
      << body->substr(0, 120);
  // This searches the raw bytes. The code-page form of catName must sit between the blank line
  // that ends the part headers and the CRLF that ends the value. The pair list below compares
  // UTF-8 text, so it could not show which code page went on the wire.
  EXPECT_NE(body->find("\r\n\r\n" + Gbk("女装/女士精品") + "\r\n"), std::string::npos);

  const auto parts = ReadMultipart(*body);
  ASSERT_TRUE(parts);
  // Pairs are compared in order, so a part in the wrong place fails even with the right value.
  // Each comma piece of "_fma.pu._0.sho" ("11,22") adds its own shopCat part right after it.
  const Pairs expected = {
      {"action", "publish/publishAction"},
      {"isMImageUser", ""},
      {"_fma.pu._0.ca", "50010850"},
      {"_fma.pu._0.i", "form-17"},
      {"_fma.pu._0.au", "b"},
      {"_fma.pu._0.cat", ""},
      {"_fma.pu._0.x", ""},
      {"_fma.pu._0.ed", "true"},
      {"_fma.pu._0.f", "false"},
      {"_fma.pu._0.fr", ""},
      {"_fma.pu._0.sho", "11,22"},
      {"shopCat", "11"},
      {"shopCat", "22"},
      {"_fma.pu._0.isn", "false"},
      {"_fma.pu._0.iso", "false"},
      {"catName", "女装/女士精品"},
      {"selPPay", "false"},
      {"_fma.pu._0.sp", ""},
      {"_fma.pu._0.isb", "false"},
      {"_fma.pu._0.a", "b"},
      {"_fma.pu._0.pa", "1"},
      {"_fma.pu._0.b", "129.00"},
      {"_fma.pu._0.secur", "1"},
      {"ccSn", ""},
      {"ccIssuerDn", ""},
      {"ccSignedData", ""},
      {"userInnerShopId", ""},
      {"userOuterShopId", ""},
      {"userInnerShopSiteId", ""},
      {"userOuterShopSiteId", ""},
      {"hitaoTag", ""},
      {"_tb_token_", "tok3n"},
      {"oldHitaoOption", "0"},
      {"_fma.pu._0.stu", "5"},
      {"cp_13021751", "13021751:-1"},
      {"cpi_13021751", "XL-2012"},
      {"cp_1627207", "1627207:28320"},
      {"cp_20509", "20509:28314"},
      {"_fma.pu._0.ti", "2012春装新款 雪纺碎花连衣裙"},
      {"t", ""},
      {"at", "1"},
      {"_fma.pu._0.in", "0"},
      {"_fma.pu._0.m", "129.00"},
      {"_fma.pu._0.o", ""},
      {"_fma.pu._0.q", "20"},
      {"_fma.pu._0.ima", ""},
      {"image_pos", "1"},
      {"_fma.pu._0.d", "<p>雪纺面料，轻盈飘逸，春夏皆宜。</p>"},
      {"state", "1"},
      {"_fma.pu._0.aut", "false"},
      {"_fma.pu._0.auto", ""},
      {"_fma.pu._0.prov", "浙江"},
      {"_fma.pu._0.c", "杭州"},
      {"_fma.pu._0.sh", "1"},
      {"_fma.pu._0.po", "0"},
      {"_fma.pu._0.isa", "false"},
      {"_fma.pu._0.se", "10.00"},
      {"_fma.pu._0.sec", "0.0"},
      {"_fma.pu._0.secu", "0.0"},
      {"_fma.pu._0.isop", "true"},
      {"_fma.pu._0.du", "14"},
      {"_now", "1"},
      {"_fma.pu._0.sta", "2012-02-25 12:30:00"},
      {"_fma.pu._0.auc", "0"},
      {"_date", "2012-02-25"},
      {"_hour", "12"},
      {"_minute", "30"},
      {"_fma.pu._0.s", "false"},
      {"_fma.pu._0.h", "1"},
      {"_fma.pu._0.ha", "0"},
      {"_fma.pu._0.r", "A"},
      {"_fma.pu._0.auct", "0.0"},
      {"_fma.pu._0.prom", "1"},
      {"event_submit_do_publish", "发布"},
  };
  EXPECT_EQ(AllPairs(*parts), expected);
  // Only the picture part is a file part; without a picture it names no file and no type.
  for (const Part& part : *parts) {
    SCOPED_TRACE(part.name);
    // No picture path is set in this test, yet the picture part still carries the file-name flag,
    // and it is the only part that does.
    EXPECT_EQ(part.hasFileName, part.name == "_fma.pu._0.ima");
  }
}

// The change is applied to a fresh ValidItem, and names picks the parts to read back. A name
// listed in names with no pair in expected asserts that the part is absent from the body, e.g.
// shopCat with no shop categories, or cp_x for a props piece without a colon.
struct PartsCase {
  const char* what;
  std::function<void(CTOPItem&)> change;
  std::vector<std::string> names;
  Pairs expected;
};

TEST_F(PublishBodyTest, ItemFieldsBecomeTheirParts) {
  const std::vector<std::string> postage = {"_fma.pu._0.sh", "_fma.pu._0.po", "_fma.pu._0.isa",
                                            "_fma.pu._0.se", "_fma.pu._0.sec", "_fma.pu._0.secu"};
  const std::vector<std::string> listing = {"_now", "_fma.pu._0.sta", "_fma.pu._0.auc",
                                            "_date", "_hour", "_minute"};
  // Paying seller and auction type both produce this block: "_fma.pu._0.sh" 2 and template 0, even
  // though postage_id is 9 in both cases.
  const Pairs zeroPostage = {{"_fma.pu._0.sh", "2"},  {"_fma.pu._0.po", "0"},
                             {"_fma.pu._0.isa", "false"}, {"_fma.pu._0.se", "0.0"},
                             {"_fma.pu._0.sec", "0.0"}, {"_fma.pu._0.secu", "0.0"}};
  // "input pid without texts" expects none of these names, not even cp_P. An input pid with no
  // text sends no part at all.
  const std::vector<std::string> input = {"cp_P", "cpi_P", "cpi_P_1", "cpi_P_2", "cpi_P_3"};
  const std::vector<std::string> editing = {"_fma.pu._0.ed", "_fma.pu._0.f", "state",
                                            "event_submit_do_edit", "event_submit_do_publish",
                                            "_fma.pu._0.auc"};
  const std::vector<std::string> bids = {"_fma.pu._0.a", "at", "_fma.pu._0.in"};
  // Worked examples. seller_cids ",5,,7," goes raw into "_fma.pu._0.sho" but makes shopCat parts
  // only for 5 and 7. input_str ";A;;B;" numbers only its non-empty pieces, so B is cpi_P_1, not
  // cpi_P_3. In props "20000:1;x;;1627207:2;3", only the pieces that hold a colon become cp_
  // parts.
  const std::vector<PartsCase> cases = {
      {"no shop categories", [](CTOPItem& i) { i.seller_cids.clear(); },
       {"_fma.pu._0.sho", "shopCat"}, {{"_fma.pu._0.sho", ""}}},
      {"empty and one-character pieces", [](CTOPItem& i) { i.seller_cids = u",5,,7,"; },
       {"_fma.pu._0.sho", "shopCat"},
       {{"_fma.pu._0.sho", ",5,,7,"}, {"shopCat", "5"}, {"shopCat", "7"}}},
      {"props pieces without a colon", [](CTOPItem& i) { i.props = u"20000:1;x;;1627207:2;3"; },
       {"cp_20000", "cp_1627207", "cp_x", "cp_3"},
       {{"cp_20000", "20000:1"}, {"cp_1627207", "1627207:2"}}},
      {"input texts", [](CTOPItem& i) { i.input_pids = u"P"; i.input_str = u"AA;BB;CC"; },
       input,
       {{"cp_P", "P:-1"}, {"cpi_P", "AA"}, {"cpi_P_1", "BB"}, {"cpi_P_2", "CC"}}},
      {"empty input pieces are not counted",
       [](CTOPItem& i) { i.input_pids = u"P"; i.input_str = u";A;;B;"; }, input,
       {{"cp_P", "P:-1"}, {"cpi_P", "A"}, {"cpi_P_1", "B"}}},
      {"input pid without texts", [](CTOPItem& i) { i.input_pids = u"P"; i.input_str.clear(); },
       input, {}},
      {"texts without input pid", [](CTOPItem& i) { i.input_pids.clear(); i.input_str = u"AA"; },
       {"cp_", "cpi_"}, {}},
      {"postage template", [](CTOPItem& i) { i.postage_id = 5200001; }, postage,
       {{"_fma.pu._0.sh", "1"}, {"_fma.pu._0.po", "5200001"}, {"_fma.pu._0.isa", "true"}}},
      {"fees, empty ones as 0.0",
       [](CTOPItem& i) { i.post_fee.clear(); i.express_fee = u"12.50"; i.ems_fee = u"30"; },
       postage,
       {{"_fma.pu._0.sh", "1"}, {"_fma.pu._0.po", "0"}, {"_fma.pu._0.isa", "false"},
        {"_fma.pu._0.se", "0.0"}, {"_fma.pu._0.sec", "12.50"}, {"_fma.pu._0.secu", "30"}}},
      {"seller pays", [](CTOPItem& i) { i.freight_payer = u"seller"; i.postage_id = 9; },
       postage, zeroPostage},
      {"an auction never sends buyer postage",
       [](CTOPItem& i) { i.type = u"auction"; i.postage_id = 9; }, postage, zeroPostage},
      {"auction with increment", [](CTOPItem& i) { i.type = u"auction"; i.increment = u"5"; },
       bids, {{"_fma.pu._0.a", "a"}, {"at", "2"}, {"_fma.pu._0.in", "5"}}},
      {"auction with increment 0", [](CTOPItem& i) { i.type = u"auction"; i.increment = u"0"; },
       bids, {{"_fma.pu._0.a", "a"}, {"at", "1"}, {"_fma.pu._0.in", "0"}}},
      {"fixed price ignores the increment", [](CTOPItem& i) { i.increment = u"5"; }, bids,
       {{"_fma.pu._0.a", "b"}, {"at", "1"}, {"_fma.pu._0.in", "0"}}},
      {"listed now", [](CTOPItem& i) { i.list_time.clear(); }, listing,
       {{"_now", "0"}, {"_fma.pu._0.sta", ""}, {"_fma.pu._0.auc", "0"}}},
      {"list time 0 is now", [](CTOPItem& i) { i.list_time = u"0"; }, listing,
       {{"_now", "0"}, {"_fma.pu._0.sta", ""}, {"_fma.pu._0.auc", "0"}}},
      {"listed at a set time", [](CTOPItem& i) { i.list_time = u"2012-02-25 09:05:00"; },
       listing,
       {{"_now", "1"}, {"_fma.pu._0.sta", "2012-02-25 09:05:00"}, {"_fma.pu._0.auc", "0"},
        {"_date", "2012-02-25"}, {"_hour", "09"}, {"_minute", "05"}}},
      {"a new item into the warehouse",
       [](CTOPItem& i) { i.approve_status = u"instock"; i.list_time = u"2012-02-25 09:05:00"; },
       listing, {{"_now", "2"}, {"_fma.pu._0.sta", ""}, {"_fma.pu._0.auc", "-5"}}},
      {"a known item into the warehouse",
       [](CTOPItem& i) { i.approve_status = u"instock"; i.num_iid = u"15200000001"; }, listing,
       {{"_now", "2"}, {"_fma.pu._0.sta", ""}, {"_fma.pu._0.auc", "-2"}}},
      {"a known item is edited", [](CTOPItem& i) { i.num_iid = u"15200000001"; }, editing,
       {{"_fma.pu._0.ed", "false"}, {"_fma.pu._0.f", ""}, {"state", "0"},
        {"_fma.pu._0.auc", "0"}, {"event_submit_do_edit", "确认"}}},
      {"a new item is published", [](CTOPItem&) {}, editing,
       {{"_fma.pu._0.ed", "true"}, {"_fma.pu._0.f", "false"}, {"state", "1"},
        {"_fma.pu._0.auc", "0"}, {"event_submit_do_publish", "发布"}}},
      {"flags off", [](CTOPItem& i) {
         // "_fma.pu._0.r" and "_fma.pu._0.prom" are selected but not expected, so with these flags
         // off neither part is sent. Compare "A" and "1" in the full body. A validity of 7 stays
         // 7, and auction_point 30 goes into "_fma.pu._0.auct".
         i.has_discount = 0; i.valid_thru = 7; i.has_invoice = 0; i.has_warranty = 1;
         i.auto_repost = 0; i.has_showcase = 0; i.auction_point = 30; },
       {"_fma.pu._0.isop", "_fma.pu._0.du", "_fma.pu._0.h", "_fma.pu._0.ha", "_fma.pu._0.r",
        "_fma.pu._0.auct", "_fma.pu._0.prom"},
       {{"_fma.pu._0.isop", "false"}, {"_fma.pu._0.du", "7"}, {"_fma.pu._0.h", "0"},
        {"_fma.pu._0.ha", "1"}, {"_fma.pu._0.auct", "30"}}},
      {"a validity other than 14 days is 7", [](CTOPItem& i) { i.valid_thru = 10; },
       {"_fma.pu._0.du"}, {{"_fma.pu._0.du", "7"}}},
  };
  // Each case starts again from ValidItem, so earlier changes never carry into later cases.
  for (const PartsCase& c : cases) {
    SCOPED_TRACE(c.what);
    CTOPItem item = ValidItem();
    c.change(item);
    EXPECT_EQ(Select(Parts(item), c.names), c.expected);
  }
}

// Only the three lowercase words map to codes. Both the empty status and "New" still send the
// part, but with an empty value; the match is case-sensitive.
TEST_F(PublishBodyTest, StuffStatusCodes) {
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"new", "5"}, {u"unused", "6"}, {u"second", "8"}, {u"", ""}, {u"New", ""}};
  for (const auto& [status, code] : cases) {
    SCOPED_TRACE(U8(status));
    CTOPItem item = ValidItem();
    item.stuff_status = status;
    EXPECT_EQ(Select(Parts(item), {"_fma.pu._0.stu"}), (Pairs{{"_fma.pu._0.stu", code}}));
  }
}

TEST_F(PublishBodyTest, MainPictureIsSentWithItsBaseNameFromAnAllowedFolderOnly) {
  char folder[] = "/tmp/publish_body_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string inside = std::string(folder) + "/main picture.jpg";
  // The contents mix high bytes, a CRLF, a "--" run and a NUL. The value check therefore shows
  // binary file data passing into the part unchanged. The explicit length keeps everything after
  // the embedded NUL.
  const std::string bytes("\xFF\xD8\xFF\xE0 jpeg \r\n--bytes\0tail", 25);
  {
    FILE* file = std::fopen(inside.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  // In every case the part is a file part named by the path's base name with type image/pjpeg.
  // Only the contents differ: they are empty when the folder is not allowed or the file does not
  // exist.
  struct Case {
    const char* what;
    std::vector<tstring> folders;
    std::string path;
    std::string expectedBytes;
  };
  const Case cases[] = {
      {"allowed", {T(folder)}, inside, bytes},
      {"outside the allowed folders", {u"/nonexistent"}, inside, ""},
      {"missing file", {T(folder)}, std::string(folder) + "/gone.jpg", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    context.SetAllowedPictureFolders(c.folders);
    context.SetPicturePath(T(c.path));
    const auto parts = Parts(ValidItem());
    const auto picture = std::find_if(parts.begin(), parts.end(),
                                      [](const Part& p) { return p.name == "_fma.pu._0.ima"; });
    ASSERT_NE(picture, parts.end());
    EXPECT_TRUE(picture->hasFileName);
    // The base name is the text after the last '/', here "main picture.jpg" with its space kept.
    EXPECT_EQ(picture->fileName, c.path.substr(c.path.rfind('/') + 1));
    EXPECT_EQ(picture->contentType, "image/pjpeg");
    EXPECT_EQ(picture->value, c.expectedBytes);
  }
  // The file and folder are removed before the no-picture check, which reads nothing from disk.
  std::remove(inside.c_str());
  rmdir(folder);

  // With no picture path, the part is still sent and still flagged as a file part, but with an
  // empty file name, type application/octet-stream and no bytes.
  context.SetPicturePath(u"");
  const auto parts = Parts(ValidItem());
  const auto picture = std::find_if(parts.begin(), parts.end(),
                                    [](const Part& p) { return p.name == "_fma.pu._0.ima"; });
  ASSERT_NE(picture, parts.end());
  EXPECT_TRUE(picture->hasFileName);
  EXPECT_EQ(picture->fileName, "");
  EXPECT_EQ(picture->contentType, "application/octet-stream");
  EXPECT_EQ(picture->value, "");
}

// The builder refuses a body when kBoundary occurs inside any value, or when a part name would
// hold a quote or a line break. For example, props "1\"2:3" would name a part cp_1"2, and
// input_pids "1\r\n2" would put a CRLF inside a cp_ name.
TEST_F(PublishBodyTest, ABodyThatCouldNotBeReadBackIsNotBuilt) {
  const std::string boundary = kBoundary;
  const std::vector<std::pair<const char*, std::function<void(CTOPItem&)>>> cases = {
      {"boundary in the description", [&](CTOPItem& i) { i.desc = T("描述 --" + boundary + " 完"); }},
      {"boundary in a property", [&](CTOPItem& i) { i.props = T("1:" + boundary); }},
      {"quote in a part name", [](CTOPItem& i) { i.props = u"1\"2:3"; }},
      {"line break in a part name", [](CTOPItem& i) { i.input_pids = u"1\r\n2"; }},
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    CTOPItem item = ValidItem();
    change(item);
    EXPECT_FALSE(Build(item).has_value());
  }
  // Form-map values are checked as well, not only item fields.
  context.FormMap().Set(u"_tb_token_", T(boundary), true);
  EXPECT_FALSE(Build(ValidItem()).has_value());
}

// Values may hold CRLF, a leading "--" and quotes; only the boundary text itself makes the builder
// refuse. Part names, in contrast, may hold neither quotes nor line breaks.
TEST_F(PublishBodyTest, LineBreaksAndQuotesInValuesAreSentAsTheyAre) {
  CTOPItem item = ValidItem();
  item.desc = u"line one\r\n--not a boundary\r\n\"quoted\"";
  const auto parts = Parts(item);
  EXPECT_EQ(Select(parts, {"_fma.pu._0.d"}),
            (Pairs{{"_fma.pu._0.d", "line one\r\n--not a boundary\r\n\"quoted\""}}));
}

// Both scalars and every list are copied. For each list, the checks read its last or only element
// to show that whole entries were carried over.
TEST(CopyTopItemTest, CopiesEveryFieldAndList) {
  CTOPItem source = ValidItem();
  source.num_iid = u"15200000007";
  source.auction_point = 12;
  source.is_3D = 1;
  source.item_imgs = {{11, u"http://img/a.jpg", 0}, {12, u"http://img/b.jpg", 1}};
  source.prop_imgs = {{21, u"http://img/c.jpg", u"1627207:28320", 0}};
  source.skus = {{u"31", u"1627207:28320;20509:28314", u"5", u"129.00", u"sku-1"}};
  source.videos = {{41, 42, u"http://video/v"}};
  CPublishContext context(nullptr);
  CopyTopItem(source, context);
  const CTOPItem& copy = context.Item();
  EXPECT_EQ(copy.num_iid, source.num_iid);
  EXPECT_EQ(copy.title, source.title);
  EXPECT_EQ(copy.auction_point, 12u);
  EXPECT_EQ(copy.is_3D, 1);
  ASSERT_EQ(copy.item_imgs.size(), 2u);
  EXPECT_EQ(copy.item_imgs.back().url, u"http://img/b.jpg");
  ASSERT_EQ(copy.prop_imgs.size(), 1u);
  EXPECT_EQ(copy.prop_imgs.front().properties, u"1627207:28320");
  ASSERT_EQ(copy.skus.size(), 1u);
  EXPECT_EQ(copy.skus.front().outer_id, u"sku-1");
  ASSERT_EQ(copy.videos.size(), 1u);
  EXPECT_EQ(copy.videos.front().video_id, 42u);
}

// Either mark, item_num_id or itemnumid, is matched in any letter case, and the first mark in the
// address wins (5, not 6). The value must be digits up to '&' or the end: "12ab" and an empty
// value both give an empty id, and plain "id=" is not a mark.
TEST(ItemIdFromRedirectTest, ReadsTheIdAfterEitherMarkWhateverItsCase) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"http://item.example/item.htm?Item_Num_Id=123&from=publish", u"123"},
      {u"http://item.example/item.htm?item_num_id=15200000041", u"15200000041"},
      {u"http://item.example/x?ITEMNUMID=77&a=1", u"77"},
      {u"http://item.example/x?a=1&itemnumid=88", u"88"},
      {u"http://item.example/x?item_num_id=5&itemnumid=6", u"5"},
      {u"http://item.example/item.htm?id=123", u""},
      {u"http://item.example/x?item_num_id=&a=1", u""},
      {u"http://item.example/x?item_num_id=12ab", u""},
      {u"", u""},
  };
  for (const auto& [address, id] : cases) {
    SCOPED_TRACE(U8(address));
    EXPECT_EQ(ItemIdFromRedirect(address), id);
  }
}

}  // namespace
}  // namespace publishtest
