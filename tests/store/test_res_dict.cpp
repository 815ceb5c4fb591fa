// The goods dictionary: cutting the text into entries (also texts that break the form), lookups
// ignoring letter case, loading from a file in the system code page, and CResMgr's copy.
#include <string>
#include <vector>

#include "test_res_support.h"
#include "velqor/store/res_manager.h"

namespace {

using res_test::Gbk;
using res_test::TempFolderTest;
using res_test::Wide;
using res_test::WriteBytes;

std::vector<tstring> EntryNames(const tag_Dict& dict) {
  std::vector<tstring> names;
  for (const tag_DictEntry& entry : dict.entries) names.emplace_back(entry.name);
  return names;
}

TEST(GoodsDictTest, EntriesAndPairsKeepFileOrderAndTextBetweenEntriesIsIgnored) {
  // The header line before the first '#' and the line break between the two entries belong to no
  // entry. Pairs keep the order they have in the file.
  const auto dict = ParseDict(
      u"header text\r\n"
      u"#AuctionType%出价方式;fixed%一口价;auction%拍卖;#\r\n"
      u"#PutStore%宝贝状态;onsale%出售中;#");
  ASSERT_EQ(dict->entries.size(), 2u);
  const tag_DictEntry& first = dict->entries[0];
  EXPECT_EQ(first.name, u"AuctionType");
  EXPECT_EQ(first.title, u"出价方式");
  ASSERT_EQ(first.pairs.size(), 2u);
  EXPECT_EQ(first.pairs[0].key, u"fixed");
  EXPECT_EQ(first.pairs[0].value, u"一口价");
  EXPECT_EQ(first.pairs[1].key, u"auction");
  EXPECT_EQ(first.pairs[1].value, u"拍卖");
  EXPECT_EQ(dict->entries[1].name, u"PutStore");
  ASSERT_EQ(dict->entries[1].pairs.size(), 1u);
  EXPECT_EQ(dict->entries[1].pairs[0].value, u"出售中");
}

TEST(GoodsDictTest, LineBreaksInsideAnEntryBelongToTheirField) {
  // No trimming is done. The line break after the title's ';' starts the next key, and the one
  // before the closing ';' stays at the end of the value.
  const auto dict = ParseDict(u"#A%t;\r\nk%v\r\n;#");
  ASSERT_EQ(dict->entries.size(), 1u);
  ASSERT_EQ(dict->entries[0].pairs.size(), 1u);
  EXPECT_EQ(dict->entries[0].pairs[0].key, u"\r\nk");
  EXPECT_EQ(dict->entries[0].pairs[0].value, u"v\r\n");
}

// A text that breaks the form ends the dictionary there; complete entries before it stay, and
// nothing is read beyond the text (the sanitizer build checks that).
TEST(GoodsDictTest, ABrokenEntryEndsTheDictionaryKeepingTheEntriesBeforeIt) {
  struct Case {
    const char16_t* text;
    std::vector<tstring> names;
  };
  // Each case lists the entry names that must survive. In the second-to-last case, B has no pair,
  // so parsing stops there and C is dropped even though it is complete. In the last case, the text
  // "between" two entries is skipped like a header.
  const Case cases[] = {
      {u"", {}},
      {u"no entry at all", {}},
      {u"#A", {}},
      {u"#A%title", {}},
      {u"#A%t;", {}},
      {u"#A%t;#", {}},  // an entry without a pair
      {u"#A%t;k", {}},
      {u"#A%t;k%v", {}},
      {u"#A%t;k%v;", {}},  // not closed
      {u"#A%t;k%v;x", {}},
      {u"#A%t;k%v;#\r\n#B%t;k", {u"A"}},
      {u"#A%t;k%v;#\r\n#B%t;#\r\n#C%t;k%v;#", {u"A"}},
      {u"#A%t;k%v;#between#B%t;k%v;#", {u"A", u"B"}},
  };
  for (const Case& c : cases) {
    const auto dict = ParseDict(c.text);
    // ParseDict still returns a dictionary object, possibly empty, for every case here. The text
    // is printed on failure to tell the cases apart.
    ASSERT_NE(dict, nullptr) << platform::Utf16ToUtf8(c.text);
    EXPECT_EQ(EntryNames(*dict), c.names) << platform::Utf16ToUtf8(c.text);
  }
}

TEST(GoodsDictTest, LookupsIgnoreLetterCase) {
  const auto dict = ParseDict(u"#TB_StuffStatus%新旧;new%全新;Second%二手;#");
  // FindDictEntry takes the name first and the dictionary second, while FindDictValue takes the
  // dictionary first. Both compare entry names and keys without regard to letter case.
  EXPECT_EQ(FindDictEntry(u"tb_stuffstatus", dict.get()), &dict->entries[0]);
  const tag_DictPair* pair = FindDictValue(dict.get(), u"TB_STUFFSTATUS", u"second");
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->value, u"二手");

  // Each miss gives null: an unknown or empty name, a null dictionary, a key the entry lacks, or
  // an entry that does not exist.
  EXPECT_EQ(FindDictEntry(u"Missing", dict.get()), nullptr);
  EXPECT_EQ(FindDictEntry(u"", dict.get()), nullptr);
  EXPECT_EQ(FindDictEntry(u"TB_StuffStatus", nullptr), nullptr);
  EXPECT_EQ(FindDictValue(dict.get(), u"TB_StuffStatus", u"unused"), nullptr);
  EXPECT_EQ(FindDictValue(dict.get(), u"Missing", u"new"), nullptr);
  EXPECT_EQ(FindDictValue(nullptr, u"TB_StuffStatus", u"new"), nullptr);
}

class GoodsDictFileTest : public TempFolderTest {};

TEST_F(GoodsDictFileTest, LoadsTheFileInTheSystemCodePage) {
  // Gbk stores the text in code page 936, the form the program's files hold. Reading the value
  // back proves that LoadDict converts from that code page into UTF-16.
  WriteBytes(Path("goods.dic"), Gbk(u"#ShippingOption%运费;seller%卖家承担运费;#\r\n"));
  const auto dict = LoadDict(WidePath("goods.dic"));
  ASSERT_NE(dict, nullptr);
  const tag_DictPair* pair = FindDictValue(dict.get(), u"ShippingOption", u"seller");
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->value, u"卖家承担运费");
  // A file that does not exist gives null rather than an empty dictionary.
  EXPECT_EQ(LoadDict(WidePath("missing.dic")), nullptr);
}

TEST_F(GoodsDictFileTest, TheManagerLoadsGoodsDicOfTheResFolderOnceAndKeepsIt) {
  CResMgr manager;
  // All three folders, the res folder among them, point at the test's own folder. So goods.dic
  // written there is the file the manager reads.
  manager.UseFolders(ResMgrFolders{Wide(dir_), Wide(dir_), Wide(dir_)});
  EXPECT_EQ(manager.GetGoodsDict(), nullptr);  // no file yet: tried again at the next use

  WriteBytes(Path("goods.dic"), Gbk(u"#PutStore%状态;onsale%出售中;#"));
  const tag_Dict* dict = manager.GetGoodsDict();
  ASSERT_NE(dict, nullptr);
  // The file is rewritten after the first successful load. The same pointer must still come back
  // and still hold PutStore, so the cached dictionary is neither reloaded nor replaced.
  WriteBytes(Path("goods.dic"), Gbk(u"#Other%x;k%v;#"));
  EXPECT_EQ(manager.GetGoodsDict(), dict);
  EXPECT_NE(FindDictEntry(u"PutStore", dict), nullptr);
}

// The shipped dictionary holds every list the program reads, and the batch form's condition
// list maps onto the marketplace's codes through equal texts.
TEST(ShippedGoodsDictTest, HoldsTheListsTheProgramReads) {
  // This reads goods.dic from the source tree's res folder. The test therefore fails as soon as
  // the shipped file loses a list the program reads.
  const auto dict = LoadDict(res_test::Wide(res_test::ShippedRes("goods.dic")));
  ASSERT_NE(dict, nullptr);
  for (const char16_t* name : {u"TB_StuffStatus", u"GoodsStatus", u"AuctionType", u"ShippingOption", u"Duration",
                               u"PutStore"})
    EXPECT_NE(FindDictEntry(name, dict.get()), nullptr) << platform::Utf16ToUtf8(name);

  struct Expected {
    const char16_t* entry;
    std::vector<tstring> keys;
  };
  // These are the keys each list must offer; each one needs a display text that is not empty.
  const Expected expected[] = {
      {u"TB_StuffStatus", {u"new", u"second", u"unused"}},
      {u"AuctionType", {u"fixed", u"auction"}},
      {u"ShippingOption", {u"seller", u"buyer"}},
      {u"PutStore", {u"onsale", u"instock"}},
      {u"Duration", {u"7", u"14"}},
  };
  for (const Expected& e : expected) {
    for (const tstring& key : e.keys) {
      const tag_DictPair* pair = FindDictValue(dict.get(), e.entry, key);
      ASSERT_NE(pair, nullptr) << platform::Utf16ToUtf8(e.entry) << " " << platform::Utf16ToUtf8(key);
      EXPECT_FALSE(pair->value.empty());
    }
  }

  const tag_DictEntry* codes = FindDictEntry(u"TB_StuffStatus", dict.get());
  // Every display text in GoodsStatus must also be a value of some pair in TB_StuffStatus. A text
  // found only in GoodsStatus would have no code to map to.
  for (const tag_DictPair& status : FindDictEntry(u"GoodsStatus", dict.get())->pairs) {
    bool mapped = false;
    for (const tag_DictPair& code : codes->pairs) mapped = mapped || code.value == status.value;
    EXPECT_TRUE(mapped) << platform::Utf16ToUtf8(status.value);
  }
}

}  // namespace
