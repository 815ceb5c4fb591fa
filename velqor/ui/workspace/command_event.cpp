/*
 * Registers the command event type once, on first use, and queues a command to a target.
 */
#include "velqor/ui/workspace/command_event.h"

#include <QCoreApplication>

QEvent::Type CCommandEvent::EventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void PostCommand(QObject* target, int id) {
  if (target) QCoreApplication::postEvent(target, new CCommandEvent(id));
}
