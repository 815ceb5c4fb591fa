#pragma once
// The search strip's history: a text searched for is remembered unless a remembered text already
// begins with it (letter case ignored), so the same text, or a beginning of one, is kept once.
#include <QString>
#include <QStringList>

// True when the text was added at the end.
bool AddToSearchHistory(QStringList& history, const QString& text);
