#pragma once
// What the manager asks of the main window besides the store view (rows, status text) and the
// prompt (message boxes). The window layer implements it; tests implement it to record the calls.
//
// The manager calls it from the user-interface thread, from the log-in job's worker and from the
// manager thread; an implementation queues what touches widgets to the user-interface thread.
// RunLoginDialog alone is called on the user-interface thread (it is modal).
#include <cstdint>
#include <vector>

#include "shared/tstring.h"

// Commands the manager posts to the main window.
inline constexpr int kCommandLoggedIn = 3201;
inline constexpr int kCommandLoggedOut = 3202;

class IManagerShell {
 public:
  // Posts the command id to the main window, as a menu command would arrive.
  virtual void PostCommand(int commandId) = 0;
  // Asks the program to end once the current message box has closed.
  virtual void PostQuit() = 0;
  // Runs the log-in dialog modally over the main window; 1 when it ended with a log-in.
  virtual int RunLoginDialog() = 0;
  // Hands the marketplace's clock offset (marketplace time minus program clock, seconds) to the
  // main frame, starts its one-second timer and switches its marketplace-time display on.
  virtual void ShowMarketTime(int64_t offset) = 0;
  // Shows the goods list in the workspace and, when it is then the shown view, switches it to
  // the list type with the two filters (ids; empty: no filter).
  virtual void ShowGoodsList(int type, const std::vector<int64_t>& shopDirs,
                             const std::vector<int64_t>& goodsClasses) = 0;

 protected:
  ~IManagerShell() = default;
};
