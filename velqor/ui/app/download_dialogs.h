#pragma once
// The dialogs the dispatcher runs before a download: the own shop's options, one item by its
// address, another seller's whole shop, and the collect dialog; each modal over the given
// window, with what the current account knows (its goods classes and shop directories), the
// collect history of the store and the category picker.
#include "velqor/ui/shell/shell_seams.h"

class CTbManager;

class CDownloadDialogs final : public IDownloadDialogs {
 public:
  CDownloadDialogs(CTbManager& manager, const ShellServices& services);

  std::optional<GetListChoices> RunGetList(QWidget* parent) override;
  std::optional<SampleChoices> RunSample(QWidget* parent) override;
  std::optional<SampleShopChoices> RunSampleShop(QWidget* parent) override;
  std::optional<CollectChoices> RunCollect(QWidget* parent) override;

 private:
  tstring HistoryFile() const;

  CTbManager& manager_;
  IPrompt& prompt_;
  IJobRunner& jobs_;
};

DownloadDialogsFactory MakeDownloadDialogsFactory(CTbManager& manager);
