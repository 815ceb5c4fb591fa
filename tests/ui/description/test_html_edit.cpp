// The HTML description editor: what a set text becomes, the document read back after it is set
// and after each change, toolbar commands, what a description may load, and calls from other
// threads, also after their time-out.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <thread>

#include "tests/ui/description/description_test_app.h"
#include "tools/marketsim/server.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/description/html_edit.h"
#include "velqor/ui/description/html_edit_dialogs.h"
#include "velqor/ui/description/html_edit_rules.h"

namespace {

using description_test::DescriptionTestApp;
using description_test::EditorHtml;
using description_test::WaitFor;
using description_test::WaitPatiently;
namespace ids = description_ids;

// Answers the address dialog about to open: first with an address it must refuse (it stays open),
// then with one it takes.
void AnswerAddressDialog(const QString& refused, const QString& taken, const QString& alternative = QString()) {
  // The answer is queued with a zero-delay timer, so it runs only once control is back in the
  // event loop, which is when the command's dialog is up as the active modal widget. The caller
  // must arm it just before the command that opens the dialog, or the lookup finds no dialog and
  // the assertion fails inside this callback.
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<CAddressDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* address = dialog->findChild<QLineEdit*>(QStringLiteral("address"));
    address->setText(refused);
    // Accepting with the refused address must leave the dialog on screen. The visibility check
    // right after this proves the address was refused rather than the dialog closed.
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    address->setText(taken);
    // The alternative field is filled only when one is given. For example, the picture test passes
    // the alt text "样图" and the link test passes none.
    if (!alternative.isEmpty()) dialog->findChild<QLineEdit*>(QStringLiteral("alternative"))->setText(alternative);
    dialog->accept();
  });
}

// An editor on screen, ready for editing.
class HtmlEditTest : public ::testing::Test {
 protected:
  // Each test gets a fresh editor on screen. The test application is made before any widget
  // exists, and SetUp fails when the editor never reports IsReady within the wait.
  void SetUp() override {
    DescriptionTestApp();
    editor = std::make_unique<CHtmlEdit>();
    WaitPatiently(*editor);
    editor->resize(600, 400);
    editor->show();
    ASSERT_TRUE(WaitFor([&] { return editor->IsReady(); }));
  }

  // Sets the text and waits until the document itself reports it back as `expected`.
  void SetAndWait(const QString& text, const QString& expected) {
    // SetHtml takes a UTF-16 standard string, so the QString is converted. The wait compares
    // against the whole document as read back, e.g. "<p>abc</p>" must become
    // "<html><head></head><body><p>abc</p></body></html>". On time-out, the streamed text shows
    // what was read instead.
    editor->SetHtml(text.toStdU16String());
    ASSERT_TRUE(WaitFor([&] { return EditorHtml(*editor) == expected; })) << EditorHtml(*editor).toStdString();
  }

  // Selects the whole document and waits until it is selected: typed keys travel apart from the
  // editor's scripts.
  void SelectAll() {
    // `done` is set by runJavaScript's callback, which arrives through this thread's event loop.
    // The flag can only flip while WaitFor keeps waiting. The script runs in the application
    // world, apart from any scripts of the page itself.
    bool done = false;
    editor->View()->page()->runJavaScript(QStringLiteral("document.execCommand('selectAll');"),
                                          QWebEngineScript::ApplicationWorld, [&](const QVariant&) { done = true; });
    ASSERT_TRUE(WaitFor([&] { return done; }));
  }

  // Toolbar actions are found by object name, which is the command id written as decimal text. The
  // lookup gives null when no action has that name.
  QAction* ToolBarAction(int id) {
    return editor->ToolBar()->findChild<QAction*>(QString::number(id));
  }

  std::unique_ptr<CHtmlEdit> editor;
};

// A text that holds a body tag, matched without regard to case ("<Body>" counts, "<bod>" does
// not), is kept verbatim, attributes included. Anything else, the empty text too, is wrapped in
// html, an empty head and body.
TEST(HtmlEditRulesTest, ATextWithoutBodyIsWrappedAndOneWithBodyStandsAsItIs) {
  const struct {
    const char16_t* text;
    const char16_t* document;
  } cases[] = {
      {u"<p>单段</p>", u"<html><head></head><body><p>单段</p></body></html>"},
      {u"", u"<html><head></head><body></body></html>"},
      {u"<HTML><BODY bgcolor=red>x</BODY></HTML>", u"<HTML><BODY bgcolor=red>x</BODY></HTML>"},
      {u"<Body>y", u"<Body>y"},
      {u"<bod>z", u"<html><head></head><body><bod>z</body></html>"},
  };
  for (const auto& c : cases) EXPECT_EQ(DocumentTextOf(c.text), tstring(c.document)) << QString::fromUtf16(c.text).toStdString();
}

TEST(HtmlEditRulesTest, OnlyAddressesADescriptionMayCarryAreTaken) {
  const struct {
    const char* typed;
    const char* link;     // empty: refused
    const char* picture;  // empty: refused
  } cases[] = {
      {"http://shop.example.com/a?b=1", "http://shop.example.com/a?b=1", "http://shop.example.com/a?b=1"},
      {"  HTTPS://x.example.com/p.jpg ", "HTTPS://x.example.com/p.jpg", "HTTPS://x.example.com/p.jpg"},
      {"www.example.com/a", "http://www.example.com/a", "http://www.example.com/a"},
      {"mailto:seller@example.com", "mailto:seller@example.com", ""},
      {"ftp://files.example.com/a", "ftp://files.example.com/a", ""},
      {"javascript:alert(1)", "", ""},
      {"file:///etc/passwd", "", ""},
      {"data:image/png;base64,AAAA", "", ""},
      {"http://x.example.com/\nline", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const QString typed = QString::fromUtf8(c.typed);
    EXPECT_EQ(LinkAddressOf(typed).value_or(QString()), QString::fromUtf8(c.link)) << c.typed;
    EXPECT_EQ(PictureAddressOf(typed).value_or(QString()), QString::fromUtf8(c.picture)) << c.typed;
  }
}

// The address and alt text are escaped inside double quotes: & becomes &amp;, " becomes &quot;,
// and < > become &lt; &gt;. An empty alt text leaves the alt attribute out altogether.
TEST(HtmlEditRulesTest, PictureMarkupQuotesItsAttributes) {
  EXPECT_EQ(PictureMarkupOf(QStringLiteral("http://p.example.com/a.jpg?x=1&y=\"2\""), QStringLiteral("<新品>")),
            QStringLiteral("<img src=\"http://p.example.com/a.jpg?x=1&amp;y=&quot;2&quot;\" alt=\"&lt;新品&gt;\">"));
  EXPECT_EQ(PictureMarkupOf(QStringLiteral("http://p.example.com/a.jpg"), QString()),
            QStringLiteral("<img src=\"http://p.example.com/a.jpg\">"));
}

// A fragment is wrapped. A whole document keeps its body attribute and gains an empty head.
TEST_F(HtmlEditTest, TheDocumentReadsBackAsSetAndAfterTyping) {
  SetAndWait(QStringLiteral("<p>春季新款</p>"), QStringLiteral("<html><head></head><body><p>春季新款</p></body></html>"));
  SetAndWait(QStringLiteral("<html><body class=\"d\"><div>整页</div></body></html>"),
             QStringLiteral("<html><head></head><body class=\"d\"><div>整页</div></body></html>"));

  // Typing into the document changes what is read, without any further call.
  editor->activateWindow();
  // Key events reach the page only in an active window, through the view's focus proxy. With
  // everything selected, typing "abc" replaces the text inside the div set just before.
  ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get(), ui_test::kPatienceMs));
  editor->View()->setFocus();
  SelectAll();
  QTest::keyClicks(editor->View()->focusProxy(), QStringLiteral("abc"));
  EXPECT_TRUE(WaitFor([&] { return EditorHtml(*editor).contains(QStringLiteral("<div>abc</div>")); })) << EditorHtml(*editor).toStdString();
}

// The set text is readable at once, before the page reports it back. A read straight after a set
// never sees the old document.
TEST_F(HtmlEditTest, ATextReadsBackAtOnceBeforeTheDocumentReportedIt) {
  editor->SetHtml(u"<p>即时</p>");
  EXPECT_EQ(EditorHtml(*editor), QStringLiteral("<html><head></head><body><p>即时</p></body></html>"));
}

// Bold wraps the selected text in <b>, and the horizontal line adds <hr>. Undo is checked only by
// the <hr> going away.
TEST_F(HtmlEditTest, ToolBarCommandsChangeTheMarkup) {
  SetAndWait(QStringLiteral("<p>abc</p>"), QStringLiteral("<html><head></head><body><p>abc</p></body></html>"));
  SelectAll();
  // Only the bold action is asserted to exist; the line and undo actions are used as found.
  ASSERT_NE(ToolBarAction(ids::kBold), nullptr);
  ToolBarAction(ids::kBold)->trigger();
  EXPECT_TRUE(WaitFor([&] { return EditorHtml(*editor).contains(QStringLiteral("<b>abc</b>")); })) << EditorHtml(*editor).toStdString();

  ToolBarAction(ids::kHorizontalLine)->trigger();
  EXPECT_TRUE(WaitFor([&] { return EditorHtml(*editor).contains(QStringLiteral("<hr>")); })) << EditorHtml(*editor).toStdString();

  ToolBarAction(ids::kToolBarUndo)->trigger();
  EXPECT_TRUE(WaitFor([&] { return !EditorHtml(*editor).contains(QStringLiteral("<hr>")); })) << EditorHtml(*editor).toStdString();
}

// The object names (command ids) are joined in toolbar order, with "|" for each separator. Adding,
// removing or moving any button changes the expected string.
TEST_F(HtmlEditTest, TheToolBarHoldsEveryButtonInItsOrder) {
  QStringList names;
  for (QAction* action : editor->ToolBar()->actions()) names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
  EXPECT_EQ(names.join(u' ').toStdString(),
            "32802 32803 32804 | 32805 32806 32807 | 32808 32809 32810 | 32811 32812 | 32813 32814 | 32818 | 32816 32815");
}

TEST_F(HtmlEditTest, TheLinkDialogPutsALinkAroundTheSelection) {
  SetAndWait(QStringLiteral("<p>店铺</p>"), QStringLiteral("<html><head></head><body><p>店铺</p></body></html>"));
  SelectAll();
  // An address with another scheme keeps the dialog open; a plain one is taken.
  AnswerAddressDialog(QStringLiteral("javascript:alert(1)"), QStringLiteral("shop.example.com/s"));
  editor->RunCommand(ids::kHyperlink);
  EXPECT_TRUE(WaitFor([&] { return EditorHtml(*editor).contains(QStringLiteral("<a href=\"http://shop.example.com/s\">店铺</a>")); }))
      << EditorHtml(*editor).toStdString();
}

TEST_F(HtmlEditTest, PictureAndFontGoIntoTheMarkup) {
  SetAndWait(QStringLiteral("<p>x</p>"), QStringLiteral("<html><head></head><body><p>x</p></body></html>"));
  SelectAll();
  // Face, size and colour are each checked as a separate attribute, so their order in the markup
  // does not matter.
  editor->ApplyFont({QStringLiteral("黑体"), 5, QStringLiteral("#ff0000")});
  EXPECT_TRUE(WaitFor([&] {
    const QString html = EditorHtml(*editor);
    return html.contains(QStringLiteral("face=\"黑体\"")) && html.contains(QStringLiteral("size=\"5\"")) &&
           html.contains(QStringLiteral("color=\"#ff0000\""));
  })) << EditorHtml(*editor).toStdString();

  // The picture dialog takes only a web address.
  AnswerAddressDialog(QStringLiteral("file:///etc/passwd"), QStringLiteral("http://127.0.0.1:9/p.jpg"), QStringLiteral("样图"));
  // The file address is refused and the loopback web address is taken, with "样图" as its alt text.
  editor->RunCommand(ids::kImage);
  EXPECT_TRUE(WaitFor([&] { return EditorHtml(*editor).contains(QStringLiteral("<img src=\"http://127.0.0.1:9/p.jpg\" alt=\"样图\">")); }))
      << EditorHtml(*editor).toStdString();
}

// The server answers every GET with a small HTML page, the picture's too. An image that fails to
// decode would therefore fire onerror if handlers ran. The test expects that only the picture is
// fetched, that the frame and stylesheet are listed as refused, and that neither script left a
// data-ran attribute.
TEST_F(HtmlEditTest, ADescriptionLoadsItsPicturesButRunsNoScriptAndFetchesNoFrame) {
  marketsim::Server server;
  ASSERT_TRUE(server.Start());
  server.RegisterHandler("GET", "/.*", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body>x</body></html>", "text/html");
  });
  const QString base = QString::fromStdString(server.BaseUrl());
  editor->SetHtml((QStringLiteral("<p id=\"p\">描述</p>"
                                  "<script>document.getElementById('p').setAttribute('data-ran', '1');</script>"
                                  "<img src=\"%1/picture.jpg\" onerror=\"this.setAttribute('data-ran','2')\">"
                                  "<iframe src=\"%1/frame.html\"></iframe>"
                                  "<link rel=\"stylesheet\" href=\"%1/style.css\">")
                       .arg(base))
                      .toStdU16String());
  ASSERT_TRUE(WaitFor([&] { return server.WaitForRequests(1, 0); }));
  ASSERT_TRUE(WaitFor([&] {
    return editor->RefusedRequests().contains(base + QStringLiteral("/frame.html")) &&
           editor->RefusedRequests().contains(base + QStringLiteral("/style.css"));
  })) << editor->RefusedRequests().join(u' ').toStdString();
  // The iframe stays in the markup; it is only not fetched.
  ASSERT_TRUE(WaitFor([&] { return EditorHtml(*editor).contains(QStringLiteral("<iframe")); }));

  // Exactly one request may reach the server, for "/picture.jpg"; a fetched frame or stylesheet
  // would add a path here.
  std::vector<std::string> paths;
  for (const marketsim::RecordedRequest& request : server.Requests()) paths.push_back(request.path);
  EXPECT_EQ(paths, std::vector<std::string>{"/picture.jpg"});
  EXPECT_FALSE(EditorHtml(*editor).contains(QStringLiteral("data-ran=\""))) << EditorHtml(*editor).toStdString();
  // The editor is destroyed before the server stops.
  editor.reset();
  server.Stop();
}

// The worker's SetHtml and GetHtml are served by the user-interface thread. This thread keeps
// handling events in WaitFor until the worker finishes, and only then joins. Joining at once would
// block the very thread the worker's calls wait on.
TEST_F(HtmlEditTest, OtherThreadsSetAndGetTheDocument) {
  std::atomic<bool> finished{false};
  tstring read;
  std::thread worker([&] {
    editor->SetHtml(u"<p>来自后台</p>");
    editor->GetHtml(read);
    finished = true;
  });
  EXPECT_TRUE(WaitFor([&] { return finished.load(); }));
  worker.join();
  EXPECT_EQ(QString::fromStdU16String(read), QStringLiteral("<html><head></head><body><p>来自后台</p></body></html>"));
}

// With a 20 ms time-out and this thread blocked in join(), both calls from the worker time out.
TEST_F(HtmlEditTest, ACallThatOutlivedItsTimeOutIsDroppedHarmlessly) {
  SetAndWait(QStringLiteral("<p>原文</p>"), QStringLiteral("<html><head></head><body><p>原文</p></body></html>"));
  editor->SetCrossThreadTimeout(std::chrono::milliseconds(20));
  // The user-interface thread is blocked in join() while the worker's calls time out; their
  // messages are handled only afterwards, when the worker's stack is long gone.
  tstring read = u"unchanged";
  int length = -1;
  std::thread worker([&] {
    editor->SetHtml(u"<p>迟到</p>");
    length = editor->GetHtml(read);
  });
  worker.join();
  EXPECT_EQ(read, u"unchanged");
  // `read` keeps its old text, while 9 matches the UTF-16 length of the text just set, "<p>迟到</p>"
  // (3 + 2 + 4 units).
  EXPECT_EQ(length, 9);
  // Handling the late messages now must not change the document: it still reads as the original
  // "原文".
  QCoreApplication::processEvents();
  QTest::qWait(0);
  EXPECT_EQ(EditorHtml(*editor), QStringLiteral("<html><head></head><body><p>原文</p></body></html>"));
}

}  // namespace
