/*
 * Converts text to a QString, turning CR-LF pairs into LF.
 */
#include "velqor/ui/widgets/ui_text.h"

QString PlainLines(tstring_view text) {
  QString lines = ToQString(text);
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return lines;
}
