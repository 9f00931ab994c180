// kelvane-bench-minimal_window: the least a Qt Widgets program with Kelvane's window can
// be (a menu bar, a tool bar and a 480 x 572 image), built by the same build, for the
// start-up benchmark to set Kelvane beside. It says "first paint" and the image's size on
// standard error when its image is first painted, as Kelvane does with kelvane.startup
// debugging on.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>
#include <QWidget>
#include <cstdio>

namespace {

class ImageWidget final : public QWidget {
 public:
  explicit ImageWidget(const QElapsedTimer& sinceStart)
      : sinceStart_(sinceStart), image_(480, 572, QImage::Format_RGB32) {
    image_.fill(Qt::darkBlue);
    setFixedSize(image_.size());
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    if (!painted_) {
      painted_ = true;
      std::fprintf(stderr, "first paint after %lld ms, picture %d x %d\n",
                   static_cast<long long>(sinceStart_.elapsed()), width(), height());
    }
    QPainter(this).drawImage(0, 0, image_);
  }

 private:
  const QElapsedTimer& sinceStart_;
  QImage image_;
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  QApplication application(argc, argv);
  QMainWindow window;
  for (const char* title : {"File", "Settings"}) {
    QMenu* menu = window.menuBar()->addMenu(title);
    for (const char* item : {"One", "Two", "Three"}) menu->addAction(item);
  }
  QToolBar* toolBar = window.addToolBar("Tools");
  for (const char* item : {"Next", "Set", "Record"}) toolBar->addAction(item);
  window.setCentralWidget(new ImageWidget(sinceStart));
  window.show();
  return QApplication::exec();
}
