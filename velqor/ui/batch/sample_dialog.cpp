/*
 * Builds the single-item dialog from an address field and two check boxes; accept() passes their
 * values to CheckSampleInput, shows the refusal message and stays open when it refuses, and
 * otherwise stores the accepted choices and closes.
 */
#include "velqor/ui/batch/sample_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/batch/dialog_parts.h"
#include "velqor/ui/wait_dialog.h"

using namespace batch_ids;

CSampleDialog::CSampleDialog(IPrompt* prompt, QWidget* parent)
    : QDialog(parent),
      prompt_(prompt),
      address_(Named(new QLineEdit(this), kSampleAddress)),
      skipExisting_(Named(new QCheckBox(QStringLiteral("跳过已经存在的宝贝"), this), kSampleSkipExisting)),
      saleProperties_(Named(new QCheckBox(QStringLiteral("下载商品销售属性"), this), kSampleSaleProps)) {
  setObjectName(QStringLiteral("sampleDialog"));
  setWindowTitle(QStringLiteral("单个宝贝采集"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("宝贝网址"), address_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(skipExisting_);
  layout->addWidget(saleProperties_);
  layout->addWidget(OkCancelButtons(this));
  // choice_ is still default-built here, so the boxes start from SampleChoices' own defaults.
  skipExisting_->setChecked(choice_.skipExisting);
  saleProperties_->setChecked(choice_.saleProperties);
  resize(480, sizeHint().height());
  address_->setFocus();
}

void CSampleDialog::accept() {
  const PageInput<SampleChoices> input =
      CheckSampleInput(FromQString(address_->text()), skipExisting_->isChecked(), saleProperties_->isChecked());
  if (!input.value) {
    // A null prompt_ is passed through as is; ShowMessage decides where the box appears.
    ShowMessage(prompt_, this, input.message, kMbOk | kMbIconInformation);
    return;
  }
  // choice_ changes only on acceptance, so Choice() after a refusal or cancel still holds the
  // defaults.
  choice_ = *input.value;
  QDialog::accept();
}
