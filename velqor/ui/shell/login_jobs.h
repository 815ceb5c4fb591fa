#pragma once
// The log-in dialog's jobs, run under the modal wait dialog: the log-in itself with the steps
// after it, fetching a new check-code picture, and handing a password to remember to the secret
// store (whose call may wait for its time-out). Both run on the wait dialog's worker thread and
// touch no widget; the dialog reads their results once the runner has returned.
#include <cstdint>

#include "shared/tstring.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/image_library.h"

class CTbManager;
struct tag_TbUser;

// The web log-in's refusals (result codes of the plug-in).
inline constexpr int32_t kLoginWrongPassword = static_cast<int32_t>(0x87017901);
inline constexpr int32_t kLoginNoSuchUser = static_cast<int32_t>(0x87017902);
inline constexpr int32_t kLoginCheckCodeNeeded = static_cast<int32_t>(0x87017903);
inline constexpr int32_t kLoginWrongCheckCode = static_cast<int32_t>(0x87017904);
inline constexpr int32_t kLoginRefusedWithText = static_cast<int32_t>(0x87017905);
inline constexpr int32_t kLoginProtected = static_cast<int32_t>(0x87017906);
// No service link, or the log-in went through but the seller behind it could not be taken on.
inline constexpr int32_t kLoginFailed = static_cast<int32_t>(0x80000000);

// The message after the web log-in, when the seller's data cannot be read or the nick cannot
// name an account: the session was given up again.
inline constexpr char16_t kLoginStepsFailedText[] = u"已登录到淘宝，但未能读取卖家和店铺信息，请重新登录。";
// When no secret store keeps the password; %s is the system's reason.
inline constexpr char16_t kPasswordNotRememberedText[] =
    u"未能保存密码：桌面的密码保管服务不可用，密码只在本次运行中保留，下次登录时请重新输入。\r\n原因：%s";

// The tick "保存密码" where no secret store keeps a password this run; %s is the system's reason.
inline constexpr char16_t kPasswordNotKeptTip[] = u"桌面的密码保管服务不可用，密码不会被保存。\n原因：%s";

class CTbLogin final : public CWaitObject {
 public:
  CTbLogin(CTbManager& manager, tstring_view user, tstring_view password, tstring_view checkCode);

  // Logs in through the manager's link and brings the manager's log-in state in line: a log-in
  // takes on the seller (the steps after a log-in); when those fail, the log-in counts as failed.
  // After a refusal that asks for a check code a new picture is fetched.
  void Run(IWait& wait, platform::Event& stop) override;

  int32_t Result() const { return result_; }
  tstring GetErrorText() const { return errorText_; }
  // The new check-code picture, handed over; null when none was fetched.
  JorlithBitmapPtr TakeCheckCode() { return std::move(checkCode_); }

 private:
  CTbManager& manager_;
  const tstring user_;
  const tstring password_;
  const tstring code_;
  int32_t result_ = kLoginFailed;
  tstring errorText_;
  JorlithBitmapPtr checkCode_;
};

class CTbLoginGetCheckCode final : public CWaitObject {
 public:
  explicit CTbLoginGetCheckCode(CTbManager& manager) : manager_(manager) {}
  void Run(IWait& wait, platform::Event& stop) override;
  JorlithBitmapPtr TakeCheckCode() { return std::move(checkCode_); }

 private:
  CTbManager& manager_;
  JorlithBitmapPtr checkCode_;
};

// The account's password handed to the desktop's secret store ("保存密码" ticked), or forgotten
// there (unticked). The account outlives the job (accounts are freed only at exit).
class CSettlePassword final : public CWaitObject {
 public:
  CSettlePassword(CTbManager& manager, tag_TbUser& account) : manager_(manager), account_(account) {}
  void Run(IWait& wait, platform::Event& stop) override;
  // The message for the seller when the password could not be remembered (told once a run);
  // empty otherwise.
  const tstring& Message() const { return message_; }

 private:
  CTbManager& manager_;
  tag_TbUser& account_;
  tstring message_;
};

// What the dialog tells the seller after a failed log-in.
struct LoginRefusal {
  tstring text;
  bool closeDialog = false;  // no picture came for a check-code refusal
};
LoginRefusal LoginRefusalMessage(int32_t result, bool havePicture, tstring_view errorText);
