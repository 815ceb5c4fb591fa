// The searches over a parsed page: depth rules, document order, attribute matching, form inputs,
// inner texts and sibling steps.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "pelmora/html_parse.h"
#include "test_html_support.h"

namespace pelmora {
namespace {

using html_test::IdOf;
using html_test::Names;
using Parse = CTaobaoHtmlParse;

// root > div#d1 > p#p2 > span#s3 > b#b4 > text: each level one deeper.
constexpr const char* kLadder = "<div id=\"d1\"><p id=\"p2\"><span id=\"s3\"><b id=\"b4\">deep</b></span></p></div>";

TEST(HtmlTree, DepthCountsTheLevelsBelowTheStart) {
  struct Case {
    const char* name;
    int depth;
    const char* found;  // id, or nullptr for nothing
  };
  const Case cases[] = {
      {"div", 0, nullptr},  // depth 0 looks at the root only
      {"div", 1, "d1"},    {"b", 3, nullptr}, {"b", 4, "b4"}, {"b", 1024, "b4"}, {"b", -1, nullptr},
  };
  Parse parser;
  const HtmlNode root = parser.ParsePage(kLadder);
  ASSERT_NE(root, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at depth " + std::to_string(c.depth));
    const HtmlNode node = Parse::FindTag(root, c.name, c.depth);
    EXPECT_EQ(IdOf(node), c.found ? c.found : "(nothing)");
    // The attribute searches follow the same rule.
    if (c.found) {
      EXPECT_EQ(Parse::FindTagByAttr(root, "", "id", c.found, c.depth), node);
      EXPECT_EQ(Parse::FindTagWithAttr(root, c.name, "", c.depth), node);
    }
  }
  // The start itself is looked at first, whatever the depth.
  const HtmlNode span = Parse::FindTag(root, "span", 3);
  EXPECT_EQ(Parse::FindTag(span, "span", 0), span);
  EXPECT_EQ(Parse::FindTag(span, "b", 0), nullptr);
  EXPECT_EQ(IdOf(Parse::FindTag(span, "b", 1)), "b4");
}

TEST(HtmlTree, FirstMatchIsInDocumentOrder) {
  Parse parser;
  const HtmlNode root = parser.ParsePage(
      "<div><section><p><em id=\"deep\" class=\"k\">a</em></p></section>"
      "<em id=\"shallow\" class=\"k\">b</em></div>"
      "<ul class=\"k\" id=\"later\"><li class=\"k\" id=\"child\"></li></ul>");
  // A deep match that comes first wins over a shallow one that comes later.
  EXPECT_EQ(IdOf(Parse::FindTag(root, "em", kHtmlSearchDepth)), "deep");
  EXPECT_EQ(IdOf(Parse::FindTagByAttr(root, "", "class", "k", kHtmlSearchDepth)), "deep");
  EXPECT_EQ(IdOf(Parse::FindTagWithAttr(root, "", "class", kHtmlSearchDepth)), "deep");
  // A parent comes before its children.
  const HtmlNode list = Parse::FindTag(root, "ul", kHtmlSearchDepth);
  EXPECT_EQ(IdOf(Parse::FindTagByAttr(list, "", "class", "k", kHtmlSearchDepth)), "later");
}

TEST(HtmlTree, AttributeSearchesIgnoreTheTagName) {
  Parse parser;
  const HtmlNode root = parser.ParsePage(
      "<form id=\"J_Search\"></form><div id=\"J_MainForm\"><input name=\"a\" value=\"1\"></div>"
      "<li class=\"list-item last\" id=\"one\"></li><li class=\"List-Item\" id=\"two\"></li>"
      "<tr data-cartid=\"\" id=\"row\"></tr>");
  // Found by its id although it is not a form.
  EXPECT_EQ(IdOf(Parse::FindTagByAttr(root, "form", "id", "J_MainForm", kHtmlSearchDepth)), "J_MainForm");
  // Without an attribute name only the tag name counts.
  EXPECT_EQ(IdOf(Parse::FindTagByAttr(root, "form", "", "J_MainForm", kHtmlSearchDepth)), "J_Search");
  // Values are compared whole and exactly.
  EXPECT_EQ(Parse::FindTagByAttr(root, "", "class", "list-item", kHtmlSearchDepth), nullptr);
  EXPECT_EQ(IdOf(Parse::FindTagByAttr(root, "", "class", "List-Item", kHtmlSearchDepth)), "two");
  EXPECT_EQ(IdOf(Parse::FindTagByAttr(root, "", "class", "list-item last", kHtmlSearchDepth)), "one");
  // Carrying the attribute is enough, even with an empty value; a missing attribute never matches
  // an empty value.
  EXPECT_EQ(IdOf(Parse::FindTagWithAttr(root, "div", "data-cartid", kHtmlSearchDepth)), "row");
  EXPECT_EQ(IdOf(Parse::FindTagByAttr(root, "", "data-cartid", "", kHtmlSearchDepth)), "row");
  EXPECT_EQ(Parse::FindTagByAttr(root, "", "title", "", kHtmlSearchDepth), nullptr);
}

TEST(HtmlTree, TagNamesAreComparedExactly) {
  Parse parser;
  const HtmlNode root = parser.ParsePage("<DIV id=\"upper\"></DIV><div id=\"lower\"></div>");
  EXPECT_EQ(IdOf(Parse::FindTag(root, "div", kHtmlSearchDepth)), "lower");
  EXPECT_EQ(IdOf(Parse::FindTag(root, "DIV", kHtmlSearchDepth)), "upper");
}

TEST(HtmlTree, FindAllTagsSearchesInsideMatchesAndKeepsOrder) {
  Parse parser;
  const HtmlNode root = parser.ParsePage(
      "<table id=\"t\" data-cartid=\"0\"><tr data-cartid=\"1\" id=\"r1\"><td data-cartid=\"2\" id=\"c2\"></td></tr>"
      "<tr data-cartid=\"3\" id=\"r3\"></tr><tr id=\"r4\"></tr></table>");
  const HtmlNode table = Parse::FindTag(root, "table", kHtmlSearchDepth);
  auto ids = [](const std::vector<HtmlNode>& nodes) {
    std::vector<std::string> out;
    for (const HtmlNode node : nodes) out.push_back(IdOf(node));
    return out;
  };
  std::vector<HtmlNode> found;
  Parse::FindAllTags(table, "", "data-cartid", "", found, kHtmlSearchDepth);
  EXPECT_EQ(ids(found), (std::vector<std::string>{"t", "r1", "c2", "r3"}));

  found.clear();
  Parse::FindAllTags(table, "", "data-cartid", "3", found, kHtmlSearchDepth);
  EXPECT_EQ(ids(found), (std::vector<std::string>{"r3"}));

  // The list is appended to; the depth limits the search as for the single searches.
  Parse::FindAllTags(table, "tr", "", "", found, 1);
  EXPECT_EQ(ids(found), (std::vector<std::string>{"r3", "r1", "r3", "r4"}));
  found.clear();
  Parse::FindAllTags(table, "", "data-cartid", "", found, 1);
  EXPECT_EQ(ids(found), (std::vector<std::string>{"t", "r1", "r3"}));
}

TEST(HtmlTree, CollectInputsKeepsTheFormsOwnRules) {
  Parse parser;
  const HtmlNode root = parser.ParsePage(
      "<form id=\"f\">"
      "<input type=\"hidden\" name=\"same\" value=\"first\">"
      "<div><p><input type=\"hidden\" name=\"nested\" value=\"deep\"></p></div>"
      "<input type=\"hidden\" name=\"same\" value=\"second\">"
      "<input type=\"radio\" name=\"radio\" value=\"r\" checked>"
      "<input type=\"checkbox\" name=\"yes\" value=\"true\">"
      "<input type=\"checkbox\" name=\"no\" value=\"on\" checked>"
      "<input type=\"checkbox\" name=\"bare\">"
      "<input type=\"text\" name=\"novalue\">"
      "<input type=\"text\" name=\"empty\" value=\"\">"
      "<input type=\"submit\" value=\"go\">"
      "<INPUT name=\"upper\" value=\"u\">"
      "<select name=\"choice\"><option value=\"1\">one</option></select>"
      "</form><input name=\"outside\" value=\"x\">");
  const HtmlNode form = Parse::FindTagByAttr(root, "", "id", "f", kHtmlSearchDepth);
  HtmlByteFields fields;
  Parse::CollectInputs(form, fields);
  // Only a tag named exactly "input" is an input.
  const HtmlByteFields expected = {{"same", "first"}, {"nested", "deep"}, {"yes", "true"}, {"empty", ""}};
  EXPECT_EQ(fields, expected);

  // A name already in the map keeps its value.
  HtmlByteFields prefilled = {{"nested", "mine"}};
  Parse::CollectInputs(form, prefilled);
  EXPECT_EQ(prefilled.at("nested"), "mine");
}

TEST(HtmlTree, CollectInputsSkipsWhatIsInsideAnInput) {
  // Without a closing tag around them the library nests each input in the one before it.
  Parse parser;
  const HtmlNode root = parser.ParsePage("<input name=\"outer\" value=\"1\"><input name=\"inner\" value=\"2\">");
  HtmlByteFields fields;
  Parse::CollectInputs(root, fields);
  EXPECT_EQ(fields, (HtmlByteFields{{"outer", "1"}}));
}

TEST(HtmlTree, DeeplyNestedPageIsSearchedAndFreed) {
  // Unclosed tags nest: this page is far deeper than a recursive walk or free could go.
  constexpr int kLevels = 200000;
  std::string page;
  for (int i = 0; i < kLevels; ++i) page += "<b>";
  page += "<input name=\"deep\" value=\"1\">";
  {
    Parse parser;
    const HtmlNode root = parser.ParsePage(page);
    HtmlByteFields fields;
    Parse::CollectInputs(root, fields);
    EXPECT_EQ(fields, (HtmlByteFields{{"deep", "1"}}));
    EXPECT_EQ(Parse::FindTag(root, "input", kHtmlSearchDepth), nullptr);
    EXPECT_NE(Parse::FindTag(root, "input", INT_MAX), nullptr);
    // Parsing the next page drops the deep tree as well.
    EXPECT_NE(parser.ParsePage(page), nullptr);
  }
}

TEST(HtmlTree, CollectInputsWConvertsAndKeepsFirstValues) {
  Parse parser;
  const HtmlNode root = parser.ParsePage(
      html_test::Gbk(u"<form><input name=\"title\" value=\"春装 新款\"><input name=\"x_id\" value=\"7f1a\"></form>"));
  CParamMap fields;
  fields.Set(u"x_id", u"kept", false);
  CollectInputsW(root, fields);
  EXPECT_EQ(fields.Get(u"title"), u"春装 新款");
  EXPECT_EQ(fields.Get(u"x_id"), u"kept");
  EXPECT_EQ(Names(fields), (std::vector<tstring>{u"title", u"x_id"}));
}

TEST(HtmlTree, InnerTextDropsBlanksAndFollowsDepth) {
  Parse parser;
  const HtmlNode root = parser.ParsePage("<td id=\"cell\"> 12 . <!-- note --><b> 00 <i>x</i></b>\t\r\n\v\f</td>");
  const HtmlNode cell = Parse::FindTagByAttr(root, "", "id", "cell", kHtmlSearchDepth);
  struct Case {
    int depth;
    const char* text;
  };
  const Case cases[] = {
      {0, ""},         {1, "12.\f"},  // the cell's own texts only; the form feed stays
      {2, "12.00\f"},                 // and those of its children
      {3, "12.00x\f"}, {1024, "12.00x\f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse::GetInnerText(cell, c.depth), c.text) << "depth " << c.depth;
  }
  // A text node is its raw text at any depth; a comment has none.
  const HtmlNode firstText = cell->first_child;
  ASSERT_FALSE(firstText->data.isTag());
  EXPECT_EQ(Parse::GetInnerText(firstText, 0), " 12 . ");
  const HtmlNode comment = firstText->next_sibling;
  ASSERT_TRUE(comment->data.isComment());
  EXPECT_EQ(Parse::GetInnerText(comment, 5), "");
  EXPECT_EQ(Parse::GetInnerText(nullptr, 5), "");
}

TEST(HtmlTree, InnerTextWReadsTheSystemCodePage) {
  Parse parser;
  const HtmlNode root = parser.ParsePage(html_test::Gbk(u"<h3>潮流 女装馆 &amp; 店</h3>"));
  // Blanks go, entities stay as the page has them.
  EXPECT_EQ(GetInnerTextW(Parse::FindTag(root, "h3", kHtmlSearchDepth), kHtmlSearchDepth), u"潮流女装馆&amp;店");
}

TEST(HtmlTree, AttributesAreParsedOnFirstUse) {
  Parse parser;
  const HtmlNode root = parser.ParsePage(
      html_test::Gbk(u"<a id=\"shop\" href=\"/s?a=1&amp;b=2\" title=\"潮流女装馆\" data-empty=\"\">店</a>"));
  const HtmlNode link = Parse::FindTag(root, "a", kHtmlSearchDepth);
  // FindTag looks at names only, so nothing has parsed the link's attributes yet.
  EXPECT_EQ(FindAttributeValue(link, "href"), "");
  EXPECT_EQ(GetAttribute(link, "href"), "/s?a=1&amp;b=2");
  EXPECT_EQ(FindAttributeValue(link, "href"), "/s?a=1&amp;b=2");
  EXPECT_EQ(GetAttributeW(link, "title"), u"潮流女装馆");
  EXPECT_EQ(GetAttribute(link, "missing"), "");
  EXPECT_EQ(GetAttributeW(link, "data-empty"), u"");
  // Not a tag, or no node at all: empty.
  EXPECT_EQ(GetAttribute(link->first_child, "href"), "");
  EXPECT_EQ(GetAttribute(nullptr, "href"), "");
  EXPECT_EQ(FindAttributeValue(nullptr, "href"), "");
}

TEST(HtmlTree, SiblingStepsSkipTextsCommentsAndOtherNames) {
  Parse parser;
  const HtmlNode root = parser.ParsePage(
      "<ul id=\"list\"> text <!-- c --><li id=\"a\"></li> <p id=\"b\"></p><!-- c --> <li id=\"c\"></li> </ul>");
  const HtmlNode list = Parse::FindTag(root, "ul", kHtmlSearchDepth);
  const HtmlNode first = FirstChildTag(list);
  EXPECT_EQ(IdOf(first), "a");
  EXPECT_EQ(IdOf(Parse::NextTag(first)), "b");
  EXPECT_EQ(IdOf(Parse::NextSiblingTag(first, "li")), "c");
  EXPECT_EQ(Parse::NextTag(Parse::NextSiblingTag(first, "li")), nullptr);
  EXPECT_EQ(Parse::NextSiblingTag(first, "div"), nullptr);
  EXPECT_EQ(FirstChildTag(Parse::FindTag(root, "p", kHtmlSearchDepth)), nullptr);
  // The root stands alone: nothing follows it.
  EXPECT_EQ(Parse::NextTag(root), nullptr);
  EXPECT_EQ(Parse::NextSiblingTag(root, ""), nullptr);
  EXPECT_EQ(Parse::NextTag(nullptr), nullptr);
  EXPECT_EQ(FirstChildTag(nullptr), nullptr);
}

TEST(HtmlTree, SearchesFromNothingOrATextFindNothing) {
  Parse parser;
  const HtmlNode root = parser.ParsePage("text first<b>bold</b>");
  const HtmlNode text = root->first_child;
  ASSERT_FALSE(text->data.isTag());
  EXPECT_EQ(Parse::FindTag(text, "b", kHtmlSearchDepth), nullptr);
  EXPECT_EQ(Parse::FindTag(nullptr, "b", kHtmlSearchDepth), nullptr);
  EXPECT_EQ(Parse::FindTagByAttr(nullptr, "", "id", "x", kHtmlSearchDepth), nullptr);
  EXPECT_EQ(Parse::FindTagWithAttr(nullptr, "", "id", kHtmlSearchDepth), nullptr);
  std::vector<HtmlNode> found;
  Parse::FindAllTags(nullptr, "b", "", "", found, kHtmlSearchDepth);
  EXPECT_TRUE(found.empty());
  HtmlByteFields fields;
  Parse::CollectInputs(nullptr, fields);
  EXPECT_TRUE(fields.empty());
  // An empty page has no tree to search.
  EXPECT_EQ(parser.ParsePage(""), nullptr);
}

}  // namespace
}  // namespace pelmora
