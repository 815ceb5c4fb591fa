// The element readers every answer reader shares, and the frame of each reader: its answer root,
// what an answer without records gives, and that a refused answer leaves the outputs alone.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pelmora/answer_catalog.h"
#include "pelmora/answer_items.h"
#include "pelmora/answer_members.h"
#include "pelmora/answer_pictures.h"
#include "pelmora/answer_places.h"
#include "pelmora/answer_postage.h"
#include "pelmora/answer_reading.h"
#include "pelmora/answer_shop.h"
#include "pelmora/answer_time.h"
#include "pelmora/answer_trades.h"
#include "test_answer_support.h"

namespace pelmora {
namespace {

using answer_test::Tree;
using answer_test::Wrap;

// ---- element readers ----------------------------------------------------------------------

struct NumberCase {
  const char* element;  // the whole element, "<v>...</v>"
  uint32_t expected;
};

// Each case is parsed on its own and read from the tree's root node. The table shows how the
// number is built: digits are taken from the start of the text, and the first non-digit ends the
// number. So "12.50" gives 12, while "-5" and " 5" give 0 because their first character already
// stops the reading.
TEST(AnswerNumber, ReadsUnsignedDecimalUpToTheFirstNonDigit) {
  const NumberCase cases[] = {
      {"<v>12</v>", 12},
      {"<v>0</v>", 0},
      {"<v></v>", 0},            // empty: 0
      {"<v>12ab</v>", 12},       // stops at the first non-digit
      {"<v>007</v>", 7},         // leading zeros are digits
      {"<v>-5</v>", 0},          // no sign: a minus is a non-digit
      {"<v> 5</v>", 0},          // nor a leading blank
      {"<v>4294967295</v>", UINT32_MAX},
      {"<v>00000000004294967295</v>", UINT32_MAX},  // the value counts, not the digits
      {"<v>12.50</v>", 12},
  };
  // Streaming the element into the expectation names the failing case in the report, since all
  // cases share one loop.
  for (const NumberCase& c : cases) {
    const auto tree = Tree(c.element);
    EXPECT_EQ(AnswerNumber(tree.get()), c.expected) << c.element;
  }
  // A missing node reads as 0 and does not throw.
  EXPECT_EQ(AnswerNumber(nullptr), 0u);
}

// A value that does not fit raises AnswerNumberOverflow instead of wrapping around. 4294967296 is
// UINT32_MAX + 1. The third element shows that letters after the digits do not save an oversized
// digit run.
TEST(AnswerNumber, RefusesAValueThatDoesNotFitItsField) {
  for (const char* element : {"<v>4294967296</v>", "<v>99999999999999999999999</v>", "<v>4294967296abc</v>"}) {
    const auto tree = Tree(element);
    EXPECT_THROW(AnswerNumber(tree.get()), AnswerNumberOverflow) << element;
  }
  // Signed outputs have a lower limit.
  const auto big = Tree("<v>2147483648</v>");
  // The second argument lowers the limit. 2147483648 is INT32_MAX + 1, so it throws, while
  // 2147483647 still passes and comes back as an unsigned value.
  EXPECT_THROW(AnswerNumber(big.get(), INT32_MAX), AnswerNumberOverflow);
  const auto fits = Tree("<v>2147483647</v>");
  EXPECT_EQ(AnswerNumber(fits.get(), INT32_MAX), 2147483647u);
}

// Only the exact, case-sensitive text "true" gives 1. Case variants, "1", a trailing blank, extra
// letters and a null node all give 0.
TEST(AnswerFlag, IsOneExactlyForTrue) {
  const std::pair<const char*, uint8_t> cases[] = {
      {"<v>true</v>", 1}, {"<v>TRUE</v>", 0}, {"<v>True</v>", 0},  {"<v>1</v>", 0},
      {"<v>false</v>", 0}, {"<v></v>", 0},    {"<v>true </v>", 0}, {"<v>truex</v>", 0},
  };
  for (const auto& [element, expected] : cases) {
    const auto tree = Tree(element);
    EXPECT_EQ(AnswerFlag(tree.get()), expected) << element;
  }
  EXPECT_EQ(AnswerFlag(nullptr), 0);
}

TEST(AnswerLookup, FirstBelowLeavesOutTheNodeItselfAndItsSiblings) {
  // The root <id> has two children: <a>, which holds <id>2</id>, and <id>3</id>, which holds only
  // text.
  const auto tree = Tree("<id><a><id>2</id></a><id>3</id></id>");
  // a is the root's first child, and its nextSibling is the <id>3</id> element.
  const AnswerNode& a = *tree->firstChild;
  // The search below the root finds "2" before "3", so the nested id inside <a> comes first in
  // document order.
  EXPECT_EQ(AnswerText(FirstBelow(*tree, u"id")), u"2");
  EXPECT_EQ(FirstInAnswer(*tree, u"id"), tree.get());  // the root itself is part of the answer
  EXPECT_EQ(FirstBelow(*a.firstChild, u"id"), nullptr);  // a leaf has nothing below it
  EXPECT_EQ(AnswerText(FirstBelow(a, u"id")), u"2");    // the sibling "3" is not below "a"
  // The <id>3</id> element has only text below it, so nothing is found, and AnswerText of that
  // result gives an empty text.
  EXPECT_EQ(AnswerText(FirstBelow(*a.nextSibling, u"id")), u"");
}

// The count comes from the first total_results in document order, even when it is nested: 4 inside
// <a> comes before 9. An answer without one gives 0, and 2147483648 throws because the count must
// fit a signed 32-bit value.
TEST(AnswerCount, TakesTheFirstTotalResultsAnywhere) {
  const auto tree = Tree(Wrap("x_response", "<a><total_results>4</total_results></a><total_results>9</total_results>"));
  EXPECT_EQ(AnswerCount(*tree), 4);
  const auto none = Tree(Wrap("x_response", "<a/>"));
  EXPECT_EQ(AnswerCount(*none), 0);
  const auto negative = Tree(Wrap("x_response", "<total_results>2147483648</total_results>"));
  EXPECT_THROW(AnswerCount(*negative), AnswerNumberOverflow);
}

// ---- the frame of every reader ---------------------------------------------------------------

// What a reader did to its outputs: whether they are still the caller's, and whether it handed
// out a record or list.
struct Outcome {
  // True when the outputs still hold exactly the objects or values the caller placed in them
  // before the call.
  bool untouched = false;
  // True when the reader left a new, non-null object in place of the caller's.
  bool created = false;
};

// The shape of readers that fill a single owned output, which they may replace or reset.
template <typename T>
using RecordReaderFn = ResultCode (*)(const AnswerNode*, std::unique_ptr<T>&);

// The output starts as a fresh T, and its address serves as the sentinel. The same address
// afterwards means untouched, and a different non-null address means created. A null output counts
// as neither, which is what a reader that clears its output yields.
template <typename T>
std::function<Outcome(const AnswerNode*, ResultCode&)> OfRecord(RecordReaderFn<T> read) {
  return [read](const AnswerNode* root, ResultCode& code) {
    auto out = std::make_unique<T>();
    const T* sentinel = out.get();
    code = read(root, out);
    return Outcome{out.get() == sentinel, out && out.get() != sentinel};
  };
}

// The caller's state here is both a fresh list and the total 77. Untouched requires the same list
// and an unchanged total, so a reader that only rewrote the total would be caught.
template <typename T>
std::function<Outcome(const AnswerNode*, ResultCode&)> OfCounted(ResultCode (*read)(const AnswerNode*,
                                                                                      CountedList<T>&)) {
  return [read](const AnswerNode* root, ResultCode& code) {
    CountedList<T> out;
    out.total = 77;
    out.list = std::make_unique<std::list<T>>();
    const std::list<T>* sentinel = out.list.get();
    code = read(root, out);
    return Outcome{out.list.get() == sentinel && out.total == 77, out.list && out.list.get() != sentinel};
  };
}

// The search answer has a third output. Untouched also requires that the categories are still
// unset.
std::function<Outcome(const AnswerNode*, ResultCode&)> OfSearch() {
  return [](const AnswerNode* root, ResultCode& code) {
    ItemSearchAnswer out;
    out.total = 77;
    out.items = std::make_unique<std::list<CTOPItemReference>>();
    const auto* sentinel = out.items.get();
    code = ReadItemsSearchAnswer(root, out);
    return Outcome{out.items.get() == sentinel && out.total == 77 && !out.categories,
                   out.items && out.items.get() != sentinel};
  };
}

// The count output has no object to create, so created is always false, and 77 marks the caller's
// value.
std::function<Outcome(const AnswerNode*, ResultCode&)> OfRemainShowcase() {
  return [](const AnswerNode* root, ResultCode& code) {
    int32_t count = 77;
    code = ReadRemainShowcaseAnswer(root, count);
    return Outcome{count == 77, false};
  };
}

// Both fields start at 77, so a reader that writes either one breaks untouched.
std::function<Outcome(const AnswerNode*, ResultCode&)> OfServerTime() {
  return [](const AnswerNode* root, ResultCode& code) {
    ServerTime out{77, 77};
    code = ReadServerTimeAnswer(root, out);
    return Outcome{out.seconds == 77 && out.offset == 77, false};
  };
}

// Plain readers have no outputs, so only the returned code can tell their cases apart.
std::function<Outcome(const AnswerNode*, ResultCode&)> OfPlain(const char16_t* answerName) {
  return [answerName](const AnswerNode* root, ResultCode& code) {
    code = ReadPlainAnswer(root, answerName);
    return Outcome{true, false};
  };
}

// One reader under test, keyed by the root element name its answers must have.
struct ReaderRow {
  const char* root;
  std::function<Outcome(const AnswerNode*, ResultCode&)> run;
  // What an answer of the right root without any element gives.
  ResultCode emptyCode;
  // Whether that empty answer still hands out a record or list. The list readers marked true give
  // an empty list, while kServiceError rows refuse.
  bool emptyCreates;
};

// The table is a function-local static, so the std::function adapters are built once and shared by
// both frame tests. Its length is returned through count.
const ReaderRow* Rows(size_t& count) {
  static const ReaderRow rows[] = {
      {"item_get_response", OfRecord<CTOPItem>(&ReadItemGetAnswer), rc::kServiceError, false},
      {"items_get_response", OfCounted<CTOPItemReference>(&ReadItemsGetAnswer), rc::kOk, false},
      {"items_search_response", OfSearch(), rc::kOk, false},
      {"items_list_get_response", OfRecord<std::list<CTOPItem>>(&ReadItemsListAnswer), rc::kOk, true},
      {"items_download_response", OfCounted<CTOPItemReference>(&ReadItemsDownloadAnswer), rc::kOk, false},
      {"items_onsale_get_response", OfCounted<CTOPItem>(&ReadItemsOnsaleAnswer), rc::kOk, false},
      {"items_inventory_get_response", OfCounted<CTOPItem>(&ReadItemsInventoryAnswer), rc::kOk, false},
      {"itemcats_get_response", OfRecord<std::list<CTOPItemCat>>(&ReadItemCatsAnswer), rc::kOk, false},
      {"itemprops_get_response", OfRecord<std::list<CTOPItemProp>>(&ReadItemPropsAnswer), rc::kOk, false},
      {"itempropvalues_get_response", OfRecord<std::list<CTOPItemPropValue>>(&ReadItemPropValuesAnswer), rc::kOk,
       false},
      {"product_get_response", OfRecord<ProductItem>(&ReadProductAnswer), rc::kServiceError, false},
      {"shopcats_list_get_response", OfRecord<std::list<CTOPItemCat>>(&ReadShopCatsAnswer), rc::kOk, true},
      {"sellercats_list_get_response", OfRecord<std::list<TOPSellerCat>>(&ReadSellerCatsAnswer), rc::kOk, true},
      {"shop_get_response", OfRecord<TaobaoShop>(&ReadShopAnswer), rc::kServiceError, false},
      {"user_get_response", OfRecord<TOPUserSelf>(&ReadUserSelfAnswer), rc::kOk, false},
      {"users_get_response", OfRecord<std::list<TOPUserInfo>>(&ReadUsersAnswer), rc::kOk, true},
      {"shop_remainshowcase_get_response", OfRemainShowcase(), rc::kServiceError, false},
      {"time_get_response", OfServerTime(), rc::kOk, false},
      {"areas_get_response", OfRecord<std::list<TOPArea>>(&ReadAreasAnswer), rc::kOk, true},
      {"shipping_addresses_get_response", OfRecord<std::list<TOPShippingAddress>>(&ReadShippingAddressesAnswer),
       rc::kOk, true},
      {"logistics_orders_get_response", OfCounted<Shipping>(&ReadLogisticsOrdersAnswer), rc::kOk, true},
      {"trade_fullinfo_get_response", OfRecord<TOPTrades>(&ReadTradeFullInfoAnswer), rc::kServiceError, false},
      {"trades_bought_get_response", OfCounted<TOPTrades>(&ReadTradesBoughtAnswer), rc::kOk, true},
      {"trades_sold_get_response", OfCounted<TOPTrades>(&ReadTradesSoldAnswer), rc::kOk, true},
      {"postage_get_response", OfRecord<TOPPostage>(&ReadPostageAnswer), rc::kServiceError, false},
      {"postages_get_response", OfRecord<std::list<TOPPostage>>(&ReadPostagesAnswer), rc::kOk, true},
      {"picture_get_response", OfCounted<TaobaoPicture>(&ReadPicturesAnswer), rc::kOk, true},
      {"picture_category_get_response",
       OfRecord<std::list<TaobaoPictureCategory>>(&ReadPictureCategoriesAnswer), rc::kOk, true},
      {"item_update_delisting_response", OfPlain(u"item_update_delisting_response"), rc::kOk, false},
      {"item_update_listing_response", OfPlain(u"item_update_listing_response"), rc::kOk, false},
      {"item_recommend_add_response", OfPlain(u"item_recommend_add_response"), rc::kOk, false},
      {"item_recommend_delete_response", OfPlain(u"item_recommend_delete_response"), rc::kOk, false},
  };
  // std::size on the built-in array keeps count in step with the rows.
  count = std::size(rows);
  return rows;
}

// Upper-cases ASCII letters only; used to build the right root name in the wrong case.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

TEST(AnswerFrame, AnotherRootIsRefusedAndTheOutputsStayAsTheCallerSetThem) {
  size_t count = 0;
  const ReaderRow* rows = Rows(count);
  for (size_t i = 0; i < count; ++i) {
    const ReaderRow& row = rows[i];
    // Another operation's full answer, and the right name in other letter case.
    const std::string otherRoot = i + 1 < count ? rows[i + 1].root : rows[0].root;
    const std::string other = Wrap(otherRoot,
                                   "<total_results>3</total_results><items><item><num_iid>1</num_iid></item></items>"
                                   "<shop><remain_count>2</remain_count></shop><time>2012-02-25 12:30:30</time>");
    // The upper-cased case shows that root names are matched case-sensitively.
    for (const std::string& xml : {other, Wrap(Upper(row.root), "")}) {
      const auto tree = Tree(xml);
      ResultCode code = 0;
      const Outcome outcome = row.run(tree.get(), code);
      EXPECT_EQ(code, rc::kBadAnswer) << row.root << " given " << xml;
      EXPECT_TRUE(outcome.untouched) << row.root << " given " << xml;
    }
    ResultCode code = 0;
    // A null root is refused like a wrong one and must leave the outputs alone too.
    EXPECT_TRUE(row.run(nullptr, code).untouched) << row.root;
    EXPECT_EQ(code, rc::kBadAnswer) << row.root;
  }
}

// Each reader gets its own root with an empty body. The code and the creation must match the row's
// expectations.
TEST(AnswerFrame, AnAnswerWithoutElementsGivesEachOperationsOwnOutcome) {
  size_t count = 0;
  const ReaderRow* rows = Rows(count);
  for (size_t i = 0; i < count; ++i) {
    const ReaderRow& row = rows[i];
    const auto tree = Tree(Wrap(row.root, ""));
    ResultCode code = 0;
    const Outcome outcome = row.run(tree.get(), code);
    EXPECT_EQ(code, row.emptyCode) << row.root;
    EXPECT_EQ(outcome.created, row.emptyCreates) << row.root;
    // A refusal writes nothing; an accepted answer replaces what the caller held.
    if (code != rc::kOk) {
      EXPECT_TRUE(outcome.untouched) << row.root;
    }
  }
}

}  // namespace
}  // namespace pelmora
