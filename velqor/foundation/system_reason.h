#pragma once
// Why the system or a library refused, as the seller reads it and as the log keeps it.
//
// The seller is told one line in Chinese, whatever the desktop's locale: the system says most of its
// reasons in English under a plain locale, and a library (the secret store's, over the session bus)
// words its own, while the boxes around them are Chinese. The system's or the library's own words,
// with the error's number, go to the log only, where they help whoever looks into the failure.
#include "shared/tstring.h"

// What a desktop service the program talks to over the session bus (the secret store) gave as its
// failure, by kind; the library's own text of it belongs in the log.
enum class ServiceFailure {
  kNoSessionBus,  // no session bus could be reached or started
  kNotRunning,    // nothing on the bus offers the service
  kNoAnswer,      // the service did not answer in time
  kLocked,        // the service's store is locked
  kDenied,        // the service refused access
  kRefused,       // the service refused the call for another reason
};

// The reason line for an error number (errno): one line in Chinese. An error the table does not
// name reads "系统错误（错误号 %d）".
tstring GetSystemErrorText(int error);
// The calling thread's last error (errno).
tstring GetSystemErrorText();
// The reason line for a service's failure, in Chinese.
tstring GetSystemErrorText(ServiceFailure kind);

// For the log: the system's own text of the error with its number, "No locks available (errno 37)".
tstring GetSystemErrorLogText(int error);
