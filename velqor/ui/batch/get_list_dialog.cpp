/*
 * Shows the own shop's download options and hands back a GetListChoices when OK is pressed. The
 * constructor lays out the form and fills the two combo boxes, with an empty first entry in each,
 * from GetListSources. "..." adds a picked category to the class list. accept() reads the current
 * entries into `choice_` before closing, so Choice() has defaults after Cancel and the user's
 * choice after OK.
 */
#include "velqor/ui/batch/get_list_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <mutex>

#include "velqor/store/tb_tables.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/batch/dialog_parts.h"

using namespace batch_ids;

namespace {

// The width of the two lists, in average characters: a class path of about fifteen Chinese
// characters shows whole.
constexpr int kListCharacters = 32;

}  // namespace

CGetListDialog::CGetListDialog(const GetListSources& sources, QWidget* parent)
    : QDialog(parent),
      pickCategory_(sources.pickCategory),
      classes_(Named(new QComboBox(this), kGetListClass)),
      shopDirs_(Named(new QComboBox(this), kGetListShopDir)),
      keyword_(Named(new QLineEdit(this), kGetListKeyword)),
      skipExisting_(Named(new QCheckBox(QStringLiteral("不下载本地已有宝贝"), this), kGetListSkipExisting)) {
  setObjectName(QStringLiteral("getListDialog"));
  setWindowTitle(QStringLiteral("下载店内宝贝"));
  auto* pick = PlainButton(QStringLiteral("..."), kGetListPickCategory, this);
  // Without a picker the "..." button is hidden and its click does nothing.
  pick->setVisible(static_cast<bool>(pickCategory_));
  auto* classRow = new QHBoxLayout;
  classRow->addWidget(classes_, 1);
  classRow->addWidget(pick);
  // The date pickers are laid out, but no member keeps them, and accept() does not read them.
  auto* startDate = Named(new QDateEdit(this), kGetListStartDate);
  auto* endDate = Named(new QDateEdit(this), kGetListEndDate);
  auto* dates = new QHBoxLayout;
  dates->addWidget(startDate);
  dates->addWidget(endDate);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("宝贝类目"), classRow);
  form->addRow(QStringLiteral("店内类目"), shopDirs_);
  form->addRow(QStringLiteral("关 键 字"), keyword_);
  form->addRow(QStringLiteral("日期"), dates);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(skipExisting_);
  layout->addWidget(OkCancelButtons(this));
  // One size every time, whatever the account's classes and directories are called (a chosen
  // category adds its whole path): the lists do not widen the dialog, and the dialog takes the
  // size its labels need.
  FixComboWidth(classes_, kListCharacters);
  FixComboWidth(shopDirs_, kListCharacters);
  // A fixed-size constraint makes the dialog take its layout's size hint and stop the user from
  // resizing it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  skipExisting_->setChecked(true);
  FillClassCombo(classes_, sources.classes.get());
  shopDirs_->addItem(QString());
  if (sources.shopDirs) {
    // The shop directory table's mutex is held while its tree is read.
    std::lock_guard<std::mutex> lock(sources.shopDirs->lock);
    if (sources.shopDirs->root) {
      // Only the root's direct children are listed, one level deep.
      for (const auto& directory : sources.shopDirs->root->children)
        shopDirs_->addItem(ToQString(directory->name), directory->id);
    }
  }
  // The empty entry holds no data, so leaving it selected gives accept() an invalid QVariant and
  // hence no directory.
  shopDirs_->setCurrentIndex(0);
  connect(pick, &QPushButton::clicked, this, &CGetListDialog::OnPickCategory);
}

void CGetListDialog::OnPickCategory() {
  if (!pickCategory_) return;
  if (const std::optional<CategoryChoice> choice = pickCategory_(this)) AddChosenCategory(classes_, *choice);
}

void CGetListDialog::accept() {
  // For example, with the empty directory entry and class id 0, the choice has category 0 and no
  // shop directory.
  const QVariant directory = shopDirs_->currentData();
  choice_ = MakeGetListChoice(skipExisting_->isChecked(), classes_->currentData().toLongLong(),
                              FromQString(keyword_->text()),
                              directory.isValid() ? std::optional<int32_t>(directory.toInt()) : std::nullopt);
  // `choice_` is set before the base accept, so it is ready when exec() returns.
  QDialog::accept();
}
