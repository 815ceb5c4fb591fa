// XML files of the program: the byte-for-byte reading contract (system code page whatever the
// declaration), the loader's placement of character data, lookups, and the one-line writer with
// its escaping and CDATA sections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "test_folders_support.h"
#include "velqor/foundation/text_convert.h"
#include "velqor/foundation/xml_builder.h"
#include "velqor/foundation/xml_node.h"
#include "velqor/foundation/xml_parser.h"

namespace {

using foundation_test::ReadBytes;
using foundation_test::TempFolderTest;
using foundation_test::WriteBytes;

using foundation_test::FoundationFixture;

// Each test's XML lives in the temp folder's t.xml, so a later Load in the same test overwrites
// the previous file.
class XmlTest : public TempFolderTest {
 protected:
  // The bytes go to disk unchanged, so a test can hand the reader code-page bytes that no UTF-16
  // string could express; the result is null whenever the loader rejects the file.
  std::unique_ptr<tag_XmlNode> Load(const std::string& bytes) {
    WriteBytes(Path("t.xml"), bytes);
    return LoadXmlFile(WidePath("t.xml"));
  }
};

// Rebuilds a loaded tree through the builder's own calls, attributes before children and both in
// their original order, so a round trip exercises the writer rather than copying nodes. Absent
// values stay absent (nullopt), and no CDATA flag is passed, so every copied text is written
// escaped.
void CopyInto(tag_XmlNode& to, const tag_XmlNode& from) {
  for (const tag_XmlAtt& att : from.attributes)
    AddXmlAttribute(to, att.name, att.value ? std::optional<tstring_view>(*att.value) : std::nullopt);
  for (const auto& child : from.children) {
    tag_XmlNode& copy =
        AddXmlChild(to, child->name, child->text ? std::optional<tstring_view>(*child->text) : std::nullopt);
    CopyInto(copy, *child);
  }
}

// The saved file must equal the fixture byte for byte, so the fixture has to be in exactly the
// writer's one-line form, with its declaration, escaping and attribute order.
TEST_F(XmlTest, AFileOfTheProgramRoundTripsByteForByte) {
  const auto root = LoadXmlFile(platform::Utf8ToUtf16(FoundationFixture("users_one_line.xml")));
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->children.size(), 2u);
  const tag_XmlNode& first = *root->children[0];
  // Attribute lookup ignores case here: the name asked for is NAME.
  EXPECT_EQ(*GetXmlAttribute(first, u"NAME"), u"张三");
  EXPECT_EQ(*GetXmlAttribute(first, u"nick"), u"a&b \"c\" <d>");
  EXPECT_EQ(*GetXmlChildText(first, u"tbname"), u"店铺😀");
  EXPECT_EQ(*GetXmlChildText(first, u"Memo"), u"x < y && y > z");
  // An element without text gives null, not an empty string.
  EXPECT_EQ(GetXmlChildText(first, u"Empty"), nullptr);
  EXPECT_EQ(*GetXmlChildText(*root->children[1], u"TbName"), u"𠀀 㐀");

  CXmlBuilder builder;
  CopyInto(builder.CreateRoot(root->name), *root);
  ASSERT_TRUE(builder.SaveToFile(WidePath("users.xml")));
  EXPECT_EQ(ReadBytes(Path("users.xml")), ReadBytes(FoundationFixture("users_one_line.xml")));
}

// The declaration says UTF-8, but the bytes come from ToMultiChars, so the loader decodes them
// with the system code page regardless of the declaration.
TEST_F(XmlTest, AFileDeclaredAsUtf8HoldingGb2312BytesReadsAsGb2312) {
  const auto root = Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a t=\"" + ToMultiChars(u"标题") + "\">" +
                         ToMultiChars(u"宝贝") + "</a>");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(*root->text, u"宝贝");
  EXPECT_EQ(*GetXmlAttribute(*root, u"t"), u"标题");
}

TEST_F(XmlTest, ACharacterReferenceBeyondLatin1ReadsAsItsCharacter) {
  // Hex and decimal references, one beyond the BMP that needs a surrogate pair, and raw code-page
  // bytes all end up in one UTF-16 text.
  const auto root = Load("<a>&#x4E2D;&#20013;&#x1F600;" + ToMultiChars(u"文") + "&#x41;</a>");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(*root->text, u"中中😀文A");
}

// In each row a null pointer means the element must have no text at all (nullopt), not an empty
// string.
TEST_F(XmlTest, CharacterDataGoesToTheElementStartedLast) {
  struct Case {
    const char* what;
    std::string xml;
    const char16_t* rootText;   // null: none
    const char16_t* childText;  // of the first child; null: none
  } cases[] = {
      {"text after a child's end belongs to that child", "<a><b>x</b>y</a>", nullptr, u"y"},
      {"a single line break is no text", "<a>\n</a>", nullptr, nullptr},
      {"a single CR LF is no text either", "<a>\r\n</a>", nullptr, nullptr},
      {"a line break written as a reference is text", "<a>&#10;</a>", u"\n", nullptr},
      {"so is a CR written as a reference", "<a>&#13;x</a>", u"\rx", nullptr},
      {"indentation before the first child stays in front of its text", "<a>\n  <b>x</b>\n</a>", nullptr,
       u"  x"},
      {"text before a child's start tag joins that child's text", "<a>t<b></b></a>", nullptr, u"t"},
      {"text before the end of a childless root", "<a>x</a>", u"x", nullptr},
  };
  for (const Case& c : cases) {
    const auto root = Load(c.xml);
    ASSERT_NE(root, nullptr) << c.what;
    if (c.rootText) {
      EXPECT_EQ(root->text, tstring(c.rootText)) << c.what;
    } else {
      EXPECT_EQ(root->text, std::nullopt) << c.what;
    }
    // Rows without children check only the root's text.
    if (root->children.empty()) continue;
    if (c.childText) {
      EXPECT_EQ(root->children[0]->text, tstring(c.childText)) << c.what;
    } else {
      EXPECT_EQ(root->children[0]->text, std::nullopt) << c.what;
    }
  }
}

// The empty attribute is still kept as one of the two attributes, only its value is absent; lookup
// of "Y" also shows the name match ignores case.
TEST_F(XmlTest, AnEmptyAttributeValueReadsLikeAMissingAttribute) {
  const auto root = Load("<a x=\"\" y=\"1\"/>");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->attributes.size(), 2u);
  EXPECT_EQ(root->attributes[0].value, std::nullopt);
  EXPECT_EQ(GetXmlAttribute(*root, u"x"), nullptr);
  EXPECT_EQ(*GetXmlAttribute(*root, u"Y"), u"1");
  EXPECT_EQ(GetXmlAttribute(*root, u"z"), nullptr);
}

// Missing, empty, mismatched tags and a second root element all give null rather than a partial
// tree.
TEST_F(XmlTest, FilesThatAreMissingEmptyOrNotWellFormedGiveNoTree) {
  EXPECT_EQ(LoadXmlFile(WidePath("missing.xml")), nullptr);
  EXPECT_EQ(Load(""), nullptr);
  EXPECT_EQ(Load("<a><b></a>"), nullptr);
  EXPECT_EQ(Load("<a></a><b></b>"), nullptr);
}

// FindXmlChild first compares the node's own name, then only its direct children, returning the
// first match in insertion order, so "ITEM" finds "one", not "two".
TEST(XmlLookup, FindsTheNodeItselfOrAFirstDirectChildIgnoringCase) {
  tag_XmlNode root;
  root.name = u"Root";
  AddXmlChild(root, u"Item", u"one");
  AddXmlChild(root, u"item", u"two");
  AddXmlChild(AddXmlChild(root, u"Deep"), u"Hidden", u"x");
  EXPECT_EQ(FindXmlChild(root, u"ROOT"), &root);
  EXPECT_EQ(*GetXmlChildText(root, u"ITEM"), u"one");
  EXPECT_EQ(FindXmlChild(root, u"Hidden"), nullptr);  // direct children only
  EXPECT_EQ(GetXmlChildText(root, u"Deep"), nullptr);  // found, but without text
  EXPECT_EQ(GetXmlChildText(root, u"none"), nullptr);
}

// An empty builder renders nothing, not even the declaration. Empty elements are written as start
// and end tags, never self-closed, and a nullopt attribute is written as an empty value.
TEST(XmlBuilder, RendersTheDeclarationAndTheTreeOnOneLine) {
  CXmlBuilder builder;
  EXPECT_EQ(builder.Render(), u"");
  tag_XmlNode& root = builder.CreateRoot(u"Velqor_Backup");
  AddXmlAttribute(root, u"v", u"1");
  AddXmlAttribute(root, u"empty", std::nullopt);
  root.text = u"dropped: an element with children writes no text";
  AddXmlChild(root, u"Version", u"1.0000");
  AddXmlChild(root, u"Total");
  EXPECT_EQ(builder.Render(),
            u"<?xml version=\"1.0\" encoding=\"GB2312\"?><Velqor_Backup v=\"1\" empty=\"\"><Version>1.0000</Version>"
            u"<Total></Total></Velqor_Backup>");
  // CreateRoot drops the old text, so the new text is set after it; children and attributes are
  // cleared by hand so that only the new name and text show.
  builder.CreateRoot(u"Renamed").text = u"t";
  builder.Root()->children.clear();
  builder.Root()->attributes.clear();
  EXPECT_EQ(builder.Render(), u"<?xml version=\"1.0\" encoding=\"GB2312\"?><Renamed>t</Renamed>");
}

TEST(XmlBuilder, CreatingTheRootAgainDropsItsText) {
  CXmlBuilder builder;
  builder.CreateRoot(u"a").text = u"t";
  EXPECT_EQ(builder.CreateRoot(u"b").text, std::nullopt);
}

// Attributes escape tab, CR and LF as references, while element text keeps LF literal, escapes
// only CR, and leaves the apostrophe alone. In CDATA each "]]>" is split across two sections:
// "x]]>y]]>" becomes "x]]" + ">y]]" + ">", which the reader joins back. A CR inside CDATA is
// written as &#13; between sections.
TEST(XmlBuilder, EscapesTextsAndAttributesAndWritesCDataUnchanged) {
  CXmlBuilder builder;
  tag_XmlNode& root = builder.CreateRoot(u"r");
  AddXmlAttribute(root, u"a", u"x&y<\"z\">\tl1\r\nl2");
  AddXmlChild(root, u"t", u"a & b < c > d \"e\" 'f'\r\n");
  AddXmlChild(root, u"c", u"<b>&amp;</b>", true);
  AddXmlChild(root, u"s", u"x]]>y]]>", true);
  AddXmlChild(root, u"n", u"l1\r\nl2", true);
  EXPECT_EQ(builder.Render(),
            tstring(CXmlBuilder::kDeclaration) +
                u"<r a=\"x&amp;y&lt;&quot;z&quot;&gt;&#9;l1&#13;&#10;l2\">"
                u"<t>a &amp; b &lt; c &gt; d &quot;e&quot; 'f'&#13;\n</t>"
                u"<c><![CDATA[<b>&amp;</b>]]></c>"
                u"<s><![CDATA[x]]]]><![CDATA[>y]]]]><![CDATA[>]]></s>"
                u"<n><![CDATA[l1]]>&#13;<![CDATA[\nl2]]></n></r>");
}

TEST_F(XmlTest, WrittenTextsReadBackAsTheyWere) {
  // Each text is written three ways, as an attribute, as escaped text and as CDATA, and all three
  // must read back unchanged; the leading breaks check that the writer turns them into references
  // so the reader does not drop them.
  const tstring texts[] = {
      u"a & b < c > d \"e\" 'f'\r\nline\ttab ]]> end 中文😀",
      // Leading line breaks: the reader drops a line break right after a start tag unless it is
      // written as a reference.
      u"\n", u"\r", u"\r\n", u"\nabc", u"\rabc", u"\n\nabc\n", u"\r\n]]>\r\n",
  };
  for (const tstring& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(platform::Utf16ToUtf8(text)));
    CXmlBuilder builder;
    tag_XmlNode& root = builder.CreateRoot(u"r");
    AddXmlAttribute(root, u"a", text);
    AddXmlChild(root, u"t", text);
    AddXmlChild(root, u"c", text, true);
    ASSERT_TRUE(builder.SaveToFile(WidePath("w.xml")));
    const auto back = LoadXmlFile(WidePath("w.xml"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*GetXmlAttribute(*back, u"a"), text);
    ASSERT_NE(GetXmlChildText(*back, u"t"), nullptr);
    EXPECT_EQ(*GetXmlChildText(*back, u"t"), text);
    ASSERT_NE(GetXmlChildText(*back, u"c"), nullptr);
    EXPECT_EQ(*GetXmlChildText(*back, u"c"), text);
  }
}

// Control characters that XML cannot hold, not even as references, are left out: the file still
// reads, with every other character.
TEST_F(XmlTest, ControlCharactersXmlCannotHoldAreLeftOut) {
  // The tab survives; \x01, \0 and \x1f are dropped from both attribute and text.
  const tstring text = tstring(u"a") + u'\x01' + u"b" + u'\0' + u"c" + u'\x1f' + u"\td";
  CXmlBuilder builder;
  tag_XmlNode& root = builder.CreateRoot(u"r");
  AddXmlAttribute(root, u"a", text);
  AddXmlChild(root, u"t", text);
  // Dropping \x03 brings "]]" and ">" together, so the writer must still split the section there;
  // otherwise the read-back "\n]]>x" would be impossible.
  AddXmlChild(root, u"c", tstring(1, u'\x02') + u"\n]]" + u'\x03' + u">x", true);
  ASSERT_TRUE(builder.SaveToFile(WidePath("w.xml")));
  const auto back = LoadXmlFile(WidePath("w.xml"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(*GetXmlAttribute(*back, u"a"), u"abc\td");
  EXPECT_EQ(*GetXmlChildText(*back, u"t"), u"abc\td");
  EXPECT_EQ(*GetXmlChildText(*back, u"c"), u"\n]]>x");
}

// The "]]>" appears only in the code-page bytes, not in the UTF-16 text, so the CDATA split must
// be decided on the encoded bytes.
TEST_F(XmlTest, ACDataSectionIsSplitWhereTheCodePageBytesSpellItsEnd) {
  // The second byte of this character is "]": followed by "]>" its bytes would end the section.
  const tstring text = u"\u4E5A]>";
  ASSERT_EQ(ToMultiChars(u"\u4E5A").back(), ']');
  CXmlBuilder builder;
  AddXmlChild(builder.CreateRoot(u"r"), u"c", text, true);
  ASSERT_TRUE(builder.SaveToFile(WidePath("c.xml")));
  const auto back = LoadXmlFile(WidePath("c.xml"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(*GetXmlChildText(*back, u"c"), text);
}

// A builder that renders "" makes SaveToFile delete the target and report success, also when the
// file is already gone.
TEST_F(XmlTest, SavingADocumentThatRendersNothingDeletesTheFile) {
  WriteBytes(Path("old.xml"), "<a/>");
  CXmlBuilder builder;
  EXPECT_EQ(builder.RenderAnsi(), "");
  EXPECT_TRUE(builder.SaveToFile(WidePath("old.xml")));
  EXPECT_FALSE(foundation_test::fs::exists(Path("old.xml")));
  EXPECT_TRUE(builder.SaveToFile(WidePath("old.xml")));  // already gone
}

TEST_F(XmlTest, ASaveThatCannotWriteReportsIt) {
  CXmlBuilder builder;
  builder.CreateRoot(u"a");
  EXPECT_FALSE(builder.SaveToFile(WidePath("no/such/folder/a.xml")));
}

// 3000 and 5000 characters check that neither attribute nor text is cut at some fixed length; for
// the CJK text only the length is compared.
TEST_F(XmlTest, ALongTextIsWrittenWhole) {
  CXmlBuilder builder;
  tag_XmlNode& root = builder.CreateRoot(u"r");
  const tstring value(3000, u'v');
  AddXmlAttribute(root, u"a", value);
  AddXmlChild(root, u"t", tstring(5000, u'宝'));
  ASSERT_TRUE(builder.SaveToFile(WidePath("long.xml")));
  const auto back = LoadXmlFile(WidePath("long.xml"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(*GetXmlAttribute(*back, u"a"), value);
  EXPECT_EQ(GetXmlChildText(*back, u"t")->size(), 5000u);
}

// A parser that overrides the virtual handlers sees the file's own bytes.
class RecordingParser : public CXmlParser {
 public:
  // One string per callback, in call order; attributes are appended as name=value with their raw
  // bytes.
  std::vector<std::string> events;
  void OnStartElement(std::string_view name, const XmlByteAttributes& attributes) override {
    std::string e = "start " + std::string(name);
    for (const XmlByteAttribute& a : attributes) e += " " + a.name + "=" + a.value;
    events.push_back(e);
  }
  void OnEndElement(std::string_view name) override { events.push_back("end " + std::string(name)); }
  void OnCharacterData(std::string_view bytes) override { events.push_back("text " + std::string(bytes)); }
};

// Create must succeed before Parse; the code-page bytes of the attribute arrive exactly as
// ToMultiChars produced them.
TEST(XmlParser, HandsTheVirtualHandlersTheBytesOfTheFile) {
  RecordingParser parser;
  ASSERT_TRUE(parser.Create());
  const std::string gb = ToMultiChars(u"总数");
  ASSERT_TRUE(parser.Parse("<Velqor_Backup k=\"" + gb + "\"><Total>3</Total></Velqor_Backup>", true));
  EXPECT_EQ(parser.events, (std::vector<std::string>{"start Velqor_Backup k=" + gb, "start Total", "text 3", "end Total",
                                                     "end Velqor_Backup"}));
}

// Once endElementHandler is set, OnEndElement is no longer called, so events holds only the starts
// while seen gets the ends, inner element first; userData comes back as the handler's first
// argument.
TEST(XmlParser, HandlerFunctionsTakePrecedenceOverTheVirtualHandlers) {
  RecordingParser parser;
  std::vector<std::string> seen;
  parser.userData = &seen;
  parser.endElementHandler = [](void* user, std::string_view name) {
    static_cast<std::vector<std::string>*>(user)->push_back(std::string(name));
  };
  ASSERT_TRUE(parser.Create());
  ASSERT_TRUE(parser.Parse("<a><b/></a>", true));
  EXPECT_EQ(seen, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(parser.events, (std::vector<std::string>{"start a", "start b"}));
}

// Without Create both Parse and ParseFile return false, and an exception thrown from a handler
// does not escape Parse, which returns false instead.
TEST(XmlParser, FailsWithoutAParserAndWhenAHandlerThrows) {
  CXmlParser none;
  EXPECT_FALSE(none.Parse("<a/>", true));
  EXPECT_FALSE(none.ParseFile(u"/nonexistent.xml"));

  CXmlParser throwing;
  throwing.startElementHandler = [](void*, std::string_view, const XmlByteAttributes&) { throw 1; };
  ASSERT_TRUE(throwing.Create());
  EXPECT_FALSE(throwing.Parse("<a><b/></a>", true));
}

}  // namespace
