// The platform a test runs CMainFrame on: the scripted shell, a clock the test sets, the
// real resource bitmaps (with resources that can be made to fail), settings in a
// throwaway folder and the real serial devices.
#pragma once

#include <algorithm>
#include <ctime>
#include <memory>
#include <set>
#include <string>

#include "platform/platform.h"
#include "support/scripted_shell.h"
#include "support/temp_dir.h"

namespace test {

// A clock that stands still until the test moves it; local time is UTC.
class TestClock final : public platform::Clock {
 public:
  std::int64_t now = 1173947405;  // 2007-03-15 08:30:05 UTC
  std::int64_t Now() override { return now; }
  std::tm LocalTime(std::int64_t seconds) override { return platform::UtcCalendar(seconds); }
};

// The embedded resources, less those a test refuses; counts the loads.
class TestBitmapSource final : public platform::BitmapSource {
 public:
  std::set<int> refusedResources;
  int resourceLoads = 0;
  platform::BitmapHandle LoadResource(int id) override {
    ++resourceLoads;
    if (refusedResources.count(id) != 0) return nullptr;
    return real_.LoadResource(id);
  }
  platform::BitmapHandle LoadFile(const std::string& path) override { return real_.LoadFile(path); }

 private:
  platform::ResourceBitmapSource real_;
};

// True when `bitmap` holds exactly the pixels of resource bitmap `id`.
inline bool IsResourceBitmap(const platform::BitmapHandle& bitmap, int id) {
  const platform::BitmapHandle resource = platform::ResourceBitmapSource().LoadResource(id);
  if (!bitmap || !resource || bitmap->width() != resource->width() || bitmap->height() != resource->height()) {
    return false;
  }
  return std::equal(bitmap->data(), bitmap->data() + std::size_t(bitmap->width()) * bitmap->height(), resource->data());
}

}  // namespace test
