// File-dialog filters: the "description|patterns|...||" form into Qt's name filters.
#pragma once

#include <QStringList>
#include <string>

namespace platform {

// "Text Files (*.txt)|*.txt|HEX Files (*.hex)|*.hex||" gives "Text Files (*.txt)" and
// "HEX Files (*.hex)". Qt reads the patterns from the parentheses, so each description
// carries its own patterns there (";" between them becomes " "), whatever it showed.
QStringList TranslateFileFilter(const std::string& filter);

}  // namespace platform
