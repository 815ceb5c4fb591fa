#pragma once
// Log-in passwords in the desktop's secret store (the Secret Service on the session bus, through
// libsecret), never in the program's files. Each password is one item of our own schema with the
// account name (in lower case, since account names compare without regard to case) as its
// attribute.
//
// Every call gives up after a short time-out. Once the store failed to answer, later calls of the
// same object answer "unavailable" at once, so a desktop without a secret store costs one time-out
// per run, not one per account.
#include <atomic>
#include <mutex>
#include <optional>

#include "shared/tstring.h"
#include "velqor/foundation/system_reason.h"

struct _GError;

class CSecretStore {
 public:
  static constexpr int kDefaultTimeoutMs = 3000;

  enum class Result {
    kOk,           // stored, found, or forgotten
    kNotFound,     // the store answered: it holds no password for the account
    kUnavailable,  // no store answered in time, or it refused the call
  };

  explicit CSecretStore(int timeoutMs = kDefaultTimeoutMs) : timeoutMs_(timeoutMs) {}
  CSecretStore(const CSecretStore&) = delete;
  CSecretStore& operator=(const CSecretStore&) = delete;

  // Keeps the password for the account, replacing one kept before.
  Result Store(tstring_view account, tstring_view password);
  // The account's password in `password` (kOk only).
  Result Lookup(tstring_view account, tstring& password);
  // Drops the account's password; kOk also when there was none.
  Result Forget(tstring_view account);

  // False once a call found no store this run.
  bool MayBeAvailable() const { return !unavailable_.load(); }
  // The reason line of the failure that made the store unavailable, in Chinese; empty before.
  // The library's own text of it is in the log.
  tstring FailureReason() const;

 private:
  Result Finish(bool succeeded, bool failed);
  void NoteFailure(tstring reason);

  const int timeoutMs_;
  std::atomic<bool> unavailable_{false};
  mutable std::mutex reasonLock_;
  tstring failureReason_;
};

// The kind of a failure the secret store's library (libsecret over GLib's D-Bus) reported.
ServiceFailure SecretStoreFailureKind(const _GError* error);
