#pragma once
// A goods description's HTML as the picture transfer sees it: its pictures (IMG elements, in
// document order) with their "src" addresses, and the content of its BODY element.
//
// htmlcxx parses the text, but nothing is written back from its tree: a changed address is spliced
// into the original text exactly where the attribute's value stood, so every other character of
// the description stays as the seller wrote it. No script runs and nothing is fetched.
#include <cstddef>
#include <optional>
#include <vector>

#include "shared/tstring.h"

class CHtmlDocument;

// One element of a loaded document. Valid while its document lives and has not loaded another
// text.
class CHtmlElementRef {
 public:
  // The value of the "src" attribute (the first one, name in any letter case) with its
  // character references decoded and its surrounding blanks removed; empty when it is missing.
  tstring GetSrc() const;
  // Replaces the value of the "src" attribute, written in the attribute's own quotes or unquoted
  // as it was, with references for the characters that could change how the rest of the document
  // reads (the document reads back with the same pictures). False, with nothing changed, when the
  // element has no value to replace (no "src", or "src" without "=").
  bool SetSrc(tstring_view src) const;
  // The text between the element's start tag and its end tag, with the addresses changed so
  // far. A BODY that is never closed runs on to the document's last "</html", or to the end of
  // the text; a picture has no content.
  tstring GetInnerHtml() const;

 private:
  friend class CHtmlDocument;
  CHtmlElementRef(CHtmlDocument& document, size_t index) : document_(&document), index_(index) {}

  CHtmlDocument* document_;
  size_t index_;
};

class CHtmlDocument {
 public:
  CHtmlDocument() = default;
  CHtmlDocument(const CHtmlDocument&) = delete;
  CHtmlDocument& operator=(const CHtmlDocument&) = delete;

  // Parses the text in place of the document held so far. False (and an empty document) when the
  // parser failed.
  bool LoadHtml(tstring_view html);
  // The IMG elements in document order.
  std::vector<CHtmlElementRef> GetImages();
  // The first BODY element; none for a fragment without one.
  std::optional<CHtmlElementRef> GetBody();
  // The whole text with the addresses changed so far.
  tstring GetHtml() const;

 private:
  friend class CHtmlElementRef;

  // Positions are UTF-16 offsets into text_.
  struct Element {
    bool isImage = false;
    size_t innerStart = 0;  // after the start tag
    size_t innerEnd = 0;    // before the end tag
    bool hasSrcValue = false;
    size_t srcStart = 0;    // the value's characters, without its quotes
    size_t srcEnd = 0;
    char16_t srcQuote = 0;  // '"', '\'' or 0 for an unquoted value
    std::optional<tstring> newSrc;  // the value as it is to be written
  };

  // The text of [start, end) with every changed value inside it replaced.
  tstring Render(size_t start, size_t end) const;

  tstring text_;
  std::vector<Element> elements_;  // document order
};
