#include "velqor/link/desc_images_html.h"

#include <htmlcxx/html/ParserDom.h>

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "platform/format.h"

namespace {

// The text as UTF-8 for the parser, with the UTF-16 offset of the character each byte belongs
// to (one entry more for the end), so that the parser's byte positions lead back into the
// original text. A lone surrogate becomes '?'.
struct Utf8Text {
  std::string bytes;
  std::vector<size_t> unitAt;
};

Utf8Text EncodeUtf8(tstring_view text) {
  Utf8Text out;
  out.bytes.reserve(text.size() * 3);
  out.unitAt.reserve(text.size() * 3 + 1);
  for (size_t i = 0; i < text.size();) {
    uint32_t c = text[i];
    size_t units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = '?';
    }
    char encoded[4];
    size_t length;
    if (c < 0x80) {
      encoded[0] = static_cast<char>(c);
      length = 1;
    } else if (c < 0x800) {
      encoded[0] = static_cast<char>(0xC0 | (c >> 6));
      encoded[1] = static_cast<char>(0x80 | (c & 0x3F));
      length = 2;
    } else if (c < 0x10000) {
      encoded[0] = static_cast<char>(0xE0 | (c >> 12));
      encoded[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      encoded[2] = static_cast<char>(0x80 | (c & 0x3F));
      length = 3;
    } else {
      encoded[0] = static_cast<char>(0xF0 | (c >> 18));
      encoded[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      encoded[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      encoded[3] = static_cast<char>(0x80 | (c & 0x3F));
      length = 4;
    }
    out.bytes.append(encoded, length);
    out.unitAt.insert(out.unitAt.end(), length, i);
    i += units;
  }
  out.unitAt.push_back(text.size());
  return out;
}

// The parser keeps every element it never saw closed (an IMG, a BR) as the parent of all that
// follows, so a long description makes a deep tree, and the tree frees itself recursively. Moving
// every node up to the root before that keeps the freeing shallow.
class FlatteningParser final : public htmlcxx::HTML::ParserDom {
 public:
  ~FlatteningParser() {
    const auto root = mHtmlTree.begin();
    if (root == mHtmlTree.end()) return;
    for (auto* node = root.node->first_child; node; node = node->next_sibling)
      mHtmlTree.flatten(tree<htmlcxx::HTML::Node>::iterator(node));
  }
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (LowerAscii(text[i]) != lower[i]) return false;
  return true;
}

// Where the last "</html" (any letter case) at or after `from` begins.
std::optional<size_t> LastHtmlEndTag(std::string_view text, size_t from) {
  static constexpr std::string_view kEndTag = "</html";
  for (size_t at = text.size(); at >= from + kEndTag.size(); --at) {
    if (EqualsNoCase(text.substr(at - kEndTag.size(), kEndTag.size()), kEndTag)) return at - kEndTag.size();
  }
  return std::nullopt;
}

struct ValueRange {
  size_t start;  // byte offsets within the tag
  size_t end;
  char quote;    // '"', '\'' or 0
};

// The blanks of the parser's tag reading (the C library's isspace).
bool IsTagBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Attributes of a start tag read the way the parser finds the tag's end, so the two never
// disagree on where a value starts and ends: the parser takes an "=" followed (after blanks) by a
// quote as the start of a quoted run that ends at the next quote of the same kind, and a quote
// without such a partner as an ordinary character. Every other character outside those runs is
// ordinary to it. So here a quoted value is exactly such a run, and an unquoted value ends at a
// blank or at an "=" that opens a run.
class TagAttributes {
 public:
  explicit TagAttributes(std::string_view tag) : tag_(tag), n_(tag.size()) {
    if (n_ > 0 && tag_[n_ - 1] == '>') --n_;  // the tag's own end belongs to no attribute
    i_ = 1;
    while (i_ < n_ && IsAsciiAlnum(tag_[i_])) ++i_;  // the tag name, as the parser reads it
  }

  // The value of the first "src" attribute; none when there is no "src" or it has no "=".
  std::optional<ValueRange> FindSrc() {
    for (;;) {
      while (i_ < n_ && (IsTagBlank(tag_[i_]) || tag_[i_] == '/')) ++i_;
      if (i_ >= n_) return std::nullopt;
      if (tag_[i_] == '=') {
        ReadValue();  // a value without a name belongs to no attribute
        continue;
      }
      const size_t nameStart = i_;
      while (i_ < n_ && !IsTagBlank(tag_[i_]) && tag_[i_] != '/' && tag_[i_] != '=') ++i_;
      const std::string_view name = tag_.substr(nameStart, i_ - nameStart);
      size_t j = i_;
      while (j < n_ && IsTagBlank(tag_[j])) ++j;
      std::optional<ValueRange> value;
      if (j < n_ && tag_[j] == '=') {
        i_ = j;
        value = ReadValue();
      }
      if (EqualsNoCase(name, "src")) return value;
    }
  }

 private:
  // The end of the quoted run an "=" at `at` opens, past its closing quote; none when it opens
  // none.
  std::optional<size_t> RunAfter(size_t at) const {
    size_t j = at + 1;
    while (j < n_ && IsTagBlank(tag_[j])) ++j;
    if (j >= n_ || (tag_[j] != '"' && tag_[j] != '\'')) return std::nullopt;
    const size_t close = tag_.find(tag_[j], j + 1);
    if (close == std::string_view::npos || close >= n_) return std::nullopt;
    return close + 1;
  }

  // The value after the "=" at i_; i_ moves past it.
  ValueRange ReadValue() {
    if (const std::optional<size_t> runEnd = RunAfter(i_)) {
      const size_t open = tag_.find_first_of("\"'", i_ + 1);
      i_ = *runEnd;
      return ValueRange{open + 1, *runEnd - 1, tag_[open]};
    }
    size_t start = i_ + 1;
    while (start < n_ && IsTagBlank(tag_[start])) ++start;
    size_t end = start;
    while (end < n_ && !IsTagBlank(tag_[end]) && !(tag_[end] == '=' && RunAfter(end))) ++end;
    i_ = end;
    return ValueRange{start, end, 0};
  }

  std::string_view tag_;
  size_t n_;
  size_t i_;
};

void AppendCodePoint(tstring& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// The character a reference names ("amp", "#38", "#x26"); none for one this reader does not know.
std::optional<char32_t> ReferenceValue(tstring_view name) {
  if (name == u"amp") return U'&';
  if (name == u"lt") return U'<';
  if (name == u"gt") return U'>';
  if (name == u"quot") return U'"';
  if (name == u"apos") return U'\'';
  if (name.size() < 2 || name[0] != u'#') return std::nullopt;
  const bool hex = name[1] == u'x' || name[1] == u'X';
  const tstring_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 7) return std::nullopt;
  char32_t value = 0;
  for (const char16_t d : digits) {
    int digit;
    if (d >= u'0' && d <= u'9') digit = d - u'0';
    else if (hex && d >= u'a' && d <= u'f') digit = d - u'a' + 10;
    else if (hex && d >= u'A' && d <= u'F') digit = d - u'A' + 10;
    else return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
  }
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return value;
}

tstring DecodeReferences(tstring_view value) {
  static constexpr size_t kLongestReference = 10;
  tstring out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    if (value[i] == u'&') {
      const size_t semicolon = value.find(u';', i + 1);
      if (semicolon != tstring_view::npos && semicolon - i <= kLongestReference) {
        if (const std::optional<char32_t> c = ReferenceValue(value.substr(i + 1, semicolon - i - 1))) {
          AppendCodePoint(out, *c);
          i = semicolon + 1;
          continue;
        }
      }
    }
    out.push_back(value[i++]);
  }
  return out;
}

tstring TrimBlanks(tstring_view text) {
  size_t start = 0;
  size_t end = text.size();
  while (start < end && IsBlank(text[start])) ++start;
  while (end > start && IsBlank(text[end - 1])) --end;
  return tstring(text.substr(start, end - start));
}

// The new value as it is written where the old one stood. It adds no quote, "<" or ">" to the
// document: a quote could pair with an earlier quote that had no partner, so that an earlier tag
// would run on over the picture, and "<" or ">" could end an earlier comment or script. So "&",
// both quotes, "<" and ">" are written as references. An unquoted value stays unquoted (quotes
// around it would be such added quotes), with the characters that would end it early (blanks, an
// "=" that could open a quoted run) and "`" as references too; an empty one is a blank's
// reference, which reads as no address, so that what follows it is not read as its value.
tstring EscapeValue(tstring_view value, bool quoted) {
  tstring out;
  out.reserve(value.size());
  for (const char16_t c : value) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\'': out += u"&#39;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u' ':
      case u'\t':
      case u'\n':
      case u'\v':
      case u'\f':
      case u'\r':
      case u'=':
      case u'`':
        if (quoted) out.push_back(c);
        else out += platform::Format(u"&#%d;", static_cast<int>(c));
        break;
      default: out.push_back(c);
    }
  }
  if (out.empty() && !quoted) out = u"&#32;";
  return out;
}

}  // namespace

tstring CHtmlElementRef::GetSrc() const {
  const CHtmlDocument::Element& element = document_->elements_[index_];
  if (!element.hasSrcValue) return tstring();
  const tstring_view text(document_->text_);
  return TrimBlanks(DecodeReferences(text.substr(element.srcStart, element.srcEnd - element.srcStart)));
}

bool CHtmlElementRef::SetSrc(tstring_view src) const {
  CHtmlDocument::Element& element = document_->elements_[index_];
  if (!element.hasSrcValue) return false;
  element.newSrc = EscapeValue(src, element.srcQuote != 0);
  return true;
}

tstring CHtmlElementRef::GetInnerHtml() const {
  const CHtmlDocument::Element& element = document_->elements_[index_];
  return document_->Render(element.innerStart, element.innerEnd);
}

bool CHtmlDocument::LoadHtml(tstring_view html) {
  text_.clear();
  elements_.clear();
  try {
    const Utf8Text utf8 = EncodeUtf8(html);
    FlatteningParser parser;
    const tree<htmlcxx::HTML::Node>& dom = parser.parseTree(utf8.bytes);
    std::vector<Element> elements;
    bool bodySeen = false;
    for (auto node = dom.begin(); node != dom.end(); ++node) {
      if (!node->isTag()) continue;
      const bool isImage = EqualsNoCase(node->tagName(), "img");
      const bool isBody = !bodySeen && EqualsNoCase(node->tagName(), "body");
      if (!isImage && !isBody) continue;
      bodySeen = bodySeen || isBody;

      const size_t tagStart = node->offset();
      const size_t tagEnd = tagStart + node->text().size();
      if (tagEnd > utf8.bytes.size()) return false;
      // A picture has no content. The body's ends at its end tag; a body that is never closed
      // runs on to the document's last "</html", or to the end of the text.
      size_t contentEnd = tagEnd;
      if (isBody) {
        if (!node->closingText().empty()) {
          contentEnd = tagStart + node->length() - node->closingText().size();
        } else {
          contentEnd = LastHtmlEndTag(utf8.bytes, tagEnd).value_or(utf8.bytes.size());
        }
      }
      if (contentEnd > utf8.bytes.size() || contentEnd < tagEnd) return false;

      Element element;
      element.isImage = isImage;
      element.innerStart = utf8.unitAt[tagEnd];
      element.innerEnd = utf8.unitAt[contentEnd];
      if (isImage) {
        const std::string_view tag(utf8.bytes.data() + tagStart, tagEnd - tagStart);
        if (const std::optional<ValueRange> src = TagAttributes(tag).FindSrc()) {
          element.hasSrcValue = true;
          element.srcStart = utf8.unitAt[tagStart + src->start];
          element.srcEnd = utf8.unitAt[tagStart + src->end];
          element.srcQuote = static_cast<char16_t>(src->quote);
        }
      }
      elements.push_back(std::move(element));
    }
    text_.assign(html);
    elements_ = std::move(elements);
    return true;
  } catch (const std::exception&) {
    text_.clear();
    elements_.clear();
    return false;
  }
}

std::vector<CHtmlElementRef> CHtmlDocument::GetImages() {
  std::vector<CHtmlElementRef> images;
  for (size_t i = 0; i < elements_.size(); ++i)
    if (elements_[i].isImage) images.push_back(CHtmlElementRef(*this, i));
  return images;
}

std::optional<CHtmlElementRef> CHtmlDocument::GetBody() {
  for (size_t i = 0; i < elements_.size(); ++i)
    if (!elements_[i].isImage) return CHtmlElementRef(*this, i);
  return std::nullopt;
}

tstring CHtmlDocument::GetHtml() const { return Render(0, text_.size()); }

tstring CHtmlDocument::Render(size_t start, size_t end) const {
  tstring out;
  out.reserve(end - start);
  size_t at = start;
  // Values lie in document order, one after the other, so one pass splices them all.
  for (const Element& element : elements_) {
    if (!element.newSrc || element.srcStart < at || element.srcEnd > end) continue;
    out.append(text_, at, element.srcStart - at);
    out += *element.newSrc;
    at = element.srcEnd;
  }
  out.append(text_, at, end - at);
  return out;
}
