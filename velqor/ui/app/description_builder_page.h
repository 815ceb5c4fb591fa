#pragma once
// The description builder as the view container's description page: the container and the goods
// list speak to it through CDescriptionPage; the page itself is the HTML builder, owned by the
// manager (it sets the record's description and saves it).
//
// The builder's web view holds the window thread while it is made (the first of a run for long: it
// may start the browser engine): it is made when the page is first shown or asked to act, not with
// the main window, so the window shows at once. Shown first, the page says that it is opening and
// makes the builder once that word was painted; what the goods list hands over meanwhile waits for
// the builder.
#include <QPointer>
#include <optional>

#include "velqor/ui/workspace/view_pages.h"

class CHtmlBuildDlg;
class CWebViewOpening;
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
  void ShowDescription(const DescriptionToShow& description) override;
  size_t LongestShownDescription() const override;
  void SaveDescription() override;
  void OpenWebEditor() override;
  void MoveHotlinkedImages() override;

  // The builder, made on first use.
  CHtmlBuildDlg& Builder();
  bool HasBuilder() const { return builder_ != nullptr; }

 private:
  CTbManager& manager_;
  IPrompt& prompt_;
  IJobRunner& jobs_;
  CHtmlBuildDlg* builder_ = nullptr;
  QPointer<CWebViewOpening> opening_;
  // Handed over before the builder was made: the goods, and the description to show.
  int64_t goodsId_ = 0;
  std::optional<DescriptionToShow> pending_;
};
