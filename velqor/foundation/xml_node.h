#pragma once
// The element trees of the program's XML files (accounts, column sets, templates, tooltips,
// hot sites, backup headers): read from a file in the system code page, looked up by name, and
// built for writing (xml_builder.h).
#include <memory>
#include <optional>
#include <vector>

#include "shared/tstring.h"

struct tag_XmlAtt {
  tstring name;
  std::optional<tstring> value;  // none: read from an empty value, or written as ""
};

struct tag_XmlNode {
  tag_XmlNode() = default;
  ~tag_XmlNode();  // frees the subtree without recursing once per level
  tag_XmlNode(const tag_XmlNode&) = delete;
  tag_XmlNode& operator=(const tag_XmlNode&) = delete;

  tstring name;
  std::optional<tstring> text;  // the element's character data, none when it has none
  bool cdata = false;           // writing only: the text goes out as a CDATA section
  std::vector<tag_XmlAtt> attributes;                  // in document order
  std::vector<std::unique_ptr<tag_XmlNode>> children;  // in document order
};

// The root of the file with all its descendants, or null when the file is missing, empty or not
// well-formed. Character data goes to the element most recently started, so the program's own
// files (written without indentation) read back exactly.
std::unique_ptr<tag_XmlNode> LoadXmlFile(tstring_view file);
// Frees a tree released from its owner; null does nothing.
void FreeXmlNode(tag_XmlNode* node);

// Names are compared ignoring letter case.
// The node itself when its name is `name`, else its first direct child of that name, else null.
const tag_XmlNode* FindXmlChild(const tag_XmlNode& node, tstring_view name);
// The text of FindXmlChild's element; null when there is none or it has no text.
const tstring* GetXmlChildText(const tag_XmlNode& node, tstring_view name);
// The value of the node's first attribute of that name; null when there is none or it is empty.
const tstring* GetXmlAttribute(const tag_XmlNode& node, tstring_view name);
