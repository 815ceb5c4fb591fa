#include "velqor/ui/app/single_instance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include "velqor/ui/qt_text.h"

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
// "ok", then a space and the store root, percent-encoded, when the instance has one open.
const QByteArray kAnswer = QByteArrayLiteral("ok");

}  // namespace

CSingleInstance::CSingleInstance(tstring_view instanceText, QString runtimeFolder) {
  if (runtimeFolder.isEmpty()) runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtimeFolder.isEmpty()) runtimeFolder = QDir::tempPath();
  QDir().mkpath(runtimeFolder);
  base_ = QDir(runtimeFolder).filePath(ToQString(instanceText) + QStringLiteral("_VELQOR-%1").arg(::getuid()));
}

CSingleInstance::~CSingleInstance() { Release(); }

bool CSingleInstance::ActivateRunningInstance() {
  if (lock_) return false;
  auto lock = std::make_unique<QLockFile>(LockPath());
  lock->setStaleLockTime(0);  // a lock is stale only when its process has gone
  if (lock->tryLock(0)) {
    lock_ = std::move(lock);
    Listen();
    return false;
  }
  // Another instance holds the lock: ask it to come to the front. One that does not answer (it
  // may still be starting) is left alone; this start quits all the same.
  QLocalSocket probe;
  probe.connectToServer(SocketPath());
  if (probe.waitForConnected(kProbeTimeoutMs)) {
    probe.write(kActivate);
    if (probe.waitForBytesWritten(kProbeTimeoutMs)) {
      while (!probe.canReadLine() && probe.waitForReadyRead(kProbeTimeoutMs)) {
      }
      const QByteArray answer = probe.readLine().trimmed();
      if (answer.startsWith(kAnswer + ' '))
        runningStoreRoot_ = QString::fromUtf8(QByteArray::fromPercentEncoding(answer.mid(kAnswer.size() + 1)));
    }
    probe.disconnectFromServer();
  }
  return true;
}

void CSingleInstance::Listen() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(SocketPath());  // left behind by an instance that did not end cleanly
  if (!server_->listen(SocketPath())) return;
  connect(server_.get(), &QLocalServer::newConnection, this, &CSingleInstance::OnConnection);
}

void CSingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) return;
      const QByteArray request = socket->readLine();
      if (request == kActivate) {
        QByteArray answer = kAnswer;
        if (!storeRoot_.isEmpty()) answer += ' ' + storeRoot_.toUtf8().toPercentEncoding();
        socket->write(answer + '\n');
        emit activateRequested();
      }
      socket->disconnectFromServer();
    });
  }
}

void CSingleInstance::Release() {
  if (server_) {
    server_->close();
    server_.reset();
  }
  if (lock_) {
    lock_->unlock();
    lock_.reset();
  }
}
