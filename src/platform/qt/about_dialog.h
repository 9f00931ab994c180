// The About box, dialog 201: icon 200, "Kelvane" and the version line.
#pragma once

#include <QDialog>

namespace platform {

class CAboutDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* owner);

 private:
  // The OK button ends the box the way Cancel does.
  void OnOK() { reject(); }
};

}  // namespace platform
