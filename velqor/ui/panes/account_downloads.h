#pragma once
// The logged-in seller's postage templates and shop categories fetched in the status bar, with
// what the run did to the account's table: whether the status bar ran the job at all (it runs one
// at a time), whether the job refused because the logged-in account is not the current one, and
// whether the account's table was replaced. A failed or empty download leaves the table as it was;
// a cancelled one may or may not have replaced it.
class CTbManager;
class IStatusBarJobRunner;

struct AccountDownloadOutcome {
  int run = 0;            // the status bar's result: 0 refused (a job runs), 1 finished, 2 cancelled
  bool refused = false;   // the logged-in account is not the current one: nothing was fetched
  bool replaced = false;  // the account's table holds what the marketplace sent
};

// Both need the bound link and a log-in; without the link nothing runs.
AccountDownloadOutcome DownloadPostageTable(CTbManager& manager, IStatusBarJobRunner& statusBar);
AccountDownloadOutcome DownloadShopDirTable(CTbManager& manager, IStatusBarJobRunner& statusBar);
