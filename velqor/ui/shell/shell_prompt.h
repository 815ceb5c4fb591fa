#pragma once
// The window's message boxes for the core, from any thread.
//
// On the user-interface thread a box is shown at once. From another thread (a job, the manager
// thread, the timer thread) the question is handed to the user-interface thread and the caller
// waits for the answer, or gets Cancel once the program has begun to close: nobody answers then,
// and the caller must not keep the shut-down waiting.
#include <QPointer>
#include <QWidget>

#include "platform/event.h"
#include "velqor/foundation/prompt.h"

class QObject;

// Plain-text boxes over a window (the owner may go away: the box then has none); "\r\n" in a
// text breaks the line.
class CWindowPrompt final : public IPrompt {
 public:
  explicit CWindowPrompt(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  int MessageBox(tstring_view text, tstring_view caption, unsigned type) override;

 private:
  QPointer<QWidget> owner_;
};

class CShellPrompt final : public IPrompt {
 public:
  // `boxes` shows the boxes; `uiObject` lives on the user-interface thread and carries the
  // questions there. Both outlive the prompt.
  CShellPrompt(IPrompt& boxes, QObject& uiObject) : boxes_(boxes), uiObject_(uiObject) {}

  int MessageBox(tstring_view text, tstring_view caption, unsigned type) override;
  // From now on a question from another thread is answered with Cancel at once, and one that
  // waits is released with Cancel.
  void Abandon() { closing_.Set(); }

 private:
  IPrompt& boxes_;
  QObject& uiObject_;
  platform::Event closing_;
};
