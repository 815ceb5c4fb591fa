/*
 * Loads each numbered icon from the resources only once and keeps it in a static map.
 */
#include "velqor/ui/workspace/workspace_icons.h"

#include <QHash>
#include <QString>

const QIcon& WorkspaceIcon(int number) {
  static QHash<int, QIcon> icons;
  auto found = icons.find(number);
  if (found == icons.end())
    found = icons.insert(number, QIcon(QStringLiteral(":/workspace/%1.png").arg(number)));
  return *found;
}
