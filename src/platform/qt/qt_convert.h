// Conversions between the core's types and Qt's: texts, bitmaps, embedded icons.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <string>

#include "platform/bitmap.h"

namespace platform {

// The core's texts are bytes. Paths and names arrive as UTF-8; this reads them so, and a
// text that is no UTF-8 as one character per byte.
QString FromBytes(const std::string& text);
// Texts from the box and the program's messages: one character per byte, whatever bytes
// follow each other (the degree sign is the single byte 0xB0).
QString FromLatin1(const std::string& text);

// A copy of `bitmap` as an opaque image.
QImage ToImage(const Bitmap& bitmap);

// Icon resource `id` (121 or 200) from the embedded files; a null icon when missing.
QIcon LoadIconResource(int id);

}  // namespace platform
