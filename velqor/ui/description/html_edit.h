#pragma once
// CHtmlEdit, the WYSIWYG editor of a goods description: a web view whose document is in design
// mode, under a formatting toolbar. The description builder page shows it in its first tab; the
// goods list and the batch dialog load descriptions into it.
//
// The document lives in the web engine's own process, and reading it there is asynchronous. The
// editor keeps its last known HTML, which the editor's script reports after the document is set
// and after every change; but a report may still be on its way when the seller saves or switches
// tabs. GetHtml therefore asks the page for its document as it stands at the call and waits for
// the answer in a local event loop that takes no user input (the window still paints), at most
// the page-read time-out (20 s, under the cross-thread one), and not at all once the page's
// renderer ended; without an answer it gives the last known HTML. SetHtml and GetHtml may be called from any
// thread; from another thread the call is handed to the user-interface thread and waited for at
// most the cross-thread time-out (30 s), after which the caller goes on (a get leaves its output
// as it was) and the late call does nothing.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <optional>

#include "shared/tstring.h"

class QAction;
class QToolBar;
class QWebChannel;
class QWebEngineView;
class CHtmlEditPage;
class CHtmlEditReceiver;
struct FontChoice;

class CHtmlEdit final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kCrossThreadTimeout{30000};
  // How long a read of the page's document waits at the most. A slow page (a large document on a
  // busy machine) is waited for, so that what the seller typed last is in what is read; only a
  // page that stopped answering gives the document it reported last.
  static constexpr std::chrono::milliseconds kPageReadTimeout{20000};

  explicit CHtmlEdit(QWidget* parent = nullptr);
  ~CHtmlEdit() override;

  // Any thread. Replaces the document (see DocumentTextOf: a text without "<body" is wrapped).
  void SetHtml(tstring_view html);
  // Any thread. The document's HTML into `html`; its length.
  int GetHtml(tstring& html);

  // User-interface thread.
  void SetDocumentHtml(tstring_view html);
  // The page's document at the call (see above).
  int GetDocumentHtml(tstring& html);
  void SetDesignMode(bool on);
  bool DesignMode() const { return designMode_; }
  // Runs a command of the editor's table (toolbar buttons, edit commands, design mode); link,
  // picture and font ask in their dialog first. False for an id the editor does not know.
  bool RunCommand(int id);
  // What the link, picture and font dialogs do once they were answered.
  void InsertLink(const QString& address);
  void InsertPicture(const QString& address, const QString& alternative);
  void ApplyFont(const FontChoice& choice);

  // True once the document can be edited and read (shortly after the editor was made).
  bool IsReady() const { return ready_; }
  QToolBar* ToolBar() const { return toolBar_; }
  QWebEngineView* View() const { return view_; }
  // The addresses the document asked for and did not get (anything but pictures).
  QStringList RefusedRequests() const;
  // For tests of the late-call path; every program uses kCrossThreadTimeout.
  void SetCrossThreadTimeout(std::chrono::milliseconds timeout) { crossThreadTimeout_ = timeout; }
  // For tests on a machine so busy that the page may answer a read later than kPageReadTimeout;
  // every program uses kPageReadTimeout.
  void SetPageReadTimeout(std::chrono::milliseconds timeout) { pageReadTimeout_ = timeout; }

 signals:
  // The last known HTML changed (user-interface thread).
  void HtmlChanged();
  void Ready();

 private:
  friend class CHtmlEditReceiver;
  void OnDocumentReport(int generation, const QString& html);
  // The page's document of the current generation now; nothing when the page gave no answer in time.
  std::optional<QString> ReadPageHtml();
  void BuildToolBar();
  void RunScript(const QString& script);
  void RunEditing(const QString& command, const QString& value = QString());
  bool OnUiThread() const;

  QToolBar* toolBar_;
  QWebEngineView* view_;
  CHtmlEditPage* page_;
  QWebChannel* channel_;
  CHtmlEditReceiver* receiver_;
  QString html_;                   // the last known document
  int generation_ = 0;             // of the document set last
  std::optional<QString> pending_;  // set before the editor was ready
  bool ready_ = false;
  bool designMode_ = true;
  std::chrono::milliseconds crossThreadTimeout_ = kCrossThreadTimeout;
  std::chrono::milliseconds pageReadTimeout_ = kPageReadTimeout;
};
