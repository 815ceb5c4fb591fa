/*
 * Runs the log-in dialog's three wait-dialog jobs and turns a failed log-in result into the
 * message the dialog shows. CTbLogin sets the wait text, logs in through the manager's link and
 * then brings the manager's logged-in state in line with the outcome. It fetches a new picture
 * only when the final result still asks for a check code. CSettlePassword formats a notice from
 * the reason the accounts give back, and CTbLoginGetCheckCode only fetches a picture.
 * LoginRefusalMessage maps a result code, whether a picture came and the service's text to the
 * text and a close flag.
 */
#include "velqor/ui/shell/login_jobs.h"

#include "platform/format.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/tb_manager.h"

namespace {

constexpr char16_t kLoggingIn[] = u"正在登陆，请稍候……";
constexpr char16_t kFetchingCheckCode[] = u"正在获取校验码，请稍候……";

bool AsksForCheckCode(int32_t result) { return result == kLoginCheckCodeNeeded || result == kLoginWrongCheckCode; }

}  // namespace

CTbLogin::CTbLogin(CTbManager& manager, tstring_view user, tstring_view password, tstring_view checkCode)
    : manager_(manager), user_(user), password_(password), code_(checkCode) {}

void CTbLogin::Run(IWait& wait, platform::Event& stop) {
  wait.SetText(kLoggingIn);
  // Starting from failure means a missing link leaves kLoginFailed with empty error text, which
  // LoginRefusalMessage shows as the network error with code 0x80000000.
  result_ = kLoginFailed;
  CPlugTaobao* link = manager_.Link();
  if (link) {
    result_ = link->LoginWithCode(user_, password_, code_, &stop);
    if (result_ != 0) errorText_ = link->GetLastErrorText().value_or(tstring());
  }
  const bool success = result_ == 0;
  // Only a change of state is acted on: a success while already logged in, or a failure while
  // logged out, leaves the manager as it is.
  if (success != manager_.IsLoggedIn()) {
    if (!success) {
      manager_.MarkLoggedOut();
    } else {
      manager_.SetLoggedInFlag(true);
      // Without the seller there is no account to work for: the manager has logged out again,
      // and the dialog must not end as if the log-in had worked.
      if (!manager_.OnLoggedIn(&stop)) {
        result_ = kLoginFailed;
        errorText_ = kLoginStepsFailedText;
      }
    }
  }
  // This runs after the steps, so a log-in turned into kLoginFailed fetches nothing; with no link
  // no picture comes, and the dialog then closes on a check-code refusal.
  if (AsksForCheckCode(result_) && link) checkCode_ = link->GetCheckCodeBitmap(&stop);
}

void CSettlePassword::Run(IWait&, platform::Event&) {
  const std::optional<tstring> reason = manager_.Accounts().SettlePassword(account_);
  // No reason leaves the message empty, so the dialog says nothing.
  if (reason) message_ = platform::Format(kPasswordNotRememberedText, *reason);
}

void CTbLoginGetCheckCode::Run(IWait& wait, platform::Event& stop) {
  wait.SetText(kFetchingCheckCode);
  if (CPlugTaobao* link = manager_.Link()) checkCode_ = link->GetCheckCodeBitmap(&stop);
}

LoginRefusal LoginRefusalMessage(int32_t result, bool havePicture, tstring_view errorText) {
  LoginRefusal refusal;
  switch (result) {
    case kLoginWrongPassword:
      refusal.text = u"密码错误";
      break;
    case kLoginNoSuchUser:
      refusal.text = u"用户不存在";
      break;
    case kLoginCheckCodeNeeded:
    case kLoginWrongCheckCode:
      if (!havePicture) {
        refusal.text = u"获取验证码失败！";
        refusal.closeDialog = true;
      } else {
        refusal.text = result == kLoginCheckCodeNeeded ? u"为了您的帐户安全，请输入验证码" : u"验证码输入错误，请重新输入";
      }
      break;
    case kLoginProtected:
      refusal.text =
          u"您的淘宝帐户开启了网页保护功能。\r\n请前往：我的淘宝－－帐号管理－－安全设置－－操作保护设置，"
          u"关闭“淘宝网页登录保护”后，再重新登录。";
      break;
    default:  // 0x87017905 and every other failure: the service's own text
      refusal.text = errorText;
      break;
  }
  // Reached when the service gave no text or there was no link; for example kLoginFailed reads
  // "0x80000000".
  if (refusal.text.empty())
    refusal.text = platform::Format(u"网络错误，请检查网络连接状态，错误编码：0x%X", static_cast<uint32_t>(result));
  return refusal;
}
