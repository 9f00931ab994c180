/*
 * Forks a child that opens the line and reads it until it hangs up, with a pipe to tell the parent
 * that the line is open. Start returns an opener only after the child's byte has come; the
 * destructor ends and reaps the child.
 */
#include "second_opener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace boxsim {
namespace {

// The child: nothing of the box's but `ready`, the line opened anew, read until it ends.
[[noreturn]] void RunChild(const std::string& path, int ready) {
  // A fork inherits the parent's signal handlers; the default action lets the destructor's SIGTERM
  // end the child.
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != ready) close(fd);
  }
  const int line = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (line < 0) _exit(1);
  const char byte = 1;
  if (write(ready, &byte, 1) != 1) _exit(1);
  close(ready);
  char buffer[512];
  while (true) {
    const ssize_t n = read(line, buffer, sizeof buffer);
    if (n <= 0 && !(n < 0 && errno == EINTR)) _exit(0);  // the line hung up
  }
}

}  // namespace

std::unique_ptr<SecondOpener> SecondOpener::Start(const std::string& path, std::string& error) {
  int ready[2];
  if (pipe(ready) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return nullptr;
  }
  const pid_t pid = fork();
  if (pid == 0) RunChild(path, ready[1]);
  // Were the parent's write end left open, a child that exits without writing would not end the
  // pipe, and the poll below would wait its full 5 seconds.
  close(ready[1]);
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    close(ready[0]);
    return nullptr;
  }
  // From here an early return destroys the opener, which ends the child.
  auto opener = std::unique_ptr<SecondOpener>(new SecondOpener(pid));
  pollfd fd{ready[0], POLLIN, 0};
  char byte = 0;
  const bool opened = poll(&fd, 1, 5000) == 1 && read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (!opened) {
    error = "the second opener could not open " + path;
    return nullptr;
  }
  return opener;
}

SecondOpener::~SecondOpener() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace boxsim
