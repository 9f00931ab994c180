// Conversions between the core's types and Qt's: texts, bitmaps, embedded icons.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <string>

#include "platform/bitmap.h"

namespace platform {

// The core's texts are bytes: paths arrive as UTF-8, texts from the box and the
// resources one byte per character (the degree sign is the single byte 0xB0).
QString FromBytes(const std::string& text);

// A copy of `bitmap` as an opaque image.
QImage ToImage(const Bitmap& bitmap);

// Icon resource `id` (121 or 200) from the embedded files; a null icon when missing.
QIcon LoadIconResource(int id);

}  // namespace platform
