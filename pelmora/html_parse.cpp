// The element-tree searches every page reader is built from, and the attribute and text helpers.
#include "pelmora/html_parse.h"

#include <climits>

#include "pelmora/html_walk.h"
#include "pelmora/text_util.h"

namespace pelmora {
namespace {

// The attribute's value, or nullptr when the node is not a tag or lacks it. The library parses a
// tag's attributes on request only; a tag whose map is still empty is parsed here first.
const std::string* AttributeOf(HtmlNode node, const std::string& name) {
  if (!node || !node->data.isTag()) return nullptr;
  if (node->data.attributes().empty()) node->data.parseAttributes();
  const auto& attributes = node->data.attributes();
  const auto it = attributes.find(name);
  return it == attributes.end() ? nullptr : &it->second;
}

// Callers pass only tag nodes, from the walks that check isTag first or from NextTag, so no null
// check is made here.
bool HasName(HtmlNode node, const std::string& name) { return node->data.tagName() == name; }

// The first tag below start, in document order, that `matches`.
template <typename Match>
HtmlNode FindFirst(HtmlNode start, int depth, Match&& matches) {
  // Found stays nullptr unless the walk reaches a match, so a null start or a tree without a match
  // both give nullptr.
  HtmlNode found = nullptr;
  WalkTree(start, depth, [&](HtmlNode node) {
    // A non-matching tag is descended, so its descendants are tried before its next sibling, and
    // kStop ends the walk at the earliest match in document order.
    if (!node->data.isTag()) return Walk::kSkipChildren;
    if (!matches(node)) return Walk::kDescend;
    found = node;
    return Walk::kStop;
  });
  return found;
}

void AddInput(HtmlNode input, HtmlByteFields& fields) {
  // Type and value are checked before the name. A radio is dropped whatever its value, and a
  // checkbox only when its value is other than "true". A checkbox with no value attribute passes
  // that check but is then dropped below for lacking a value.
  const std::string* type = AttributeOf(input, "type");
  const std::string* value = AttributeOf(input, "value");
  if (type && *type == "radio") return;
  if (type && *type == "checkbox" && value && *value != "true") return;
  const std::string* name = AttributeOf(input, "name");
  if (name && value) fields.emplace(*name, *value);  // a name already there keeps its value
}

bool IsRemovedSpace(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\r' || c == ' '; }

}  // namespace

std::string GetAttribute(HtmlNode node, const std::string& name) {
  const std::string* value = AttributeOf(node, name);
  return value ? *value : std::string();
}

tstring GetAttributeW(HtmlNode node, const std::string& name) { return AnsiToWString(GetAttribute(node, name)); }

// It never calls parseAttributes, so on a tag no AttributeOf call has touched yet it gives empty
// even when the page has the attribute.
std::string FindAttributeValue(HtmlNode node, const std::string& name) {
  if (!node || !node->data.isTag()) return {};
  const auto& attributes = node->data.attributes();
  const auto it = attributes.find(name);
  return it == attributes.end() ? std::string() : it->second;
}

HtmlNode FirstChildTag(HtmlNode node) {
  if (!node) return nullptr;
  for (HtmlNode child = node->first_child; child; child = child->next_sibling) {
    if (child->data.isTag()) return child;
  }
  return nullptr;
}

tstring GetInnerTextW(HtmlNode node, int depth) { return AnsiToWString(CTaobaoHtmlParse::GetInnerText(node, depth)); }

void CollectInputsW(HtmlNode start, CParamMap& fields) {
  HtmlByteFields bytes;
  CTaobaoHtmlParse::CollectInputs(start, bytes);
  // The byte map is walked in byte order of the names, not document order, so the fields reach
  // CParamMap::Set in that order.
  for (const auto& [name, value] : bytes) fields.Set(AnsiToWString(name), AnsiToWString(value), false);
}

// The tree is flattened before the base class frees it, so that free never recurses deeper than
// two levels.
CTaobaoHtmlParse::~CTaobaoHtmlParse() { FlattenTree(); }

void CTaobaoHtmlParse::FlattenTree() {
  const HtmlNode root = Root();
  if (!root) return;
  // Each node's children move up to follow it, and are then flattened in turn.
  for (HtmlNode node = root->first_child; node; node = node->next_sibling) {
    mHtmlTree.flatten(tree<htmlcxx::HTML::Node>::iterator(node));
  }
}

HtmlNode CTaobaoHtmlParse::ParsePage(const std::string& page) {
  // The previous page's tree is flattened before parseTree replaces it, for the same shallow free.
  FlattenTree();
  parseTree(page);
  // Whatever parseTree built, an empty page gives nullptr, which the page readers turn into
  // rc::kBadAnswer.
  return page.empty() ? nullptr : Root();
}

HtmlNode CTaobaoHtmlParse::Root() const {
  // An empty tree's begin() is the library's end marker, which holds no node.
  const auto root = mHtmlTree.begin();
  return root == mHtmlTree.end() ? nullptr : root.node;
}

HtmlNode CTaobaoHtmlParse::FindTag(HtmlNode start, const std::string& name, int depth) {
  return FindFirst(start, depth, [&](HtmlNode node) { return HasName(node, name); });
}

HtmlNode CTaobaoHtmlParse::FindTagByAttr(HtmlNode start, const std::string& name, const std::string& attribute,
                                         const std::string& value, int depth) {
  // `name` is read only on this branch. With an attribute, FindTagByAttr(root, "form", "id",
  // "J_MainForm", d) also matches a div with that id.
  if (attribute.empty()) return FindTag(start, name, depth);
  return FindFirst(start, depth, [&](HtmlNode node) {
    // AttributeOf parses on demand, so the search fills the attribute map of every tag it passes.
    // FindAttributeValue can read those afterwards.
    const std::string* actual = AttributeOf(node, attribute);
    return actual && *actual == value;
  });
}

HtmlNode CTaobaoHtmlParse::FindTagWithAttr(HtmlNode start, const std::string& name, const std::string& attribute,
                                           int depth) {
  if (attribute.empty()) return FindTag(start, name, depth);
  return FindFirst(start, depth, [&](HtmlNode node) { return AttributeOf(node, attribute) != nullptr; });
}

void CTaobaoHtmlParse::FindAllTags(HtmlNode start, const std::string& name, const std::string& attribute,
                                   const std::string& value, std::vector<HtmlNode>& found, int depth) {
  WalkTree(start, depth, [&](HtmlNode node) {
    if (!node->data.isTag()) return Walk::kSkipChildren;
    bool matches = false;
    if (attribute.empty()) {
      matches = HasName(node, name);
    } else {
      const std::string* actual = AttributeOf(node, attribute);
      // With attribute "data-cartid" and an empty value, every tag carrying it is collected. The
      // walk still descends after a match, so nested matches follow their parent.
      matches = actual && (value.empty() || *actual == value);
    }
    if (matches) found.push_back(node);
    return Walk::kDescend;
  });
}

void CTaobaoHtmlParse::CollectInputs(HtmlNode start, HtmlByteFields& fields) {
  // INT_MAX leaves the depth unlimited.
  WalkTree(start, INT_MAX, [&](HtmlNode node) {
    if (!node->data.isTag()) return Walk::kSkipChildren;
    if (!HasName(node, "input")) return Walk::kDescend;
    AddInput(node, fields);
    return Walk::kSkipChildren;
  });
}

std::string CTaobaoHtmlParse::GetInnerText(HtmlNode node, int depth) {
  if (!node) return {};
  // A text node comes back raw, without the blank removal applied below.
  if (!node->data.isTag()) return node->data.isComment() ? std::string() : node->data.text();
  std::string text;
  // Example with depth 1 on <p>a<b>c</b></p>: p is visited at level 0 and "a" is added at level 1.
  // The b tag is also at level 1, and level < depth fails there, so "c" is never read and the
  // result is "a". With depth 0 the walk never leaves the start tag, so the result is empty.
  WalkTree(node, depth, [&](HtmlNode part) {
    if (part->data.isTag()) return Walk::kDescend;
    if (!part->data.isComment()) text += part->data.text();
    return Walk::kSkipChildren;
  });
  // Blanks inside the text go too, so "12 345" becomes "12345".
  std::erase_if(text, IsRemovedSpace);
  return text;
}

HtmlNode CTaobaoHtmlParse::NextTag(HtmlNode node) {
  // The root has no siblings: what follows it in the library's list is its end marker.
  if (!node || !node->parent) return nullptr;
  for (HtmlNode next = node->next_sibling; next; next = next->next_sibling) {
    if (next->data.isTag()) return next;
  }
  return nullptr;
}

HtmlNode CTaobaoHtmlParse::NextSiblingTag(HtmlNode node, const std::string& name) {
  // Only the following siblings of node are searched, never their descendants.
  for (HtmlNode next = NextTag(node); next; next = NextTag(next)) {
    if (HasName(next, name)) return next;
  }
  return nullptr;
}

void CTaobaoHtmlParse::TakePageError(HtmlNode root) {
  // The box is searched from the page root. When the page has no box, pageError_ keeps whatever
  // text an earlier page left there.
  const HtmlNode box = FindTagByAttr(root, "", "class", "page-error", kHtmlSearchDepth);
  if (box) pageError_ = GetInnerTextW(box, kHtmlSearchDepth);
}

}  // namespace pelmora
