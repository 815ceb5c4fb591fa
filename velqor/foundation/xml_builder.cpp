#include "velqor/foundation/xml_builder.h"

#include <unistd.h>

#include <cerrno>
#include <type_traits>
#include <vector>

#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/text_convert.h"
#include "velqor/foundation/text_files.h"

namespace {

// The document is rendered straight into its output encoding: texts are converted first, then
// escaped and split there. In the system code page the reader sees bytes, and a double-byte
// character may end in the byte "]", so a CDATA section is split where the bytes spell "]]>".
// The escaped characters are all below 0x40, which no trailing byte of the code page uses.
template <typename String>
void AppendLiteral(String& out, const char* ascii) {
  for (; *ascii; ++ascii) out.push_back(static_cast<typename String::value_type>(*ascii));
}

// Characters that XML 1.0 allows nowhere, not even as references: the C0 controls other than TAB,
// LF and CR. A file holding one would not read at all, so they are left out. (Texts are encoded
// before they are escaped; in the system code page these bytes stand only for themselves.)
template <typename String>
String WithoutForbidden(const String& text) {
  String kept;
  kept.reserve(text.size());
  for (const auto c : text) {
    const auto code = static_cast<std::make_unsigned_t<typename String::value_type>>(c);
    if (code >= 0x20 || code == '\t' || code == '\n' || code == '\r') kept.push_back(c);
  }
  return kept;
}

// Character references where the reader would otherwise see markup, or would fold line breaks
// and tabs (attribute values are normalised by the XML rules). A text's leading line break is a
// reference too: the reader takes a line break right after a start tag for the end of the line.
template <typename String>
void AppendEscaped(String& out, const String& given, bool attribute) {
  const String text = WithoutForbidden(given);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = text[i];
    switch (c) {
      case '&': AppendLiteral(out, "&amp;"); break;
      case '<': AppendLiteral(out, "&lt;"); break;
      case '>': AppendLiteral(out, "&gt;"); break;
      case '"': AppendLiteral(out, "&quot;"); break;
      case '\r': AppendLiteral(out, "&#13;"); break;
      case '\n':
        if (attribute || i == 0) AppendLiteral(out, "&#10;");
        else out.push_back(c);
        break;
      case '\t':
        if (attribute) AppendLiteral(out, "&#9;");
        else out.push_back(c);
        break;
      default: out.push_back(c);
    }
  }
}

// A CDATA section cannot hold "]]>", so the text is split there into two sections; nor can it
// keep a CR (the reader folds line ends), which goes between two sections as a reference. A
// leading line break goes before the first section as a reference, as in any other text.
template <typename String>
void AppendCData(String& out, const String& given) {
  const String text = WithoutForbidden(given);
  size_t i = 0;
  if (!text.empty() && text[0] == '\n') {
    AppendLiteral(out, "&#10;");
    i = 1;
  }
  AppendLiteral(out, "<![CDATA[");
  for (; i < text.size(); ++i) {
    const auto c = text[i];
    if (c == '\r') {
      AppendLiteral(out, "]]>&#13;<![CDATA[");
      continue;
    }
    out.push_back(c);
    if (c == '>' && i >= 2 && text[i - 1] == ']' && text[i - 2] == ']') {
      out.pop_back();
      AppendLiteral(out, "]]><![CDATA[>");
    }
  }
  AppendLiteral(out, "]]>");
}

// Iterative, so a deep tree cannot exhaust the stack.
template <typename String, typename Encode>
void AppendElement(String& out, const tag_XmlNode& root, const Encode& encode) {
  struct Open {
    const tag_XmlNode* node;
    size_t nextChild;
  };
  std::vector<Open> stack;
  auto start = [&](const tag_XmlNode& node) {
    out.push_back('<');
    out.append(encode(node.name));
    for (const tag_XmlAtt& att : node.attributes) {
      out.push_back(' ');
      out.append(encode(att.name));
      AppendLiteral(out, "=\"");
      if (att.value) AppendEscaped(out, encode(*att.value), true);
      out.push_back('"');
    }
    out.push_back('>');
    // An element with children writes no text.
    if (node.children.empty() && node.text) {
      if (node.cdata) AppendCData(out, encode(*node.text));
      else AppendEscaped(out, encode(*node.text), false);
    }
    stack.push_back(Open{&node, 0});
  };
  start(root);
  while (!stack.empty()) {
    Open& top = stack.back();
    if (top.nextChild < top.node->children.size()) {
      start(*top.node->children[top.nextChild++]);
      continue;
    }
    AppendLiteral(out, "</");
    out.append(encode(top.node->name));
    out.push_back('>');
    stack.pop_back();
  }
}

template <typename String, typename Encode>
String RenderDocument(const tag_XmlNode* root, const Encode& encode) {
  String out;
  if (!root) return out;
  out.append(encode(CXmlBuilder::kDeclaration));
  AppendElement(out, *root, encode);
  return out;
}

}  // namespace

tag_XmlNode& CXmlBuilder::CreateRoot(tstring_view name) {
  if (!root_) root_ = std::make_unique<tag_XmlNode>();
  root_->name.assign(name);
  root_->text.reset();
  return *root_;
}

tstring CXmlBuilder::Render() const {
  return RenderDocument<tstring>(root_.get(), [](tstring_view text) { return tstring(text); });
}

std::string CXmlBuilder::RenderAnsi() const {
  return RenderDocument<std::string>(root_.get(), [](tstring_view text) { return ToMultiChars(text); });
}

bool CXmlBuilder::SaveToFile(tstring_view file) const {
  const std::string bytes = RenderAnsi();
  if (bytes.empty()) return ::unlink(NativePath(file).c_str()) == 0 || errno == ENOENT;
  if (WriteWholeFile(file, bytes)) return true;
  WriteLogLevel(4, u"XB:TF FAIL[%d]", errno);
  return false;
}

tag_XmlNode& AddXmlChild(tag_XmlNode& parent, tstring_view name, std::optional<tstring_view> text, bool cdata) {
  tag_XmlNode& child = *parent.children.emplace_back(std::make_unique<tag_XmlNode>());
  child.name.assign(name);
  if (text) child.text = tstring(*text);
  child.cdata = cdata;
  return child;
}

tag_XmlAtt& AddXmlAttribute(tag_XmlNode& node, tstring_view name, std::optional<tstring_view> value) {
  tag_XmlAtt& att = node.attributes.emplace_back();
  att.name.assign(name);
  if (value) att.value = tstring(*value);
  return att;
}
