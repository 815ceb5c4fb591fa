#include "velqor/ui/shell/shell_prompt.h"

#include <QMetaObject>
#include <QThread>

#include "velqor/foundation/wait.h"
#include "velqor/ui/wait_dialog.h"
#include "velqor/ui/qt_text.h"

int CWindowPrompt::MessageBox(tstring_view text, tstring_view caption, unsigned type) {
  CWidgetPrompt box(owner_.data());
  return box.MessageBox(FromQString(PlainLines(text)), caption, type);
}

int CShellPrompt::MessageBox(tstring_view text, tstring_view caption, unsigned type) {
  if (QThread::currentThread() == uiObject_.thread()) return boxes_.MessageBox(text, caption, type);
  if (closing_.IsSet()) return kIdCancel;
  // Each question is an event of its own, so a box that stays open holds up nothing queued
  // behind it.
  QObject* target = &uiObject_;
  const PostToUiThread post = [target](std::function<void()> call) {
    QMetaObject::invokeMethod(target, std::move(call), Qt::QueuedConnection);
  };
  return AskFromWorker(post, boxes_, text, caption, type, closing_);
}
