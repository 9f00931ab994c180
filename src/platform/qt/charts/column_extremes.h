// A line of many points cut down to what a plot `columns` pixels wide can show: in each
// column the first, lowest, highest and last point, in their order, so that the line
// drawn looks as the whole one would.
#pragma once

#include <QList>
#include <QPointF>

namespace platform {

// `points` in order of x. The points from `first` to `last`, with one more on each side
// so that the line runs to the plot's edges; all of them when they are few.
QList<QPointF> ColumnExtremes(const QList<QPointF>& points, qreal first, qreal last, int columns);

}  // namespace platform
