#include "velqor/foundation/xml_node.h"

#include <new>
#include <string>

#include "velqor/foundation/text_convert.h"
#include "platform/ini_file.h"
#include "velqor/foundation/xml_parser.h"

namespace {

// Builds the tree from the parser's events. The character data collected since the last end tag
// becomes, at the next end tag, the text of the element started last (not necessarily the one
// that ends): the program's files are written on one line, which this reads back exactly.
struct TreeLoader {
  std::unique_ptr<tag_XmlNode> root;
  tag_XmlNode* current = nullptr;
  std::vector<tag_XmlNode*> open;
  std::string text;
  bool textLost = false;  // the text could not be held: ignored up to the next end tag
  const CXmlParser* parser = nullptr;  // the parser whose events these are

  static void OnStart(void* self, std::string_view name, const XmlByteAttributes& attributes) {
    static_cast<TreeLoader*>(self)->Start(name, attributes);
  }
  static void OnEnd(void* self, std::string_view) { static_cast<TreeLoader*>(self)->End(); }
  static void OnText(void* self, std::string_view bytes) { static_cast<TreeLoader*>(self)->Text(bytes); }

  void Start(std::string_view name, const XmlByteAttributes& attributes) {
    auto node = std::make_unique<tag_XmlNode>();
    node->name = ToTChars(name);
    node->attributes.reserve(attributes.size());
    for (const XmlByteAttribute& a : attributes) {
      tag_XmlAtt& att = node->attributes.emplace_back();
      att.name = ToTChars(a.name);
      // An empty value reads like a missing attribute.
      if (!a.value.empty()) att.value = ToTChars(a.value);
    }
    tag_XmlNode* added = node.get();
    if (!root) {
      root = std::move(node);
    } else if (!open.empty()) {
      open.back()->children.push_back(std::move(node));
    } else {
      return;  // expat allows one root only; nothing else can come here
    }
    current = added;
    open.push_back(added);
  }

  void Text(std::string_view bytes) {
    if (bytes.empty() || textLost) return;
    // A lone line break right after a tag only ends the tag's line; one written as a character
    // reference is the text's own (the builder writes a text's leading line break that way).
    if (text.empty() && bytes.size() == 1 && (bytes[0] == '\r' || bytes[0] == '\n') &&
        !(parser && parser->CurrentIsCharacterReference()))
      return;
    try {
      text.append(bytes);
    } catch (const std::bad_alloc&) {
      textLost = true;
      text.clear();
      text.shrink_to_fit();
    }
  }

  void End() {
    if (!text.empty() && current) current->text = ToTChars(text);
    text.clear();
    textLost = false;
    if (!open.empty()) open.pop_back();
  }
};

}  // namespace

tag_XmlNode::~tag_XmlNode() {
  std::vector<std::unique_ptr<tag_XmlNode>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<tag_XmlNode> node = std::move(pending.back());
    pending.pop_back();
    for (std::unique_ptr<tag_XmlNode>& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

std::unique_ptr<tag_XmlNode> LoadXmlFile(tstring_view file) {
  TreeLoader loader;
  CXmlParser parser;
  loader.parser = &parser;
  parser.userData = &loader;
  parser.startElementHandler = &TreeLoader::OnStart;
  parser.endElementHandler = &TreeLoader::OnEnd;
  parser.characterDataHandler = &TreeLoader::OnText;
  if (!parser.Create() || !parser.ParseFile(file)) return nullptr;
  return std::move(loader.root);
}

void FreeXmlNode(tag_XmlNode* node) { delete node; }

const tag_XmlNode* FindXmlChild(const tag_XmlNode& node, tstring_view name) {
  if (platform::EqualsNoCaseAscii(node.name, name)) return &node;
  for (const std::unique_ptr<tag_XmlNode>& child : node.children)
    if (platform::EqualsNoCaseAscii(child->name, name)) return child.get();
  return nullptr;
}

const tstring* GetXmlChildText(const tag_XmlNode& node, tstring_view name) {
  const tag_XmlNode* found = FindXmlChild(node, name);
  return found && found->text ? &*found->text : nullptr;
}

const tstring* GetXmlAttribute(const tag_XmlNode& node, tstring_view name) {
  for (const tag_XmlAtt& att : node.attributes) {
    if (!platform::EqualsNoCaseAscii(att.name, name)) continue;
    return att.value && !att.value->empty() ? &*att.value : nullptr;
  }
  return nullptr;
}
