#pragma once
// CTbBatchEdit, the batch dialog's field form ("宝贝明细更换"): the goods editor's form, made by
// the same builder, whose filled fields "保存" writes into every record (batch_form_rule.h). It
// loads no record: every text starts empty, every list on its empty entry, every check box
// undetermined, and none of the listing radios chosen. It is so from the moment it is made; its
// lists are filled a moment later (Fill), which leaves what the seller did meanwhile as it is.
// Its tab shows the item-property page only; the picture strip is there but hidden, as pictures
// are each record's own.
#include <QWidget>
#include <optional>

#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/ui/batch/batch_form_rule.h"
#include "velqor/ui/editor/editor_services.h"
#include "velqor/ui/editor/goods_form_controls.h"
#include "velqor/ui/editor/goods_form_lists.h"

class CPicViewer;
class CResMgr;
class CTBResManager;
class CTbManager;
class CTbPropertyDlg;
class QTabWidget;
class QTimer;

// What the form works with; each lives longer than the form.
struct BatchEditHost {
  CTbManager& manager;    // the current account, the link and the log-in (the product lookup)
  IPrompt& prompt;
  IJobRunner& jobs;       // the product lookup's wait dialog
  CTBResManager& tables;  // zones, categories, properties and values, shop directories
  CResMgr& resources;     // the dictionary, the goods classes, the postage templates
};

class CTbBatchEdit final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFillDelayMs = 200;
  static constexpr char16_t kStuffStatusList[] = u"GoodsStatus";

  explicit CTbBatchEdit(const BatchEditHost& host, QWidget* parent = nullptr);
  ~CTbBatchEdit() override;

  // The first fill of the lists (timer 12852), once; also run by what needs them before the
  // timer fired. The controls that follow a list's entry follow it; nothing else changes.
  void Fill();
  // What the form holds now, and the tables its steps look names up in.
  BatchFormValues FormValues();
  BatchFormSources FormSources() const;

  // The picker buttons' work (1434, 1435).
  void ChooseCategory();
  void ChooseShopDirs();

  const GoodsFormControls& Controls() const { return c_; }
  CTbPropertyDlg& PropertyPage() const { return *propertyPage_; }
  // The chosen shop directories; nothing until a choice was made.
  const std::optional<tstring>& ChosenShopDirs() const { return sellerCids_; }

 private:
  void Connect();
  // Every control that follows another (price, increment, postage, fees, pickers) as the form holds it now.
  void FollowControls();
  void OnAuctionTypeChange();
  void ApplyFreight();
  void OnPostageClicked();
  void OnCustomIncrementClicked();
  void EnablePickers();
  void OnCategoryChanged();

  BatchEditHost host_;
  EditorServices services_;
  GoodsFormControls c_;
  CGoodsFormLists lists_;
  QTabWidget* tabs_;
  CTbPropertyDlg* propertyPage_;
  CPicViewer* strip_;
  QTimer* fillTimer_;
  bool filled_ = false;
  std::optional<tstring> sellerCids_;
};
