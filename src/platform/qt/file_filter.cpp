/*
 * Turns description and pattern pairs into Qt name filters, keeping their order.
 */
#include "platform/qt/file_filter.h"

#include <QRegularExpression>

#include "platform/file_filter_pairs.h"
#include "platform/qt/qt_convert.h"

namespace platform {

QStringList TranslateFileFilter(const std::string& filter) {
  QStringList out;
  static const QRegularExpression trailingPatterns(R"(\s*\([^()]*\)\s*$)");
  for (const FileFilterPair& pair : ParseFileFilter(filter)) {
    QStringList patterns = FromBytes(pair.patterns).split(';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) pattern = pattern.trimmed();
    patterns.removeAll(QString());
    // A pair left without patterns, as from " ; ", ends the list: later pairs are dropped too.
    if (patterns.isEmpty()) break;
    QString name = FromBytes(pair.description);
    // Only the last group goes: "Logs (old) (*.log)" becomes "Logs (old)".
    name.remove(trailingPatterns);
    out << name + " (" + patterns.join(' ') + ")";
  }
  return out;
}

}  // namespace platform
