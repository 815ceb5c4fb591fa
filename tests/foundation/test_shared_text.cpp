// The shared text of the goods records: it reads and compares like the standard wide string, a
// short text is kept once while anyone holds it and let go with its last holder, copies share
// their text across threads, and a long text is its holders' own.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/format.h"
#include "velqor/foundation/shared_text.h"

namespace {

// A text no other test of this program uses, so that the pool's count tells about it alone.
tstring SharedTextTestUnique(const char16_t* what, int n = 0) { return platform::Format(u"%s-%d-shared-text-test", what, n); }

TEST(SharedText, ReadsAndComparesAsTheStandardString) {
  const CSharedText empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.c_str()[0], u'\0');
  EXPECT_EQ(empty, u"");

  const CSharedText text(u"2012-02-05 06:07:08");
  EXPECT_EQ(text.size(), 19u);
  EXPECT_EQ(text.c_str()[19], u'\0');
  EXPECT_EQ(text, u"2012-02-05 06:07:08");
  EXPECT_EQ(text, tstring(u"2012-02-05 06:07:08"));
  EXPECT_EQ(tstring_view(text), u"2012-02-05 06:07:08");
  EXPECT_EQ(text.substr(0, 4), u"2012");
  EXPECT_EQ(text.find(u' '), 10u);
  EXPECT_TRUE(text.starts_with(u"2012") && text.ends_with(u'8'));
  EXPECT_EQ(text + u"!", u"2012-02-05 06:07:08!");
  EXPECT_EQ(u"@" + text, u"@2012-02-05 06:07:08");
  EXPECT_LT(CSharedText(u"a"), CSharedText(u"b"));
  EXPECT_EQ(platform::Format(u"[%s]", text), u"[2012-02-05 06:07:08]");

  tstring copy = text;
  EXPECT_EQ(copy, u"2012-02-05 06:07:08");
  CSharedText changed = text;
  changed += u" 后";
  EXPECT_EQ(changed, u"2012-02-05 06:07:08 后");
  EXPECT_EQ(text, u"2012-02-05 06:07:08") << "a text is never changed in place";
  changed.clear();
  EXPECT_TRUE(changed.empty());
}

TEST(SharedText, AShortTextIsKeptOnceWhileHeld) {
  const size_t before = CSharedText::PooledCount();
  {
    std::vector<CSharedText> holders;
    for (int i = 0; i < 100; ++i) holders.emplace_back(tstring_view(u"浙江"));
    for (int i = 0; i < 100; ++i) holders.emplace_back(SharedTextTestUnique(u"p"));
    EXPECT_EQ(holders[0].data(), holders[99].data()) << "equal short texts share one copy";
    EXPECT_EQ(holders[100].data(), holders[199].data());
    EXPECT_LE(CSharedText::PooledCount(), before + 2);
  }
  EXPECT_EQ(CSharedText::PooledCount(), before) << "the last holder let go of both";

  const tstring longText(CSharedText::kPooledLongest + 1, u'x');
  const CSharedText a(longText);
  const CSharedText b(longText);
  EXPECT_NE(a.data(), b.data()) << "a long text is its holder's own";
  const CSharedText c = a;
  EXPECT_EQ(c.data(), a.data()) << "a copy shares it";
  EXPECT_EQ(CSharedText::PooledCount(), before);
}

TEST(SharedText, AnOwnTextStaysOutOfThePool) {
  const size_t before = CSharedText::PooledCount();
  const CSharedText pooled(tstring_view(u"3845100007"));
  const CSharedText own = CSharedText::Own(u"3845100007");
  EXPECT_EQ(own, pooled);
  EXPECT_NE(own.data(), pooled.data()) << "an own text shares no pooled copy";
  EXPECT_EQ(CSharedText::PooledCount(), before + 1);
  const CSharedText again(own.view());
  EXPECT_EQ(again.data(), pooled.data()) << "the same text made the usual way is found in the pool";
  EXPECT_TRUE(CSharedText::Own(u"").empty());
}

TEST(SharedText, ThePoolFindsEveryHeldTextAfterOthersAreLetGo) {
  // Enough texts for the pool's tables to grow several times; letting go of two in three, in an
  // order that is neither the making order nor its reverse, must leave every held text findable:
  // made again it is the held copy, and the pool names only the held ones.
  const size_t before = CSharedText::PooledCount();
  constexpr int kTexts = 6000;
  std::vector<CSharedText> held;
  for (int i = 0; i < kTexts; ++i) held.emplace_back(SharedTextTestUnique(u"f", i));
  EXPECT_EQ(CSharedText::PooledCount(), before + kTexts);
  for (int i = 0; i < kTexts; ++i) {
    const int which = (i * 7919) % kTexts;
    if (which % 3 != 0) held[size_t(which)].clear();
  }
  int kept = 0;
  for (int i = 0; i < kTexts; ++i) {
    if (held[size_t(i)].empty()) continue;
    ++kept;
    const CSharedText again(SharedTextTestUnique(u"f", i));
    ASSERT_EQ(again.data(), held[size_t(i)].data()) << "text " << i << " was not found";
  }
  EXPECT_EQ(CSharedText::PooledCount(), before + size_t(kept));
  const CSharedText dropped(SharedTextTestUnique(u"f", 1));
  EXPECT_EQ(CSharedText::PooledCount(), before + size_t(kept) + 1) << "a text let go is made anew";
  held.clear();
  EXPECT_EQ(CSharedText::PooledCount(), before + 1);
}

TEST(SharedText, ThreadsThatMakeAndDropTheSameTextsLeaveThePoolAsItWas) {
  // Many threads making, copying and letting go of the same few texts at once: a text whose last
  // holder is letting go is never handed out again, and the pool names no text nobody holds.
  const size_t before = CSharedText::PooledCount();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([] {
      for (int round = 0; round < 2000; ++round) {
        CSharedText made(SharedTextTestUnique(u"t", round % 5));
        CSharedText copied = made;
        ASSERT_EQ(copied, SharedTextTestUnique(u"t", round % 5));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(CSharedText::PooledCount(), before);
}

TEST(SharedText, AThreadKeepingItsFoundTextsSharesThePoolsCopiesAndLetsGoOfThemAll) {
  // A reader keeps the texts it found with holders counted ahead: what it makes is the pool's one
  // copy, many more copies than it counted ahead and more texts than it keeps change nothing, and
  // once it lets go (or ends) the pool is as it was, while the texts it handed out stay readable.
  const size_t before = CSharedText::PooledCount();
  const CSharedText outside(SharedTextTestUnique(u"kept"));
  std::vector<CSharedText> handedOut;
  std::thread reader([&] {
    CSharedText::KeepFoundTexts();
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 300; ++i) handedOut.emplace_back(SharedTextTestUnique(u"kept"));
      for (int i = 0; i < 1000; ++i) CSharedText dropped(SharedTextTestUnique(u"many", i));
    }
    handedOut.emplace_back(SharedTextTestUnique(u"many", 7));
  });
  reader.join();
  ASSERT_EQ(handedOut.size(), 901u);
  for (const CSharedText& text : handedOut) EXPECT_EQ(text.data() == outside.data(), text == outside);
  EXPECT_EQ(handedOut.back(), SharedTextTestUnique(u"many", 7));
  EXPECT_EQ(CSharedText::PooledCount(), before + 2) << "the ended reader holds none of the texts it dropped";
  handedOut.clear();
  EXPECT_EQ(CSharedText::PooledCount(), before + 1);

  CSharedText::KeepFoundTexts();
  {
    const CSharedText a(SharedTextTestUnique(u"here"));
    const CSharedText b(SharedTextTestUnique(u"here"));
    EXPECT_EQ(a.data(), b.data());
  }
  EXPECT_EQ(CSharedText::PooledCount(), before + 2) << "kept by this thread's table";
  CSharedText::LetGoOfFoundTexts();
  EXPECT_EQ(CSharedText::PooledCount(), before + 1);
  const CSharedText again(SharedTextTestUnique(u"kept"));
  EXPECT_EQ(again.data(), outside.data()) << "made without the table, the same copy";
}

TEST(SharedText, AThreadKeepingItsFoundTextsKeepsOnlyTheTextsItMetAgain) {
  // A text met once (one goods file's own price) would only push a text met in every file out of
  // the table, and stay in the pool after its last holder let go.
  const size_t before = CSharedText::PooledCount();
  CSharedText::KeepFoundTexts();
  { const CSharedText once(SharedTextTestUnique(u"once")); }
  EXPECT_EQ(CSharedText::PooledCount(), before) << "a text met once is not kept";
  {
    const CSharedText first(SharedTextTestUnique(u"twice"));
    const CSharedText second(SharedTextTestUnique(u"twice"));
    EXPECT_EQ(first.data(), second.data());
  }
  EXPECT_EQ(CSharedText::PooledCount(), before + 1) << "a text met again is kept";
  CSharedText::LetGoOfFoundTexts();
  EXPECT_EQ(CSharedText::PooledCount(), before);
}

}  // namespace
