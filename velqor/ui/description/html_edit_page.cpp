/*
 * Limits what the editor's web page may load and where it may go. The interceptor lets through
 * only http and https pictures and the page's own data: document, and it blocks and records
 * everything else. The page's navigation hook lets exactly one data: main-frame load through after
 * LoadBlank and records every other address in the same list. Settings turn off scripts, plug-ins,
 * the PDF viewer, local file access and drop navigation, while pictures still load.
 */
#include "velqor/ui/description/html_edit_page.h"

#include <QMutexLocker>
#include <QWebEngineSettings>

#include "velqor/foundation/log.h"

namespace {

bool IsWebAddress(const QUrl& url) {
  const QString scheme = url.scheme();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace

void CPictureOnlyInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
  // A picture counts only when its type is image and its scheme is http or https, so a data: or
  // file: picture is blocked.
  const bool picture = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage && IsWebAddress(info.requestUrl());
  const bool ownDocument = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
                           info.requestUrl().scheme() == QLatin1String("data");
  if (picture || ownDocument) return;
  info.block(true);
  NoteRefused(info.requestUrl());
}

void CPictureOnlyInterceptor::NoteRefused(const QUrl& url) {
  // The lock guards refused_, which is appended by request interception and by the navigation hook
  // and read through Refused().
  QMutexLocker guard(&lock_);
  refused_.append(url.toString());
}

QStringList CPictureOnlyInterceptor::Refused() const {
  QMutexLocker guard(&lock_);
  // Returns a copy taken under the lock.
  return refused_;
}

CHtmlEditPage::CHtmlEditPage(QObject* parent)
    : QWebEnginePage(parent), interceptor_(new CPictureOnlyInterceptor(this)) {
  setUrlRequestInterceptor(interceptor_);
  QWebEngineSettings* s = settings();
  s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
  s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
}

void CHtmlEditPage::LoadBlank() {
  // Set before setHtml because the navigation that setHtml triggers arrives in
  // acceptNavigationRequest, which clears the flag.
  blankLoadAllowed_ = true;
  setHtml(QStringLiteral("<html><head></head><body></body></html>"));
}

bool CHtmlEditPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
  // One-shot: the first main-frame data: navigation after LoadBlank clears the flag, so a later
  // one, or any other address, is refused and recorded.
  if (isMainFrame && blankLoadAllowed_ && url.scheme() == QLatin1String("data")) {
    blankLoadAllowed_ = false;
    return true;
  }
  // A frame of the description is refused here, before anything is fetched.
  interceptor_->NoteRefused(url);
  return false;
}

// Returning null refuses any new window the page asks for.
QWebEnginePage* CHtmlEditPage::createWindow(WebWindowType) { return nullptr; }

void CHtmlEditPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                             const QString&) {
  // Only the editor's own scripts run; what they report is worth a line in the log.
  if (level == ErrorMessageLevel)
    WriteLogLevel(2, u"HtmlEdit script: %s (%d)", message.toStdU16String(), line);
}
