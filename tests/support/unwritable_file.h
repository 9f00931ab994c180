// A file that opens for writing and then takes no byte. On Linux the full device, a disk with
// no room left. Windows has no such device, and a volume small enough to fill needs an
// administrator; there it is a named pipe whose reader has left, on which every write fails.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#endif

namespace test {

class UnwritableFile {
 public:
#ifdef _WIN32
  UnwritableFile() {
    static std::atomic<int> created{0};
    path_ = "\\\\.\\pipe\\kelvane-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++created);
    reader_ = CreateNamedPipeA(path_.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                               4096, 0, nullptr);
  }
  ~UnwritableFile() {
    RefuseWrites();
  }
  UnwritableFile(const UnwritableFile&) = delete;
  UnwritableFile& operator=(const UnwritableFile&) = delete;

  const std::string& path() const {
    return path_;
  }
  // Once the writer has opened path(): the reader leaves.
  void RefuseWrites() {
    if (reader_ != INVALID_HANDLE_VALUE) CloseHandle(reader_);
    reader_ = INVALID_HANDLE_VALUE;
  }

 private:
  std::string path_;
  HANDLE reader_;
#else
  std::string path() const {
    return "/dev/full";
  }
  // The full device refuses them from the start.
  void RefuseWrites() {}
#endif
};

}  // namespace test
