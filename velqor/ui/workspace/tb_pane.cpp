/*
 * Builds the view container: a top row of the caption bar and three strips, and below it the list,
 * the editor and the description page, each shown one at a time. ShowView is the single switch: it
 * asks the editor to leave edit mode first, keeps the caption bar's selected button in step, hands
 * the list's selected row to the page being shown, and shows only that view's strip. Commands
 * posted as CCommandEvent reach customEvent and go through HandleCommand, which switches views or
 * forwards the command to the editor or the description page.
 */
#include "velqor/ui/workspace/tb_pane.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "velqor/ui/workspace/caption_bar.h"
#include "velqor/ui/workspace/command_event.h"
#include "velqor/ui/workspace/mini_button_bar.h"
#include "velqor/ui/workspace/mini_desc_bar.h"
#include "velqor/ui/workspace/mini_search_bar.h"
#include "velqor/ui/workspace/placeholder_pages.h"
#include "velqor/ui/workspace/tb_list.h"
#include "velqor/ui/command_ids.h"

using namespace workspace_ids;

CTbPane::CTbPane(GoodsListHost host, CEditorPage* editor, CDescriptionPage* description, QWidget* parent)
    : QWidget(parent),
      captionBar_(new CCaptionBar(this)),
      buttonBar_(new CTbMiniBtnBar(this)),
      descriptionBar_(new CMiniDescBar(this)),
      searchBar_(new CMiniSearchBar(nullptr, this)),
      list_(new CTbList(std::move(host), this)),
      editor_(editor ? editor : new CEditorPlaceholder(this)),
      description_(description ? description : new CDescriptionPlaceholder(this)) {
  // A page passed in becomes this container's Qt child, so it is laid out here and destroyed with
  // the container.
  editor_->setParent(this);
  description_->setParent(this);
  captionBar_->Theme().Select(kShowList);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  top->addWidget(captionBar_);
  // Each strip gets stretch 1 and starts hidden; ShowView shows the one that goes with the shown
  // view.
  for (QWidget* strip : {static_cast<QWidget*>(searchBar_), static_cast<QWidget*>(buttonBar_), static_cast<QWidget*>(descriptionBar_)}) {
    top->addWidget(strip, 1);
    strip->hide();
  }
  // Takes the row when no strip is shown (the task view), so the bar stays at the left edge.
  top->addStretch(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(top);
  // All three views start hidden with visible_ null, so the ShowView call below passes its early
  // return and shows the list.
  for (QWidget* view : {static_cast<QWidget*>(list_), static_cast<QWidget*>(editor_), static_cast<QWidget*>(description_)}) {
    layout->addWidget(view, 1);
    view->hide();
  }
  list_->SetContainerBars(buttonBar_, searchBar_, captionBar_);
  ShowView(list_, true);
}

void CTbPane::ShowView(QWidget* view, bool loadSelected) {
  if (!view || view == visible_) return;
  if (visible_) {
    // When the editor refuses to leave, the caption bar is set back to the detail button, undoing
    // the user's click, and the editor stays shown.
    if (visible_ == editor_ && !editor_->LeaveEditMode()) {
      captionBar_->SelectButton(kShowDetail);
      return;
    }
    visible_->hide();
  }
  visible_ = view;
  visible_->show();
  if (view == editor_) {
    captionBar_->SelectButton(kShowDetail);
    // loadSelected is false for a new record, so the editor is not first loaded with the selected
    // goods.
    if (loadSelected) list_->ShowSelectedInDetail(*editor_);
    editor_->UpdateButtons(buttonBar_);
  } else if (view == list_) {
    captionBar_->SelectButton(kShowList);
  } else if (view == description_) {
    captionBar_->SelectButton(kShowHtml);
    // The description page is refilled from the list's selection on every switch to it, whatever
    // loadSelected says.
    list_->ShowSelectedInHtmlBuilder(*description_);
  }
  // The search strip goes with the list, except over the task view, which has no search.
  searchBar_->setVisible(view == list_ && list_->ListType() != kListTasks);
  buttonBar_->setVisible(view == editor_);
  descriptionBar_->setVisible(view == description_);
}

void CTbPane::ShowGoodsList(int type, const std::vector<int64_t>& shopCategories, const std::vector<int64_t>& goodsClasses) {
  ShowView(list_, true);
  // ShowView may have been refused by the editor; the list type then stays as it was.
  if (visible_ == list_) list_->SetListType(type, shopCategories, goodsClasses);
}

bool CTbPane::HandleCommand(int id) {
  switch (id) {
    case kShowList:
      ShowView(list_, true);
      return true;
    case kShowDetail:
      ShowView(editor_, true);
      return true;
    case kShowHtml:
      ShowView(description_, true);
      return true;
    case kNewGoods:
      ShowView(editor_, false);
      // If the editor kept another view or refused to start a new record, the list is shown again.
      if (visible_ == editor_ && !editor_->BeginEdit(CEditorPage::EditMode::kNew, buttonBar_)) ShowView(list_, true);
      return true;
    case kSave:
      // A failed save leaves the buttons as they were, so the editor stays in edit mode.
      if (!editor_->IsEditing() || editor_->SaveRecord()) editor_->UpdateButtons(buttonBar_);
      // A new record's first save gives the description page its goods.
      if (description_->GoodsId() == 0) description_->SetGoodsId(editor_->GoodsId());
      return true;
    case kEdit:
      // Only a shown record that is not already being edited can start editing.
      if (!editor_->IsEditing() && editor_->GoodsId() != 0) editor_->BeginEdit(CEditorPage::EditMode::kEdit, buttonBar_);
      return true;
    case kNew:
      editor_->BeginEdit(CEditorPage::EditMode::kNew, buttonBar_);
      return true;
    case kCancel:
      editor_->CancelEdit();
      return true;
    case kSaveDescription:
      description_->SaveDescription();
      return true;
    case kOpenWebEditor:
      description_->OpenWebEditor();
      return true;
    case kMoveDescImages:
      description_->MoveHotlinkedImages();
      return true;
    case kDescriptionExtra:
      // Consumed without any action, so the caller treats it as handled.
      return true;
    default:
      return false;
  }
}

void CTbPane::customEvent(QEvent* event) {
  // Other custom events are ignored, and HandleCommand's result is not used here.
  if (event->type() == CCommandEvent::EventType()) HandleCommand(static_cast<CCommandEvent*>(event)->Id());
}
