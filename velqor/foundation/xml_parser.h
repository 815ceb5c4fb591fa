#pragma once
// Velqor's thin wrapper over one expat parser. The program's XML files are in the system code
// page whatever their declaration says, so expat reads every file as ISO-8859-1 and the handlers
// receive the file's own bytes: names, attribute values and character data are converted from
// the system code page by whoever handles them. No byte sequence is ever an encoding error.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shared/tstring.h"

struct XML_ParserStruct;

struct XmlByteAttribute {
  std::string name;
  std::string value;
};
using XmlByteAttributes = std::vector<XmlByteAttribute>;  // in document order

class CXmlParser {
 public:
  using StartElementHandler = void (*)(void* userData, std::string_view name, const XmlByteAttributes& attributes);
  using EndElementHandler = void (*)(void* userData, std::string_view name);
  using CharacterDataHandler = void (*)(void* userData, std::string_view bytes);

  CXmlParser() = default;
  virtual ~CXmlParser();
  CXmlParser(const CXmlParser&) = delete;
  CXmlParser& operator=(const CXmlParser&) = delete;

  // Called for each event when the matching handler function is not set; do nothing here.
  virtual void OnEndElement(std::string_view name);
  virtual void OnCharacterData(std::string_view bytes);
  virtual void OnStartElement(std::string_view name, const XmlByteAttributes& attributes);

  // Makes the expat parser (a held one is freed first); false when it cannot be made.
  bool Create();
  // Feeds bytes; false without a parser, for text that is not well-formed, or when a handler
  // failed.
  bool Parse(std::string_view bytes, bool isFinal);
  // Parses a whole file in one call; false also for a missing, unreadable or empty file.
  bool ParseFile(tstring_view file);
  void Free();

  // Inside a character-data handler: whether the data comes from a character reference in the
  // file ("&#10;") rather than from the file's own characters. A line break written as a reference
  // is text; one written as itself may only end a line of the file.
  bool CurrentIsCharacterReference() const;

  void* userData = nullptr;
  StartElementHandler startElementHandler = nullptr;
  EndElementHandler endElementHandler = nullptr;
  CharacterDataHandler characterDataHandler = nullptr;

 private:
  friend struct VelqorExpatCallbacks;

  XML_ParserStruct* parser_ = nullptr;
  bool handlerFailed_ = false;
};
