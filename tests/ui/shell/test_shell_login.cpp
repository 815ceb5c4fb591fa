// The log-in dialog against the real plug-in and the simulator's web log-in: refusals, the
// check-code row, the input limits, the remembered password, and a log-in whose seller cannot be
// taken on, which must not end the dialog as a success.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "tests/ui/shell/shell_test_support.h"
#include "tests/foundation/test_folders_support.h"
#include "platform/codepage.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/secret_store.h"
#include "velqor/ui/shell/login_dialog.h"
#include "velqor/ui/shell/login_jobs.h"
#include "velqor/ui/qt_text.h"

namespace {

using shelltest::PumpPosted;
using shelltest::PumpUntil;
using shelltest::ShellTest;
using shelltest::T;
using shelltest::U8;

constexpr int kHeightWithoutCode = 174;

class LoginDialog : public ShellTest {
 protected:
  using ShellTest::ShellTest;
  void SetUp() override {
    ShellTest::SetUp();
    MakeQuietFrame();
  }

  std::unique_ptr<CTbLoginDlg> Open() {
    auto dialog = std::make_unique<CTbLoginDlg>(manager, frame->Jobs(), *prompt, frame.get());
    dialog->show();
    return dialog;
  }
  template <typename T>
  T* Control(CTbLoginDlg& dialog, int id) {
    T* control = dialog.findChild<T*>(QString::number(id));
    EXPECT_TRUE(control) << id;
    return control;
  }
  void Enter(CTbLoginDlg& dialog, const std::string& user, const std::string& password, const std::string& code = "") {
    Control<QComboBox>(dialog, kIdLoginAccount)->setEditText(QString::fromStdString(user));
    Control<QLineEdit>(dialog, kIdLoginPassword)->setText(QString::fromStdString(password));
    Control<QLineEdit>(dialog, kIdLoginCode)->setText(QString::fromStdString(code));
  }
  size_t LoginPosts() { return RequestsTo("/member/loginByCl.do").size(); }
  // The seller with a remembered password, chosen, beside another account.
  tag_TbUser* RememberSeller() {
    tag_TbUser* seller = manager.Accounts().FindOrAddUser(T(linktest::kSeller));
    manager.Accounts().FindOrAddUser(u"杭州小店");
    seller->password = T(linktest::kSellerPassword);
    seller->flags |= kUserRememberPassword;
    manager.Accounts().SelectUser(T(linktest::kSeller));
    return seller;
  }
};

TEST_F(LoginDialog, RefusalsAreToldAndTheDialogStays) {
  auto dialog = Open();
  Enter(*dialog, linktest::kSeller, "wrong-password");
  dialog->accept();
  Enter(*dialog, "没有这个人", "whatever");
  dialog->accept();
  const std::vector<shelltest::Box> shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "密码错误");
  EXPECT_EQ(shown[0].caption, "登录失败");
  EXPECT_EQ(shown[1].text, "用户不存在");
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(manager.IsLoggedIn());
}

TEST_F(LoginDialog, CheckCodeRowAppearsOnceAndItsPictureIsReplaced) {
  auto dialog = Open();
  EXPECT_FALSE(dialog->CheckCodeShown());
  EXPECT_EQ(dialog->height(), kHeightWithoutCode);
  auto* code = Control<QLineEdit>(*dialog, kIdLoginCode);
  auto* picture = Control<QLabel>(*dialog, kIdLoginCodePicture);
  auto* ok = Control<QPushButton>(*dialog, kIdLoginOk);
  EXPECT_TRUE(code->isHidden());
  const int okTop = ok->y();

  Enter(*dialog, linktest::kCodeUser, linktest::kCodeUserPassword);
  dialog->accept();
  ASSERT_EQ(boxes.Texts().back(), "为了您的帐户安全，请输入验证码");
  EXPECT_TRUE(dialog->CheckCodeShown());
  EXPECT_EQ(dialog->height(), kHeightWithoutCode + CTbLoginDlg::kCheckCodeRowHeight);
  EXPECT_EQ(ok->y(), okTop + CTbLoginDlg::kCheckCodeRowHeight);
  EXPECT_FALSE(code->isHidden());
  EXPECT_FALSE(picture->pixmap().isNull());
  const int pictures = loginHost().CheckCodePicturesServed();

  code->setText(QStringLiteral("0000"));
  dialog->accept();
  EXPECT_EQ(boxes.Texts().back(), "验证码输入错误，请重新输入");
  EXPECT_EQ(dialog->height(), kHeightWithoutCode + CTbLoginDlg::kCheckCodeRowHeight);  // grown once only
  EXPECT_TRUE(code->text().isEmpty());
  EXPECT_EQ(loginHost().CheckCodePicturesServed(), pictures + 1);

  dialog->OnRefreshCheckCode();
  EXPECT_EQ(loginHost().CheckCodePicturesServed(), pictures + 2);
  EXPECT_EQ(boxes.Texts().size(), 2u);
}

TEST_F(LoginDialog, ALogInWhoseSellerCannotBeTakenOnIsAFailure) {
  // The simulator's check-code member has no seller record: the web log-in works, the seller
  // cannot be read afterwards.
  auto dialog = Open();
  Enter(*dialog, linktest::kCodeUser, linktest::kCodeUserPassword);
  dialog->accept();
  ASSERT_TRUE(dialog->CheckCodeShown());
  Control<QLineEdit>(*dialog, kIdLoginCode)->setText(QString::fromStdString(loginHost().CurrentCheckCode()));
  dialog->accept();
  EXPECT_EQ(boxes.Texts().back(), U8(kLoginStepsFailedText));
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(manager.IsLoggedIn());
  EXPECT_EQ(manager.LoggedInAccount(), nullptr);
}

TEST_F(LoginDialog, InputsOutsideTheirLimitsAreRefusedBeforeAnyRequest) {
  auto dialog = Open();
  const struct {
    std::string user;
    std::string password;
    const char* message;
  } cases[] = {
      {std::string(101, 'u'), "secret", "请输入合法淘宝用户名！"},
      {"", "secret", "请输入合法淘宝用户名！"},
      {"seller", "", "请输入合法淘宝密码！"},
      {"seller", std::string(101, 'p'), "请输入合法淘宝密码！"},
  };
  for (const auto& c : cases) {
    Enter(*dialog, c.user, c.password);
    dialog->accept();
    EXPECT_EQ(boxes.Texts().back(), c.message) << c.user.size() << "/" << c.password.size();
  }
  EXPECT_EQ(LoginPosts(), 0u);
  // A name of 100 characters is taken and goes to the marketplace.
  Enter(*dialog, std::string(100, 'u'), "secret");
  dialog->accept();
  EXPECT_EQ(LoginPosts(), 1u);
  EXPECT_EQ(boxes.Texts().back(), "用户不存在");

  // While the row is shown, the code must have 1 to 99 characters.
  Enter(*dialog, linktest::kCodeUser, linktest::kCodeUserPassword);
  dialog->accept();
  ASSERT_TRUE(dialog->CheckCodeShown());
  const size_t posts = LoginPosts();
  for (const std::string& code : {std::string(), std::string(100, '1')}) {
    Enter(*dialog, linktest::kCodeUser, linktest::kCodeUserPassword, code);
    dialog->accept();
    EXPECT_EQ(boxes.Texts().back(), "请输入验证码！") << code.size();
  }
  EXPECT_EQ(LoginPosts(), posts);
}

TEST_F(LoginDialog, RememberedPasswordIsFilledAndKeptOutOfTheAccountsFile) {
  tag_TbUser* seller = RememberSeller();

  auto dialog = Open();
  auto* account = Control<QComboBox>(*dialog, kIdLoginAccount);
  auto* password = Control<QLineEdit>(*dialog, kIdLoginPassword);
  auto* save = Control<QCheckBox>(*dialog, kIdLoginSavePassword);
  EXPECT_EQ(account->currentText().toStdString(), linktest::kSeller);
  EXPECT_EQ(password->text().toStdString(), linktest::kSellerPassword);
  EXPECT_TRUE(save->isChecked());
  account->setCurrentIndex(account->findText(QStringLiteral("杭州小店")));
  EXPECT_TRUE(password->text().isEmpty());
  EXPECT_FALSE(save->isChecked());
  account->setCurrentIndex(account->findText(QString::fromUtf8(linktest::kSeller)));
  EXPECT_EQ(password->text().toStdString(), linktest::kSellerPassword);

  // The seller logs in, keeping the password remembered.
  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(manager.IsLoggedIn());
  EXPECT_TRUE(seller->flags & kUserRememberPassword);
  EXPECT_EQ(U8(seller->password), linktest::kSellerPassword);
  ASSERT_TRUE(manager.Accounts().SaveUsers());
  std::ifstream file(NativePath(*UsersFilePath()), std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("TbAccount"), std::string::npos);
  EXPECT_EQ(saved.find(linktest::kSellerPassword), std::string::npos);
  ASSERT_TRUE(PumpUntil([&] { return frame->LoginLabel()->text() == QStringLiteral("已登录"); }));

  // Logging in again without "保存密码" forgets it.
  manager.Logout();
  auto again = Open();
  Control<QCheckBox>(*again, kIdLoginSavePassword)->setChecked(false);
  again->accept();
  EXPECT_EQ(again->result(), QDialog::Accepted);
  EXPECT_FALSE(seller->flags & kUserRememberPassword);
}

// A new name typed over a remembered account and confirmed with Enter stays typed text: no item
// is added for it, so the typed password and the ticked "保存密码" stay as they are.
TEST_F(LoginDialog, EnterAfterANewNameKeepsThePasswordAsTyped) {
  RememberSeller();

  auto dialog = Open();
  auto* account = Control<QComboBox>(*dialog, kIdLoginAccount);
  auto* password = Control<QLineEdit>(*dialog, kIdLoginPassword);
  auto* save = Control<QCheckBox>(*dialog, kIdLoginSavePassword);
  ASSERT_EQ(account->count(), 2);
  account->lineEdit()->selectAll();
  QTest::keyClicks(account->lineEdit(), QStringLiteral("newshop2012"));
  password->setText(QStringLiteral("typed-secret"));
  save->setChecked(true);
  // The combo takes Enter within the key event: an inserted item would be there at once.
  QTest::keyClick(account->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(account->count(), 2) << "the typed name is not added as an account";
  EXPECT_EQ(account->currentText().toStdString(), "newshop2012");
  EXPECT_EQ(password->text().toStdString(), "typed-secret");
  EXPECT_TRUE(save->isChecked());
}

// The secret store of a test: made before the manager that uses it, and new for each test (a
// new run of the program), so no test finds it known to be missing from another.
struct OwnSecretStore {
  CSecretStore secrets;
};

// A desktop whose session bus does not exist: no secret store keeps a password.
class LoginWithoutSecretStore : protected OwnSecretStore, public LoginDialog {
 protected:
  LoginWithoutSecretStore() : LoginDialog(&secrets) {}
  void SetUp() override {
    bus_.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velqor-test-bus");
    bus_.Unset("DISPLAY");
    LoginDialog::SetUp();
  }

  foundation_test::ScopedEnv bus_;
};

// "保存密码" ticked where no secret store answers: the seller is told once a run, in Chinese with
// the reason in Chinese, and the password is written nowhere.
TEST_F(LoginWithoutSecretStore, TheSellerIsToldOnceThatThePasswordIsNotRemembered) {
  auto dialog = Open();
  Enter(*dialog, linktest::kSeller, linktest::kSellerPassword);
  Control<QCheckBox>(*dialog, kIdLoginSavePassword)->setChecked(true);
  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  const std::string told = boxes.Boxes()[0].text;
  EXPECT_EQ(told.rfind("未能保存密码：", 0), 0u) << told;
  const size_t reason = told.find("原因：");
  ASSERT_NE(reason, std::string::npos) << told;
  // The reason in Chinese, from the kind of the failure; the library's own text is for the log.
  EXPECT_EQ(told.substr(reason + std::string("原因：").size()),
            platform::Utf16ToUtf8(GetSystemErrorText(ServiceFailure::kNoSessionBus)));
  EXPECT_EQ(boxes.Boxes()[0].type, kMbOk | kMbIconWarning);

  // The next log-in of this run says nothing more, and its tick shows that the password will not
  // be kept: unticked, and it cannot be set; its tip says why. The password is in no file.
  manager.Logout();
  auto again = Open();
  EXPECT_EQ(Control<QLineEdit>(*again, kIdLoginPassword)->text().toStdString(), linktest::kSellerPassword);
  auto* save = Control<QCheckBox>(*again, kIdLoginSavePassword);
  EXPECT_FALSE(save->isChecked());
  EXPECT_FALSE(save->isEnabled());
  EXPECT_TRUE(save->toolTip().contains(ToQString(GetSystemErrorText(ServiceFailure::kNoSessionBus))))
      << save->toolTip().toStdString();
  again->accept();
  EXPECT_EQ(again->result(), QDialog::Accepted);
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  ASSERT_TRUE(manager.Accounts().SaveUsers());
  std::ifstream file(NativePath(*UsersFilePath()), std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved.find(linktest::kSellerPassword), std::string::npos);
}

// The next run on the same desktop: the account still remembers (the choice stays for a desktop
// that gets a store), and reading the accounts found the store missing. The tick shows that
// nothing will be kept and the log-in tells nothing again.
TEST_F(LoginWithoutSecretStore, ALaterRunShowsTheTickOffAndTellsNothing) {
  tag_TbUser* seller = RememberSeller();
  seller->password.clear();  // what the accounts file gives: no password
  tstring found;
  ASSERT_EQ(secrets.Lookup(seller->name, found), CSecretStore::Result::kUnavailable);  // as the start's reading

  auto dialog = Open();
  auto* save = Control<QCheckBox>(*dialog, kIdLoginSavePassword);
  EXPECT_FALSE(save->isChecked());
  EXPECT_FALSE(save->isEnabled());
  Enter(*dialog, linktest::kSeller, linktest::kSellerPassword);
  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
  EXPECT_TRUE(seller->flags & kUserRememberPassword);
}

TEST_F(LoginDialog, CheckCodeRefusalWithoutAPictureClosesTheDialog) {
  sim().Script("/auction/checkcode", marketsim::CannedAnswer::Page("", 404));
  auto dialog = Open();
  Enter(*dialog, linktest::kCodeUser, linktest::kCodeUserPassword);
  dialog->accept();
  EXPECT_EQ(boxes.Texts().back(), "获取验证码失败！");
  EXPECT_FALSE(dialog->CheckCodeShown());
  ASSERT_TRUE(PumpUntil([&] { return dialog->result() == QDialog::Rejected && !dialog->isVisible(); }));
}

}  // namespace
