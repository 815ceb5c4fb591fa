#pragma once
// One item of any shop by the address of its page ("单个宝贝采集").
#include <QDialog>

#include "velqor/foundation/prompt.h"
#include "velqor/ui/batch/download_options.h"

class QCheckBox;
class QLineEdit;

class CSampleDialog final : public QDialog {
  Q_OBJECT

 public:
  // `prompt` shows the refusal (null: a box over the dialog).
  CSampleDialog(IPrompt* prompt, QWidget* parent);

  const SampleChoices& Choice() const { return choice_; }
  // An address shorter than 32 characters is refused and the dialog stays.
  void accept() override;

 private:
  IPrompt* prompt_;
  SampleChoices choice_;
  QLineEdit* address_;
  QCheckBox* skipExisting_;
  QCheckBox* saleProperties_;
};
