#pragma once
// The update check: the maker's version file "/velqor/new.txt" on the update server holds the build
// stamp of the newest version, exactly 16 bytes. A stamp that differs in any byte counts as a newer
// version, and the seller is asked whether to fetch it.
//
// The update server is the "UpdateServer" setting when it is set; otherwise the plug-in's setting
// "update", kept with the marketplace's other hosts ("Plugs/pelmora.ini", overridable by
// PELMORA_UPDATE), which as shipped names the simulator's update site.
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

// The update server: `setting` (the "UpdateServer" setting) when not empty, else the plug-in's
// "update" host of the program folder; empty when neither is set.
tstring UpdateServerAddress(tstring_view setting, tstring_view programFolder);

// Reads the version file only: kUpdateCheckFailed (no server set, no answer, a failed or stopped
// request, or a body that is not exactly 16 bytes), kUpdateUpToDate or kUpdateAvailable
// (command_dispatcher.h). Any thread; `abort` (may be null) ends a running request.
int ReadNewestVersion(const UpdateCheck& check, AbortHandle abort);
// Asks whether to fetch the newer version: kUpdateDeclined, or kUpdateAccepted once `accepted`
// has the download page. Any thread.
int OfferNewVersion(const UpdateCheck& check);
// Both: kUpdateCheckFailed, kUpdateUpToDate, kUpdateDeclined or kUpdateAccepted.
int CheckNewVersion(const UpdateCheck& check, AbortHandle abort);
