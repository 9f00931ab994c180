// kelvane: the Qt desktop program.
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QWidget>
#include <cstdio>
#include <optional>

#include "app/kelvane_app.h"
#include "platform/file_size_signal.h"
#include "platform/qt/memory_policy.h"
#include "platform/qt/single_instance.h"
#include "platform/qt/termination_signals.h"
#include "programs/kelvane/desktop_platform.h"
#include "programs/kelvane/information_request.h"

// The threshold is warning, so the debug line below stays silent until a logging rule such as
// kelvane.startup.debug=true enables it.
Q_LOGGING_CATEGORY(lcStartup, "kelvane.startup", QtWarningMsg)

namespace {

// Tells (in the kelvane.startup category) when the gauge screen first reaches the display,
// and at what size.
class FirstPaintLog final : public QObject {
 public:
  // Keeps a reference, so the timer must outlive this object.
  explicit FirstPaintLog(const QElapsedTimer& sinceStart) : sinceStart_(sinceStart) {}

 protected:
  // Installed on the application, it sees the events of every object in the main thread, and it
  // returns false so that each still reaches its target.
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The name is tested before the unchecked cast: whatever is called gaugeScreen must be a
    // QWidget.
    if (event->type() == QEvent::Paint && watched->objectName() == "gaugeScreen") {
      const QSize picture = static_cast<QWidget*>(watched)->size();
      qCDebug(lcStartup, "first paint after %lld ms, picture %d x %d", static_cast<long long>(sinceStart_.elapsed()),
              picture.width(), picture.height());
      // Removing itself after the first match keeps the log to one line and ends the cost per
      // event.
      QCoreApplication::instance()->removeEventFilter(this);
    }
    return false;
  }

 private:
  const QElapsedTimer& sinceStart_;
};

constexpr char kUsage[] =
    "usage: kelvane [Qt options]\n"
    "The display and service program for the Vantrelo marine instrument box.\n"
    "  --help      print this usage and exit\n"
    "  --version   print the version and exit\n"
    "Every other argument goes to Qt (-platform NAME, -style NAME, ...).\n"
    "Settings: $XDG_CONFIG_HOME/Brasolt Marine/Kelvane.conf (~/.config by default); see kelvane(1).\n";

}  // namespace

int main(int argc, char** argv) {
  // Read before Qt starts, which would take other arguments for its own.
  if (const std::optional<int> answered = programs::AnswerInformationRequest(
          argc, argv, kUsage, "\n", [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); })) {
    return *answered;
  }
  platform::ReturnLargeBuffersToTheSystem();
  QElapsedTimer sinceStart;
  sinceStart.start();
  platform::IgnoreFileSizeSignal();
  QApplication application(argc, argv);
  QApplication::setApplicationName("Kelvane");
  QApplication::setApplicationVersion(KELVANE_VERSION);
  QApplication::setDesktopFileName(KELVANE_APP_ID);
  // The window's close ends the program, after the main window object is gone.
  QApplication::setQuitOnLastWindowClosed(false);

  // Claimed before the platform and the app are built, so a second launch ends without creating
  // either.
  platform::SingleInstance instance;
  switch (instance.Claim()) {
    case platform::SingleInstance::Role::First:
      break;
    // Another instance has taken over the request, so this launch counts as a success.
    case platform::SingleInstance::Role::Forwarded:
      return 0;
    case platform::SingleInstance::Role::Failed:
      std::fputs("kelvane: another Kelvane is running but does not answer\n", stderr);
      return 1;
  }

  platform::DesktopPlatform desktop;
  platform::QtShell& shell = desktop.shell;
  // Declared after desktop and so destroyed before it, since the app works on desktop.platform.
  CKelvaneApp app(desktop.platform);

  instance.onRaise = [&shell] { shell.BringToFront(); };
  // With quitting on the last closed window turned off above, this quit is what ends exec after a
  // close.
  shell.SetOnWindowClosed([&app] {
    app.DestroyMainWindow();
    QApplication::quit();
  });

  FirstPaintLog firstPaint(sinceStart);
  // Installed before InitInstance so that a first paint during start-up is not missed, and only
  // when the line would be logged.
  if (lcStartup().isDebugEnabled()) application.installEventFilter(&firstPaint);
  if (!app.InitInstance()) return 1;
  // SIGTERM and SIGINT close the window, as the user would.
  platform::TerminationSignals terminationSignals([&shell] { shell.Close(); });
  const int result = QApplication::exec();
  // Covers an event loop that ended without the window's close. After an ordinary close this is a
  // repeated call, so DestroyMainWindow must accept having nothing left to destroy.
  app.DestroyMainWindow();
  return result;
}
