/*
 * Builds the other-shop dialog and drives its category area. Ticking "按店内类目下载" shows the tree and
 * the fetch button and fetches once without messages; "获取类目" fetches again with messages. fetched_
 * holds the last fetched tree. While it does, each edit of the nick restarts a one-second
 * single-shot timer, and that timer, or picking a history entry, drops the tree. accept() checks
 * the inputs through CheckSampleShopInput and may ask about a missing category choice; only then
 * does it store the choice and save the nick history.
 */
#include "velqor/ui/batch/sample_shop_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "velqor/link/shop_downloads.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/batch/collect_history.h"
#include "velqor/ui/batch/dialog_parts.h"
#include "velqor/ui/batch/nick_combo.h"
#include "velqor/ui/pickers/shop_dir_tree_widget.h"
#include "velqor/ui/wait_dialog.h"

using namespace batch_ids;

CSampleShopDialog::CSampleShopDialog(SampleShopSources sources, QWidget* parent)
    : QDialog(parent),
      sources_(std::move(sources)),
      nick_(Named(new QComboBox(this), kShopNick)),
      byCategory_(Named(new QCheckBox(QStringLiteral("按店内类目下载"), this), kShopByCategory)),
      tree_(Named(new CShopDirTreeWidget(this), kShopCategories)),
      fetch_(PlainButton(QStringLiteral("获取类目"), kShopFetchCategories, this)),
      skipExisting_(Named(new QCheckBox(QStringLiteral("跳过已经存在的宝贝"), this), kShopSkipExisting)),
      saleProperties_(Named(new QCheckBox(QStringLiteral("需要下载商品销售属性"), this), kShopSaleProps)),
      nickIdle_(this) {
  setObjectName(QStringLiteral("sampleShopDialog"));
  setWindowTitle(QStringLiteral("从其它淘宝店获取宝贝数据"));
  nick_->setMinimumWidth(220);
  // The nicks of the history do not widen the dialog.
  FixComboWidth(nick_, 24);
  tree_->setFixedHeight(kCategoryAreaHeight - 10);
  auto* nickRow = new QHBoxLayout;
  nickRow->addWidget(Named(new QLabel(QStringLiteral("请输入该店掌柜的淘宝用户名"), this), kShopNickLabel));
  nickRow->addWidget(nick_, 1);
  auto* categoryRow = new QHBoxLayout;
  categoryRow->addWidget(byCategory_);
  categoryRow->addStretch(1);
  categoryRow->addWidget(fetch_);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addLayout(nickRow);
  layout->addLayout(categoryRow);
  layout->addWidget(tree_);
  layout->addWidget(skipExisting_);
  layout->addWidget(saleProperties_);
  layout->addWidget(OkCancelButtons(this));

  // With no history file name the combo is filled from an empty list and no file is read.
  FillNickCombo(nick_, sources_.historyFile.empty() ? std::vector<tstring>()
                                                    : LoadCollectNickHistory(sources_.historyFile));
  skipExisting_->setChecked(true);
  // The category area starts hidden, the dialog that much shorter.
  tree_->hide();
  fetch_->hide();

  nickIdle_.setSingleShot(true);
  nickIdle_.setInterval(kNickIdleMs);
  nickIdle_.setObjectName(QStringLiteral("nickIdleTimer"));
  connect(&nickIdle_, &QTimer::timeout, this, &CSampleShopDialog::OnNickIdle);
  connect(nick_, &QComboBox::editTextChanged, this, [this] {
    // Edits only arm the timer while a tree is held, so typing before any fetch never clears
    // anything.
    if (fetched_) nickIdle_.start();
  });
  // Picking a history entry drops the tree at once instead of waiting for the timer.
  connect(nick_, qOverload<int>(&QComboBox::activated), this, [this] { DropTree(); });
  connect(byCategory_, &QCheckBox::toggled, this, &CSampleShopDialog::OnByCategory);
  connect(fetch_, &QPushButton::clicked, this, [this] { FetchCategories(true); });
}

CSampleShopDialog::~CSampleShopDialog() = default;

int CSampleShopDialog::Ask(tstring_view text, unsigned type) {
  return ShowMessage(sources_.prompt, this, text, type);
}

void CSampleShopDialog::OnByCategory(bool checked) {
  // A call that does not change the state does nothing, so areaShown_ always follows the last real
  // toggle.
  if (checked == areaShown_) return;
  areaShown_ = checked;
  tree_->setVisible(checked);
  fetch_->setVisible(checked);
  // Showing the area fetches silently only when no tree is held; a tree kept from earlier is shown
  // again as it was.
  if (checked && !fetched_) FetchCategories(false);
}

void CSampleShopDialog::FetchCategories(bool withMessages) {
  const tstring nick = TypedNick(nick_);
  // The tree is emptied first, so an empty nick or a failed fetch leaves an empty tree behind.
  ClearTree();
  if (nick.empty()) {
    if (withMessages) Ask(kAskShopNick, kMbOk | kMbIconInformation);
    return;
  }
  // The job is handed fetched_ and the result is read back from it, so the old tree is dropped
  // first and cannot pass for this fetch's result. The timer is stopped so that it cannot drop the
  // new tree.
  fetched_.reset();
  nickIdle_.stop();
  // Without a link nothing is fetched, fetched_ stays null and only the failure branch can run.
  if (sources_.link) {
    CShopGetCategoryByUser job(*sources_.link, nick, fetched_);
    if (sources_.jobs) sources_.jobs->RunWaitDialog(job);
    else RunWaitDialog(job, this, sources_.prompt);
  }
  // A result without a root counts as a failure, the same as no result at all.
  if (fetched_ && fetched_->root) {
    CShopDirCheckTree categories;
    categories.InsertShopDirTree(*fetched_->root);
    tree_->Show(categories);
  } else if (withMessages) {
    Ask(u"下载店内类目失败", kMbOk | kMbIconInformation);
  }
}

void CSampleShopDialog::ClearTree() { tree_->Show(CShopDirCheckTree()); }

void CSampleShopDialog::DropTree() {
  nickIdle_.stop();
  // With no tree held there is nothing to clear; only the timer is stopped.
  if (!fetched_) return;
  ClearTree();
  fetched_.reset();
}

void CSampleShopDialog::OnNickIdle() { DropTree(); }

void CSampleShopDialog::accept() {
  const tstring nick = TypedNick(nick_);
  tstring checked;
  // The ticked ids are read even when by-category is off, and all five inputs go to
  // CheckSampleShopInput.
  tree_->Tree().AppendCheckedShopDirIds(-1, checked);
  SampleShopOk ok = CheckSampleShopInput(nick, byCategory_->isChecked(), checked,
                                         skipExisting_->isChecked(), saleProperties_->isChecked());
  if (ok.step == SampleShopStep::kRefused) {
    // A refusal shows the missing-nick prompt and keeps the dialog open.
    Ask(kAskShopNick, kMbOk | kMbIconInformation);
    return;
  }
  // Only an explicit Yes goes on; any other answer keeps the dialog open with nothing stored.
  if (ok.step == SampleShopStep::kAskWithoutCategory &&
      Ask(kAskWithoutShopCategory, kMbYesNo | kMbIconInformation) != kIdYes)
    return;
  // choice_ and the history change only after both checks pass, so a refused or declined accept
  // leaves them as they were.
  choice_ = std::move(ok.choice);
  // The nick is moved to the front of the combo before the combo is written to the history file;
  // that write is skipped when no file is named.
  PutComboNickFirst(nick_, nick);
  if (!sources_.historyFile.empty()) SaveNickHistory(nick_, sources_.historyFile);
  QDialog::accept();
}
