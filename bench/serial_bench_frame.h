// The program on the headless platform with its port COM8: on `devicePath`, for the serial
// benchmarks; counts the blocks it paints.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/main_frame.h"
#include "bench_seconds.h"
#include "support/headless_platform.h"
#include "support/temp_dir.h"

namespace bench {

struct SerialBenchFrame {
  SerialBenchFrame(const std::string& devicePath, int baudRate) {
    platform.settings.portPaths["COM8:"] = devicePath;
    {
      const test::ScopedWorkingDir workingDir(dir.path());  // no page file: the default keys
      frame = std::make_unique<CMainFrame>(platform.platform);
    }
    frame->m_strPortName = "COM8:";
    frame->m_nBaudRate = baudRate;
    // Only a received block paints without the background.
    platform.shell.onRepaint = [this] { blocksPainted += frame->m_bRedrawBackground ? 0 : 1; };
  }
  // CONNECT, as the menu gives it; true when connected afterwards.
  bool Connect() {
    platform.shell.SendCommand(res::kCmdConnect);
    return frame->m_bConnected;
  }
  // CONNECT; a benchmark that cannot connect is skipped with that reason.
  bool ConnectOrSkip(benchmark::State& state) {
    if (Connect()) return true;
    state.SkipWithError("CONNECT failed");
    return false;
  }

  test::TempDir dir;
  test::HeadlessPlatform platform;
  std::unique_ptr<CMainFrame> frame;
  std::size_t blocksPainted = 0;
};

}  // namespace bench
