#pragma once
// CTbDetail, the goods editor page of the view container: one goods record of the current account
// as the field form, the item-property page, the SKU page and the picture strip. It shows the
// record the list hands it (by its num_iid number, loaded shortly after), edits it or a new one,
// and saves by handing a new record built from the form to the store (StoreGoods), which replaces
// the old one. It never changes a record of the store itself.
//
// The form's rules live in CGoodsForm (goods_form.h); the page puts its values into the controls
// (SetForm) and reads them back (Values), where a control the user did not change gives back the
// value it was given, not the control's reading of it.
//
// Threads: everything runs on the user-interface thread but HoldsGoods, which any thread may ask
// (it reads an atomic copy of the shown id), and CancelEdit and RefreshLists, which another
// thread's call hands to the user-interface thread.
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "shared/tstring.h"
#include "velqor/foundation/file_chooser.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/ui/editor/editor_services.h"
#include "velqor/ui/editor/goods_form.h"
#include "velqor/ui/editor/goods_form_controls.h"
#include "velqor/ui/editor/goods_form_lists.h"
#include "velqor/ui/workspace/view_pages.h"

class CPicViewer;
class CResMgr;
class CSkuDlg;
class CTBResManager;
class CTbManager;
class CTbPropertyDlg;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QTimer;
struct tag_TbUser;

// What the page works with. The references outlive the page.
struct DetailHost {
  CTbManager& manager;    // the accounts, the goods store, the picture index, the link
  IPrompt& prompt;
  IFileChooser& files;
  IJobRunner& jobs;
  CTBResManager& tables;  // zones, the category tree, properties and values, shop directories
  CResMgr& resources;     // the dictionary, the goods classes, the postage templates
  // The shortcut bar's goods-class trees read again after the page added a class; may be empty.
  std::function<void()> reloadClassTrees;
  // The picture-space picker (the address chosen; nothing when closed); empty: none.
  std::function<std::optional<tstring>(QWidget* owner)> chooseSpacePicture;
};

class CTbDetail final : public CEditorPage {
  Q_OBJECT

 public:
  static constexpr int kFillDelayMs = 200;
  static constexpr int kLoadDelayMs = 300;
  static constexpr char16_t kSaveQuestion[] = u"当前正在%s记录，要保存吗？";
  static constexpr char16_t kDeletedQuestion[] = u"所选商品已经被删除，要继续保存吗？";
  static constexpr char16_t kAddedText[] = u"记录添加成功！";
  // The status line after a changed record was saved; %s is its title.
  static constexpr char16_t kSavedText[] = u"宝贝“%s”的修改已保存";

  explicit CTbDetail(DetailHost host, QWidget* parent = nullptr);
  ~CTbDetail() override;

  // CEditorPage.
  bool BeginEdit(EditMode mode, CTbMiniBtnBar* buttons) override;
  bool SaveRecord() override;
  void UpdateButtons(CTbMiniBtnBar* buttons) override;
  void CancelEdit() override;
  bool LeaveEditMode() override;
  bool IsEditing() const override { return editing_; }
  int64_t GoodsId() const override { return goodsId_.load(); }
  void ShowGoods(int64_t id) override;
  bool HoldsGoods(int64_t numIid) const override;
  void RefreshLists() override;

  // The form shown from values; the form's values, where what the user changed replaces what
  // SetForm was given.
  void SetForm(const GoodsFormValues& values);
  GoodsFormValues Values() const;

  // The first fill of the lists (timer 12852), once; the load of the goods handed in (timer
  // 12850). Both also run when something needs them before their timer fired.
  void Fill();
  void LoadNow();

  // The picker buttons' work (1434, 1435).
  void ChooseCategory();
  void ChooseShopDirs();

  const GoodsFormControls& Controls() const { return c_; }
  CTbPropertyDlg& PropertyPage() const { return *propertyPage_; }
  CSkuDlg& SkuPage() const { return *skuPage_; }
  CPicViewer& Strip() const { return *strip_; }
  QTabWidget& Tabs() const { return *tabs_; }
  QTimer& LoadTimer() const { return *loadTimer_; }

 private:
  void Connect();
  // Called on another thread than the page's: `call` is queued to the page's thread (true);
  // false on the page's own thread, where the caller goes on.
  bool QueuedFromOtherThread(void (CTbDetail::*call)());

  // The form's sources over the current account.
  GoodsFormSources Sources(tag_TbUser* account, IGoodsAccount* goodsAccount) const;
  CGoodsForm Form() const;
  // What the controls hold, read as form values.
  GoodsFormValues ReadControls() const;
  void ClearForm();
  // The category and postage lists read again; a value the user left alone stays given back
  // when its entry went.
  void RefillIdLists();
  PublishChoice Publish() const;
  void SetPublish(PublishChoice choice);
  // Reads the current account's record `id` into the form; false (the form cleared) when there
  // is none.
  bool ShowRecord(int64_t id);
  void SetGoodsId(int64_t id);
  // The question before editing ends: false keeps editing (Cancel, or a failed save).
  bool AskToEndEditing();
  void EndEditing();

  // The shop-directory ids of the form, shown by their names.
  void ShowShopDirs(tstring ids);

  // The controls' rules.
  void SetReadOnly(bool readOnly);
  void OnAuctionTypeChange();
  void ApplyFreight(const FreightControls& controls);
  void ShowFees(bool shown);
  void OnCategoryChanged();
  void OnProvinceChanged();
  void EnablePickers(bool enabled);
  // The pickers show only where the publish radios give them a meaning (CGoodsForm::PickersShown).
  void ShowPickers();
  void OnCustomIncrementClicked();
  // "数量" as the SKUs say: their sum, not to be typed, for goods they count; otherwise what the
  // seller typed (or the record held).
  void ShowSkuQuantity();

  DetailHost host_;
  EditorServices services_;
  GoodsFormControls c_;
  CGoodsFormLists lists_;
  QLineEdit* failedReason_;
  QTabWidget* tabs_;
  CTbPropertyDlg* propertyPage_;
  CSkuDlg* skuPage_;
  CPicViewer* strip_;
  QTimer* fillTimer_;
  QTimer* loadTimer_;
  QPointer<CTbMiniBtnBar> buttons_;

  std::atomic<int64_t> goodsId_{0};
  bool editing_ = false;
  bool filled_ = false;
  // The form's shop-directory ids (the record's `seller_cids`, or the picker's choice).
  tstring sellerCids_;
  // "数量" as typed or loaded, shown again when the SKUs no longer count the goods.
  tstring ownNum_;
  // What SetForm was given, and what the controls read right after.
  GoodsFormValues given_;
  GoodsFormValues shown_;
};

// The program's editor page, over its manager and its tables, for the view container: message
// boxes, file choosers and wait dialogs of the window, and the two hooks of DetailHost (either may
// be empty).
CEditorPage* MakeEditorPage(QWidget* parent, IPrompt& prompt, IFileChooser& files, IJobRunner& jobs,
                            std::function<void()> reloadClassTrees = {},
                            std::function<std::optional<tstring>(QWidget* owner)> chooseSpacePicture = {});
