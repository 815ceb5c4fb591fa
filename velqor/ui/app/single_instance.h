#pragma once
// One running instance per user. The first start holds a lock file and listens on a local socket,
// both in the user's runtime folder and named from the instance text and the user id; a second
// start finds the lock held, asks the first through the socket to come to the front, and quits
// without touching any file of the store. The request names the store root the second start was
// meant for, so the first can tell the seller when it has another store open.
#include <QObject>
#include <QString>
#include <memory>

#include "shared/tstring.h"

class QLocalServer;
class QLockFile;

class CSingleInstance final : public QObject {
  Q_OBJECT

 public:
  // How long a second start waits for the first to answer.
  static constexpr int kProbeTimeoutMs = 10000;

  // `runtimeFolder` empty: the user's runtime folder.
  explicit CSingleInstance(tstring_view instanceText, QString runtimeFolder = {});
  ~CSingleInstance() override;

  // True when another instance runs: it was asked to come to the front (whether it answered or
  // not), told `storeRoot` (may be empty). False when this is the first instance, which then
  // holds the lock and listens.
  bool ActivateRunningInstance(const QString& storeRoot = {});
  // Stops listening and gives the lock back.
  void Release();

  QString LockPath() const { return base_ + QStringLiteral(".lock"); }
  QString SocketPath() const { return base_ + QStringLiteral(".socket"); }

 signals:
  // A second start asked this instance to come to the front; `storeRoot` is the store it was
  // started for (empty when it did not say).
  void activateRequested(const QString& storeRoot);

 private:
  void Listen();
  void OnConnection();

  QString base_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};
