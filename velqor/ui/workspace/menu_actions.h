#pragma once
// Menu entries that carry their command id in QAction::data() (and as their objectName), so the
// chosen entry gives its id and tests find entries by id.
#include <QString>

class QAction;
class QMenu;

QAction* AddCommandAction(QMenu& menu, int id, const QString& text);
// The id of a chosen entry; 0 for none.
int CommandIdOf(const QAction* action);
