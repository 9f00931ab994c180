/*
 * Opens the shell's message, file and about boxes, acts in them as a user would, and checks what
 * they show and return. The shell's calls come back only when their box has closed, so a test
 * first gives WhenModal an action for the box, then makes the call, and last checks the values the
 * action copied out. The action has to end the box itself, by a button, accept or reject, or the
 * call would not return. The translation of filter strings is checked directly, without a window.
 */
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>

#include "platform/qt/about_dialog.h"
#include "platform/qt/file_filter.h"
#include "qt_frame.h"

namespace {

using platform::MessageButtons;
using platform::MessageResult;
using test::WhenModal;

// The main window is made before each test, because the boxes take it as their parent.
class DialogTest : public test::QtShellTest {
 protected:
  void SetUp() override { CreateMainWindow(); }
};

// One set of buttons, the way its box is ended, and the result the caller must get.
struct BoxCase {
  MessageButtons buttons;
  QMessageBox::StandardButtons shown;
  QMessageBox::StandardButton clicked;  // NoButton: closed with Escape
  MessageResult result;
};

TEST_F(DialogTest, MessageBoxesShowTheExactTextCaptionAndButtons) {
  // Closing without a button gives Ok when Ok is the only button, but Cancel when there is a
  // Cancel button beside it.
  const BoxCase cases[] = {
      {MessageButtons::Ok, QMessageBox::Ok, QMessageBox::Ok, MessageResult::Ok},
      {MessageButtons::Ok, QMessageBox::Ok, QMessageBox::NoButton, MessageResult::Ok},
      {MessageButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, MessageResult::Ok},
      {MessageButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, MessageResult::Cancel},
      {MessageButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton, MessageResult::Cancel},
      {MessageButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, MessageResult::Yes},
      {MessageButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, MessageResult::No},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.clicked));
    QString text, caption;
    QMessageBox::StandardButtons shown;
    QWidget* parent = nullptr;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      text = box->text();
      caption = box->windowTitle();
      shown = box->standardButtons();
      parent = box->parentWidget();
      if (c.clicked == QMessageBox::NoButton) {
        // Ends the box with no button clicked, so the result has to follow from the set of
        // buttons.
        box->reject();
      } else {
        box->button(c.clicked)->click();
      }
    });
    // A text with markup characters stays plain text.
    EXPECT_EQ(shell.ShowMessage("Could not open COM8: <port>", "Error", c.buttons), c.result);
    EXPECT_EQ(text, "Could not open COM8: <port>");
    EXPECT_EQ(caption, "Error");
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(parent, shell.window());
  }
}

TEST_F(DialogTest, MessageTextsAreOneCharacterPerByte) {
  QString text, caption;
  WhenModal<QMessageBox>([&](QMessageBox* box) {
    text = box->text();
    caption = box->windowTitle();
    box->button(QMessageBox::Ok)->click();
  });
  // The bytes C2 B0 would be a single degree sign in UTF-8. Here they must show as two characters,
  // as the lone B0 shows as one, so the 8 bytes of the text give 8 characters.
  shell.ShowMessage("Temp\xB0 \xC2\xB0", "Status\xB0", MessageButtons::Ok);
  EXPECT_EQ(text, QString::fromUtf8("Temp° Â°"));
  EXPECT_EQ(caption, QString::fromUtf8("Status°"));
}

TEST_F(DialogTest, BoxesAreWideEnoughForTheirWholeCaption) {
  // A short text under each caption the window uses, and a long caption with none.
  for (const char* caption : {"Status", "Error", "About Kelvane", "A caption much longer than the box's text"}) {
    SCOPED_TRACE(caption);
    int width = 0;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      // The width is read while the box is up, before the click ends it.
      width = box->width();
      box->button(QMessageBox::Ok)->click();
    });
    shell.ShowMessage("OK", caption, MessageButtons::Ok);
    EXPECT_GE(width, platform::CaptionFittingWidth(caption));
    // The fitting width must count the caption's own text on top of the fixed title bar part;
    // without this check a width that ignored the caption could pass the line above.
    EXPECT_GT(platform::CaptionFittingWidth(caption), platform::kTitleBarFurniture);
  }
}

TEST(FileFilterTest, TheFilterStringBecomesQtNameFilters) {
  struct Case {
    const char* filter;
    QStringList expected;
  };
  const Case cases[] = {
      {"Text Files (*.txt)|*.txt|HEX Files (*.hex)|*.hex||", {"Text Files (*.txt)", "HEX Files (*.hex)"}},
      {"HEX Files (*.hex)|*.hex||", {"HEX Files (*.hex)"}},
      // The patterns field decides; the description's own parentheses are replaced.
      {"Images|*.hex;*.ihx|All Files (*.*)|*.*||", {"Images (*.hex *.ihx)", "All Files (*.*)"}},
      {"Dump (*.bin)|*.dat||", {"Dump (*.dat)"}},
      // Nothing after the closing "||", and a pair without patterns ends the list.
      {"Text Files (*.txt)|*.txt||HEX|*.hex", {"Text Files (*.txt)"}},
      {"Text|", {}},
      {"", {}},
  };
  // Semicolons between patterns become spaces: "*.hex;*.ihx" turns into "(*.hex *.ihx)" after the
  // description.
  for (const Case& c : cases) EXPECT_EQ(platform::TranslateFileFilter(c.filter), c.expected) << c.filter;
}

TEST_F(DialogTest, TheSaveDialogAppendsTheDefaultExtensionToATypedName) {
  test::TempDir folder;
  platform::FileDialogRequest request;
  request.save = true;
  request.defaultExtension = "txt";
  // The initial name carries a folder. The dialog opens there and shows only the last part,
  // "Kelvane_LOG", and a name typed without a folder lands in the same place.
  request.initialName = (folder.path() / "Kelvane_LOG").string();
  request.filter = "Text Files (*.txt)|*.txt|HEX Files (*.hex)|*.hex||";
  request.overwritePrompt = true;

  QStringList filters;
  bool confirmsOverwrite = false;
  QString initialName;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    filters = dialog->nameFilters();
    // The Qt option is a negative one, so a request for the overwrite prompt must leave it unset.
    confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    initialName = name->text();
    name->setText("capture");
    // QFileDialog makes accept() protected, so it is called by name, as the slot QDialog declares.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const platform::FileDialogResult result = shell.RunFileDialog(request);
  EXPECT_TRUE(result.accepted);
  // "capture" has no extension, so it gets "txt" from the request.
  EXPECT_EQ(result.path, (folder.path() / "capture.txt").string());
  EXPECT_EQ(filters, (QStringList{"Text Files (*.txt)", "HEX Files (*.hex)"}));
  EXPECT_TRUE(confirmsOverwrite);
  EXPECT_EQ(initialName, "Kelvane_LOG");
}

TEST_F(DialogTest, AnExistingFileIsReplacedOnlyAfterTheUserSaysSo) {
  test::TempDir folder;
  // The temporary stream closes at once, so the file exists before the dialog looks for it.
  std::ofstream(folder.File("old.txt")) << "kept\n";
  platform::FileDialogRequest request;
  request.defaultExtension = "txt";
  request.initialName = folder.File("old.txt");
  request.filter = "Text Files (*.txt)|*.txt||";
  request.overwritePrompt = true;

  QString question;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    // The question opens inside the dialog's accept, which waits for the answer, so the action
    // that answers it must be in place before accept is invoked.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      question = box->text();
      box->button(QMessageBox::Yes)->click();
    });
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const platform::FileDialogResult result = shell.RunFileDialog(request);
  EXPECT_TRUE(result.accepted);
  // A name that already ends in the default extension is not given a second one.
  EXPECT_EQ(result.path, folder.File("old.txt"));
  EXPECT_TRUE(question.contains("old.txt")) << question.toStdString();
}

TEST_F(DialogTest, ACancelledDialogGivesBackTheInitialName) {
  platform::FileDialogRequest request;
  request.save = false;
  request.initialName = "image.hex";
  request.filter = "HEX Files (*.hex)|*.hex||";
  bool opens = false;
  WhenModal<QFileDialog>([&](QFileDialog* dialog) {
    // A request that does not save must give an open dialog that takes one existing file.
    opens = dialog->acceptMode() == QFileDialog::AcceptOpen && dialog->fileMode() == QFileDialog::ExistingFile;
    dialog->reject();
  });
  const platform::FileDialogResult result = shell.RunFileDialog(request);
  EXPECT_FALSE(result.accepted);
  // The name comes back exactly as it was passed in, with no folder added.
  EXPECT_EQ(result.path, "image.hex");
  EXPECT_TRUE(opens);
}

TEST_F(DialogTest, TheAboutBoxEndsWithTheCancelResult) {
  QString title, name, version;
  QSize icon;
  bool hasOnlyOk = false;
  WhenModal<platform::CAboutDlg>([&](platform::CAboutDlg* about) {
    title = about->windowTitle();
    name = about->findChild<QLabel*>("aboutName")->text();
    version = about->findChild<QLabel*>("aboutVersion")->text();
    icon = about->findChild<QLabel*>("aboutIcon")->pixmap().size();
    auto* buttons = about->findChild<QDialogButtonBox*>();
    // Both halves are needed: the count rules out further buttons, and the lookup shows that the
    // one button is Ok.
    hasOnlyOk = buttons->buttons().size() == 1 && buttons->button(QDialogButtonBox::Ok) != nullptr;
    buttons->button(QDialogButtonBox::Ok)->click();
  });
  // The box is ended with Ok, yet the caller gets the cancel result.
  EXPECT_EQ(shell.RunAboutBox(), platform::kDialogCancel);
  EXPECT_EQ(title, "About Kelvane");
  EXPECT_EQ(name, "Kelvane");
  EXPECT_EQ(version, QString("Version ") + KELVANE_VERSION);
  EXPECT_EQ(icon, QSize(32, 32));
  EXPECT_TRUE(hasOnlyOk);
}

}  // namespace
