// FLASH through the real window, offscreen, against kelvane-boxsim: images land byte for
// byte in the simulated box's memory, and a SAVE dump loads back as the flash it came from.
#include <atomic>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/termination_signals.h"
#include "qt/qt_frame.h"
#include "qt/user_at_the_window.h"
#include "support/flash_box.h"
#include "support/flash_images.h"
#include "support/grid_text.h"

namespace {

using test::ProcessEventsUntil;

class FlashLoadWindowTest : public test::QtFrameTest {
 protected:
  // The window with COM8: on `first` and COM7: on `second`, connected to `first` at 9600
  // baud.
  void StartWith(test::FlashBox& first, test::FlashBox* second = nullptr) {
    ASSERT_TRUE(first.started());
    std::string ports = "[Ports]\nCOM8=" + first.devicePath() + "\n";
    if (second != nullptr) ports += "COM7=" + second->devicePath() + "\n";
    WriteSettingsFile(ports);
    CMainFrame& f = Start();
    f.m_nBaudRate = 9600;
    ConnectTo("COM8:");
  }
  void ConnectTo(const std::string& port) {
    if (frame->m_bConnected) {
      test::UserAtTheWindow user("");  // the notice of the closing
      frame->OnCommand(res::kCmdConnect);
    }
    frame->m_strPortName = port;
    frame->OnCommand(res::kCmdConnect);
    ASSERT_TRUE(frame->m_bConnected);
  }
  std::vector<std::string> Run(unsigned command, const std::string& path, std::set<std::string> no = {}) {
    test::UserAtTheWindow user(QString::fromStdString(path), std::move(no));
    frame->OnCommand(command);
    return user.shown;
  }
};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// A load that ends short of its end still lets the box go on: the G sentence at the box's
// own rate, its stream back on the screen, and the title as a whole load leaves it.
TEST_F(FlashLoadWindowTest, ALoadCutShortLetsTheBoxStreamAgain) {
  const struct {
    const char* what;
    std::vector<std::string> boxOptions;
    std::set<std::string> no;
    std::string last;  // the last box shown
  } cases[] = {
      {"Cancel at the last question", {}, {"about to load flash"}, "Status: about to load flash"},
      {"a loader that stops answering", {"--loader-silent-at", "2"}, {}, "Error: Error Writing to device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FlashBox box(c.boxOptions);
    StartWith(box);
    // Streaming: the box's status text is known.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !test::GridIsAllDashes(frame->m_nGrid); }, 5000));
    test::WriteTextFile(dir.File("image.txt"), test::TableImage(0x1000, 8, 6));
    const std::vector<std::string> shown = Run(res::kCmdFlash, dir.File("image.txt"), c.no);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.last);
    EXPECT_EQ(frame->m_bPortBusy, 0);
    EXPECT_FALSE(frame->m_strBoxStatus.empty());
    EXPECT_EQ(shell.window()->windowTitle().toStdString(), frame->m_strBoxStatus);

    // From the load's end: the box streams within a few blocks of its G sentence. 2 s holds
    // 280-byte blocks at 9600 baud several times over, with room for a loaded machine.
    std::fill_n(&frame->m_nGrid[0][0], CMainFrame::kGridRows * CMainFrame::kGridCells, 260);
    EXPECT_TRUE(ProcessEventsUntil([&] { return !test::GridIsAllDashes(frame->m_nGrid); }, 2000)) << "no stream on the screen";
    ASSERT_TRUE(box.process->Stop());
    // CONNECT's and the load's, each at the box's rate.
    EXPECT_EQ(Count(box.Events(), "command G at 9600 baud\n"), 2u) << box.Events();
    EXPECT_EQ(Count(box.Events(), "command G"), 2u) << box.Events();
    frame.reset();
  }
}

TEST_F(FlashLoadWindowTest, TableAndLoaderHexImagesLandByteForByte) {
  const struct {
    std::string image;
    std::size_t first, size;  // the bytes the image loads
    std::string loaded;
    test::Bytes written;  // what the file says, where the test knows it; else srec_cat's reading only
  } cases[] = {
      {test::TableImage(0x2000, 8, 64), 0x2000, 512, "Status: Loaded Flash: bytes =512", test::TableImageBytes(8, 64)},
      {test::LoaderHexImage("1011", 0x2010, 24), 0x2010, 384, "Status: Loaded Flash: bytes =384", {}},
  };
  test::FlashBox boxes[2];
  StartWith(boxes[0], &boxes[1]);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& c = cases[i];
    test::FlashBox& box = boxes[i];
    SCOPED_TRACE(c.image.substr(0, 20));
    ConnectTo(i == 0 ? "COM8:" : "COM7:");
    test::WriteTextFile(dir.File("image.txt"), c.image);
    const std::vector<std::string> shown = Run(res::kCmdFlash, dir.File("image.txt"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.loaded);
    EXPECT_EQ(frame->m_bPortBusy, 0);
    ASSERT_TRUE(box.process->Stop());

    // srec_cat reads the records the box was sent (a table's) or the image itself.
    const std::string records = c.image.rfind("[TABLE]", 0) == 0 ? box.Received() : c.image;
    const test::Bytes expected = test::ReadBySrecord(dir, records, c.first, c.size);
    ASSERT_EQ(expected.size(), c.size);
    if (!c.written.empty()) {
      EXPECT_EQ(expected, c.written);
    }
    const test::Bytes memory = test::MemoryOf(box);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), memory.begin() + static_cast<std::ptrdiff_t>(c.first)));
  }
}

TEST_F(FlashLoadWindowTest, ASaveDumpLoadsBackAsTheFlashItCameFrom) {
  const std::string dump = dir.File("dump.hex");
  test::FlashBox source({"--unpaced"});
  test::FlashBox target({"--unpaced"});
  StartWith(source, &target);
  const std::vector<std::string> saved = Run(res::kCmdSave, dump);
  ASSERT_FALSE(saved.empty());
  ASSERT_EQ(saved.back(), "Status: The dump matches the FLASH CRC (program memory of 64 KB)");

  ConnectTo("COM7:");
  const std::vector<std::string> shown = Run(res::kCmdFlash, dump);
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown[shown.size() - 3].rfind("Status: FLASH CRC: ", 0), 0u);
  EXPECT_EQ(shown[shown.size() - 2],
            "Status: The load is verified: the FLASH CRC matches the image (program memory of 64 KB)");
  EXPECT_EQ(shown.back(), "Status: Loaded Flash: bytes =65536");
  ASSERT_TRUE(target.process->Stop());

  // 4096 program writes of 16 bytes, one after the other, then the lock and the CRC.
  const test::Bytes& memory = source.memory;
  std::string writes;
  for (std::size_t address = 0; address < 0x10000; address += 16) {
    writes += std::string{'\x0A', static_cast<char>(address >> 8), static_cast<char>(address & 0xFF), '\x00', '\x10'};
    writes.append(memory.begin() + static_cast<std::ptrdiff_t>(address),
                  memory.begin() + static_cast<std::ptrdiff_t>(address + 16));
  }
  const std::string received = target.Received();
  EXPECT_NE(received.find(writes + std::string("\x08\x0F\xF8\x01\x00\x0E\x04\x00", 8)), std::string::npos);
  EXPECT_TRUE(test::MemoryOf(target) == memory);
  EXPECT_TRUE(test::ReadBySrecord(dir, test::ReadWholeFile(dump), 0, 0x10000) == memory) << "the file is the flash";
}

// A file that would leave the box erased or half written is refused before the first
// question, with its reason in the window's box: nothing reaches the box.
TEST_F(FlashLoadWindowTest, ABadFileIsRefusedBeforeTheFirstQuestion) {
  test::FlashBox box;
  StartWith(box);
  for (const test::BadImage& bad : test::BadImages()) {
    const std::string name = bad.name;
    if (name != "a dump cut at a line" && name != "a record with a wrong checksum" && name != "a FIFO") continue;
    SCOPED_TRACE(name);
    const std::string made = test::MakeBadImage(dir, bad);
    ASSERT_FALSE(made.empty());
    // The dialog gives a name without an extension its default one.
    const std::string path = made + ".txt";
    std::filesystem::rename(made, path);
    EXPECT_EQ(Run(res::kCmdFlash, path), std::vector<std::string>{"Error: " + bad.error});
    std::filesystem::remove(path);
    EXPECT_EQ(frame->m_bPortBusy, 0);
  }
  ASSERT_TRUE(box.process->Stop());
  EXPECT_EQ(box.Received(), "$PQRVC,G") << "CONNECT's G sentence alone";
  EXPECT_TRUE(test::MemoryOf(box) == box.memory);
}

// Signals during a load wait for it, however many come: the box is left fully programmed,
// never with a record cut in half, and the window ends once the load has.
TEST_F(FlashLoadWindowTest, RepeatedSignalsDuringALoadLetItFinishThenEndTheWindow) {
  test::Bytes image(0x2000);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 13 + 7);
  test::WriteTextFile(dir.File("image.hex"), test::WholeDump(image));
  test::FlashBox box;
  StartWith(box);
  platform::TerminationSignals onSignal([this] { shell.Close(); });

  std::atomic<std::size_t> receivedAtSecond{0};
  std::thread signaller([&] {
    // Well into the records: debug entry and the erase take fewer than 200 bytes, and the
    // 512 program writes of 21 bytes about 2 s at 57600 baud.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (box.Received().size() < 2000 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(getpid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(getpid(), SIGTERM);
    receivedAtSecond = box.Received().size();
  });
  test::UserAtTheWindow user(QString::fromStdString(dir.File("image.hex")));
  // As the window sends a command: the load runs inside the shell's dispatch.
  shell.PostToUiThread([this] { frame->OnCommand(res::kCmdFlash); });
  const bool ended = ProcessEventsUntil([this] { return frame == nullptr; }, 30000);
  signaller.join();
  ASSERT_TRUE(ended);
  ASSERT_TRUE(box.process->Stop());
  EXPECT_GT(box.Received().size(), receivedAtSecond.load()) << "the load went on after the second signal";
  test::Bytes expected(0x10000, 0xFF);
  std::copy(image.begin(), image.end(), expected.begin());
  EXPECT_TRUE(test::MemoryOf(box) == expected) << "the whole image, programmed";
  EXPECT_NE(box.Received().find(std::string("\x08\x0F\xF8\x01\x00\x0E\x04\x00", 8)), std::string::npos)
      << "the lock, the CRC and the leaving after the last write";
}

}  // namespace
