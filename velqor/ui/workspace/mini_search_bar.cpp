/*
 * The search strip keeps the chosen mode in mode_, set through the options menu, and on the search
 * button or Return trims the box's text, adds it to the box's items when the history accepts it,
 * and passes it with the mode to the owner. Mode ids are the command ids of the menu entries.
 */
#include "velqor/ui/workspace/mini_search_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "velqor/ui/widgets/command_action.h"
#include "velqor/ui/workspace/search_history.h"
#include "velqor/ui/workspace/strip_buttons.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/widgets/icons.h"
#include "velqor/ui/qt_text.h"

using namespace workspace_ids;

CMiniSearchBar::CMiniSearchBar(IMiniSearch* owner, QWidget* parent)
    : QWidget(parent),
      owner_(owner),
      mode_(kSearchContents),
      options_(NewStripIconButton(this, kSearchOptions, ProgramIcon(kIconSearchOptions))),
      box_(new QComboBox(this)),
      search_(NewStripIconButton(this, kSearchGo, ProgramIcon(kIconSearch))) {
  setFixedHeight(kHeight);
  box_->setObjectName(IdName(kSearchText));
  box_->setEditable(true);
  // NoInsert stops Return from adding items itself; Search adds them through AddToSearchHistory
  // only.
  box_->setInsertPolicy(QComboBox::NoInsert);
  // The edit refuses more than kMostTextLength characters.
  box_->lineEdit()->setMaxLength(kMostTextLength);
  box_->setMinimumWidth(160);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addStretch(1);
  layout->addWidget(options_);
  layout->addWidget(box_);
  layout->addWidget(search_);
  connect(options_, &QToolButton::clicked, this, &CMiniSearchBar::ShowOptions);
  connect(search_, &QToolButton::clicked, this, &CMiniSearchBar::Search);
  connect(box_->lineEdit(), &QLineEdit::returnPressed, this, &CMiniSearchBar::Search);
}

void CMiniSearchBar::BuildOptionsMenu(QMenu& menu) const {
  const auto add = [&](int id, const QString& text) {
    QAction* action = AddCommandAction(menu, id, text);
    action->setCheckable(true);
    // Only the entry matching mode_ shows checked.
    action->setChecked(mode_ == id);
  };
  add(kSearchContents, QStringLiteral("内容明细"));
  add(kSearchContentsAndDescription, QStringLiteral("内容明细和描述"));
}

void CMiniSearchBar::ChooseMode(int id) {
  // Any other id, including what a dismissed menu gives, leaves the mode unchanged.
  if (id == kSearchContents || id == kSearchContentsAndDescription) mode_ = id;
}

void CMiniSearchBar::ShowOptions() {
  QMenu menu(this);
  BuildOptionsMenu(menu);
  // Under its own button: the bar is wide and the button sits at its right.
  ChooseMode(CommandIdOf(menu.exec(options_->mapToGlobal(options_->rect().bottomLeft()))));
}

void CMiniSearchBar::Search() {
  // Trimmed again in case the text was set past the edit's own limit.
  const QString text = box_->currentText().left(kMostTextLength);
  if (text.isEmpty()) return;
  QStringList history;
  // The box's items serve as the history list AddToSearchHistory checks.
  for (int i = 0; i < box_->count(); ++i) history.append(box_->itemText(i));
  // Only a text the history accepts is appended and selected.
  if (AddToSearchHistory(history, text)) {
    box_->addItem(text);
    box_->setCurrentIndex(box_->count() - 1);
  }
  // Without an owner the text is still remembered but nothing is searched.
  if (owner_) owner_->Search(text, mode_ == kSearchContentsAndDescription);
}
