/*
 * Runs the category picker dialog. The tree is filled once from the marketplace categories into
 * CCategoryPickerTree and shown in a QTreeWidget whose items match the picker's indices, and the
 * preselection is selected. OK is enabled through CategoryOkEnabled as the selection changes.
 * accept stores the chosen node's id, which ChosenNode later looks up again in the category
 * source.
 */
#include "velqor/ui/pickers/category_select.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "velqor/foundation/prompt.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/store/tb_tables.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/wait_dialog.h"

namespace {

namespace ids = pickers_ids;

QPushButton* NewButton(const QString& text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  // Each widget is named by its numeric id from pickers_ids.
  button->setObjectName(QString::number(id));
  return button;
}

}  // namespace

CCategorySelect::CCategorySelect(QWidget* parent) : CCategorySelect(true, {}, 0, parent) {}

// Names mode: only leaves may be chosen, preselected by id or by the names text as split by
// PreselectedNames.
CCategorySelect::CCategorySelect(tstring_view names, int32_t categoryId, QWidget* parent)
    : CCategorySelect(false, CCategoryPickerTree::PreselectedNames(names), categoryId, parent) {}

CCategorySelect::CCategorySelect(bool anyNode, std::vector<tstring> names, int32_t categoryId, QWidget* parent)
    : CDelayedFillDialog(parent),
      anyNode_(anyNode),
      names_(std::move(names)),
      categoryId_(categoryId),
      source_([] { return TbResMgr().GetTbCategories(); }),
      tree_(new QTreeWidget(this)),
      searchText_(new QLineEdit(this)),
      ok_(NewButton(QStringLiteral("确定"), ids::kOk, this)) {
  setWindowTitle(QStringLiteral("类目选择"));
  tree_->setObjectName(QString::number(ids::kTree));
  tree_->setHeaderHidden(true);
  tree_->setUniformRowHeights(true);
  searchText_->setObjectName(QString::number(ids::kSearchText));
  QPushButton* search = NewButton(QStringLiteral("查询"), ids::kSearch, this);
  QPushButton* cancel = NewButton(QStringLiteral("取消"), ids::kCancel, this);
  ok_->setDefault(true);
  // Enabled from the start only when any node may be chosen; in leaf-only mode it waits until a
  // leaf is selected.
  ok_->setEnabled(anyNode_);

  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(QStringLiteral("查询分类"), this));
  searchRow->addWidget(searchText_, 1);
  searchRow->addWidget(search);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(searchRow);
  layout->addWidget(tree_, 1);
  layout->addLayout(buttons);
  resize(360, 420);

  connect(search, &QPushButton::clicked, this, &CCategorySelect::Search);
  connect(ok_, &QPushButton::clicked, this, &CCategorySelect::accept);
  connect(cancel, &QPushButton::clicked, this, &CCategorySelect::reject);
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CCategorySelect::OnSelectionChanged);
}

CCategorySelect::~CCategorySelect() = default;

void CCategorySelect::FillOnce() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  picker_.Build(source_ ? source_() : nullptr);
  items_ = ShowPickerTree(*tree_, picker_);
  // An index of -1 selects nothing; items_ is indexed by the picker's node index.
  Select(picker_.FindPreselected(categoryId_, names_));
  QApplication::restoreOverrideCursor();
}

int CCategorySelect::SelectedIndex() const {
  const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
  return selected.isEmpty() ? -1 : PickerTreeIndex(selected.front());
}

void CCategorySelect::Select(int index) {
  if (index < 0) return;
  tree_->setCurrentItem(items_[index]);
  tree_->scrollToItem(items_[index]);
}

void CCategorySelect::OnSelectionChanged() {
  const int index = SelectedIndex();
  ok_->setEnabled(CategoryOkEnabled(anyNode_, index >= 0 && picker_.IsLeaf(index)));
}

void CCategorySelect::Search() {
  const tstring text = searchText_->text().toStdU16String();
  if (text.empty()) return;
  // Searching from the selection means a press after a hit continues past it, into that leaf's
  // following siblings.
  const int found = picker_.Search(SelectedIndex(), text);
  if (found >= 0) {
    Select(found);
    return;
  }
  CWidgetPrompt ownPrompt(this);
  (prompt_ ? *prompt_ : static_cast<IPrompt&>(ownPrompt)).MessageBox(u"指定的项目未找到！", u"", kMbOk);
}

void CCategorySelect::accept() {
  const int index = SelectedIndex();
  if (index < 0) return;
  // Checked again here, so accept cannot take an inner node in leaf-only mode even when it is
  // reached without the button.
  if (!ok_->isEnabled()) return;
  categoryId_ = picker_.Nodes()[index].id;
  QDialog::accept();
}

const tag_TbCategory* CCategorySelect::ChosenNode() const {
  // Id 0 means nothing was chosen or preselected; before accept, the id is the preselected one
  // passed in.
  if (categoryId_ == 0 || !source_) return nullptr;
  return FindTbCategory(categoryId_, source_());
}
