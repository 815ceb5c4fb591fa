/*
 * A modal log-in dialog for the manager's accounts. The constructor places the controls at fixed
 * positions, fills the account list and hides the check-code row. Choosing an account restores or
 * clears its remembered password. OK runs accept, which checks the fields and runs the log-in job
 * under a wait dialog. Only when the manager then holds a session does it store the password
 * choice and settle it before closing. A refusal may bring a check-code picture, which shows the
 * row, or may close the dialog.
 */
#include "velqor/ui/shell/login_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "platform/format.h"
#include "velqor/foundation/my_string.h"
#include "velqor/link/tb_manager.h"
#include "velqor/ui/shell/login_jobs.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/widgets/window_text.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeightWithCode = 204;
constexpr char16_t kLoginFailedCaption[] = u"登录失败";
constexpr unsigned kLoginInformation = kMbOk | kMbIconInformation;

QPixmap ToPixmap(const JorlithBitmap& bitmap) {
  // Jorlith's pixels are 0xffRRGGBB, rows `stride` bytes apart: Qt's RGB32 layout.
  const QImage view(reinterpret_cast<const uchar*>(bitmap.pixels), bitmap.width, bitmap.height, bitmap.stride,
                    QImage::Format_RGB32);
  // The image only wraps the bitmap's pixel buffer, so it is deep-copied before the pixmap is
  // made, and the pixmap does not depend on that buffer afterwards.
  return QPixmap::fromImage(view.copy());
}

QLabel* NewLabel(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

}  // namespace

CTbLoginDlg::CTbLoginDlg(CTbManager& manager, IJobRunner& jobs, IPrompt& prompt, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      manager_(manager),
      jobs_(jobs),
      prompt_(prompt),
      account_(new QComboBox(this)),
      password_(new QLineEdit(this)),
      refresh_(new QLabel(this)),
      codeLabel_(NewLabel(this, QStringLiteral("校验码："))),
      code_(new QLineEdit(this)),
      picture_(new QLabel(this)),
      savePassword_(new QCheckBox(QStringLiteral("保存密码"), this)),
      ok_(new QPushButton(QStringLiteral("确定"), this)),
      cancel_(new QPushButton(QStringLiteral("取消"), this)) {
  setObjectName(QStringLiteral("LoginDialog"));
  setWindowTitle(QStringLiteral("登录到淘宝"));
  // This is the height with the check-code row; ShowCheckCode changes it by kCheckCodeRowHeight
  // whenever the row appears or goes.
  setFixedSize(kWidth, kHeightWithCode);

  // Laid out as the dialog's template: the check-code row shown; it is hidden below.
  Place(NewLabel(this, QStringLiteral("淘宝用户名：")), 8, 16, 100, 26);
  Place(account_, 112, 16, 232, 26);
  Place(NewLabel(this, QStringLiteral("淘宝密码：")), 8, 52, 100, 26);
  Place(password_, 112, 52, 232, 26);
  Place(codeLabel_, 8, 88, 100, 26);
  Place(code_, 112, 88, 76, 26);
  Place(picture_, 194, 86, 86, 30);
  Place(refresh_, 284, 88, 70, 26);
  Place(savePassword_, 112, 124, 160, 24);
  Place(ok_, 172, 162, 84, 30);
  Place(cancel_, 262, 162, 84, 30);

  account_->setObjectName(QString::number(kIdLoginAccount));
  account_->setEditable(true);
  // A typed name is only text: as an item of its own, Enter would change the account and empty
  // the typed password.
  account_->setInsertPolicy(QComboBox::NoInsert);
  password_->setObjectName(QString::number(kIdLoginPassword));
  password_->setEchoMode(QLineEdit::Password);
  refresh_->setObjectName(QString::number(kIdLoginRefreshCode));
  refresh_->setTextFormat(Qt::RichText);
  refresh_->setText(QStringLiteral("<a href=\"refresh\">刷新校验码</a>"));
  codeLabel_->setObjectName(QString::number(kIdLoginCodeLabel));
  code_->setObjectName(QString::number(kIdLoginCode));
  picture_->setObjectName(QString::number(kIdLoginCodePicture));
  picture_->setAlignment(Qt::AlignCenter);
  savePassword_->setObjectName(QString::number(kIdLoginSavePassword));
  ok_->setObjectName(QString::number(kIdLoginOk));
  ok_->setDefault(true);
  cancel_->setObjectName(QString::number(kIdLoginCancel));
  connect(ok_, &QPushButton::clicked, this, &CTbLoginDlg::accept);
  connect(cancel_, &QPushButton::clicked, this, &CTbLoginDlg::reject);
  connect(refresh_, &QLabel::linkActivated, this, [this] { OnRefreshCheckCode(); });

  // The accounts, the current one chosen (or the first).
  const tag_TbUser* current = manager_.Accounts().Current();
  int chosen = 0;
  for (const tag_TbUser* account : manager_.Accounts().Users()) {
    // chosen becomes the index the current account gets as it is added; when no account matches,
    // it stays 0, the first.
    if (account == current) chosen = account_->count();
    account_->addItem(ToQString(account->name), ToQString(account->name));
  }
  if (account_->count() > 0) account_->setCurrentIndex(chosen);
  // Called directly before the signal is connected, because setCurrentIndex above ran with no
  // handler attached; this fills the password for the initial choice.
  OnAccountChange();
  connect(account_, &QComboBox::currentIndexChanged, this, [this] { OnAccountChange(); });
  ShowCheckCode(nullptr);
}

CTbLoginDlg::~CTbLoginDlg() = default;

void CTbLoginDlg::Place(QWidget* control, int x, int y, int width, int height) {
  control->setGeometry(x, y, width, height);
}

void CTbLoginDlg::OnAccountChange() {
  const QVariant name = account_->currentData();
  const tag_TbUser* account = name.isValid() ? manager_.Accounts().FindTbUser(FromQString(name.toString())) : nullptr;
  if (account && (account->flags & kUserRememberPassword)) {
    password_->setText(ToQString(account->password));
    savePassword_->setChecked(true);
  } else {
    password_->clear();
    savePassword_->setChecked(false);
  }
  // Where no secret store keeps a password, ticking would only bring the same warning again.
  if (const std::optional<tstring> reason = manager_.Accounts().PasswordsNotKeptReason()) {
    savePassword_->setChecked(false);
    savePassword_->setEnabled(false);
    savePassword_->setToolTip(ToQString(platform::Format(kPasswordNotKeptTip, *reason)));
  }
}

void CTbLoginDlg::ShowCheckCode(JorlithBitmapPtr bitmap) {
  const bool show = bitmap != nullptr;
  // The picture is scaled to the label's size while keeping its shape; with no bitmap the label is
  // emptied.
  picture_->setPixmap(show ? ToPixmap(*bitmap).scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : QPixmap());
  // Only a change of visibility moves the controls and resizes the dialog. A new picture while the
  // row is already shown just replaces the image.
  if (show != codeShown_) {
    // The row appears or goes: what stands below it moves by its height.
    const int dy = show ? kCheckCodeRowHeight : -kCheckCodeRowHeight;
    for (QWidget* below :
         {static_cast<QWidget*>(savePassword_), static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_)})
      OffsetWindowY(nullptr, below, dy);
    setFixedSize(width(), height() + dy);
    codeShown_ = show;
    for (QWidget* row : {static_cast<QWidget*>(refresh_), static_cast<QWidget*>(picture_),
                         static_cast<QWidget*>(codeLabel_), static_cast<QWidget*>(code_)})
      row->setVisible(show);
  }
  if (show) {
    code_->clear();
    // Each new picture clears the typed code, because that code belonged to the previous picture.
    code_->setFocus();
  }
}

void CTbLoginDlg::OnRefreshCheckCode() {
  // The refresh link does nothing while the row is hidden.
  if (!codeShown_) return;
  CTbLoginGetCheckCode job(manager_);
  jobs_.RunWaitDialog(job);
  JorlithBitmapPtr bitmap = job.TakeCheckCode();
  if (bitmap) ShowCheckCode(std::move(bitmap));
  else prompt_.MessageBox(u"获取校验码失败", u"", kLoginInformation);
}

int CTbLoginDlg::ValidateInput() {
  CMyString text;
  const size_t userLength = SetFromWindow(text, account_).length();
  // The name and password must each be 1 to kMaxNameLength characters, and the code 1 to
  // kMaxCodeLength. The first failing field is reported and nothing is stored.
  if (userLength < 1 || userLength > kMaxNameLength) {
    prompt_.MessageBox(u"请输入合法淘宝用户名！", u"", kLoginInformation);
    return 0;
  }
  const tstring user(text.view());
  const size_t passwordLength = SetFromWindow(text, password_).length();
  if (passwordLength < 1 || passwordLength > kMaxNameLength) {
    prompt_.MessageBox(u"请输入合法淘宝密码！", u"", kLoginInformation);
    return 0;
  }
  const tstring password(text.view());
  tstring code;
  if (codeShown_) {
    const size_t codeLength = SetFromWindow(text, code_).length();
    if (codeLength < 1 || codeLength > kMaxCodeLength) {
      prompt_.MessageBox(u"请输入验证码！", u"", kLoginInformation);
      code_->setFocus();
      return 0;
    }
    code = text.view();
  }
  // The fields are stored only after every check passes, so a failed check leaves the previous
  // values in place.
  user_ = user;
  passwordText_ = password;
  codeText_ = code;
  save_ = savePassword_->isChecked();
  // saveOffered_ records whether the box could be ticked at all; SavePassword and SettlePassword
  // both read it.
  saveOffered_ = savePassword_->isEnabled();
  return 1;
}

int CTbLoginDlg::RunLogin(tstring_view user, tstring_view password, tstring_view code) {
  CTbLogin job(manager_, user, password, code);
  jobs_.RunWaitDialog(job);
  // A result of 0 means success. Any other value becomes a refusal message, which also depends on
  // whether a new check-code picture came back.
  if (job.Result() == 0) return 1;
  JorlithBitmapPtr picture = job.TakeCheckCode();
  const LoginRefusal refusal = LoginRefusalMessage(job.Result(), picture != nullptr, job.GetErrorText());
  prompt_.MessageBox(refusal.text, kLoginFailedCaption, kLoginInformation);
  // The close is queued, so it runs only once the event loop turns again, after the message box
  // and this call have returned; ShowCheckCode below still runs first.
  if (refusal.closeDialog) QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
  // A refusal without a picture passes null, which hides the row, so the next try asks for no
  // code.
  ShowCheckCode(std::move(picture));
  return 0;
}

void CTbLoginDlg::SavePassword() {
  tag_TbUser* account = manager_.Accounts().FindTbUser(user_);
  if (!account) return;
  // A tick the dialog could not offer was no choice of the seller's: the account's stays.
  const bool remember = saveOffered_ ? save_ : (account->flags & kUserRememberPassword) != 0;
  manager_.Accounts().SetLogInPassword(*account, passwordText_, remember);
}

void CTbLoginDlg::SettlePassword() {
  // Without a store that may keep it, there is nothing to try, and nothing more to tell.
  if (!saveOffered_) return;
  tag_TbUser* account = manager_.Accounts().FindTbUser(user_);
  // The job runs only for a found account that HasPasswordToSettle reports as having a password to
  // settle.
  if (!account || !manager_.Accounts().HasPasswordToSettle(*account)) return;
  CSettlePassword job(manager_, *account);
  jobs_.RunWaitDialog(job);
  if (!job.Message().empty()) prompt_.MessageBox(job.Message(), u"", kMbOk | kMbIconWarning);
}

void CTbLoginDlg::accept() {
  // A failed check or a refused log-in returns without closing, leaving the dialog open for
  // another try.
  if (!ValidateInput() || !RunLogin(user_, passwordText_, codeText_)) return;
  // The log-in job reports success only once the manager holds the session.
  if (!manager_.IsLoggedIn()) return;
  // The password is saved before it is settled, because SettlePassword asks whether the account
  // has a password to settle.
  SavePassword();
  SettlePassword();
  QDialog::accept();
}

int RunLoginDialog(CTbManager& manager, IJobRunner& jobs, IPrompt& prompt, QWidget* parent) {
  CTbLoginDlg dialog(manager, jobs, prompt, parent);
  // Any result other than Accepted gives 0, including a close queued by a refusal.
  return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
