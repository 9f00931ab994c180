/*
 * Thins a line's points to at most four for each pixel column in one pass from left to right,
 * finding the shown range and each column's end by binary search.
 */
#include "platform/qt/charts/column_extremes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

QList<QPointF> ColumnExtremes(const QList<QPointF>& points, qreal first, qreal last, int columns) {
  const auto byX = [](const QPointF& p, qreal x) { return p.x() < x; };
  auto begin = std::lower_bound(points.cbegin(), points.cend(), first, byX);
  auto end = std::lower_bound(begin, points.cend(), last, byX);
  if (begin != points.cbegin()) --begin;
  if (end != points.cend()) ++end;
  const auto shown = end - begin;
  // Four points a column at most: fewer than that are drawn as they are.
  const qsizetype most = 4 * static_cast<qsizetype>(columns);
  if (columns <= 0 || last <= first || shown <= most) return {begin, end};

  QList<QPointF> kept;
  kept.reserve(most + 2);
  const qreal columnWidth = (last - first) / columns;
  auto it = begin;
  while (it != end) {
    // With first 0, last 100 and 10 columns, x 23 falls in column 2, which ends before 30; a
    // neighbour at -5 falls in column -1.
    const qreal column = std::floor((it->x() - first) / columnWidth);
    const qreal columnEnd = first + (column + 1) * columnWidth;
    // At least the point itself, whatever the rounding of the column's end.
    const auto next = std::max(it + 1, std::lower_bound(it, end, columnEnd, byX));
    const auto [low, high] =
        std::minmax_element(it, next, [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    std::array<QList<QPointF>::const_iterator, 4> marks = {it, low, high, next - 1};
    // Sorting restores the order of x, as the highest may precede the lowest, and puts equal
    // iterators side by side: a lone point is kept once, not four times.
    std::sort(marks.begin(), marks.end());
    for (std::size_t i = 0; i < marks.size(); ++i) {
      if (i == 0 || marks[i] != marks[i - 1]) kept.append(*marks[i]);
    }
    it = next;
  }
  return kept;
}

}  // namespace platform
