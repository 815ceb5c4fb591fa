// Which addresses are foreign pictures on the picture servers, and what their local copies are
// called.
#include "tests/test_text.h"
#include "velqor/link/desc_images_address.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "tests/foundation/test_folders_support.h"
#include "velqor/store/http_download.h"

namespace {

using namespace std::string_view_literals;

std::u16string LowerAscii(const std::string& host) {
  std::u16string lower = platform::Utf8ToUtf16(host);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return lower;
}

using test_text::T;
using test_text::U8;

constexpr char kDomain[] = ".taobao.localhost";

struct AddressCase {
  std::string_view address;
  bool qualifies;
  int64_t folder;
  const char* fileName;
};

const AddressCase kAddressCases[] = {
    {"http://img01.taobao.localhost:8080/bao/uploaded/i1/158000004/T1abc.jpg", true, 158000004, "T1abc.jpg"},
    {"HTTPS://IMG03.TAOBAO.LOCALHOST/imgextra/i3/777/T2x_!!0.JPG?size=310#top", true, 777, "T2x_!!0.JPG"},
    {"http://taobao.localhost/a/55b/p.gif", true, 55, "p.gif"},
    {"http://img.taobao.localhost/pictures/p.gif", true, 0, "p.gif"},
    {"http://user:pw@img.taobao.localhost/12/p.jpg", true, 12, "p.jpg"},
    {"http://img.taobao.localhost/9223372036854775807/p.jpg", true, INT64_MAX, "p.jpg"},
    // The host as libcurl reads it, which is where the download goes.
    {"http://img%2etaobao.localhost/1/p.jpg", true, 1, "p.jpg"},
    // Not on the picture servers.
    {"http://evil.example/img.taobao.localhost/1/p.jpg", false, 0, ""},
    {"http://img.taobao.localhost@evil.example/1/p.jpg", false, 0, ""},
    {"http://img.taobao.localhost.evil.example/1/p.jpg", false, 0, ""},
    {"http://badtaobao.localhost/1/p.jpg", false, 0, ""},
    {"http://evil.example/?u=http://img.taobao.localhost/1/p.jpg", false, 0, ""},
    // A NUL or any other control character: libcurl would read the text another way than the
    // check (a C string ends at the NUL), so it never qualifies. Blanks around an address are the
    // HTML reader's to remove.
    {"http://127.0.0.1\0.taobao.localhost/1/a.jpg"sv, false, 0, ""},
    {"http://img.taobao.localhost\0@127.0.0.1/1/a.jpg"sv, false, 0, ""},
    {"http://img.taobao.localhost/1/a.jpg\0"sv, false, 0, ""},
    {"http://img.taobao.localhost/1/a\x01.jpg", false, 0, ""},
    {"http://img.taobao.localhost/1/a.jpg\x7f", false, 0, ""},
    {"  http://img.taobao.localhost/1/p.jpg\t", false, 0, ""},
    {"http://img.taobao.localhost\\@127.0.0.1/1/p.jpg", false, 0, ""},
    // Not an http or https address.
    {"ftp://img.taobao.localhost/1/p.jpg", false, 0, ""},
    {"//img.taobao.localhost/1/p.jpg", false, 0, ""},
    {"img.taobao.localhost/1/p.jpg", false, 0, ""},
    {"", false, 0, ""},
    // No folder before the file, or no file.
    {"http://img.taobao.localhost/p.jpg", false, 0, ""},
    {"http://img.taobao.localhost/1/", false, 0, ""},
    {"http://img.taobao.localhost", false, 0, ""},
    {"http://img.taobao.localhost?x=/1/p.jpg", false, 0, ""},
    // A folder number that does not fit.
    {"http://img.taobao.localhost/9223372036854775808/p.jpg", false, 0, ""},
};

TEST(DescImageAddress, QualifiesByTheParsedHostAndPath) {
  for (const AddressCase& c : kAddressCases) {
    const std::string address(c.address);
    SCOPED_TRACE(address);
    const std::optional<DescImageAddress> analysed = AnalyseImageAddress(T(address), T(kDomain));
    ASSERT_EQ(analysed.has_value(), c.qualifies);
    if (!analysed) continue;
    EXPECT_EQ(analysed->folder, c.folder);
    EXPECT_EQ(U8(analysed->fileName), c.fileName);
    // What qualified is what a download fetches: the host libcurl is given lies on the domain.
    const std::optional<DownloadAddress> download = ReadDownloadAddress(T(address));
    ASSERT_TRUE(download);
    EXPECT_TRUE(U8(LowerAscii(download->host)).ends_with("taobao.localhost")) << download->host;
  }
}

TEST(DescImageAddress, TheDomainIsMatchedWithOrWithoutItsDotAndNeverWhenEmpty) {
  const tstring address = u"http://img01.pics.example/i1/5/p.jpg";
  EXPECT_TRUE(AnalyseImageAddress(address, u".pics.example"));
  EXPECT_TRUE(AnalyseImageAddress(address, u"PICS.example"));
  EXPECT_TRUE(AnalyseImageAddress(u"http://pics.example/5/p.jpg", u".pics.example"));
  EXPECT_FALSE(AnalyseImageAddress(address, u".example.com"));
  EXPECT_FALSE(AnalyseImageAddress(address, u""));
  EXPECT_FALSE(AnalyseImageAddress(address, u"."));
}

TEST(DescImageAddress, LocalCopiesAreNamedByTheAddressNotByTheOutsideName) {
  const tstring a = u"http://img.taobao.localhost/1/p.PNG";
  const tstring name = LocalCopyName(a, u"p.PNG");
  ASSERT_EQ(name.size(), 36u);
  EXPECT_EQ(name.substr(32), u".png");
  for (const char16_t c : name.substr(0, 32)) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
  EXPECT_EQ(LocalCopyName(a, u"p.PNG"), name) << "the same address always gets the same name";

  // Outside names never reach the disk; only a plain short extension does.
  const std::set<tstring> names = {
      name,
      LocalCopyName(u"http://img.taobao.localhost/2/p.PNG", u"p.PNG"),
      LocalCopyName(u"http://img.taobao.localhost/1/..%2F..%2Fetc%2Fpasswd", u"../../etc/passwd"),
      LocalCopyName(u"http://img.taobao.localhost/1/x", u"x.j/pg"),
      LocalCopyName(u"http://img.taobao.localhost/1/y", u"y.jpeg2000"),
      LocalCopyName(u"http://img.taobao.localhost/1/z", u"z"),
  };
  EXPECT_EQ(names.size(), 6u);
  for (const tstring& n : names) {
    EXPECT_EQ(n.find(u'/'), tstring::npos);
    EXPECT_EQ(n.find(u".."), tstring::npos);
  }
  EXPECT_EQ(LocalCopyName(u"http://img.taobao.localhost/1/x", u"x.j/pg").substr(32), u".jpg");
  EXPECT_EQ(LocalCopyName(u"http://img.taobao.localhost/1/y", u"y.jpeg2000").substr(32), u".jpg");
  EXPECT_EQ(LocalCopyName(u"http://img.taobao.localhost/1/z", u"z").substr(32), u".jpg");
}

TEST(DescImageAddress, TheDomainComesFromThePluginsEnvironmentSetting) {
  foundation_test::ScopedEnv env;
  env.Set("PELMORA_PICTURE_DOMAIN", "  .pics.example ");
  EXPECT_EQ(PictureServerDomain(), u".pics.example");
  env.Set("PELMORA_PICTURE_DOMAIN", "");
  EXPECT_EQ(PictureServerDomain(), u"") << "a set variable overrides the file, also when empty";
}

}  // namespace
