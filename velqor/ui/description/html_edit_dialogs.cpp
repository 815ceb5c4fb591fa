/*
 * Builds the editor's link, picture and font dialogs from plain Qt widgets, which share one
 * Ok/Cancel row. The address dialog checks the typed text with LinkAddressOf or PictureAddressOf
 * when Ok is pressed, and closes only once an address passes, keeping the accepted form for
 * Address(). The font dialog does no checking. Choice() reads its three combo boxes, where the
 * first entry of each means leave that part unchanged.
 */
#include "velqor/ui/description/html_edit_dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "velqor/ui/description/html_edit_rules.h"

namespace {

// Ok is wired to accept(), so an overriding accept, as in CAddressDialog, runs its check before
// the dialog closes.
QDialogButtonBox* NewButtons(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// The object name lets the widget be found by name among the dialog's children.
QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text = QString()) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QLatin1String(name));
  return edit;
}

QLabel* NewNote(QWidget* parent) {
  auto* note = new QLabel(parent);
  note->setObjectName(QStringLiteral("note"));
  note->setStyleSheet(QStringLiteral("color: #b00000"));
  // Hidden until accept() refuses an address.
  note->hide();
  return note;
}

}  // namespace

CAddressDialog::CAddressDialog(Kind kind, QWidget* parent)
    : QDialog(parent), kind_(kind), edit_(NewEdit(this, "address", QStringLiteral("http://"))), note_(NewNote(this)) {
  const bool picture = kind_ == Kind::kPicture;
  setWindowTitle(picture ? QStringLiteral("插入图片") : QStringLiteral("超链接"));
  auto* form = new QFormLayout;
  form->addRow(picture ? QStringLiteral("图片地址：") : QStringLiteral("链接地址："), edit_);
  if (picture) {
    // Only the picture dialog has this field; for a link it stays null, which Alternative()
    // checks.
    alternative_ = NewEdit(this, "alternative");
    form->addRow(QStringLiteral("替换文字："), alternative_);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note_);
  layout->addWidget(NewButtons(this));
  // A fixed width of 380, with whatever height the layout needs.
  resize(380, sizeHint().height());
}

QString CAddressDialog::Alternative() const { return alternative_ ? alternative_->text() : QString(); }

void CAddressDialog::accept() {
  const bool picture = kind_ == Kind::kPicture;
  const std::optional<QString> address = picture ? PictureAddressOf(edit_->text()) : LinkAddressOf(edit_->text());
  // The refused text stays in the field and the note names the accepted schemes. address_ is
  // written only on success, so Address() stays empty until an accept passes.
  if (!address) {
    note_->setText(picture ? QStringLiteral("请输入以 http:// 或 https:// 开头的图片地址。")
                           : QStringLiteral("请输入以 http://、https://、ftp:// 或 mailto: 开头的链接地址。"));
    note_->show();
    return;
  }
  address_ = *address;
  QDialog::accept();
}

CFontDialog::CFontDialog(QWidget* parent)
    : QDialog(parent), family_(new QComboBox(this)), size_(new QComboBox(this)), colour_(new QComboBox(this)) {
  setWindowTitle(QStringLiteral("字体"));
  family_->setObjectName(QStringLiteral("family"));
  // Editable, so any family name can be typed; the empty first entry, after trimming in Choice(),
  // means no change.
  family_->setEditable(true);
  family_->addItem(QString());  // unchanged
  // The fonts a buyer's computer has: the description is read there, not here.
  for (const char16_t* name : {u"宋体", u"黑体", u"微软雅黑", u"楷体", u"仿宋", u"Arial", u"Tahoma", u"Verdana", u"Times New Roman"})
    family_->addItem(QString::fromUtf16(name));
  size_->setObjectName(QStringLiteral("size"));
  // Item data carries the size: 0 for unchanged, then kSmallestFontSize to kLargestFontSize.
  size_->addItem(QStringLiteral("不变"), 0);
  for (int size = kSmallestFontSize; size <= kLargestFontSize; ++size) size_->addItem(QString::number(size), size);
  colour_->setObjectName(QStringLiteral("colour"));
  // Item data is the colour value, an empty string for unchanged; the names shown are Chinese
  // while the data is "#rrggbb".
  colour_->addItem(QStringLiteral("不变"), QString());
  const std::pair<const char16_t*, const char*> colours[] = {
      {u"黑色", "#000000"}, {u"红色", "#ff0000"}, {u"橙色", "#ff6600"}, {u"绿色", "#008000"},
      {u"蓝色", "#0000ff"}, {u"紫色", "#800080"}, {u"灰色", "#808080"}};
  for (const auto& [name, value] : colours) colour_->addItem(QString::fromUtf16(name), QLatin1String(value));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("字体："), family_);
  form->addRow(QStringLiteral("大小："), size_);
  form->addRow(QStringLiteral("颜色："), colour_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(NewButtons(this));
}

FontChoice CFontDialog::Choice() const {
  // The family comes from the shown text rather than item data because the box is editable. Size
  // and colour come from the item data set above, so picking "红色" gives "#ff0000".
  return {family_->currentText().trimmed(), size_->currentData().toInt(), colour_->currentData().toString()};
}
