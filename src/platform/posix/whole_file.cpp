#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace platform {
namespace {

// The refusal of a file that is not regular (a directory, a FIFO or a device) or not within
// the bound; nothing for one that is both.
std::optional<WholeFile> Refusal(const struct stat& info, std::size_t maxBytes) {
  if (!S_ISREG(info.st_mode)) return RefusedWholeFile(WholeFileStatus::NotRegular);
  const auto size = static_cast<unsigned long long>(info.st_size);
  if (size > maxBytes) return RefusedWholeFile(WholeFileStatus::TooLarge, 0, size);
  return std::nullopt;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

WholeFile ReadWholeRegularFile(const std::string& path, std::size_t maxBytes) {
  struct stat named {};
  if (stat(path.c_str(), &named) != 0) return RefusedWholeFile(WholeFileStatus::CannotOpen, errno);
  if (std::optional<WholeFile> refused = Refusal(named, maxBytes)) return std::move(*refused);
  // Without blocking: should a FIFO have taken the name since, open returns at once.
  const Descriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) return RefusedWholeFile(WholeFileStatus::CannotOpen, errno);
  struct stat opened {};
  if (fstat(fd.get(), &opened) != 0) return RefusedWholeFile(WholeFileStatus::CannotOpen, errno);
  if (std::optional<WholeFile> refused = Refusal(opened, maxBytes)) return std::move(*refused);
  if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
    return RefusedWholeFile(WholeFileStatus::NotRegular);

  WholeFile file;
  file.status = WholeFileStatus::Read;
  // One byte more than the bound tells a file that grew past it.
  file.text.resize(static_cast<std::size_t>(opened.st_size) + 1);
  std::size_t filled = 0;
  while (true) {
    if (filled == file.text.size()) {
      if (file.text.size() > maxBytes) return RefusedWholeFile(WholeFileStatus::TooLarge);
      file.text.resize(std::min(maxBytes + 1, file.text.size() * 2));
    }
    const ssize_t n = read(fd.get(), file.text.data() + filled, file.text.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return RefusedWholeFile(WholeFileStatus::ReadFailed, errno);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  file.text.resize(filled);
  return file;
}

}  // namespace platform
