// The management pane's postage-template and shop-category downloads in the main window's status
// bar, with the real plug-in against the simulator: a download that ran to its end replaces the
// trees and says so; one refused for another account says what the core says; a failed or
// cancelled one leaves the trees and says no success; logged out, only the log-in is offered. The
// management pages open through the seller's session, and the library pane cancels uploads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QTimer>
#include <functional>
#include <memory>
#include <QToolButton>

#include "tests/ui/panes/panes_fixture.h"
#include "velqor/link/tb_manager.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/panes/shortcut_bar.h"
#include "velqor/ui/panes/tb_manager_bar.h"
#include "velqor/ui/panes/tb_on_library.h"
#include "velqor/ui/panes/tb_on_sale.h"
#include "velqor/ui/shell/main_window.h"

namespace {

using namespace panestest;
using shelltest::OpenerRecorder;

constexpr char kAskLogin[] = "您当前尚未登录淘宝网，要现在登录吗？";
constexpr char kMismatch[] = "您操作的数据与当前登录的淘宝帐号不符，请重新登录。";
const std::vector<std::string> kFixturePostages = {"所有淘宝邮费模板", "  包邮", "  江浙沪5元", "从淘宝网下载邮费模板",
                                                   "管理邮费模板"};
const std::vector<std::string> kFixtureShopDirs = {"所有淘宝店内类目", "  连衣裙", "  外套", "    风衣",
                                                   "从淘宝网下载店内类目", "管理店内类目"};

// One of the two downloads as a test drives it.
struct Download {
  const char* name;
  const char* method;  // the gateway method it calls
  PaneItem item;       // its tree item
  int tree;            // its tree in the management pane
  void (CTbManagerBar::*run)();
};
const Download kPostages{"postage templates", "taobao.postages.get", PaneItem::kPostageDownload, 0,
                         &CTbManagerBar::DownloadPostages};
const Download kShopDirs{"shop categories", "taobao.sellercats.list.get", PaneItem::kManagedShopDirDownload, 1,
                         &CTbManagerBar::DownloadShopCategories};

class PaneTables : public PanesTest {
 protected:
  void Run(const Download& download) { (Manager().*download.run)(); }
  QToolButton* CancelButton() { return frame->MainWindow()->findChild<QToolButton*>(QString::number(kCmdCancelJob)); }
  // Runs `action` on the user-interface thread once a request reached the gate (its answer held
  // there), while a job's loop pumps events. Should none come, the action never runs and the
  // test's checks of it fail once the job ended.
  void AtArrival(std::shared_ptr<marketsim::AnswerGate> gate, std::function<void()> action) {
    auto* poll = new QTimer(frame.get());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, gate = std::move(gate), action = std::move(action)] {
      if (gate->Arrived() == 0) return;
      poll->stop();
      poll->deleteLater();
      action();
    });
    poll->start(5);
  }
  size_t CountSent(const std::string& method) {
    size_t count = 0;
    for (const marketsim::RecordedRequest& request : RequestsTo("/router/rest"))
      if (("&" + request.body + "&").find("&method=" + method + "&") != std::string::npos) ++count;
    return count;
  }
};

TEST_F(PaneTables, ADownloadThatRanToItsEndReplacesTheTreesAndSaysSo) {
  LogInSeller();
  PumpPosted();
  ASSERT_EQ(ItemTexts(*Manager().Tree(0)), kFixturePostages);
  const int refreshes = views->editorRefreshes;
  QTreeWidgetItem* item = Manager().Item(PaneItem::kPostageDownload);
  std::string whileRunning;
  QTimer::singleShot(0, [&] { whileRunning = item->text(0).toStdString(); });
  Run(kPostages);
  EXPECT_EQ(whileRunning, "正在下载……");
  EXPECT_EQ(item->text(0).toStdString(), "从淘宝网下载邮费模板");
  EXPECT_EQ(ChildTexts(*Manager().Item(PaneItem::kPostageRoot)), (std::vector<std::string>{"全国包邮", "江浙沪优惠"}));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"邮费模板已经更新！"});
  EXPECT_EQ(boxes.Boxes().back().caption, "提示");
  EXPECT_GT(views->editorRefreshes, refreshes);

  // Through the dispatcher's command, as the top bar sends it.
  frame->MainWindow()->DispatchCommand(kCmdDownloadShopCategories);
  const std::vector<std::string> shopDirs = {"  新品上架", "  女装专区", "    连衣裙", "    T恤衬衫", "  男装专区",
                                             "    男士上装"};
  std::vector<std::string> managed = ItemTexts(*Manager().Tree(1));
  EXPECT_EQ(std::vector<std::string>(managed.begin() + 1, managed.end() - 2), shopDirs);
  std::vector<std::string> onSale = ItemTexts(*OnSale().Tree(1));
  EXPECT_EQ(std::vector<std::string>(onSale.begin() + 1, onSale.end() - 1), shopDirs);
  EXPECT_EQ(RowIdOf(Manager().Item(PaneItem::kManagedShopDir, 1003)->parent()), 1002);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"邮费模板已经更新！", "店内类目已经更新"}));
}

TEST_F(PaneTables, ARefusedFailedOrCancelledDownloadLeavesTheTreesWithoutSuccess) {
  enum class Outcome { kOtherAccountCurrent, kMarketplaceRefuses, kCancelled };
  const struct {
    const char* name;
    Outcome outcome;
    std::vector<std::string> texts;
  } cases[] = {
      {"another account is current", Outcome::kOtherAccountCurrent, {kMismatch}},
      {"the marketplace refuses", Outcome::kMarketplaceRefuses, {}},
      {"cancelled", Outcome::kCancelled, {}},
  };
  LogInSeller();
  for (const auto& c : cases) {
    for (const Download* download : {&kPostages, &kShopDirs}) {
      SCOPED_TRACE(std::string(c.name) + ", " + download->name);
      manager.Accounts().SelectUser(T(c.outcome == Outcome::kOtherAccountCurrent ? "另一个账号" : linktest::kSeller));
      PumpPosted();
      const std::vector<std::string> before = ItemTexts(*Manager().Tree(download->tree));
      const std::vector<std::string> onSaleBefore = ItemTexts(*OnSale().Tree(1));
      boxes.Answer({});
      const size_t boxesBefore = boxes.Boxes().size();
      faults().Clear();
      sim().ClearRequests();
      if (c.outcome == Outcome::kMarketplaceRefuses)
        faults().Add(download->method,
                     marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isv.system-busy", "系统繁忙")));
      std::string secondItem;
      const auto held = std::make_shared<marketsim::AnswerGate>();
      if (c.outcome == Outcome::kCancelled) {
        // The answer is held: the seller cancels while the request waits. A second download
        // meanwhile is refused by the status bar and leaves its item as it was.
        faults().Add(download->method, marketsim::InjectedFault::Held(held));
        AtArrival(held, [&] {
          const Download& other = download == &kPostages ? kShopDirs : kPostages;
          Run(other);
          secondItem = Manager().Item(other.item)->text(0).toStdString();
          CancelButton()->click();
        });
      }
      Run(*download);
      held->Open();

      std::vector<std::string> shown;
      for (size_t i = boxesBefore; i < boxes.Boxes().size(); ++i) shown.push_back(boxes.Boxes()[i].text);
      EXPECT_EQ(shown, c.texts);
      EXPECT_EQ(ItemTexts(*Manager().Tree(download->tree)), before);
      EXPECT_EQ(ItemTexts(*OnSale().Tree(1)), onSaleBefore);
      EXPECT_EQ(CountSent(download->method), c.outcome == Outcome::kOtherAccountCurrent ? 0u : 1u);
      if (c.outcome == Outcome::kCancelled) {
        EXPECT_EQ(secondItem, download == &kPostages ? "从淘宝网下载店内类目" : "从淘宝网下载邮费模板");
        EXPECT_FALSE(CancelButton()->isVisible());
      }
    }
  }
  EXPECT_EQ(ItemTexts(*Manager().Tree(0)), kFixturePostages);
  EXPECT_EQ(ItemTexts(*Manager().Tree(1)), kFixtureShopDirs);
}

TEST_F(PaneTables, LoggedOutADownloadOffersTheLogInAndStartsNothing) {
  SelectSeller();
  sim().ClearRequests();
  boxes.Answer({}, kIdNo);
  Run(kPostages);
  frame->MainWindow()->DispatchCommand(kCmdDownloadPostages);
  Run(kShopDirs);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{kAskLogin, kAskLogin, kAskLogin}));
  EXPECT_EQ(CountSent(kPostages.method) + CountSent(kShopDirs.method), 0u);
  EXPECT_EQ(ItemTexts(*Manager().Tree(0)), kFixturePostages);
  EXPECT_EQ(ItemTexts(*Manager().Tree(1)), kFixtureShopDirs);
}

TEST_F(PaneTables, ManagementPagesOpenThroughTheSellersSessionAfterTheLogIn) {
  OpenerRecorder opener;
  SelectSeller();
  boxes.Answer({}, kIdNo);
  ClickItem(*Manager().Item(PaneItem::kPostagePage));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"您需要登录到淘宝才可执行此操作，要现在登录吗？"});

  LogInSeller();
  Manager().CaptionButton(1)->click();
  ClickItem(*Manager().Item(PaneItem::kPostagePage));
  ClickItem(*Manager().Item(PaneItem::kShopDirPage));
  ASSERT_TRUE(PumpUntil([&] { return opener.Lines().size() == 2; }));
  int postages = 0;
  int shopDirs = 0;
  for (const std::string& line : opener.Lines()) {
    EXPECT_EQ(line.rfind(HostOf("login") + "/member/loginByIm.do?", 0), 0u) << line;
    if (line.find("%2Fmytaobao%2Fpostage%2Flist_postages.htm&") != std::string::npos) ++postages;
    if (line.find("%2Fseller_admin-404.htm%3Ffull%3Dtrue&") != std::string::npos) ++shopDirs;
  }
  EXPECT_EQ(postages, 1);
  EXPECT_EQ(shopDirs, 1);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(PaneTables, TheLibraryPaneCancelsEveryQueuedUpload) {
  SelectSeller();
  std::unique_ptr<tag_TbGoods> record = NewGoods();
  record->uploadState = 2;
  tag_TbGoods* queued = manager.Goods().StoreGoods(nullptr, std::move(record));
  ASSERT_TRUE(queued);
  boxes.Answer({kIdYes});
  // Asked before anything else shows; the cancels, which for a long queue take a while, then run
  // under a wait dialog.
  bool askedAlone = false;
  boxes.OnBox([&](const shelltest::Box&) { askedAlone = QApplication::activeModalWidget() == nullptr; });
  class WaitDialogsShown final : public QObject {
   public:
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* window = qobject_cast<QWidget*>(watched);
      if (event->type() == QEvent::Show && window && window->isWindow() &&
          window->findChild<QProgressBar*>(QStringLiteral("waitProgress")))
        ++count;
      return false;
    }
    int count = 0;
  } waitDialogs;
  qApp->installEventFilter(&waitDialogs);
  Area().Bar().SelectItem(&Library());
  ClickItem(*Library().Item(PaneItem::kCancelAll));
  qApp->removeEventFilter(&waitDialogs);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"确实要取消所有上传任务吗？"});
  EXPECT_TRUE(askedAlone);
  EXPECT_EQ(waitDialogs.count, 1);
  EXPECT_EQ(queued->uploadState, 1);
  PumpPosted();
  EXPECT_EQ(Library().Item(PaneItem::kWaiting)->text(0).toStdString(), "等待上传宝贝共计 0 件");
}

}  // namespace
