#pragma once
// Menu entries that carry their command id in QAction::data() (and as their objectName), so the
// chosen entry gives its id and tests find entries by id.
#include <QString>

#include "velqor/ui/widgets/command_action.h"  // CommandIdOf: the id of a chosen entry

class QAction;
class QMenu;

QAction* AddCommandAction(QMenu& menu, int id, const QString& text);
