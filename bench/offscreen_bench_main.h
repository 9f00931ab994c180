// The main() of a Qt benchmark that runs offscreen alone.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>

namespace bench {

inline int RunOffscreen(int argc, char** argv) {
  // The offscreen platform's notes about what it cannot do would bury the figures.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg)
      std::fprintf(stderr, "%s\n", qPrintable(message));
  });
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
