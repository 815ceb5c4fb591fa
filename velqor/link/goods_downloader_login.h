#pragma once
// The manager's log-in, as the downloads see it. The manager (tb_manager.h) implements it; tests
// may stand in for it.
#include "velqor/store/accounts.h"

class IDownloadLogin {
 public:
  virtual bool IsLoggedIn() const = 0;
  // The account of the logged-in seller; null while logged out.
  virtual tag_TbUser* LoggedInAccount() const = 0;
  // 1 when logged in; with `ask`, the log-in dialog runs first when needed.
  virtual int EnsureLogin(int ask) = 0;
  // The marketplace refused the session on a call's answer: no longer logged in, so the next
  // EnsureLogin(1) runs the log-in dialog.
  virtual void SessionRefused() = 0;

 protected:
  ~IDownloadLogin() = default;
};
