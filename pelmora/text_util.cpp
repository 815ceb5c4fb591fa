#include "pelmora/text_util.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <random>

namespace pelmora {
namespace {

using platform::CodePage;
using platform::kSystemCodePage;

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads the text as the scanf pattern "%d-%d-%d %d:%d:%d" does: each number may follow blanks
// and carry a sign, a blank in the pattern takes any run of blanks, '-' and ':' must stand
// exactly there. Reading stops at the first mismatch; the fields not read stay 0.
void ScanTimeFields(tstring_view text, long long (&fields)[6]) {
  static constexpr char16_t kSeparatorBefore[6] = {0, u'-', u'-', u' ', u':', u':'};
  size_t pos = 0;
  for (int field = 0; field < 6; ++field) {
    const char16_t separator = kSeparatorBefore[field];
    if (separator == u' ') {
      while (pos < text.size() && IsSpace(text[pos])) ++pos;
    } else if (separator != 0) {
      if (pos >= text.size() || text[pos] != separator) return;
      ++pos;
    }
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) negative = text[pos++] == u'-';
    if (pos >= text.size() || !IsDigit(text[pos])) return;
    long long value = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
      // Saturates like the C library's conversion instead of overflowing.
      if (value <= INT_MAX) value = value * 10 + (text[pos] - u'0');
    }
    if (value > INT_MAX) value = INT_MAX;
    fields[field] = negative ? -value : value;
  }
}

int32_t CurrentSeconds() { return static_cast<int32_t>(std::time(nullptr)); }

}  // namespace

void ToLowerAscii(tstring& text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
  }
}

void RemoveBlanks(std::string& bytes) { std::erase(bytes, ' '); }

int32_t ParseTimeToSeconds(const char16_t* text) {
  if (!text) return CurrentSeconds();
  const tstring_view view(text);
  if (view.size() <= 15) return CurrentSeconds();

  long long fields[6] = {};
  ScanTimeFields(view, fields);
  if (fields[0] - 1900 < INT_MIN) return -1;
  std::tm moment{};
  moment.tm_year = static_cast<int>(fields[0] - 1900);
  moment.tm_mon = static_cast<int>(fields[1] - 1);
  moment.tm_mday = static_cast<int>(fields[2]);
  moment.tm_hour = static_cast<int>(fields[3]);
  moment.tm_min = static_cast<int>(fields[4]);
  moment.tm_sec = static_cast<int>(fields[5]);
  moment.tm_isdst = -1;  // whether summer time applies is the zone's business
  const std::time_t seconds = std::mktime(&moment);
  if (seconds < 0 || seconds > INT32_MAX) return -1;
  return static_cast<int32_t>(seconds);
}

std::unique_ptr<char[]> WideToMultiByteAlloc(const char16_t* text, CodePage codePage) {
  if (!text) return nullptr;
  const std::string bytes = platform::EncodeText(text, codePage);
  auto out = std::make_unique<char[]>(bytes.size() + 1);  // zero-filled: terminated
  std::memcpy(out.get(), bytes.data(), bytes.size());
  return out;
}

std::unique_ptr<char16_t[]> AnsiToWideAlloc(const char* bytes) {
  if (!bytes) return nullptr;
  const tstring text = platform::DecodeBytes(bytes, kSystemCodePage);
  auto out = std::make_unique<char16_t[]>(text.size() + 1);
  std::memcpy(out.get(), text.data(), text.size() * sizeof(char16_t));
  return out;
}

std::string WideToCodePage(tstring_view text, CodePage codePage) {
  return platform::EncodeText(text, codePage);
}

tstring AnsiToWString(std::string_view bytes) { return platform::DecodeBytes(bytes, kSystemCodePage); }

std::string WideToUtf8(tstring_view text) { return platform::Utf16ToUtf8(text); }

tstring HtmlEntityDecode(tstring_view text) {
  struct NamedEntity {
    tstring_view entity;
    char16_t character;
  };
  static constexpr NamedEntity kNamed[] = {
      {u"&lt;", u'<'},    {u"&gt;", u'>'},   {u"&quot;", u'"'},
      {u"&apos;", u'\''}, {u"&amp;", u'&'},  {u"&nbsp;", u' '},
  };
  // At most five hexadecimal digits are read; the value is cut to one UTF-16 code unit.
  constexpr size_t kMaxHexDigits = 5;

  tstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != u'&') {
      out.push_back(text[i++]);
      continue;
    }
    const tstring_view rest = text.substr(i);
    const NamedEntity* named = nullptr;
    for (const NamedEntity& n : kNamed) {
      if (rest.starts_with(n.entity)) {
        named = &n;
        break;
      }
    }
    if (named) {
      out.push_back(named->character);
      i += named->entity.size();
      continue;
    }
    if (rest.starts_with(u"&#x")) {
      size_t end = 3;
      uint32_t value = 0;
      while (end < rest.size() && end - 3 < kMaxHexDigits && HexValue(rest[end]) >= 0) {
        value = value * 16 + static_cast<uint32_t>(HexValue(rest[end]));
        ++end;
      }
      value &= 0xFFFF;
      // A reference without digits, or one of value 0, would put a NUL into the text, which
      // cuts it short wherever it is later used as a C string: such a reference is kept as text.
      if (end > 3 && value != 0) {
        if (end < rest.size() && rest[end] == u';') ++end;
        out.push_back(static_cast<char16_t>(value));
        i += end;
        continue;
      }
    }
    out.push_back(u'&');
    ++i;
  }
  return out;
}

tstring UrlEncode(std::string_view bytes) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  tstring out;
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    const bool kept = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                      std::string_view("'()*-._").find(ch) != std::string_view::npos;
    if (kept) {
      out.push_back(b);
    } else {
      out.push_back(u'%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
  return out;
}

tstring UrlEncodeAnsi(tstring_view text) { return UrlEncode(WideToCodePage(text, kSystemCodePage)); }

tstring DecimalText(long long value) {
  const std::string digits = std::to_string(value);
  return tstring(digits.begin(), digits.end());
}

tstring MakeTimeStamp() {
  // One generator per thread: no lock, and no two threads share a sequence.
  thread_local std::minstd_rand generator{std::random_device{}()};
  return DecimalText(static_cast<long long>(std::time(nullptr)) * 1000 + generator() % 1000);
}

}  // namespace pelmora
