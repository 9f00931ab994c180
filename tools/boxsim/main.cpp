// kelvane-boxsim: the Vantrelo box at the far end of a serial line. It streams its NMEA
// sentences and status sentence at the line's byte rate, obeys the "$PQRVC" commands, runs
// its loader, answers as the chip's on-chip debugger while the line is at 57600 baud, and
// logs every byte it receives. The first line of standard output is the line's path.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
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
#include "box_loader.h"
#include "box_protocol.h"
#include "line.h"
#include "nmea_stream.h"
#include "on_chip_debugger.h"
#include "pacer.h"
#include "program_memory.h"
#include "rhythm.h"
#include "second_opener.h"

namespace {

using Clock = std::chrono::steady_clock;
// How often a box with nothing to send looks at its line's settings: a change to the
// debugger's rate is seen this late at most.
constexpr auto kSettingsLook = std::chrono::milliseconds(5);
// How often a line that nobody has open is looked at again.
constexpr auto kOpenerLook = std::chrono::milliseconds(50);
// The program empties its receive queue after it has set 57600 baud, before the break:
// measured, the switch to the end of that emptying takes under 10 ms at 2400 baud (it
// waits for the line to stay quiet three characters); the break's 0x00 comes well after
// it, also for a box that sees the switch kSettingsLook late on a loaded machine.
constexpr long kDefaultBreakZeroMs = 60;
// Where a still box's clock stands: 2007-03-15 08:30:05 UTC.
constexpr std::chrono::system_clock::time_point kStillClock{std::chrono::seconds(1173947405)};
constexpr timespec kOpenerLookSpec{0, std::chrono::nanoseconds(kOpenerLook).count()};

struct Options {
  std::string link;
  std::string device;
  int baud = 4800;
  int sendBaud = 0;
  long noisePercent = 0;
  std::string log;
  std::string eventLog;
  std::chrono::milliseconds breakZero{kDefaultBreakZeroMs};
  bool silent = false;
  std::optional<double> hangupAfter;
  std::uint32_t seed = 1;
  bool still = false;
  std::string flashImage;
  std::size_t flashSize = boxsim::ProgramMemory::kSpace;
  std::chrono::milliseconds eraseTime{100};
  bool endlessErase = false;
  bool unpaced = false;
  bool pacedInput = false;
  boxsim::DebuggerFaults debugger;
  boxsim::LoaderOptions loader;
  bool help = false;
  bool version = false;
  std::size_t burst = 0;
  bool secondOpener = false;
  boxsim::RhythmSpec rhythm;
};

const char kUsage[] =
    "usage: kelvane-boxsim [options]\n"
    "  --help               print these options and exit\n"
    "  --version            print the version and exit\n"
    "  --link PATH          make PATH a symbolic link to the pseudo-terminal\n"
    "  --device PATH        use this serial device instead of a pseudo-terminal\n"
    "  --baud N             the device's baud rate (default 4800)\n"
    "  --send-baud N        send at the byte rate of N baud, whatever the line is set to\n"
    "  --noise PERCENT      each byte of the stream becomes a random one (0 to 255) with\n"
    "                       this chance: a noisy cable, or 100 for a line at the wrong rate\n"
    "  --log FILE           write every byte received to FILE\n"
    "  --event-log FILE     write to FILE a line for each change of the line's rate, each\n"
    "                       command sentence and each fault made on purpose, with the\n"
    "                       debugger exchange it landed on\n"
    "  --silent             send nothing (a box that has gone quiet)\n"
    "  --hangup-after SECS  close the line after SECS seconds and end\n"
    "  --seed N             seed of the boat's small random movements\n"
    "  --still              the boat lies still and the clock stands at 2007-03-15\n"
    "                       08:30:05 UTC: every cycle of sentences is the same, on every run\n"
    "  --flash-image FILE   the chip's 64 KB program memory, raw: read at the start (all 0xFF\n"
    "                       when FILE does not exist) and written back at the end\n"
    "  --flash-size BYTES   the chip's flash, from address 0 (default 65536); beyond it reads\n"
    "                       give 0xFF and writes are lost\n"
    "  --erase-ms N         how long a mass erase reads busy (default 100)\n"
    "  --unpaced            debugger and loader answers at once, not at the line's byte rate\n"
    "  --break-zero-ms N    N ms after the line comes to 57600 baud, the program's receiver\n"
    "                       reads the break's 0x00 (default 60): a pseudo-terminal carries\n"
    "                       no break, so the question must be answered later than that\n"
    "  --paced-input        take what arrives at the line's byte rate, as a UART receives it,\n"
    "                       not as fast as the pseudo-terminal hands it on\n"
    "  --ocd-silent         the debugger answers nothing, not even the echo\n"
    "  --ocd-short-at N     the debugger's N-th exchange, counted from the sync after the\n"
    "                       line went to 57600, answers one byte short\n"
    "  --ocd-bad-status     the control read after \"04 80\" echoes wrong and reads not 0x80\n"
    "  --ocd-endless-erase  a mass erase never ends\n"
    "  --ocd-corrupt-read ADDR  program-memory reads show the byte at hex ADDR inverted\n"
    "  --loader-ack echo|hash   the loader answers a record with bytes 3 to 6 of it (echo,\n"
    "                       the default) or with \"##\"; single characters always get \"##\"\n"
    "  --loader-ms N        the loader's time to erase a page or program a record (default 5)\n"
    "  --loader-silent-at N     no answer to the N-th record or character of a load\n"
    "  --loader-wrong-at N      a wrong answer to the N-th record or character of a load\n"
    "  --loader-hangup-at N     hang up at the N-th record or character of a load and end\n"
    "  --burst N            on the first command (CONNECT's G sentence) send N bytes of\n"
    "                       the stream at once, as fast as the line takes them, then go on\n"
    "  --second-opener      hold the line open from a second process that reads it, as\n"
    "                       gpsd does (no TIOCEXCL, no flock)\n"
    "  --rhythm R           how the stream leaves: continuous (the default, each byte at its\n"
    "                       time), lumps:MS (what is due, handed on every MS ms, as a USB\n"
    "                       adapter does), bursts:BYTES/MS (BYTES bytes at the line's pace\n"
    "                       every MS ms, quiet between) or single:MS (one byte every MS ms)\n";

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

// A whole number from `low` to `high`, decimal or (`base` 16) hexadecimal.
bool ParseWhole(const char* text, long low, long high, long& out, int base = 10) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, base);
  return end != text && *end == '\0' && errno == 0 && out >= low && out <= high;
}

std::optional<Options> Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    double number = 0;
    long whole = 0;
    constexpr long kMany = 1'000'000'000;
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--still") {
      options.still = true;
    } else if (arg == "--silent") {
      options.silent = true;
    } else if (arg == "--unpaced") {
      options.unpaced = true;
    } else if (arg == "--paced-input") {
      options.pacedInput = true;
    } else if (arg == "--ocd-silent") {
      options.debugger.silent = true;
    } else if (arg == "--ocd-bad-status") {
      options.debugger.badStatus = true;
    } else if (arg == "--ocd-endless-erase") {
      options.endlessErase = true;
    } else if (arg == "--flash-image" && hasValue) {
      options.flashImage = argv[++i];
    } else if (arg == "--flash-size" && hasValue && ParseWhole(argv[++i], 1, boxsim::ProgramMemory::kSpace, whole)) {
      options.flashSize = static_cast<std::size_t>(whole);
    } else if (arg == "--erase-ms" && hasValue && ParseWhole(argv[++i], 0, kMany, whole)) {
      options.eraseTime = std::chrono::milliseconds(whole);
    } else if (arg == "--ocd-short-at" && hasValue && ParseWhole(argv[++i], 1, kMany, whole)) {
      options.debugger.shortAt = whole;
    } else if (arg == "--ocd-corrupt-read" && hasValue && ParseWhole(argv[++i], 0, 0xFFFF, whole, 16)) {
      options.debugger.corruptRead = static_cast<std::uint16_t>(whole);
    } else if (arg == "--loader-ack" && hasValue &&
               (std::strcmp(argv[i + 1], "echo") == 0 || std::strcmp(argv[i + 1], "hash") == 0)) {
      options.loader.ack =
          std::strcmp(argv[++i], "echo") == 0 ? boxsim::LoaderOptions::Ack::kEcho : boxsim::LoaderOptions::Ack::kHash;
    } else if (arg == "--loader-ms" && hasValue && ParseWhole(argv[++i], 0, kMany, whole)) {
      options.loader.busyPerUnit = std::chrono::milliseconds(whole);
    } else if (arg == "--loader-silent-at" && hasValue && ParseWhole(argv[++i], 1, kMany, whole)) {
      options.loader.silentAt = whole;
    } else if (arg == "--loader-wrong-at" && hasValue && ParseWhole(argv[++i], 1, kMany, whole)) {
      options.loader.wrongAt = whole;
    } else if (arg == "--loader-hangup-at" && hasValue && ParseWhole(argv[++i], 1, kMany, whole)) {
      options.loader.hangupAt = whole;
    } else if (arg == "--second-opener") {
      options.secondOpener = true;
    } else if (arg == "--burst" && hasValue && ParseNumber(argv[++i], number) && number >= 1) {
      options.burst = static_cast<std::size_t>(number);
    } else if (arg == "--rhythm" && hasValue && boxsim::ParseRhythm(argv[i + 1])) {
      options.rhythm = *boxsim::ParseRhythm(argv[++i]);
    } else if (arg == "--link" && hasValue) {
      options.link = argv[++i];
    } else if (arg == "--device" && hasValue) {
      options.device = argv[++i];
    } else if (arg == "--log" && hasValue) {
      options.log = argv[++i];
    } else if (arg == "--event-log" && hasValue) {
      options.eventLog = argv[++i];
    } else if (arg == "--break-zero-ms" && hasValue && ParseWhole(argv[++i], 0, kMany, whole)) {
      options.breakZero = std::chrono::milliseconds(whole);
    } else if (arg == "--baud" && hasValue && ParseNumber(argv[++i], number) && number > 0) {
      options.baud = static_cast<int>(number);
    } else if (arg == "--noise" && hasValue && ParseWhole(argv[++i], 0, 100, whole)) {
      options.noisePercent = whole;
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

// Turns bytes of the stream into random ones, each with the chance it was given.
class LineNoise {
 public:
  LineNoise(long percent, std::uint32_t seed) : percent_(static_cast<std::uint32_t>(percent)), state_(seed) {}
  std::string Apply(std::string_view bytes) {
    std::string noisy(bytes);
    if (percent_ == 0) return noisy;
    for (char& byte : noisy) {
      if (Next() % 100 < percent_) byte = static_cast<char>(Next() >> 8);
    }
    return noisy;
  }

 private:
  std::uint32_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return state_ >> 8;
  }
  std::uint32_t percent_;
  std::uint32_t state_;
};

// Waits for `fds` until `deadline`, to the nanosecond: a byte due in a fraction of a
// millisecond leaves then, not at the next whole one.
int PollUntil(pollfd (&fds)[2], Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(deadline - Clock::now(), Clock::duration::zero()));
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  const timespec timeout{static_cast<time_t>(seconds.count()), static_cast<long>((left - seconds).count())};
  return ppoll(fds, 2, &timeout, nullptr);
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
  boxsim::ProgramMemory memory(options.flashSize);
  if (!options.flashImage.empty() && !memory.Load(options.flashImage, error)) {
    std::fprintf(stderr, "kelvane-boxsim: %s\n", error.c_str());
    return 1;
  }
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
  std::FILE* eventFile = nullptr;
  if (!options.eventLog.empty() && (eventFile = std::fopen(options.eventLog.c_str(), "w")) == nullptr) {
    std::fprintf(stderr, "kelvane-boxsim: %s: %s\n", options.eventLog.c_str(), std::strerror(errno));
    return 1;
  }
  boxsim::EventLog events(eventFile);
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
  boxsim::OnChipDebugger debugger(
      memory, options.endlessErase ? std::nullopt : std::optional<Clock::duration>(options.eraseTime), options.debugger,
      events);
  boxsim::BoxLoader loader(memory, options.loader);
  boxsim::BoxProtocol protocol(state, log, events, debugger, loader, options.breakZero);
  // The stream leaves in its rhythm; the debugger's and the loader's answers at the line's pace.
  boxsim::Rhythm pacer;
  LineNoise noise(options.noisePercent, options.seed);
  // Wake-ups to the nanosecond: the usual timer slack of 50 us would make every byte that
  // late, near a third of a byte time at 57600 baud.
  prctl(PR_SET_TIMERSLACK, 1UL);
  const auto start = Clock::now();
  // The next sentence's moment: the boat's time since the start and the clock's.
  const auto nextSentence = [&](Clock::time_point now) {
    if (options.still) return stream.Next(Clock::duration::zero(), kStillClock);
    return stream.Next(now - start, std::chrono::system_clock::now());
  };
  std::optional<Clock::time_point> hangup;
  if (options.hangupAfter) {
    hangup = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*options.hangupAfter));
  }
  std::string pending;  // of the sentence being sent
  std::string answers;  // of the debugger or the loader, not yet sent
  bool wasStreaming = true;
  // Who has the line and at what pace, from the rate the line runs at now. Called again
  // whenever bytes arrive, before they are taken: the program may have changed the rate
  // just before writing them.
  const auto followLine = [&](Clock::time_point now) {
    const int lineRate = line->BaudRate();
    protocol.SetLineRate(lineRate, now);
    const bool streaming = protocol.streaming();
    if (streaming != wasStreaming) {
      // Leaving the stream drops the sentence under way; coming back to it drops what the
      // debugger or the loader had still to send.
      (streaming ? answers : pending).clear();
      wasStreaming = streaming;
    }
    const int boxRate = options.sendBaud != 0 ? options.sendBaud : lineRate;
    const int rate = options.silent ? 0 : protocol.debugging() ? boxsim::BoxProtocol::kDebuggerRate : boxRate;
    const boxsim::RhythmSpec rhythm = streaming ? options.rhythm : boxsim::RhythmSpec{};
    if (rate != pacer.rate() || rhythm != pacer.pace()) pacer.Restart(rate, rhythm, now);
  };
  // Answers leave at the line's pace from the moment they are made: the line builds up no
  // credit while it has none to send.
  const auto collect = [&](const auto& produce) {
    const bool idle = answers.empty();
    produce();
    if (idle && !answers.empty()) pacer.Restart(pacer.rate(), Clock::now());
  };
  bool burstDue = options.burst > 0;
  // With paced input: what has arrived and is not yet whole on the box's side of the wire,
  // due at the rate the line ran at when it came.
  std::string inbound;
  boxsim::Pacer inboundPacer;
  const auto take = [&](const std::uint8_t* bytes, std::size_t count, Clock::time_point at) {
    followLine(at);
    collect([&] { protocol.Receive(bytes, count, at, answers); });
  };
  // What has arrived, given to the box at once or, with paced input, at the line's byte
  // rate; false when nothing had.
  const auto takeArrived = [&] {
    std::uint8_t buffer[512];
    const std::size_t received = line->Receive(buffer, sizeof buffer);
    const auto arrived = Clock::now();
    const int rate = line->BaudRate();
    if (!options.pacedInput || rate == 0) {
      take(buffer, received, arrived);
    } else if (received > 0) {
      if (inbound.empty()) inboundPacer.Restart(rate, arrived);
      inbound.append(reinterpret_cast<const char*>(buffer), received);
    }
    return received > 0;
  };

  while (true) {
    const auto now = Clock::now();
    if (hangup && now >= *hangup) break;
    if (const std::int64_t due = inbound.empty() ? 0 : inboundPacer.Due(now); due > 0) {
      const auto count = static_cast<std::size_t>(std::min(due, std::ssize(inbound)));
      take(reinterpret_cast<const std::uint8_t*>(inbound.data()), count, now);
      inbound.erase(0, count);
      inboundPacer.Sent(static_cast<std::int64_t>(count));
    }
    if (!line->HasOpener()) {
      // Nobody listens: what the last opener wrote before it closed is still taken, nothing
      // is sent, and the line is looked at again on a timer (a hung-up line is always
      // ready for poll, so waiting on it would spin).
      while (takeArrived()) {
      }
      pollfd signals[1] = {{signalPipe[0], POLLIN, 0}};
      if (ppoll(signals, 1, &kOpenerLookSpec, nullptr) > 0) break;
      pacer.Restart(pacer.rate(), Clock::now());
      continue;
    }
    followLine(now);
    collect([&] { protocol.Advance(now, answers); });
    if (protocol.hungUp()) break;
    const bool streaming = protocol.streaming();
    if (burstDue && streaming && state.commands > 0) {
      // The sentence under way goes first, and the one the burst ends in goes on paced.
      burstDue = false;
      std::string burst = std::move(pending);
      while (burst.size() < options.burst) burst += nextSentence(now);
      pending = burst.substr(options.burst);
      burst.resize(options.burst);
      if (!line->SendAll(burst, 10'000)) std::fprintf(stderr, "kelvane-boxsim: the burst was not taken\n");
      pacer.Restart(pacer.rate(), Clock::now());
    }
    std::string& outgoing = streaming ? pending : answers;
    const auto hasToSend = [&] { return pacer.rate() > 0 && (streaming || !outgoing.empty()); };
    std::int64_t due = !hasToSend() ? 0 : options.unpaced && !streaming ? std::ssize(answers) : pacer.Due(now);
    while (due > 0) {
      if (streaming && outgoing.empty()) outgoing = nextSentence(now);
      const std::int64_t count = std::min(due, std::ssize(outgoing));
      if (count == 0) break;  // every answer is out
      const std::string_view bytes = std::string_view(outgoing).substr(0, static_cast<std::size_t>(count));
      line->Send(streaming ? noise.Apply(bytes) : std::string(bytes));
      outgoing.erase(0, static_cast<std::size_t>(count));
      pacer.Sent(count);
      due -= count;
    }

    // Sleep until the next byte is due, something arrives, the loader has something to do
    // or a signal comes; a box with nothing to send still looks at its line's settings now
    // and then.
    Clock::time_point wake = hasToSend() ? pacer.NextDue() : now + kSettingsLook;
    if (const auto event = protocol.NextEvent()) wake = std::min(wake, *event);
    if (hangup) wake = std::min(wake, *hangup);
    if (!inbound.empty()) wake = std::min(wake, inboundPacer.NextDue());
    pollfd fds[2] = {{line->fd(), POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    const int ready = PollUntil(fds, wake);
    if (ready < 0 && errno != EINTR) break;
    if (fds[1].revents != 0) break;
    if ((fds[0].revents & POLLIN) != 0) takeArrived();
  }

  line.reset();  // hangs up the line
  if (!options.link.empty()) {
    std::error_code ignored;
    std::filesystem::remove(options.link, ignored);
  }
  if (log != nullptr) std::fclose(log);
  if (eventFile != nullptr) std::fclose(eventFile);
  if (!options.flashImage.empty() && !memory.Save(options.flashImage, error)) {
    std::fprintf(stderr, "kelvane-boxsim: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = Parse(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options->version) {
    std::puts("kelvane-boxsim " KELVANE_VERSION);
    return 0;
  }
  if (!InstallSignalHandlers()) {
    std::perror("kelvane-boxsim: signals");
    return 1;
  }
  return Run(*options);
}
