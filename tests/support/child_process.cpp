/*
 * Forks a program with its standard input and output on pipes, then feeds, reads, signals and
 * reaps it, with steady-clock deadlines on the waits. Raw output gathers in a buffer that outlives
 * each ReadLine call, and ReadLines repeats that call under one shared deadline. Wait stores the
 * exit status once, and Signal and the destructor look at it before they touch the pid. The free
 * functions at the end learn about a process by polling its entries in /proc.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

extern char** environ;

namespace test {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll() takes a negative timeout as no limit at all.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
  std::map<std::string, std::string> values;
  const auto add = [&values](const std::string& entry) {
    const std::size_t eq = entry.find('=');
    // Keyed by name, so a later entry replaces an earlier one: an inherited LANG=C and an override
    // LANG=de leave just LANG=de.
    if (eq != std::string::npos) values[entry.substr(0, eq)] = entry;
  };
  for (char** e = environ; *e != nullptr; ++e) add(*e);
  for (const std::string& entry : overrides) add(entry);
  std::vector<std::string> out;
  for (const auto& [name, entry] : values) out.push_back(entry);
  return out;
}

// The pointers lead into `strings`, which must stay alive and unchanged until execve; the closing
// null is how execve finds the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           const std::filesystem::path& workingDir, const std::string& errorPath) {
  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(environment);
  const std::vector<char*> argPointers = Pointers(args);
  const std::vector<char*> envPointers = Pointers(env);
  const std::string dir = workingDir.string();
  int in[2];
  int out[2];
  // Close-on-exec keeps these ends out of other programs started meanwhile, where a stray write
  // end would hold back the end of input; the dup2 copies below do not carry the flag.
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  const int error = errorPath.empty() ? -1 : open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // Only async-signal-safe calls between fork and exec: everything is prepared above.
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    if (error >= 0) dup2(error, STDERR_FILENO);
    // A failed chdir or execve shows up as exit status 126 or 127, while started() is true because
    // the fork itself worked.
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(argPointers[0], argPointers.data(), envPointers.data());
    _exit(127);
  }
  // While the parent held out[1], reading stdout_ could not reach its end after the child exits.
  close(in[0]);
  close(out[1]);
  if (error >= 0) close(error);
  if (pid_ < 0) {
    close(in[1]);
    close(out[0]);
    return;
  }
  stdin_ = in[1];
  stdout_ = out[0];
  // Becomes readable when the child ends, which lets Wait sleep in poll; if the call fails, the -1
  // makes Wait check every 10 ms instead.
  pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    // Reaps the killed child so that it does not stay behind as a zombie.
    Wait(std::chrono::seconds(10));
  }
  CloseInput();
  if (pidFd_ >= 0) close(pidFd_);
  if (stdout_ >= 0) close(stdout_);
}

bool ChildProcess::WriteInput(const std::string& bytes) {
  std::size_t done = 0;
  while (stdin_ >= 0 && done < bytes.size()) {
    const ssize_t n = write(stdin_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return stdin_ >= 0;
}

void ChildProcess::CloseInput() {
  if (stdin_ >= 0) close(stdin_);
  stdin_ = -1;
}

bool ChildProcess::Signal(int signal) {
  // Once the child is reaped the kernel may give its pid to another process, hence the check of
  // status_.
  return pid_ > 0 && !status_ && kill(pid_, signal) == 0;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  // waitpid hands out a status once, so later calls get the stored one.
  if (status_ || pid_ <= 0) return status_;
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  while (true) {
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      status_ = status;
      return status_;
    }
    // Checked after waitpid, so a zero timeout still picks up a child that has already ended.
    if (ended < 0 || Clock::now() >= deadline) return std::nullopt;
    if (pidFd_ >= 0) {
      pollfd readable{pidFd_, POLLIN, 0};
      poll(&readable, 1, MillisecondsLeft(deadline));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // One read may bring several lines: after "a\nb\n" this call returns "a" and the next finds
    // "b" here without touching the pipe.
    const std::size_t lf = pending_.find('\n');
    if (lf != std::string::npos) {
      std::string line = pending_.substr(0, lf);
      pending_.erase(0, lf + 1);
      return line;
    }
    if (stdout_ < 0) return std::nullopt;
    pollfd readable{stdout_, POLLIN, 0};
    if (poll(&readable, 1, MillisecondsLeft(deadline)) <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t n = read(stdout_, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

std::vector<std::string> ChildProcess::ReadLines(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::vector<std::string> lines;
  // Past the deadline the time left is negative, yet ReadLine still hands over lines already
  // buffered.
  while (std::optional<std::string> line =
             ReadLine(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()))) {
    lines.push_back(std::move(*line));
  }
  return lines;
}

namespace {

// Whether `signal` is in the set `field` ("SigCgt:", "SigIgn:") of the process `pid`.
bool InSignalSet(pid_t pid, const std::string& field, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) != 0) continue;
    const unsigned long long set = std::strtoull(line.c_str() + field.size(), nullptr, 16);
    // Bit n-1 stands for signal n: SIGTERM, 15, is bit 14, mask 0x4000.
    return ((set >> (signal - 1)) & 1ULL) != 0;
  }
  return false;
}

}  // namespace

bool WaitForSignalHandler(pid_t pid, int signal, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!InSignalSet(pid, "SigCgt:", signal)) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool IgnoresSignal(pid_t pid, int signal) {
  return InSignalSet(pid, "SigIgn:", signal);
}

bool WaitForOpenFile(pid_t pid, const std::string& path, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Throws when `path` does not exist, so the file must be there before the call.
  const std::filesystem::path wanted = std::filesystem::canonical(path);
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  while (true) {
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop and another try
    // until the deadline.
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
      if (std::filesystem::read_symlink(entry.path(), error) == wanted) return true;
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace test
