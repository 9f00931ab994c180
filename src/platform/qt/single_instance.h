// One Kelvane per user: the first start owns a lock file and a local socket in the
// user's runtime folder; a later start asks it, through the socket, to come forward.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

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
  void Listen();
  bool AskFirstToRaise();

  QString socketPath_;
  QLockFile lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace platform
