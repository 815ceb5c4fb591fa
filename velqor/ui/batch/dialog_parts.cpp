/*
 * Helpers that build and fill the download dialogs' widgets: buttons named by command id, the
 * OK/Cancel box, combo boxes of fixed width with their class and category entries, and message
 * boxes through a given prompt or one made on the spot.
 */
#include "velqor/ui/batch/dialog_parts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>

#include "velqor/store/account_tables.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/batch/category_choice.h"
#include "velqor/ui/wait_dialog.h"

QPushButton* PlainButton(const QString& text, int id, QWidget* parent) {
  QPushButton* button = Named(new QPushButton(text, parent), id);
  // With auto-default off, Enter in a line edit reaches the dialog's OK instead of this button.
  button->setAutoDefault(false);
  return button;
}

QDialogButtonBox* OkCancelButtons(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(IdName(batch_ids::kOk));
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(IdName(batch_ids::kCancel));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

void FixComboWidth(QComboBox* combo, int characters) {
  // The combo's width now comes from `characters`, not from its entries, so a long category path
  // does not widen the dialog.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(characters);
  const auto fitList = [combo] {
    QAbstractItemView* list = combo->view();
    list->setMinimumWidth(list->sizeHintForColumn(0) + list->frameWidth() * 2);
  };
  fitList();
  // The drop-down list is refitted whenever entries are added or changed, e.g. by
  // AddChosenCategory after the dialog opened.
  QObject::connect(combo->model(), &QAbstractItemModel::rowsInserted, combo, fitList);
  QObject::connect(combo->model(), &QAbstractItemModel::dataChanged, combo, fitList);
}

void FillClassCombo(QComboBox* combo, const tag_CategoryTable* classes) {
  // The id is stored as qlonglong so that readers get it back with toLongLong; the empty entry's 0
  // means no class.
  combo->addItem(QString(), QVariant::fromValue<qlonglong>(0));
  if (classes) {
    for (const tag_CategoryRow& row : classes->rows)
      combo->addItem(ToQString(row.name.value_or(tstring())), QVariant::fromValue<qlonglong>(row.id));
  }
  combo->setCurrentIndex(0);
}

void AddChosenCategory(QComboBox* combo, const CategoryChoice& choice) {
  // Every pick adds an entry, even one for a category already listed.
  combo->addItem(ToQString(choice.path), QVariant::fromValue<qlonglong>(choice.id));
  combo->setCurrentIndex(combo->count() - 1);
}

int ShowMessage(IPrompt* prompt, QWidget* parent, tstring_view text, unsigned type) {
  // The message box always gets an empty caption.
  if (prompt) return prompt->MessageBox(text, u"", type);
  CWidgetPrompt own(parent);
  return own.MessageBox(text, u"", type);
}
