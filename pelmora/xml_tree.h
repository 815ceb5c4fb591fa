#pragma once
// The open-platform answers are XML in UTF-8. They are read with expat into a small tree of
// wide-text elements, which the answer check inspects and the operations read their records from.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "shared/tstring.h"

struct XML_ParserStruct;

namespace pelmora {

struct XmlAttribute {
  tstring name;
  tstring value;
};
using XmlAttributes = std::vector<XmlAttribute>;

// One element. A node owns its attributes, its first child and its next sibling, so freeing a
// node frees its whole subtree and every sibling that follows it.
struct tag_XmlTreeNode {
  tag_XmlTreeNode() = default;
  ~tag_XmlTreeNode();
  tag_XmlTreeNode(const tag_XmlTreeNode&) = delete;
  tag_XmlTreeNode& operator=(const tag_XmlTreeNode&) = delete;

  tstring name;
  // The element's character data; empty optional when there was none.
  std::optional<tstring> text;
  uint32_t reserved = 0;
  XmlAttributes attributes;  // in document order
  tag_XmlTreeNode* parent = nullptr;
  std::unique_ptr<tag_XmlTreeNode> nextSibling;
  std::unique_ptr<tag_XmlTreeNode> firstChild;
};

// A thin wrapper over one expat parser. For each event it calls the matching handler function
// when one is set, otherwise the matching virtual operation (which does nothing by default).
// Expat runs in its UTF-8 form here; names, attributes and character data are handed on as
// UTF-16, which stands for the wide-character build of expat.
class CXmlParser {
 public:
  using StartElementHandler = void (*)(void* userData, tstring_view name, const XmlAttributes& attributes);
  using EndElementHandler = void (*)(void* userData, tstring_view name);
  using CharacterDataHandler = void (*)(void* userData, tstring_view text);

  CXmlParser() = default;
  virtual ~CXmlParser();
  CXmlParser(const CXmlParser&) = delete;
  CXmlParser& operator=(const CXmlParser&) = delete;

  virtual void OnEndElement(tstring_view name);
  virtual void OnCharacterData(tstring_view text);
  virtual void OnStartElement(tstring_view name, const XmlAttributes& attributes);

  // Creates the expat parser for the named input encoding (a held one is freed first).
  bool Create(const char* encoding);
  // Feeds bytes; false when the text is not well-formed, no parser is held, or a handler failed.
  bool Parse(const char* bytes, size_t length, bool isFinal);

  void* userData = nullptr;
  StartElementHandler startElementHandler = nullptr;
  EndElementHandler endElementHandler = nullptr;
  CharacterDataHandler characterDataHandler = nullptr;

 private:
  friend struct ExpatCallbacks;
  void Free();

  XML_ParserStruct* parser_ = nullptr;
  bool handlerFailed_ = false;
};

// The root of a new tree, or null when the bytes are not well-formed XML.
std::unique_ptr<tag_XmlTreeNode> ParseXml(const char* bytes, size_t length);
// Frees a tree taken out of its owner (with its subtree and following siblings); null is allowed.
void FreeXmlTree(tag_XmlTreeNode* node);

// A node of a tree, owning the whole tree when built from one.
class CXmlNodeRef {
 public:
  CXmlNodeRef() = default;
  explicit CXmlNodeRef(const tag_XmlTreeNode* node) : node_(node) {}
  explicit CXmlNodeRef(std::unique_ptr<tag_XmlTreeNode> tree) : owned_(std::move(tree)), node_(owned_.get()) {}
  CXmlNodeRef(CXmlNodeRef&& other) noexcept;
  CXmlNodeRef& operator=(CXmlNodeRef&& other) noexcept;

  const tag_XmlTreeNode* get() const { return node_; }
  bool owned() const { return owned_ != nullptr; }

  // The first element of that exact name, depth-first: the node, its subtree, and only when
  // `withSiblings` is set its following siblings with theirs. Null when there is none.
  const tag_XmlTreeNode* Find(tstring_view name, bool withSiblings) const;

 private:
  std::unique_ptr<tag_XmlTreeNode> owned_;
  const tag_XmlTreeNode* node_ = nullptr;
};

// The text of the named element in the reference's subtree; empty when element or text is missing.
tstring GetXmlText(const CXmlNodeRef& ref, tstring_view name);
// That text as an unsigned decimal number, read up to the first non-digit; 0 when empty.
uint32_t GetXmlUInt(const CXmlNodeRef& ref, tstring_view name);
// 0 when the node's text is exactly "true"; -1 when node or text is missing; otherwise the sign
// of the text's comparison with "true", code unit by code unit.
int CompareXmlTrue(const tag_XmlTreeNode* node);
// The node's text as an unsigned decimal number; 0 when node or text is missing or empty.
uint32_t GetNodeUInt(const tag_XmlTreeNode* node);

}  // namespace pelmora
