#pragma once
// The dialogs the main window's dispatcher opens for the download commands: the own shop's
// options (61400, 61401), one item by its address (61532), another seller's shop (61530) and the
// collect dialog (61531). Each runs modally over the current account's tables and hands back
// what was chosen; the dispatcher starts the download.
#include <memory>

#include "velqor/ui/shell/shell_seams.h"

class CTbManager;

class CDownloadDialogs final : public IDownloadDialogs {
 public:
  // `manager` gives the service link and the current account; the prompt and the job runner are
  // the main window's.
  CDownloadDialogs(CTbManager& manager, IPrompt& prompt, IJobRunner& jobs)
      : manager_(manager), prompt_(prompt), jobs_(jobs) {}

  std::optional<GetListChoices> RunGetList(QWidget* parent) override;
  std::optional<SampleChoices> RunSample(QWidget* parent) override;
  std::optional<SampleShopChoices> RunSampleShop(QWidget* parent) override;
  std::optional<CollectChoices> RunCollect(QWidget* parent) override;

 private:
  CTbManager& manager_;
  IPrompt& prompt_;
  IJobRunner& jobs_;
};

// The main window's factory of these dialogs.
DownloadDialogsFactory MakeDownloadDialogsFactory(CTbManager& manager);
