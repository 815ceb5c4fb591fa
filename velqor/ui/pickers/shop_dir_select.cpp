/*
 * Lays out the tree and the buttons. On the first show, FillOnce copies the account's table into a
 * CShopDirCheckTree under the table's lock and ticks the given ids. The widget then works on its
 * own copy of that tree, and OK reads the ticked ids back from that copy.
 */
#include "velqor/ui/pickers/shop_dir_select.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <mutex>

#include "velqor/link/tb_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/pickers/shop_dir_tree_widget.h"

namespace {

namespace ids = pickers_ids;

// With no current account there is no table, so the dialog shows an empty tree.
tag_TbShopDirTable* CurrentAccountShopDirs() {
  const tag_TbUser* account = TbManager().Accounts().Current();
  return account ? TbResMgr().GetUserShopDirs(account->name) : nullptr;
}

}  // namespace

CTbShopDirSelect::CTbShopDirSelect(tstring_view ids, bool readOnly, QWidget* parent)
    : CDelayedFillDialog(parent),
      ids_(ids),
      readOnly_(readOnly),
      source_(CurrentAccountShopDirs),
      tree_(new CShopDirTreeWidget(this)),
      ok_(new QPushButton(QStringLiteral("确定"), this)) {
  setWindowTitle(QStringLiteral("类目选择"));
  tree_->setObjectName(QString::number(ids::kTree));
  tree_->SetReadOnly(readOnly);
  ok_->setObjectName(QString::number(ids::kOk));
  // In read-only mode OK is hidden, and accept also returns at once.
  ok_->setVisible(!readOnly);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QString::number(ids::kCancel));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_, 1);
  layout->addLayout(buttons);
  resize(300, 250);
  connect(ok_, &QPushButton::clicked, this, &CTbShopDirSelect::accept);
  connect(cancel, &QPushButton::clicked, this, &CTbShopDirSelect::reject);
}

CTbShopDirSelect::~CTbShopDirSelect() = default;

void CTbShopDirSelect::FillOnce() {
  CShopDirCheckTree tree;
  if (tag_TbShopDirTable* table = source_ ? source_() : nullptr) {
    // The shop-category download may rebuild the table meanwhile: the tree is copied under its lock.
    std::lock_guard guard(table->lock);
    if (table->root) tree.InsertShopDirTree(*table->root);
  }
  // Preselect also runs on an empty tree, where no id finds a node.
  tree.Preselect(ids_);
  tree_->Show(tree);
}

void CTbShopDirSelect::accept() {
  if (readOnly_) return;  // only looked at: nothing to choose
  result_.reset();
  // An empty tree leaves result_ empty, so a caller keeps the record's directories. A filled tree
  // with nothing ticked gives an empty string instead.
  if (!tree_->Tree().Empty()) result_ = tree_->Tree().CheckedIds();
  QDialog::accept();
}
