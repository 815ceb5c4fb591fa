/*
 * Connects an editable combo box to the collect history: fills it from the saved nicks, reads the
 * typed nick, puts a new nick first and writes the entries back.
 */
#include "velqor/ui/batch/nick_combo.h"

#include <QComboBox>

#include "velqor/ui/batch/collect_history.h"
#include "velqor/ui/qt_text.h"

void FillNickCombo(QComboBox* combo, const std::vector<tstring>& nicks) {
  combo->setEditable(true);
  // NoInsert keeps Enter from adding the typed text as an entry; entries are added only by
  // PutComboNickFirst.
  combo->setInsertPolicy(QComboBox::NoInsert);
  for (const tstring& nick : nicks) combo->addItem(ToQString(nick));
  combo->setCurrentIndex(-1);
  combo->setEditText(QString());
}

tstring TypedNick(const QComboBox* combo) { return FromQString(combo->currentText().trimmed()); }

std::vector<tstring> NicksOf(const QComboBox* combo) {
  std::vector<tstring> nicks;
  for (int i = 0; i < combo->count(); ++i) nicks.push_back(FromQString(combo->itemText(i)));
  return nicks;
}

void PutComboNickFirst(QComboBox* combo, tstring_view nick) {
  std::vector<tstring> nicks = NicksOf(combo);
  if (!PutNickFirst(nicks, nick)) return;
  // The typed text is saved before the insertion and restored after it.
  const QString typed = combo->currentText();
  combo->insertItem(0, ToQString(nick));
  combo->setEditText(typed);
}

bool SaveNickHistory(const QComboBox* combo, tstring_view file) {
  // An empty path, as when CollectHistoryFile gives nothing, writes nothing and returns false.
  return !file.empty() && SaveCollectNickHistory(file, NicksOf(combo));
}
