/*
 * Sets up WebEngine before the application object exists: it registers the answer scheme, shares
 * GL contexts and, when run as root or on an offscreen platform, turns off the sandbox and the
 * GPU.
 */
#include "velqor/ui/description/web_engine_setup.h"

#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QWebEngineUrlScheme>

namespace {

// Only the platform named in the environment is checked here.
bool OffscreenPlatform() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  return platform.startsWith("offscreen") || platform.startsWith("minimal");
}

}  // namespace

void PrepareWebEngine() {
  QWebEngineUrlScheme scheme(kPictureSpaceScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  QWebEngineUrlScheme::registerScheme(scheme);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

  // A normal user with a display keeps the sandbox and the GPU.
  if (geteuid() != 0 && !OffscreenPlatform()) return;
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  // Leaves the flags as they are when the switch is already present.
  if (!flags.contains("--disable-gpu")) {
    if (!flags.isEmpty()) flags += ' ';
    flags += "--disable-gpu";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  }
}
