// The modal wait dialogs on the offscreen platform: a job's progress reaches the controls,
// cancel and the job's end give the dialog's result, boxes go through the prompt on the
// user-interface thread, and the dialog never ends before the job's thread has.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "tests/foundation/test_thread_support.h"
#include "tests/ui/ui_test_app.h"
#include "velqor/ui/wait_dialog.h"

namespace {

using foundation_test::LogCaptureTest;

class WaitDialogTest : public LogCaptureTest {
 protected:
  // The application is made once for the suite, before any dialog exists.
  static void SetUpTestSuite() { ui_test::TestApplication(); }

  // Calls `step` on the user-interface thread every few milliseconds until it returns true. A
  // state that never comes fails the test and ends the dialog instead of hanging.
  void PollDialog(std::function<bool(CWaitDialogBase&)> step) {
    // The timer is parented to qApp and fires inside the dialog's modal loop, since RunWaitDialog
    // returns only when the dialog ends; the step is captured by copy because this function
    // returns long before the timer fires.
    auto* timer = new QTimer(qApp);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QObject::connect(timer, &QTimer::timeout, [timer, step, deadline] {
      // activeModalWidget is null until the dialog is shown, so early ticks only wait.
      auto* dialog = qobject_cast<CWaitDialogBase*>(QApplication::activeModalWidget());
      if (dialog && step(*dialog)) {
        timer->stop();
        timer->deleteLater();
      } else if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the dialog never reached the expected state";
        timer->stop();
        timer->deleteLater();
        if (dialog) dialog->hide();
      }
    });
    timer->start(5);
  }
};

template <typename T>
T* Child(QWidget& dialog, const char* name) {
  return dialog.findChild<T*>(QString::fromLatin1(name));
}

class FinishingJob : public CWaitObject {
 public:
  void Run(IWait& wait, platform::Event&) override {
    hasWait2 = wait.GetWait2() != nullptr;
    ran = true;
  }
  // Run runs on the job's thread, hence the atomics; hasWait2 starts true so that the test proves
  // Run found no second-bar interface in the plain dialog.
  std::atomic<bool> ran{false}, hasWait2{true};
};

TEST_F(WaitDialogTest, AJobThatFinishesClosesTheDialogWithOne) {
  FinishingJob job;
  EXPECT_EQ(RunWaitDialog(job, nullptr), 1);
  EXPECT_TRUE(job.ran);
  EXPECT_FALSE(job.hasWait2);
}

// Reports progress, then waits for its stop event.
class ProgressJob : public CWaitObject {
 public:
  void Run(IWait& wait, platform::Event& stop) override {
    wait.SetText(u"正在下载第3件");
    wait.SetRange(0, 10, true);
    wait.SetPos(3);
    stopSeen = stop.Wait(30000);
  }
  std::atomic<bool> stopSeen{false};
};

TEST_F(WaitDialogTest, TheJobsProgressShowsAndCancelEndsTheDialogWithTwo) {
  ProgressJob job;
  bool shown = false;
  PollDialog([&shown](CWaitDialogBase& dialog) {
    auto* bar = Child<QProgressBar>(dialog, "waitProgress");
    auto* text = Child<QLabel>(dialog, "waitText");
    // The step waits for all three values, which come from the job's thread and may arrive on
    // separate ticks, then clicks cancel, which sets the stop event that Run waits on.
    if (bar->value() != 3 || bar->maximum() != 10 || text->text() != QStringLiteral("正在下载第3件")) return false;
    shown = true;
    Child<QPushButton>(dialog, "waitCancel")->click();
    return true;
  });
  EXPECT_EQ(RunWaitDialog(job, nullptr), 2);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(job.stopSeen);
}

TEST_F(WaitDialogTest, TheDialogShowsTheDefaultWaitTextBeforeTheWorkStarts) {
  FinishingJob job;
  QString first;
  PollDialog([&first](CWaitDialogBase& dialog) {
    first = Child<QLabel>(dialog, "waitText")->text();
    return true;
  });
  EXPECT_EQ(RunWaitDialog(job, nullptr), 1);
  // The first tick already sees the dialog, and its text is still the default because FinishingJob
  // sets none.
  EXPECT_EQ(first, QString::fromUtf16(CWaitObject::kDefaultWaitText));
}

class ThrowingJob : public CWaitObject {
 public:
  void Run(IWait&, platform::Event&) override { throw std::runtime_error("broken"); }
};

TEST_F(WaitDialogTest, AJobThatThrowsIsLoggedAndTheDialogEndsWithTwo) {
  StartLog(1);
  ThrowingJob job;
  // An exception from Run is caught and logged, and the dialog ends with 2, as it does on cancel.
  EXPECT_EQ(RunWaitDialog(job, nullptr), 2);
  EXPECT_NE(LogText().find("WaitDialog异常！\r\n"), std::string::npos) << LogText();
}

class ScriptedPrompt : public IPrompt {
 public:
  int MessageBox(tstring_view text, tstring_view caption, unsigned type) override {
    onUiThread = QThread::currentThread() == qApp->thread();
    // Joins text and caption with '|' and writes the type as one digit, which holds for types
    // below 10; kMbYesNo gives 4.
    asked = tstring(text) + u"|" + tstring(caption) + u"|" + static_cast<char16_t>(u'0' + type);
    return kIdNo;
  }
  tstring asked;
  bool onUiThread = false;
};

class AskingJob : public CWaitObject {
 public:
  void Run(IWait& wait, platform::Event&) override { answer = wait.MessageBox(u"要覆盖吗？", u"提示", kMbYesNo); }
  std::atomic<int> answer{0};
};

TEST_F(WaitDialogTest, AJobsMessageBoxIsAskedOnTheUserInterfaceThread) {
  ScriptedPrompt prompt;
  AskingJob job;
  // The job's box goes to the given prompt, whose kIdNo comes back to the job; the dialog still
  // ends with 1.
  EXPECT_EQ(RunWaitDialog(job, nullptr, &prompt), 1);
  EXPECT_EQ(job.answer, kIdNo);
  EXPECT_EQ(prompt.asked, u"要覆盖吗？|提示|4");
  EXPECT_TRUE(prompt.onUiThread);
}

// Turns its cancel button off, then ends when the test lets it.
class UncancellableJob : public CWaitObject {
 public:
  void OnInit(IWait& wait) override { wait.EnableCancel(false); }
  void Run(IWait&, platform::Event& stop) override {
    go.Wait(30000);
    stopSeen = stop.IsSet();
  }
  platform::Event go;
  // Starts true, so the check after the dialog proves that Run saw the stop event unset.
  std::atomic<bool> stopSeen{true};
};

TEST_F(WaitDialogTest, WithCancelDisabledNeitherEscapeNorTheCloseBoxCancel) {
  UncancellableJob job;
  bool stayed = false;
  PollDialog([&](CWaitDialogBase& dialog) {
    // The step waits until the cancel button is off; then Escape and the close box are tried, the
    // dialog must stay visible, and only after that is the job let go.
    if (Child<QPushButton>(dialog, "waitCancel")->isEnabled()) return false;
    dialog.reject();  // what Escape does
    dialog.close();   // what the close box does
    stayed = dialog.isVisible();
    job.go.Set();
    return true;
  });
  EXPECT_EQ(RunWaitDialog(job, nullptr), 1);
  EXPECT_TRUE(stayed);
  EXPECT_FALSE(job.stopSeen);
}

class TwoBarJob : public CWaitObject {
 public:
  void Run(IWait& wait, platform::Event&) override {
    IWait2* two = wait.GetWait2();
    if (!two) return;
    two->SetText(u"载入帐号");
    two->SetRange2(0, 8, true);
    two->SetPos2(5);
    two->SetDetailText(u"第5个文件");
    two->ShowDetail(false);
    go.Wait(30000);
  }
  platform::Event go;
};

TEST_F(WaitDialogTest, TheTwoBarDialogShowsTheSecondBarAndTheDetailLine) {
  TwoBarJob job;
  bool shown = false;
  PollDialog([&](CWaitDialogBase& dialog) {
    auto* bar2 = Child<QProgressBar>(dialog, "waitProgress2");
    auto* detail = Child<QLineEdit>(dialog, "waitDetail");
    // The detail line must be hidden yet still hold its text; in the two-bar dialog the main text
    // is a QLineEdit named waitText, not a QLabel.
    if (bar2->value() != 5 || detail->isVisible()) return false;
    shown = bar2->maximum() == 8 && detail->text() == QStringLiteral("第5个文件") &&
            Child<QLineEdit>(dialog, "waitText")->text() == QStringLiteral("载入帐号");
    job.go.Set();
    return true;
  });
  // RunWaitDialog2 is what gives the job a second-bar interface; without one, Run returns at once.
  EXPECT_EQ(RunWaitDialog2(job, nullptr), 1);
  EXPECT_TRUE(shown);
}

// Ignores nothing: it works until told to stop, and says when it has returned.
class LongJob : public CWaitObject {
 public:
  void Run(IWait& wait, platform::Event& stop) override {
    // Positions cycle from 1 to 100 through i % 100 + 1 and never reach 0, so a bar above 0 shows
    // that the job is running.
    for (int i = 1; !stop.IsSet(); i = i % 100 + 1) {
      wait.SetPos(i);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    returned = true;
  }
  std::atomic<bool> returned{false};
};

TEST_F(WaitDialogTest, ADialogEndedFromOutsideStopsTheJobAndWaitsForIt) {
  LongJob job;
  PollDialog([](CWaitDialogBase& dialog) {
    if (Child<QProgressBar>(dialog, "waitProgress")->value() <= 0) return false;
    dialog.hide();  // its event loop ends as when the application quits
    return true;
  });
  // Hiding ends the modal loop; the dialog then sets the stop event and returns 2 only after Run
  // has returned, as job.returned shows.
  EXPECT_EQ(RunWaitDialog(job, nullptr), 2);
  EXPECT_TRUE(job.returned);
}

TEST_F(WaitDialogTest, TheWidgetPromptShowsPlainTextAndMapsTheButtons) {
  CWidgetPrompt prompt(nullptr);
  QString caption;
  Qt::TextFormat format = Qt::AutoText;
  auto* timer = new QTimer(qApp);
  // The box is modal and blocks MessageBox, so a timer on the user-interface thread reads it and
  // presses Yes.
  QObject::connect(timer, &QTimer::timeout, [&, timer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    caption = box->windowTitle();
    format = box->textFormat();
    box->button(QMessageBox::Yes)->click();
    timer->stop();
    timer->deleteLater();
  });
  timer->start(5);
  // An empty caption gets the program's own title, the text is shown as plain text so the markup
  // stays visible, and Yes maps to kIdYes.
  EXPECT_EQ(prompt.MessageBox(u"<b>不是标记</b>", u"", kMbYesNo | kMbIconQuestion), kIdYes);
  EXPECT_EQ(caption, QStringLiteral("Velqor"));
  EXPECT_EQ(format, Qt::PlainText);
}

}  // namespace
