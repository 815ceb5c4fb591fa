/*
 * Tests the XML tree reader and the event parser wrapper. ParseXml turns a whole buffer into a
 * tree of tag_XmlTreeNode linked through firstChild, nextSibling and parent, with UTF-16 names,
 * attributes and optional texts, or gives null when the input is not well formed. Dump flattens a
 * tree to one line, so a test can compare a whole tree with a single string. CXmlNodeRef either
 * owns a parsed tree or borrows a node, and the lookup helpers read through it. RecordingParser
 * subclasses CXmlParser and logs the events it receives; Create must run before Parse can succeed.
 */
#include "pelmora/xml_tree.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tests/test_text.h"

namespace pelmora {
namespace {

// Passes the string's data and size, so an input with an embedded zero byte keeps its full length
// instead of stopping at the zero.
std::unique_ptr<tag_XmlTreeNode> Parse(const std::string& xml) { return ParseXml(xml.data(), xml.size()); }

using test_text::U8;

// The tree as one line of text: name, attributes, text (or "~" for none) and children.
std::string Dump(const tag_XmlTreeNode* node) {
  // The loop walks the sibling chain, and the function recurses only into firstChild, so each
  // nesting level adds one call. For example, <r><a>1</a></r> gives "<r~<a|1|>>".
  std::string out;
  for (; node; node = node->nextSibling.get()) {
    out.append("<").append(U8(node->name));
    // Attributes print as name=value in stored order. An empty value prints nothing after the
    // equals sign, as with e= in the attribute test.
    for (const XmlAttribute& a : node->attributes) out.append(" ").append(U8(a.name)).append("=").append(U8(a.value));
    // A present text is framed in bars and an absent one prints ~, so a text made only of blanks
    // stays visible, as in "<a|   |>".
    if (node->text) out.append("|").append(U8(*node->text)).append("|");
    else out.append("~");
    out.append(Dump(node->firstChild.get())).append(">");
  }
  return out;
}

// Has no layout between elements. The indented answer below must read as exactly this tree.
const char kCompactAnswer[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<item_get_response><item><num_iid>123</num_iid><title>连衣裙 2012 新款</title>"
    "<location><city>杭州</city><state>浙江</state></location><has_discount>true</has_discount>"
    "<desc></desc></item></item_get_response>";

// Mixes CRLF and LF line ends, and tabs and spaces before tags, so every kind of layout whitespace
// between elements is covered.
const char kIndentedAnswer[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<item_get_response>\r\n"
    "  <item>\r\n"
    "    <num_iid>123</num_iid>\r\n"
    "    <title>连衣裙 2012 新款</title>\r\n"
    "\t\t<location>\n"
    "      <city>杭州</city>\n"
    "      <state>浙江</state>\n"
    "    </location>\n"
    "    <has_discount>true</has_discount>\n"
    "    <desc></desc>\n"
    "  </item>\n"
    "</item_get_response>\n";

// Layout between elements is not content: an indented answer reads as the compact one.
TEST(XmlTree, IndentedAnswerReadsAsCompact) {
  const auto compact = Parse(kCompactAnswer);
  const auto indented = Parse(kIndentedAnswer);
  ASSERT_NE(compact, nullptr);
  ASSERT_NE(indented, nullptr);
  // desc is written as <desc></desc>, which gives no text at all, so it dumps as desc~ in the same
  // way as a self-closing tag.
  const std::string expected =
      "<item_get_response~<item~<num_iid|123|><title|连衣裙 2012 新款|>"
      "<location~<city|杭州|><state|浙江|>><has_discount|true|><desc~>>>";
  EXPECT_EQ(Dump(compact.get()), expected);
  EXPECT_EQ(Dump(indented.get()), expected);
}

TEST(XmlTree, LeafTexts) {
  struct Case {
    const char* xml;
    const char* dump;
  };
  // Each case pairs an input with its expected Dump. A leaf's text is kept byte for byte, except
  // for one line break directly after the opening tag. A text made only of that line break reads
  // as absent.
  const Case cases[] = {
      {"<a>  inner  blanks  </a>", "<a|  inner  blanks  |>"},
      {"<a>   </a>", "<a|   |>"},  // a leaf keeps even a text of blanks
      {"<a>\nnext line</a>", "<a|next line|>"},  // one line break right after the tag is skipped
      {"<a>one\ntwo\n</a>", "<a|one\ntwo\n|>"},
      {"<a>\n</a>", "<a~>"},
      {"<a></a>", "<a~>"},
      {"<a/>", "<a~>"},
      {"<a>1 &amp; 2 &lt;3&gt; &#x4E2D;&#20013;</a>", "<a|1 & 2 <3> 中中|>"},
      {"<a><![CDATA[<b>x</b>]]></a>", "<a|<b>x</b>|>"},
      {"<a>\xF0\x9F\x98\x80</a>", "<a|\xF0\x9F\x98\x80|>"},
      // Text after the last child belongs to the parent.
      {"<r><a>1</a>tail</r>", "<r|tail|<a|1|>>"},
  };
  // ASSERT_NE stops the whole test at the first null tree. The streamed input names the case that
  // failed.
  for (const Case& c : cases) {
    const auto tree = Parse(c.xml);
    ASSERT_NE(tree, nullptr) << c.xml;
    EXPECT_EQ(Dump(tree.get()), c.dump) << c.xml;
  }
}

TEST(XmlTree, UnicodeTextBecomesUtf16) {
  // 中 is one UTF-16 unit and the four-byte UTF-8 sequence becomes two units, so the expected
  // length is 3.
  const auto tree = Parse("<a>中\xF0\x9F\x98\x80</a>");
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(tree->text);
  EXPECT_EQ(*tree->text, u"中\U0001F600");
  EXPECT_EQ(tree->text->size(), 3u);  // a surrogate pair
}

// Answers are UTF-8 whatever their declaration says.
TEST(XmlTree, DeclaredEncodingIsOverridden) {
  // The declaration says GBK but the bytes that follow are UTF-8. The expected text matches only
  // if they are decoded as UTF-8.
  const auto tree = Parse("<?xml version=\"1.0\" encoding=\"GBK\"?><a>中文</a>");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(*tree->text, u"中文");
}

TEST(XmlTree, AttributesInDocumentOrder) {
  // Mixes double and single quotes, an entity inside a value, a non-ASCII value and an empty
  // value. The dump shows z before b, which is source order, not name order.
  const auto tree = Parse("<a z=\"1\" b='&lt;2&gt;' m=\"中\" e=\"\"><c k=\"v\"/></a>");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(Dump(tree.get()), "<a z=1 b=<2> m=中 e=~<c k=v~>>");
  EXPECT_EQ(tree->reserved, 0u);
}

TEST(XmlTree, LinksBetweenNodes) {
  // The root has neither parent nor sibling. Every child of r points back to r, and the parent
  // link also holds one level down (x back to a).
  const auto tree = Parse("<r><a><x/></a><b/><c/></r>");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->parent, nullptr);
  EXPECT_EQ(tree->nextSibling, nullptr);
  const tag_XmlTreeNode* a = tree->firstChild.get();
  const tag_XmlTreeNode* b = a->nextSibling.get();
  const tag_XmlTreeNode* c = b->nextSibling.get();
  EXPECT_EQ(c->nextSibling, nullptr);
  for (const tag_XmlTreeNode* n : {a, b, c}) EXPECT_EQ(n->parent, tree.get());
  EXPECT_EQ(a->firstChild->parent, a);
  EXPECT_EQ(b->firstChild, nullptr);
}

TEST(XmlTree, NotWellFormedGivesNull) {
  // Each input breaks one rule: empty input, no element, an unclosed tag, a mismatched tag, an
  // undefined entity, two root elements, an invalid UTF-8 byte, a repeated attribute, text after
  // the root, and a zero byte inside content.
  const std::string cases[] = {
      "",
      "just text",
      "<a>",
      "<a></b>",
      "<a>&bogus;</a>",
      "<a/><b/>",
      "<a>\xFF</a>",
      "<a b=\"1\" b=\"2\"/>",
      "<a>x</a>trailing",
      std::string("<a>\0</a>", 8),
  };
  for (const std::string& xml : cases) EXPECT_EQ(Parse(xml), nullptr) << xml;
  // A null buffer of length zero also yields null.
  EXPECT_EQ(ParseXml(nullptr, 0), nullptr);
}

// ---- lookups ----

const char kSearchTree[] =
    "<r>"
    "<p><id>1</id><q><id>2</id></q></p>"
    "<id>3</id>"
    "<s><deep><only_in_s>4</only_in_s></deep></s>"
    "</r>"
    "";

TEST(XmlTree, FindSearchesDepthFirstInDocumentOrder) {
  // Built from the parse result, the reference takes ownership of the tree.
  CXmlNodeRef root(Parse(kSearchTree));
  ASSERT_NE(root.get(), nullptr);
  // Find tests the start node before its descendants, so searching for the root's own name returns
  // the root.
  EXPECT_EQ(root.Find(u"r", false), root.get());  // the node itself first
  // id occurs three times. The one under p comes first in depth-first preorder, so the result is
  // 1; a breadth-first search would have found the shallower 3.
  EXPECT_EQ(GetXmlText(root, u"id"), u"1");      // the first in document order
  EXPECT_EQ(GetXmlText(root, u"only_in_s"), u"4");
  EXPECT_EQ(root.Find(u"ID", false), nullptr);  // names are compared with case
  EXPECT_EQ(root.Find(u"missing", true), nullptr);

  // Starting at q limits the search to q's subtree, so the id found is q's own 2 and not the first
  // id in the document.
  const tag_XmlTreeNode* q = root.Find(u"q", false);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(GetXmlText(CXmlNodeRef(q), u"id"), u"2");
}

TEST(XmlTree, FindWithSiblingsStaysWithinTheFollowingSiblings) {
  CXmlNodeRef root(Parse(kSearchTree));
  ASSERT_NE(root.get(), nullptr);
  const CXmlNodeRef p(root.Find(u"p", false));
  const CXmlNodeRef firstId(root.Find(u"id", false));
  ASSERT_NE(p.get(), nullptr);

  // Without siblings only the subtree counts.
  EXPECT_EQ(p.Find(u"s", false), nullptr);
  EXPECT_EQ(p.Find(u"only_in_s", false), nullptr);
  // With siblings the following siblings and their subtrees count too.
  EXPECT_EQ(p.Find(u"s", true), root.get()->firstChild->nextSibling->nextSibling.get());
  ASSERT_NE(p.Find(u"only_in_s", true), nullptr);
  EXPECT_EQ(*p.Find(u"only_in_s", true)->text, u"4");
  // Nothing before the node, nor the siblings of its ancestors.
  const CXmlNodeRef s(root.Find(u"s", false));
  // From s, the sibling search goes only forward. p comes before s and is not found.
  EXPECT_EQ(s.Find(u"p", true), nullptr);
  // firstId is the id inside p. Its next sibling is q, so the sibling search reaches q.
  EXPECT_EQ(firstId.Find(u"q", true), firstId.get()->nextSibling.get());
  // q is p's last child. s is a sibling of p, an ancestor, so it is out of reach.
  EXPECT_EQ(CXmlNodeRef(firstId.get()->nextSibling.get()).Find(u"s", true), nullptr);
  EXPECT_EQ(GetXmlText(firstId, u"q"), u"");  // GetXmlText never searches siblings
}

TEST(XmlTree, NumbersAndFlags) {
  CXmlNodeRef root(Parse(
      "<r><n>12ab</n><z>007</z><e></e><max>4294967295</max><big>99999999999</big><neg>-5</neg>"
      "<t>true</t><f>false</f><y>yes</y><T>True</T><tx>truex</tx><tr>tru</tr></r>"));
  ASSERT_NE(root.get(), nullptr);
  struct UIntCase {
    const char16_t* name;
    uint32_t value;
  };
  // Shows how a text becomes a uint32. Leading digits are read and the rest ignored (12ab gives
  // 12), leading zeros drop, and empty, missing or negative text gives 0. A value above
  // 4294967295, such as 99999999999, is held at that maximum rather than wrapping.
  const UIntCase numbers[] = {
      {u"n", 12},  {u"z", 7},        {u"e", 0}, {u"missing", 0},
      {u"max", 4294967295u}, {u"big", 4294967295u}, {u"neg", 0},
  };
  for (const UIntCase& c : numbers) {
    EXPECT_EQ(GetXmlUInt(root, c.name), c.value) << U8(c.name);
    // GetNodeUInt on the node found by name must agree with GetXmlUInt. For a missing name the
    // node is null, and the result is 0.
    EXPECT_EQ(GetNodeUInt(root.Find(c.name, false)), c.value) << U8(c.name);
  }
  EXPECT_EQ(GetXmlText(root, u"e"), u"");

  struct FlagCase {
    const char16_t* name;
    int order;
  };
  // CompareXmlTrue gives 0 only for the exact text true; otherwise it orders the text against true
  // character by character. false, True, tru, empty and a missing node fall below (-1). yes and
  // truex fall above (1).
  const FlagCase flags[] = {
      {u"t", 0}, {u"f", -1}, {u"y", 1}, {u"T", -1}, {u"tx", 1}, {u"tr", -1}, {u"e", -1}, {u"missing", -1},
  };
  for (const FlagCase& c : flags)
    EXPECT_EQ(CompareXmlTrue(root.Find(c.name, false)), c.order) << U8(c.name);
}

// ---- ownership and size ----

TEST(XmlTree, ReferenceOwnershipAndMoves) {
  CXmlNodeRef owner(Parse("<a><b>1</b></a>"));
  // A reference built from the parse result owns its tree.
  EXPECT_TRUE(owner.owned());
  const tag_XmlTreeNode* root = owner.get();

  // Moving carries both the pointer and the ownership flag, and leaves the source empty. Find on
  // an empty reference returns null.
  CXmlNodeRef moved(std::move(owner));
  EXPECT_EQ(moved.get(), root);
  EXPECT_TRUE(moved.owned());
  EXPECT_EQ(owner.get(), nullptr);  // NOLINT(bugprone-use-after-move): a moved-from reference is empty
  EXPECT_EQ(owner.Find(u"b", true), nullptr);

  // Built from a raw child pointer, the reference only borrows, and the tree stays owned by moved.
  // GetXmlText on b finds b itself because the search starts at the node.
  CXmlNodeRef borrowed(root->firstChild.get());
  EXPECT_FALSE(borrowed.owned());
  EXPECT_EQ(GetXmlText(borrowed, u"b"), u"1");

  // A default-constructed reference is empty, and its lookups give an empty text and 0.
  CXmlNodeRef empty;
  EXPECT_EQ(GetXmlText(empty, u"b"), u"");
  EXPECT_EQ(GetXmlUInt(empty, u"b"), 0u);
}

TEST(XmlTree, FreeXmlTreeTakesReleasedTreesAndNull) {
  // FreeXmlTree accepts null, and it also accepts a tree released from its unique_ptr, so nothing
  // else frees that tree.
  FreeXmlTree(nullptr);
  FreeXmlTree(Parse("<a><b/><c><d/></c></a>").release());
}

// Long sibling chains and deep nesting are built, searched and freed without recursion.
TEST(XmlTree, LongAndDeepTrees) {
  // Each shape reaches kCount elements in one direction: a sibling chain for wide and a nesting
  // depth for deep.
  constexpr int kCount = 100000;
  std::string wide = "<r>";
  // The line break after each <i> is layout between siblings and adds no node, so the count below
  // stays kCount + 1.
  for (int i = 0; i < kCount; ++i) wide += "<i>" + std::to_string(i) + "</i>\n";
  wide += "<last>end</last></r>";
  CXmlNodeRef wideTree(Parse(wide));
  ASSERT_NE(wideTree.get(), nullptr);
  int siblings = 0;
  for (const tag_XmlTreeNode* n = wideTree.get()->firstChild.get(); n; n = n->nextSibling.get()) ++siblings;
  EXPECT_EQ(siblings, kCount + 1);
  EXPECT_EQ(GetXmlText(wideTree, u"last"), u"end");
  // Starting at the first i with siblings, the search walks the whole chain of 100000 nodes to
  // reach last.
  EXPECT_EQ(CXmlNodeRef(wideTree.get()->firstChild.get()).Find(u"last", true)->text, u"end");

  std::string deep;
  for (int i = 0; i < kCount; ++i) deep += "<d>";
  deep += "<bottom>42</bottom>";
  for (int i = 0; i < kCount; ++i) deep += "</d>";
  // Dump is not used on this tree, since it recurses once per level.
  CXmlNodeRef deepTree(Parse(deep));
  ASSERT_NE(deepTree.get(), nullptr);
  EXPECT_EQ(GetXmlUInt(deepTree, u"bottom"), 42u);
  // A search that fails has to visit every node before it returns null.
  EXPECT_EQ(deepTree.Find(u"nothing", true), nullptr);
}

// ---- the expat wrapper ----

class RecordingParser : public CXmlParser {
 public:
  void OnStartElement(tstring_view name, const XmlAttributes& attributes) override {
    // Each event is logged as a keyword, the name and any name=value pairs, ending with a
    // semicolon, so a whole event order can be compared as one string.
    events.append("start:").append(U8(name));
    for (const XmlAttribute& a : attributes) events.append(" ").append(U8(a.name)).append("=").append(U8(a.value));
    events.append(";");
  }
  void OnEndElement(tstring_view name) override { events.append("end:").append(U8(name)).append(";"); }
  void OnCharacterData(tstring_view text) override { events.append("text:").append(U8(text)).append(";"); }
  std::string events;
};

TEST(XmlParser, VirtualOperationsReceiveEventsInUtf16) {
  RecordingParser parser;
  ASSERT_TRUE(parser.Create("UTF-8"));
  const std::string xml = "<a k=\"中\" j=\"2\">x<b/></a>";
  ASSERT_TRUE(parser.Parse(xml.data(), xml.size(), true));
  // Attributes arrive in source order (k before j). The text x is delivered before the events of
  // the nested b.
  EXPECT_EQ(parser.events, "start:a k=中 j=2;text:x;start:b;end:b;end:a;");
}

// A handler function, where one is set, takes the event instead of the virtual operation.
TEST(XmlParser, HandlerFunctionsTakePrecedence) {
  RecordingParser parser;
  std::string seen;
  // userData is handed to the handler as its first argument, which is how the lambda reaches seen.
  parser.userData = &seen;
  // The lambda captures nothing. Its state comes only through the user pointer.
  parser.characterDataHandler = [](void* user, tstring_view text) {
    static_cast<std::string*>(user)->append("[").append(U8(text)).append("]");
  };
  ASSERT_TRUE(parser.Create("UTF-8"));
  const std::string xml = "<a>x<b>y</b></a>";
  ASSERT_TRUE(parser.Parse(xml.data(), xml.size(), true));
  EXPECT_EQ(seen, "[x][y]");
  // Only character data is redirected. Starts and ends still reach the overrides, and no text
  // event reaches OnCharacterData.
  EXPECT_EQ(parser.events, "start:a;start:b;end:b;end:a;");
}

TEST(XmlParser, FailingHandlerStopsTheParse) {
  RecordingParser parser;
  // A handler that throws makes Parse return false.
  parser.startElementHandler = [](void*, tstring_view name, const XmlAttributes&) {
    if (name == u"bad") throw std::runtime_error("refused");
  };
  ASSERT_TRUE(parser.Create("UTF-8"));
  const std::string xml = "<a><bad/><after>x</after></a>";
  EXPECT_FALSE(parser.Parse(xml.data(), xml.size(), true));
  // Start events go to the handler, so only an end or text event of after could appear in the log.
  // Since none does, parsing stopped at bad.
  EXPECT_EQ(parser.events.find("after"), std::string::npos);
}

TEST(XmlParser, ParseWithoutCreateFails) {
  CXmlParser parser;
  // No Create call was made, so Parse reports failure.
  EXPECT_FALSE(parser.Parse("<a/>", 4, true));
}

}  // namespace
}  // namespace pelmora
