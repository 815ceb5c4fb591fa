/*
 * Adds a menu entry whose data and object name both carry the given command id.
 */
#include "velqor/ui/workspace/menu_actions.h"

#include <QAction>
#include <QMenu>

QAction* AddCommandAction(QMenu& menu, int id, const QString& text) {
  QAction* action = menu.addAction(text);
  action->setData(id);
  action->setObjectName(QString::number(id));
  return action;
}
