#include "platform/posix/settings_file.h"

#include <cstdlib>
#include <sstream>

#include "platform/c_locale.h"
#include "platform/port_names.h"
#include "platform/whole_file.h"

namespace platform {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string Trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Keys and group names carry other characters as %XX.
std::string UnescapedKey(const std::string& key) {
  std::string out;
  for (std::size_t i = 0; i < key.size(); ++i) {
    // A "%" without two hex digits after it stays as it is: "%20" becomes a space, while "5%" is
    // kept.
    if (key[i] == '%' && i + 2 < key.size() && HexValue(key[i + 1]) >= 0 && HexValue(key[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(key[i + 1]) * 16 + HexValue(key[i + 2]));
      i += 2;
    } else {
      out += key[i];
    }
  }
  return out;
}

// The escape after a backslash at `text[i]`, appended to `out`; returns the index of its
// last character. An unknown escape gives nothing.
std::size_t AppendEscape(const std::string& text, std::size_t i, std::string& out) {
  static const std::string kFrom = "abfnrtv\"'?\\;,";
  static const std::string kTo = "\a\b\f\n\r\t\v\"'?\\;,";
  if (i + 1 >= text.size()) return i;
  const char c = text[i + 1];
  if (c == 'x') {
    std::size_t j = i + 2;
    int value = 0;
    while (j < text.size() && HexValue(text[j]) >= 0) value = value * 16 + HexValue(text[j++]);
    out += static_cast<char>(value);
    // The caller's loop steps on by one, so this must be the last digit used: "\x41" appends 'A'
    // (4 * 16 + 1 = 65) and returns the index of the "1".
    return j - 1;
  }
  if (c >= '0' && c <= '7') {
    std::size_t j = i + 1;
    int value = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '7') value = value * 8 + (text[j++] - '0');
    out += static_cast<char>(value);
    return j - 1;
  }
  const std::size_t known = kFrom.find(c);
  // QSettings itself drops "\," and "\;" together with the backslash.
  if (known != std::string::npos && c != ',' && c != ';') out += kTo[known];
  return i + 1;
}

// A value as QSettings reads it: quoted parts literal, unquoted parts trimmed, an unquoted
// comma between items, an unquoted semicolon beginning a comment.
std::vector<std::string> ParseValue(const std::string& text) {
  // Starting with one item makes an empty value a list of one empty string, not an empty list.
  std::vector<std::string> items(1);
  bool quoted = false;
  std::string spaces;        // unquoted spaces that count only when more text follows
  bool unquotedRun = false;  // unquoted text since the last quote or comma
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      spaces.clear();
      unquotedRun = false;
    } else if (c == '\\') {
      items.back() += spaces;
      spaces.clear();
      i = AppendEscape(text, i, items.back());
      unquotedRun = !quoted;
    } else if (quoted) {
      items.back() += c;
    } else if (c == ';') {
      break;
    } else if (c == ',') {
      items.emplace_back();
      spaces.clear();
      unquotedRun = false;
    } else if (IsSpace(c)) {
      // Leading spaces and those after a closing quote are dropped at once. Others are held back
      // until more text follows, so `a b ;x` gives "a b".
      if (unquotedRun) spaces += c;
    } else {
      items.back() += spaces;
      items.back() += c;
      spaces.clear();
      unquotedRun = true;
    }
  }
  return items;
}

}  // namespace

std::string DefaultSettingsPath() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // A relative or empty XDG_CONFIG_HOME is ignored in favour of .config under HOME.
  if (configHome != nullptr && configHome[0] == '/') {
    folder = configHome;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "") + "/.config";
  }
  return folder + "/Brasolt Marine/Kelvane.conf";
}

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {}

SettingsFile::Values SettingsFile::Parse(const std::string& text) {
  Values values;
  std::string group;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // getline() leaves the '\r' of a CRLF line end, which IsSpace() does not count as blank.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trimmed(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;
    if (trimmed[0] == '[') {
      const std::size_t close = trimmed.find(']');
      group = UnescapedKey(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      // Keys under [General] are stored without a prefix, like those before the first group
      // header.
      if (group == "General") group.clear();
      continue;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = UnescapedKey(Trimmed(trimmed.substr(0, equals)));
    if (key.empty()) continue;
    const std::string value = Trimmed(trimmed.substr(equals + 1));
    // Values of other types (@ByteArray(...), @Variant(...)) are neither numbers nor paths.
    if (value.size() > 1 && value[0] == '@' && value[1] != '@') continue;
    // A leading "@@" stands for a literal "@", so one is dropped. For an empty value, value[0] is
    // the terminating null and the test is simply false.
    std::vector<std::string> items = ParseValue(value[0] == '@' ? value.substr(1) : value);
    // A repeated key replaces the entry stored before it.
    values[group.empty() ? key : std::string(group).append("/").append(key)] = std::move(items);
  }
  return values;
}

bool SettingsFile::Load(Values& values) const {
  // An endless file (a FIFO, /dev/zero) or a huge one is no settings file.
  const WholeFile file = ReadWholeRegularFile(path_);
  if (file.status != WholeFileStatus::Read) return false;
  values = Parse(file.text);
  return true;
}

bool SettingsFile::OpenKey() {
  // After a failed reload values_ may still hold older entries; open_ keeps ReadInt32() from using
  // them.
  open_ = Load(values_);
  return open_;
}

std::optional<std::int32_t> SettingsFile::ReadInt32(const std::string& name) {
  const auto it = values_.find(name);
  if (!open_ || it == values_.end() || it->second.size() != 1) return std::nullopt;
  return ParseInt32(Trimmed(it->second.front()));
}

void SettingsFile::CloseKey() {
  values_.clear();
  open_ = false;
}

std::string SettingsFile::PortDevicePath(const std::string& portName) {
  const std::optional<int> number = PortNumber(portName);
  if (!number) return {};
  Values values;
  if (Load(values)) {
    const auto it = values.find("Ports/COM" + std::to_string(*number));
    if (it != values.end()) {
      // An unquoted path with a comma in it reads as a list: join it again.
      std::string mapped;
      for (std::size_t i = 0; i < it->second.size(); ++i) mapped += (i == 0 ? "" : ",") + it->second[i];
      // An unreadable file, a missing entry and an empty one all end at the default path below.
      if (!mapped.empty()) return mapped;
    }
  }
  return DefaultDevicePath(*number);
}

}  // namespace platform
