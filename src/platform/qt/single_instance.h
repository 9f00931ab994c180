// One Kelvane per user: the first start holds an flock on a lock file and listens on a
// Unix socket beside it, in the user's runtime folder; a later start asks it, through the
// socket, to come forward. Plain POSIX, so that start-up loads no network library.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

namespace platform {

class SingleInstance {
 public:
  // `folder` holds the lock and the socket; empty means the user's runtime folder.
  explicit SingleInstance(const QString& folder = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  enum class Role {
    First,      // this process is the one instance; onRaise runs for each later start
    Forwarded,  // another instance runs and has been asked to come forward
    Failed,     // another instance holds the lock but did not answer in time
  };
  Role Claim();

  std::function<void()> onRaise;

 private:
  struct Connection {
    std::unique_ptr<QSocketNotifier> notifier;
    std::string received;
  };

  void Listen();
  void AcceptConnections();
  void ReadConnection(int fd);
  void CloseConnection(int fd);

  std::string socketPath_;
  std::string lockPath_;
  int lockFd_ = -1;
  int listenFd_ = -1;
  std::unique_ptr<QSocketNotifier> listenNotifier_;
  std::map<int, Connection> connections_;
};

}  // namespace platform
