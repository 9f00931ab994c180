// The status bar's line: one line of plain text, cut at the widget's edge.
#pragma once

#include <QString>
#include <QWidget>

namespace platform {

// Unlike a label, a new text only repaints the line: its size depends on the font alone, so
// the window's layout is not worked out again each time a block changes the text.
class StatusLineWidget final : public QWidget {
 public:
  explicit StatusLineWidget(QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  // Shows `text`, the whole of it also as the tip: a long one is cut at the edge.
  void SetText(const QString& text);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace platform
