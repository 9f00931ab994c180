#include "platform/qt/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

Q_LOGGING_CATEGORY(lcInstance, "kelvane.instance", QtWarningMsg)

namespace platform {
namespace {

constexpr char kRaiseRequest[] = "raise\n";
// How long a second start waits for the first to answer; the first may itself be
// between taking the lock and listening.
constexpr int kAnswerTimeoutMs = 3000;

QString InstanceFolder(const QString& folder) {
  if (!folder.isEmpty()) return folder;
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder)
    : socketPath_(QDir(InstanceFolder(folder)).filePath("kelvane.socket")),
      lock_(QDir(InstanceFolder(folder)).filePath("kelvane.lock")) {
  // A lock left by a crashed instance is recognised by its dead process, not by age.
  lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

SingleInstance::Role SingleInstance::Claim() {
  if (lock_.tryLock(0)) {
    Listen();
    return Role::First;
  }
  return AskFirstToRaise() ? Role::Forwarded : Role::Failed;
}

void SingleInstance::Listen() {
  // We hold the lock, so a socket file still there is left over from a crash.
  QLocalServer::removeServer(socketPath_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        while (socket->canReadLine()) {
          if (socket->readLine() == kRaiseRequest) {
            qCDebug(lcInstance) << "a second start asked to bring the window to the front";
            if (onRaise) onRaise();
          }
        }
      });
    }
  });
  if (!server_->listen(socketPath_)) {
    qCWarning(lcInstance) << "cannot listen on" << socketPath_ << ":" << server_->errorString();
  }
}

bool SingleInstance::AskFirstToRaise() {
  const QDeadlineTimer deadline(kAnswerTimeoutMs);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
      socket.write(kRaiseRequest);
      const bool sent = socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
      socket.disconnectFromServer();
      if (sent) return true;
    }
    QThread::msleep(50);
  }
  return false;
}

}  // namespace platform
