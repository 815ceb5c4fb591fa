/*
 * Simple editor and description pages that only record the goods id they are given and show a
 * centred plain label naming the page with that id; the editor disables every strip button and
 * starts no edit.
 */
#include "velqor/ui/workspace/placeholder_pages.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "velqor/ui/workspace/mini_button_bar.h"
#include "velqor/ui/command_ids.h"

namespace {

QLabel* NewPlaceholderText(QWidget* page) {
  auto* text = new QLabel(page);
  text->setAlignment(Qt::AlignCenter);
  text->setTextFormat(Qt::PlainText);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(text);
  return text;
}

QString GoodsText(const char16_t* what, int64_t id) {
  // Id 0 shows only the page name; id 42 shows it followed by "：42".
  return id == 0 ? QString::fromUtf16(what) : QString::fromUtf16(what) + QStringLiteral("：%1").arg(id);
}

}  // namespace

CEditorPlaceholder::CEditorPlaceholder(QWidget* parent) : CEditorPage(parent), text_(NewPlaceholderText(this)) {
  // Id 0 sets the starting text.
  ShowGoods(0);
}

void CEditorPlaceholder::ShowGoods(int64_t id) {
  goodsId_ = id;
  text_->setText(GoodsText(u"宝贝明细", id));
}

void CEditorPlaceholder::UpdateButtons(CTbMiniBtnBar* buttons) {
  if (!buttons) return;
  // All four strip buttons are disabled; a button the strip lacks is skipped.
  for (int id : {workspace_ids::kSave, workspace_ids::kEdit, workspace_ids::kNew, workspace_ids::kCancel})
    if (QToolButton* button = buttons->Button(id)) button->setEnabled(false);
}

CDescriptionPlaceholder::CDescriptionPlaceholder(QWidget* parent)
    : CDescriptionPage(parent), text_(NewPlaceholderText(this)) {
  // A default description, id 0, sets the starting text.
  ShowDescription({});
}

void CDescriptionPlaceholder::ShowDescription(const DescriptionToShow& description) {
  goodsId_ = description.id;
  text_->setText(GoodsText(u"宝贝描述", description.id));
}
