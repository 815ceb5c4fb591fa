/*
 * Helpers that fill and read the form's combo boxes. Index 0 is the empty entry in both kinds of
 * list.
 */
#include "velqor/ui/editor/form_combos.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "platform/ini_file.h"
#include "velqor/store/res_manager.h"
#include "velqor/ui/qt_text.h"

int64_t IdOf(const QComboBox* combo) { return combo->currentData().toLongLong(); }

tstring KeyOf(const QComboBox* combo) { return FromQString(combo->currentData().toString()); }

// Id 0 skips the search. A missing id (-1) and a match on the empty entry (index 0) both select
// index 0; for example, an absent id 42 gives -1 and then 0.
void SelectId(QComboBox* combo, int64_t id) {
  const int index = id != 0 ? combo->findData(QVariant::fromValue<qlonglong>(id)) : -1;
  combo->setCurrentIndex(index > 0 ? index : 0);
}

// The search starts at index 1, past the empty entry, and stops at the first match. An empty key
// selects 0, and a combo with no entries gets -1.
void SelectKey(QComboBox* combo, tstring_view key) {
  int found = 0;
  for (int index = 1; index < combo->count() && !key.empty() && found == 0; ++index)
    if (platform::EqualsNoCaseAscii(FromQString(combo->itemData(index).toString()), key)) found = index;
  combo->setCurrentIndex(combo->count() > 0 ? found : -1);
}

void StartIdList(QComboBox* combo) {
  combo->clear();
  combo->addItem(QString(), QVariant::fromValue<qlonglong>(0));
}

void AddId(QComboBox* combo, const tstring* name, int64_t id) {
  combo->addItem(name ? ToQString(*name) : QString::number(id), QVariant::fromValue<qlonglong>(id));
}

// The blocker keeps clear() and the refill from emitting change signals until return.
void FillDictCombo(QComboBox* combo, const tag_DictEntry* entry) {
  const QSignalBlocker quiet(combo);
  combo->clear();
  combo->addItem(QString(), QString());
  if (!entry) return;
  for (const tag_DictPair& pair : entry->pairs) combo->addItem(ToQString(pair.value), ToQString(pair.key));
}
