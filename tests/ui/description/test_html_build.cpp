// The description builder page: what it hands its owner, its tabs, the source editor's menu and
// typing limit (what it cuts is told), saving through the manager into the goods' description file,
// a description too long to show (told in its place, and kept as it is), and moving hot-linked
// pictures into the picture space against the simulator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "platform/atomic_file.h"
#include "tests/ui/description/description_sim_fixture.h"
#include "tests/ui/description/description_test_app.h"
#include "velqor/link/desc_images_map.h"
#include "velqor/link/html_build.h"
#include "velqor/store/goods_file.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/description/html_build_dlg.h"
#include "velqor/ui/description/html_build_rules.h"
#include "velqor/ui/description/html_edit.h"
#include "velqor/ui/description/source_edit.h"
#include "velqor/ui/widgets/limited_text_rule.h"

namespace {

using description_test::DescriptionTestApp;
using description_test::EditorHtml;
using description_test::WaitFor;
using description_test::WaitPatiently;
using linktest::T;
using linktest::U8;
namespace ids = description_ids;

// The owner of a page, as the batch dialog is: it keeps what it was handed.
class RecordingOwner final : public IHtmlBuild {
 public:
  void SaveDescriptionHtml(uintptr_t reserved, int64_t id, tstring_view html, bool save) override {
    saves.push_back({reserved, id, tstring(html), save});
  }
  struct Save {
    uintptr_t reserved;
    int64_t id;
    tstring html;
    bool save;
  };
  std::vector<Save> saves;
};

TEST(HtmlBuildRulesTest, TheOwnerGetsTheInsideOfTheBodyOrInBatchModeTheWholeText) {
  const struct {
    const char16_t* html;
    const char16_t* single;  // what the single-goods page hands over
  } cases[] = {
      {u"<html><body bgcolor=\"#fff\" class=x>abc</body></html>", u"abc"},
      {u"<HTML><BODY>上</BODY></HTML>", u"上"},
      {u"<body>a</body>b</BODY>c", u"a</body>b"},  // up to the last closing tag
      {u"<p>无正文标签</p>", u"<p>无正文标签</p>"},
      {u"<body>没有结束", u"<body>没有结束"},
      {u"<body", u"<body"},                          // no ">" after the tag
      {u"x</body><body>y", u"x</body><body>y"},      // the closing tag comes before the opening one
      {u"<body</body>", u"<body</body>"},            // the tag's ">" lies after the last closing tag
      {u"<body></body>", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(ExtractBodyText(c.html, false)), U8(c.single)) << U8(c.html);
    EXPECT_EQ(U8(ExtractBodyText(c.html, true)), U8(c.html)) << U8(c.html);
  }
}

TEST(HtmlBuildRulesTest, ADescriptionLongerThanThePageShowsIsToldWithItsLength) {
  EXPECT_EQ(U8(DescriptionTooLongText(0, 10)), "");
  EXPECT_EQ(U8(DescriptionTooLongText(10, 10)), "");
  EXPECT_EQ(U8(DescriptionTooLongText(11, 10)),
            "这件宝贝的描述有11个字符，超过了这里能显示和编辑的10个字符，所以没有在这里显示，也不能在这里修改和保存。"
            "描述保持原样，没有改动。");
  EXPECT_EQ(U8(DescriptionTooLongText(7356264, CHtmlBuildDlg::kLongestShownDescription)),
            "这件宝贝的描述有7356264个字符，超过了这里能显示和编辑的262144个字符，所以没有在这里显示，也不能在这里修改和保存。"
            "描述保持原样，没有改动。");
  // A file left unread for its size is told by that size.
  EXPECT_EQ(U8(DescriptionFileTooLongText(1572864, 10)),
            "这件宝贝的描述有1.5 MB，超过了这里能显示和编辑的10个字符，所以没有在这里显示，也不能在这里修改和保存。"
            "描述保持原样，没有改动。");
}

TEST(HtmlBuildRulesTest, TheWebEditorGetsTheWholeGoodsId) {
  EXPECT_EQ(U8(WebEditorAddress(4190, 9876543210123, 4242)),
            "http://127.0.0.1:4190/web/startedit.html?num_iid=9876543210123&winid=4242");
  EXPECT_EQ(U8(WebEditorAddress(7580, 0, 1)), "http://127.0.0.1:7580/web/startedit.html?num_iid=0&winid=1");
}

TEST(HtmlBuildRulesTest, TheSourceMenuOffersWhatTheEditorCanDo) {
  const struct {
    SourceEditorState editor;
    SourceMenuState menu;
  } cases[] = {
      {{false, false, 0, 0, false}, {false, false, false, false, false, false}},
      {{false, true, 0, 10, true}, {true, false, false, true, false, true}},
      {{false, false, 4, 10, false}, {false, true, true, false, true, true}},
      {{false, false, 10, 10, false}, {false, true, true, false, true, false}},
      {{true, true, 4, 10, true}, {false, false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    const SourceMenuState menu = SourceMenuStateOf(c.editor);
    EXPECT_EQ(menu.undo, c.menu.undo);
    EXPECT_EQ(menu.cut, c.menu.cut);
    EXPECT_EQ(menu.copy, c.menu.copy);
    EXPECT_EQ(menu.paste, c.menu.paste);
    EXPECT_EQ(menu.erase, c.menu.erase);
    EXPECT_EQ(menu.selectAll, c.menu.selectAll);
  }
}

TEST(SourceEditTest, TypingStopsAtTheLimitButALoadedDescriptionStaysWhole) {
  DescriptionTestApp();
  CSourceEdit source;
  const tstring loaded(CSourceEdit::kTypingLimit + 100, u'x');
  source.SetText(loaded);
  EXPECT_EQ(source.Text().size(), loaded.size());
  EXPECT_FALSE(source.IsModified());

  // Over the limit, nothing more can be typed or pasted; deleting still works.
  source.moveCursor(QTextCursor::End);
  QTest::keyClicks(&source, QStringLiteral("y"));
  QApplication::clipboard()->setText(QStringLiteral("zz"));
  source.paste();
  EXPECT_EQ(source.Text().size(), loaded.size());
  QTest::keyClick(&source, Qt::Key_Backspace);
  EXPECT_EQ(source.Text().size(), loaded.size() - 1);

  // Below it, a paste is cut to what still fits.
  source.SetText(tstring(CSourceEdit::kTypingLimit - 3, u'x'));
  source.moveCursor(QTextCursor::End);
  QApplication::clipboard()->setText(QStringLiteral("abcdef"));
  source.paste();
  EXPECT_EQ(source.TextLength(), CSourceEdit::kTypingLimit);
  EXPECT_EQ(source.Text().substr(source.Text().size() - 3), u"abc");
  EXPECT_TRUE(source.IsModified());
}

TEST(LimitedTextRule, AsMuchAsFitsGoesInWholeCharactersAndTheCutIsTold) {
  const struct {
    const char16_t* text;
    int room;
    const char16_t* kept;
    const char16_t* told;
  } cases[] = {
      {u"abc", 3, u"abc", u""},
      // Nothing added: nothing to tell, also past the limit.
      {u"", -2, u"", u""},
      {u"abcdef", 3, u"abc", u"这里最多只能有10个字符：要加入的6个字符只加入了前3个，到“abc”为止，其后的3个字符没有加入。"},
      {u"x", 0, u"", u"这里最多只能有10个字符，放不下更多了：要加入的1个字符都没有加入。"},
      {u"xy", -5, u"", u"这里最多只能有10个字符，放不下更多了：要加入的2个字符都没有加入。"},
      // A character of two code units is not split.
      {u"ab😀c", 3, u"ab", u"这里最多只能有10个字符：要加入的5个字符只加入了前2个，到“ab”为止，其后的3个字符没有加入。"},
      // The quote is the kept text's end, on one line; a pattern mark in it stays as typed.
      {u"第一段很长很长\r\n第二段%1百分号\t尾巴", 19, u"第一段很长很长\r\n第二段%1百分号\t尾",
       u"这里最多只能有10个字符：要加入的20个字符只加入了前19个，到“…第二段%1百分号 尾”为止，其后的1个字符没有加入。"},
  };
  for (const auto& c : cases) {
    const LimitedInsert fit = FitIntoRoom(QString::fromUtf16(c.text), c.room, 10);
    EXPECT_EQ(fit.kept, QString::fromUtf16(c.kept)) << U8(c.text);
    EXPECT_EQ(fit.told, QString::fromUtf16(c.told)) << U8(c.text);
  }
}

TEST(SourceEditTest, WhatTheBuilderCutsIsTold) {
  DescriptionTestApp();
  linktest::RecordingPrompt prompt;
  prompt.answer = kIdOk;
  RecordingOwner owner;
  CHtmlBuildDlg page(&owner);
  page.SetServices(HtmlBuildServices{nullptr, &prompt, nullptr});
  CSourceEdit& source = *page.SourceEditor();
  source.SetText(tstring(CSourceEdit::kTypingLimit - 2, u'x'));
  source.moveCursor(QTextCursor::End);
  QApplication::clipboard()->setText(QStringLiteral("尾巴多了"));
  source.paste();
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(U8(prompt.Boxes()[0].text),
            "这里最多只能有262144个字符：要加入的4个字符只加入了前2个，到“尾巴”为止，其后的2个字符没有加入。");
  EXPECT_EQ(U8(prompt.Boxes()[0].caption), "提示");
  QTest::keyClicks(&source, QStringLiteral("y"));
  ASSERT_EQ(prompt.Boxes().size(), 2u);
  EXPECT_EQ(U8(prompt.Boxes()[1].text), "这里最多只能有262144个字符，放不下更多了：要加入的1个字符都没有加入。");
  EXPECT_EQ(source.TextLength(), CSourceEdit::kTypingLimit);
}

TEST(SourceEditTest, TheContextMenuRunsOnTheSelection) {
  DescriptionTestApp();
  CSourceEdit source;
  source.SetText(u"<p>abc</p>");
  QApplication::clipboard()->clear();
  QMenu empty;
  source.FillContextMenu(empty);
  QStringList offered;
  for (QAction* action : empty.actions())
    offered << (action->isSeparator() ? QStringLiteral("|") : action->objectName() + (action->isEnabled() ? QStringLiteral("+") : QStringLiteral("-")));
  EXPECT_EQ(offered.join(u' ').toStdString(), "3200- | 3201- 3202- 3203- 3204- | 3205+");

  QApplication::clipboard()->setText(QStringLiteral("<b>"));
  source.RunMenuCommand(ids::kSourceSelectAll);
  QMenu selected;
  source.FillContextMenu(selected);
  EXPECT_TRUE(selected.findChild<QAction*>(QStringLiteral("3204"))->isEnabled());
  EXPECT_FALSE(selected.findChild<QAction*>(QStringLiteral("3205"))->isEnabled());
  EXPECT_TRUE(selected.findChild<QAction*>(QStringLiteral("3203"))->isEnabled());
  source.RunMenuCommand(ids::kSourceDelete);
  EXPECT_EQ(source.Text(), u"");
  source.RunMenuCommand(ids::kSourceUndo);
  EXPECT_EQ(source.Text(), u"<p>abc</p>");
}

class HtmlBuildPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DescriptionTestApp();
    page = std::make_unique<CHtmlBuildDlg>(&owner);
    WaitPatiently(*page->Editor());
    page->SetServices({nullptr, &prompt, nullptr});
    page->resize(700, 500);
    page->show();
    ASSERT_TRUE(WaitFor([&] { return page->Editor()->IsReady(); }));
  }

  RecordingOwner owner;
  linktest::RecordingPrompt prompt;
  std::unique_ptr<CHtmlBuildDlg> page;
};

TEST_F(HtmlBuildPageTest, TheTabsCarryTheDescriptionBetweenThem) {
  page->ShowGoods(42, u"<p>原描述</p>");
  const tstring document = u"<html><head></head><body><p>原描述</p></body></html>";
  ASSERT_TRUE(WaitFor([&] { return EditorHtml(*page->Editor()) == QString::fromStdU16String(document); }));

  // Leaving the editing view puts its document into the source.
  page->Tabs()->setCurrentIndex(CHtmlBuildDlg::kSourceTab);
  EXPECT_EQ(page->SourceEditor()->Text(), document);

  // Leaving an unchanged source keeps the editing view as it is, even when it changed since.
  page->Editor()->SetHtml(u"<p>后台改过</p>");
  page->Tabs()->setCurrentIndex(CHtmlBuildDlg::kDesignTab);
  EXPECT_EQ(EditorHtml(*page->Editor()), QStringLiteral("<html><head></head><body><p>后台改过</p></body></html>"));

  // A changed source replaces the editing view's document.
  page->Tabs()->setCurrentIndex(CHtmlBuildDlg::kSourceTab);
  page->SourceEditor()->moveCursor(QTextCursor::End);
  QTest::keyClicks(page->SourceEditor(), QStringLiteral("<p>new</p>"));
  page->Tabs()->setCurrentIndex(CHtmlBuildDlg::kDesignTab);
  EXPECT_FALSE(page->SourceEditor()->IsModified());
  EXPECT_TRUE(WaitFor([&] {
    return EditorHtml(*page->Editor()) == QStringLiteral("<html><head></head><body><p>后台改过</p><p>new</p></body></html>");
  })) << EditorHtml(*page->Editor()).toStdString();
}

TEST_F(HtmlBuildPageTest, SavingNeedsAGoodsOutsideBatchMode) {
  page->SaveDescription();
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(U8(prompt.Boxes()[0].text), "请先保存记录再保存描述！");
  EXPECT_TRUE(owner.saves.empty());

  // The batch dialog takes the whole text of the tab shown, with no goods.
  page->SetBatchMode(true);
  page->Tabs()->setCurrentIndex(CHtmlBuildDlg::kSourceTab);
  page->SourceEditor()->SetText(u"<html><body>批量</body></html>");
  EXPECT_TRUE(page->OnCommand(ids::kSaveDescription));
  ASSERT_EQ(owner.saves.size(), 1u);
  EXPECT_EQ(owner.saves[0].reserved, 0u);
  EXPECT_EQ(owner.saves[0].id, 0);
  EXPECT_EQ(U8(owner.saves[0].html), "<html><body>批量</body></html>");
  EXPECT_TRUE(owner.saves[0].save);
}

class HtmlBuildStoreTest : public description_test::DescriptionSimTest {
 protected:
  void SetUp() override {
    DescriptionSimTest::SetUp();
    if (HasFatalFailure()) return;
    page = std::make_unique<CHtmlBuildDlg>(&manager);
    WaitPatiently(*page->Editor());
    page->SetServices({&manager, &prompt, &jobs});
    page->resize(700, 500);
    page->show();
    ASSERT_TRUE(WaitFor([&] { return page->Editor()->IsReady(); }));
  }
  void TearDown() override {
    page.reset();
    DescriptionSimTest::TearDown();
  }

  std::unique_ptr<CHtmlBuildDlg> page;
};

TEST_F(HtmlBuildStoreTest, SavingWritesTheGoodsDescriptionFileThroughTheManager) {
  tag_TbGoods* record = StoreGoods(T("<p>旧的描述</p>"));
  ASSERT_NE(record, nullptr);
  page->ShowGoods(record->numIidNumber, GetGoodsDesc(*record));
  ASSERT_TRUE(WaitFor([&] { return EditorHtml(*page->Editor()) == QStringLiteral("<html><head></head><body><p>旧的描述</p></body></html>"); }));
  page->Editor()->SetHtml(T("<html><body style=\"margin:0\"><p>新的描述</p><img src=\"http://img.example.com/a.jpg\"></body></html>"));
  ASSERT_TRUE(WaitFor([&] { return EditorHtml(*page->Editor()).contains(QStringLiteral("新的描述")); }));

  EXPECT_TRUE(page->OnCommand(ids::kSaveDescription));
  EXPECT_EQ(U8(DescriptionFile(*record)), "<p>新的描述</p><img src=\"http://img.example.com/a.jpg\">");
  EXPECT_EQ(U8(record->desc), "<p>新的描述</p><img src=\"http://img.example.com/a.jpg\">");
  EXPECT_TRUE(prompt.Boxes().empty());
}

// Typing into a large description (near the longest the page shows) and saving (or switching
// tabs) at once: the page has not yet reported the change, and the save and the source tab still
// hold the typing.
TEST_F(HtmlBuildStoreTest, ASaveOrTabSwitchRightAfterTypingKeepsTheTyping) {
  tstring large;
  for (int i = 0; i < 8000; ++i) large += T("<p>第" + std::to_string(i) + "段 雪纺面料，轻盈飘逸，春夏皆宜。</p>");
  ASSERT_LE(large.size(), CHtmlBuildDlg::kLongestShownDescription);
  tag_TbGoods* record = StoreGoods(large);
  ASSERT_NE(record, nullptr);
  page->ShowGoods(record->numIidNumber, GetGoodsDesc(*record));
  ASSERT_TRUE(WaitFor([&] { return EditorHtml(*page->Editor()).contains(QStringLiteral("第7999段")); }));
  // Typed at the end of the document, through the page's own editing, as a key press edits it.
  const auto type = [&](const QString& text) {
    page->Editor()->View()->setFocus();
    page->Editor()->View()->page()->runJavaScript(
        QStringLiteral("var range = document.createRange(); range.selectNodeContents(document.body);"
                       "range.collapse(false); getSelection().removeAllRanges(); getSelection().addRange(range);"
                       "document.execCommand('insertText', false, '%1');").arg(text),
        QWebEngineScript::ApplicationWorld);
  };

  type(QStringLiteral("刚输入的字"));
  EXPECT_TRUE(page->OnCommand(ids::kSaveDescription));
  const std::string saved = U8(DescriptionFile(*record));
  EXPECT_NE(saved.find("刚输入的字"), std::string::npos) << saved.substr(saved.size() - 200);
  EXPECT_NE(saved.find("第7999段"), std::string::npos);

  type(QStringLiteral("再输入的字"));
  page->Tabs()->setCurrentIndex(CHtmlBuildDlg::kSourceTab);
  EXPECT_NE(U8(page->SourceEditor()->Text()).find("再输入的字"), std::string::npos);
  EXPECT_TRUE(prompt.Boxes().empty());
}

// A description longer than the page shows is not put into either tab: the page says why in their
// place, and typing, saving and moving its pictures change nothing of it. The next goods shows as
// usual; one exactly as long as the page shows is shown whole.
TEST_F(HtmlBuildStoreTest, ADescriptionTooLongToShowIsToldAndKeptAsItIs) {
  const auto description = [](size_t length) {
    tstring html = T("<p>整页图片描述</p>");
    while (html.size() < length) html += T("<p>雪纺面料，轻盈飘逸，春夏皆宜。</p>\n");
    html.resize(length - 4);
    return html + u"</p>";
  };
  const size_t limit = CHtmlBuildDlg::kLongestShownDescription;
  tag_TbGoods* shown = StoreGoods(T("<p>先看这件</p>"));
  tag_TbGoods* tooLong = StoreGoods(description(limit + 1));
  ASSERT_TRUE(shown && tooLong);
  const tstring kept = DescriptionFile(*tooLong);
  ASSERT_EQ(kept.size(), limit + 1);
  page->ShowGoods(shown->numIidNumber, GetGoodsDesc(*shown));
  ASSERT_TRUE(WaitFor([&] { return EditorHtml(*page->Editor()).contains(QStringLiteral("先看这件")); }));

  page->ShowGoods(tooLong->numIidNumber, GetGoodsDesc(*tooLong));
  const std::string told =
      "这件宝贝的描述有262145个字符，超过了这里能显示和编辑的262144个字符，所以没有在这里显示，也不能在这里修改和保存。"
      "描述保持原样，没有改动。";
  EXPECT_TRUE(page->DescriptionTooLong());
  ASSERT_TRUE(page->Notice()->isVisible());
  EXPECT_EQ(page->Notice()->text().toStdString(), told);
  EXPECT_FALSE(page->Tabs()->isEnabled()) << "nothing to type into";
  EXPECT_EQ(page->SourceEditor()->Text(), u"");
  EXPECT_EQ(EditorHtml(*page->Editor()), QStringLiteral("<html><head></head><body></body></html>"))
      << "nothing of the goods shown before";

  EXPECT_TRUE(page->OnCommand(ids::kSaveDescription));
  page->MoveHotlinkedImages();
  ASSERT_EQ(prompt.Boxes().size(), 2u);
  for (const linktest::Box& box : prompt.Boxes()) {
    EXPECT_EQ(U8(box.text), told);
    EXPECT_EQ(U8(box.caption), "提示");
  }
  EXPECT_EQ(DescriptionFile(*tooLong), kept);
  EXPECT_EQ(GetGoodsDesc(*tooLong), kept);

  // As long as the page shows: both tabs hold it whole, and a save writes it back.
  tag_TbGoods* atLimit = StoreGoods(description(limit));
  ASSERT_NE(atLimit, nullptr);
  page->ShowGoods(atLimit->numIidNumber, GetGoodsDesc(*atLimit));
  EXPECT_FALSE(page->DescriptionTooLong());
  EXPECT_FALSE(page->Notice()->isVisible());
  EXPECT_TRUE(page->Tabs()->isEnabled());
  EXPECT_EQ(page->SourceEditor()->Text(), GetGoodsDesc(*atLimit));
  ASSERT_TRUE(WaitFor([&] { return EditorHtml(*page->Editor()).contains(QStringLiteral("整页图片描述")); }));
  EXPECT_TRUE(page->OnCommand(ids::kSaveDescription));
  EXPECT_EQ(prompt.Boxes().size(), 2u);
  EXPECT_NE(U8(DescriptionFile(*atLimit)).find("整页图片描述"), std::string::npos);
}

// The goods list's hand-over of a description of 10 MB on disk: the store tells the page the file's
// size without reading it, and the page says why it does not show it, as for any too long one;
// saving and moving its pictures tell the same, and the file stays as it was.
TEST_F(HtmlBuildStoreTest, ADescriptionFileOfTenMegabytesIsToldByItsSizeAndKeptAsItIs) {
  tstring html = T("<p>整页图片描述");
  html.resize(10 * 1024 * 1024 - 4, u'x');
  html += u"</p>";
  tag_TbGoods* record = StoreGoods(html);
  ASSERT_NE(record, nullptr);
  // As after a start: the description is in its file only.
  record->desc.clear();
  record->flags &= ~kGoodsDescLoaded;
  const std::optional<tstring> path = GoodsDescPath(*record);
  ASSERT_TRUE(path);
  const std::optional<std::string> kept = platform::ReadWholeFile(U8(*path));
  ASSERT_TRUE(kept);

  const DescriptionToShow handed =
      manager.Goods().DescriptionForPage(&SellerAccount(), record, CHtmlBuildDlg::kLongestShownDescription);
  EXPECT_EQ(handed.fileBytes, kept->size());
  EXPECT_EQ(handed.length, 0u) << "the file was read";
  EXPECT_FALSE(record->flags & kGoodsDescLoaded);
  page->ShowGoods(handed);

  const std::string told =
      "这件宝贝的描述有10.0 MB，超过了这里能显示和编辑的262144个字符，所以没有在这里显示，也不能在这里修改和保存。"
      "描述保持原样，没有改动。";
  EXPECT_EQ(page->GoodsId(), record->numIidNumber);
  EXPECT_TRUE(page->DescriptionTooLong());
  ASSERT_TRUE(page->Notice()->isVisible());
  EXPECT_EQ(page->Notice()->text().toStdString(), told);
  EXPECT_FALSE(page->Tabs()->isEnabled());
  EXPECT_EQ(page->SourceEditor()->Text(), u"");
  EXPECT_TRUE(page->OnCommand(ids::kSaveDescription));
  page->MoveHotlinkedImages();
  ASSERT_EQ(prompt.Boxes().size(), 2u);
  for (const linktest::Box& box : prompt.Boxes()) EXPECT_EQ(U8(box.text), told);
  EXPECT_EQ(platform::ReadWholeFile(U8(*path)), kept);
}

TEST_F(HtmlBuildStoreTest, MovingPicturesIsRefusedWithoutTheRightLogIn) {
  // Not logged in: the seller is offered the log-in, which is declined here.
  prompt.answer = kIdNo;
  page->MoveHotlinkedImages();
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(U8(prompt.Boxes()[0].text), "当前未登录淘宝网，请登录淘宝网上再执行此操作，要现在登录吗？");
  EXPECT_EQ(shell.LoginDialogs(), 0);

  // Logged in, but another account's goods are shown.
  LogIn();
  manager.Accounts().SelectUser(u"另一个卖家");
  page->MoveHotlinkedImages();
  ASSERT_EQ(prompt.Boxes().size(), 2u);
  EXPECT_EQ(U8(prompt.Boxes()[1].text), "您操作的数据与当前登录的淘宝帐号不符，请重新登录。");

  // The right account, an empty description.
  SellerAccount();
  prompt.answer = kIdYes;
  page->ShowGoods(1, u"");
  page->Tabs()->setCurrentIndex(CHtmlBuildDlg::kSourceTab);
  page->SourceEditor()->SetText(u"");
  page->MoveHotlinkedImages();
  ASSERT_EQ(prompt.Boxes().size(), 4u);
  EXPECT_EQ(U8(prompt.Boxes()[2].text), "宝贝描述中的盗链图片将转存至您的淘宝图片空间，是否继续？");
  EXPECT_EQ(U8(prompt.Boxes()[3].text), "描述无数据，勿需使用此功能");
}

TEST_F(HtmlBuildStoreTest, HotLinkedPicturesMoveIntoThePictureSpaceAndTheDescriptionIsSaved) {
  LogIn();
  const std::string foreign = shop().With([](marketsim::ShopData& data) {
    return data.ItemPictureUrl(data.StorePicture("i1/668800123", marketsim::PlaceholderJpeg()));
  });
  tag_TbGoods* record = StoreGoods(T("<p>图</p><img src=\"" + foreign + "\">"));
  ASSERT_NE(record, nullptr);
  page->ShowGoods(record->numIidNumber, GetGoodsDesc(*record));
  page->Tabs()->setCurrentIndex(CHtmlBuildDlg::kSourceTab);
  prompt.answer = kIdYes;

  page->OnCommand(ids::kMoveHotlinkedImages);

  const std::vector<linktest::Box> boxes = prompt.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(U8(boxes[1].text), "操作完成");
  const std::string saved = U8(DescriptionFile(*record));
  EXPECT_EQ(saved.find(foreign), std::string::npos) << saved;
  EXPECT_NE(saved.find("<p>图</p><img src=\"http"), std::string::npos) << saved;
  EXPECT_EQ(U8(page->SourceEditor()->Text()), saved);
  EXPECT_EQ(DescImageMap().Entries().size(), 1u);

  // Once moved, the description has nothing left to move.
  page->MoveHotlinkedImages();
  ASSERT_EQ(prompt.Boxes().size(), 4u);
  EXPECT_EQ(U8(prompt.Boxes()[3].text), "没有发现需要处理的图片项");
}

}  // namespace
