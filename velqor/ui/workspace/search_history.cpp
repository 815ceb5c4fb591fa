/*
 * Adds a search text unless a stored entry already begins with it.
 */
#include "velqor/ui/workspace/search_history.h"

bool AddToSearchHistory(QStringList& history, const QString& text) {
  // With "Shoes" stored, "sho" is refused and "shoes red" is added.
  for (const QString& entry : history)
    if (entry.startsWith(text, Qt::CaseInsensitive)) return false;
  history.append(text);
  return true;
}
