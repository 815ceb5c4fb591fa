#pragma once
// The core's UTF-16 text and Qt's QString hold the same code units, so the window converts
// between them without loss and without re-encoding.
#include <QString>

#include "shared/tstring.h"

inline QString ToQString(tstring_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline tstring FromQString(const QString& text) {
  return tstring(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

// Message texts of the core break lines with "\r\n"; a plain-text label breaks them with "\n".
QString PlainLines(tstring_view text);

// A name on a button or a menu entry, shown as it is: there Qt takes "&" as the mark of a shortcut
// letter and hides it, so each one is doubled.
inline QString EscapeMnemonics(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The objectName of a control: its id in decimal.
inline QString IdName(int id) { return QString::number(id); }
