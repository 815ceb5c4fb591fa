#pragma once
// Menu actions that carry their command id: the id is the action's objectName (so a test finds it)
// and its data() (so whoever handles the menu reads the command without a lookup table).
#include <QIcon>
#include <QString>

class QAction;
class QMenu;
class QObject;

QAction* MakeAction(QObject* parent, int commandId, const QString& text, const QIcon& icon = {});
// A new entry at the end of the menu, made by MakeAction; the menu owns it.
QAction* AddCommandAction(QMenu& menu, int commandId, const QString& text, const QIcon& icon = {});
// The command id an action carries; 0 for an action without one.
int CommandIdOf(const QAction* action);
