#include "support/temp_dir.h"

#include <cstdio>
#include <random>
#include <stdexcept>

namespace test {

// A new folder of a random name, as mkdtemp makes one (which Windows lacks): only its
// creator gets true from create_directory.
TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "kelvane-test-%08llx", static_cast<unsigned long long>(random() & 0xFFFFFFFF));
    if (std::filesystem::create_directory(base / name)) {
      path_ = base / name;
      std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
      return;
    }
  }
  throw std::runtime_error("no new temporary folder could be made");
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedWorkingDir::ScopedWorkingDir(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

ScopedWorkingDir::~ScopedWorkingDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace test
