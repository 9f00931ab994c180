/*
 * Lays out the small fixed-size box that shows the program's icon, name and version above an OK
 * button.
 */
#include "platform/qt/about_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "platform/qt/qt_convert.h"
#include "resources.h"

namespace platform {

CAboutDlg::CAboutDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle("About Kelvane");
  setObjectName("aboutBox");

  auto* icon = new QLabel(this);
  icon->setObjectName("aboutIcon");
  icon->setPixmap(LoadIconResource(res::kIconAbout).pixmap(32, 32));
  icon->setFixedSize(32, 32);
  auto* name = new QLabel("Kelvane", this);
  name->setObjectName("aboutName");
  // The two literals are joined at compile time, so KELVANE_VERSION must itself expand to a string
  // literal.
  auto* version = new QLabel(QStringLiteral("Version " KELVANE_VERSION), this);
  version->setObjectName("aboutVersion");

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  // Nothing here connects the box's accepted signal; the button's own click leads to OnOK().
  connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, [this] { OnOK(); });

  auto* layout = new QGridLayout(this);
  layout->setHorizontalSpacing(18);
  layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(name, 0, 1);
  layout->addWidget(version, 1, 1);
  layout->addWidget(buttons, 2, 0, 1, 2);
  // Holds the dialog at the layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace platform
