#pragma once
// The program's wide text (UTF-16) and Qt's QString are the same code units: conversions copy,
// nothing is re-encoded.
#include <QString>

#include "shared/tstring.h"

inline QString ToQString(tstring_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline tstring FromQString(const QString& text) {
  return tstring(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

// The objectName of a control: its id in decimal.
inline QString IdName(int id) { return QString::number(id); }
