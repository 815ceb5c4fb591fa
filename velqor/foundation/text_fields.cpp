#include "velqor/foundation/text_fields.h"

#include <cerrno>
#include <cstring>

#include "platform/codepage.h"
#include "platform/format.h"

tstring GetField(char16_t separator, tstring_view text, size_t n) {
  size_t start = 0;
  for (size_t field = 0; field < n; ++field) {
    const size_t next = text.find(separator, start);
    if (next == tstring_view::npos) return tstring();
    start = next + 1;
  }
  const size_t end = text.find(separator, start);
  return tstring(text.substr(start, end == tstring_view::npos ? tstring_view::npos : end - start));
}

size_t CountCommaFields(tstring_view text) {
  if (text.empty()) return 0;
  size_t fields = 1;
  for (const char16_t c : text)
    if (c == u',') ++fields;
  if (text.back() == u',') --fields;
  return fields;
}

tstring ReplaceAll(tstring_view text, tstring_view search, tstring_view replacement) {
  if (search.empty()) return tstring(text);
  tstring out;
  size_t pos = 0;
  for (size_t hit = text.find(search); hit != tstring_view::npos; hit = text.find(search, pos)) {
    out.append(text.substr(pos, hit - pos));
    out.append(replacement);
    pos = hit + search.size();
  }
  out.append(text.substr(pos));
  return out;
}

tstring DupLeft(size_t n, tstring_view text) { return tstring(text.substr(0, n)); }

namespace {

// The reasons a seller meets on a store, said in the program's language whatever the locale (the
// system says them in English under a plain locale, and the messages around them are Chinese).
constexpr struct {
  int error;
  const char16_t* text;
} kStoreReasons[] = {
    {EROFS, u"磁盘或文件夹是只读的"},  {ENOSPC, u"磁盘空间已满"},        {EDQUOT, u"超出了磁盘配额"},
    {EACCES, u"没有访问权限"},          {EPERM, u"没有访问权限"},         {ENOENT, u"文件或文件夹不存在"},
    {EIO, u"磁盘读写出错"},             {ENAMETOOLONG, u"文件名或路径太长"}, {EMFILE, u"打开的文件太多"},
    {ENFILE, u"打开的文件太多"},
};

}  // namespace

tstring GetSystemErrorText(int error) {
  for (const auto& reason : kStoreReasons)
    if (reason.error == error) return reason.text;
  char buffer[256];
  const char* message = ::strerror_r(error, buffer, sizeof buffer);
  tstring text = message ? platform::Utf8ToUtf16(message) : tstring();
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) text.resize(text.size() - 2);
  for (size_t at = text.find(u"\r\n"); at != tstring::npos; at = text.find(u"\r\n", at)) text.replace(at, 2, u" ");
  if (!text.empty()) return text;
  return error < 0 ? platform::Format(u"Error 0x%08x", error) : platform::Format(u"Error %u", error);
}

tstring GetSystemErrorText() { return GetSystemErrorText(errno); }

tstring DigestToHex(const unsigned char digest[16], bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  tstring out;
  out.reserve(32);
  for (int i = 0; i < 16; ++i) {
    out.push_back(static_cast<char16_t>(digits[digest[i] >> 4]));
    out.push_back(static_cast<char16_t>(digits[digest[i] & 0x0F]));
  }
  return out;
}
