#pragma once
// The log-in dialog: the seller picks a local account (or types a name), enters the password and,
// when the marketplace asks for one, the check code shown in the picture; the log-in runs as a job
// under the modal wait dialog. A refusal is told and the dialog stays open (it closes when a
// check-code refusal came without a picture); the dialog ends accepted only once the manager is
// logged in. "保存密码" keeps the password with the account and hands it to the desktop's secret
// store at once (the accounts' save does so again), never to the accounts file; where no secret
// store keeps it, the seller is told once, with the system's reason. From then on the tick shows
// what will happen: once the store was found missing in a run (at the log-in that told it, or
// when the accounts were read at start), it stays unticked and cannot be set, its tip giving the
// reason, and the log-in says nothing more; the account's own choice stays for a desktop that
// has a store.
//
// Controls by objectName: 1021 account combo box, 1022 password, 1023 "刷新校验码", 1024
// "校验码：", 1025 check code, 1026 check-code picture, 1027 "保存密码", 1 "确定", 2 "取消".
#include <QDialog>

#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/image_library.h"

class CTbManager;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Control ids of the dialog.
inline constexpr int kIdLoginAccount = 1021;
inline constexpr int kIdLoginPassword = 1022;
inline constexpr int kIdLoginRefreshCode = 1023;
inline constexpr int kIdLoginCodeLabel = 1024;
inline constexpr int kIdLoginCode = 1025;
inline constexpr int kIdLoginCodePicture = 1026;
inline constexpr int kIdLoginSavePassword = 1027;
inline constexpr int kIdLoginOk = 1;
inline constexpr int kIdLoginCancel = 2;

class CTbLoginDlg final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kCheckCodeRowHeight = 30;
  static constexpr int kMaxNameLength = 100;
  static constexpr int kMaxCodeLength = 99;

  // `jobs` runs the log-in under the wait dialog, `prompt` shows the messages; both outlive it.
  CTbLoginDlg(CTbManager& manager, IJobRunner& jobs, IPrompt& prompt, QWidget* parent);
  ~CTbLoginDlg() override;

  // A new check-code picture shows the row (growing the dialog by 30 pixels the first time), null
  // hides it; either way the code is emptied and, when shown, focused.
  void ShowCheckCode(JorlithBitmapPtr bitmap);
  bool CheckCodeShown() const { return codeShown_; }
  // 1 when the inputs are acceptable (and taken over), 0 after a message.
  int ValidateInput();
  // 1 when logged in, 0 after a message.
  int RunLogin(tstring_view user, tstring_view password, tstring_view code);
  // The entered password and the "保存密码" choice kept with the account of the entered name.
  void SavePassword();
  // The desktop's secret store brought in line now, when the choice left it something to do:
  // with "保存密码" ticked the password goes there (when none keeps it, the seller is told once a
  // run why it will not be remembered); unticked, a password it may hold is forgotten. So the
  // exit finds nothing left to ask it.
  void SettlePassword();
  // The chosen account's remembered password, or none; the tick as the account and the secret
  // store say.
  void OnAccountChange();
  void OnRefreshCheckCode();
  // "确定": validated, logged in, password saved, accepted; else the dialog stays.
  void accept() override;

 private:
  void Place(QWidget* control, int x, int y, int width, int height);

  CTbManager& manager_;
  IJobRunner& jobs_;
  IPrompt& prompt_;

  QComboBox* account_;
  QLineEdit* password_;
  QLabel* refresh_;
  QLabel* codeLabel_;
  QLineEdit* code_;
  QLabel* picture_;
  QCheckBox* savePassword_;
  QPushButton* ok_;
  QPushButton* cancel_;

  tstring user_;
  tstring passwordText_;
  tstring codeText_;
  bool save_ = false;
  bool saveOffered_ = true;  // "保存密码" could be ticked: the store may keep a password
  bool codeShown_ = true;  // the row is laid out shown; the dialog hides it as it opens
};

// Runs the dialog modally over `parent`; 1 when it ended with a log-in.
int RunLoginDialog(CTbManager& manager, IJobRunner& jobs, IPrompt& prompt, QWidget* parent);
