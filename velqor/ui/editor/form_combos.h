#pragma once
// The form's drop-down lists. An id list (categories, zones, postage templates) holds the id as
// each entry's data; a dictionary list holds the pair's key and shows its text. Both start with
// an empty entry, which stands for "none".
#include "shared/tstring.h"

class QComboBox;
struct tag_DictEntry;

// The chosen entry's id (0 for the empty entry) or key (empty).
int64_t IdOf(const QComboBox* combo);
tstring KeyOf(const QComboBox* combo);
// Selects the entry of that id, or of that key in any letter case; else the empty entry.
void SelectId(QComboBox* combo, int64_t id);
void SelectKey(QComboBox* combo, tstring_view key);

// An id list emptied down to its empty entry; an entry appended (no name shows the id).
void StartIdList(QComboBox* combo);
void AddId(QComboBox* combo, const tstring* name, int64_t id);
// The empty entry and one entry per pair of the dictionary entry (none without one).
void FillDictCombo(QComboBox* combo, const tag_DictEntry* entry);
