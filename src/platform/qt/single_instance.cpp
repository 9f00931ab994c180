#include "platform/qt/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <optional>

Q_LOGGING_CATEGORY(lcInstance, "kelvane.instance", QtWarningMsg)

namespace platform {
namespace {

constexpr char kRaiseRequest[] = "raise\n";
// How long a second start waits for the first to answer; the first may itself be
// between taking the lock and listening.
constexpr int kAnswerTimeoutMs = 3000;
constexpr int kRetryPauseMs = 50;
// A peer that sends more than this without the request is not a second start.
constexpr std::size_t kMaxRequestBytes = 64;
constexpr int kListenBacklog = 8;

QString InstanceFolder(const QString& folder) {
  if (!folder.isEmpty()) return folder;
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

std::string PathIn(const QString& folder, const char* name) {
  return QDir(InstanceFolder(folder)).filePath(name).toStdString();
}

// The socket's address; nothing when the path does not fit one.
std::optional<sockaddr_un> SocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Sends the request to the instance listening on `address`; false when none accepts it.
bool SendRaiseRequest(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The request waits in the socket's buffer until the first instance reads it, so a
  // busy first instance does not hold this start up.
  bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
              ::send(fd, kRaiseRequest, sizeof(kRaiseRequest) - 1, MSG_NOSIGNAL) ==
                  static_cast<ssize_t>(sizeof(kRaiseRequest) - 1);
  ::close(fd);
  return sent;
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder)
    : socketPath_(PathIn(folder, "kelvane.socket")), lockPath_(PathIn(folder, "kelvane.lock")) {}

SingleInstance::~SingleInstance() {
  for (auto& [fd, connection] : connections_) {
    connection.notifier.reset();
    ::close(fd);
  }
  listenNotifier_.reset();
  if (listenFd_ >= 0) {
    // Removed while the lock is still held, so that it is never another instance's socket.
    ::unlink(socketPath_.c_str());
    ::close(listenFd_);
  }
  // Closing the file releases the lock; the file itself stays, as after a crash.
  if (lockFd_ >= 0) ::close(lockFd_);
}

SingleInstance::Role SingleInstance::Claim() {
  lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (lockFd_ < 0) {
    // Without a lock file there is no telling; the user still gets a window.
    qCWarning(lcInstance) << "cannot open" << lockPath_.c_str() << ":" << std::strerror(errno);
    return Role::First;
  }
  // The kernel drops the lock when its holder ends, however it ends: a crash leaves none.
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
    Listen();
    return Role::First;
  }
  ::close(lockFd_);
  lockFd_ = -1;

  const std::optional<sockaddr_un> address = SocketAddress(socketPath_);
  if (!address) return Role::Failed;
  const QDeadlineTimer deadline(kAnswerTimeoutMs);
  while (!deadline.hasExpired()) {
    if (SendRaiseRequest(*address)) return Role::Forwarded;
    QThread::msleep(kRetryPauseMs);
  }
  return Role::Failed;
}

void SingleInstance::Listen() {
  const std::optional<sockaddr_un> address = SocketAddress(socketPath_);
  if (!address) {
    qCWarning(lcInstance) << "socket path too long:" << socketPath_.c_str();
    return;
  }
  // We hold the lock, so a socket file still there is left over from a crash.
  ::unlink(socketPath_.c_str());
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // Only this user may connect; set before listen, so nobody else ever can.
  const bool listening =
      listenFd_ >= 0 && ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0 &&
      ::chmod(socketPath_.c_str(), S_IRUSR | S_IWUSR) == 0 && ::listen(listenFd_, kListenBacklog) == 0;
  if (!listening) {
    qCWarning(lcInstance) << "cannot listen on" << socketPath_.c_str() << ":" << std::strerror(errno);
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    return;
  }
  listenNotifier_ = std::make_unique<QSocketNotifier>(listenFd_, QSocketNotifier::Read);
  QObject::connect(listenNotifier_.get(), &QSocketNotifier::activated, listenNotifier_.get(),
                   [this] { AcceptConnections(); });
}

void SingleInstance::AcceptConnections() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    Connection& connection = connections_[fd];
    connection.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(connection.notifier.get(), &QSocketNotifier::activated, connection.notifier.get(),
                     [this, fd] { ReadConnection(fd); });
    // The request may be there already.
    ReadConnection(fd);
  }
}

void SingleInstance::ReadConnection(int fd) {
  auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  std::string& received = found->second.received;
  char buffer[kMaxRequestBytes];
  for (;;) {
    const ssize_t count = ::recv(fd, buffer, sizeof(buffer), 0);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    received.append(buffer, static_cast<std::size_t>(count));
    if (received.size() > kMaxRequestBytes) break;
  }
  // The peer has closed (or sent too much): one answer for the whole connection.
  const bool asked = received.find(kRaiseRequest) != std::string::npos;
  CloseConnection(fd);
  if (asked) {
    qCDebug(lcInstance) << "a second start asked to bring the window to the front";
    if (onRaise) onRaise();
  }
}

void SingleInstance::CloseConnection(int fd) {
  auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  // The notifier stops watching before its descriptor closes, and is deleted later: this
  // may run inside its own signal.
  found->second.notifier->setEnabled(false);
  found->second.notifier.release()->deleteLater();
  connections_.erase(found);
  ::close(fd);
}

}  // namespace platform
