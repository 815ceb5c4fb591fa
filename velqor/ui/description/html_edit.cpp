/*
 * Hosts the description editor: a web view whose page runs a watch script that reports the
 * document through a web channel, under a toolbar built from the command table. The first report
 * marks the editor ready: it applies design mode, loads any document set earlier and enables the
 * toolbar. Each document set bumps a generation number, and reports or reads carrying an older
 * number are ignored. Calls from other threads are run on the editor's thread and waited for.
 */
#include "velqor/ui/description/html_edit.h"
#include "velqor/ui/qt_text.h"

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <memory>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/description/html_edit_commands.h"
#include "velqor/ui/description/html_edit_dialogs.h"
#include "velqor/ui/description/html_edit_icons.h"
#include "velqor/ui/description/html_edit_page.h"
#include "velqor/ui/description/html_edit_rules.h"
#include "velqor/ui/description/html_edit_scripts.h"
#include "velqor/ui/description/ui_thread_call.h"

// What the editor's script calls: the document as it stands now.
class CHtmlEditReceiver final : public QObject {
  Q_OBJECT

 public:
  explicit CHtmlEditReceiver(CHtmlEdit* editor) : QObject(editor), editor_(editor) {}
  // Called by the page's script, through the web channel, with the generation of the document it
  // reports on.
  Q_INVOKABLE void documentChanged(int generation, const QString& html) { editor_->OnDocumentReport(generation, html); }

 private:
  CHtmlEdit* editor_;
};

CHtmlEdit::CHtmlEdit(QWidget* parent)
    : QWidget(parent),
      toolBar_(new QToolBar(this)),
      view_(new QWebEngineView(this)),
      page_(new CHtmlEditPage(view_)),
      channel_(new QWebChannel(this)),
      receiver_(new CHtmlEditReceiver(this)) {
  BuildToolBar();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolBar_);
  layout->addWidget(view_, 1);

  // The receiver and the watch script live in the application world, apart from the document's own
  // scripts. The script runs on each top-level load once the document is ready.
  channel_->registerObject(QLatin1String(kEditorChannelObject), receiver_);
  page_->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);
  QWebEngineScript watch;
  watch.setName(QStringLiteral("velqor-editor-watch"));
  watch.setWorldId(QWebEngineScript::ApplicationWorld);
  watch.setInjectionPoint(QWebEngineScript::DocumentReady);
  watch.setRunsOnSubFrames(false);
  watch.setSourceCode(EditorWatchScript());
  page_->scripts().insert(watch);
  view_->setPage(page_);

  // The browser's own menu would offer going back and reloading, which would lose the document.
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    for (QWebEnginePage::WebAction action : {QWebEnginePage::Undo, QWebEnginePage::Redo, QWebEnginePage::Cut,
                                             QWebEnginePage::Copy, QWebEnginePage::Paste, QWebEnginePage::SelectAll}) {
      // Separators put undo and redo, then cut, copy and paste, then select all, into their own
      // groups.
      if (action == QWebEnginePage::Cut || action == QWebEnginePage::SelectAll) menu.addSeparator();
      menu.addAction(page_->action(action));
    }
    menu.exec(view_->mapToGlobal(at));
  });
  page_->LoadBlank();
}

CHtmlEdit::~CHtmlEdit() = default;

bool CHtmlEdit::OnUiThread() const { return QThread::currentThread() == thread(); }

void CHtmlEdit::BuildToolBar() {
  toolBar_->setObjectName(QString::number(description_ids::kToolBar));
  toolBar_->setIconSize(QSize(16, 16));
  for (int id : HtmlEditToolBarLayout()) {
    // An id of 0 in the layout stands for a separator.
    if (id == 0) {
      toolBar_->addSeparator();
      continue;
    }
    const HtmlEditCommand* command = FindHtmlEditCommand(id);
    QAction* action = toolBar_->addAction(HtmlEditIcon(id), QString::fromUtf16(command->text));
    action->setObjectName(QString::number(id));
    action->setData(id);
    // OnDocumentReport enables every toolbar action on the first report.
    action->setEnabled(false);  // until the document is ready
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
  }
}

void CHtmlEdit::SetHtml(tstring_view html) {
  if (OnUiThread()) {
    SetDocumentHtml(html);
    return;
  }
  auto call = std::make_shared<UiThreadCallState>();
  call->text = tstring(html);
  // The text travels in the shared call state. If the wait times out, the late call does nothing.
  RunOnObjectThreadAndWait(this, call, [this](tstring& text) { SetDocumentHtml(text); }, crossThreadTimeout_);
}

int CHtmlEdit::GetHtml(tstring& html) {
  if (OnUiThread()) return GetDocumentHtml(html);
  auto call = std::make_shared<UiThreadCallState>();
  // The output is copied under the state's lock and only on success. Otherwise `html` keeps its
  // old text, and its old length is returned.
  if (RunOnObjectThreadAndWait(this, call, [this](tstring& text) { GetDocumentHtml(text); }, crossThreadTimeout_)) {
    std::lock_guard guard(call->lock);
    html = call->text;
  }
  return static_cast<int>(html.size());
}

void CHtmlEdit::SetDocumentHtml(tstring_view html) {
  Q_ASSERT(OnUiThread());
  // html_ takes the new text at once, so a read before the page's report already gives it.
  html_ = ToQString(DocumentTextOf(html));
  ++generation_;
  if (ready_) RunScript(ReplaceDocumentScript(html_, generation_));
  else pending_ = html_;
  emit HtmlChanged();
}

int CHtmlEdit::GetDocumentHtml(tstring& html) {
  Q_ASSERT(OnUiThread());
  if (ready_) {
    const QPointer<CHtmlEdit> self(this);
    std::optional<QString> current = ReadPageHtml();
    // ReadPageHtml spins an event loop, so the editor may have been deleted meanwhile. Then `html`
    // is left untouched and 0 is returned.
    if (!self) return 0;
    // Without an answer, the last known document stands.
    if (current) html_ = std::move(*current);
  }
  html = html_.toStdU16String();
  return static_cast<int>(html.size());
}

void CHtmlEdit::OnDocumentReport(int generation, const QString& html) {
  if (!ready_) {
    ready_ = true;
    RunScript(DesignModeScript(designMode_));
    // The pending document goes in under the current generation, so its own later report is
    // accepted.
    if (pending_) RunScript(ReplaceDocumentScript(*pending_, generation_));
    pending_.reset();
    for (QAction* action : toolBar_->actions()) action->setEnabled(true);
    emit Ready();
  }
  // A report about a document replaced since is no longer the document.
  if (generation != generation_) return;
  html_ = html;
  emit HtmlChanged();
}

std::optional<QString> CHtmlEdit::ReadPageHtml() {
  // Shared with the answer, which may come after this call gave up waiting.
  struct Answer {
    bool arrived = false;
    std::optional<QString> html;
  };
  auto answer = std::make_shared<Answer>();
  const int generation = generation_;
  const QPointer<CHtmlEdit> self(this);
  QEventLoop loop;
  const QPointer<QEventLoop> waiting(&loop);
  // Scripts run in the order they were asked for: a document set before is already in place.
  page_->runJavaScript(ReadDocumentScript(), QWebEngineScript::ApplicationWorld,
                       [answer, waiting, generation](const QVariant& result) {
                         // `waiting` turns null once the loop is gone, so an answer after the
                         // time-out only writes into the shared Answer.
                         answer->arrived = true;
                         const QVariantList read = result.toList();
                         // The script answers a list of the generation and the HTML. Anything
                         // else, or another generation, leaves html empty.
                         if (read.size() == 2 && read[0].toInt() == generation) answer->html = read[1].toString();
                         if (waiting) waiting->quit();
                       });
  QTimer deadline;
  deadline.setSingleShot(true);
  connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  // A page whose renderer ended answers nothing: no use waiting for it.
  connect(page_, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
  deadline.start(pageReadTimeout_);
  // The seller's input waits meanwhile, so nothing changes the editor under this call.
  if (!answer->arrived) loop.exec(QEventLoop::ExcludeUserInputEvents);
  // An editor closed while waiting reads nothing more; a document set meanwhile is newer than
  // the answer.
  if (!self || generation != generation_) return std::nullopt;
  return answer->html;
}

void CHtmlEdit::SetDesignMode(bool on) {
  designMode_ = on;
  if (ready_) RunScript(DesignModeScript(on));
}

void CHtmlEdit::RunScript(const QString& script) { page_->runJavaScript(script, QWebEngineScript::ApplicationWorld); }

void CHtmlEdit::RunEditing(const QString& command, const QString& value) {
  view_->setFocus();
  RunScript(EditingCommandScript(command, value));
}

bool CHtmlEdit::RunCommand(int id) {
  if (id == description_ids::kDesignMode) {
    SetDesignMode(true);
    return true;
  }
  const HtmlEditCommand* command = FindHtmlEditCommand(id);
  if (!command) return false;
  // A known command is taken but does nothing before the page is ready.
  if (!ready_) return true;
  switch (command->kind) {
    case HtmlEditCommand::Kind::kPageAction:
      view_->setFocus();
      page_->triggerAction(command->pageAction);
      break;
    case HtmlEditCommand::Kind::kEditing:
      RunEditing(QLatin1String(command->editing));
      break;
    case HtmlEditCommand::Kind::kLinkDialog: {
      CAddressDialog dialog(CAddressDialog::Kind::kLink, this);
      if (dialog.exec() == QDialog::Accepted) InsertLink(dialog.Address());
      break;
    }
    case HtmlEditCommand::Kind::kPictureDialog: {
      CAddressDialog dialog(CAddressDialog::Kind::kPicture, this);
      if (dialog.exec() == QDialog::Accepted) InsertPicture(dialog.Address(), dialog.Alternative());
      break;
    }
    case HtmlEditCommand::Kind::kFontDialog: {
      CFontDialog dialog(this);
      if (dialog.exec() == QDialog::Accepted) ApplyFont(dialog.Choice());
      break;
    }
  }
  return true;
}

void CHtmlEdit::InsertLink(const QString& address) { RunEditing(QStringLiteral("createLink"), address); }

void CHtmlEdit::InsertPicture(const QString& address, const QString& alternative) {
  RunEditing(QStringLiteral("insertHTML"), PictureMarkupOf(address, alternative));
}

// Each non-empty part runs as its own editing command, in the order family, size, colour. A size
// of 0 keeps the size.
void CHtmlEdit::ApplyFont(const FontChoice& choice) {
  if (!choice.family.isEmpty()) RunEditing(QStringLiteral("fontName"), choice.family);
  if (choice.size > 0) RunEditing(QStringLiteral("fontSize"), QString::number(choice.size));
  if (!choice.colour.isEmpty()) RunEditing(QStringLiteral("foreColor"), choice.colour);
}

QStringList CHtmlEdit::RefusedRequests() const { return page_->Interceptor().Refused(); }

#include "html_edit.moc"
