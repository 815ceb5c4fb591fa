#include "pelmora/xml_tree.h"

#include <expat.h>

#include <climits>
#include <new>
#include <utility>

#include "platform/codepage.h"

namespace pelmora {

// Unlinks children and siblings into a work list before they die, so that freeing a long
// sibling chain or a deep tree never recurses once per node.
tag_XmlTreeNode::~tag_XmlTreeNode() {
  std::vector<std::unique_ptr<tag_XmlTreeNode>> pending;
  if (firstChild) pending.push_back(std::move(firstChild));
  if (nextSibling) pending.push_back(std::move(nextSibling));
  while (!pending.empty()) {
    std::unique_ptr<tag_XmlTreeNode> node = std::move(pending.back());
    pending.pop_back();
    if (node->firstChild) pending.push_back(std::move(node->firstChild));
    if (node->nextSibling) pending.push_back(std::move(node->nextSibling));
  }
}

// ---- CXmlParser ----

struct ExpatCallbacks {
  // Handlers run inside expat's C frames, which no exception may cross: a failing handler
  // stops the parse, and Parse reports it.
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
      const tstring wideName = platform::Utf8ToUtf16(name);
      XmlAttributes list;
      for (const XML_Char** a = attributes; a && a[0] && a[1]; a += 2)
        list.push_back(XmlAttribute{platform::Utf8ToUtf16(a[0]), platform::Utf8ToUtf16(a[1])});
      if (parser->startElementHandler) parser->startElementHandler(parser->userData, wideName, list);
      else parser->OnStartElement(wideName, list);
    });
  }

  static void XMLCALL EndElement(void* self, const XML_Char* name) {
    auto* parser = static_cast<CXmlParser*>(self);
    Guarded(parser, [&] {
      const tstring wideName = platform::Utf8ToUtf16(name);
      if (parser->endElementHandler) parser->endElementHandler(parser->userData, wideName);
      else parser->OnEndElement(wideName);
    });
  }

  // Expat hands character data over in whole characters, so each piece converts on its own.
  static void XMLCALL CharacterData(void* self, const XML_Char* text, int length) {
    auto* parser = static_cast<CXmlParser*>(self);
    Guarded(parser, [&] {
      const tstring wideText = platform::Utf8ToUtf16(std::string_view(text, static_cast<size_t>(length)));
      if (parser->characterDataHandler) parser->characterDataHandler(parser->userData, wideText);
      else parser->OnCharacterData(wideText);
    });
  }
};

CXmlParser::~CXmlParser() { Free(); }

void CXmlParser::Free() {
  if (parser_) XML_ParserFree(parser_);
  parser_ = nullptr;
}

void CXmlParser::OnEndElement(tstring_view) {}
void CXmlParser::OnCharacterData(tstring_view) {}
void CXmlParser::OnStartElement(tstring_view, const XmlAttributes&) {}

bool CXmlParser::Create(const char* encoding) {
  Free();
  parser_ = XML_ParserCreate(encoding);
  if (!parser_) return false;
  handlerFailed_ = false;
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, &ExpatCallbacks::StartElement, &ExpatCallbacks::EndElement);
  XML_SetCharacterDataHandler(parser_, &ExpatCallbacks::CharacterData);
  return true;
}

bool CXmlParser::Parse(const char* bytes, size_t length, bool isFinal) {
  if (!parser_ || length > static_cast<size_t>(INT_MAX)) return false;
  const XML_Status status = XML_Parse(parser_, bytes, static_cast<int>(length), isFinal ? XML_TRUE : XML_FALSE);
  return status == XML_STATUS_OK && !handlerFailed_;
}

// ---- building the tree ----

namespace {

bool IsXmlBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool IsBlankOnly(tstring_view text) {
  for (char16_t c : text)
    if (!IsXmlBlank(c)) return false;
  return true;
}

// Character data is collected from one end tag to the next and given to the element that
// closes there. Blank-only data between elements is layout, not content: it is dropped when an
// element starts, and at the end tag of an element that has children, so an indented answer
// reads exactly as the compact one.
struct TreeBuilder {
  std::unique_ptr<tag_XmlTreeNode> root;
  tag_XmlTreeNode* current = nullptr;
  // For each open element, its last child so far (null while it has none).
  std::vector<tag_XmlTreeNode*> lastChild;
  tstring text;
  bool textValid = true;

  static void OnStart(void* self, tstring_view name, const XmlAttributes& attributes) {
    static_cast<TreeBuilder*>(self)->Start(name, attributes);
  }
  static void OnEnd(void* self, tstring_view) { static_cast<TreeBuilder*>(self)->End(); }
  static void OnText(void* self, tstring_view data) { static_cast<TreeBuilder*>(self)->Text(data); }

  void Start(tstring_view name, const XmlAttributes& attributes) {
    if (IsBlankOnly(text)) text.clear();
    auto node = std::make_unique<tag_XmlTreeNode>();
    node->name.assign(name);
    node->attributes = attributes;
    tag_XmlTreeNode* added = node.get();
    if (!root) {
      root = std::move(node);
    } else {
      added->parent = current;
      tag_XmlTreeNode*& tail = lastChild.back();
      (tail ? tail->nextSibling : current->firstChild) = std::move(node);
      tail = added;
    }
    lastChild.push_back(nullptr);
    current = added;
  }

  void Text(tstring_view data) {
    if (!textValid) return;
    // A lone line break right after a tag only ends that tag's line.
    if (text.empty() && data.size() == 1 && (data[0] == u'\r' || data[0] == u'\n')) return;
    try {
      text.append(data);
    } catch (const std::bad_alloc&) {
      // Too much to hold: the element gets no text, and data up to its end tag is skipped.
      textValid = false;
      text.clear();
      text.shrink_to_fit();
    }
  }

  void End() {
    const bool hasChildren = lastChild.back() != nullptr;
    if (textValid && !text.empty() && !(hasChildren && IsBlankOnly(text))) current->text = text;
    text.clear();
    textValid = true;
    lastChild.pop_back();
    current = current->parent;
  }
};

uint32_t ReadUInt(tstring_view text) {
  uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + static_cast<uint64_t>(c - u'0');
    if (value > UINT32_MAX) return UINT32_MAX;  // saturates like the C library's conversion
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

std::unique_ptr<tag_XmlTreeNode> ParseXml(const char* bytes, size_t length) {
  TreeBuilder builder;
  CXmlParser parser;
  parser.userData = &builder;
  parser.startElementHandler = &TreeBuilder::OnStart;
  parser.endElementHandler = &TreeBuilder::OnEnd;
  parser.characterDataHandler = &TreeBuilder::OnText;
  if (!parser.Create("UTF-8") || !parser.Parse(bytes, length, true)) return nullptr;
  return std::move(builder.root);
}

void FreeXmlTree(tag_XmlTreeNode* node) { delete node; }

// ---- lookups ----

CXmlNodeRef::CXmlNodeRef(CXmlNodeRef&& other) noexcept
    : owned_(std::move(other.owned_)), node_(std::exchange(other.node_, nullptr)) {}

CXmlNodeRef& CXmlNodeRef::operator=(CXmlNodeRef&& other) noexcept {
  if (this != &other) {
    owned_ = std::move(other.owned_);
    node_ = std::exchange(other.node_, nullptr);
  }
  return *this;
}

// Walks the nodes in document order along the parent links, without recursion or a stack.
const tag_XmlTreeNode* CXmlNodeRef::Find(tstring_view name, bool withSiblings) const {
  const tag_XmlTreeNode* const start = node_;
  const tag_XmlTreeNode* node = start;
  while (node) {
    if (node->name == name) return node;
    if (node->firstChild) {
      node = node->firstChild.get();
      continue;
    }
    // Next in document order: a following sibling, else the sibling of the nearest ancestor
    // that has one, never leaving the searched range.
    for (;;) {
      if (node == start && !withSiblings) return nullptr;
      if (node->nextSibling) {
        node = node->nextSibling.get();
        break;
      }
      if (node->parent == start->parent) return nullptr;
      node = node->parent;
    }
  }
  return nullptr;
}

tstring GetXmlText(const CXmlNodeRef& ref, tstring_view name) {
  const tag_XmlTreeNode* node = ref.Find(name, false);
  return node && node->text ? *node->text : tstring();
}

uint32_t GetXmlUInt(const CXmlNodeRef& ref, tstring_view name) { return ReadUInt(GetXmlText(ref, name)); }

int CompareXmlTrue(const tag_XmlTreeNode* node) {
  if (!node || !node->text) return -1;
  const int order = node->text->compare(u"true");
  return (order > 0) - (order < 0);
}

uint32_t GetNodeUInt(const tag_XmlTreeNode* node) {
  return node && node->text ? ReadUInt(*node->text) : 0;
}

}  // namespace pelmora
