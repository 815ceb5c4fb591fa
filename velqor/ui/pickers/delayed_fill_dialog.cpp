/*
 * The first show schedules Fill once, and filled_ makes FillOnce run once, whether the timer or a
 * test calls Fill.
 */
#include "velqor/ui/pickers/delayed_fill_dialog.h"

#include <QTimer>

void CDelayedFillDialog::Fill() {
  if (filled_) return;
  filled_ = true;
  FillOnce();
}

void CDelayedFillDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (scheduled_) return;
  scheduled_ = true;
  QTimer::singleShot(kFillDelayMs, this, &CDelayedFillDialog::Fill);
}
