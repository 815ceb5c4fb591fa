#pragma once
// The description builder as the view container's description page: the container and the goods
// list speak to it through CDescriptionPage; the page itself is the HTML builder, owned by the
// manager (it sets the record's description and saves it).
//
// The builder's web view starts the browser engine, which holds the window thread for about a
// second: it is made when the page is first shown or asked to act, not with the main window, so
// the window shows at once.
#include "velqor/ui/workspace/view_pages.h"

class CHtmlBuildDlg;
class CTbManager;
class IJobRunner;
class IPrompt;
class QShowEvent;

class CDescriptionBuilderPage final : public CDescriptionPage {
  Q_OBJECT

 public:
  // WebEngine must have been prepared before the QApplication (PrepareWebEngine).
  CDescriptionBuilderPage(CTbManager& manager, IPrompt& prompt, IJobRunner& jobs, QWidget* parent = nullptr);

  int64_t GoodsId() const override;
  void SetGoodsId(int64_t id) override;
  void ShowDescription(const DescriptionToShow& description) override;
  size_t LongestShownDescription() const override;
  void SaveDescription() override;
  void OpenWebEditor() override;
  void MoveHotlinkedImages() override;

  // The builder, made on first use.
  CHtmlBuildDlg& Builder();
  bool HasBuilder() const { return builder_ != nullptr; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  CTbManager& manager_;
  IPrompt& prompt_;
  IJobRunner& jobs_;
  CHtmlBuildDlg* builder_ = nullptr;
  int64_t goodsId_ = 0;  // the goods handed over before the builder was made
};
