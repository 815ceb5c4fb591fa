// The program started on a big store, as a seller starts it: the application object's own start,
// the main window with its start-up job loading the store, and the goods list filling, then the
// batch dialog over every row opened and left. A heartbeat on the window thread (a 1 ms timer
// noting each turn of its event loop) gives the longest time the window did not answer.
//
// Prints:
//   records=N shown_ms=S longest_stop_ms=L filled_ms=F
//   check_all_stop_ms=C batch open_stop_ms=O job_end_stop_ms=J leave_stop_ms=V
// S: from the start until the window's event loop turns with the frame shown (the window thread
//    is stopped all that time). Goal: under 1000.
// L: the longest stop of the window thread from then until the list shows every record with its
//    texts. Goal: under 200.
// F: from the start until the list is full.
// C: the longest stop of "全选" over every row.
// O: the longest stop from "批量修改" over every checked row until the dialog shows every row.
// J: the longest stop from "保存" on the dialog's field form with nothing filled in (a job over
//    every record that changes none) until the dialog shows every row anew.
// V: the longest stop from "退出" in the dialog (no change made) until the list is redrawn.
//
// Then, every row still checked, commands over them, each with three figures: its longest stop
// (goal under 200), when its wait dialog first showed, -1 when none did (goal under 200 whenever
// the command took longer than that), and how long it took, all counted from the command:
//   refresh_stop_ms=R refresh_wait_after_ms=RW refresh_ms=RT
//   export_stop_ms=P export_wait_after_ms=PW export_ms=PT
// R: "刷新" answered 是, until the list shows every record again (the rows are all checked again
//    after it).
// P: "导出选中数据到CSV文件（淘宝格式）", counted from the file chooser's 保存 (the file goes into a
//    temporary folder) until the file is written.
//   backup_stop_ms=K backup_wait_after_ms=KW backup_ms=KT
//   restore_stop_ms=S restore_wait_after_ms=SW restore_ms=ST
// K: the backup of every checked row into one file (the goods list's exchange command that no
//    menu offers), counted from the file chooser's answer until the file is written.
// S: its restore over the same records (the mode that replaces them), from the chooser's answer
//    until every record is in place; each record's two files are written on the job's thread.
//
// Then, logged in to the marketplace simulator (started in-process, its seller the store's
// account), as a seller who moves the description pictures, puts the whole shop on sale and
// leaves:
//   hotlink_stop_ms=H hotlink_wait_after_ms=HW hotlink_ms=HT
//   listing_stop_ms=A upload_stop_ms=B queue_stop_ms=Q
//   exit_stop_ms=E exit_dialog_after_ms=D exit_ms=X exit_tail_ms=T
// H: "移动外链图片" over every checked row, answered 是, as a command over checked rows above
//    (the generated goods link no pictures: its job reads every description and changes none).
// A: the longest stop of "手动上架" over every checked row, answered 是, until every record is queued.
// B: the same for "上传到淘宝".
// Q: the longest stop in the seconds after, while the manager thread works the queue and its
//    reports reach the list, and the timed save writes the stamped records.
// E: the longest stop from "退出" while a window of the program still shows (the exit save's wait
//    dialog, a box).
// D: from "退出" until the wait dialog "正在保存修改过的宝贝，请稍候……" shows; -1 when it never
//    showed (nothing was left to write). Goal: A, B, Q, E and D under 200.
// X: from "退出" until the program has ended.
// T: from the last window's going until the program has ended (no window shows meanwhile: the
//    records and the window objects are freed, the settings and the picture index saved).
//
// Last, the program started again on the store it left. First what a seller does with the big
// list, each a command with the three figures above, named:
//   type_instock, type_onsale, type_waiting, type_failed, type_all: the list type chosen in the
//     tree (仓库, 出售中, 等待上传, 上传失败, 所有), until every row of it shows with its texts (the
//     rows are printed below it);
//   search, search_close: the search strip over every title (a text all of them hold), its result
//     closed;
//   filter_class, filter_shop_dir, filter_off: the list narrowed to one goods class, to one shop
//     category, and shown whole again;
//   sort, sort_back: a column's header clicked, then clicked again;
//   check_all, uncheck_one, invert_checks: "全选", one row's check taken off, "反选";
//   column_off, column_on: the column chooser taking the last column off and putting it back;
//   export_pictures: every row selected, the row menu's "导出图片", counted from the folder
//     chooser's answer; copy_as_new: "复制粘贴为新本地仓库宝贝" with every row still selected;
//   delete_waiting, delete_failed: every row of the waiting list, then of the failed list,
//     checked and "删除" (taken out of the upload queue);
//   cancel_all: logged in, every row put on sale ("手动上架"), logged out, then "取消所有上传任务".
// Then every row checked and "删除" answered 是 (this empties the store, which is why it comes
// last and in a run of its own: the exit above still has the listed records to write):
//   delete_stop_ms=K delete_wait_after_ms=KW delete_ms=KT
// K: until the list shows no row.
//
// Usage: window_start_bench <store root> [--cold]
// The store is one made by bench/goods_store_maker; the program writes its settings and log there
// as it does when run on it. With --cold its files are first dropped from the page cache, as after
// a reboot. WINDOW_STOPS=1 lists every stop over 50 ms with the time it began, on stderr.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bench/generated_goods.h"
#include "bench/window_turns.h"
#include "platform/codepage.h"
#include "tools/marketsim/gateway.h"
#include "tools/marketsim/plugin_environment.h"
#include "tools/marketsim/server.h"
#include "tools/marketsim/web_login.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/tb_manager.h"
#include "velqor/ui/app/velqor_app.h"
#include "velqor/ui/app/view_area.h"
#include "velqor/ui/batch/batch_dialog.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/panes/tb_on_library.h"
#include "velqor/ui/shell/main_frame.h"
#include "velqor/ui/shell/main_window.h"
#include "velqor/ui/workspace/tb_list.h"
#include "velqor/ui/widgets/report_view.h"
#include "velqor/ui/workspace/goods_list_filter.h"
#include "velqor/ui/workspace/tb_pane.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Every question answered as a seller who goes on would answer it.
class GoOnPrompt final : public IPrompt {
 public:
  int MessageBox(tstring_view, tstring_view, unsigned type) override {
    switch (type & 0xF) {
      case kMbYesNo:
      case kMbYesNoCancel: return kIdYes;
      case kMbOkCancel: return kIdOk;
      default: return kIdOk;
    }
  }
};

// Every file of the store flushed and dropped from the page cache, as after a reboot (as far as
// the system lets a program drop them).
void DropFromPageCache(const fs::path& root) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

void PumpUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// The marketplace simulator on 127.0.0.1, its seeded seller able to log in with the store's
// account. Made before the program loads its plug-in, which reads where the marketplace is once.
class CBenchMarket {
 public:
  static constexpr char kSeller[] = "测试卖家";
  static constexpr char kPassword[] = "seller123";

  explicit CBenchMarket(const fs::path& storeRoot) {
    if (!server_.Start(0)) return;
    marketsim::SetPluginEnvironment(server_.port(), fs::absolute(storeRoot).string());
    gateway_ = std::make_unique<marketsim::Gateway>(server_);
    login_ = std::make_unique<marketsim::WebLoginHost>(server_, gateway_->shop().sessions());
    marketsim::WebAccount seller;
    seller.user = kSeller;
    seller.password = kPassword;
    login_->AddAccount(seller);
  }
  ~CBenchMarket() { server_.Stop(); }
  bool Running() const { return gateway_ != nullptr; }

  // Logged in as the log-in job does it; false when the store's account is not the seller's.
  static bool LogIn(CTbManager& manager) {
    CPlugTaobao* link = manager.Link();
    if (!link || link->LoginWithCode(platform::Utf8ToUtf16(kSeller), platform::Utf8ToUtf16(kPassword), u"", nullptr) != 0)
      return false;
    manager.SetLoggedInFlag(true);
    return manager.OnLoggedIn(nullptr) == 1 && manager.Accounts().Current() == manager.LoggedInAccount();
  }

 private:
  marketsim::Server server_;
  std::unique_ptr<marketsim::Gateway> gateway_;
  std::unique_ptr<marketsim::WebLoginHost> login_;
};

// True while one of the program's windows shows.
bool AnyWindowShown() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) { return window->isVisible(); });
}

// True while the exit's wait dialog shows.
bool ExitDialogShown() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return false;
  const auto* text = modal->findChild<QLabel*>(QStringLiteral("waitText"));
  return text && text->text() == QStringLiteral("正在保存修改过的宝贝，请稍候……");
}

// True while a wait dialog (one bar or two) shows.
bool WaitDialogShown() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->isVisible() && modal->findChild<QProgressBar*>(QStringLiteral("waitProgress"));
}

// A command's figures, each counted from its start: the longest stop of the window thread, when a
// wait dialog first showed (-1: none did) and how long the command took.
class CCommandWatch {
 public:
  explicit CCommandWatch(CWindowTurns& turns) : turns_(turns) {
    watch_ = QObject::connect(&turns.Timer(), &QTimer::timeout, [this] {
      if (waitAfter_ < 0 && WaitDialogShown()) waitAfter_ = Ms(Clock::now() - start_);
    });
    Restart();
  }
  ~CCommandWatch() { QObject::disconnect(watch_); }
  CCommandWatch(const CCommandWatch&) = delete;
  CCommandWatch& operator=(const CCommandWatch&) = delete;

  // The command starts (again) now: what came before, a file chooser say, does not count.
  void Restart() {
    start_ = Clock::now();
    waitAfter_ = -1;
    turns_.Restart();
  }
  // The command ended now: "<name>_stop_ms=S <name>_wait_after_ms=W <name>_ms=T".
  std::string Figures(const char* name) {
    turns_.Note();
    const double took = Ms(Clock::now() - start_);
    char line[160];
    std::snprintf(line, sizeof line, "%s_stop_ms=%.0f %s_wait_after_ms=%.0f %s_ms=%.0f", name, turns_.LongestMs(), name,
                  waitAfter_, name, took);
    return line;
  }

 private:
  CWindowTurns& turns_;
  QMetaObject::Connection watch_;
  Clock::time_point start_;
  double waitAfter_ = -1;
};

// The next file chooser is answered with `file`, as the seller types the name and presses 保存;
// `saving` is called just before.
void AnswerNextChooser(const QString& file, std::function<void()> saving) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, file, saving = std::move(saving)] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!chooser || !chooser->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    chooser->selectFile(file);
    saving();
    // 保存, as the button does it.
    QMetaObject::invokeMethod(chooser, "accept");
  });
  poll->start();
}

// Logged in, every checked row put on sale ("手动上架") and uploaded ("上传到淘宝"), the queue
// left working a few seconds, then "退出"; the program has ended when this returns.
void ListEverythingAndLeave(CVelqorApp& app, CTbManager& manager, CTbList& list, CWindowTurns& turns) {
  if (!CBenchMarket::LogIn(manager)) {
    std::printf("listing: the store's account could not log in to the simulator\n");
    app.RequestClose();
    app.ExitInstance();
    return;
  }
  // What the log-in sets off on the window thread settles first.
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  list.OnCommand(workspace_ids::kCheckAll);
  QCoreApplication::processEvents();

  std::string hotlink;
  {
    CCommandWatch watch(turns);
    list.OnCommand(workspace_ids::kMoveHotlinkedImages);
    hotlink = watch.Figures("hotlink");
  }
  std::printf("%s\n", hotlink.c_str());
  std::fflush(stdout);

  turns.Restart();
  list.OnCommand(workspace_ids::kQueueListing);
  const double listingStop = (turns.Note(), turns.LongestMs());
  turns.Restart();
  list.OnCommand(workspace_ids::kQueueUpload);
  const double uploadStop = (turns.Note(), turns.LongestMs());

  // The seller waits a little while the queue works and the stamped records are saved.
  turns.Restart();
  const Clock::time_point waitEnd = Clock::now() + std::chrono::seconds(3);
  PumpUntil([&] { return Clock::now() >= waitEnd; });
  const double queueStop = (turns.Note(), turns.LongestMs());

  // The exit: its stops count while one of the program's windows shows (the wait dialog, a box);
  // what the program does after its last window went, nobody sees.
  double dialogAfter = -1;
  double shownStop = 0;
  Clock::time_point lastShown;
  const Clock::time_point exitStart = Clock::now();
  const QMetaObject::Connection watch = QObject::connect(&turns.Timer(), &QTimer::timeout, [&] {
    if (!AnyWindowShown()) return;
    lastShown = Clock::now();
    shownStop = turns.LongestMs();
    if (dialogAfter < 0 && ExitDialogShown()) dialogAfter = Ms(lastShown - exitStart);
  });
  turns.Restart();
  app.RequestClose();
  QCoreApplication::processEvents();
  app.ExitInstance();
  const Clock::time_point exitEnd = Clock::now();
  QObject::disconnect(watch);
  const double tail = Ms(exitEnd - (lastShown == Clock::time_point() ? exitStart : lastShown));
  std::printf("listing_stop_ms=%.0f upload_stop_ms=%.0f queue_stop_ms=%.0f\n", listingStop, uploadStop, queueStop);
  std::printf("exit_stop_ms=%.0f exit_dialog_after_ms=%.0f exit_ms=%.0f exit_tail_ms=%.0f\n", shownStop, dialogAfter,
              Ms(exitEnd - exitStart), tail);
}

// The program on the store as a seller starts it, every question answered as one who goes on.
class CBenchProgram {
 public:
  CBenchProgram(const tstring& bin, const QString& runtime) : manager_(nullptr, bin), app_(Setup(bin, runtime)) {}

  CVelqorApp& App() { return app_; }
  CTbManager& Manager() { return manager_; }
  CViewArea* Views() {
    CVelqorWnd* window = app_.Frame() ? app_.Frame()->MainWindow() : nullptr;
    return window ? dynamic_cast<CViewArea*>(window->Views()) : nullptr;
  }
  CTbList* List() { return Views() ? Views()->Pane().List() : nullptr; }
  // The current account's records.
  size_t Records() {
    tag_TbUser* account = manager_.Accounts().Current();
    if (!account) return 0;
    std::lock_guard lock(account->goodsLock);
    return account->goods.size();
  }
  // The list shows every record of the current account with its texts.
  bool Full() {
    if (!manager_.Accounts().Current() || !manager_.HasTbProc() || !List() || !List()->ListModel()) return false;
    return size_t(List()->ListModel()->rowCount()) == Records() && !Views()->Feed().Filling();
  }

 private:
  AppSetup Setup(const tstring& bin, const QString& runtime) {
    AppSetup setup(manager_);
    setup.programFolder = bin;
    setup.runtimeFolder = runtime;
    setup.boxes = &prompt_;
    return setup;
  }

  CTbManager manager_;
  GoOnPrompt prompt_;
  CVelqorApp app_;
};

// Runs `command` and pumps until `done`, then prints "<name>_stop_ms=.. <name>_wait_after_ms=..
// <name>_ms=..".
void Measure(CWindowTurns& turns, const char* name, const std::function<void()>& command,
             const std::function<bool()>& done = [] { return true; }) {
  std::string figures;
  {
    CCommandWatch watch(turns);
    command();
    PumpUntil(done);
    figures = watch.Figures(name);
  }
  std::printf("%s\n", figures.c_str());
  std::fflush(stdout);
}

// The goods list settled: every row has its texts and nothing queued for it waits.
bool ListSettled(CBenchProgram& program) {
  if (program.Views()->Feed().Filling()) return false;
  QCoreApplication::processEvents();
  return !program.Views()->Feed().Filling();
}

// What a seller does with a big list before deleting it: the list types, a search, the filters, a
// sort, the checks, the column chooser, the row menu over every row, and the queue
// emptied (删除 in the waiting and failed lists, then, queued again, 取消所有上传).
void WorkTheBigList(CBenchProgram& program, CWindowTurns& turns, const fs::path& exportFolder) {
  CTbPane& pane = program.Views()->Pane();
  CTbList& list = *pane.List();
  const auto settled = [&] { return ListSettled(program); };
  const auto showType = [&](const char* name, int type, std::vector<int64_t> dirs = {}, std::vector<int64_t> classes = {}) {
    Measure(turns, name, [&] { pane.ShowGoodsList(type, dirs, classes); }, settled);
    std::printf("  %s rows=%d\n", name, list.ListModel()->rowCount());
  };
  showType("type_instock", kListInStock);
  showType("type_onsale", kListOnSale);
  showType("type_waiting", kListWaiting);
  showType("type_failed", kListFailed);
  showType("type_all", kListAll);

  Measure(turns, "search", [&] { list.Search(QStringLiteral("连衣裙"), false); });
  std::printf("  search rows=%d\n", list.SearchModel() ? list.SearchModel()->rowCount() : -1);
  Measure(turns, "search_close", [&] { list.CloseResult(); });
  showType("filter_class", kListAll, {}, {kFirstGeneratedClass});
  showType("filter_shop_dir", kListAll, {1000}, {});
  showType("filter_off", kListAll);

  CReportView& view = *list.VisibleReport();
  const int sortColumn = std::min(2, list.ListModel()->columnCount() - 1);
  Measure(turns, "sort", [&] { view.sortByColumn(sortColumn, Qt::AscendingOrder); });
  std::printf("  sort by %s\n", list.ListModel()->Columns()[size_t(sortColumn)].caption.toUtf8().constData());
  Measure(turns, "sort_back", [&] { view.sortByColumn(sortColumn, Qt::DescendingOrder); });

  Measure(turns, "check_all", [&] { list.OnCommand(workspace_ids::kCheckAll); });
  CGoodsListModel& model = *list.ListModel();
  Measure(turns, "uncheck_one", [&] {
    if (model.CheckColumn() >= 0) model.setData(model.index(0, model.CheckColumn()), Qt::Unchecked, Qt::CheckStateRole);
  });
  Measure(turns, "invert_checks", [&] { list.OnCommand(workspace_ids::kInvertChecks); });

  const int shownColumn = model.Columns().back().columnId;
  Measure(turns, "column_off", [&] { list.ChooseColumn(shownColumn); }, settled);
  Measure(turns, "column_on", [&] { list.ChooseColumn(shownColumn); }, settled);

  view.selectAll();
  const void* firstKey = model.RowAt(0).key;
  {
    CCommandWatch watch(turns);
    AnswerNextChooser(QString::fromStdString(exportFolder.string()), [&] { watch.Restart(); });
    list.RunRowCommand(workspace_ids::kRowExportPictures, firstKey);
    std::printf("%s\n", watch.Figures("export_pictures").c_str());
  }
  Measure(turns, "copy_as_new", [&] { list.RunRowCommand(workspace_ids::kRowCopyAsNew, firstKey); }, settled);
  view.clearSelection();

  // The queue emptied from its two lists.
  for (const auto& [name, type] : {std::pair{"delete_waiting", kListWaiting}, std::pair{"delete_failed", kListFailed}}) {
    pane.ShowGoodsList(type, {}, {});
    PumpUntil(settled);
    list.OnCommand(workspace_ids::kCheckAll);
    const int rows = list.ListModel()->rowCount();
    Measure(turns, name, [&] { list.OnCommand(workspace_ids::kDelete); }, settled);
    std::printf("  %s rows=%d left=%d\n", name, rows, list.ListModel()->rowCount());
  }
  // Queued again, then every upload cancelled, as the library pane's "取消所有上传任务" does.
  pane.ShowGoodsList(kListAll, {}, {});
  PumpUntil(settled);
  if (CBenchMarket::LogIn(program.Manager())) {
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    list.OnCommand(workspace_ids::kCheckAll);
    list.OnCommand(workspace_ids::kQueueListing);
    CTbManager& manager = program.Manager();
    // Logged out, the queue waits as it is; what the log-out sets off settles first.
    manager.Logout();
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    PumpUntil(settled);
    tag_TbUser& account = *manager.Accounts().Current();
    const int queued = CUploadQueue::QueueLength(account);
    // As a click on the library pane's item.
    auto* library = program.App().Frame()->MainWindow()->findChild<CTbOnLibrary*>(QStringLiteral("TbOnLibrary"));
    Measure(turns, "cancel_all", [&] { library->OnTreeClick(nullptr, library->Item(PaneItem::kCancelAll)); }, settled);
    std::printf("  cancel_all entries=%d left=%d\n", queued, CUploadQueue::QueueLength(account));
  } else {
    std::printf("cancel_all: the store's account could not log in to the simulator\n");
  }
}

// The program started again on the store the first run left: the big list worked, then every
// row checked and deleted.
void DeleteEverything(const tstring& bin, const QString& runtime, CWindowTurns& turns, const fs::path& exportFolder) {
  CBenchProgram program(bin, runtime);
  if (!program.App().InitInstance()) return;
  PumpUntil([&] { return program.Records() > 0 && program.Full(); });
  WorkTheBigList(program, turns, exportFolder);
  program.Views()->Pane().ShowGoodsList(kListAll, {}, {});
  PumpUntil([&] { return program.Records() > 0 && program.Full(); });
  CTbList& list = *program.List();
  list.OnCommand(workspace_ids::kCheckAll);
  QCoreApplication::processEvents();
  std::string figures;
  {
    CCommandWatch watch(turns);
    list.OnCommand(workspace_ids::kDelete);
    PumpUntil([&] { return list.ListModel()->rowCount() == 0; });
    figures = watch.Figures("delete");
  }
  std::printf("%s\n", figures.c_str());
  if (program.Records() != 0) std::printf("delete: %zu records are left\n", program.Records());
  std::fflush(stdout);
  program.App().RequestClose();
  QCoreApplication::processEvents();
  program.App().ExitInstance();
}

}  // namespace

int main(int argc, char** argv) {
  const bool cold = argc > 2 && std::string_view(argv[2]) == "--cold";
  if (argc < 2 || !fs::is_directory(fs::path(argv[1]) / "data")) {
    std::fprintf(stderr, "usage: window_start_bench <store root made by goods_store_maker> [--cold]\n");
    return 2;
  }
  if (cold) DropFromPageCache(argv[1]);
  CBenchMarket market(argv[1]);
  if (!market.Running()) return 1;
  ::setenv("VELQOR_STORE_ROOT", fs::absolute(argv[1]).c_str(), 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  char runtime[] = "/tmp/velqor_start_bench_XXXXXX";
  if (!::mkdtemp(runtime)) return 1;
  const fs::path exportFolder = fs::path(runtime) / "export";
  fs::create_directories(exportFolder);

  const tstring bin = platform::Utf8ToUtf16(VELQOR_BIN_DIR);
  // Freed before the second start, which deletes everything.
  auto program = std::make_unique<CBenchProgram>(bin, QString::fromUtf8(runtime));
  CVelqorApp& app = program->App();
  CTbManager& manager = program->Manager();
  CWindowTurns turns;

  const Clock::time_point start = Clock::now();
  if (!app.InitInstance()) return 1;
  turns.Start();
  QCoreApplication::processEvents();
  const double shown = Ms(Clock::now() - start);

  const auto list = [&] { return program->List(); };
  const auto full = [&] { return program->Records() > 0 && program->Full(); };
  PumpUntil(full);
  const double filled = Ms(Clock::now() - start);
  const double longest = (turns.Note(), turns.LongestMs());
  const int records = list()->ListModel()->rowCount();
  std::printf("records=%d shown_ms=%.0f longest_stop_ms=%.0f filled_ms=%.0f\n", records, shown, longest, filled);
  std::fflush(stdout);

  // Every row checked ("全选"), then the batch dialog over them opened and left without a change.
  turns.Restart();
  list()->OnCommand(workspace_ids::kCheckAll);
  QCoreApplication::processEvents();
  const double checkStop = (turns.Note(), turns.LongestMs());
  double openStop = -1;
  double jobEndStop = -1;
  double leaveStop = -1;
  QTimer::singleShot(0, [&] {
    // Inside the dialog's own event loop: once it shows every row, it is left.
    PumpUntil([] {
      auto* dialog = qobject_cast<CTbBatchDlg*>(QApplication::activeModalWidget());
      return dialog && !dialog->ShowingRecords();
    });
    openStop = (turns.Note(), turns.LongestMs());
    // 保存 on its field form with nothing filled in: a job over every record that changes none,
    // then the rows shown anew, as after every job.
    auto* dialog = qobject_cast<CTbBatchDlg*>(QApplication::activeModalWidget());
    turns.Restart();
    dialog->Save();
    PumpUntil([dialog] { return !dialog->ShowingRecords(); });
    jobEndStop = (turns.Note(), turns.LongestMs());
    turns.Restart();
    dialog->reject();
  });
  turns.Restart();
  list()->OnCommand(workspace_ids::kBatchModify);
  leaveStop = (turns.Note(), turns.LongestMs());
  std::printf("check_all_stop_ms=%.0f batch open_stop_ms=%.0f job_end_stop_ms=%.0f leave_stop_ms=%.0f\n", checkStop,
              openStop, jobEndStop, leaveStop);
  std::fflush(stdout);

  // "刷新", then the export of every row (checked again: the list was read anew).
  std::string refresh;
  {
    CCommandWatch watch(turns);
    list()->OnCommand(workspace_ids::kRefresh);
    PumpUntil(full);
    refresh = watch.Figures("refresh");
  }
  list()->OnCommand(workspace_ids::kCheckAll);
  QCoreApplication::processEvents();
  const fs::path exportFile = exportFolder / "goods.csv";
  std::string exported;
  {
    CCommandWatch watch(turns);
    AnswerNextChooser(QString::fromStdString(exportFile.string()), [&] { watch.Restart(); });
    list()->RunExchangeCommand(workspace_ids::kExportCsv);
    exported = watch.Figures("export");
  }
  std::printf("%s %s\n", refresh.c_str(), exported.c_str());
  std::error_code error;
  const uintmax_t exportBytes = fs::file_size(exportFile, error);
  if (error || exportBytes == 0) std::printf("export: %s was not written\n", exportFile.c_str());
  std::fflush(stdout);

  // A backup of every row, then its restore over the same records (the restore that replaces).
  const fs::path backupFile = exportFolder / "goods.tdb";
  for (const auto& [name, id] : {std::pair{"backup", workspace_ids::kBackupChecked},
                                 std::pair{"restore", workspace_ids::kRestoreReplacing}}) {
    list()->OnCommand(workspace_ids::kCheckAll);
    QCoreApplication::processEvents();
    CCommandWatch watch(turns);
    AnswerNextChooser(QString::fromStdString(backupFile.string()), [&] { watch.Restart(); });
    list()->RunExchangeCommand(id);
    std::printf("%s\n", watch.Figures(name).c_str());
    std::fflush(stdout);
  }

  ListEverythingAndLeave(app, manager, *list(), turns);
  std::fflush(stdout);
  program.reset();
  DeleteEverything(bin, QString::fromUtf8(runtime), turns, exportFolder);
  std::error_code ignored;
  fs::remove_all(runtime, ignored);
  return 0;
}
