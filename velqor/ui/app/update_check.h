#pragma once
// The update check: the maker's version file "/velqor/new.txt" on the update server (the
// "UpdateServer" setting) holds the build stamp of the newest version, exactly 16 bytes. A stamp
// that differs in any byte counts as a newer version, and the seller is asked whether to fetch it.
//
// Accepting does not end the process on the spot: the answer goes to `accepted`, which closes the
// program normally (changed goods, the picture index and the accounts are saved) and opens the
// download page only then.
#include <functional>

#include "shared/abort_handle.h"
#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"

inline constexpr char16_t kVersionFilePath[] = u"/velqor/new.txt";
inline constexpr char16_t kDownloadPagePath[] = u"/velqor/download.html";

struct UpdateCheck {
  tstring buildStamp;
  tstring server;  // scheme://host[:port]; http or https
  IPrompt& prompt; // asks from any thread
  std::function<void(tstring downloadPage)> accepted;
};

// kUpdateCheckFailed (no server set, no answer, a failed request, or a body that is not exactly 16
// bytes), kUpdateUpToDate, kUpdateDeclined, or kUpdateAccepted (command_dispatcher.h). Any thread;
// `abort` (may be null) ends a running request.
int CheckNewVersion(const UpdateCheck& check, AbortHandle abort);
