#pragma once
// One running instance per user. The first start holds a lock file and listens on a local socket,
// both in the user's runtime folder and named from the instance text and the user id; a second
// start finds the lock held, asks the first through the socket to come to the front, and quits
// without touching any file of the store. The first answers with the store root it has open, so
// the second can tell the seller when that is another store than the one it was started for.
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
  // not). False when this is the first instance, which then holds the lock and listens.
  bool ActivateRunningInstance();
  // Stops listening and gives the lock back.
  void Release();
  // The store root this (first) instance has open, sent to a second start.
  void SetStoreRoot(const QString& root) { storeRoot_ = root; }
  // After ActivateRunningInstance found another instance: the store root it has open; empty when
  // it did not say.
  const QString& RunningStoreRoot() const { return runningStoreRoot_; }

  QString LockPath() const { return base_ + QStringLiteral(".lock"); }
  QString SocketPath() const { return base_ + QStringLiteral(".socket"); }

 signals:
  // A second start asked this instance to come to the front.
  void activateRequested();

 private:
  void Listen();
  void OnConnection();

  QString base_;
  QString storeRoot_;
  QString runningStoreRoot_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};
