/*
 * Builds the dialog once and fills it from the public title, prompt and value on each exec. On OK,
 * accept copies the edit's text into value before closing, while Cancel leaves value as it was.
 */
#include "velqor/ui/workspace/simple_input_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "velqor/ui/qt_text.h"

CSimpleInputDlg::CSimpleInputDlg(QWidget* parent)
    : QDialog(parent),
      okButton_(new QPushButton(QStringLiteral("确定"), this)),
      cancelButton_(new QPushButton(QStringLiteral("取消"), this)),
      prompt_(new QLabel(this)),
      edit_(new QLineEdit(this)) {
  okButton_->setObjectName(IdName(kOkId));
  cancelButton_->setObjectName(IdName(kCancelId));
  prompt_->setObjectName(IdName(kPromptId));
  // The prompt is shown as typed and never read as rich text.
  prompt_->setTextFormat(Qt::PlainText);
  edit_->setObjectName(IdName(kEditId));
  // As the default button, it takes Enter pressed in the edit.
  okButton_->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addWidget(edit_);
  layout->addLayout(buttons);
  connect(okButton_, &QPushButton::clicked, this, &CSimpleInputDlg::accept);
  connect(cancelButton_, &QPushButton::clicked, this, &CSimpleInputDlg::reject);
}

int CSimpleInputDlg::exec() {
  setWindowTitle(title);
  prompt_->setText(prompt);
  // An empty prompt hides the label rather than leaving a blank line.
  prompt_->setVisible(!prompt.isEmpty());
  edit_->setText(value);
  // Wide enough for the value as given (an item address), within a sensible bound.
  const int textWidth = edit_->fontMetrics().horizontalAdvance(value) + 24;
  edit_->setMinimumWidth(std::clamp(textWidth, kMinimumEditWidth, kMaximumEditWidth));
  edit_->setFocus();
  return QDialog::exec();
}

void CSimpleInputDlg::accept() {
  value = edit_->text();
  QDialog::accept();
}
