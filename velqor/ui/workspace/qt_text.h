#pragma once
// The core's text (UTF-16) and Qt's QString (UTF-16 too): converted without loss.
#include <QString>

#include "shared/tstring.h"

inline QString ToQString(tstring_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline tstring ToTstring(const QString& text) {
  return tstring(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}
