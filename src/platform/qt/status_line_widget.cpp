#include "platform/qt/status_line_widget.h"

#include <QEvent>
#include <QPainter>
#include <QTextLine>
#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

StatusLineWidget::StatusLineWidget(QWidget* parent) : QWidget(parent), layout_(LayOut(text_)) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

std::unique_ptr<QTextLayout> StatusLineWidget::LayOut(const QString& text) const {
  auto layout = std::make_unique<QTextLayout>(text, font());
  layout->setCacheEnabled(true);
  layout->beginLayout();
  layout->createLine();
  layout->endLayout();
  return layout;
}

QPointF StatusLineWidget::Origin() const {
  const QRect area = contentsRect();
  return {static_cast<qreal>(area.left()), area.top() + (area.height() - layout_->lineAt(0).height()) / 2};
}

QRect StatusLineWidget::Changed(const QString& next, const QTextLayout& nextLayout) const {
  const qsizetype shorter = std::min(text_.size(), next.size());
  qsizetype prefix = 0;
  while (prefix < shorter && text_[prefix] == next[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < shorter - prefix && text_[text_.size() - 1 - suffix] == next[next.size() - 1 - suffix]) ++suffix;
  // A character beside a changed one on either side is drawn again too: a glyph may reach
  // past its advance, and kerning moves it with its neighbour.
  prefix = std::max<qsizetype>(prefix - 1, 0);
  suffix = std::max<qsizetype>(suffix - 1, 0);
  const QTextLine oldLine = layout_->lineAt(0);
  const QTextLine newLine = nextLayout.lineAt(0);
  // QTextLine counts positions in int; a status line is far shorter.
  const auto xAt = [](const QTextLine& line, qsizetype position) { return line.cursorToX(static_cast<int>(position)); };
  const qreal left = std::min(xAt(oldLine, prefix), xAt(newLine, prefix));
  const qreal oldEnd = xAt(oldLine, text_.size() - suffix);
  const qreal newEnd = xAt(newLine, next.size() - suffix);
  // The characters after the change stay where they were only if it kept its width.
  const qreal right = suffix > 0 && oldEnd == newEnd ? oldEnd : width() - Origin().x();
  const int x = static_cast<int>(std::floor(Origin().x() + left));
  return QRect(x, 0, static_cast<int>(std::ceil(Origin().x() + right)) - x, height()) & rect();
}

void StatusLineWidget::SetText(const QString& text) {
  if (text == text_) return;
  std::unique_ptr<QTextLayout> laidOut =
      previousLayout_ && text == previousText_ ? std::move(previousLayout_) : LayOut(text);
  const QRect changed = Changed(text, *laidOut);
  previousText_ = std::exchange(text_, text);
  previousLayout_ = std::exchange(layout_, std::move(laidOut));
  setToolTip(text_);
  update(changed);
}

QSize StatusLineWidget::sizeHint() const {
  return {0, fontMetrics().height()};
}

QSize StatusLineWidget::minimumSizeHint() const {
  return sizeHint();
}

void StatusLineWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    layout_ = LayOut(text_);
    previousLayout_.reset();
    update();
  }
  QWidget::changeEvent(event);
}

void StatusLineWidget::paintEvent(QPaintEvent* /*event*/) {
  // Glyphs outside the region to paint cost little more than a look at the clip.
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  layout_->draw(&painter, Origin());
}

}  // namespace platform
