#include "velqor/ui/batch/batch_edit_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/qt_text.h"

CBatchEditPlaceholder::CBatchEditPlaceholder(QWidget* parent) : CBatchEditPage(parent) {
  setObjectName(IdName(batch_ids::kBatchEditPage));
  auto* text = new QLabel(QStringLiteral("宝贝明细"), this);
  text->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
}
