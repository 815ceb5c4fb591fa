/*
 * Creates menu actions that carry an integer command id as both objectName and data(), and reads
 * that id back; CommandIdOf gives 0 for a null action or data that does not convert to an int.
 */
#include "velqor/ui/widgets/command_action.h"

#include <QAction>
#include <QMenu>

QAction* MakeAction(QObject* parent, int commandId, const QString& text, const QIcon& icon) {
  auto* action = new QAction(icon, text, parent);
  action->setObjectName(QString::number(commandId));
  action->setData(commandId);
  return action;
}

QAction* AddCommandAction(QMenu& menu, int commandId, const QString& text, const QIcon& icon) {
  QAction* action = MakeAction(&menu, commandId, text, icon);
  menu.addAction(action);
  return action;
}

int CommandIdOf(const QAction* action) {
  if (!action) return 0;
  bool ok = false;
  const int id = action->data().toInt(&ok);
  return ok ? id : 0;
}
