/*
 * Checks how the frame turns the page file's text into the decoder keys in m_strPageKey. The tests
 * put a file, a folder of that name or nothing in place before Start(), because the keys are
 * loaded during start-up, and then compare the keys and the messages the shell recorded. In the
 * expected results line n fills page n, slot 0 holds "#00::" and an entry character X becomes
 * "#0X::". The defaults apply only where no file exists; an empty or unreadable file leaves the
 * pages empty.
 */
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "decode/page_keys.h"
#include "support/frame_fixture.h"
#include "support/grid_text.h"
#include "support/nmea.h"
#include "support/refused_syscalls.h"

namespace {

using namespace std::string_literals;
using decode::DefaultPageKeys;

constexpr char kPageFile[] = "Kelvane_Page_File.txt";

class PageFileTest : public test::FrameTest {
 protected:
  // The temporary stream closes at the end of the statement, so the text is in the file before
  // Start() reads it. Binary mode keeps the CR, LF and zero bytes of the cases as written.
  void WritePageFile(const std::string& content) { std::ofstream(dir.File(kPageFile), std::ios::binary) << content; }
  // The slots of a page joined by "|", without the empty slots at its end.
  std::string Page(int page) const {
    std::string out;
    for (const std::string& slot : frame->m_strPageKey[page]) out += slot + "|";
    while (!out.empty() && out.back() == '|') out.pop_back();
    return out;
  }
  std::array<std::string, 5> Pages() const { return {Page(0), Page(1), Page(2), Page(3), Page(4)}; }
};

TEST_F(PageFileTest, LinesSetPages) {
  // 52 characters of bracketed name and 7 of entries fill one read of 59 exactly, so whatever
  // follows, even a lone newline, falls into the next read and counts for the next page.
  const std::string line59 = "[" + std::string(50, 'N') + "]1,2,3,4";  // 59 characters
  const std::string line58 = "[" + std::string(49, 'N') + "]1,2,3,4";
  // The results fit a walk in steps of two from just after "]", or from the line's start without
  // one: take a character, skip the next, and go on while a comma is still ahead. "[A,B," thus
  // yields "[", "," and ",", while "1,2,3" stops before 3 and "1234" yields nothing. Pages left
  // out of a row must be wholly empty. The zero byte needs the s suffix to survive into the
  // string, and the split literal keeps the 2 after it from joining the octal escape.
  const struct {
    const char* name;
    std::string content;
    std::array<std::string, 5> pages;
  } cases[] = {
      {"empty file", "", {}},
      {"two lines", "0,1,2,\n3,4,\n", {"#00::|#00::|#01::|#02::", "#00::|#03::|#04::"}},
      {"last line without newline", "0,\n5,", {"#00::|#00::", "#00::|#05::"}},
      {"page name", "[Engine room]A,B,\n", {"#00::|#0A::|#0B::"}},
      // Once out of step, entries and commas swap roles.
      {"unclosed name", "[A,B,\n", {"#00::|#0[::|#0,::|#0,::"}},
      {"bracket before the name", "x]1,[y,\n", {"#00::|#01::|#0[::|#0,::"}},
      {"no comma", "[Empty]\n1234\n", {"#00::", "#00::"}},
      {"last entry without comma", "1,2,3\n", {"#00::|#01::|#02::"}},
      {"comma entry", "1,,,2,\n", {"#00::|#01::|#0,::|#02::"}},
      {"empty lines", "\n\n1,\n", {"#00::", "#00::", "#00::|#01::"}},
      {"carriage returns", "1,2,\r\n3,\r\n", {"#00::|#01::|#02::", "#00::|#03::"}},
      {"zero byte",
       "1,\0"s
       "2,\n3,\n",
       {"#00::|#01::", "#00::|#03::"}},
      // The rest of a line of more than 59 characters is read as the next line.
      {"long line", line59 + ",5,6,\n7,\n", {"#00::|#01::|#02::|#03::", "#00::|#0,::|#0,::|#0,::", "#00::|#07::"}},
      {"59 characters and newline", line59 + "\n7,\n", {"#00::|#01::|#02::|#03::", "#00::", "#00::|#07::"}},
      // CR LF is one line end, also where a read ends between its two characters.
      {"58 characters and CR LF", line58 + "\r\n7,\r\n", {"#00::|#01::|#02::|#03::", "#00::|#07::"}},
      {"59 characters and CR LF", line59 + "\r\n7,\r\n", {"#00::|#01::|#02::|#03::", "#00::", "#00::|#07::"}},
      {"58 characters and CR", line58 + "\r7,\n", {"#00::|#01::|#02::|#03::", "#00::|#07::"}},
      {"more than eight entries", "1,2,3,4,5,6,7,8,9,A,\n", {"#00::|#01::|#02::|#03::|#04::|#05::|#06::|#07::|#08::"}},
      {"more than five lines",
       "1,\n2,\n3,\n4,\n5,\n6,\n7,\n",
       {"#00::|#01::", "#00::|#02::", "#00::|#03::", "#00::|#04::", "#00::|#05::"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WritePageFile(c.content);
    // Each case gets its own start and close, so keys from one case cannot fill pages in the next.
    Start();
    EXPECT_EQ(Pages(), c.pages);
    EXPECT_TRUE(shell.messages.empty());
    Close();
  }
}

TEST_F(PageFileTest, WithoutAFileTheDefaultsApply) {
  Start();
  EXPECT_EQ(frame->m_strPageKey, DefaultPageKeys());
  // A missing file is reported by the return value alone: the defaults already loaded stay and no
  // message appears.
  EXPECT_FALSE(frame->LoadPageFile());
  EXPECT_EQ(frame->m_strPageKey, DefaultPageKeys());
  EXPECT_TRUE(shell.messages.empty());
}

TEST_F(PageFileTest, ExtraLinesAndEntriesChangeNothingElse) {
  std::string content;
  // Each line is 32 characters, within one read, so the surplus is real: 12 lines for 5 pages and
  // 16 entries for the 8 slots after slot 0.
  for (int line = 0; line < 12; ++line) content += "0,1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,\n";
  WritePageFile(content);
  Start();
  EXPECT_TRUE(frame->LoadPageFile());
  for (int page = 0; page < CMainFrame::kPages; ++page) {
    EXPECT_EQ(Page(page), "#00::|#00::|#01::|#02::|#03::|#04::|#05::|#06::|#07::");
  }
  // The grid, the captured values and the page number must keep their start-up state, which would
  // show a write past the end of the keys.
  for (int row = 0; row < CMainFrame::kGridRows; ++row) EXPECT_EQ(test::RowText(frame->m_nGrid, row), "-----------");
  for (const std::string& entry : frame->m_strCaptureValue) EXPECT_TRUE(entry.empty());
  EXPECT_EQ(frame->m_nPage, 0);
}

TEST_F(PageFileTest, ReadErrorIsReportedAndNoDefaultsLoaded) {
  // A folder of that name opens but cannot be read.
  std::filesystem::create_directory(dir.path() / kPageFile);
  Start();
  const std::vector<test::MessageRecord> expected = {
      {"Error Reading from file", "Error", platform::MessageButtons::Ok}};
  EXPECT_EQ(shell.messages, expected);
  // Empty pages, not the defaults: a file that exists but fails to read is not treated as a
  // missing one.
  EXPECT_EQ(Pages(), (std::array<std::string, 5>{}));
}

TEST_F(PageFileTest, AFileThatCannotBeClosedAfterAReadErrorIsReportedToo) {
  std::filesystem::create_directory(dir.path() / kPageFile);
  // The folder causes the read error and the refused close adds the second message, in that order.
  // Without filter support the close would succeed, so the test is skipped.
  if (!test::RunRefusingSyscalls({SYS_close}, EIO, [this] { Start(); })) GTEST_SKIP() << "no seccomp filters here";
  const std::vector<test::MessageRecord> expected = {{"Error Reading from file", "Error", platform::MessageButtons::Ok},
                                                     {"Could not Close File", "Error", platform::MessageButtons::Ok}};
  EXPECT_EQ(shell.messages, expected);
  EXPECT_EQ(Pages(), (std::array<std::string, 5>{}));
}

TEST_F(PageFileTest, PageFileKeysDecodeNothing) {
  WritePageFile("0,1,2,3,\n0,1,\n");
  Start();
  const std::string block = test::NmeaSentence("IIXDR,C,19.5,C,AIRTMP1") +
                            test::NmeaSentence("IIXDR,C,19.5,C,AIRTMP2") +
                            test::NmeaSentence("SDDBT,12.3,f,3.7,M,2.0,F");
  for (int page = 0; page < CMainFrame::kPages; ++page) {
    frame->m_nPage = page;
    // The stale text proves that DecodeBlock clears the captured value even when no key matches.
    // Pages 2 to 4 get no line from this file, so the loop covers empty slots as well.
    frame->m_strCaptureValue[0] = "old";
    frame->DecodeBlock(block);
    EXPECT_EQ(frame->m_strCaptureValue[0], "") << "page " << page;
  }
  for (int row = 0; row < CMainFrame::kGridRows; ++row) EXPECT_EQ(test::RowText(frame->m_nGrid, row), "-----------");
}

}  // namespace
