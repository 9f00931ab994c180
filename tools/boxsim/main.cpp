// kelvane-boxsim: the Vantrelo box at the far end of a serial line. It streams its NMEA
// sentences and status sentence at the line's byte rate, obeys the "$PQRVC" commands and
// logs every byte it receives. The first line of standard output is the line's path.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "boat_model.h"
#include "box_protocol.h"
#include "line.h"
#include "nmea_stream.h"
#include "pacer.h"
#include "second_opener.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSendInterval = std::chrono::milliseconds(2);

struct Options {
  std::string link;
  std::string device;
  int baud = 4800;
  int sendBaud = 0;
  std::string log;
  bool silent = false;
  std::optional<double> hangupAfter;
  std::uint32_t seed = 1;
  std::size_t burst = 0;
  bool secondOpener = false;
};

const char kUsage[] =
    "usage: kelvane-boxsim [options]\n"
    "  --link PATH          make PATH a symbolic link to the pseudo-terminal\n"
    "  --device PATH        use this serial device instead of a pseudo-terminal\n"
    "  --baud N             the device's baud rate (default 4800)\n"
    "  --send-baud N        send at the byte rate of N baud, whatever the line is set to\n"
    "  --log FILE           write every byte received to FILE\n"
    "  --silent             send nothing (a box that has gone quiet)\n"
    "  --hangup-after SECS  close the line after SECS seconds and end\n"
    "  --seed N             seed of the boat's small random movements\n"
    "  --burst N            on the first command (CONNECT's G sentence) send N bytes of\n"
    "                       the stream at once, as fast as the line takes them, then go on\n"
    "  --second-opener      hold the line open from a second process that reads it, as\n"
    "                       gpsd does (no TIOCEXCL, no flock)\n";

int signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(signalPipe[1], &byte, 1);
  errno = saved;
}

bool ParseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

std::optional<Options> Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    double number = 0;
    if (arg == "--silent") {
      options.silent = true;
    } else if (arg == "--second-opener") {
      options.secondOpener = true;
    } else if (arg == "--burst" && hasValue && ParseNumber(argv[++i], number) && number >= 1) {
      options.burst = static_cast<std::size_t>(number);
    } else if (arg == "--link" && hasValue) {
      options.link = argv[++i];
    } else if (arg == "--device" && hasValue) {
      options.device = argv[++i];
    } else if (arg == "--log" && hasValue) {
      options.log = argv[++i];
    } else if (arg == "--baud" && hasValue && ParseNumber(argv[++i], number) && number > 0) {
      options.baud = static_cast<int>(number);
    } else if (arg == "--send-baud" && hasValue && ParseNumber(argv[++i], number) && number > 0) {
      options.sendBaud = static_cast<int>(number);
    } else if (arg == "--hangup-after" && hasValue && ParseNumber(argv[++i], number) && number >= 0) {
      options.hangupAfter = number;
    } else if (arg == "--seed" && hasValue && ParseNumber(argv[++i], number) && number >= 0) {
      options.seed = static_cast<std::uint32_t>(number);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

bool InstallSignalHandlers() {
  if (pipe(signalPipe) != 0) return false;
  fcntl(signalPipe[0], F_SETFD, FD_CLOEXEC);
  fcntl(signalPipe[1], F_SETFD, FD_CLOEXEC);
  fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  std::signal(SIGPIPE, SIG_IGN);
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

// Replaces a symbolic link at `path` (or nothing) with one to `target`.
bool MakeLink(const std::string& path, const std::string& target) {
  std::error_code error;
  if (std::filesystem::is_symlink(path, error)) std::filesystem::remove(path, error);
  std::filesystem::create_symlink(target, path, error);
  if (error) std::fprintf(stderr, "kelvane-boxsim: %s: %s\n", path.c_str(), error.message().c_str());
  return !error;
}

int Run(const Options& options) {
  std::string error;
  std::unique_ptr<boxsim::Line> line = options.device.empty()
                                           ? boxsim::Line::OpenPseudoTerminal(error)
                                           : boxsim::Line::OpenDevice(options.device, options.baud, error);
  if (!line) {
    std::fprintf(stderr, "kelvane-boxsim: %s\n", error.c_str());
    return 1;
  }
  std::FILE* log = nullptr;
  if (!options.log.empty() && (log = std::fopen(options.log.c_str(), "wb")) == nullptr) {
    std::fprintf(stderr, "kelvane-boxsim: %s: %s\n", options.log.c_str(), std::strerror(errno));
    return 1;
  }
  if (!options.link.empty() && !MakeLink(options.link, line->path())) return 1;
  std::unique_ptr<boxsim::SecondOpener> secondOpener;
  if (options.secondOpener && !(secondOpener = boxsim::SecondOpener::Start(line->path(), error))) {
    std::fprintf(stderr, "kelvane-boxsim: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", line->path().c_str());
  std::fflush(stdout);

  boxsim::BoxState state;
  boxsim::BoatModel boat(options.seed);
  boxsim::NmeaStream stream(boat, state);
  boxsim::BoxProtocol protocol(state, log);
  boxsim::Pacer pacer;
  const auto start = Clock::now();
  std::optional<Clock::time_point> hangup;
  if (options.hangupAfter) {
    hangup = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*options.hangupAfter));
  }
  std::string pending;
  bool burstDue = options.burst > 0;

  while (true) {
    const auto now = Clock::now();
    if (hangup && now >= *hangup) break;
    if (burstDue && state.commands > 0) {
      // The sentence under way goes first, and the one the burst ends in goes on paced.
      burstDue = false;
      std::string burst = std::move(pending);
      while (burst.size() < options.burst) burst += stream.Next(now - start, std::chrono::system_clock::now());
      pending = burst.substr(options.burst);
      burst.resize(options.burst);
      if (!line->SendAll(burst, 10'000)) std::fprintf(stderr, "kelvane-boxsim: the burst was not taken\n");
      pacer.Restart(pacer.rate(), Clock::now());
    }
    const int rate = options.silent ? 0 : (options.sendBaud != 0 ? options.sendBaud : line->BaudRate());
    if (rate != pacer.rate()) pacer.Restart(rate, now);
    for (std::int64_t due = pacer.Due(now); due > 0;) {
      if (pending.empty()) pending = stream.Next(now - start, std::chrono::system_clock::now());
      const auto count =
          static_cast<std::size_t>(std::min<std::int64_t>(due, static_cast<std::int64_t>(pending.size())));
      line->Send(std::string_view(pending).substr(0, count));
      pending.erase(0, count);
      pacer.Sent(static_cast<std::int64_t>(count));
      due -= static_cast<std::int64_t>(count);
    }

    // Sleep until the next bytes are due (a few milliseconds' worth at a time, as a UART's
    // buffer hands them on), something arrives or a signal comes; a silent box still looks
    // at its line's settings now and then.
    Clock::time_point wake =
        rate > 0 ? std::max(pacer.NextDue(), now + kSendInterval) : now + std::chrono::milliseconds(100);
    if (hangup) wake = std::min(wake, *hangup);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - Clock::now(), Clock::duration{}));
    pollfd fds[2] = {{line->fd(), POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    const int ready = poll(fds, 2, static_cast<int>(wait.count()));
    if (ready < 0 && errno != EINTR) break;
    if (fds[1].revents != 0) break;
    if ((fds[0].revents & POLLIN) != 0) {
      std::uint8_t buffer[512];
      protocol.Receive(buffer, line->Receive(buffer, sizeof buffer));
    }
  }

  line.reset();  // hangs up the line
  if (!options.link.empty()) {
    std::error_code ignored;
    std::filesystem::remove(options.link, ignored);
  }
  if (log != nullptr) std::fclose(log);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!InstallSignalHandlers()) {
    std::perror("kelvane-boxsim: signals");
    return 1;
  }
  return Run(*options);
}
