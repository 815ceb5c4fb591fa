#pragma once
// CHtmlBuildDlg, the page on which a goods description is edited as HTML: the first tab shows it
// in the WYSIWYG editor, the second its source. The page hands the result to its owner
// (IHtmlBuild): the manager for the single-goods page of the view container, the batch dialog in
// batch mode. From the page the seller also opens the local web description editor and moves the
// description's hot-linked pictures into the shop's picture space.
//
// A description longer than the page shows and edits (kLongestShownDescription) is not put into
// either tab: the page says why in their place, and saving or moving its pictures here tells the
// same. Such a description (pictures written into its markup, a paste gone wrong) would stop the
// window for seconds in the source tab and leave the editing view blank for a minute, and a save
// from that view would have written what little it held over the description.
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "shared/tstring.h"
#include "velqor/store/description_to_show.h"
#include "velqor/ui/description/source_edit.h"

class CDialogJobRunner;
class CHtmlEdit;
class CSourceEdit;
class CTbManager;
class CWidgetPrompt;
class IHtmlBuild;
class IJobRunner;
class IPrompt;
class QLabel;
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
  // As long as the source tab takes (its typing limit).
  static constexpr size_t kLongestShownDescription = CSourceEdit::kTypingLimit;
  static constexpr char kNoticeName[] = "descriptionNotice";

  // Goods id 0, not in batch mode.
  explicit CHtmlBuildDlg(IHtmlBuild* owner, QWidget* parent = nullptr);
  ~CHtmlBuildDlg() override;

  void SetServices(const HtmlBuildServices& services);
  void SetBatchMode(bool batch) { batchMode_ = batch; }
  bool BatchMode() const { return batchMode_; }
  // The goods whose description is shown (its num_iid number); 0 for none.
  void SetGoodsId(int64_t id) { goodsId_ = id; }
  int64_t GoodsId() const { return goodsId_; }
  // The goods list's hand-over: the goods id, and its description in both tabs (or, when it is
  // too long to show, the notice in their place).
  void ShowGoods(int64_t id, tstring_view html);
  // The same for a description the list found too long without handing its text over.
  void ShowGoods(const DescriptionToShow& description);
  // Whether the description handed over last is too long to show (the notice is shown).
  bool DescriptionTooLong() const { return !hiddenNotice_.empty(); }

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
  QLabel* Notice() const { return notice_; }

 private:
  // Shows the goods with `html` in both tabs, or with `notice` (not empty) in their place.
  void ShowGoodsOrNotice(int64_t id, tstring_view html, tstring notice);
  void OnTabChanged(int index);
  // The HTML of the tab shown: the editing view's document, or the source text.
  tstring CurrentHtml();
  // With a description too long to show: the notice told in a box (true); false otherwise.
  bool RefusedAsTooLong();
  CTbManager& Manager() const;
  IPrompt& Prompt();
  IJobRunner& Jobs();

  IHtmlBuild* owner_;
  int64_t goodsId_ = 0;
  bool batchMode_ = false;
  QLabel* notice_;
  QTabWidget* tabs_;
  CHtmlEdit* editor_;
  CSourceEdit* source_;
  tstring hiddenNotice_;  // why the description handed over is not shown; empty: it is
  int shownTab_ = kDesignTab;
  HtmlBuildServices services_;
  std::unique_ptr<CWidgetPrompt> ownPrompt_;
  std::unique_ptr<CDialogJobRunner> ownJobs_;
};
