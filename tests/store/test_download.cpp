// Picture downloads over HTTP against the simulator's picture server: plain and gzip bodies,
// refused answers, broken bodies, stops, addresses and the log lines of each failure.
#include "velqor/store/http_download.h"

#include <zlib.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/event.h"
#include "velqor/foundation/system_reason.h"
#include "test_download_support.h"
#include "tools/marketsim/canned_answer.h"
#include "tools/marketsim/server.h"

namespace {

using foundation_test::ReadBytes;
using foundation_test::WriteBytes;
using marketsim::CannedAnswer;
namespace fs = std::filesystem;

const char kDecodeLine[] = "An exception occured while decoding the download file";
const char kHeaderLine[] = "An exception occured while decoding the download file\n";

// Bytes that stand for a picture: long enough to come in many pieces and compressible enough
// that one piece of gzip data inflates to several output buffers.
std::string PictureBytes() {
  std::string bytes = "\xFF\xD8\xFF\xE0";
  for (int i = 0; bytes.size() < 60000; ++i) {
    bytes += "row " + std::to_string(i % 97) + " of the picture;";
    bytes.push_back(static_cast<char>(i * 37));
  }
  return bytes;
}

// A gzip member whose header carries the optional fields the flags name.
std::string GzipWithHeaderFields(const std::string& bytes, unsigned char flags) {
  const std::string plain = marketsim::GzipCompress(bytes);
  std::string fields;
  if (flags & 0x04) fields += std::string("\x05\x00", 2) + "extra";
  if (flags & 0x08) fields += std::string("picture.jpg\0", 12);
  if (flags & 0x10) fields += std::string("made for a test\0", 16);
  std::string header = plain.substr(0, 10);
  header[3] = static_cast<char>(flags);
  header += fields;
  if (flags & 0x02) {
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size()));
    header.push_back(static_cast<char>(crc & 0xff));
    header.push_back(static_cast<char>((crc >> 8) & 0xff));
  }
  return header + plain.substr(10);
}

CannedAnswer EncodedPicture(std::string body, const std::string& encoding) {
  CannedAnswer answer;
  answer.headers.emplace_back("Content-Type", "image/jpeg");
  answer.headers.emplace_back("Content-Encoding", encoding);
  answer.body = std::move(body);
  return answer;
}

class DownloadTest : public store_test::StoreFolderTest {
 protected:
  void SetUp() override {
    StoreFolderTest::SetUp();
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override {
    server_.Stop();
    StoreFolderTest::TearDown();
  }

  tstring Address(const std::string& path) const { return platform::Utf8ToUtf16(server_.BaseUrl() + path); }
  tstring Target() const { return WidePath("picture.jpg"); }
  bool TargetExists() const { return fs::exists(Path("picture.jpg")); }

  marketsim::Server server_;
};

TEST_F(DownloadTest, StoresTheBodyAndAsksForItWithTheExpectedHeaders) {
  const std::string picture = PictureBytes();
  server_.Script("/pic.jpg", CannedAnswer::Picture(picture));

  ASSERT_TRUE(HttpDownload(Address("/pic.jpg"), nullptr, Target()));
  EXPECT_EQ(ReadBytes(Path("picture.jpg")), picture);
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].Header("Accept-Encoding"), "gzip, x-gzip, identity, *;q=0");
  EXPECT_EQ(requests[0].Header("Accept"), "*/*");
  EXPECT_EQ(requests[0].Header("User-Agent"), "Velqor");
  EXPECT_TRUE(LogMessages().empty());
}

struct EncodedCase {
  const char* name;
  std::string encoding;
  unsigned char headerFlags;
};

TEST_F(DownloadTest, EncodedBodiesAreStoredDecoded) {
  const std::string picture = PictureBytes();
  const EncodedCase cases[] = {
      {"gzip", "gzip", 0x00},
      {"x-gzip", "x-gzip", 0x00},
      {"encoding in capitals", "GZIP", 0x00},
      {"file name in the header", "gzip", 0x08},
      {"every optional header field", "x-gzip", 0x02 | 0x04 | 0x08 | 0x10},
  };
  for (const EncodedCase& c : cases) {
    SCOPED_TRACE(c.name);
    server_.Script("/pic.jpg", EncodedPicture(GzipWithHeaderFields(picture, c.headerFlags), c.encoding));
    ASSERT_TRUE(HttpDownload(Address("/pic.jpg"), nullptr, Target()));
    EXPECT_EQ(ReadBytes(Path("picture.jpg")), picture);
    fs::remove(Path("picture.jpg"));
  }
  EXPECT_TRUE(LogMessages().empty());
}

struct BrokenGzipCase {
  const char* name;
  std::string body;
  const char* line;
};

TEST_F(DownloadTest, BrokenGzipBodiesFailWithoutAFile) {
  const std::string picture = PictureBytes();
  const std::string gzip = marketsim::GzipCompress(picture);
  std::string badCrc = gzip;
  badCrc[badCrc.size() - 8] ^= 0x01;
  std::string badLength = gzip;
  badLength[badLength.size() - 4] ^= 0x01;
  std::string reservedFlag = gzip;
  reservedFlag[3] = 0x20;
  std::string badMethod = gzip;
  badMethod[2] = 7;
  std::string corrupt = gzip;
  for (size_t i = 40; i < 60; ++i) corrupt[i] = static_cast<char>(0xff);

  const BrokenGzipCase cases[] = {
      {"not starting with the gzip magic", picture, kHeaderLine},
      {"a reserved header flag", reservedFlag, kHeaderLine},
      {"another method than deflate", badMethod, kHeaderLine},
      {"ending inside the header", gzip.substr(0, 6), kHeaderLine},
      {"empty", "", kHeaderLine},
      {"without its trailer", gzip.substr(0, gzip.size() - 8), kDecodeLine},
      {"ending inside the data", gzip.substr(0, gzip.size() / 2), kDecodeLine},
      {"a wrong CRC", badCrc, kDecodeLine},
      {"a wrong length", badLength, kDecodeLine},
      {"corrupt data", corrupt, kDecodeLine},
  };
  for (const BrokenGzipCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramLog().Close();
    fs::remove(Path("test.log"));
    ASSERT_TRUE(ProgramLog().Open());
    server_.Script("/pic.jpg", EncodedPicture(c.body, "gzip"));
    EXPECT_FALSE(HttpDownload(Address("/pic.jpg"), nullptr, Target()));
    EXPECT_FALSE(TargetExists());
    EXPECT_EQ(LogMessages(), std::vector<std::string>{c.line});
  }
}

TEST_F(DownloadTest, AnswersOtherThan200FailSilentlyWithoutAFile) {
  for (int status : {404, 401, 407, 500, 204}) {
    SCOPED_TRACE(status);
    server_.Script("/pic.jpg", CannedAnswer::Page("<html>no picture here</html>", status));
    EXPECT_FALSE(HttpDownload(Address("/pic.jpg"), nullptr, Target()));
    EXPECT_FALSE(TargetExists());
  }
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(DownloadTest, AFailedDownloadLeavesAFileThatWasThereAsItWas) {
  WriteBytes(Path("picture.jpg"), "the old picture");
  server_.Script("/pic.jpg", CannedAnswer::Page("gone", 404));
  CannedAnswer cut = CannedAnswer::Picture(PictureBytes());
  cut.closeAfterBytes = 1000;
  server_.Script("/pic.jpg", cut);

  EXPECT_FALSE(HttpDownload(Address("/pic.jpg"), nullptr, Target()));
  EXPECT_FALSE(HttpDownload(Address("/pic.jpg"), nullptr, Target()));
  EXPECT_EQ(ReadBytes(Path("picture.jpg")), "the old picture");
}

TEST_F(DownloadTest, AnEmptyBodyGivesAnEmptyFile) {
  server_.Script("/pic.jpg", CannedAnswer::Picture(""));
  ASSERT_TRUE(HttpDownload(Address("/pic.jpg"), nullptr, Target()));
  ASSERT_TRUE(TargetExists());
  EXPECT_EQ(fs::file_size(Path("picture.jpg")), 0u);
}

TEST_F(DownloadTest, RedirectsAreFollowedToThePicture) {
  const std::string picture = PictureBytes();
  server_.Script("/old.jpg", CannedAnswer::Redirect("/moved.jpg"));
  server_.Script("/moved.jpg", CannedAnswer::Picture(picture, "gzip"));

  ASSERT_TRUE(HttpDownload(Address("/old.jpg"), nullptr, Target()));
  EXPECT_EQ(ReadBytes(Path("picture.jpg")), picture);
}

TEST_F(DownloadTest, ARedirectToAnotherSchemeIsNotFollowed) {
  server_.Script("/old.jpg", CannedAnswer::Redirect("ftp://127.0.0.1/pic.jpg"));
  EXPECT_FALSE(HttpDownload(Address("/old.jpg"), nullptr, Target()));
  EXPECT_FALSE(TargetExists());
  const auto lines = LogMessages();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Failed in call to HttpSendRequest, Error:", 0), 0u) << lines[0];
}

TEST_F(DownloadTest, AnAddressWithoutSchemeIsFetchedOverHttp) {
  const std::string picture = PictureBytes();
  server_.Script("/pic.jpg", CannedAnswer::Picture(picture));
  ASSERT_TRUE(HttpDownload(platform::Utf8ToUtf16(server_.HostAndPort() + "/pic.jpg"), nullptr, Target()));
  EXPECT_EQ(ReadBytes(Path("picture.jpg")), picture);
}

TEST_F(DownloadTest, AddressesThatCannotBeFetchedFailWithTheirLine) {
  const std::string others[] = {"http://", "::::", "ftp://" + server_.HostAndPort() + "/pic.jpg",
                                "file:///etc/passwd"};
  for (const std::string& address : others) {
    SCOPED_TRACE(address);
    ProgramLog().Close();
    fs::remove(Path("test.log"));
    ASSERT_TRUE(ProgramLog().Open());
    EXPECT_FALSE(HttpDownload(platform::Utf8ToUtf16(address), nullptr, Target()));
    EXPECT_FALSE(TargetExists());
    EXPECT_EQ(LogMessages(), std::vector<std::string>{"Failed to parse the URL: " + address});
  }
  EXPECT_TRUE(server_.Requests().empty());
}

// libcurl reads an address as a C string: an address with a NUL would be fetched from the text
// before the NUL, another host than a check of the whole text saw. Addresses holding a NUL or
// any other control character are never fetched.
TEST_F(DownloadTest, AddressesWithControlCharactersAreNeverFetched) {
  server_.Script("/", CannedAnswer::Picture("the server's own answer"));
  server_.Script("/pic.jpg", CannedAnswer::Picture("bytes"));
  const std::string base = server_.BaseUrl();
  const std::string addresses[] = {base + std::string("\0.taobao.localhost/1/a.jpg", 26), base + "/pic.jpg" + std::string(1, '\0'),
                                   base + "/pic\x01.jpg", base + "/pic.jpg\x7f", base + "/pic.jpg\r\n",
                                   "\t" + base + "/pic.jpg"};
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(ReadDownloadAddress(platform::Utf8ToUtf16(address)));
    EXPECT_FALSE(HttpDownload(platform::Utf8ToUtf16(address), nullptr, Target()));
    EXPECT_FALSE(TargetExists());
  }
  EXPECT_TRUE(server_.Requests().empty());

  // What a download reads of a good address: the URL it asks for and the host it goes to.
  const std::optional<DownloadAddress> read =
      ReadDownloadAddress(platform::Utf8ToUtf16("http://seller:secret@img.Example.test:8080/a b/图.jpg#top"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->host, "img.Example.test");
  EXPECT_EQ(read->url, "http://img.Example.test:8080/a%20b/%CD%BC.jpg");
}

TEST_F(DownloadTest, UserNameAndPasswordInTheAddressAreNotSent) {
  server_.Script("/pic.jpg", CannedAnswer::Picture("bytes"));
  ASSERT_TRUE(HttpDownload(platform::Utf8ToUtf16("http://seller:secret@" + server_.HostAndPort() + "/pic.jpg"),
                           nullptr, Target()));
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].HeaderCount("Authorization"), 0u);
  EXPECT_EQ(requests[0].path, "/pic.jpg");
}

TEST_F(DownloadTest, AStopWhileTheBodyIsReadEndsWithoutAFileOrALine) {
  platform::Event stop;
  CannedAnswer stalled = CannedAnswer::Picture(PictureBytes());
  stalled.stallAfterBytes = 4000;
  stalled.stallMs = marketsim::kForever;
  stalled.onStall = [&stop] { stop.Set(); };
  server_.Script("/pic.jpg", stalled);

  EXPECT_FALSE(HttpDownload(Address("/pic.jpg"), &stop, Target()));
  EXPECT_FALSE(TargetExists());
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(DownloadTest, AStopSetBeforehandSendsNothing) {
  platform::Event stop;
  stop.Set();
  server_.Script("/pic.jpg", CannedAnswer::Picture("bytes"));
  EXPECT_FALSE(HttpDownload(Address("/pic.jpg"), &stop, Target()));
  EXPECT_FALSE(TargetExists());
  EXPECT_TRUE(server_.Requests().empty());
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(DownloadTest, ABodyCutShortFailsWithTheReadLine) {
  const std::string picture = PictureBytes();
  for (const std::string encoding : {"", "gzip"}) {
    SCOPED_TRACE(encoding);
    ProgramLog().Close();
    fs::remove(Path("test.log"));
    ASSERT_TRUE(ProgramLog().Open());
    CannedAnswer cut = CannedAnswer::Picture(picture, encoding);
    cut.closeAfterBytes = cut.body.size() / 2;
    server_.Script("/pic.jpg", cut);

    EXPECT_FALSE(HttpDownload(Address("/pic.jpg"), nullptr, Target()));
    EXPECT_FALSE(TargetExists());
    const auto lines = LogMessages();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Failed in call to InternetReadFile, Error:", 0), 0u) << lines[0];
  }
}

TEST_F(DownloadTest, NoServerFailsWithTheSendLine) {
  const std::string address = server_.BaseUrl() + "/pic.jpg";
  server_.Stop();
  EXPECT_FALSE(HttpDownload(platform::Utf8ToUtf16(address), nullptr, Target()));
  const auto lines = LogMessages();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Failed in call to HttpSendRequest, Error:", 0), 0u) << lines[0];
}

TEST_F(DownloadTest, ATargetThatCannotBeWrittenFailsWithTheFileLine) {
  server_.Script("/pic.jpg", CannedAnswer::Picture("bytes"));
  const tstring target = WidePath("no such folder/picture.jpg");
  EXPECT_FALSE(HttpDownload(Address("/pic.jpg"), nullptr, target));
  const auto lines = LogMessages();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Http下载无法打开目标文件 " + Path("no such folder/picture.jpg") + " " +
                          platform::Utf16ToUtf8(GetSystemErrorLogText(ENOENT)))
      << "the log gives the system's own text";
}

}  // namespace
