#pragma once
// The rule of an edit held to a number of characters, for whatever the user adds to it (typed,
// pasted or dropped): as much of the added text's start as still fits goes in, never half of a
// character, and when not all of it does the user is told how much went in and where it was cut.
#include <QString>

struct LimitedInsert {
  QString kept;  // what goes in
  QString told;  // what the user is told; empty when all of the text went in
};

// `text` added in place of the selection, where the edit still takes `room` characters (none when
// 0 or less); `limit` is the edit's limit, named in the message.
LimitedInsert FitIntoRoom(const QString& text, int room, int limit);
