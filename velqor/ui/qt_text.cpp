/*
 * Each "\r\n" pair becomes one "\n"; a lone "\r" stays.
 */
#include "velqor/ui/qt_text.h"

QString PlainLines(tstring_view text) {
  QString lines = ToQString(text);
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return lines;
}
