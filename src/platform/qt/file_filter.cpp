/*
 * Splits the filter text at each bar and takes the fields two at a time, turning every description
 * and its patterns into one Qt name filter until a pair is incomplete or empty.
 */
#include "platform/qt/file_filter.h"

#include <QRegularExpression>

#include "platform/qt/qt_convert.h"

namespace platform {

QStringList TranslateFileFilter(const std::string& filter) {
  // The list ends at the first empty field ("||").
  const QStringList fields = FromBytes(filter).split('|');
  QStringList out;
  static const QRegularExpression trailingPatterns(R"(\s*\([^()]*\)\s*$)");
  // A last description with no pattern field after it is dropped.
  for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
    const QString& description = fields[i];
    if (description.isEmpty()) break;
    QStringList patterns = fields[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns) pattern = pattern.trimmed();
    patterns.removeAll(QString());
    if (patterns.isEmpty()) break;
    QString name = description;
    name.remove(trailingPatterns);
    out << name + " (" + patterns.join(' ') + ")";
  }
  return out;
}

}  // namespace platform
