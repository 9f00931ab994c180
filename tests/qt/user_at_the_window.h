// A user at the real window, offscreen: answers its modal dialogs after reading each for a
// moment, as a person does.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <set>
#include <string>
#include <vector>

#include "support/answer_pause.h"

namespace test {

// Answers the window's modal dialogs as a user does, after reading each for a moment: the
// file dialog with `path`, the questions named in `no` with No (or Cancel), every other one
// with Yes (or OK); records each message box.
class UserAtTheWindow {
 public:
  UserAtTheWindow(QString path, std::set<std::string> no = {}) : path_(std::move(path)), no_(std::move(no)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start(5);
  }
  std::vector<std::string> shown;  // "caption: text"

 private:
  void Answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != seen_) {
      seen_ = modal;
      upFor_.start();
    }
    if (modal == nullptr || upFor_.elapsed() < test::kAnswerPause.count()) return;
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path_);
      // Queued: an accept that asks first (replace an existing file?) opens its box in a
      // loop of its own, where this timer, still in its slot, would not fire again.
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      const std::string text = box->text().toStdString();
      shown.push_back(box->windowTitle().toStdString() + ": " + text);
      const bool yes = no_.count(text) == 0;
      for (const auto button :
           yes ? std::vector{QMessageBox::Yes, QMessageBox::Ok} : std::vector{QMessageBox::No, QMessageBox::Cancel}) {
        if (QAbstractButton* b = box->button(button)) {
          b->click();
          break;
        }
      }
    }
  }
  QString path_;
  std::set<std::string> no_;
  QTimer timer_;
  QPointer<QWidget> seen_;
  QElapsedTimer upFor_;
};

}  // namespace test
