// The status bar's line: one line of plain text, cut at the widget's edge.
#pragma once

#include <QRect>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <memory>

namespace platform {

// Unlike a label, a new text changes neither the widget's size (the font alone gives it) nor
// more of its pixels than the characters that changed: at 4800 baud each block changes the
// rate in the line, and laying out the window or drawing the whole line again each time cost
// more than the block's own decoding and paint.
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
  void changeEvent(QEvent* event) override;

 private:
  // `text` on one line in the widget's font.
  std::unique_ptr<QTextLayout> LayOut(const QString& text) const;
  // Where the line is drawn: at the left, centred in height as a label centres it.
  QPointF Origin() const;
  // The part of the widget that shows something else once `next` replaces the text.
  QRect Changed(const QString& next, const QTextLayout& nextLayout) const;

  QString text_;
  std::unique_ptr<QTextLayout> layout_;
  // The text before, kept laid out: as blocks fall into one second or the next, the rate in
  // the line mostly goes back and forth between two figures.
  QString previousText_;
  std::unique_ptr<QTextLayout> previousLayout_;
};

}  // namespace platform
