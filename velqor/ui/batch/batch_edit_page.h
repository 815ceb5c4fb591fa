#pragma once
// The batch dialog's field form ("宝贝明细更换"): the goods editor's form, whose filled fields
// "保存" writes into every record (batch_form_rule.h). The dialog knows the page only as this
// base: until the form shares the editor's form builder, a stand-in holds its place and gives
// nothing to write.
#include <QWidget>
#include <optional>

#include "velqor/ui/batch/batch_form_rule.h"

class CBatchEditPage : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  // What the form holds, with the tables its steps look names up in; nothing when there is
  // nothing to write.
  virtual std::optional<BatchFormValues> FormValues() const = 0;
  virtual BatchFormSources FormSources() const = 0;
};

// The stand-in: a page that says what will be there and writes nothing.
class CBatchEditPlaceholder final : public CBatchEditPage {
  Q_OBJECT

 public:
  explicit CBatchEditPlaceholder(QWidget* parent = nullptr);

  std::optional<BatchFormValues> FormValues() const override { return std::nullopt; }
  BatchFormSources FormSources() const override { return {}; }
};
