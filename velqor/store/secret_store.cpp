#include "velqor/store/secret_store.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/codepage.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/system_reason.h"

namespace {

constexpr char kAttribute[] = "account";

const SecretSchema* AccountSchema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.velqor.TbAccount";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = kAttribute;
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
  }();
  return &schema;
}

// The attribute value: account names compare without regard to case.
std::string AccountKey(tstring_view account) {
  std::string key = platform::Utf16ToUtf8(account);
  std::transform(key.begin(), key.end(), key.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return key;
}

// A UTF-8 copy of a password that is wiped when it goes.
class SecretText {
 public:
  explicit SecretText(tstring_view text) : bytes_(platform::Utf16ToUtf8(text)) {}
  ~SecretText() { std::fill(bytes_.begin(), bytes_.end(), '\0'); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  const char* c_str() const { return bytes_.c_str(); }

 private:
  std::string bytes_;
};

// Cancels the call it guards once the time-out has passed: the bus may hang in the
// authentication or a service may never answer.
class CallTimeout {
 public:
  explicit CallTimeout(int timeoutMs) : cancellable_(g_cancellable_new()) {
    thread_ = std::thread([this, timeoutMs] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!done_cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return done_; }))
        g_cancellable_cancel(cancellable_);
    });
  }
  ~CallTimeout() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    thread_.join();
    g_object_unref(cancellable_);
  }
  CallTimeout(const CallTimeout&) = delete;
  CallTimeout& operator=(const CallTimeout&) = delete;

  GCancellable* cancellable() const { return cancellable_; }

 private:
  GCancellable* const cancellable_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

// Logs and frees the error of a failed call: the library's own text goes to the log, the seller's
// reason line is made from the error's kind. Nothing when there was no error.
std::optional<tstring> Failed(GError*& error, const char16_t* operation) {
  if (!error) return std::nullopt;
  tstring message = platform::Utf8ToUtf16(error->message);
  std::replace(message.begin(), message.end(), u'\n', u' ');
  WriteLogLevel(2, u"secret store: %s failed: %s (%s %d)", tstring(operation), message,
                platform::Utf8ToUtf16(g_quark_to_string(error->domain)), error->code);
  const tstring reason = GetSystemErrorText(SecretStoreFailureKind(error));
  g_clear_error(&error);
  return reason;
}

}  // namespace

ServiceFailure SecretStoreFailureKind(const GError* error) {
  if (!error) return ServiceFailure::kRefused;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      // The calls are cancelled at their time-out.
      case G_IO_ERROR_CANCELLED:
      case G_IO_ERROR_TIMED_OUT: return ServiceFailure::kNoAnswer;
      case G_IO_ERROR_PERMISSION_DENIED: return ServiceFailure::kDenied;
      // An error the service itself sent back.
      case G_IO_ERROR_DBUS_ERROR: return ServiceFailure::kRefused;
      // Every other I/O failure is on the way to the bus: no address, no socket there, no bus
      // that can be started ("Cannot autolaunch D-Bus without X11 $DISPLAY").
      default: return ServiceFailure::kNoSessionBus;
    }
  }
  // The bus would be started by a program that is missing or failed ("dbus-launch").
  if (error->domain == G_SPAWN_ERROR) return ServiceFailure::kNoSessionBus;
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_UNKNOWN_METHOD:
      case G_DBUS_ERROR_UNKNOWN_OBJECT:
      case G_DBUS_ERROR_UNKNOWN_INTERFACE:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FORK_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
      case G_DBUS_ERROR_SPAWN_FILE_INVALID:
      case G_DBUS_ERROR_SPAWN_NO_MEMORY: return ServiceFailure::kNotRunning;
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_TIMED_OUT: return ServiceFailure::kNoAnswer;
      case G_DBUS_ERROR_ACCESS_DENIED:
      case G_DBUS_ERROR_AUTH_FAILED: return ServiceFailure::kDenied;
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_BAD_ADDRESS:
      case G_DBUS_ERROR_NO_NETWORK:
      case G_DBUS_ERROR_FILE_NOT_FOUND: return ServiceFailure::kNoSessionBus;
      default: return ServiceFailure::kRefused;
    }
  }
  if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) return ServiceFailure::kLocked;
  return ServiceFailure::kRefused;
}

CSecretStore::Result CSecretStore::Finish(bool succeeded, bool failed) {
  if (failed) {
    unavailable_.store(true);
    return Result::kUnavailable;
  }
  return succeeded ? Result::kOk : Result::kNotFound;
}

void CSecretStore::NoteFailure(tstring reason) {
  std::lock_guard<std::mutex> lock(reasonLock_);
  if (failureReason_.empty()) failureReason_ = std::move(reason);
}

tstring CSecretStore::FailureReason() const {
  std::lock_guard<std::mutex> lock(reasonLock_);
  return failureReason_;
}

CSecretStore::Result CSecretStore::Store(tstring_view account, tstring_view password) {
  if (unavailable_.load()) return Result::kUnavailable;
  const std::string key = AccountKey(account);
  const std::string label = "Velqor: " + platform::Utf16ToUtf8(account);
  const SecretText secret(password);
  GError* error = nullptr;
  gboolean stored = FALSE;
  {
    CallTimeout timeout(timeoutMs_);
    stored = secret_password_store_sync(AccountSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                        timeout.cancellable(), &error, kAttribute, key.c_str(), nullptr);
  }
  const std::optional<tstring> failure = Failed(error, u"store");
  // A refusal without an error of its own.
  if (failure || !stored) NoteFailure(failure.value_or(GetSystemErrorText(ServiceFailure::kRefused)));
  return Finish(stored, failure || !stored);
}

CSecretStore::Result CSecretStore::Lookup(tstring_view account, tstring& password) {
  if (unavailable_.load()) return Result::kUnavailable;
  const std::string key = AccountKey(account);
  GError* error = nullptr;
  gchar* found = nullptr;
  {
    CallTimeout timeout(timeoutMs_);
    found = secret_password_lookup_sync(AccountSchema(), timeout.cancellable(), &error, kAttribute, key.c_str(), nullptr);
  }
  const std::optional<tstring> failure = Failed(error, u"lookup");
  if (failure) NoteFailure(*failure);
  if (found) {
    password = platform::Utf8ToUtf16(found);
    secret_password_free(found);
  }
  return Finish(found != nullptr, failure.has_value());
}

CSecretStore::Result CSecretStore::Forget(tstring_view account) {
  if (unavailable_.load()) return Result::kUnavailable;
  const std::string key = AccountKey(account);
  GError* error = nullptr;
  {
    CallTimeout timeout(timeoutMs_);
    secret_password_clear_sync(AccountSchema(), timeout.cancellable(), &error, kAttribute, key.c_str(), nullptr);
  }
  const std::optional<tstring> failure = Failed(error, u"clear");
  if (failure) NoteFailure(*failure);
  return Finish(true, failure.has_value());
}
