#pragma once
// The description builder as the view container's description page: the container and the goods
// list speak to it through CDescriptionPage; the page itself is the HTML builder, owned by the
// manager (it sets the record's description and saves it).
#include "velqor/ui/workspace/view_pages.h"

class CHtmlBuildDlg;
class CTbManager;
class IJobRunner;
class IPrompt;

class CDescriptionBuilderPage final : public CDescriptionPage {
  Q_OBJECT

 public:
  // WebEngine must have been prepared before the QApplication (PrepareWebEngine).
  CDescriptionBuilderPage(CTbManager& manager, IPrompt& prompt, IJobRunner& jobs, QWidget* parent = nullptr);

  int64_t GoodsId() const override;
  void SetGoodsId(int64_t id) override;
  void ShowDescription(int64_t id, const QString& html) override;
  void SaveDescription() override;
  void OpenWebEditor() override;
  void MoveHotlinkedImages() override;

  CHtmlBuildDlg& Builder() const { return *builder_; }

 private:
  CHtmlBuildDlg* builder_;
};
