#pragma once
// Writer of the program's XML files: the GB2312 declaration and the element tree on one line,
// without indentation, in the system code page. Texts and attribute values are escaped so that
// the file reads back through LoadXmlFile as it was built.
#include <memory>
#include <optional>
#include <string>

#include "shared/tstring.h"
#include "velqor/foundation/xml_node.h"

class CXmlBuilder {
 public:
  static constexpr char16_t kDeclaration[] = u"<?xml version=\"1.0\" encoding=\"GB2312\"?>";

  CXmlBuilder() = default;
  virtual ~CXmlBuilder() = default;
  CXmlBuilder(const CXmlBuilder&) = delete;
  CXmlBuilder& operator=(const CXmlBuilder&) = delete;

  // The first call starts the document with a root of that name; later calls rename the root and
  // drop its text.
  tag_XmlNode& CreateRoot(tstring_view name);
  tag_XmlNode* Root() { return root_.get(); }

  // The declaration and the root element on one line; empty before CreateRoot.
  tstring Render() const;
  // Render() in the system code page; empty when nothing was rendered.
  std::string RenderAnsi() const;
  // Writes RenderAnsi() as the whole file, or deletes the file when there is nothing to write.
  // False when the file could not be written ("XB:TF FAIL[%d]" is logged) or deleted.
  bool SaveToFile(tstring_view file) const;
  void Free() { root_.reset(); }

 private:
  std::unique_ptr<tag_XmlNode> root_;
};

// Appends a child element with a copy of the name and the text (none for no text) and returns it.
tag_XmlNode& AddXmlChild(tag_XmlNode& parent, tstring_view name, std::optional<tstring_view> text = std::nullopt,
                         bool cdata = false);
// Appends an attribute with a copy of the name and value (none is written as "") and returns it.
tag_XmlAtt& AddXmlAttribute(tag_XmlNode& node, tstring_view name, std::optional<tstring_view> value);
