// The description page ("宝贝描述") with a very large description: the goods list's hand-over of
// a record whose description file holds about 10 MB, typing into the editing view, "保存", and a
// switch to the source tab and back. Each step is measured as the window thread sees it: the
// longest gap between two turns of its event loop (a 1 ms timer notes each turn) from the start of
// the step until what the step waits for is there (the document shown, the typing reported, the
// file written) and a short while after. Goal: every gap under 1000 ms.
//
// The page is the program's own, saving through the store as the manager does. Run it where
// WebEngine can draw: under Xvfb (`xvfb-run -a description_page_bench`).
//
// Prints one line:
//   chars=N lines=L read_ms=R show_call_ms=S show_gap_ms=A shown_ms=B shown=yes|no|told
//   type_gap_ms=C save_gap_ms=D saved=yes|no|kept source_gap_ms=E design_gap_ms=F
// R: the store's hand-out of the description for the page (CGoodsStore::DescriptionForPage, as the
// goods list asks for it: the file read only when its size leaves room for a description the page
// shows); S: the page's taking of what was handed out.
// B: from the hand-over until the page shows the description (or tells why it does not);
// "shown" says which. "saved": the file holds the typing afterwards (yes), holds the description
// as it was (kept), or holds neither: the description was lost (no).
//
// Usage: description_page_bench [megabytes, 10 by default | at-limit] [one-line]
//   at-limit: as long as the page shows (CHtmlBuildDlg::kLongestShownDescription characters);
//   one-line: the description without line breaks (as a description with inline pictures is).
//
// The first showing of a run: description_page_bench first [started|cold]
// A window as the main window stands (a list in its place), shown; then, as the seller clicks
// "宝贝描述", the program's description page shown over a small description. "started": the browser
// engine is started as the program starts it, at the first turn after the window was painted
// (web_engine_warm_up.h); "cold": nothing is started before the page. Prints one line:
//   mode=M profile_ms=P page_ms=Q started_ms=T start_gap_ms=G word_ms=W shown_ms=B first_gap_ms=F
//   second_gap_ms=H
// P: Qt's start of its engine (the default profile made, on the window thread); Q: the hidden
// page made and asked to load; T: until that page loaded (its helper process started); G: the
// window thread's longest stop from the window's showing until then (0 in "cold"). W: from the
// click until the page's "opening" word was painted; B: until the description is in the editing
// view; F: the window thread's longest stop over the first showing; H: over a second showing
// (back to the list and again). Goal: F under 200 ms. Measure on two processors, with and without
// load: `taskset -c 2,3 xvfb-run -a description_page_bench first started`.
#include <stdlib.h>

#include <QApplication>
#include <QLabel>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bench/generated_goods.h"
#include "bench/window_turns.h"
#include "platform/codepage.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/foundation/prompt.h"
#include "velqor/link/html_build.h"
#include "velqor/link/tb_manager.h"
#include "velqor/link/upload_step.h"
#include "velqor/store/accounts.h"
#include "velqor/store/column_sets.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/picture_store.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/app/description_builder_page.h"
#include "velqor/ui/description/html_build_dlg.h"
#include "velqor/ui/description/html_edit.h"
#include "velqor/ui/description/source_edit.h"
#include "velqor/ui/description/web_engine_setup.h"
#include "velqor/ui/description/web_engine_warm_up.h"
#include "velqor/ui/description/web_view_opening.h"

namespace fs = std::filesystem;

namespace {

constexpr char kAccount[] = "测试卖家";
constexpr long long kGoodsId = 3845100000LL;
constexpr char kTyped[] = "刚输入的字";
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A description of the kind sellers paste: paragraphs, a table of sizes and pictures, repeated up
// to the size asked for (bytes in UTF-8, or characters); with line breaks between the paragraphs,
// or as one line.
tstring LargeDescription(size_t megabytes, size_t characters, bool oneLine) {
  const std::string paragraph =
      "<p style=\"font-size:14px;color:#333\">雪纺面料，轻盈飘逸，春夏皆宜。领口精致做工，袖口收褶设计，"
      "显瘦百搭。洗涤请手洗，勿漂白。</p><table border=\"1\"><tr><td>尺码</td><td>S</td><td>M</td>"
      "<td>L</td></tr></table><img src=\"http://img.example.com/desc/a.jpg\">";
  std::string html;
  const size_t bytes = characters != 0 ? characters * 3 : megabytes * 1024 * 1024;
  for (int i = 0; html.size() < bytes; ++i) {
    html += "<div>第" + std::to_string(i) + "段" + paragraph + "</div>";
    if (!oneLine) html += "\r\n";
  }
  tstring text = platform::Utf8ToUtf16(html);
  if (characters != 0) text.resize(characters);
  return text;
}

// The manager's side of the page: the description goes into the record and its file.
class StoreOwner final : public IHtmlBuild {
 public:
  StoreOwner(CAccountStore& accounts, CUploadQueue& queue, CGoodsStore& store)
      : accounts_(accounts), queue_(queue), store_(store) {}
  void SaveDescriptionHtml(uintptr_t, int64_t id, tstring_view html, bool save) override {
    ::SaveDescriptionHtml(accounts_, queue_, store_, id, html, save);
  }

 private:
  CAccountStore& accounts_;
  CUploadQueue& queue_;
  CGoodsStore& store_;
};

// Answers every box with OK and notes that one was shown.
class NotingPrompt final : public IPrompt {
 public:
  int MessageBox(tstring_view text, tstring_view, unsigned) override {
    told = platform::Utf16ToUtf8(text);
    return kIdOk;
  }
  std::string told;
};

// Serves the event loop until `done` holds or `limit` passed; whether it held.
bool ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const Clock::time_point end = Clock::now() + limit;
  while (!done() && Clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

void Serve(std::chrono::milliseconds span) {
  ServeUntil([] { return false; }, span);
}

// Asks the editing view's page a question and waits for its answer (the window keeps serving).
QVariant AskPage(CHtmlBuildDlg& page, const QString& script) {
  // The page may answer after the wait gave up (a page busy with a huge document): the answer's
  // place outlives this call.
  const auto answer = std::make_shared<std::optional<QVariant>>();
  page.Editor()->View()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                               [answer](const QVariant& result) { *answer = result; });
  ServeUntil([&] { return answer->has_value(); }, std::chrono::seconds(60));
  return answer->value_or(QVariant());
}

int PageLength(CHtmlBuildDlg& page) {
  return AskPage(page, QStringLiteral("document.body ? document.body.innerHTML.length : 0")).toInt();
}

// Notes when the watched widget is first painted.
class FirstPaint final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !at) at = Clock::now();
    return false;
  }
  std::optional<Clock::time_point> at;
};

int FirstShowing(bool started) {
  char pattern[] = "/tmp/velqor_first_page_XXXXXX";
  if (!::mkdtemp(pattern)) return 2;
  ::setenv("VELQOR_STORE_ROOT", pattern, 1);
  if (!InitFolders()) return 2;
  CTbManager manager(nullptr, platform::Utf8ToUtf16(VELQOR_BIN_DIR));
  NotingPrompt prompt;
  CHeadlessWait jobs;

  // The main window as it stands when the seller clicks "宝贝描述": the list in the page's place.
  QWidget window;
  auto* views = new QStackedLayout(&window);
  views->addWidget(new QLabel(QStringLiteral("宝贝列表"), &window));
  auto* page = new CDescriptionBuilderPage(manager, prompt, jobs, &window);
  views->addWidget(page);
  window.resize(900, 700);
  CWindowTurns watch;
  watch.Start();
  window.show();
  const Clock::time_point shown = Clock::now();
  ServeUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, std::chrono::seconds(30));
  double profileMs = 0;
  double pageMs = 0;
  double startedMs = 0;
  double startGap = 0;
  if (started) {
    // As the program does it (StartWebEngineWhenPainted), with Qt's start timed on its own.
    bool asked = false;
    QTimer::singleShot(0, &window, [&] {
      const Clock::time_point begin = Clock::now();
      QWebEngineProfile::defaultProfile();
      profileMs = Ms(Clock::now() - begin);
      const Clock::time_point made = Clock::now();
      StartWebEngineNow(&window);
      pageMs = Ms(Clock::now() - made);
      asked = true;
    });
    ServeUntil([&] { return asked && !window.findChild<QWebEnginePage*>(QStringLiteral("webEngineStart")); },
               std::chrono::seconds(120));
    startedMs = Ms(Clock::now() - shown);
    Serve(std::chrono::milliseconds(1000));
    startGap = watch.LongestMs();
  }
  Serve(std::chrono::milliseconds(1000));

  // The click on "宝贝描述": the page shown and handed the selected goods' description.
  FirstPaint word;
  if (auto* opening = page->findChild<CWebViewOpening*>()) opening->installEventFilter(&word);
  const tstring description = LargeDescription(0, 2000, false);
  watch.Restart();
  const Clock::time_point click = Clock::now();
  views->setCurrentWidget(page);
  page->ShowDescription(DescriptionToShow{kGoodsId, description, 0, 0});
  watch.Note();
  bool inView = false;
  ServeUntil(
      [&] {
        if (!page->HasBuilder() || !page->Builder().Editor()->IsReady()) return false;
        inView = PageLength(page->Builder()) > 0;
        return inView;
      },
      std::chrono::seconds(120));
  const double shownMs = Ms(Clock::now() - click);
  Serve(std::chrono::milliseconds(1000));
  const double firstGap = watch.LongestMs();
  const double wordMs = word.at ? Ms(*word.at - click) : -1;

  // Back to the list and the page again.
  views->setCurrentIndex(0);
  Serve(std::chrono::milliseconds(500));
  watch.Restart();
  views->setCurrentWidget(page);
  page->ShowDescription(DescriptionToShow{kGoodsId, description, 0, 0});
  watch.Note();
  Serve(std::chrono::milliseconds(1500));
  const double secondGap = watch.LongestMs();

  std::printf(
      "mode=%s profile_ms=%.0f page_ms=%.0f started_ms=%.0f start_gap_ms=%.0f word_ms=%.0f shown_ms=%.0f%s "
      "first_gap_ms=%.0f second_gap_ms=%.0f\n",
      started ? "started" : "cold", profileMs, pageMs, startedMs, startGap, wordMs, shownMs, inView ? "" : " (not shown)",
      firstGap, secondGap);
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "first") == 0) {
    PrepareWebEngine();
    QApplication app(argc, argv);
    return FirstShowing(argc <= 2 || std::strcmp(argv[2], "cold") != 0);
  }
  const bool atLimit = argc > 1 && std::strcmp(argv[1], "at-limit") == 0;
  const size_t megabytes = argc > 1 && !atLimit ? std::max(1, std::atoi(argv[1])) : 10;
  const bool oneLine = argc > 2 && std::strcmp(argv[2], "one-line") == 0;
  PrepareWebEngine();
  QApplication app(argc, argv);

  char pattern[] = "/tmp/velqor_desc_bench_XXXXXX";
  if (!::mkdtemp(pattern)) return 2;
  ::setenv("VELQOR_STORE_ROOT", pattern, 1);
  if (!InitFolders()) return 2;
  const fs::path goodsFolder = fs::path(platform::Utf16ToUtf8(DataFolder())) / kAccount / "Goods";
  if (!WriteGeneratedGoods(goodsFolder, 1, kGoodsId)) return 2;
  tag_ColumnSets sets = LoadColumnSets({u"", u"", platform::Utf8ToUtf16(VELQOR_BIN_DIR "/res/TbGoods.xml")});
  CAccountStore accounts(nullptr, nullptr);
  CPictureStore pictures;
  CGoodsStore store(accounts, pictures, sets.goodsKeys);
  SetGoodsFilesHost(&store);
  store.InitializeStore(nullptr);
  tag_TbUser* account = accounts.SelectUser(platform::Utf8ToUtf16(kAccount));
  CUploadQueue queue(accounts, nullptr);
  tag_TbGoods* record = account && !account->goods.empty() ? account->goods.front().get() : nullptr;
  if (!record) return 2;
  // The description is on disk only, as after a start of the program.
  const tstring description =
      LargeDescription(megabytes, atLimit ? CHtmlBuildDlg::kLongestShownDescription : 0, oneLine);
  record->desc = description;
  record->flags |= kGoodsDescLoaded | kGoodsDescChanged;
  if (!SaveGoodsDesc(*record)) return 2;
  record->desc.clear();
  record->flags &= ~(kGoodsDescLoaded | kGoodsDescChanged);

  StoreOwner owner(accounts, queue, store);
  NotingPrompt prompt;
  CHtmlBuildDlg page(&owner);
  page.SetServices(HtmlBuildServices{nullptr, &prompt, nullptr});
  page.resize(900, 700);
  page.show();
  ServeUntil([&] { return page.Editor()->IsReady(); }, std::chrono::seconds(120));
  CWindowTurns watch;
  watch.Start();
  Serve(std::chrono::milliseconds(500));

  // The goods list's hand-over: the store hands the description out for the page, which shows it.
  watch.Restart();
  const Clock::time_point handOver = Clock::now();
  const DescriptionToShow handed =
      store.DescriptionForPage(account, record, CHtmlBuildDlg::kLongestShownDescription);
  const double readMs = Ms(Clock::now() - handOver);
  const Clock::time_point showStart = Clock::now();
  page.ShowGoods(handed);
  const double showCallMs = Ms(Clock::now() - showStart);
  watch.Note();
  const int wanted = static_cast<int>(description.size()) / 2;
  bool shown = false;
  const auto* notice = page.findChild<QLabel*>(QStringLiteral("descriptionNotice"));
  const auto told = [&] { return !prompt.told.empty() || (notice && notice->isVisible()); };
  ServeUntil(
      [&] {
        shown = PageLength(page) > wanted;
        return shown || told();
      },
      std::chrono::seconds(120));
  const double shownMs = Ms(Clock::now() - handOver);
  Serve(std::chrono::milliseconds(1000));
  const double showGap = watch.LongestMs();
  const char* shownText = shown ? "yes" : (told() ? "told" : "no");

  // Typing at the end of the document, as a key press edits it.
  watch.Restart();
  page.Editor()->View()->setFocus();
  AskPage(page, QStringLiteral("var range = document.createRange(); range.selectNodeContents(document.body);"
                               "range.collapse(false); getSelection().removeAllRanges(); getSelection().addRange(range);"
                               "document.execCommand('insertText', false, '%1'); 1")
                    .arg(QString::fromUtf8(kTyped)));
  Serve(std::chrono::milliseconds(3000));
  const double typeGap = watch.LongestMs();

  // "保存".
  watch.Restart();
  page.SaveDescription();
  watch.Note();
  Serve(std::chrono::milliseconds(1000));
  const double saveGap = watch.LongestMs();
  const tstring& saved = GetGoodsDesc(*record);
  const char* savedText = platform::Utf16ToUtf8(saved).find(kTyped) != std::string::npos ? "yes"
                          : saved == description                                          ? "kept"
                                                                                          : "no";

  // The source tab and back.
  watch.Restart();
  page.Tabs()->setCurrentIndex(CHtmlBuildDlg::kSourceTab);
  watch.Note();
  Serve(std::chrono::milliseconds(2000));
  const double sourceGap = watch.LongestMs();
  watch.Restart();
  page.Tabs()->setCurrentIndex(CHtmlBuildDlg::kDesignTab);
  watch.Note();
  Serve(std::chrono::milliseconds(2000));
  const double designGap = watch.LongestMs();

  std::printf(
      "chars=%zu lines=%s read_ms=%.0f show_call_ms=%.0f show_gap_ms=%.0f shown_ms=%.0f shown=%s type_gap_ms=%.0f save_gap_ms=%.0f saved=%s "
      "source_gap_ms=%.0f design_gap_ms=%.0f\n",
      description.size(), oneLine ? "no" : "yes", readMs, showCallMs, showGap, shownMs, shownText, typeGap, saveGap, savedText, sourceGap,
      designGap);
  if (!prompt.told.empty()) std::printf("told: %s\n", prompt.told.c_str());
  accounts.FreeUsers();
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
  return 0;
}
