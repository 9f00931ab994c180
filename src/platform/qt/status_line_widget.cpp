#include "platform/qt/status_line_widget.h"

#include <QPainter>
#include <QStyle>

namespace platform {

StatusLineWidget::StatusLineWidget(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusLineWidget::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setToolTip(text_);
  update();
}

QSize StatusLineWidget::sizeHint() const {
  return {0, fontMetrics().height()};
}

QSize StatusLineWidget::minimumSizeHint() const {
  return sizeHint();
}

void StatusLineWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // As a label draws its plain text: the style's way, in the palette's window text.
  style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text_,
                        foregroundRole());
}

}  // namespace platform
