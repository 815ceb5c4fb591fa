#include "velqor/foundation/xml_parser.h"

#include <expat.h>

#include <climits>

#include "velqor/foundation/text_convert.h"
#include "velqor/foundation/file_map.h"

namespace {

// Expat reads the file as ISO-8859-1 and hands UTF-8 on: every code point up to U+00FF is one
// byte of the file. A character reference beyond U+00FF names a character of its own, which is
// given in the system code page, so the handlers see one encoding throughout.
std::string ToFileBytes(const char* utf8, size_t length) {
  const std::string_view in(utf8, length);
  std::string out;
  out.reserve(length);
  size_t i = 0;
  while (i < length) {
    const unsigned char b0 = static_cast<unsigned char>(in[i]);
    if (b0 < 0x80) {
      out.push_back(static_cast<char>(b0));
      ++i;
      continue;
    }
    // Expat's output is well-formed UTF-8; a cut sequence at the end is read as far as it goes.
    const size_t extra = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : 3;
    char32_t cp = extra == 1 ? (b0 & 0x1F) : extra == 2 ? (b0 & 0x0F) : (b0 & 0x07);
    ++i;
    for (size_t k = 0; k < extra && i < length; ++k, ++i)
      cp = (cp << 6) | (static_cast<unsigned char>(in[i]) & 0x3F);
    if (cp <= 0xFF) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x10000) {
      out += ToMultiChars(std::u16string(1, static_cast<char16_t>(cp)));
    } else {
      const char16_t pair[2] = {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                                static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
      out += ToMultiChars(std::u16string_view(pair, 2));
    }
  }
  return out;
}

}  // namespace

struct VelqorExpatCallbacks {
  // Handlers run inside expat's C frames, which no exception may cross: a failing handler stops
  // the parse, and Parse reports it.
  template <typename Call>
  static void Guarded(CXmlParser* parser, Call&& call) {
    if (parser->handlerFailed_) return;
    try {
      call();
    } catch (...) {
      parser->handlerFailed_ = true;
      XML_StopParser(parser->parser_, XML_FALSE);
    }
  }

  static void XMLCALL StartElement(void* self, const XML_Char* name, const XML_Char** attributes) {
    auto* parser = static_cast<CXmlParser*>(self);
    Guarded(parser, [&] {
      const std::string bytesName = ToFileBytes(name, std::char_traits<char>::length(name));
      XmlByteAttributes list;
      for (const XML_Char** a = attributes; a && a[0] && a[1]; a += 2)
        list.push_back(XmlByteAttribute{ToFileBytes(a[0], std::char_traits<char>::length(a[0])),
                                        ToFileBytes(a[1], std::char_traits<char>::length(a[1]))});
      if (parser->startElementHandler) parser->startElementHandler(parser->userData, bytesName, list);
      else parser->OnStartElement(bytesName, list);
    });
  }

  static void XMLCALL EndElement(void* self, const XML_Char* name) {
    auto* parser = static_cast<CXmlParser*>(self);
    Guarded(parser, [&] {
      const std::string bytesName = ToFileBytes(name, std::char_traits<char>::length(name));
      if (parser->endElementHandler) parser->endElementHandler(parser->userData, bytesName);
      else parser->OnEndElement(bytesName);
    });
  }

  static void XMLCALL CharacterData(void* self, const XML_Char* text, int length) {
    auto* parser = static_cast<CXmlParser*>(self);
    Guarded(parser, [&] {
      const std::string bytes = ToFileBytes(text, static_cast<size_t>(length));
      if (parser->characterDataHandler) parser->characterDataHandler(parser->userData, bytes);
      else parser->OnCharacterData(bytes);
    });
  }
};

CXmlParser::~CXmlParser() { Free(); }

void CXmlParser::Free() {
  if (parser_) XML_ParserFree(parser_);
  parser_ = nullptr;
}

void CXmlParser::OnEndElement(std::string_view) {}
void CXmlParser::OnCharacterData(std::string_view) {}
void CXmlParser::OnStartElement(std::string_view, const XmlByteAttributes&) {}

bool CXmlParser::Create() {
  Free();
  // The declared encoding of the file is overridden: the bytes go through unchanged.
  parser_ = XML_ParserCreate("ISO-8859-1");
  if (!parser_) return false;
  handlerFailed_ = false;
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &VelqorExpatCallbacks::StartElement, &VelqorExpatCallbacks::EndElement);
  XML_SetCharacterDataHandler(parser_, &VelqorExpatCallbacks::CharacterData);
  return true;
}

bool CXmlParser::Parse(std::string_view bytes, bool isFinal) {
  if (!parser_ || bytes.size() > static_cast<size_t>(INT_MAX)) return false;
  const XML_Status status =
      XML_Parse(parser_, bytes.data(), static_cast<int>(bytes.size()), isFinal ? XML_TRUE : XML_FALSE);
  return status == XML_STATUS_OK && !handlerFailed_;
}

bool CXmlParser::CurrentIsCharacterReference() const {
  // A reference is at least "&#9;": four bytes. A line break as itself is one byte, or two for
  // CR LF, which expat reports as one line break.
  return parser_ && XML_GetCurrentByteCount(parser_) >= 4;
}

bool CXmlParser::ParseFile(tstring_view file) {
  if (!parser_) return false;
  CFileMap map;
  if (!map.Open(file)) return false;
  return Parse(map.Bytes(), true);
}
