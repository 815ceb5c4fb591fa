#pragma once
// The editable nick lists of the collect dialogs over the collect history (collect_history.h).
#include <vector>

#include "shared/tstring.h"

class QComboBox;

// An editable list with the history's nicks, newest first, and no text typed yet.
void FillNickCombo(QComboBox* combo, const std::vector<tstring>& nicks);
// The nick typed in the list without the blanks around it: a nick of blanks is no nick.
tstring TypedNick(const QComboBox* combo);
// The list's entries in their order.
std::vector<tstring> NicksOf(const QComboBox* combo);
// The nick goes to the top of the list unless an entry beginning with it is there (PutNickFirst);
// the typed text stays.
void PutComboNickFirst(QComboBox* combo, tstring_view nick);
// The list's entries written into the history file; false when nothing was written.
bool SaveNickHistory(const QComboBox* combo, tstring_view file);
