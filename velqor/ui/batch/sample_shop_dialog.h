#pragma once
// Another seller's whole shop ("从其它淘宝店获取宝贝数据"), optionally only some of its shop
// categories: the nick (with the collect history), and with "按店内类目下载" a tree of the
// seller's shop categories, fetched on request, to tick the categories to download. The tree
// ticks as the shop-directory picker's does: a category with everything below it, and a parent
// exactly when all its children are.
#include <QDialog>
#include <QTimer>
#include <memory>

#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/tb_tables.h"
#include "velqor/ui/batch/download_options.h"

class CPlugTaobao;
class CShopDirTreeWidget;
class QCheckBox;
class QComboBox;
class QPushButton;

struct SampleShopSources {
  CPlugTaobao* link = nullptr;  // fetches the categories; null: none can be fetched
  IJobRunner* jobs = nullptr;   // runs the fetch under a modal wait dialog; null: the dialogs'
  IPrompt* prompt = nullptr;    // message boxes; null: shown over the dialog
  tstring historyFile;          // the collect history; empty: none is read or written
};

class CSampleShopDialog final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kCategoryAreaHeight = 170;
  static constexpr int kNickIdleMs = 1000;

  CSampleShopDialog(SampleShopSources sources, QWidget* parent);
  ~CSampleShopDialog() override;

  const SampleShopChoices& Choice() const { return choice_; }
  // Refuses without a nick; by category with none ticked it asks first. Saves the history.
  void accept() override;

  // The fetched tree of the seller's categories; null until fetched or once dropped.
  const tag_TbShopDirTable* FetchedTree() const { return fetched_.get(); }
  bool CategoryAreaShown() const { return areaShown_; }

  // Handlers (also for tests).
  void OnByCategory(bool checked);       // "按店内类目下载"
  void FetchCategories(bool withMessages);  // "获取类目" with messages, the check box without
  void OnNickIdle();                     // a second after the last keystroke in the nick

 private:
  int Ask(tstring_view text, unsigned type);
  void ClearTree();
  void DropTree();

  SampleShopSources sources_;
  SampleShopChoices choice_;
  QComboBox* nick_;
  QCheckBox* byCategory_;
  CShopDirTreeWidget* tree_;
  QPushButton* fetch_;
  QCheckBox* skipExisting_;
  QCheckBox* saleProperties_;
  QTimer nickIdle_;
  std::unique_ptr<tag_TbShopDirTable> fetched_;
  bool areaShown_ = false;
};
