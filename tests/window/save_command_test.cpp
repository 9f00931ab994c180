/*
 * Drives the SAVE command with scripted answers to its file dialog and checks the messages, the
 * repaints, the stored paths and the files left in the test's folder. The chosen name leads to one
 * of two members: a text name becomes the capture path that recording later writes to, while a hex
 * name becomes the flash path and starts a dump at once. The dumps here run without a connection
 * or a usable folder, so they end early. A test starts the window first, then clears the messages
 * if it compares them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/frame_fixture.h"

namespace {

using platform::MessageButtons;
using test::MessageRecord;

class SaveCommandTest : public test::FrameTest {
 protected:
  // Runs "SAVE ..." with the dialog answered by `path` (Cancel when `accepted` is false).
  void Save(const std::string& path, bool accepted = true) {
    // The answer has to be queued before the command is sent, because the command asks for the
    // file while it runs.
    if (accepted) shell.AnswerFileDialog({true, path});
    shell.SendCommand(res::kCmdSave);
  }
};

TEST_F(SaveCommandTest, AsksForTheFileWithTheSaveDialog) {
  Start();
  Save("log.txt");
  ASSERT_EQ(shell.fileDialogs.size(), 1u);
  const platform::FileDialogRequest& request = shell.fileDialogs[0];
  EXPECT_TRUE(request.save);
  EXPECT_EQ(request.defaultExtension, "txt");
  EXPECT_EQ(request.initialName, "Kelvane_LOG");
  // Labels and patterns alternate, separated by a bar, and the double bar ends the list.
  EXPECT_EQ(request.filter, "Text Files (*.txt)|*.txt|HEX Files (*.hex)|*.hex||");
  EXPECT_TRUE(request.overwritePrompt);
}

// Two separate rules are checked. The status message shows the last four characters of the name,
// or all of a shorter one such as "abc", and on Cancel the end of the suggested name, "_LOG". The
// choice of path instead looks for ".txt" anywhere, with case counting, so "notes.txt.hex" is
// announced as ".hex" but stored as the capture path.
TEST_F(SaveCommandTest, TheNameDecidesWhatItIsFor) {
  const MessageRecord wrongType{"File type must be *.txt or *.hex", "Error", MessageButtons::Ok};
  struct Case {
    const char* name;
    std::string path;
    bool accepted;
    std::string capturePath;
    std::string flashSavePath;
    std::vector<MessageRecord> messages;  // after "File type: ..."
    std::string shownType;
  };
  const std::string txt = dir.File("Log 1.txt");
  const std::string both = dir.File("notes.txt.hex");
  // The escape \xB6 ends at the r only because r is no hex digit. A name going on with 0-9 or a-f
  // would need the literal split there.
  const std::string utf8 = dir.File("T\xC3\xB6rn.txt");
  const std::vector<Case> cases = {
      {"cancel", "", false, "", "", {wrongType}, "_LOG"},
      {"a text file", txt, true, txt, "", {}, ".txt"},
      {"a name with a UTF-8 letter", utf8, true, utf8, "", {}, ".txt"},
      {".txt found first", both, true, both, "", {}, ".hex"},
      {".txt inside the name", dir.File("a.txt.csv"), true, dir.File("a.txt.csv"), "", {}, ".csv"},
      {"upper case does not count", dir.File("LOG.TXT"), true, "", "", {wrongType}, ".TXT"},
      {"neither", dir.File("data.csv"), true, "", "", {wrongType}, ".csv"},
      {"a short name", "abc", true, "", "", {wrongType}, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each case keeps a path stored by one case from showing up in the next.
    CMainFrame& f = Start();
    shell.messages.clear();
    const int repaints = shell.repaints;
    Save(c.path, c.accepted);
    std::vector<MessageRecord> expected{{"File type: " + c.shownType, "Status", MessageButtons::Ok}};
    expected.insert(expected.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(shell.messages, expected);
    EXPECT_EQ(f.m_strCapturePath, c.capturePath);
    EXPECT_EQ(f.m_strFlashSavePath, c.flashSavePath);
    // Cancelled and refused names cost one repaint too, just like accepted ones.
    EXPECT_EQ(shell.repaints, repaints + 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "SAVE itself creates no file";
    Close();
  }
}

// The third name has the wrong type and the fourth dialog is cancelled. Neither may clear or
// replace a path, and a text choice and a hex choice must not touch each other's member.
TEST_F(SaveCommandTest, EachPathKeepsItsLastChoice) {
  CMainFrame& f = Start();
  Save(dir.File("a.txt"));
  Save(dir.File("b.hex"));
  Save(dir.File("c.csv"));
  Save("", false);
  EXPECT_EQ(f.m_strCapturePath, dir.File("a.txt"));
  EXPECT_EQ(f.m_strFlashSavePath, dir.File("b.hex"));
}

// Without a connection the dump stops at the link's first setting, and says why: a file
// already under that name is left as it was, and nothing else is left beside it.
TEST_F(SaveCommandTest, ADumpWithoutAPortLeavesTheFileAsItWas) {
  CMainFrame& f = Start();
  const std::string hex = dir.File("image.hex");
  // The unnamed stream is destroyed at the end of this statement, so the file is written and
  // closed before SAVE runs. Binary mode keeps the \r\n pairs as they are on each platform.
  std::ofstream(hex, std::ios::binary) << "[QRVFLASH]\r\n:00000001FF\r\n";
  shell.messages.clear();
  Save(hex);
  std::ifstream in(hex, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[QRVFLASH]\r\n:00000001FF\r\n");
  // Counts the folder's entries by building a vector from the iterator to its end; a leftover
  // temporary file would make it 2.
  EXPECT_EQ(std::vector<std::filesystem::directory_entry>(std::filesystem::directory_iterator(dir.path()), {}).size(),
            1u);
  EXPECT_EQ(shell.messages,
            (std::vector<MessageRecord>{{"File type: .hex", "Status", MessageButtons::Ok},
                                        {"Unable to set the time-out parameters\nNot connected: CONNECT to the box "
                                         "before SAVE",
                                         "Error", MessageButtons::Ok}}));
  // The path is kept although the dump failed.
  EXPECT_EQ(f.m_strFlashSavePath, hex);
  EXPECT_TRUE(f.m_strCapturePath.empty());
}

TEST_F(SaveCommandTest, ADumpFileThatCannotBeMadeEndsTheCommandAtOnce) {
  Start();
  shell.messages.clear();
  const int repaints = shell.repaints;
  Save(dir.File("no such folder/dump.hex"));
  EXPECT_EQ(shell.messages,
            (std::vector<MessageRecord>{
                {"File type: .hex", "Status", MessageButtons::Ok},
                {"Could not Open Flash File\n" + dir.File("no such folder/dump.hex") + ": no such file or directory",
                 "Error", MessageButtons::Ok}}));
  // Unlike the cases in the name table, this failure returns before the repaint that otherwise
  // ends SAVE.
  EXPECT_EQ(shell.repaints, repaints);
}

// The path chosen with SAVE is the one recording writes to, byte for byte.
TEST_F(SaveCommandTest, RecordingWritesToTheChosenPath) {
  CMainFrame& f = Start();
  const std::string utf8 = dir.File("T\xC3\xB6rn log.txt");
  Save(utf8);
  // Recording is tested without a port, so the flag is set by hand.
  f.m_bConnected = true;
  shell.SendCommand(res::kCmdRecord);
  ASSERT_TRUE(f.m_bRecording);
  f.CaptureTrigger();
  // The same command that started recording is sent again after the trigger, before the folder and
  // the file size are looked at.
  shell.SendCommand(res::kCmdRecord);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().string());
  // Comparing the full list of paths catches both a second file and a name whose UTF-8 bytes were
  // changed on the way.
  EXPECT_EQ(names, std::vector<std::string>{utf8});
  EXPECT_EQ(std::filesystem::file_size(utf8), 26u);
}

}  // namespace
