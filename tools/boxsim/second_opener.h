// A second program on the box's line, as gpsd is on a boat: a child process that opens
// the terminal side without TIOCEXCL or flock and reads whatever comes, so that the
// program under test must refuse the port.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace boxsim {

class SecondOpener {
 public:
  // Returns once the child holds `path` open; null with `error` set when it cannot.
  static std::unique_ptr<SecondOpener> Start(const std::string& path, std::string& error);
  ~SecondOpener();  // ends the child
  SecondOpener(const SecondOpener&) = delete;
  SecondOpener& operator=(const SecondOpener&) = delete;

 private:
  explicit SecondOpener(pid_t pid) : pid_(pid) {}
  const pid_t pid_;
};

}  // namespace boxsim
