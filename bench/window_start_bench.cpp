// The program started on a big store, as a seller starts it: the application object's own start,
// the main window with its start-up job loading the store, and the goods list filling, then the
// batch dialog over every row opened and left. A heartbeat on the window thread (a 1 ms timer
// noting each turn of its event loop) gives the longest time the window did not answer.
//
// Prints:
//   records=N shown_ms=S longest_stop_ms=L filled_ms=F
//   check_all_stop_ms=C batch open_stop_ms=O leave_stop_ms=V
// S: from the start until the window's event loop turns with the frame shown (the window thread
//    is stopped all that time). Goal: under 1000.
// L: the longest stop of the window thread from then until the list shows every record with its
//    texts. Goal: under 200.
// F: from the start until the list is full.
// C: the longest stop of "全选" over every row.
// O: the longest stop from "批量修改" over every checked row until the dialog shows every row.
// V: the longest stop from "退出" in the dialog (no change made) until the list is redrawn.
//
// Usage: window_start_bench <store root> [--cold]
// The store is one made by bench/goods_store_maker; the program writes its settings and log there
// as it does when run on it. With --cold its files are first dropped from the page cache, as after
// a reboot. WINDOW_STOPS=1 lists every stop over 50 ms with the time it began, on stderr.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>

#include "bench/window_turns.h"
#include "platform/codepage.h"
#include "velqor/link/tb_manager.h"
#include "velqor/ui/app/velqor_app.h"
#include "velqor/ui/app/view_area.h"
#include "velqor/ui/batch/batch_dialog.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/shell/main_frame.h"
#include "velqor/ui/shell/main_window.h"
#include "velqor/ui/workspace/tb_list.h"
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

}  // namespace

int main(int argc, char** argv) {
  const bool cold = argc > 2 && std::string_view(argv[2]) == "--cold";
  if (argc < 2 || !fs::is_directory(fs::path(argv[1]) / "data")) {
    std::fprintf(stderr, "usage: window_start_bench <store root made by goods_store_maker> [--cold]\n");
    return 2;
  }
  if (cold) DropFromPageCache(argv[1]);
  ::setenv("VELQOR_STORE_ROOT", fs::absolute(argv[1]).c_str(), 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  char runtime[] = "/tmp/velqor_start_bench_XXXXXX";
  if (!::mkdtemp(runtime)) return 1;

  const tstring bin = platform::Utf8ToUtf16(VELQOR_BIN_DIR);
  CTbManager manager(nullptr, bin);
  GoOnPrompt prompt;
  AppSetup setup(manager);
  setup.programFolder = bin;
  setup.runtimeFolder = QString::fromUtf8(runtime);
  setup.boxes = &prompt;
  CVelqorApp app(std::move(setup));
  CWindowTurns turns;

  const Clock::time_point start = Clock::now();
  if (!app.InitInstance()) return 1;
  turns.Start();
  QCoreApplication::processEvents();
  const double shown = Ms(Clock::now() - start);

  const auto views = [&]() -> CViewArea* {
    CVelqorWnd* window = app.Frame() ? app.Frame()->MainWindow() : nullptr;
    return window ? dynamic_cast<CViewArea*>(window->Views()) : nullptr;
  };
  const auto list = [&]() -> CTbList* { return views() ? views()->Pane().List() : nullptr; };
  tag_TbUser* account = nullptr;
  const auto full = [&] {
    account = manager.Accounts().Current();
    if (!account || !manager.HasTbProc() || !list() || !list()->ListModel()) return false;
    size_t count = 0;
    {
      std::lock_guard lock(account->goodsLock);
      count = account->goods.size();
    }
    return count > 0 && size_t(list()->ListModel()->rowCount()) == count && !views()->Feed().Filling();
  };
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
  double leaveStop = -1;
  QTimer::singleShot(0, [&] {
    // Inside the dialog's own event loop: once it shows every row, it is left.
    PumpUntil([] {
      auto* dialog = qobject_cast<CTbBatchDlg*>(QApplication::activeModalWidget());
      return dialog && !dialog->ShowingRecords();
    });
    openStop = (turns.Note(), turns.LongestMs());
    turns.Restart();
    qobject_cast<CTbBatchDlg*>(QApplication::activeModalWidget())->reject();
  });
  turns.Restart();
  list()->OnCommand(workspace_ids::kBatchModify);
  leaveStop = (turns.Note(), turns.LongestMs());
  std::printf("check_all_stop_ms=%.0f batch open_stop_ms=%.0f leave_stop_ms=%.0f\n", checkStop, openStop, leaveStop);

  app.RequestClose();
  app.ExitInstance();
  std::error_code ignored;
  fs::remove_all(runtime, ignored);
  return 0;
}
