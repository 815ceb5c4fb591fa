/*
 * Runs a job with every exception caught and logged, and lets a worker ask the user a question
 * through the user-interface thread.
 */
#include "velqor/foundation/wait.h"

#include <atomic>
#include <memory>

#include "velqor/foundation/log.h"

bool RunJobGuarded(IWaitEngine& job, IWait& wait, platform::Event& stop) {
  try {
    job.Run(wait, stop);
    return true;
  } catch (...) {
    WriteLogLevel(1, u"WaitDialog异常！");
    return false;
  }
}

int AskFromWorker(const PostToUiThread& post, IPrompt& prompt, tstring_view text, tstring_view caption,
                  unsigned type, platform::Event& abandon) {
  struct Answer {
    platform::Event given;
    std::atomic<int> button{kIdCancel};
  };
  auto answer = std::make_shared<Answer>();
  // Text and caption are copied, because the views may dangle once the worker stops waiting.
  post([answer, &prompt, text = tstring(text), caption = tstring(caption), type] {
    answer->button = prompt.MessageBox(text, caption, type);
    answer->given.Set();
  });
  const int which = platform::Event::WaitAny({&answer->given, &abandon}, platform::kInfinite);
  // Index 0 is the answer's event; any other result gives kIdCancel.
  return which == 0 ? answer->button.load() : kIdCancel;
}
