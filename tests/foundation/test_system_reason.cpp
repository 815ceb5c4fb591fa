// Reasons as the seller reads them (Chinese, one line, whatever the locale) and as the log keeps them
// (the system's own text with its number).
#include "velqor/foundation/system_reason.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <set>
#include <string>

#include "platform/codepage.h"

namespace {

// True when the text holds no letter of the Latin alphabet: no English word of the system slipped in.
bool SystemReasonHoldsNoLatinLetter(const tstring& text) {
  for (const char16_t c : text)
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return false;
  return true;
}

class SystemReasonTest : public ::testing::Test {
 protected:
  // The plain C locale gives the system's texts in English.
  void SetUp() override {
    locale_ = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
  }
  void TearDown() override { std::setlocale(LC_ALL, locale_.c_str()); }

 private:
  std::string locale_;
};

TEST_F(SystemReasonTest, TheReasonsASellerMeetsReadInChinese) {
  const struct {
    int error;
    const char16_t* text;
  } reasons[] = {
      {EROFS, u"磁盘或文件夹是只读的"},
      {ENOSPC, u"磁盘空间已满"},
      {EDQUOT, u"超出了磁盘配额"},
      {EACCES, u"没有访问权限"},
      {EPERM, u"没有访问权限"},
      {ENOENT, u"文件或文件夹不存在"},
      {EIO, u"磁盘读写出错"},
      {ENAMETOOLONG, u"文件名或路径太长"},
      {EMFILE, u"打开的文件太多"},
      {ENFILE, u"打开的文件太多"},
      {EISDIR, u"这是一个文件夹，不是文件"},
      // A store on a file system without locks (the lock of the store root).
      {ENOLCK, u"无法加锁，所在的文件系统可能不支持文件锁"},
      {EWOULDBLOCK, u"资源暂时不可用，请稍后再试"},
      {ETIMEDOUT, u"操作超时"},
      {ENOTSUP, u"不支持此操作"},
  };
  for (const auto& reason : reasons) EXPECT_EQ(GetSystemErrorText(reason.error), reason.text) << reason.error;
  errno = EACCES;
  EXPECT_EQ(GetSystemErrorText(), u"没有访问权限");
}

// Whatever the number, the seller never reads the system's English: every error the system names
// has a Chinese line, an unknown one gives its number.
TEST_F(SystemReasonTest, NoNumberGivesTheSystemsOwnText) {
  for (int error = 0; error < 140; ++error) {
    const tstring text = GetSystemErrorText(error);
    EXPECT_FALSE(text.empty()) << error;
    EXPECT_TRUE(SystemReasonHoldsNoLatinLetter(text)) << error << " " << platform::Utf16ToUtf8(text);
    EXPECT_EQ(text.find(u'\n'), tstring::npos) << error;
  }
  EXPECT_EQ(GetSystemErrorText(100000), u"系统错误（错误号 100000）");
}

TEST_F(SystemReasonTest, EveryKindOfServiceFailureHasItsOwnChineseLine) {
  const ServiceFailure kinds[] = {ServiceFailure::kNoSessionBus, ServiceFailure::kNotRunning,
                                  ServiceFailure::kNoAnswer,     ServiceFailure::kLocked,
                                  ServiceFailure::kDenied,       ServiceFailure::kRefused};
  std::set<tstring> seen;
  for (const ServiceFailure kind : kinds) {
    const tstring text = GetSystemErrorText(kind);
    EXPECT_TRUE(SystemReasonHoldsNoLatinLetter(text)) << platform::Utf16ToUtf8(text);
    EXPECT_TRUE(seen.insert(text).second) << platform::Utf16ToUtf8(text);
  }
  EXPECT_EQ(GetSystemErrorText(ServiceFailure::kNoSessionBus), u"无法连接到桌面的会话服务总线");
}

TEST_F(SystemReasonTest, TheLogKeepsTheSystemsOwnTextWithItsNumber) {
  EXPECT_EQ(GetSystemErrorLogText(ENOLCK), platform::Utf8ToUtf16(std::strerror(ENOLCK)) + u" (errno 37)");
  EXPECT_EQ(GetSystemErrorLogText(EROFS), platform::Utf8ToUtf16(std::strerror(EROFS)) + u" (errno 30)");
}

}  // namespace
