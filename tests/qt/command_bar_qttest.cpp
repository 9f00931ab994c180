/*
 * Checks the menu bar and toolbar that the shell builds from the resource tables, using real Qt
 * actions. The shell tests build the bar themselves, trigger a QAction and read the command
 * numbers that reach the fixture's `commands`. Menu and toolbar commands arrive through the event
 * loop, so those tests run ProcessEventsUntil before they look at the result. The frame tests
 * start a whole CMainFrame instead and check what its commands do to marks, buttons and window.
 * Both groups compare the live menu with res::MainMenu() through ExpectMenu.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <set>

#include "qt_frame.h"

namespace {

using test::ProcessEventsUntil;

// The window is not made in SetUp: tests of the bar call Build, while the shortcut test needs a
// window without any bar.
class CommandBarTest : public test::QtShellTest {
 protected:
  void Build() {
    // A failed ASSERT leaves only Build, not the test that called it.
    CreateMainWindow();
    ASSERT_TRUE(shell.CreateCommandBar());
    shell.InsertMenuBar(res::MainMenu());
    // This source ends with Build, while the tests read the button icons later, so the shell must
    // not rely on it after the call.
    platform::ResourceBitmapSource resources;
    shell.AddToolbarButtons(res::MainToolbar(), resources.LoadResource(res::kBmpToolbar));
  }
};

// The menu as the user sees it matches menu 200 item by item, text and command.
void ExpectMenu(const QList<QAction*>& actions, const std::vector<res::MenuItem>& items, const std::string& path) {
  // Equal sizes are required before the loop, because it indexes both lists with the same i.
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size())) << path;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const QAction* action = actions[static_cast<qsizetype>(i)];
    const res::MenuItem& item = items[i];
    const std::string where = path + "/" + item.text;
    EXPECT_EQ(action->text().toStdString(), item.text) << where;
    // An item without children is a leaf and carries its command in data(); for a submenu only the
    // text and the children are compared.
    if (item.children.empty()) {
      EXPECT_EQ(action->menu(), nullptr) << where;
      EXPECT_EQ(action->data().toUInt(), item.command) << where;
    } else {
      ASSERT_NE(action->menu(), nullptr) << where;
      // The path grows with each level, so a failure below the first menu is reported as "/&File/"
      // and the item's text.
      ExpectMenu(action->menu()->actions(), item.children, where);
    }
  }
}

TEST_F(CommandBarTest, TheMenusAreMenu200WithEveryTextAndCommand) {
  Build();
  ExpectMenu(shell.window()->menuBar()->actions(), res::MainMenu(), "");
  // The mnemonics stay Qt's "&".
  EXPECT_EQ(shell.window()->menuBar()->actions().front()->text(), "&File");
}

TEST_F(CommandBarTest, AChosenItemSendsItsCommandOnceTheMenuHasClosed) {
  Build();
  for (unsigned command : {143u, 153u, 185u, 163u, 187u, 180u, 57664u, 101u}) {
    commands.clear();
    QAction* action = shell.MenuAction(command);
    ASSERT_NE(action, nullptr) << command;
    action->trigger();
    EXPECT_TRUE(commands.empty());  // not from inside the menu
    ASSERT_TRUE(ProcessEventsUntil([&] { return !commands.empty(); }));
    // Comparing the whole vector also catches a command that was sent twice.
    EXPECT_EQ(commands, std::vector<unsigned>{command});
  }
}

TEST_F(CommandBarTest, CheckMarksAreTheProgramsToSet) {
  Build();
  shell.CheckMenuItem(153, true);
  // Taking a mark from an item that never had one must leave it uncheckable, as checked below.
  shell.CheckMenuItem(184, false);
  QAction* com8 = shell.MenuAction(153);
  QAction* baud9600 = shell.MenuAction(184);
  EXPECT_TRUE(com8->isCheckable());
  EXPECT_TRUE(com8->isChecked());
  EXPECT_FALSE(baud9600->isChecked());
  EXPECT_FALSE(baud9600->isCheckable());  // an unmarked item shows no box
  shell.CheckMenuItem(153, false);
  EXPECT_FALSE(com8->isChecked());
  shell.CheckMenuItem(153, true);

  // A click does not move a mark by itself; the command decides.
  com8->trigger();
  baud9600->trigger();
  // trigger() normally flips a checkable QAction, so com8 must still be checked here, before any
  // event has run.
  EXPECT_TRUE(com8->isChecked());
  EXPECT_FALSE(baud9600->isChecked());
  ASSERT_TRUE(ProcessEventsUntil([&] { return commands.size() == 2; }));
  EXPECT_EQ(commands, (std::vector<unsigned>{153, 184}));
}

TEST_F(CommandBarTest, ARebuildFromInsideACommandReplacesTheMenus) {
  Build();
  // The command handler clears and refills the bar, as every settings command does.
  onCommand = [this](unsigned command) {
    // The order matters: the old items go first, and the mark is set last because the refilled
    // menu starts without marks.
    shell.ClearCommandBar();
    shell.InsertMenuBar(res::MainMenu());
    shell.CheckMenuItem(command, true);
  };
  for (unsigned command : {148u, 149u, 148u}) {
    // The action is looked up again in each round, since the rebuild replaces the items and an
    // earlier pointer would be stale.
    shell.MenuAction(command)->trigger();
    // n is taken after trigger() but before events run, so it does not yet count the command just
    // sent.
    ASSERT_TRUE(ProcessEventsUntil([&, n = commands.size()] { return commands.size() == n + 1; }));
  }
  // Build and three rebuilds insert three menus each; without the clearing there would be 12 here.
  EXPECT_EQ(shell.window()->menuBar()->actions().size(), 3);
  EXPECT_TRUE(shell.MenuAction(148)->isChecked());
  EXPECT_FALSE(shell.MenuAction(149)->isCheckable());
}

TEST_F(CommandBarTest, ToolBarButtonsCarryTheirImagesTipsAndCommands) {
  Build();
  const QList<QAction*> buttons = shell.toolBar()->actions();
  ASSERT_EQ(buttons.size(), 3);
  const struct {
    unsigned command;
    const char* tip;
  } expected[] = {{120, "Moves to the next display page on the Vantrelo box"},
                  {176, "Sets the current display"},
                  {164, "Start Recording Now"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buttons[i]->toolTip().toStdString(), expected[i].tip);
    EXPECT_EQ(buttons[i]->data().toUInt(), expected[i].command);
    const QImage image = buttons[i]->icon().pixmap(16, 16).toImage();
    // The size must be exact, because the pixel loops below run over 16 by 16 without further
    // checks.
    ASSERT_EQ(image.size(), QSize(16, 16));
    // The light grey ground is see-through; the image itself is not.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    int opaque = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) opaque += qAlpha(image.pixel(x, y)) == 255;
    }
    // More than 20 of the 256 pixels must be fully opaque, so an image that is all background
    // fails.
    EXPECT_GT(opaque, 20);
    commands.clear();
    buttons[i]->trigger();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !commands.empty(); }));
    EXPECT_EQ(commands.front(), expected[i].command);
  }
  // The button images differ: the green triangle, the green disc, the blue arrow.
  const QImage triangle = buttons[0]->icon().pixmap(16, 16).toImage();
  const QImage arrow = buttons[2]->icon().pixmap(16, 16).toImage();
  EXPECT_GT(qGreen(triangle.pixel(8, 8)), qBlue(triangle.pixel(8, 8)));
  EXPECT_NE(triangle, buttons[1]->icon().pixmap(16, 16).toImage());
  int bluish = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) bluish += qAlpha(arrow.pixel(x, y)) == 255 && qBlue(arrow.pixel(x, y)) > 150;
  }
  EXPECT_GT(bluish, 10);
}

TEST_F(CommandBarTest, ClearingLeavesAnEmptyBar) {
  Build();
  shell.ClearCommandBar();
  EXPECT_TRUE(shell.window()->menuBar()->actions().isEmpty());
  EXPECT_TRUE(shell.toolBar()->actions().isEmpty());
  // The lookup must forget cleared items and give null, not a pointer to a removed action.
  EXPECT_EQ(shell.MenuAction(143), nullptr);
  shell.CheckMenuItem(143, true);  // no item, no effect
}

TEST_F(CommandBarTest, TheUsualKeysReachTheEditCommandsAndHelp) {
  CreateMainWindow();
  const auto trigger = [this](QKeySequence::StandardKey key) {
    // The shortcuts belong to actions added to the window itself, so they are found without a menu
    // bar.
    for (QAction* action : shell.window()->actions()) {
      if (action->shortcuts().contains(QKeySequence(key).isEmpty() ? QKeySequence() : QKeySequence(key))) {
        action->trigger();
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(trigger(QKeySequence::Copy));
  ASSERT_TRUE(trigger(QKeySequence::Paste));
  ASSERT_TRUE(trigger(QKeySequence::Undo));
  // No events are processed before this check: unlike menu items, these actions deliver their
  // commands at once and in order.
  EXPECT_EQ(commands, (std::vector<unsigned>{57634, 57637, 57643}));
  ASSERT_TRUE(trigger(QKeySequence::HelpContents));
  // Help arrives as a window message and not as a command.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, 0x0053u);
}

}  // namespace

namespace {

class FrameCommandBarTest : public test::QtFrameTest {};

TEST_F(FrameCommandBarTest, TheStartedWindowCarriesMenu200WithTheFirstStartMarks) {
  Start();
  ExpectMenu(shell.window()->menuBar()->actions(), res::MainMenu(), "");
  std::set<unsigned> checked;
  for (unsigned command :
       {143u, 144u, 145u, 101u, 146u, 147u, 148u, 149u, 150u, 151u, 152u, 153u, 182u, 183u, 184u, 185u, 154u,
        155u, 158u, 157u, 165u, 160u, 159u, 161u, 162u, 163u, 119u, 118u, 166u, 181u, 187u, 179u, 180u, 57664u}) {
    QAction* action = shell.MenuAction(command);
    ASSERT_NE(action, nullptr) << command;
    // Collecting the checked items lets one comparison find both missing and surplus marks.
    if (action->isChecked()) checked.insert(command);
  }
  // "IIXDR0_8", "COM 8", "9600", "1 SEC" and "Day".
  EXPECT_EQ(checked, (std::set<unsigned>{119, 153, 184, 154, 179}));
  ASSERT_EQ(shell.toolBar()->actions().size(), 3);
}

TEST_F(FrameCommandBarTest, ASettingsCommandFromTheMenuMovesItsMark) {
  CMainFrame& f = Start();
  shell.MenuAction(res::kCmdCom1 + 2)->trigger();  // "COM 3"
  // The port index counts from zero, so the third port, kCmdCom1 + 2, gives index 2 and the name
  // "COM3:".
  ASSERT_TRUE(ProcessEventsUntil([&] { return f.m_nComPort == 2; }));
  EXPECT_EQ(f.m_strPortName, "COM3:");
  EXPECT_TRUE(shell.MenuAction(res::kCmdCom1 + 2)->isChecked());
  EXPECT_FALSE(shell.MenuAction(res::kCmdCom8)->isChecked());
  // The rebuilt bar still has exactly one set of menus and buttons.
  EXPECT_EQ(shell.window()->menuBar()->actions().size(), 3);
  EXPECT_EQ(shell.toolBar()->actions().size(), 3);
}

// A page change rebuilds the bar; the buttons keep their icons, so that Qt caches their
// drawn pixmaps once and memory does not grow with every change.
TEST_F(FrameCommandBarTest, ARebuiltBarKeepsItsButtonIcons) {
  CMainFrame& f = Start();
  const auto iconKeys = [this] {
    std::vector<qint64> keys;
    // Copies of one QIcon share a cache key, while an icon made anew gets another, so equal keys
    // mean the icons were reused.
    for (const QAction* button : shell.toolBar()->actions()) keys.push_back(button->icon().cacheKey());
    return keys;
  };
  const std::vector<qint64> before = iconKeys();
  for (const unsigned page : {res::kCmdPageMtwDbt, res::kCmdPageGpgll, res::kCmdPageXdr0to8}) f.OnCommand(page);
  EXPECT_EQ(iconKeys(), before);
  ASSERT_EQ(before.size(), 3u);
  // Null icons would have equal keys too, so the comparison above needs this check.
  EXPECT_FALSE(shell.toolBar()->actions()[0]->icon().isNull());
}

TEST_F(FrameCommandBarTest, ExitFromTheMenuClosesAndDestroysTheWindowObject) {
  Start();
  shell.MenuAction(res::kCmdExit)->trigger();
  // The fixture's frame pointer becomes null when the window object is destroyed, while the shell
  // lives on and can still be asked.
  ASSERT_TRUE(ProcessEventsUntil([&] { return frame == nullptr; }));
  EXPECT_FALSE(shell.window()->isVisible());
  EXPECT_EQ(shell.trayIcon(), nullptr);
}

}  // namespace
