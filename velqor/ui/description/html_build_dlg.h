#pragma once
// CHtmlBuildDlg, the page on which a goods description is edited as HTML: the first tab shows it
// in the WYSIWYG editor, the second its source. The page hands the result to its owner
// (IHtmlBuild): the manager for the single-goods page of the view container, the batch dialog in
// batch mode. From the page the seller also opens the local web description editor and moves the
// description's hot-linked pictures into the shop's picture space.
#include <QWidget>
#include <cstdint>
#include <memory>

#include "shared/tstring.h"

class CDialogJobRunner;
class CHtmlEdit;
class CSourceEdit;
class CTbManager;
class CWidgetPrompt;
class IHtmlBuild;
class IJobRunner;
class IPrompt;
class QTabWidget;

// What the page asks of the program; each null entry stands for the program's own (the
// manager, message boxes over the page, wait dialogs over the page).
struct HtmlBuildServices {
  CTbManager* manager = nullptr;
  IPrompt* prompt = nullptr;
  IJobRunner* jobs = nullptr;
};

class CHtmlBuildDlg final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDesignTab = 0;
  static constexpr int kSourceTab = 1;

  // Goods id 0, not in batch mode.
  explicit CHtmlBuildDlg(IHtmlBuild* owner, QWidget* parent = nullptr);
  ~CHtmlBuildDlg() override;

  void SetServices(const HtmlBuildServices& services);
  void SetBatchMode(bool batch) { batchMode_ = batch; }
  bool BatchMode() const { return batchMode_; }
  // The goods whose description is shown (its num_iid number); 0 for none.
  void SetGoodsId(int64_t id) { goodsId_ = id; }
  int64_t GoodsId() const { return goodsId_; }
  // The goods list's hand-over: the goods id, and its description in both tabs.
  void ShowGoods(int64_t id, tstring_view html);

  // The view container's commands 1014, 1015 and 1044, and 1198 (the source text into the
  // editing view). False for any other id.
  bool OnCommand(int id);
  void SaveDescription();
  void OpenWebEditor();
  void MoveHotlinkedImages();
  // Hands the description to the owner: the inside of the BODY element for the single-goods
  // page, the whole text in batch mode.
  void ExtractBody(tstring_view html);

  CHtmlEdit* Editor() const { return editor_; }
  CSourceEdit* SourceEditor() const { return source_; }
  QTabWidget* Tabs() const { return tabs_; }

 private:
  void OnTabChanged(int index);
  // The HTML of the tab shown: the editing view's document, or the source text.
  tstring CurrentHtml();
  CTbManager& Manager() const;
  IPrompt& Prompt();
  IJobRunner& Jobs();

  IHtmlBuild* owner_;
  int64_t goodsId_ = 0;
  bool batchMode_ = false;
  QTabWidget* tabs_;
  CHtmlEdit* editor_;
  CSourceEdit* source_;
  int shownTab_ = kDesignTab;
  HtmlBuildServices services_;
  std::unique_ptr<CWidgetPrompt> ownPrompt_;
  std::unique_ptr<CDialogJobRunner> ownJobs_;
};
