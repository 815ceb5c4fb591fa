/*
 * Shows the seller's picture space in a web view inside a dialog and turns the page's navigations
 * into a choice. The view is made late, when CWebViewOpening calls MakeView, with a profile of its
 * own whose handler fails every request of the picture-space scheme. After a short delay,
 * OpenPictureSpace loads a single sign-on address, or reports the failure and rejects. Each
 * navigation goes to DecidePictureSpaceNavigation: proceed loads, and anything else is emitted as
 * Answered and ends in OnAnswer, which accepts with the chosen address or rejects.
 */
#include "velqor/ui/description/image_dlg.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

#include "velqor/foundation/folders.h"
#include "velqor/foundation/prompt.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/plugin_settings.h"
#include "velqor/link/tb_manager.h"
#include "velqor/ui/description/web_engine_setup.h"
#include "velqor/ui/description/web_view_opening.h"
#include "velqor/ui/wait_dialog.h"

namespace {

constexpr int kOpenDelayMs = 32;  // the view shows before the page is asked for

// A "tba:" address that got past the page is never served.
class CRefusingSchemeHandler final : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  // Fails the job at once, so such a request gets an error instead of content.
  void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

}  // namespace

CPictureSpacePage::CPictureSpacePage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool CPictureSpacePage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  // Read as sent: the address's own escapes are decoded once, by the picker.
  const PictureSpaceNavigation answer =
      DecidePictureSpaceNavigation(QString::fromUtf8(url.toEncoded()).toStdU16String());
  if (answer.action == PictureSpaceNavigation::Action::kProceed) return true;
  // The navigation itself is refused whenever the picker answers anything other than proceed.
  emit Answered(answer);
  return false;
}

// Returning null refuses popups.
QWebEnginePage* CPictureSpacePage::createWindow(WebWindowType) { return nullptr; }

CHookHtmlView::CHookHtmlView(QWebEngineProfile* profile, QWidget* parent)
    : QWebEngineView(parent), page_(new CPictureSpacePage(profile, this)) {
  setPage(page_);
}

CImageDlg::CImageDlg(QWidget* parent, CTbManager* manager, IPrompt* prompt)
    : QDialog(parent), manager_(manager), prompt_(prompt), profile_(nullptr), view_(nullptr) {
  setWindowTitle(QStringLiteral("图片空间管理"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  new CWebViewOpening(this, [this] { MakeView(); });
  resize(820, 600);
}

// When MakeView never ran, view_ is null and deleting it does nothing.
CImageDlg::~CImageDlg() {
  // The page goes before the profile it uses.
  delete view_;
}

void CImageDlg::MakeView() {
  profile_ = new QWebEngineProfile(this);
  // The handler is a child of the profile and is destroyed with it.
  profile_->installUrlSchemeHandler(kPictureSpaceScheme, new CRefusingSchemeHandler(profile_));
  view_ = new CHookHtmlView(profile_, this);
  layout()->addWidget(view_);
  connect(view_->Page(), &CPictureSpacePage::Answered, this, &CImageDlg::OnAnswer);
  QTimer::singleShot(kOpenDelayMs, this, &CImageDlg::OpenPictureSpace);
}

void CImageDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // Escape, Return and Enter are swallowed so that QDialog's default reject or default-button
    // handling cannot close the dialog; it closes through an answer, a failure or its window
    // frame.
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void CImageDlg::OpenPictureSpace() {
  // A null manager falls back to the shared TbManager().
  CTbManager& manager = manager_ ? *manager_ : TbManager();
  const tstring target =
      PictureListAddress(PluginSetting(ProgramFolder(), "seller").value_or(tstring()));
  tstring address;
  // An empty target, no link, a failed GetSsoUrl or an empty address all lead to the prompt below.
  if (!target.empty() && manager.Link() && manager.Link()->GetSsoUrl(target, address) && !address.empty()) {
    view_->setUrl(QUrl(QString::fromStdU16String(address)));
    return;
  }
  CWidgetPrompt ownPrompt(this);
  // A prompt passed in takes precedence; otherwise the widget prompt on the stack is used.
  IPrompt& prompt = prompt_ ? *prompt_ : ownPrompt;
  prompt.MessageBox(manager.IsLoggedIn() ? u"获取URL失败" : u"请登录到淘宝网", u"提示", kMbOk | kMbIconInformation);
  reject();
}

void CImageDlg::OnAnswer(const PictureSpaceNavigation& answer) {
  // The page is still inside its navigation: the dialog closes once that returned.
  switch (answer.action) {
    case PictureSpaceNavigation::Action::kChoose:
      // chosen_ is set before the queued accept, so it holds the address by the time exec returns.
      chosen_ = answer.address;
      QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
      break;
    case PictureSpaceNavigation::Action::kCancel:
      QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
      break;
    default:
      break;
  }
}
