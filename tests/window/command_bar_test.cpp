/*
 * Checks the frame's menu and toolbar as the scripted shell receives them, and the check marks
 * that follow from menu commands. One group of tests starts the frame and compares the whole menu
 * tree, the toolbar buttons and their images with literal command numbers. A parameterized group
 * sends a list of commands to a freshly started frame and compares the full set of marked
 * commands. The last test starts with the command bar refused and shows that settings commands
 * still change the frame's fields.
 */
#include <gtest/gtest.h>

#include "resources.h"
#include "support/frame_fixture.h"

namespace {

using Checked = std::set<unsigned>;
using res::MenuItem;

MenuItem Item(const char* text, unsigned command) {
  return {text, command, {}};
}
// Command 0 is compared like any other number, so a popup in the real menu must carry 0 as well.
MenuItem Popup(const char* text, std::vector<MenuItem> children) {
  return {text, 0, std::move(children)};
}

// Walks both trees in step, so order counts as well as content. The path grows with each level, so
// a mismatch is reported as, say, "/Settings/COM/COM 1".
void ExpectSameMenu(const std::vector<MenuItem>& actual, const std::vector<MenuItem>& expected,
                    const std::string& path = "") {
  // Must stop here on a mismatch, because the loop indexes both lists up to the expected size. The
  // assertion leaves only this call: the caller goes on with the next sibling.
  ASSERT_EQ(actual.size(), expected.size()) << path;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string where = path + "/" + expected[i].text;
    EXPECT_EQ(actual[i].text, expected[i].text) << where;
    EXPECT_EQ(actual[i].command, expected[i].command) << where;
    ExpectSameMenu(actual[i].children, expected[i].children, where);
  }
}

class CommandBarTest : public test::FrameTest {};

TEST_F(CommandBarTest, MenuBarCarriesEveryItemOfMenu200) {
  Start();
  // The capture numbers do not rise with the intervals (5 SEC is 158, 10 SEC is 157, 2 MIN is
  // 159), so each label has to be checked against its own number.
  const std::vector<MenuItem> expected = {
      Popup("&File", {Item("CONNECT", 143), Item("SAVE ...", 144), Item("FLASH ...", 145), Item("E&xit", 101)}),
      Popup("Settings",
            {Popup("COM", {Item("COM 1", 146), Item("COM 2", 147), Item("COM 3", 148), Item("COM 4", 149),
                           Item("COM 5", 150), Item("COM 6", 151), Item("COM 7", 152), Item("COM 8", 153)}),
             Popup("Baud", {Item("2400", 182), Item("4800", 183), Item("9600", 184), Item("19200", 185)}),
             Popup("Capture", {Item("1 SEC", 154), Item("2 SEC", 155), Item("5 SEC", 158), Item("10 SEC", 157),
                               Item("30 SEC", 165), Item("60 SEC", 160), Item("2 MIN", 159), Item("5 MIN", 161),
                               Item("10 MIN", 162), Item("30 MIN", 163)}),
             Popup("&Page", {Item("IIXDR0_8", 119), Item("IIXDR9_15", 118), Item("MTW_DBT", 166), Item("VLW_VHW", 181),
                             Item("GPGLL", 187)}),
             Popup("Display", {Item("Day", 179), Item("Night", 180)}), Item("Port device...", 188)}),
      Popup("&Help", {Item("&About Vantrelo...", 57664)}),
  };
  ExpectSameMenu(shell.menuBar, expected);
}

TEST_F(CommandBarTest, ToolbarCarriesItsThreeButtonsWithTheImagesOfBitmap200) {
  Start();
  // Asserted rather than expected, since the lines below index three buttons.
  ASSERT_EQ(shell.toolbarButtons.size(), 3u);
  EXPECT_EQ(shell.toolbarButtons[0].command, 120u);
  EXPECT_EQ(shell.toolbarButtons[1].command, 176u);
  EXPECT_EQ(shell.toolbarButtons[2].command, 164u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(shell.toolbarButtons[i].image, i);
  EXPECT_TRUE(test::IsResourceBitmap(shell.toolbarImages, res::kBmpToolbar));
  ASSERT_NE(shell.toolbarImages, nullptr);
  // Three buttons use images 0 to 2, which gives each 16 of the 48 pixels in width.
  EXPECT_EQ(shell.toolbarImages->width(), 48);
  EXPECT_EQ(shell.toolbarImages->height(), 16);
  // The help texts are looked up under the same numbers as the button commands.
  EXPECT_EQ(res::StringText(120), "Moves to the next display page on the Vantrelo box");
  EXPECT_EQ(res::StringText(176), "Sets the current display");
  EXPECT_EQ(res::StringText(164), "Start Recording Now");
}

// One case: the commands in the order they are sent, and the complete set of marks expected
// afterwards.
struct MarksAfter {
  std::vector<unsigned> commands;
  Checked checks;
};

// GoogleTest calls this to print the parameter; commands 146 and 153 give "after 146 153", and an
// empty list gives just "after".
void PrintTo(const MarksAfter& m, std::ostream* os) {
  *os << "after";
  for (unsigned command : m.commands) *os << " " << command;
}

class MarksTest : public test::FrameTest, public ::testing::WithParamInterface<MarksAfter> {};

// From the first start: IIXDR0_8, COM 8, 9600, 1 SEC and Day.
TEST_P(MarksTest, CheckMarksShowTheRecordAfterTheCommands) {
  Start();
  // Every command must be reported as handled, or the case ends before the marks are compared.
  for (unsigned command : GetParam().commands) ASSERT_TRUE(frame->OnCommand(command)) << command;
  // Whole sets are compared, so a mark left on the previous choice fails the case just as a
  // missing new one does.
  EXPECT_EQ(shell.CheckedCommands(), GetParam().checks);
  // The bar is rebuilt, not added to.
  EXPECT_EQ(shell.toolbarButtons.size(), 3u);
  EXPECT_TRUE(shell.messages.empty());
}

// Choosing a default again proves little from a fresh start, so those cases move away first, as in
// 146 then 153. Pages differ from the other groups: sending 119 while it is marked clears it and
// leaves no page marked, and sending it twice brings the mark back.
INSTANTIATE_TEST_SUITE_P(
    Commands, MarksTest,
    ::testing::Values(MarksAfter{{}, {119, 153, 184, 154, 179}},
                      // COM
                      MarksAfter{{146}, {119, 146, 184, 154, 179}}, MarksAfter{{147}, {119, 147, 184, 154, 179}},
                      MarksAfter{{148}, {119, 148, 184, 154, 179}}, MarksAfter{{149}, {119, 149, 184, 154, 179}},
                      MarksAfter{{150}, {119, 150, 184, 154, 179}}, MarksAfter{{151}, {119, 151, 184, 154, 179}},
                      MarksAfter{{152}, {119, 152, 184, 154, 179}}, MarksAfter{{146, 153}, {119, 153, 184, 154, 179}},
                      // Baud
                      MarksAfter{{182}, {119, 153, 182, 154, 179}}, MarksAfter{{183}, {119, 153, 183, 154, 179}},
                      MarksAfter{{185, 184}, {119, 153, 184, 154, 179}}, MarksAfter{{185}, {119, 153, 185, 154, 179}},
                      // Capture
                      MarksAfter{{155}, {119, 153, 184, 155, 179}}, MarksAfter{{158}, {119, 153, 184, 158, 179}},
                      MarksAfter{{157}, {119, 153, 184, 157, 179}}, MarksAfter{{165}, {119, 153, 184, 165, 179}},
                      MarksAfter{{160}, {119, 153, 184, 160, 179}}, MarksAfter{{159}, {119, 153, 184, 159, 179}},
                      MarksAfter{{161}, {119, 153, 184, 161, 179}}, MarksAfter{{162}, {119, 153, 184, 162, 179}},
                      MarksAfter{{163, 154}, {119, 153, 184, 154, 179}}, MarksAfter{{163}, {119, 153, 184, 163, 179}},
                      // Page
                      MarksAfter{{118}, {118, 153, 184, 154, 179}}, MarksAfter{{166}, {166, 153, 184, 154, 179}},
                      MarksAfter{{181}, {181, 153, 184, 154, 179}}, MarksAfter{{187}, {187, 153, 184, 154, 179}},
                      MarksAfter{{119}, {153, 184, 154, 179}}, MarksAfter{{119, 119}, {119, 153, 184, 154, 179}},
                      // Display
                      MarksAfter{{180}, {119, 153, 184, 154, 180}}, MarksAfter{{180, 179}, {119, 153, 184, 154, 179}},
                      // Several kinds together
                      MarksAfter{{148, 183, 161, 187, 180}, {187, 148, 183, 161, 180}}));

TEST_F(CommandBarTest, RefusedCommandBarLeavesNoMenuAndNoButtonsSilently) {
  // Has to be set before Start, which is when the frame first asks for its bar.
  shell.refuseCommandBar = true;
  CMainFrame& f = Start();
  EXPECT_FALSE(f.m_wndCommandBar);
  EXPECT_TRUE(shell.menuBar.empty());
  EXPECT_TRUE(shell.toolbarButtons.empty());
  EXPECT_TRUE(shell.CheckedCommands().empty());
  EXPECT_TRUE(shell.messages.empty());
  // The commands still work on the record.
  shell.SendCommand(res::kCmdBaud2400);
  shell.SendCommand(res::kCmdDisplayNight);
  // The rate is stored as the number itself, while the display type is a code, with 1 for Night.
  EXPECT_EQ(f.m_nBaudRate, 2400);
  EXPECT_EQ(f.m_nDisplayType, 1);
  // The refusal is still in force, so the two commands must not have brought a menu into being.
  EXPECT_TRUE(shell.menuBar.empty());
}

}  // namespace
