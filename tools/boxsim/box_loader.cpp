#include "box_loader.h"

#include <cstdio>
#include <vector>

namespace boxsim {
namespace {

constexpr std::size_t kPageSize = 512;
// A write reaches the box as one burst: a byte with the line this long quiet after it was
// written alone.
constexpr auto kQuiet = std::chrono::milliseconds(20);

// The length is spelled out because the text holds zero bytes; without it the string would end
// after "YY" and never equal the four bytes received.
const std::string kConfirm("YY\0\0", 4);
const std::string kRefuse("NN\0\0", 4);
const std::string kHashAnswer = "##OK\r\n";
const std::string kWrongAnswer = "NAK!\r\n";  // neither "##" nor hex digits

constexpr std::uint8_t kDataRecord = 0x00;
constexpr std::uint8_t kEndRecord = 0x01;

// A position past the end reads as a zero character, which is no digit, so a cut-off pair gives
// nothing. "3A" gives 3, then 3 << 4 | 10, which is 0x3A.
std::optional<std::uint8_t> HexByte(const std::string& text, std::size_t at) {
  std::uint8_t value = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    const char c = i < text.size() ? text[i] : '\0';
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = static_cast<std::uint8_t>(value << 4 | digit);
  }
  return value;
}

std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

struct Record {
  std::uint8_t type;
  std::uint16_t address;
  std::vector<std::uint8_t> data;
};

// ":" LL AAAA TT data CC, with its line end; nothing when it is no sound record.
std::optional<Record> ParseRecord(const std::string& text) {
  const std::string line = WithoutLineEnd(text);
  // The shortest record is the colon and five hex pairs, 11 characters; a colon plus whole pairs
  // always has an odd length.
  if (line.size() < 11 || line[0] != ':' || line.size() % 2 == 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  unsigned sum = 0;
  for (std::size_t at = 1; at < line.size(); at += 2) {
    const std::optional<std::uint8_t> byte = HexByte(line, at);
    if (!byte) return std::nullopt;
    bytes.push_back(*byte);
    sum += *byte;
  }
  // LL counts the data alone, so five more bytes surround it, and all of them with CC must sum to
  // zero in the low byte. ":00000001FF" has 5 bytes for an LL of 0 and sums to 0x100, so it is
  // sound.
  if (bytes.size() != bytes[0] + 5u || (sum & 0xFF) != 0) return std::nullopt;
  return Record{bytes[3], static_cast<std::uint16_t>(bytes[1] << 8 | bytes[2]),
                std::vector<std::uint8_t>(bytes.begin() + 4, bytes.end() - 1)};
}

// Other record types change nothing in memory, though the callers still count and answer them. The
// address wraps from 0xFFFF to 0.
void Program(ProgramMemory& memory, const Record& record) {
  if (record.type != kDataRecord) return;
  for (std::size_t i = 0; i < record.data.size(); ++i)
    memory.Program(static_cast<std::uint16_t>(record.address + i), record.data[i]);
}

void Complain(const char* what, const std::string& text) {
  std::fprintf(stderr, "kelvane-boxsim: loader: %s: %s\n", what, WithoutLineEnd(text).c_str());
}

}  // namespace

void BoxLoader::Start() {
  Stop();
  state_ = State::kConfirm;
  units_ = 0;
}

// Dropping the busy time and the owed answer keeps them out of the next load.
void BoxLoader::Stop() {
  state_ = State::kIdle;
  inbox_.clear();
  line_.clear();
  owed_.clear();
  busyUntil_ = {};
  wakeAt_.reset();
}

void BoxLoader::Receive(const std::uint8_t* bytes, std::size_t count, Clock::time_point now) {
  if (!active() || count == 0) return;
  inbox_.append(reinterpret_cast<const char*>(bytes), count);
  lastArrival_ = now;
}

void BoxLoader::Advance(Clock::time_point now, std::string& out) {
  wakeAt_.reset();
  while (active() && !hungUp_) {
    if (now < busyUntil_) {
      wakeAt_ = busyUntil_;
      return;
    }
    // Sent after the busy check and before the next unit is taken, so an answer neither overtakes
    // the work it reports nor is overwritten by the next one.
    out += owed_;
    owed_.clear();
    Step step = Step::kWait;
    switch (state_) {
      case State::kConfirm:
        step = TakeConfirm();
        break;
      case State::kLoading:
        step = TakeUnit(now);
        break;
      case State::kCharacters:
        step = TakeCharacter(now);
        break;
      default:  // refused or ended: only "$PQRVC,G" matters now
        inbox_.clear();
        break;
    }
    if (step == Step::kWait) return;
  }
}

BoxLoader::Step BoxLoader::TakeConfirm() {
  if (inbox_.size() < kConfirm.size()) return Step::kWait;
  const std::string answer = inbox_.substr(0, kConfirm.size());
  inbox_.erase(0, kConfirm.size());
  if (answer == kConfirm) {
    state_ = State::kLoading;
  } else if (answer == kRefuse) {
    state_ = State::kDone;
  } else {
    Complain("neither confirm nor refuse", answer);
    Stop();
  }
  return Step::kTaken;
}

BoxLoader::Step BoxLoader::TakeUnit(Clock::time_point now) {
  if (inbox_.empty()) return Step::kWait;
  const char first = inbox_[0];
  if (first == '*') return TakeEraseRequest(now);
  // Only a record mark alone starts a line of single characters.
  if (first == ':' && inbox_.size() == 1) {
    if (!QuietAfterLastByte(now)) return Step::kWait;
    state_ = State::kCharacters;
    return Step::kTaken;
  }
  if (first == ':') return TakeRecord(now);
  inbox_.erase(0, 1);  // between writes: line ends and zero bytes
  return Step::kTaken;
}

// "*" SS EE, the first and the last page, then LF CR when it comes from a table image,
// and nothing more when it comes from a loader hex image: that one is answered.
BoxLoader::Step BoxLoader::TakeEraseRequest(Clock::time_point now) {
  constexpr std::size_t kShort = 5;
  if (inbox_.size() < kShort) return Step::kWait;
  // Each of its bytes may come on its own, at the line's pace: the table's LF is followed
  // by its CR unless the line falls quiet.
  if (inbox_.size() <= kShort + 1 && !QuietAfterLastByte(now)) return Step::kWait;
  const bool fromTable = inbox_.size() > kShort && inbox_[kShort] == '\n';
  const std::string pages = inbox_.substr(1, 4);
  std::size_t length = kShort;
  if (fromTable) length = inbox_.size() > kShort + 1 && inbox_[kShort + 1] == '\r' ? kShort + 2 : kShort + 1;
  inbox_.erase(0, length);
  const std::optional<std::uint8_t> first = HexByte(pages, 0);
  const std::optional<std::uint8_t> last = HexByte(pages, 2);
  const bool sound = first && last && *first <= *last;
  if (sound) {
    memory_.Erase(*first * kPageSize, (*last + 1u) * kPageSize);
    Busy(now, *last - *first + 1);
  } else {
    Complain("no erase request", "*" + pages);
  }
  if (!fromTable) owed_ = sound ? kHashAnswer : kWrongAnswer;
  return Step::kTaken;
}

BoxLoader::Step BoxLoader::TakeRecord(Clock::time_point now) {
  const std::size_t lf = inbox_.find('\n');
  if (lf == std::string::npos) return Step::kWait;
  const std::string line = inbox_.substr(0, lf + 1);
  inbox_.erase(0, lf + 1);
  const std::optional<Record> record = ParseRecord(line);
  // Checked before Count, so the end record gets no number and cannot set off a fault.
  if (record && record->type == kEndRecord) {
    state_ = State::kDone;  // sent without waiting for an answer
    return Step::kTaken;
  }
  if (!Count()) return Step::kTaken;
  if (record) {
    Program(memory_, *record);
    Busy(now, 1);
  } else {
    Complain("no record", line);
  }
  // The echo is the address field, which follows the colon and LL: a sound record that begins
  // ":100120" is answered "0120".
  Answer(options_.ack == LoaderOptions::Ack::kEcho ? line.substr(3, 4) + "\r\n" : kHashAnswer, record.has_value());
  return Step::kTaken;
}

// Each character of a loader hex line is answered "##": the box cannot know the characters
// that follow, which the echo would repeat. The line is programmed once its LF came.
BoxLoader::Step BoxLoader::TakeCharacter(Clock::time_point now) {
  if (inbox_.empty()) return Step::kWait;
  const char c = inbox_[0];
  inbox_.erase(0, 1);
  if (!Count()) return Step::kTaken;
  line_ += c;
  bool sound = true;
  if (c == '\n') {
    const std::optional<Record> record = ParseRecord(line_);
    sound = record.has_value();
    if (record) {
      Program(memory_, *record);
      Busy(now, 1);
    } else {
      Complain("no record", line_);
    }
    line_.clear();
    // The next line is judged afresh in TakeUnit, as a burst or as characters.
    state_ = State::kLoading;
  }
  Answer(kHashAnswer, sound);
  return Step::kTaken;
}

bool BoxLoader::Count() {
  ++units_;
  // Counting comes first, so the first unit is 1 and a hangupAt of 0 never matches.
  if (units_ == options_.hangupAt) hungUp_ = true;
  return !hungUp_;
}

bool BoxLoader::QuietAfterLastByte(Clock::time_point now) {
  if (now >= lastArrival_ + kQuiet) return true;
  wakeAt_ = lastArrival_ + kQuiet;
  return false;
}

// Faults change only the reply: a sound record is already programmed when its answer is withheld
// or falsified.
void BoxLoader::Answer(const std::string& answer, bool sound) {
  if (units_ == options_.silentAt) return;
  owed_ = sound && units_ != options_.wrongAt ? answer : kWrongAnswer;
}

}  // namespace boxsim
