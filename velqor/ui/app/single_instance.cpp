#include "velqor/ui/app/single_instance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include "velqor/ui/qt_text.h"

namespace {

// "activate", then a space and the store root, percent-encoded, when the second start names one.
const QByteArray kActivate = QByteArrayLiteral("activate");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");

}  // namespace

CSingleInstance::CSingleInstance(tstring_view instanceText, QString runtimeFolder) {
  if (runtimeFolder.isEmpty()) runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtimeFolder.isEmpty()) runtimeFolder = QDir::tempPath();
  QDir().mkpath(runtimeFolder);
  base_ = QDir(runtimeFolder).filePath(ToQString(instanceText) + QStringLiteral("_VELQOR-%1").arg(::getuid()));
}

CSingleInstance::~CSingleInstance() { Release(); }

bool CSingleInstance::ActivateRunningInstance(const QString& storeRoot) {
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
    QByteArray request = kActivate;
    if (!storeRoot.isEmpty()) request += ' ' + storeRoot.toUtf8().toPercentEncoding();
    probe.write(request + '\n');
    if (probe.waitForBytesWritten(kProbeTimeoutMs)) probe.waitForReadyRead(kProbeTimeoutMs);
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
      const QByteArray request = socket->readLine().trimmed();
      if (request == kActivate || request.startsWith(kActivate + ' ')) {
        socket->write(kAnswer);
        emit activateRequested(QString::fromUtf8(QByteArray::fromPercentEncoding(request.mid(kActivate.size() + 1))));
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
