#include "velqor/ui/widgets/icons.h"

#include <QHash>
#include <QString>

// The resources are compiled into a static library: they are registered on first use. Outside
// any namespace, as the registration's declaration requires.
static bool InitIconResources() {
  Q_INIT_RESOURCE(velqor_icons);
  return true;
}

static void RegisterIcons() {
  static const bool registered = InitIconResources();
  (void)registered;
}

QPixmap ProgramPixmap(int number) {
  RegisterIcons();
  static QHash<int, QPixmap> cache;  // user-interface thread only
  auto found = cache.constFind(number);
  if (found != cache.constEnd()) return *found;
  QPixmap pixmap(QStringLiteral(":/icons/%1.png").arg(number));
  cache.insert(number, pixmap);
  return pixmap;
}

QIcon ProgramIcon(int number) {
  // Kept once made: the report models ask for theirs with every row they paint.
  static QHash<int, QIcon> cache;  // user-interface thread only
  auto found = cache.constFind(number);
  if (found != cache.constEnd()) return *found;
  const QPixmap pixmap = ProgramPixmap(number);
  return *cache.insert(number, pixmap.isNull() ? QIcon() : QIcon(pixmap));
}

QIcon StripIcon(int number, int index, int size) {
  const QPixmap strip = ProgramPixmap(number);
  if (strip.isNull() || index < 0 || size <= 0 || (index + 1) * size > strip.width()) return {};
  return QIcon(strip.copy(index * size, 0, size, size));
}
