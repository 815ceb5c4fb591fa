#pragma once
// SIGTERM and SIGINT close the program the normal way: the handler only writes a byte into a pipe,
// and the user-interface thread, woken by it, asks for the close (so nothing changed is lost).
#include <QObject>
#include <memory>

class QSocketNotifier;

class CStopSignals final : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; one object per process.
  CStopSignals();
  ~CStopSignals() override;

 signals:
  void stopRequested();

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};
