#pragma once
// A command posted to a window, as a button or menu item posts its id: a queued event carrying
// the id, handled when the event loop delivers it. The view container and the goods list page
// take theirs in customEvent.
#include <QEvent>

class CCommandEvent final : public QEvent {
 public:
  explicit CCommandEvent(int id) : QEvent(EventType()), id_(id) {}
  int Id() const { return id_; }
  static QEvent::Type EventType();

 private:
  int id_;
};

// Queues the command for `target`; nothing when there is no target.
void PostCommand(QObject* target, int id);
