/*
 * Lays out the description page's three command buttons, right-aligned, in a fixed-height strip.
 */
#include "velqor/ui/workspace/mini_desc_bar.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "velqor/ui/workspace/strip_buttons.h"
#include "velqor/ui/command_ids.h"

using namespace workspace_ids;

CMiniDescBar::CMiniDescBar(QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  // The stretch first pushes the buttons to the right edge.
  layout->addStretch(1);
  layout->addWidget(NewCommandButton(this, kSaveDescription, QStringLiteral("保存")));
  layout->addWidget(NewCommandButton(this, kOpenWebEditor, QStringLiteral("高级可视化")));
  layout->addWidget(NewCommandButton(this, kMoveDescImages, QStringLiteral("描述图链处理")));
}
