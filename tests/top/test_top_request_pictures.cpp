// Where an uploaded picture may come from: addresses on the picture servers, local files inside
// the allowed folders, and what the picture wrappers send for each.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "pelmora/digest.h"
#include "pelmora/last_error.h"
#include "pelmora/top_picture_calls.h"
#include "pelmora/top_picture_source.h"
#include "tests/top/test_top_request_support.h"

namespace {

using namespace pelmora;
using toptest::Fields;
using toptest::Hex;
using toptest::T;
using toptest::U8;
namespace fs = std::filesystem;

TEST(TopPictureAddress, IsRecognisedByItsSchemeInAnyCase) {
  for (const char* address : {"http://a/b.jpg", "HTTP://A/B.JPG", "Https://a/b.jpg"}) {
    // Only the http and https schemes, in any letter case, count as an address; everything else is
    // treated as a local file.
    EXPECT_TRUE(IsPictureAddress(T(address))) << address;
  }
  // The scheme needs both slashes and must be exactly http or https; httpx, ftp, a single slash
  // and empty text all fall to the local-file path.
  for (const char* file : {"/store/a.jpg", "httpx://a", "ftp://a/b.jpg", "http:/a", ""}) {
    EXPECT_FALSE(IsPictureAddress(T(file))) << file;
  }
}

TEST(TopPictureAddress, GivesThePictureSpacePathOnlyForThePictureServers) {
  const struct {
    const char* address;
    const char* path;  // null: not on the picture servers
  } cases[] = {
      {"http://img01.taobao.localhost/imgextra/i1/T1abc.jpg", "i1/T1abc.jpg"},
      {"http://img02.taobao.localhost/bao/uploaded/i2/T2x.jpg_310x310.jpg",
       "i2/T2x.jpg_310x310.jpg"},
      {"HTTP://IMG03.TAOBAO.LOCALHOST/imgextra/i3/u.jpg", "i3/u.jpg"},
      {"https://img.taobao.localhost:8443/imgextra/i4/s.jpg", "i4/s.jpg"},
      {"http://taobao.localhost/imgextra/i5/d.jpg", "i5/d.jpg"},
      // "/imgextra/" is looked for first, wherever "/bao/uploaded/" stands.
      {"http://img.taobao.localhost/bao/uploaded/imgextra/x/y.jpg", "x/y.jpg"},
      {"http://img.taobao.localhost/a/imgextra/b.jpg", "b.jpg"},
      {"http://img.taobao.localhost/i1/T1abc.jpg", nullptr},
      {"http://eviltaobao.localhost/imgextra/i1/a.jpg", nullptr},
      {"http://img.taobao.localhost.evil.example/imgextra/i1/a.jpg", nullptr},
      {"http://evil.example/.taobao.localhost/imgextra/i1/a.jpg", nullptr},
      {"http://img.taobao.localhost@evil.example/imgextra/i1/a.jpg", nullptr},
      {"http://evil.example/x?u=.taobao.localhost/imgextra/a.jpg", nullptr},
      {"http://img.taobao.localhost/x?u=/imgextra/a.jpg", nullptr},
      {"/store/imgextra/a.jpg", nullptr},
  };
  for (const auto& c : cases) {
    // The path is what follows the marker on a host that is the picture domain itself or ends with
    // a dot plus it, with any port; a look-alike host, the domain only in the path or query, user
    // info before @, a marker only in the query, or no marker at all gives nothing.
    const std::optional<tstring> path = PictureSpacePath(T(c.address), T(toptest::kPictureDomain));
    if (c.path == nullptr) {
      EXPECT_FALSE(path) << c.address << " gave " << U8(path.value_or(u""));
    } else {
      EXPECT_EQ(U8(path.value_or(u"(none)")), c.path) << c.address;
    }
  }
  // The domain can be passed directly rather than through the support constant.
  EXPECT_EQ(PictureSpacePath(u"http://img.taobao.localhost/imgextra/a.jpg", u"taobao.localhost"),
            u"a.jpg");
  // With an empty domain no host qualifies, so every address is refused.
  EXPECT_FALSE(PictureSpacePath(u"http://img.taobao.localhost/imgextra/a.jpg", u""));
}

// ---- the wrappers, against a gateway that keeps the bytes ------------------------------------

constexpr char kSourcePictureText[] = "\xFF\xD8\xFF\xE0 picture\r\n";
// Built with an explicit length so every byte of the text is kept and the terminating NUL is not.
const std::string kSourcePictureBytes(kSourcePictureText, sizeof kSourcePictureText - 1);

// Each test gets a fresh folder tree under the temporary directory and a raw gateway that answers
// every call with the same upload response, so the outcome depends only on what the wrappers
// decide to send.
class TopPictureCalls : public toptest::RawGatewayTest {
 protected:
  TopPictureCalls() : RawGatewayTest("<upload_response><picture/></upload_response>") {}

  void SetUp() override {
    RawGatewayTest::SetUp();
    // The process id and test name keep concurrent runs and separate tests from sharing a tree.
    root_ = fs::temp_directory_path() /
            ("pelmora_pictures_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears any tree left by an earlier run that stopped before TearDown.
    fs::remove_all(root_);
    // store/dir.jpg is a folder whose name looks like a picture file; store-other only begins like
    // store.
    for (const char* folder : {"store/sub", "temp", "store-other", "outside", "store/dir.jpg"}) {
      fs::create_directories(root_ / folder);
    }
    for (const char* file : {"store/主图.jpg", "store/sub/deep.jpg", "temp/t.jpg",
                             "store-other/o.jpg", "outside/secret.jpg"}) {
      std::ofstream(root_ / file, std::ios::binary) << kSourcePictureBytes;
    }
    // One link inside an allowed folder points outside, the other from outside points in; the
    // tests expect the link's target, not where the link sits, to decide.
    fs::create_symlink(root_ / "outside/secret.jpg", root_ / "store/link.jpg");
    fs::create_symlink(root_ / "store/主图.jpg", root_ / "outside/in.jpg");
    // The second folder carries a trailing slash, so both spellings must be accepted, while store
    // without a slash must still not admit store-other.
    service.SetAllowedPictureFolders({Path("store"), Path("temp") + u"/"});
  }
  void TearDown() override { fs::remove_all(root_); }

  // Absolute path under this test's tree, in the wrappers' string type.
  tstring Path(const std::string& relative) const { return T((root_ / relative).string()); }

  // The last request sent, as a multipart form: its text parts and the picture part.
  std::vector<toptest::Part> SentMultipart() {
    const auto requests = Captured();
    if (requests.empty()) {
      ADD_FAILURE() << "nothing was sent";
      return {};
    }
    const std::string type = requests.back().Header("Content-Type");
    const std::string prefix = "multipart/form-data; boundary=";
    // rfind from position 0 can only match at the start, so this is a starts-with check.
    EXPECT_EQ(type.rfind(prefix, 0), 0u) << type;
    // The boundary is everything after the prefix, which the parser needs to split the body into
    // parts.
    return toptest::ParseMultipart(requests.back().body, type.substr(prefix.size()));
  }

  // The last request sent, as a form.
  Fields SentForm() {
    const auto requests = Captured();
    if (requests.empty()) {
      ADD_FAILURE() << "nothing was sent";
      return {};
    }
    EXPECT_EQ(requests.back().Header("Content-Type"), "application/x-www-form-urlencoded");
    // The form body is the same percent-encoded text a query carries.
    return toptest::DecodeQuery(std::string_view(requests.back().body));
  }

  fs::path root_;
};

// Complete enough that only its picture decides whether it is sent.
CTOPItem ItemToAdd() {
  CTOPItem item;
  item.cid = 16;
  item.num = 1;
  item.price = u"9.9";
  item.type = u"fixed";
  item.stuff_status = u"new";
  item.title = u"夏装";
  item.desc = u"描述";
  item.location_state = u"浙江";
  item.location_city = u"杭州";
  return item;
}

// Uploaded item and property pictures are named by the upper-case MD5 hex of their content plus
// .jpg, whatever the local file was called.
const std::string kDigestName = U8(Md5HexUpper(kSourcePictureBytes)) + ".jpg";

TEST_F(TopPictureCalls, ItemPictureFromAnAllowedFileIsUploaded) {
  // A link from outside that points into an allowed folder names a file inside it.
  size_t sent = 0;
  for (const char* file :
       {"store/主图.jpg", "store/sub/deep.jpg", "temp/t.jpg", "outside/in.jpg"}) {
    SCOPED_TRACE(file);
    CXmlNodeRef tree;
    ASSERT_EQ(Hex(CallItemImgUpload(service, u"1500", u"", 1, 1, Path(file), nullptr, tree)),
              Hex(rc::kOk));
    // Each accepted file opens exactly one new connection.
    EXPECT_EQ(raw.ConnectionCount(), ++sent);
    const auto parts = SentMultipart();
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(toptest::TextParts(parts).at("method"), "taobao.item.img.upload");
    // The picture is the last multipart part, named after its digest.
    EXPECT_EQ(parts.back().fileName, kDigestName);
    EXPECT_EQ(parts.back().content, kSourcePictureBytes);
  }
}

TEST_F(TopPictureCalls, LocalFilesOutsideTheFoldersAreRefusedUnsent) {
  const struct {
    const char* what;
    tstring path;
  } cases[] = {
      {"outside every folder", Path("outside/secret.jpg")},
      {"a folder whose name only starts like an allowed one", Path("store-other/o.jpg")},
      {"a step up that comes back inside", Path("store/sub/../主图.jpg")},
      {"a link inside that points outside", Path("store/link.jpg")},
      {"a relative path", u"store/主图.jpg"},
      {"a file that does not exist", Path("store/missing.jpg")},
      {"a folder", Path("store/dir.jpg")},
  };
  // All four picture-taking wrappers must refuse each of these paths.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CXmlNodeRef tree;
    EXPECT_EQ(Hex(CallItemImgUpload(service, u"1500", u"", 1, 1, c.path, nullptr, tree)),
              Hex(rc::kFail));
    EXPECT_EQ(Hex(CallItemPropimgUpload(service, u"1500", u"", u"1:2", c.path, nullptr, tree)),
              Hex(rc::kFail));
    EXPECT_EQ(Hex(CallItemAdd(service, c.path, ItemToAdd(), nullptr, tree)), Hex(rc::kFail));
    EXPECT_EQ(Hex(CallPictureUpload(service, u"t", c.path, nullptr, tree)), Hex(rc::kFail));
  }
  // Every refusal happens before connecting, so the gateway never sees one.
  EXPECT_EQ(raw.ConnectionCount(), 0u);
}

TEST_F(TopPictureCalls, NoFolderIsAllowedUntilTheProgramNamesThem) {
  // An empty list clears the folders the fixture allowed, and no local file is accepted then.
  service.SetAllowedPictureFolders({});
  CXmlNodeRef tree;
  EXPECT_EQ(CallPictureUpload(service, u"t", Path("store/主图.jpg"), nullptr, tree), rc::kFail);
  EXPECT_EQ(raw.ConnectionCount(), 0u);
}

TEST_F(TopPictureCalls, AnEmptyPictureIsRefused) {
  CXmlNodeRef tree;
  // For these two wrappers an empty picture is a failure; item.add instead treats it as no
  // picture.
  EXPECT_EQ(CallItemImgUpload(service, u"1500", u"", 1, 1, u"", nullptr, tree), rc::kFail);
  EXPECT_EQ(CallItemPropimgUpload(service, u"1500", u"", u"1:2", u"", nullptr, tree), rc::kFail);
  EXPECT_EQ(raw.ConnectionCount(), 0u);
}

TEST_F(TopPictureCalls, ItemPictureAddressIsAttachedByItsPath) {
  CXmlNodeRef tree;
  // The address is not fetched or uploaded; the wrapper switches to the joint-image call and sends
  // only the picture-space path.
  ASSERT_EQ(
      CallItemImgUpload(service, u"1500", u"31", 0, 2,
                        u"HTTP://img01.taobao.localhost/imgextra/i1/T1abc.jpg", nullptr, tree),
      rc::kOk);
  const Fields form = SentForm();
  EXPECT_EQ(form.at("method"), "taobao.item.joint.img");
  EXPECT_EQ(form.at("pic_path"), "i1/T1abc.jpg");
  EXPECT_EQ(form.at("id"), "31");
  // The zero flag is sent as the word false, and the second id argument becomes the form's id.
  EXPECT_EQ(form.at("is_major"), "false");
}

TEST_F(TopPictureCalls, AddressOffThePictureServersIsRefusedWithItsMessage) {
  // Cleared first so a message left by an earlier call cannot satisfy the check.
  SetThreadLastErrorText(u"");
  CXmlNodeRef tree;
  EXPECT_EQ(CallItemImgUpload(service, u"1500", u"", 0, 1, u"http://evil.example/imgextra/a.jpg",
                              nullptr, tree),
            rc::kFail);
  // The refusal sets the thread's error text to this fixed message.
  EXPECT_EQ(ThreadLastErrorText(), u"分析图片空间url出错");
  SetThreadLastErrorText(u"");
  // On the picture domain but with neither path marker, so it is refused like a foreign host.
  EXPECT_EQ(CallItemPropimgUpload(service, u"1500", u"", u"1:2",
                                  u"https://img.taobao.localhost/other/a.jpg", nullptr, tree),
            rc::kFail);
  EXPECT_EQ(ThreadLastErrorText(), u"分析图片空间url出错");
  // Both refusals happen before any connection.
  EXPECT_EQ(raw.ConnectionCount(), 0u);
}

TEST_F(TopPictureCalls, PropertyPictureFromAFileIsUploaded) {
  CXmlNodeRef tree;
  ASSERT_EQ(CallItemPropimgUpload(service, u"1500", u"", u"1627207:28320", Path("temp/t.jpg"),
                                  nullptr, tree),
            rc::kOk);
  const auto parts = SentMultipart();
  ASSERT_FALSE(parts.empty());
  const Fields text = toptest::TextParts(parts);
  EXPECT_EQ(text.at("method"), "taobao.item.propimg.upload");
  // The properties value is sent unchanged as a text part.
  EXPECT_EQ(text.at("properties"), "1627207:28320");
  EXPECT_EQ(parts.back().fileName, kDigestName);
}

TEST_F(TopPictureCalls, PropertyPictureAddressIsAttachedByItsPath) {
  CXmlNodeRef tree;
  ASSERT_EQ(
      CallItemPropimgUpload(service, u"1500", u"", u"1627207:28320",
                            u"http://img02.taobao.localhost/bao/uploaded/i2/p.jpg", nullptr, tree),
      rc::kOk);
  const Fields form = SentForm();
  // A property picture address switches to the joint property-image call with its picture-space
  // path.
  EXPECT_EQ(form.at("method"), "taobao.item.joint.propimg");
  EXPECT_EQ(form.at("pic_path"), "i2/p.jpg");
  EXPECT_EQ(form.at("properties"), "1627207:28320");
}

TEST_F(TopPictureCalls, ItemAddWithoutAPictureIsAFormWithoutPicUrl) {
  CXmlNodeRef tree;
  ASSERT_EQ(CallItemAdd(service, u"", ItemToAdd(), nullptr, tree), rc::kOk);
  const Fields form = SentForm();
  EXPECT_EQ(form.at("method"), "taobao.item.add");
  // With no picture the item is posted as a plain form and carries no pic_url.
  EXPECT_EQ(form.count("pic_url"), 0u);
}

TEST_F(TopPictureCalls, ItemAddWithAnAddressSendsItAsPicUrl) {
  CXmlNodeRef tree;
  // item.add accepts any http or https address, not only the picture servers, and passes it
  // through unchanged as pic_url.
  ASSERT_EQ(CallItemAdd(service, u"Http://anywhere.example/a.jpg", ItemToAdd(), nullptr, tree),
            rc::kOk);
  EXPECT_EQ(SentForm().at("pic_url"), "Http://anywhere.example/a.jpg");
}

TEST_F(TopPictureCalls, ItemAddWithAFileIsMultipart) {
  CXmlNodeRef tree;
  ASSERT_EQ(CallItemAdd(service, Path("store/主图.jpg"), ItemToAdd(), nullptr, tree), rc::kOk);
  const auto parts = SentMultipart();
  ASSERT_FALSE(parts.empty());
  const Fields text = toptest::TextParts(parts);
  EXPECT_EQ(text.at("method"), "taobao.item.add");
  // A local file goes in the multipart picture part, never as pic_url.
  EXPECT_EQ(text.count("pic_url"), 0u);
  EXPECT_EQ(parts.back().fileName, kDigestName);
  EXPECT_EQ(parts.back().content, kSourcePictureBytes);
}

TEST_F(TopPictureCalls, PictureUploadNamesTheFileAfterItsBaseName) {
  CXmlNodeRef tree;
  ASSERT_EQ(CallPictureUpload(service, u"主图一", Path("store/主图.jpg"), nullptr, tree), rc::kOk);
  const auto parts = SentMultipart();
  ASSERT_FALSE(parts.empty());
  const Fields text = toptest::TextParts(parts);
  EXPECT_EQ(text.at("method"), "taobao.picture.upload");
  EXPECT_EQ(text.at("title"), "主图一");
  // The base name of the local file becomes image_input_title.
  EXPECT_EQ(text.at("image_input_title"), "主图.jpg");
  // Unlike item pictures, this file name is the base name with .jpg added even though it already
  // ends in .jpg.
  EXPECT_EQ(parts.back().fileName, "主图.jpg.jpg");
}

}  // namespace
