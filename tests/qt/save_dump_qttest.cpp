// SAVE with a ".hex" name through the real window, offscreen, against kelvane-boxsim: the
// file dialog and every message box answered as a user would.
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qt_frame.h"
#include "support/answer_pause.h"
#include "support/flash_box.h"
#include "support/flash_images.h"

namespace {

struct Shown {
  std::string caption;
  std::string text;
  bool operator==(const Shown&) const = default;
};

// Answers the modal dialogs as a user does, after reading each for a moment: the file
// dialog with `path`, every question with Yes, every notice with OK; records each message
// box.
class UserAtTheWindow {
 public:
  explicit UserAtTheWindow(QString path) : path_(std::move(path)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start(5);
  }
  std::vector<Shown> shown;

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
      QMetaObject::invokeMethod(dialog, "accept");
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      shown.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
      QAbstractButton* yes = box->button(QMessageBox::Yes);
      (yes != nullptr ? yes : box->button(QMessageBox::Ok))->click();
    }
  }
  QString path_;
  QTimer timer_;
  QPointer<QWidget> seen_;
  QElapsedTimer upFor_;
};

class SaveDumpWindowTest : public test::QtFrameTest {
 protected:
  // CONNECT to `box` as COM8:, then SAVE into dump.hex.
  std::vector<Shown> SaveFrom(test::FlashBox& box) {
    EXPECT_TRUE(box.started());
    WriteSettingsFile("[Ports]\nCOM8=" + box.devicePath() + "\n");
    CMainFrame& f = Start();
    f.m_strPortName = "COM8:";
    f.OnCommand(res::kCmdConnect);
    EXPECT_TRUE(f.m_bConnected);
    UserAtTheWindow user(QString::fromStdString(dump()));
    f.OnCommand(res::kCmdSave);
    return user.shown;
  }
  std::string dump() const { return dir.File("dump.hex"); }
};

TEST_F(SaveDumpWindowTest, AFullDumpReadsBackAsTheBoxsFlashAndMatchesItsCrc) {
  test::FlashBox box;
  const std::vector<Shown> shown = SaveFrom(box);
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], (Shown{"Status", "File type: .hex"}));
  EXPECT_EQ(shown[1], (Shown{"Status", "Save Flash Data?"}));
  EXPECT_EQ(shown[2].caption, "Status");
  EXPECT_EQ(shown[2].text.rfind("OCD VERSION: ", 0), 0u);
  EXPECT_EQ(shown[3].caption, "Status");
  EXPECT_EQ(shown[3].text.rfind("FLASH CRC: ", 0), 0u);
  EXPECT_EQ(shown[4], (Shown{"Status", "The dump matches the FLASH CRC (program memory of 64 KB)"}));

  const std::string text = test::ReadWholeFile(dump());
  std::size_t lines = 0, bareLineFeeds = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ++(i > 0 && text[i - 1] == '\r' ? lines : bareLineFeeds);
  }
  EXPECT_EQ(lines, 4098u);
  EXPECT_EQ(bareLineFeeds, 0u);
  EXPECT_EQ(text.substr(0, 12), "[QRVFLASH]\r\n");
  EXPECT_EQ(text.substr(text.size() - 13), ":00000001FF\r\n");

  // An independent reader checks every record's checksum and gives back the 64 KB.
  int status = 0;
  const std::string bin = dir.File("dump.bin");
  const std::string output = test::RunShellCommand("srec_cat '" + dump() + "' -Intel -o '" + bin + "' -Binary", status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_TRUE(test::ReadWholeFile(bin) == std::string(box.memory.begin(), box.memory.end()));

  // The progress row shows the last block's address; the grid row keeps it.
  const std::int32_t lastRow[] = {380, 500, 280, 640, 420, 0, 380, 380, 380, 20};
  EXPECT_TRUE(std::equal(std::begin(lastRow), std::end(lastRow), frame->m_nGrid[0]));
}

TEST_F(SaveDumpWindowTest, ABlockReadWrongMakesTheCrcVerdictSaySo) {
  test::FlashBox box({"--ocd-corrupt-read", "1230", "--unpaced"});
  const std::vector<Shown> shown = SaveFrom(box);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2],
            (Shown{"Status", "The dump does not match the FLASH CRC: this file must not be trusted"}));
  // Kept aside, never under the name chosen.
  EXPECT_EQ(shown.back(), (Shown{"Status", "The dump is kept as " + dump() + ".bad, not as " + dump()}));
  EXPECT_FALSE(std::filesystem::exists(dump()));
  EXPECT_EQ(test::ReadWholeFile(dump() + ".bad").size(), test::WholeDump(box.memory).size());
}

}  // namespace
