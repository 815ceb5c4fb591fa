#pragma once
// The page behind the HTML editor. A description is a document being edited, not a site: the
// page never navigates after the empty document it starts from, opens no windows, runs none of
// the description's scripts, and fetches nothing but pictures (a description's frames, style
// sheets, fonts, media and plug-ins stay unloaded). The editor's own scripts run in a world of
// their own, apart from the page.
#include <QMutex>
#include <QStringList>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

class CPictureOnlyInterceptor final : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT

 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;
  // The addresses refused so far (requests, and navigations the page refused), in order.
  QStringList Refused() const;
  void NoteRefused(const QUrl& url);

 private:
  mutable QMutex lock_;
  QStringList refused_;
};

class CHtmlEditPage final : public QWebEnginePage {
  Q_OBJECT

 public:
  explicit CHtmlEditPage(QObject* parent = nullptr);

  // Loads the empty document the editor works in; the only load the page lets through.
  void LoadBlank();
  const CPictureOnlyInterceptor& Interceptor() const { return *interceptor_; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;

 private:
  CPictureOnlyInterceptor* interceptor_;
  bool blankLoadAllowed_ = false;
};
