/*
 * Lays out the editor's four command buttons in a fixed-height strip, right-aligned, with the
 * order of the save and new buttons chosen by the constructor flag.
 */
#include "velqor/ui/workspace/mini_button_bar.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "velqor/ui/workspace/strip_buttons.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/qt_text.h"

using namespace workspace_ids;

CMiniBtnBar::CMiniBtnBar(bool newFirst, QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addStretch(1);
  // Buttons follow the stretch, so they sit at the right edge; newFirst swaps only the first and
  // third.
  const auto add = [&](int id, const QString& text) { layout->addWidget(NewCommandButton(this, id, text)); };
  if (newFirst) add(kNew, QStringLiteral("新增"));
  else add(kSave, QStringLiteral("保存"));
  add(kEdit, QStringLiteral("修改"));
  if (newFirst) add(kSave, QStringLiteral("保存"));
  else add(kNew, QStringLiteral("新增"));
  add(kCancel, QStringLiteral("取消"));
}

QToolButton* CMiniBtnBar::Button(int id) const {
  // Only direct children named by IdName(id) are found; any other id gives null.
  return findChild<QToolButton*>(IdName(id), Qt::FindDirectChildrenOnly);
}
