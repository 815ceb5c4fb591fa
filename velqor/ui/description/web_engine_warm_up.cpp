/*
 * Starts the browser engine once the main window is first exposed. A watcher sits on the native
 * window until it is exposed, then posts the start to the next event-loop turn. The start makes a
 * hidden page on the default profile that deletes itself after its blank load.
 */
#include "velqor/ui/description/web_engine_warm_up.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWidget>
#include <QWindow>

namespace {

// Waits for the window's first exposure: the window paints it then, and the start follows at the
// next turn.
class CFirstExposure final : public QObject {
 public:
  // Parented to the window, so it goes with the window if no exposure ever comes.
  CFirstExposure(QWindow* window, QWidget* owner) : QObject(window), owner_(owner) { window->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // An expose event can also report hiding; only a visible exposure counts.
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      // The timer takes the owner as context, so the start is dropped if the owner is gone by
      // then.
      if (QWidget* owner = owner_) QTimer::singleShot(0, owner, [owner] { StartWebEngineNow(owner); });
      deleteLater();
    }
    // Returns false so that the window still handles its own expose event.
    return false;
  }

 private:
  QPointer<QWidget> owner_;
};

}  // namespace

void StartWebEngineWhenPainted(QWidget* window) {
  if (!window) return;
  // A window without a native handle yet, or one already exposed, starts at the next turn.
  if (QWindow* handle = window->windowHandle(); handle && !handle->isExposed()) {
    new CFirstExposure(handle, window);
    return;
  }
  QTimer::singleShot(0, window, [window] { StartWebEngineNow(window); });
}

void StartWebEngineNow(QWidget* owner) {
  auto* page = new QWebEnginePage(QWebEngineProfile::defaultProfile(), owner);
  page->setObjectName(QStringLiteral("webEngineStart"));
  QObject::connect(page, &QWebEnginePage::loadFinished, page, &QObject::deleteLater);
  page->load(QUrl(QStringLiteral("about:blank")));
}
